#pragma once

#include "controllers/controllerconfiguration.h"
#include "effects/effect.h"

#include <QDomElement>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class BrxEffect;
class Command;
class QDomDocument;

// What a USB show player plays: nothing, its rendered show, or one built-in
// effect with its parameters. The project keeps one; a connected player's
// active configuration is read into another.
class BriselConfiguration : public ControllerConfiguration
{
    Q_OBJECT
public:
    enum PlayType { Nothing = 0, RenderedShow = 1, Effect = 2 };

    explicit BriselConfiguration(QObject* parent);
    ~BriselConfiguration() override;

    // Copies name, show name, play type and uid, and gives this
    // configuration its own copy of the other's effect.
    BriselConfiguration& operator=(const BriselConfiguration& other);

    QString name() const { return *m_name; }
    PlayType playType() const { return m_playType; }
    // No signal: the commands and the tree that made them refresh the rows.
    void setPlayType(PlayType type) { m_playType = type; }
    BrxEffect* effect() const;
    // -1 without an effect.
    int effectType() const;
    // The previous effect is neither deleted nor disconnected here: the
    // effect-type command keeps it for undo.
    void setEffect(BrxEffect* effect);
    QString showName() const { return m_showName; }
    void setShowName(const QString& name) { m_showName = name; }
    QString uid() const { return m_uid; }
    void setUid(const QString& uid) { m_uid = uid; }

    QString playTypeString() const;
    static QString playTypeToString(int type);
    static PlayType playTypeFromString(const QString& text);
    QString renderConfiguration() const;
    int showNameIndex() const;
    // A new default configuration with the same parent; nothing is copied.
    BriselConfiguration* duplicate() const;

    Command* createSetPlayTypeCommand(QObject* parent, int type);
    Command* createSetEffectTypeCommand(QObject* parent, int type);
    // index must be a position in the project's show list.
    Command* createSetShowCommand(QObject* parent, int index);

    // The configuration's own property when it has one, else, while playing
    // an effect, the effect's. setProperty answers false for an own property.
    QVariant property(const char* name) const;
    bool setProperty(const char* name, const QVariant& value);

    // What the property tree shows of an effect's properties. The answers
    // depend on the arguments only; effectName is the effect's object name.
    static bool shouldDisplayProperty(QString name, const QString& effectName);
    static QString displayNameForProperty(QString name);
    static Effect::EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name);
    static bool isPropertyEditable(QString name);
    static QString toolTipForProperty(const QString& name);
    // Invalid: no limit.
    static QVariant minValue(const QString& name, const QString& effectName);
    static QVariant maxValue(const QString& name, const QString& effectName);

    QDomElement createElement(QDomDocument& doc, bool& ok);
    bool loadElement(QDomElement& element, QString& error);
    static QDomElement firstElement(const QDomElement& parent);
    static bool objFromElement(QDomElement& element, QObject* parent, QString& error,
                               BriselConfiguration*& configuration);

signals:
    void changed();

public slots:
    void handleEffectChanged();

private:
    void watchEffect(BrxEffect* effect);

    std::unique_ptr<QString> m_name;
    QString m_showName;
    QPointer<BrxEffect> m_effect;
    PlayType m_playType = Nothing;
    QString m_uid;
};
