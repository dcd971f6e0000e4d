#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class Command;
class Effect;
class Fixture;
class Group;
class Node;
class OrderedNode;

// Hands the project's objects to scripts: each fixture, group, effect, node
// and node-order entry a script receives is a small stand-in that offers the
// script API's members and nothing else, changing the project only through
// the undoable commands the user's own edits make. One stand-in per object,
// made on first use and gone with the object.
class ScriptObjects : public QObject
{
    Q_OBJECT
public:
    explicit ScriptObjects(QObject* parent);
    ~ScriptObjects() override;

    // The stand-in of an object; null for a null object.
    QObject* toScript(Fixture* fixture);
    QObject* toScript(Group* group);
    QObject* toScript(Effect* effect);
    QObject* toScript(Node* node);
    QObject* toScript(OrderedNode* entry);
    QVariantList toScript(const QList<OrderedNode*>& entries);

    // The project object behind a stand-in a script passed back; null for
    // anything that is no stand-in of that kind.
    static Node* nodeOf(QObject* standIn);
    static OrderedNode* orderedNodeOf(QObject* standIn);

    // Runs an edit the way the property table does: one undo step under
    // the command's own text. A missing or failing command is the running
    // script's RangeError, with refusal (or the command's reason) as its
    // message, and nothing changes. False then.
    bool run(Command* command, const QString& refusal);
    // Refuses a value: the running script's RangeError.
    static void refuse(const QString& message);

private:
    template <class Facade, class Model>
    QObject* facade(Model* model);

    QHash<QObject*, QObject*> m_facades;
};
