#include "colorlib/palettelibrary.h"
#include "effects/effect.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/clonefixturewidget.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "map/mapwidgettoolbar.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/orderednode.h"
#include "project/project.h"
#include "selection/propertytablewidget.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include "support/fakeclock.h"
#include "support/fakevisualizer.h"
#include "support/mapevents.h"
#include "support/messagecatcher.h"
#include "support/propertycells.h"
#include "support/scriptedprompts.h"
#include "support/scriptsoffered.h"
#include "support/shownwindow.h"
#include "support/testmain.h"

#include <QClipboard>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMap>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>


namespace ReadBack {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "uid:number" for each entry of a node order, in order.
QStringList describe(const QList<OrderedNode*>& order)
{
    QStringList entries;
    for (const OrderedNode* on : order)
        entries << on->getNode()->uid() + QLatin1Char(':') + QString::number(on->getOrderNumber());
    return entries;
}

// Each group's order, by group uid.
QMap<QString, QStringList> orders()
{
    QMap<QString, QStringList> all;
    for (const Group* g : GroupListModel::Instance()->groupList())
        all.insert(g->uid(), describe(g->nodeOrder()));
    return all;
}

QStringList uids(const QList<OrderedNode*>& order)
{
    QStringList list;
    for (const OrderedNode* on : order)
        list << on->getNode()->uid();
    return list;
}

QPoint centreOnMap(MapWidget* map, const Fixture* f)
{
    return map->toApparentCoords(QPointF(f->x() + f->width() / 2, f->y() + f->height() / 2)).toPoint();
}

} // namespace ReadBack

using namespace ReadBack;

// A project saved after the edits that place new groups and move fixtures
// under them reads back as it was saved: opened and saved again, the file is
// the same byte for byte, and opening it moves nothing.
class TestProjectReadBack : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Created with its centre near the map's top-left corner, by a script or
    // by a group type dropped there, a group stays inside the map.
    void groupsMadeAtTheCornerStayInsideTheMap_data();
    void groupsMadeAtTheCornerStayInsideTheMap();
    // A fixture moved off a group leaves the group's node order, in the same
    // step, and undoing gives the order back.
    void fixtureMovedOffAGroupLeavesItsOrder_data();
    void fixtureMovedOffAGroupLeavesItsOrder();
    // Fixtures deleted, added, pasted or cloned under a group join or leave
    // its order in the same step, the hand-made order of the others kept;
    // undo gives the order back exactly. A node type changed leaves it be.
    void fixturesComingOrGoingUnderAGroupKeepItsOrder_data();
    void fixturesComingOrGoingUnderAGroupKeepItsOrder();
    // A fixture added under a group and numbered into its order, both steps
    // undone and then abandoned to a new edit, leaves nothing of itself in
    // the group for what reads the order next.
    void abandonedFixtureLeavesNothingInTheGroup_data();
    void abandonedFixtureLeavesNothingInTheGroup();
    // A group's numbering reads back as saved: a sorted group switched to
    // keep its numbers, by a script or by Control-clicking with the node
    // order tool, keeps the switch and its numbers; a group numbered by hand
    // after an ordering keeps that ordering's settings.
    void numberingReadsBack_data();
    void numberingReadsBack();
    // An effect pasted from another project, or after its palette was
    // deleted as unused, counts itself on a palette the project lists:
    // deleting the unused palettes keeps it, undoing the paste takes it back
    // with the effect, and the project reads back with it.
    void pastedEffectKeepsItsPalette_data();
    void pastedEffectKeepsItsPalette();

private:
    // The three fixtures "a", "b", "c" in a row under a group "g" whose
    // nodes are numbered by hand, c first.
    void buildRig();
    // X typed into the property table for the fixtures selected, after
    // selecting f on the map when given.
    void moveByTable(Fixture* f, double x);
    // The editor of the property table's row, opened as F2 opens it; null
    // when the table has no such row.
    QWidget* openTableEditor(const QString& row);
    void moveByDrag(Fixture* f, double x);
    void dragGroup(double dx);
    // The Edit menu's entry whose text begins so.
    void triggerEdit(const QString& text);
    // Every group's order names exactly the nodes on the map under its
    // outline, and the rig group keeps the hand-made order of those left.
    void checkOrdersFollowTheMap();
    // Saved, opened and saved again: the two files alike, and nothing
    // moved by the open.
    void checkReadsBack();
    Group* group() const { return GroupListModel::Instance()->groupList().value(0); }
    MapWidget* map() const { return m_window->mapWidget(); }
    Fixture* fixture(const QString& name) const;

    QTemporaryDir m_root;
    std::unique_ptr<ScriptsOffered> m_scripts;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
    FakeClock m_clock{QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0))};
    QStringList m_handOrder;
    int m_saves = 0;
};

void TestProjectReadBack::initTestCase()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    m_clock.install();
    m_scripts = std::make_unique<ScriptsOffered>();
    QVERIFY(m_scripts->ok());
}

void TestProjectReadBack::cleanupTestCase()
{
    m_scripts.reset();
}

void TestProjectReadBack::init()
{
    useFreshSettings();
    Preferences::Instance()->setSnapToGrid(false);
    Preferences::Instance()->setLastAccessedDirectoryPath(m_root.filePath(QStringLiteral("x")));
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window, true));
}

void TestProjectReadBack::cleanup()
{
    closeMainWindow(m_window);
    m_prompts.reset();
}

Fixture* TestProjectReadBack::fixture(const QString& name) const
{
    for (Fixture* f : map()->fixtureLayer()->fixtures()) {
        if (f->name() == name)
            return f;
    }
    return nullptr;
}

void TestProjectReadBack::buildRig()
{
    runScript(*m_window, "var g = LP3.createGroup(0, 300, 300);"
        "var a = LP3.createFixture(0, 200, 280); a.setName('a');"
        "var b = LP3.createFixture(0, 260, 280); b.setName('b');"
        "var c = LP3.createFixture(0, 320, 280); c.setName('c');");
    QVERIFY(fixture("a") && fixture("b") && fixture("c"));
    Group* g = group();
    QVERIFY(g);
    const QList<OrderedNode*> covered = g->coveredNodes();
    QCOMPARE(covered.size(), fixture("a")->nodeCount() * 3);
    // c's nodes numbered first, by hand.
    const int last = int(g->nodeOrder().size()) - 1;
    for (int i = 0; i < fixture("c")->nodeCount(); ++i)
        g->setNodeOrder(last, 0, false);
    g->coveredNodes();
    QVERIFY(!g->isSorted());
    m_handOrder = describe(g->nodeOrder());
    QVERIFY(m_handOrder.first().startsWith(fixture("c")->node(0)->uid()));
}

void TestProjectReadBack::moveByTable(Fixture* f, double x)
{
    if (f)
        QTest::mouseClick(map(), Qt::LeftButton, Qt::NoModifier, centreOnMap(map(), f));
    map()->fixtureLayer()->handleFixtureActivated_DPC();
    auto* editor = qobject_cast<QLineEdit*>(openTableEditor(QStringLiteral("X")));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QString::number(x));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(map()->fixtureLayer()->selectedFixtures().value(0)->x(), x);
}

QWidget* TestProjectReadBack::openTableEditor(const QString& row)
{
    PropertyTableWidget* table = PropertyTableWidget::Instance();
    const QModelIndex cell = propertyValueCell(*table->model(), row);
    if (!cell.isValid())
        return nullptr;
    table->setCurrentIndex(cell);
    QTest::keyClick(table, Qt::Key_F2);
    return table->indexWidget(cell);
}

void TestProjectReadBack::moveByDrag(Fixture* f, double x)
{
    const QPoint from = centreOnMap(map(), f);
    const QPoint to = from + map()->toApparentCoords(QPointF(x - f->x(), 0)).toPoint()
                      - map()->toApparentCoords(QPointF(0, 0)).toPoint();
    MapEvents::press(map(), from);
    MapEvents::moveTo(map(), (from + to) / 2);
    MapEvents::moveTo(map(), to);
    MapEvents::release(map(), to);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Move Selected Fixtures"));
}

void TestProjectReadBack::dragGroup(double dx)
{
    QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
    Group* g = group();
    // Below the fixtures, inside the outline.
    const QPoint from = map()->toApparentCoords(QPointF(g->x() + g->width() / 2, g->y() + g->height() - 20)).toPoint();
    const QPoint to = from + QPoint(int(map()->scale(QPointF(dx, 0)).x()), 0);
    MapEvents::press(map(), from);
    MapEvents::moveTo(map(), (from + to) / 2);
    MapEvents::moveTo(map(), to);
    MapEvents::release(map(), to);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Drag groups"));
}

void TestProjectReadBack::checkReadsBack()
{
    const QString path = m_root.filePath(QStringLiteral("rig%1.proj").arg(++m_saves));
    m_prompts->answerText(path);
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const QByteArray saved = ReadBack::readAll(path);
    QVERIFY(!saved.isEmpty());

    m_prompts->answerText(path);
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(m_prompts->messageBoxes().isEmpty());
    // Nothing had to be moved into the map.
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QVERIFY(!Project::Instance()->modified());

    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(QFile::remove(path));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    const QByteArray again = ReadBack::readAll(path);
    if (again != saved) {
        const QList<QByteArray> a = saved.split('\n');
        const QList<QByteArray> b = again.split('\n');
        for (int i = 0; i < qMin(a.size(), b.size()); ++i) {
            if (a.at(i) != b.at(i))
                QFAIL(qPrintable(QStringLiteral("line %1 was\n%2\nand reads back as\n%3")
                                     .arg(i + 1)
                                     .arg(QString::fromUtf8(a.at(i)), QString::fromUtf8(b.at(i)))));
        }
        QCOMPARE(b.size(), a.size());
    }
}

void TestProjectReadBack::groupsMadeAtTheCornerStayInsideTheMap_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("script") << false;
    QTest::newRow("group type dropped") << true;
}

void TestProjectReadBack::groupsMadeAtTheCornerStayInsideTheMap()
{
    QFETCH(bool, dropped);
    runScript(*m_window, "LP3.createFixture(0, 300, 300)");
    if (dropped) {
        QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
        QByteArray type;
        QDataStream(&type, QIODevice::WriteOnly) << qint32(0);
        QMimeData data;
        data.setData(QStringLiteral("data/x-group-type"), type);
        const QPointF at = map()->toApparentCoords(QPointF(7, 7));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(map(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(map())->event(&drop);
    } else {
        runScript(*m_window, "LP3.createGroup(0, 7, 7)");
    }
    Group* g = group();
    QVERIFY(g);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Create New Group"));
    QCOMPARE(QPointF(g->x(), g->y()), QPointF(0, 0));
    checkReadsBack();
    QCOMPARE(QPointF(group()->x(), group()->y()), QPointF(0, 0));
}

void TestProjectReadBack::fixtureMovedOffAGroupLeavesItsOrder_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("then");
    QTest::newRow("property table") << "table" << false << QString();
    QTest::newRow("drag") << "drag" << false << QString();
    QTest::newRow("script") << "script" << false << QString();
    QTest::newRow("fixture move undone") << "table" << false << "undo";
    // With all its nodes gone the group is moved; then both moves are undone.
    QTest::newRow("all off, group moved, both undone") << "table" << true << "move group, undo all";
}

void TestProjectReadBack::fixtureMovedOffAGroupLeavesItsOrder()
{
    QFETCH(QString, how);
    QFETCH(bool, all);
    QFETCH(QString, then);
    buildRig();
    const int start = UndoManager::Instance()->undoCount();
    QList<Fixture*> moved{fixture("a")};
    if (all)
        moved << fixture("b") << fixture("c");
    QTest::keyClick(m_window.get(), Qt::Key_1, Qt::ControlModifier);
    if (all) {
        // A band drawn around the three.
        const Fixture* c = fixture("c");
        const QPoint from = map()->toApparentCoords(QPointF(190, 270)).toPoint();
        const QPoint to = map()->toApparentCoords(QPointF(c->x() + c->width() + 10, c->y() + c->height() + 10))
                              .toPoint();
        MapEvents::press(map(), from);
        MapEvents::moveTo(map(), (from + to) / 2);
        MapEvents::moveTo(map(), to);
        MapEvents::release(map(), to);
        map()->fixtureLayer()->handleFixtureActivated_DPC();
        QCOMPARE(map()->fixtureLayer()->selectedFixtures().size(), 3);
    }
    const int steps = UndoManager::Instance()->undoCount();

    // Well to the right of the group.
    if (how == QLatin1String("table"))
        moveByTable(all ? nullptr : moved.first(), 700);
    else if (how == QLatin1String("drag"))
        moveByDrag(moved.first(), 700);
    else
        runScript(*m_window, "a.setX(700)");
    for (const Fixture* f : std::as_const(moved))
        QVERIFY(f->x() >= 600);
    // One step for the move, after the one that selected the fixture on the map.
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + (how == QLatin1String("script") || all ? 1 : 2));
    // The others keep their places in the order and close up their numbers.
    QStringList movedNodes;
    for (const Fixture* f : std::as_const(moved)) {
        for (const Node* n : f->nodes())
            movedNodes << n->uid();
    }
    QStringList kept;
    for (const QString& entry : std::as_const(m_handOrder)) {
        if (!movedNodes.contains(entry.section(':', 0, 0)))
            kept << entry.section(':', 0, 0);
    }
    QStringList order;
    for (const QString& entry : describe(group()->nodeOrder()))
        order << entry.section(':', 0, 0);
    QCOMPARE(order, kept);

    if (then == QLatin1String("undo")) {
        const QStringList after = describe(group()->nodeOrder());
        UndoManager::Instance()->undo();
        QCOMPARE(moved.first()->x(), 200.0);
        QCOMPARE(describe(group()->nodeOrder()), m_handOrder);
        UndoManager::Instance()->redo();
        QCOMPARE(describe(group()->nodeOrder()), after);
        UndoManager::Instance()->undo();
    } else if (!then.isEmpty()) {
        dragGroup(20);
        QCOMPARE(group()->x(), 195.0);
        while (UndoManager::Instance()->undoCount() > start)
            UndoManager::Instance()->undo();
        QCOMPARE(group()->x(), 175.0);
        QCOMPARE(describe(group()->coveredNodes()), m_handOrder);
        QCOMPARE(describe(group()->nodeOrder()), m_handOrder);
    }
    checkReadsBack();
}

void TestProjectReadBack::triggerEdit(const QString& text)
{
    QMenu* edit = nullptr;
    for (QAction* action : m_window->menuBar()->actions()) {
        if (action->text() == QLatin1String("&Edit"))
            edit = action->menu();
    }
    QVERIFY(edit);
    for (QAction* action : edit->actions()) {
        if (action->text().remove(QLatin1Char('&')).startsWith(text)) {
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no %1 in the Edit menu").arg(text)));
}

void TestProjectReadBack::checkOrdersFollowTheMap()
{
    const QList<Fixture*> onMap = map()->fixtureLayer()->fixtures().values();
    for (Group* g : GroupListModel::Instance()->groupList()) {
        QStringList covered;
        for (const Fixture* f : onMap) {
            for (Node* n : f->nodes()) {
                if (g->coversAnyOf({n}))
                    covered << n->uid();
            }
        }
        QStringList order = uids(g->nodeOrder());
        order.sort();
        covered.sort();
        QCOMPARE(order, covered);
    }
    // The rig's group keeps the hand-made order of the nodes it still holds.
    const QStringList order = uids(group()->nodeOrder());
    QStringList hand;
    for (const QString& entry : std::as_const(m_handOrder))
        hand << entry.section(':', 0, 0);
    QStringList handKept;
    for (const QString& uid : std::as_const(hand)) {
        if (order.contains(uid))
            handKept << uid;
    }
    QStringList orderKept;
    for (const QString& uid : order) {
        if (hand.contains(uid))
            orderKept << uid;
    }
    QCOMPARE(orderKept, handKept);
}

void TestProjectReadBack::fixturesComingOrGoingUnderAGroupKeepItsOrder_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("undone");
    // The address map's delete takes its fixtures one by one, in a plain step.
    for (const char* edit : {"delete", "delete two from the address map", "add", "paste", "clone", "node type"}) {
        QTest::newRow(edit) << QString::fromLatin1(edit) << false;
        QTest::addRow("%s, undone and redone", edit) << QString::fromLatin1(edit) << true;
    }
}

void TestProjectReadBack::fixturesComingOrGoingUnderAGroupKeepItsOrder()
{
    QFETCH(QString, edit);
    QFETCH(bool, undone);
    buildRig();
    FixtureLayer* layer = map()->fixtureLayer();
    QTest::keyClick(m_window.get(), Qt::Key_1, Qt::ControlModifier);
    if (edit == QLatin1String("paste")) {
        // A second group where the copy will land, among the others.
        double x = 0;
        double y = 0;
        layer->getNextAvailPosition(x, y);
        runScript(*m_window, QStringLiteral("LP3.createGroup(0, %1, %2)").arg(x + 15).arg(y + 15));
        QCOMPARE(GroupListModel::Instance()->groupList().size(), 2);
        for (Group* g : GroupListModel::Instance()->groupList())
            g->coveredNodes();
    }
    const bool deleteTwo = edit.startsWith(QLatin1String("delete two"));
    Fixture* picked = fixture(edit == QLatin1String("delete") ? "a" : edit == QLatin1String("paste") ? "b" : "c");
    if (deleteTwo) {
        QTest::mouseClick(map(), Qt::LeftButton, Qt::NoModifier, centreOnMap(map(), picked));
        triggerEdit(QStringLiteral("Select All"));
        layer->handleFixtureActivated_DPC();
        QCOMPARE(layer->selectedFixtures().size(), 3);
    } else if (edit != QLatin1String("add")) {
        QTest::mouseClick(map(), Qt::LeftButton, Qt::NoModifier, centreOnMap(map(), picked));
        layer->handleFixtureActivated_DPC();
        QCOMPARE(layer->selectedFixtures(), QList<Fixture*>{picked});
    }
    const QMap<QString, QStringList> before = orders();
    const int steps = UndoManager::Instance()->undoCount();
    const QList<Fixture*> had = layer->fixtures().values();

    if (edit == QLatin1String("delete")) {
        triggerEdit(QStringLiteral("Delete"));
    } else if (deleteTwo) {
        layer->handleRemoveFixtureRequest({fixture("a"), fixture("c")});
    } else if (edit == QLatin1String("add")) {
        runScript(*m_window, "LP3.createFixture(0, 380, 280)");
    } else if (edit == QLatin1String("paste")) {
        triggerEdit(QStringLiteral("Copy"));
        triggerEdit(QStringLiteral("Paste"));
    } else if (edit == QLatin1String("clone")) {
        layer->cloneWidget()->clone({picked}, 1, 2);
    } else {
        auto* combo = qobject_cast<QComboBox*>(openTableEditor(QStringLiteral("Bits Per Channel")));
        QVERIFY(combo);
        // A choice ends the edit; the closed editor goes before its list could show.
        const QPointer<QComboBox> editor = combo;
        combo->setCurrentIndex(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!editor);
        QCOMPARE(picked->bitsPerChannelIndex(), 1);
    }
    // One step, one more or one fewer fixture.
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
    const QList<Fixture*> now = layer->fixtures().values();
    if (edit.startsWith(QLatin1String("delete"))) {
        QCOMPARE(now.size(), had.size() - (deleteTwo ? 2 : 1));
    } else if (edit != QLatin1String("node type")) {
        QCOMPARE(now.size(), had.size() + 1);
        // The new one lies under a group.
        for (Fixture* f : now) {
            if (had.contains(f))
                continue;
            bool under = false;
            for (Group* g : GroupListModel::Instance()->groupList())
                under = under || g->coversAnyOf(f->nodes());
            QVERIFY(under);
        }
    }
    checkOrdersFollowTheMap();
    if (QTest::currentTestFailed())
        return;
    const QMap<QString, QStringList> after = orders();
    if (edit == QLatin1String("node type"))
        QCOMPARE(after, before);
    else
        QVERIFY(after != before);

    if (undone) {
        triggerEdit(QStringLiteral("Undo"));
        QCOMPARE(orders(), before);
        triggerEdit(QStringLiteral("Redo"));
        QCOMPARE(orders(), after);
    }
    checkReadsBack();
}

void TestProjectReadBack::abandonedFixtureLeavesNothingInTheGroup_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("save") << "save";
    QTest::newRow("copy") << "copy";
    QTest::newRow("painted numbers") << "paint";
    QTest::newRow("script") << "script";
}

void TestProjectReadBack::abandonedFixtureLeavesNothingInTheGroup()
{
    QFETCH(QString, reader);
    buildRig();
    QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
    // Selected, the group shows its numbers each time the map paints; copying
    // takes the selected group. Otherwise it is left unselected, so only the
    // reader of the row reads its order at the end.
    const bool painted = reader == QLatin1String("paint");
    const bool selected = painted || reader == QLatin1String("copy");
    runScript(*m_window, selected ? "g.setActive(true)" : "g.setActive(false)");
    QCOMPARE(group()->active(), selected);
    QVERIFY(map()->scale(26.0) >= 15);
    runScript(*m_window, "var d = LP3.createFixture(0, 380, 280)");
    map()->repaint();
    runScript(*m_window, "g.setNodeOrder(g.numberOfNodes() - 1, 0, false)");
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Change Node Order"));
    QCOMPARE(group()->nodeOrder().size(), 4);
    triggerEdit(QStringLiteral("Undo"));
    map()->repaint();
    triggerEdit(QStringLiteral("Undo"));
    map()->repaint();
    QCOMPARE(map()->fixtureLayer()->fixtures().size(), 3);
    // A new step drops the undone ones, and the fixture they made is freed:
    // the group renamed in the group list, which paints nothing on the way.
    GroupListModel* groups = GroupListModel::Instance();
    QVERIFY(groups->setData(groups->index(0, 0), QStringLiteral("renamed"), Qt::EditRole));
    QCOMPARE(UndoManager::Instance()->redoCount(), 0);

    if (reader == QLatin1String("save")) {
        checkReadsBack();
    } else if (reader == QLatin1String("copy")) {
        triggerEdit(QStringLiteral("Copy"));
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data && !data->formats().isEmpty());
    } else if (painted) {
        map()->repaint();
    } else {
        QCOMPARE(runScript(*m_window, "g.nodeOrder().length").toInt(), 3);
        QVERIFY(runScript(*m_window, "g.nodeOrder().every(function (e) { return e.getNode() !== null; })").toBool());
    }
    QCOMPARE(describe(group()->nodeOrder()), m_handOrder);
}

void TestProjectReadBack::numberingReadsBack_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("numbers kept, by a script") << "script";
    QTest::newRow("numbers kept, by the node order tool with Control") << "tool";
    QTest::newRow("ordered from the top right, then an entry moved") << "moved";
}

void TestProjectReadBack::numberingReadsBack()
{
    QFETCH(QString, way);
    runScript(*m_window, "var a = LP3.createFixture(0, 200, 280); a.setName('a');"
                         "var b = LP3.createFixture(0, 260, 280); b.setName('b');"
                         "var c = LP3.createFixture(0, 320, 280); c.setName('c');"
                         "var g = LP3.createGroup(0, 290, 300);");
    Group* g = group();
    QVERIFY(g);
    QCOMPARE(g->coveredNodes().size(), fixture("a")->nodeCount() * 3);
    QVERIFY(g->isSorted());
    const QStringList ordered = describe(g->nodeOrder());
    QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
    if (way == QLatin1String("tool"))
        runScript(*m_window, "g.setActive(true)");
    const int steps = UndoManager::Instance()->undoCount();
    if (way == QLatin1String("script")) {
        runScript(*m_window, "g.setReuseExistingOrder(true)");
    } else if (way == QLatin1String("tool")) {
        QAction* tool = m_window->mapToolBar()->actionNamed(QStringLiteral("Change Node Order"));
        QVERIFY(tool);
        QTest::mouseClick(m_window->mapToolBar()->widgetForAction(tool), Qt::LeftButton);
        QVERIFY(tool->isChecked());
        // c's first node takes the number 1 and the others keep theirs.
        const Node* n = fixture("c")->node(0);
        const QPoint at = map()->toApparentCoords(QPointF(n->x() + n->width() / 2, n->y() + n->height() / 2)).toPoint();
        MapEvents::press(map(), at, Qt::LeftButton, Qt::ControlModifier);
        MapEvents::release(map(), at);
        QTest::keyClick(map(), Qt::Key_Return);
    } else {
        // What a click on the layout chooser's top-right raster layout runs.
        g->handleLayoutChanged(NodeOrderWidget::LayoutOrder(3), true, 2);
        runScript(*m_window, "g.setNodeOrder(g.numberOfNodes() - 1, 0, false)");
        QCOMPARE(UndoManager::Instance()->undoCount(), steps + 2);
    }
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Change Node Order"));
    const bool keeps = way != QLatin1String("moved");
    if (keeps)
        QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
    QCOMPARE(g->reuseExistingOrder(), keeps);
    g->coveredNodes();
    const QStringList numbers = describe(g->nodeOrder());
    const bool sorted = g->isSorted();
    const auto settings = [](const Group* group) {
        return QStringLiteral("layout %1, raster %2, mode %3")
            .arg(group->getLayout())
            .arg(group->getRaster())
            .arg(group->getMode());
    };
    const QString was = settings(g);
    if (way == QLatin1String("script"))
        QCOMPARE(numbers, ordered);
    else if (way == QLatin1String("tool"))
        QVERIFY(numbers.contains(fixture("c")->node(0)->uid() + QStringLiteral(":1")));
    else
        QCOMPARE(was, QStringLiteral("layout 3, raster 1, mode 2"));

    checkReadsBack();
    Group* read = group();
    QCOMPARE(read->reuseExistingOrder(), keeps);
    QCOMPARE(read->isSorted(), sorted);
    QCOMPARE(settings(read), was);
    read->coveredNodes();
    QCOMPARE(describe(read->nodeOrder()), numbers);
}

void TestProjectReadBack::pastedEffectKeepsItsPalette_data()
{
    QTest::addColumn<QString>("between");
    QTest::newRow("copied in another project") << "new project";
    QTest::newRow("cut, its palette then deleted as unused") << "cut";
}

void TestProjectReadBack::pastedEffectKeepsItsPalette()
{
    QFETCH(QString, between);
    runScript(*m_window, "var g = LP3.createGroup(0, 300, 300); LP3.addEffectToGroup(g.uid(), 4);");
    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier);
    const auto selected = [] {
        const Show* show = ShowModel::Instance()->activeShow();
        return show ? show->listActiveEffects() : QList<Effect*>();
    };
    QCOMPARE(selected().size(), 1);
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    const QString copied = selected().first()->property("palette").toString();
    const QStringList colors = palettes->get(copied);
    QVERIFY(palettes->list().contains(copied));
    UndoManager* undo = UndoManager::Instance();
    if (between == QLatin1String("cut")) {
        triggerEdit(QStringLiteral("Cut"));
        QVERIFY(palettes->createDeleteUnusedPalettesCommand(nullptr)->execute());
        QVERIFY(!palettes->list().contains(copied));
    } else {
        triggerEdit(QStringLiteral("Copy"));
        m_prompts->answerButton(QMessageBox::Discard);
        QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(!palettes->contains(copied));
        m_prompts->calls.clear(); // the save question, answered
        QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier);
    }
    const QStringList listed = palettes->list();
    const int steps = undo->undoCount();

    MessageCatcher messages;
    triggerEdit(QStringLiteral("Paste"));
    QCOMPARE(undo->undoCount(), steps + 1);
    QCOMPARE(selected().size(), 1);
    const QString palette = selected().first()->property("palette").toString();
    QVERIFY(palettes->list().contains(palette));
    QCOMPARE(palettes->get(palette), colors);
    QCOMPARE(palettes->numInstances(palette), 1);
    for (const QString& line : messages.messages())
        QVERIFY2(!line.startsWith(QLatin1String("Bug:")), qPrintable(line));

    // What the palette list's "Delete All Unused Palettes" runs.
    QVERIFY(palettes->createDeleteUnusedPalettesCommand(nullptr)->execute());
    QVERIFY(palettes->list().contains(palette));
    triggerEdit(QStringLiteral("Undo"));
    triggerEdit(QStringLiteral("Undo"));
    QCOMPARE(undo->undoCount(), steps);
    QCOMPARE(palettes->numInstances(palette), 0);
    QCOMPARE(palettes->list(), listed);
    triggerEdit(QStringLiteral("Redo"));
    QCOMPARE(palettes->numInstances(palette), 1);
    QVERIFY(palettes->list().contains(palette));
    QVERIFY(messages.warnings().isEmpty());

    checkReadsBack();
    const QList<Effect*> effects = ShowModel::Instance()->activeShow()->listEffects();
    QCOMPARE(effects.size(), 1);
    const QString read = effects.first()->property("palette").toString();
    QVERIFY(palettes->list().contains(read));
    QCOMPARE(palettes->get(read), colors);
    QCOMPARE(palettes->numInstances(read), 1);
}

LP_TEST_MAIN(TestProjectReadBack)
#include "tst_projectreadback.moc"
