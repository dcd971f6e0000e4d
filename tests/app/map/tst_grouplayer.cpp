/*
 * Checks the group layer by calling its methods directly against the process-wide group model,
 * undo manager, clipboard and preferences. Each test begins with an empty map, adds groups through
 * an undoable command, and then compares positions, selection, current group and the latest undo
 * step. The singletons outlive a test, so init() and cleanup() both reset them, and the layer has
 * to be emptied while the rig that holds it still exists. Shift is simulated through the
 * KeyboardState override instead of key events.
 */
#include "support/maprig.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"
#include "support/testxml.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/grouplayer.h"
#include "selection/groupselection.h"
#include "selection/propertytable.h"
#include "selection/propertytablewidget.h"
#include "selection/selectionmanager.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcommon/keyboardstate.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

// The group page: selection and current group, its element, paste and
// duplicate through the clipboard, select all, the context menu and the
// show-group command.
class TestGroupLayer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadSelectsStoredSelection();
    void currentGroupWithAndWithoutModifiers();
    void pastesStepFurtherAndNamesApart();
    void unreadableGroupElementIsSkipped();
    void duplicateKeepsTheClipboard_data();
    void duplicateKeepsTheClipboard();
    void selectAllKeepsTheCurrentGroup();
    void contextMenu_data();
    void contextMenu();
    void showGroupCommand();
    void extent();

private:
    Group* addGroup(const QString& name, double x = 300, double y = 200);
    GroupLayer* layer() const { return m_rig->map.groupLayer(); }
    GroupListModel* model() const { return GroupListModel::Instance(); }
    UndoManager* undo() const { return UndoManager::Instance(); }

    MapRig* m_rig = nullptr;
};

void TestGroupLayer::init()
{
    undo()->clear();
    // Pastes and duplicates are offset by one grid step, so this 30 is where the 30, 60 and 90 in
    // the paste tests come from.
    Preferences::Instance()->setGridSize(30);
    QGuiApplication::clipboard()->clear();
    m_rig = new MapRig;
}

void TestGroupLayer::cleanup()
{
    ZqCommonUtils::KeyboardState::setOverride(false);
    undo()->clear();
    // layer() goes through m_rig, so the layer is emptied before the rig is deleted.
    layer()->clear();
    delete m_rig;
}

// The command appends the new group, so the last list entry is the one just made, and it becomes
// the current group. The x and y passed in are its centre, as in the input tests, where a centre
// of 200 gives a left edge of 75. Tests therefore compare against a->x() and not against the
// number they passed.
Group* TestGroupLayer::addGroup(const QString& name, double x, double y)
{
    Command* add = model()->createAddNewGroupCommand(nullptr, m_rig->map, 0, name, x, y);
    add->execute();
    return model()->groupList().last();
}

void TestGroupLayer::loadSelectsStoredSelection()
{
    Group* a = addGroup("A");
    Group* b = addGroup("B", 600);
    Group* c = addGroup("C", 900);
    // Adding C selected it, so it is deselected again. A and B then get their active flag set on
    // the group itself, which gives a stored selection of two out of three.
    layer()->setGroupSelected(c, false);
    a->setActive(true);
    b->setActive(true);
    QDomDocument doc;
    QDomElement map = doc.createElement("MapWidget");
    bool ok = false;
    map.appendChild(layer()->createElement(doc, ok));
    QVERIFY(ok);
    QCOMPARE(map.firstChildElement().tagName(), QString("GroupLayer"));
    QCOMPARE(map.firstChildElement().firstChildElement().tagName(), QString("GroupListModel"));

    layer()->clear();
    QString error;
    // loadElement() takes the parent and looks for the GroupLayer child itself, which is why the
    // bare MapWidget further down fails with a message.
    QVERIFY(layer()->loadElement(map, error));
    // The layer was cleared in between, so the checks use the newly read groups and not a, b and
    // c.
    const QList<Group*> read = model()->groupList();
    QCOMPARE(read.size(), 3);
    QCOMPARE(layer()->selectedGroups().size(), 2);
    QVERIFY(read.at(0)->active() && read.at(1)->active() && !read.at(2)->active());
    QCOMPARE(layer()->currentGroup(), read.at(1)); // the last stored selected
    QCOMPARE(layer()->selection()->count(), 2);
    QCOMPARE(PropertyTableWidget::Instance()->model(), layer()->selection());

    QDomElement bare = parseTestXml(doc, "<MapWidget/>");
    QVERIFY(!layer()->loadElement(bare, error));
    QCOMPARE(error, QString("Found NULL GroupLayer element"));
}

void TestGroupLayer::currentGroupWithAndWithoutModifiers()
{
    Group* a = addGroup("A");
    ZqCommonUtils::KeyboardState::setOverride(true, Qt::ShiftModifier);
    Group* b = addGroup("B", 600);
    QCOMPARE(layer()->selectedGroups().size(), 2);

    // Dropping the current group also drops the selection unless Shift is down; the current group
    // itself goes in both cases.
    layer()->prepare_SetCurrentGroup(QString());
    QCOMPARE(layer()->selectedGroups().size(), 2); // Shift keeps the selection
    QVERIFY(!layer()->currentGroup());

    ZqCommonUtils::KeyboardState::setOverride(false);
    layer()->setCurrentGroup(a->uid());
    layer()->prepare_SetCurrentGroup(QString());
    QVERIFY(layer()->selectedGroups().isEmpty());
    QVERIFY(!layer()->currentGroup());
    QVERIFY(!a->active() && !b->active());
    // With nothing selected the property table falls back to its default model, while the
    // selection manager keeps pointing at the layer's own, now empty, selection.
    QVERIFY(PropertyTable::Instance()->showingDefaultModel());
    QCOMPARE(SelectionManager::Instance()->selection(), layer()->selection());
}

void TestGroupLayer::pastesStepFurtherAndNamesApart()
{
    Group* a = addGroup("Group1", 300, 200);
    GroupSelection* selection = layer()->selection();
    selection->handleCopy();
    QVERIFY(selection->pasteSupports(QGuiApplication::clipboard()->mimeData()));
    QList<double> xs;
    // Each paste of the same copy lands one grid step beyond the one before: 30, 60, then 90 to
    // the right of a, with y moving by the same amounts.
    for (int i = 0; i < 3; ++i) {
        selection->handlePaste();
        QCOMPARE(undo()->lastCommand()->description(), QString("Paste Group"));
        xs << model()->groupList().last()->x();
    }
    QCOMPARE(xs, QList<double>({a->x() + 30, a->x() + 60, a->x() + 90}));
    QCOMPARE(model()->groupList().last()->y(), a->y() + 90);
    QCOMPARE(layer()->currentGroup(), model()->groupList().last());

    // Copying again restarts at one step.
    layer()->prepare_SetCurrentGroup(a->uid());
    selection->handleCopy();
    selection->handlePaste();
    QCOMPARE(model()->groupList().last()->x(), a->x() + 30);

    // Two groups named "Group1" pasted beside the live one are named apart.
    layer()->clear();
    // Clearing the layer removed the earlier pastes, so the names Group2 and Group3 are free
    // again.
    Group* one = addGroup("Group1");
    QDomDocument doc;
    QDomElement root = doc.createElement("CopiedGroups");
    bool ok = false;
    // The same element goes in twice, so both carry the name Group1. The second paste has to avoid
    // the live group and also the name just given to the first, which gives Group2 and then
    // Group3.
    root.appendChild(one->createElement(doc, ok));
    root.appendChild(one->createElement(doc, ok));
    const QList<Group*> pasted = layer()->pasteGroups(root.firstChildElement());
    QCOMPARE(pasted.size(), 2);
    QCOMPARE(pasted.at(0)->name(), QString("Group2"));
    QCOMPARE(pasted.at(1)->name(), QString("Group3"));
    // pasteGroups() builds the groups without adding them to the model, so the caller owns them
    // and deletes them.
    qDeleteAll(pasted);
}

void TestGroupLayer::unreadableGroupElementIsSkipped()
{
    // An element the group reader refuses is passed over; the paste goes on.
    QDomDocument doc;
    QDomElement root = parseTestXml(doc, R"(<CopiedGroups fileVersion="0.96">
        <Note/>
        <Group name="A" x="10" y="10"/>
        <Group name="Odd" x="east" width="-5"><Path><Points><Point x="oops" type="9"/></Points></Path></Group>
    </CopiedGroups>)");
    // Reading starts at the element given and goes on through its siblings. Note yields no group,
    // while Odd is still built although its x, width and point values are unusable: bad attributes
    // alone do not refuse a group.
    const QList<Group*> pasted = layer()->pasteGroups(root.firstChildElement());
    QCOMPARE(pasted.size(), 2);
    QCOMPARE(pasted.at(0)->name(), QString("A"));
    QCOMPARE(pasted.at(1)->name(), QString("Odd"));
    qDeleteAll(pasted);

    // Refused documents change nothing.
    for (const QByteArray& bad : {QByteArray("not xml <"), QByteArray("<CopiedFixtures/>"),
                                  QByteArray(R"(<CopiedGroups fileVersion="0.97"><Group/></CopiedGroups>)")}) {
        // The three cases are text that does not parse, a wrong root element, and a CopiedGroups
        // document marked version 0.97. The row count can be compared with 0 because the groups
        // built above never entered the model.
        auto* data = new QMimeData;
        data->setData("data/x-copied-groups-type", bad);
        SelectionManager::Instance()->setClipboardData(data);
        layer()->selection()->handlePaste();
        QCOMPARE(model()->rowCount(), 0);
        QCOMPARE(undo()->undoCount(), 0);
    }
}

void TestGroupLayer::duplicateKeepsTheClipboard_data()
{
    QTest::addColumn<bool>("earlierCopy");
    QTest::newRow("earlier copy") << true;
    QTest::newRow("nothing copied") << false;
}

void TestGroupLayer::duplicateKeepsTheClipboard()
{
    QFETCH(bool, earlierCopy);
    Group* a = addGroup("Stage", 300, 200);
    QByteArray before;
    if (earlierCopy) {
        layer()->selection()->handleCopy();
        before = QGuiApplication::clipboard()->mimeData()->data("data/x-copied-groups-type");
        layer()->selection()->handlePaste(); // the next paste of it would land two steps away
    }
    // With an earlier copy the source is the pasted group at a->x() + 30, so its duplicate lands
    // at a->x() + 60. Otherwise the source is a itself.
    Group* source = model()->groupList().last();
    layer()->prepare_SetCurrentGroup(source->uid());
    layer()->on_duplicateAction_triggered();
    Group* copy = model()->groupList().last();
    QVERIFY(copy != source);
    QCOMPARE(copy->x(), source->x() + 30);
    QCOMPARE(layer()->currentGroup(), copy);
    QCOMPARE(undo()->lastCommand()->description(), QString("Duplicate group"));
    const QMimeData* after = QGuiApplication::clipboard()->mimeData();
    if (earlierCopy) {
        QCOMPARE(after->data("data/x-copied-groups-type"), before);
        // The duplicate counted as a paste of a fresh copy.
        layer()->selection()->handlePaste();
        // The clipboard still holds the group as copied at a->x(), and this paste lands two steps
        // of 30 from it. A third step would give 90, a restarted count 30.
        QCOMPARE(model()->groupList().last()->x(), a->x() + 60);
    } else {
        // An empty clipboard may give null mime data or an object without formats, so both count
        // as unchanged.
        QVERIFY(!after || after->formats().isEmpty());
    }
}

void TestGroupLayer::selectAllKeepsTheCurrentGroup()
{
    // Nothing to select and no selected current group: nothing recorded.
    layer()->handleSelectAllGroups();
    QCOMPARE(undo()->undoCount(), 0);

    Group* a = addGroup("A");
    Group* b = addGroup("B", 600);
    Group* c = addGroup("C", 900);
    // B is neither first nor last in the list, so a select all that moved the current group to
    // either end would be noticed.
    layer()->prepare_SetCurrentGroup(b->uid());
    const int steps = undo()->undoCount();
    layer()->handleSelectAllGroups();
    QCOMPARE(undo()->undoCount(), steps + 1);
    QCOMPARE(undo()->lastCommand()->description(), QString("Select All"));
    QCOMPARE(layer()->currentGroup(), b);
    QVERIFY(a->active() && b->active() && c->active());

    // All selected already: still one step, keeping the current group.
    layer()->handleSelectAllGroups();
    QCOMPARE(undo()->undoCount(), steps + 2);
    QCOMPARE(layer()->currentGroup(), b);
    undo()->undo();
    undo()->undo();
    // The two undos take back both select-all steps and leave the selection from before them, B
    // alone.
    QVERIFY(!a->active() && b->active() && !c->active());
}

void TestGroupLayer::contextMenu_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("combined");
    QTest::addColumn<QString>("combineText");
    QTest::addColumn<bool>("combineEnabled");

    // Combine needs two selected groups. A single one is enough only when it is itself a combined
    // group, and the entry then reads Uncombine.
    QTest::newRow("none") << 0 << false << "Combine" << false;
    QTest::newRow("one plain") << 1 << false << "Combine" << false;
    QTest::newRow("one combined") << 1 << true << "Uncombine" << true;
    QTest::newRow("two") << 2 << false << "Combine" << true;
}

void TestGroupLayer::contextMenu()
{
    QFETCH(int, selected);
    QFETCH(bool, combined);
    QFETCH(QString, combineText);
    QFETCH(bool, combineEnabled);

    // Records the menu that contextMenuEvent() opens, so it has to exist before the event is sent.
    ScriptedPrompts prompts;
    Group* a = addGroup("A");
    Group* b = addGroup("B", 600);
    if (combined)
        layer()->combineGroups({a, b});
    layer()->clearGroupSelection();
    // Read after combining, so that the first entry, which the loop below selects, is the combined
    // group.
    const QList<Group*> groups = model()->groupList();
    for (int i = 0; i < selected; ++i)
        layer()->setGroupSelected(groups.at(i), true);

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    layer()->contextMenuEvent(&event);
    const ScriptedPrompts::Call menu = prompts.lastCall();
    QCOMPARE(menu.kind, QString("menu"));
    QCOMPARE(menu.items.size(), 16);
    QCOMPARE(menu.items.at(4), QString("Duplicate"));
    QCOMPARE(menu.items.at(7), combineText);
    QCOMPARE(menu.enabled.at(7), combineEnabled);
    // These entries need a selection. They are addressed by position, so inserting a menu entry
    // shifts the indices used in this test.
    for (int entry : {0, 1, 4, 5, 6, 11, 15})
        QCOMPARE(menu.enabled.at(entry), selected > 0);
    QCOMPARE(menu.enabled.at(9), false); // no gaps to remove
}

void TestGroupLayer::showGroupCommand()
{
    Group* a = addGroup("A");
    Group* b = addGroup("B", 600);
    const int steps = undo()->undoCount();
    // Asking for the group already shown succeeds but records nothing, so this command stays with
    // the test, which deletes it. The next one is recorded and is left to the undo manager.
    Command* same = layer()->createShowGroupCommand(nullptr, b->uid());
    QVERIFY(same->execute()); // already current: nothing recorded
    QCOMPARE(undo()->undoCount(), steps);
    delete same;

    QVERIFY(layer()->createShowGroupCommand(nullptr, a->uid())->execute());
    QCOMPARE(undo()->lastCommand()->description(), QString("Show Group"));
    QCOMPARE(layer()->currentGroup(), a);
    undo()->undo();
    QCOMPARE(layer()->currentGroup(), b);
    undo()->redo();
    QCOMPARE(layer()->currentGroup(), a);
}

void TestGroupLayer::extent()
{
    // With no groups the extent is a zero-sized rectangle at the origin.
    QCOMPARE(layer()->boundaryRect(), QRectF(0, 0, 0, 0));
    Group* a = addGroup("A", 300, 200);
    QCOMPARE(layer()->boundaryRect(), QRectF(a->x(), a->y(), a->width(), a->height()));
    Group* b = addGroup("B", 1000, 100);
    // The extent spans both groups: A gives the left and bottom edges, while B, further right and
    // higher up, gives the right and top ones.
    QCOMPARE(layer()->boundaryRect(),
             QRectF(QPointF(a->x(), b->y()), QPointF(b->x() + b->width(), a->y() + a->height())));
}

LP_TEST_MAIN(TestGroupLayer)
#include "tst_grouplayer.moc"
