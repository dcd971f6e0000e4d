#pragma once

#include "enginestate.h"

#include <QDomElement>
#include <QObject>
#include <QString>

#include <memory>

class AbstractTriggerEditWidget;
class QDomDocument;
class QWidget;

// The trigger half of a player trigger slot: its number (zero-based, shown
// from 1) and how the slot's action takes over from what played before.
class ConfigTrigger : public QObject
{
    Q_OBJECT
public:
    enum TransitionType : unsigned char { Snap = 0, FadeOutAndIn = 1, CrossFade = 2 };

    explicit ConfigTrigger(QObject* parent);
    ~ConfigTrigger() override;

    // Saved in the project file only.
    QString name() const;
    void setName(const QString& name);
    int num() const;
    void setNum(int num);
    // Values above 2 are carried unchanged and shown as "<Unknown>".
    unsigned char transitionType() const;
    void setTransitionType(unsigned char type);
    // Frames at 40 per second.
    unsigned short transitionTime() const;
    void setTransitionTime(unsigned short frames);

    // A new trigger's settings with the number; the name is replaced only
    // where it differs. Emits nothing.
    void reset(int num);
    // The other trigger's name and settings, the name only where it differs.
    void assign(const ConfigTrigger& other);

    virtual QDomElement createElement(QDomDocument& doc, bool& ok);
    virtual bool loadElement(QDomElement& element, QString& error);
    // "TRIGGER n: ", n counted from 1.
    virtual QString renderTrigger() const;
    // "Snap transition", or " <m>m <s>s <kind> transition" for the others.
    virtual QString renderTransition() const;
    // Same settings and name, owned by parent, or by this trigger's parent.
    virtual ConfigTrigger* duplicate(QObject* parent) const;
    // Bytes 1 to 7 of the record: transition type and time, and the reserved zeros.
    virtual void fillEngineState(engine_state& record) const;
    // The trigger's editor for the active controller, showing this trigger.
    virtual AbstractTriggerEditWidget* createEditor(QWidget* parent);

    static QDomElement firstElement(const QDomElement& parent);
    static bool objFromElement(QDomElement& element, QObject* parent, QString& error, ConfigTrigger*& trigger);

signals:
    void nameChanged(const QString& name);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pimpl;
};
