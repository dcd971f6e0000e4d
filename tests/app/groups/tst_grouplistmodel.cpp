/*
 * Exercises the group list as the owner of groups: commands add, delete, duplicate and paste them,
 * and the undo manager takes those steps back and repeats them. A deleted or undone group stays
 * alive outside the list while a command may still bring it back, which is why the tests compare
 * pointers and uids as well as names. The list, the undo manager and the keyboard override are
 * shared between tests, so cleanup resets them in a fixed order before the map goes.
 */
#include "support/maprig.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "groups/path.h"
#include "map/grouplayer.h"
#include "undo/macrocommand.h"
#include "undo/pastegroupscommand.h"
#include "undo/undomanager.h"
#include "zqcommon/keyboardstate.h"

#include <QDataStream>
#include <QMimeData>
#include <QSignalSpy>

// The group list: ownership across delete and undo, names, the file element,
// the add command and the drag data.
class TestGroupListModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void deleteUndoRedoKeepsUid();
    // Undone, a delete of one group or of several puts each back at its
    // place in the list; redone, it takes them out again.
    void undoneDeleteComesBackAtItsPlace_data();
    void undoneDeleteComesBackAtItsPlace();
    void duplicateNameWarnsPerOtherGroup();
    void setDataRenames();
    void addCommandNamesAndCentres();
    void undoneAddIsDestroyedWhenReplaced();
    void addKeepsSelectionWithModifier();
    void duplicateCommandCopiesAndOffsets();
    void loadAndSave();
    void loadWithoutListElementFails();
    void mimeData();
    void pasteNamesStepsAndUndo();

private:
    MapRig* m_rig = nullptr;
    GroupListModel* model() const { return GroupListModel::Instance(); }
    Group* addGroup(const QString& name, double x = 300, double y = 200);
};

void TestGroupListModel::init()
{
    UndoManager::Instance()->clear();
    m_rig = new MapRig;
}

// The keyboard override is reset here as well, in case a test stops before it does so itself.
// Selection and undo commands refer to groups, so both are cleared before the list is, and the map
// those groups were made for is deleted last.
void TestGroupListModel::cleanup()
{
    ZqCommonUtils::KeyboardState::setOverride(false);
    m_rig->map.groupLayer()->clearGroupSelection();
    UndoManager::Instance()->clear();
    model()->clear();
    delete m_rig;
}

// Goes through the add command rather than the list itself, so each call leaves one step on the
// undo stack and makes the new group the selected one. The new group is found at the end of the
// list.
Group* TestGroupListModel::addGroup(const QString& name, double x, double y)
{
    Command* add = model()->createAddNewGroupCommand(nullptr, m_rig->map, 0, name, x, y);
    add->execute();
    return model()->groupList().last();
}

// Deleting moves the group to deletedGroups instead of destroying it, so undo returns the same
// object with the same uid, however often the step is undone and redone.
void TestGroupListModel::deleteUndoRedoKeepsUid()
{
    ScriptedPrompts prompts;
    Group* g = addGroup("Group1");
    const QString uid = g->uid();
    UndoManager* um = UndoManager::Instance();
    MacroCommand* del = model()->createDeleteGroupCommand(nullptr, m_rig->map, uid);
    QVERIFY(del->execute());
    QCOMPARE(um->lastCommand()->description(), QStringLiteral("Delete Group"));
    QCOMPARE(model()->rowCount(), 0);
    QVERIFY(model()->deletedGroups().contains(g));
    QVERIFY(!model()->getGroup(uid));
    um->undo();
    QCOMPARE(model()->getGroup(uid), g);
    QVERIFY(g->active());
    um->redo();
    QVERIFY(!model()->getGroup(uid));
    um->undo();
    QCOMPARE(model()->getGroup(uid), g);
    QCOMPARE(g->uid(), uid);
    Group* other = addGroup("Other");
    other->setName("Group1");
    // The restored group counts again when names are compared, and counts once: a single warning
    // shows that it is not in the list twice.
    QCOMPARE(prompts.calls.size(), 1);
}

// Some rows are selected out of list order, such as 3 before 1, because the places must come back
// right whatever the order of selection.
void TestGroupListModel::undoneDeleteComesBackAtItsPlace_data()
{
    QTest::addColumn<QList<int>>("deleted"); // rows, selected in this order
    QTest::newRow("first") << QList<int>{0};
    QTest::newRow("middle") << QList<int>{2};
    QTest::newRow("last") << QList<int>{3};
    QTest::newRow("two apart") << QList<int>{3, 1};
    QTest::newRow("all but one") << QList<int>{0, 3, 1};
}

void TestGroupListModel::undoneDeleteComesBackAtItsPlace()
{
    QFETCH(QList<int>, deleted);
    ScriptedPrompts prompts;
    for (int i = 0; i < 4; ++i)
        addGroup(QStringLiteral("Group %1").arg(i), 200 + 150 * i, 200);
    const QList<Group*> before = model()->groupList();
    QList<Group*> after = before;
    GroupLayer* layer = m_rig->map.groupLayer();
    // Adding a group selects it, so without this the last group would be deleted in the rows that
    // do not name it.
    layer->clearGroupSelection();
    for (int row : deleted) {
        layer->setGroupSelected(before.at(row), true);
        after.removeAll(before.at(row));
    }
    // All selected groups go in one undo step, so the single undo below has to put each of them
    // back.
    layer->handleDeleteSelectedGroups();
    QCOMPARE(model()->groupList(), after);
    UndoManager* um = UndoManager::Instance();
    um->undo();
    QCOMPARE(model()->groupList(), before);
    um->redo();
    QCOMPARE(model()->groupList(), after);
    um->undo();
    QCOMPARE(model()->groupList(), before);
    QVERIFY(model()->deletedGroups().isEmpty());
}

// setName warns about a duplicate but still takes the name. One warning comes for each other group
// that has it: b meets a, then c meets a and b, which makes three.
void TestGroupListModel::duplicateNameWarnsPerOtherGroup()
{
    ScriptedPrompts prompts;
    Group* a = addGroup("Stage");
    Group* b = addGroup("Truss");
    b->setName("Stage");
    Group* c = addGroup("Floor");
    c->setName("Stage");
    QCOMPARE(prompts.calls.size(), 3); // one for b, two for c
    const PromptRequest r = prompts.lastCall().request;
    QCOMPARE(r.title, QStringLiteral("warning"));
    QCOMPARE(r.text, QStringLiteral("A group named \"Stage\" already exists."));
    QCOMPARE(r.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(c->name(), QStringLiteral("Stage"));
    QCOMPARE(a->name(), QStringLiteral("Stage"));
}

// A true result means the edit was accepted, not that something changed: the same name and a blank
// one both return true, yet add no undo step and leave the name alone.
void TestGroupListModel::setDataRenames()
{
    ScriptedPrompts prompts;
    Group* g = addGroup("Stage");
    UndoManager* um = UndoManager::Instance();
    um->clear();
    const QModelIndex i = model()->uid2index(g->uid());
    QVERIFY(model()->setData(i, "Stage", Qt::EditRole));
    QCOMPARE(um->undoCount(), 0);
    QVERIFY(model()->setData(i, "   ", Qt::EditRole));
    QCOMPARE(g->name(), QStringLiteral("Stage"));
    QCOMPARE(um->undoCount(), 0);
    QVERIFY(model()->setData(i, "Roof", Qt::EditRole));
    QCOMPARE(g->name(), QStringLiteral("Roof"));
    QCOMPARE(um->lastCommand()->description(), QStringLiteral("Rename Group"));
    // The name is saved with the project: renaming is a change to save.
    QVERIFY(um->lastCommand()->modifiesDocument());
    // Without what a project file cannot hold, it is the same name: no step.
    const int steps = um->undoCount();
    // The control character is dropped before the comparison, so "Ro", 0x1, "of" is taken as
    // "Roof", the name the group already has.
    QVERIFY(model()->setData(i, QStringLiteral("Ro") + QChar(0x1) + QStringLiteral("of"), Qt::EditRole));
    QCOMPARE(g->name(), QStringLiteral("Roof"));
    QCOMPARE(um->undoCount(), steps);
    // An invalid index or a role other than editing is refused outright, unlike a blank name.
    QVERIFY(!model()->setData(QModelIndex(), "x", Qt::EditRole));
    QVERIFY(!model()->setData(i, "x", Qt::DisplayRole));
    QCOMPARE(model()->data(i, Qt::ToolTipRole).toString(), QStringLiteral("Group \"Roof\""));
    QCOMPARE(model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Groups"));
    QCOMPARE(model()->flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsEnabled));
}

// The wanted name is only a suggestion: Group1 is taken, so the command moves on to Group2. The
// position passed in is the centre of the group, not its corner.
void TestGroupListModel::addCommandNamesAndCentres()
{
    addGroup("Group1");
    const int rows = model()->rowCount();
    Command* add = model()->createAddNewGroupCommand(nullptr, m_rig->map, 1, "Group1", 300, 200);
    QCOMPARE(model()->rowCount(), rows); // not in the model until it runs
    QVERIFY(add->execute());
    Group* g = model()->groupList().last();
    QCOMPARE(g->name(), QStringLiteral("Group2"));
    QCOMPARE(QPointF(g->x() + g->width() / 2, g->y() + g->height() / 2), QPointF(300, 200));
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Create New Group"));
    QCOMPARE(m_rig->map.groupLayer()->currentGroup(), g);
    QVERIFY(g->isSorted());
    // Made unique as it will be saved.
    Command* again = model()->createAddNewGroupCommand(nullptr, m_rig->map, 1, QStringLiteral("Group") + QChar(0xFFFF)
                                                                                  + QStringLiteral("2"), 300, 200);
    QVERIFY(again->execute());
    // U+FFFF is dropped first, which turns the wanted name into "Group2". That is now taken, so
    // the result is Group3; comparing the raw text would have missed the clash.
    QCOMPARE(model()->groupList().last()->name(), QStringLiteral("Group3"));
    UndoManager::Instance()->undo();
    UndoManager::Instance()->undo();
    QCOMPARE(model()->rowCount(), rows);
    QVERIFY(!m_rig->map.groupLayer()->currentGroup() || m_rig->map.groupLayer()->currentGroup() != g);
}

// An undone add keeps its group alive for a redo. Once a new command replaces the redo side,
// nothing can bring the group back, so it is destroyed and groupExpunged is sent once. The
// QPointer turns null when that happens.
void TestGroupListModel::undoneAddIsDestroyedWhenReplaced()
{
    Group* g = addGroup("Temp");
    QSignalSpy expunged(model(), &GroupListModel::groupExpunged);
    QPointer<Group> watch(g);
    UndoManager::Instance()->undo();
    QVERIFY(watch);
    addGroup("Next"); // drops the undone add from the redo side
    QCOMPARE(expunged.count(), 1);
    QVERIFY(!watch);
}

// With Shift held, the new group joins the selection instead of replacing it. The redo runs after
// the override is switched off and must still select both, so the result may not depend on the
// keys held at that moment.
void TestGroupListModel::addKeepsSelectionWithModifier()
{
    GroupLayer* layer = m_rig->map.groupLayer();
    Group* a = addGroup("A");
    ZqCommonUtils::KeyboardState::setOverride(true, Qt::ShiftModifier);
    Group* b = addGroup("B");
    QCOMPARE(layer->selectedGroups().size(), 2);
    UndoManager::Instance()->undo();
    ZqCommonUtils::KeyboardState::setOverride(false);
    UndoManager::Instance()->redo();
    QVERIFY(layer->selectedGroups().contains(a));
    QVERIFY(layer->selectedGroups().contains(b));
}

// The copy gets its own uid, a free name and a path with its own uid, and is moved 50 units in x
// so that it does not lie exactly on the original.
void TestGroupListModel::duplicateCommandCopiesAndOffsets()
{
    m_rig->place("A", 200, 100);
    Group* g = addGroup("Stage", 300, 200);
    Command* dup = model()->createDuplicateGroupCommand(nullptr, m_rig->map, g->uid());
    QVERIFY(dup->execute());
    Group* copy = model()->groupList().last();
    QVERIFY(copy != g && copy->uid() != g->uid());
    QCOMPARE(copy->name(), QStringLiteral("Stage1"));
    QCOMPARE(copy->x(), g->x() + 50);
    QCOMPARE(copy->width(), g->width());
    QVERIFY(copy->path()->uid() != g->path()->uid());
}

void TestGroupListModel::loadAndSave()
{
    addGroup("One");
    addGroup("Two");
    QDomDocument doc;
    bool ok = false;
    // loadElement looks for the list element beneath the one it is given, so the saved list is
    // wrapped in a parent first.
    QDomElement layerElement = doc.createElement("GroupLayer");
    layerElement.appendChild(model()->createElement(doc, ok));
    QVERIFY(ok);
    // Emptied first, so that the two rows counted after loading come from the document and not
    // from the groups added above.
    model()->clear();
    QString error;
    QVERIFY(model()->loadElement(layerElement, error, m_rig->map));
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(model()->groupList().at(1)->name(), QStringLiteral("Two"));

    QDomDocument empty;
    QVERIFY(empty.setContent(QStringLiteral("<GroupLayer><GroupListModel/></GroupLayer>")));
    QDomElement root = empty.documentElement();
    QVERIFY(model()->loadElement(root, error, m_rig->map));
    // An empty list element is valid input, and loading it leaves the groups already present in
    // place: loading does not clear the list.
    QCOMPARE(model()->rowCount(), 2);
}

// A missing list element is an error, while an empty one is not. The reason is handed back through
// the error string.
void TestGroupListModel::loadWithoutListElementFails()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<GroupLayer/>")));
    QDomElement root = doc.documentElement();
    QString error;
    QVERIFY(!model()->loadElement(root, error, m_rig->map));
    QCOMPARE(error, QStringLiteral("Found NULL GroupListModel element"));
}

// Without an index the format is still offered, but with no bytes behind it. With one, the data is
// the group's uid as a QDataStream string, although a group type from the picker puts an integer
// under the same format name. The caller owns the returned object, hence the unique_ptr.
void TestGroupListModel::mimeData()
{
    std::unique_ptr<QMimeData> none(model()->mimeData({}));
    QVERIFY(none->hasFormat("data/x-group-type"));
    QVERIFY(none->data("data/x-group-type").isEmpty());
    Group* g = addGroup("Stage");
    std::unique_ptr<QMimeData> one(model()->mimeData({model()->uid2index(g->uid())}));
    QByteArray bytes = one->data("data/x-group-type");
    QDataStream in(bytes);
    QString uid;
    in >> uid;
    QCOMPARE(uid, g->uid());
    QCOMPARE(model()->mimeTypes(), QStringList{"data/x-group-type"});
}

// The command builds its groups when it is constructed, with new uids, free names and an offset of
// one grid step, but they join the list only when it executes. That allows the first command to be
// inspected without being run.
void TestGroupListModel::pasteNamesStepsAndUndo()
{
    ScriptedPrompts prompts;
    GroupLayer* layer = m_rig->map.groupLayer();
    Group* a = addGroup("Stage", 300, 200);
    Group* b = addGroup("Truss", 600, 200);
    QDomDocument doc;
    QDomElement root = doc.createElement("CopiedGroups");
    bool ok = false;
    root.appendChild(a->createElement(doc, ok));
    UndoManager* um = UndoManager::Instance();

    PasteGroupsCommand one(root, nullptr, *layer, *model());
    QCOMPARE(one.description(), QStringLiteral("Paste Group"));
    QCOMPARE(model()->rowCount(), 2); // made, not yet added
    Group* first = one.groups().first();
    QVERIFY(first->uid() != a->uid());
    QCOMPARE(first->name(), QStringLiteral("Stage1"));
    const int grid = m_rig->map.gridSize();
    QCOMPARE(first->x(), a->x() + grid);

    // The root now holds both groups, so the next command pastes two and its description changes
    // to the plural.
    root.appendChild(b->createElement(doc, ok));
    // Made with new because the undo manager holds on to the command after it executes; a local
    // object would be gone before cleanup clears the stack.
    auto* two = new PasteGroupsCommand(root, nullptr, *layer, *model());
    QCOMPARE(two->description(), QStringLiteral("Paste Groups"));
    QCOMPARE(two->groups().at(1)->name(), QStringLiteral("Truss1"));
    QVERIFY(two->execute());
    QCOMPARE(model()->rowCount(), 4);
    // The last pasted group becomes current and is the only one selected, though two were added.
    QCOMPARE(layer->currentGroup(), two->groups().at(1));
    QCOMPARE(layer->selectedGroups().size(), 1);
    QCOMPARE(um->lastCommand(), two);
    um->undo();
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(layer->currentGroup(), b); // the group current before the paste
    // Names are made free before the groups join the list, so pasting raises no duplicate name
    // warning.
    QCOMPARE(prompts.calls.size(), 0);
}

LP_TEST_MAIN(TestGroupListModel)
#include "tst_grouplistmodel.moc"
