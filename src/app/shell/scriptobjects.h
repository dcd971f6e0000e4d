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
    // Refuses a call on an object that is not in the project: the running
    // script's TypeError, as for an object that is freed.
    static void gone(const QString& message);

    // Whether the object is in the project now. One an undo or a delete took
    // away lives on for a redo, and a command made on it would clear the
    // redo and free it under the new step; a stand-in acts only on objects
    // that pass this. Null is in no project.
    static bool inProject(const Fixture* fixture);
    static bool inProject(const Group* group);
    static bool inProject(const Effect* effect);
    // An entry of the current node order of a group in the project, naming
    // a node of a fixture in the project.
    static bool inProject(const OrderedNode* entry);

    // A name as the property table takes it: at most as many characters as
    // its line editor holds; why says otherwise.
    static bool nameFits(const QString& name, QString* why);

    // A map position as the map keeps it: a number from 0 to the map's width
    // (horizontal) or height (vertical); why says otherwise.
    static bool onMap(double value, Qt::Orientation orientation, QString* why);

private:
    template <class Facade, class Model>
    QObject* facade(Model* model);

    QHash<QObject*, QObject*> m_facades;
};
