#pragma once

#include "enginestate.h"

#include <QDomElement>
#include <QObject>
#include <QString>
#include <QStringList>

class AbstractActionEditWidget;
class QDomDocument;
class QWidget;

// What a player trigger plays when it fires. The kinds keep only their
// settings: they save them in the project ("ConfigAction" elements), describe
// them in one line, name the colours they use and write them into the
// player's 64-byte trigger record; the player runs the pattern itself.
class AbstractConfigAction : public QObject
{
    Q_OBJECT
public:
    // The number the project file stores. It is not the record's action code.
    enum ActionType : int {
        Fixed = 0,
        Fade = 1,
        Rainbow = 2,
        Random = 3,
        Sparkle = 4,
        Sweep = 5,
        Streak = 6,
        StoredShow = 7,
        NoShow = 8,
        Invalid = 99 // a kind this program does not have
    };

    explicit AbstractConfigAction(QObject* parent);
    ~AbstractConfigAction() override;

    // A kind's own attributes, in the order it writes them after the base's:
    // declared once by each kind, as a file-static.
    static bool declareAttributeOrder(ActionType type, const QStringList& names);

    // Saved with the project and shown nowhere else.
    QString name() const { return m_name; }
    // Emits nameChanged, also for the current name.
    void setName(const QString& name);

    // The "ConfigAction" element with "type" and "name"; the kinds add theirs.
    virtual QDomElement createElement(QDomDocument& doc, bool& ok);
    // Here: the tag and the name. The kinds read only their own attributes,
    // taking defaults for what is missing or unreadable, and never fail.
    virtual bool loadElement(QDomElement& element, QString& error);
    // One line; comparison asks for colours as a player gives them back.
    virtual QString render(bool comparison) const;
    // The colour references the action uses, in the kind's order.
    virtual QStringList getAllColors() const;
    // A copy with the same settings and the kind's default name, owned by
    // parent, or by this action's parent when parent is null.
    virtual AbstractConfigAction* duplicate(QObject* parent) const = 0;
    // Byte 0 and the kind's fields; the other bytes stay as they are.
    virtual void fillEngineState(engine_state& record) const = 0;
    virtual ActionType type() const = 0;
    // The editor of the action's kind showing its values; the colour kinds
    // listen to it. The base gives the placeholder that builds nothing.
    virtual AbstractActionEditWidget* createEditor(QWidget* parent);

    static QDomElement firstElement(const QDomElement& parent);
    // Makes the action its "type" names (99 when missing, 0 when no number)
    // and loads it. action is handed out also when loading fails; on success
    // element moves on to the next "ConfigAction" sibling. A null element
    // reads as nothing: true with a null action.
    static bool objFromElement(QDomElement& element, QObject* parent, QString& error,
                               AbstractConfigAction*& action);

signals:
    void nameChanged(const QString& name);
    void actionChanged(AbstractConfigAction::ActionType type);

public slots:
    void handle_editWidget_actionChanged(AbstractConfigAction::ActionType type);

protected:
    // The base element for the kinds' createElement, reporting a failure.
    QDomElement createBaseElement(QDomDocument& doc, bool& ok);

private:
    QString m_name;
};
