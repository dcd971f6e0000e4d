#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "groups/groupsm.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "map/mapwidgettoolbar.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/orderednode.h"
#include "project/project.h"
#include "selection/groupselection.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "undo/command.h"
#include "undo/movefixturescommand.h"
#include "undo/undomanager.h"

#include "support/fakeclock.h"
#include "support/fakevisualizer.h"
#include "support/mapevents.h"
#include "support/propertytyping.h"
#include "support/savedproject.h"
#include "support/scriptedprompts.h"
#include "support/scriptsoffered.h"
#include "support/shownwindow.h"
#include "support/testmain.h"

#include <QAction>
#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

// A group resized until it covers none of its nodes, or moved off them (by
// the property table's cell or by a script), or dragged off them or over
// others, or its outline's points dragged off them, and then undone: its
// node order comes back as it was, a numbering made by hand included, on the
// map and in the saved file. A drag on a zoomed map, undone, gives back the
// position exactly as stored. Steps undone and redone give back what each
// step gave, the keep-numbers switch included; so do nodes numbered by hand
// with Control held, which switches it on.
class TestGroupCoverageUndo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void undoGivesBackTheOrder_data();
    void undoGivesBackTheOrder();
    void dragUndoGivesBackTheStoredPosition_data();
    void dragUndoGivesBackTheStoredPosition();
    void redoGivesBackWhatUndoTook();
    void draggedPastAnEdgeStaysOnTheMap_data();
    void draggedPastAnEdgeStaysOnTheMap();
    void numberingByHandUndoGivesBackTheFile_data();
    void numberingByHandUndoGivesBackTheFile();

private:
    // A fixture with one node, at (x, y).
    void addFixture(const QString& name, double x, double y);
    // The group's order as "fixture name:number", in order.
    static QString orderOf(Group* g);
    // The group's element as the project file holds it now.
    static QString savedGroup();
    // Sets the group's property (the table row's name, "Height", "X" or "Y")
    // as the user does in the table's cell or as a script does.
    void edit(Group* g, const QString& way, const QString& property, double value);
    // Types text into the property's cell of the shown table, the group
    // selected, and presses Return.
    void typeIntoCell(Group* g, const QString& property, const QString& text);
    // Drags the group on the shown map, its layer active, by (dx, dy) map units.
    void drag(Group* g, double dx, double dy);
    // With the point tool on, the group selected: shift-clicks each of the
    // outline's points at these map positions, adding it to the points selected.
    void selectPoints(const QList<QPointF>& points);
    // Drags the selected points by (dx, dy) map units, pressing on the one at
    // the map position from (or whatever lies there).
    void dragPoints(QPointF from, double dx, double dy);
    static QRectF outline(const Group* g) { return QRectF(g->x(), g->y(), g->width(), g->height()); }
    // A 250 x 250 group at (40, 40), made by a script, the group layer
    // active; null when it is not so.
    Group* groupAtForty();

    std::unique_ptr<ScriptsOffered> m_scripts;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
    // The saved file's date stays the same between two saves.
    FakeClock m_clock{QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0))};
};

void TestGroupCoverageUndo::initTestCase()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    m_clock.install();
    m_scripts = std::make_unique<ScriptsOffered>();
    QVERIFY(m_scripts->ok());
}

void TestGroupCoverageUndo::cleanupTestCase()
{
    m_scripts.reset();
}

void TestGroupCoverageUndo::init()
{
    useFreshSettings();
    Preferences::Instance()->setShowDebugProperties(false);
    Preferences::Instance()->setSnapToGrid(false);
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window, true));
}

void TestGroupCoverageUndo::cleanup()
{
    closeMainWindow(m_window);
    m_prompts.reset();
}

QString TestGroupCoverageUndo::orderOf(Group* g)
{
    g->coveredNodes();
    QStringList entries;
    for (OrderedNode* on : g->nodeOrder())
        entries << QStringLiteral("%1:%2").arg(on->getNode()->fixture()->name()).arg(on->getOrderNumber());
    return entries.join(QLatin1Char(' '));
}

QString TestGroupCoverageUndo::savedGroup()
{
    const QDomDocument doc = savedProjectDocument();
    if (doc.isNull())
        return QStringLiteral("<not saved>");
    QDomElement group = doc.elementsByTagName(QStringLiteral("Group")).at(0).toElement();
    // Whether it is selected is no part of its order.
    group.removeAttribute(QStringLiteral("active"));
    QString text;
    QTextStream stream(&text);
    group.save(stream, 1);
    return text;
}

void TestGroupCoverageUndo::edit(Group* g, const QString& way, const QString& property, double value)
{
    if (way == QLatin1String("script"))
        runScript(*m_window, QStringLiteral("g.set%1(%2)").arg(property).arg(value));
    else
        typeIntoCell(g, property, QString::number(value));
}

void TestGroupCoverageUndo::typeIntoCell(Group* g, const QString& property, const QString& text)
{
    GroupLayer* layer = m_window->mapWidget()->groupLayer();
    layer->setGroupSelected(g, true);
    typeIntoPropertyCell(*layer->selection(), property, text);
    layer->setGroupSelected(g, false);
}

void TestGroupCoverageUndo::addFixture(const QString& name, double x, double y)
{
    MapWidget* map = m_window->mapWidget();
    FixtureLayer* fixtures = map->fixtureLayer();
    auto* fixture = new Fixture(fixtures, *fixtures, -1, "RectangularFixture", 0);
    fixture->setName(name);
    fixture->setLocation(x, y);
    fixture->addNode(*new Node(*map, fixture, -1, 0, 0, 10, 10, Node::Rectangle));
    fixtures->addFixture(fixture);
}

Group* TestGroupCoverageUndo::groupAtForty()
{
    runScript(*m_window, QStringLiteral("var g = LP3.createGroup(0, 165, 165)"));
    Group* g = GroupListModel::Instance()->groupList().value(0);
    if (!g || outline(g) != QRectF(40, 40, 250, 250))
        return nullptr;
    QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
    return g;
}

void TestGroupCoverageUndo::drag(Group* g, double dx, double dy)
{
    MapWidget* map = m_window->mapWidget();
    // Inside the outline, between the nodes and away from its handles.
    const QPoint from = map->toApparentCoords(QPointF(g->x() + 65, g->y() + 65)).toPoint();
    const QPoint to = map->toApparentCoords(QPointF(g->x() + 65 + dx, g->y() + 65 + dy)).toPoint();
    MapEvents::press(map, from);
    MapEvents::moveTo(map, (from + to) / 2);
    MapEvents::moveTo(map, to);
    MapEvents::release(map, to);
}

void TestGroupCoverageUndo::selectPoints(const QList<QPointF>& points)
{
    MapWidget* map = m_window->mapWidget();
    for (const QPointF& p : points) {
        const QPoint at = map->toApparentCoords(p).toPoint();
        MapEvents::press(map, at, Qt::LeftButton, Qt::ShiftModifier);
        MapEvents::release(map, at);
    }
}

void TestGroupCoverageUndo::dragPoints(QPointF from, double dx, double dy)
{
    MapWidget* map = m_window->mapWidget();
    const QPoint start = map->toApparentCoords(from).toPoint();
    const QPoint end = map->toApparentCoords(from + QPointF(dx, dy)).toPoint();
    MapEvents::press(map, start);
    MapEvents::moveTo(map, (start + end) / 2);
    MapEvents::moveTo(map, end);
    MapEvents::release(map, end);
}

void TestGroupCoverageUndo::undoGivesBackTheOrder_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("numbering");
    QTest::addColumn<QString>("before");
    // Nine nodes N1 to N9 in three rows of three, ordered as a new group is:
    // from the top left, every second row the other way.
    const QString ordered = QStringLiteral("N1:1 N2:2 N3:3 N6:4 N5:5 N4:6 N7:7 N8:8 N9:9");
    // The last entry moved to the front by hand.
    const QString moved = QStringLiteral("N9:1 N1:2 N2:3 N3:4 N6:5 N5:6 N4:7 N7:8 N8:9");
    // Numbers given by hand and kept as given (numbered from the first
    // covered node on): N1 and N2 share 5, N9 has 2.
    const QString kept = QStringLiteral("N1:5 N2:5 N3:3 N4:4 N5:5 N6:6 N7:7 N8:8 N9:2");
    // Resized to a height of 10 by the cell or a script, moved 500 units
    // right or down by the cell or a script, where no node lies, or dragged
    // 500 units to the right, where no node lies or three others do; or, with
    // the point tool, its bottom right point dragged next to the top left one,
    // which leaves two thin slivers over no node, or all four points dragged
    // 500 units to the right, which in the same step go back to the group's
    // origin and take the group to them.
    const struct
    {
        const char* name;
        const char* way;
        const char* property;
    } ways[] = {
        {"cell", "cell", "Height"},
        {"script", "script", "Height"},
        {"dragged off", "dragged off", ""},
        {"dragged over others", "dragged over others", ""},
        {"cell X", "cell", "X"},
        {"cell Y", "cell", "Y"},
        {"script setX", "script", "X"},
        {"script setY", "script", "Y"},
        {"one point dragged off", "point dragged", ""},
        {"all points dragged off", "points dragged", ""},
    };
    for (const auto& w : ways) {
        QTest::addRow("%s, ordered", w.name) << w.way << w.property << 0 << ordered;
        QTest::addRow("%s, an entry moved by hand", w.name) << w.way << w.property << 1 << moved;
        QTest::addRow("%s, numbers kept by hand", w.name) << w.way << w.property << 2 << kept;
    }
}

void TestGroupCoverageUndo::undoGivesBackTheOrder()
{
    QFETCH(QString, way);
    QFETCH(QString, property);
    QFETCH(int, numbering);
    QFETCH(QString, before);
    // Three more nodes where a drag takes the group, 500 units to the right.
    const bool others = way == QLatin1String("dragged over others");
    if (others) {
        for (int i = 0; i < 3; ++i)
            addFixture(QStringLiteral("M%1").arg(i + 1), 610 + 80 * i, 190);
    }
    for (int i = 0; i < 9; ++i)
        addFixture(QStringLiteral("N%1").arg(i + 1), 110 + 80 * (i % 3), 110 + 80 * (i / 3));
    // A 250 x 250 group at (90, 90) over all nine.
    runScript(*m_window, QStringLiteral("var g = LP3.createGroup(0, 215, 215)"));
    Group* g = GroupListModel::Instance()->groupList().value(0);
    QVERIFY(g);
    QCOMPARE(g->width(), 250.0);
    QCOMPARE(g->height(), 250.0);
    if (numbering == 1) {
        g->setNodeOrder(8, 0, false);
    } else if (numbering == 2) {
        g->setReuseExistingOrder(true);
        g->setNodeOrder(0, 4, false);
        g->setNodeOrder(1, 4, false);
        g->setNodeOrder(8, 1, false);
    }
    QCOMPARE(orderOf(g), before);
    const bool dragged = way.startsWith(QLatin1String("dragged"));
    const bool points = way.contains(QLatin1String("dragged")) && !dragged;
    if (dragged || points) // the group layer, where the map drags groups and points
        QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
    // Presses on the outline's corners, top left, top right, bottom right and
    // bottom left, 2 units inside it: a press must fall in the outline.
    const QList<QPointF> corners = {{92, 92}, {338, 92}, {338, 338}, {92, 338}};
    if (points) {
        m_window->mapWidget()->groupLayer()->setGroupSelected(g, true);
        emit m_window->mapToolBar()->editPointsToggled(true);
        selectPoints(way == QLatin1String("point dragged") ? corners.mid(2, 1) : corners);
    }
    const QString savedBefore = savedGroup();
    QVERIFY(savedBefore.contains(QStringLiteral("nodeOrderOrderNumber")));
    UndoManager* undo = UndoManager::Instance();
    const int steps = undo->undoCount();
    const QRectF placed = outline(g);

    QRectF expected = placed.translated(500, 0);
    if (dragged) {
        drag(g, 500, 0);
        QCOMPARE(undo->lastCommand()->description(), QStringLiteral("Drag groups"));
    } else if (points) {
        if (way == QLatin1String("point dragged")) {
            dragPoints(corners.at(2), -240, -240);
            // The corners of the outline stay where they were.
            expected = placed;
        } else {
            dragPoints(corners.at(0), 500, 0);
        }
        QCOMPARE(undo->lastCommand()->description(), QStringLiteral("Move Points"));
    } else if (property == QLatin1String("Height")) {
        edit(g, way, property, 10);
        expected = QRectF(placed.topLeft(), QSizeF(250, 10));
    } else {
        const bool x = property == QLatin1String("X");
        edit(g, way, property, (x ? placed.x() : placed.y()) + 500);
        if (!x)
            expected = placed.translated(0, 500);
        if (way == QLatin1String("script"))
            QCOMPARE(undo->lastCommand()->description(), QStringLiteral("Move Group"));
    }
    const QRectF changed = outline(g);
    QCOMPARE(changed, expected);
    QCOMPARE(undo->undoCount(), steps + 1);
    const QString after = orderOf(g);
    QCOMPARE(after.isEmpty(), !others); // none of the nine is covered
    const QString savedAfter = savedGroup();

    undo->undo();
    QCOMPARE(outline(g), placed);
    QCOMPARE(orderOf(g), before);
    QCOMPARE(savedGroup(), savedBefore);

    // Redone and undone again, the same.
    undo->redo();
    QCOMPARE(outline(g), changed);
    QCOMPARE(orderOf(g), after);
    QCOMPARE(savedGroup(), savedAfter);
    undo->undo();
    QCOMPARE(outline(g), placed);
    QCOMPARE(orderOf(g), before);
    QCOMPARE(savedGroup(), savedBefore);
    QCOMPARE(undo->undoCount(), steps);

    // A value refused, not a number or text, changes nothing and records no step.
    const QString setter = QStringLiteral("g.set%1").arg(property.isEmpty() ? QStringLiteral("Height") : property);
    for (const QString& value : {QStringLiteral("NaN"), QStringLiteral("'ten'")}) {
        const ScriptEvaluation refused =
            ScriptInterpreter::evaluate(m_window->scriptEngine(), QStringLiteral("%1(%2)").arg(setter, value));
        QVERIFY2(refused.uncaughtException, qPrintable(value));
    }
    if (way == QLatin1String("cell"))
        typeIntoCell(g, property, QStringLiteral("ten"));
    QCOMPARE(outline(g), placed);
    QCOMPARE(undo->undoCount(), steps);
    QCOMPARE(orderOf(g), before);
    QCOMPARE(savedGroup(), savedBefore);
}

void TestGroupCoverageUndo::dragUndoGivesBackTheStoredPosition_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("via"); // pixels from the press
    QTest::addColumn<QPoint>("to");
    // Moves whose pixels, in map units, sum up to a hair off the start
    // when taken back one by one: 40 would come back as 39.99999999999999.
    QTest::newRow("4 by 5 pixels at 70%") << 0.7 << QPoint(2, 2) << QPoint(4, 5);
    QTest::newRow("8 by 14 pixels at 110%") << 1.1 << QPoint(4, 7) << QPoint(8, 14);
    // Away and back where it started: no step, and not a trace.
    QTest::newRow("away and back at 70%") << 0.7 << QPoint(19, 18) << QPoint(0, 0);
}

void TestGroupCoverageUndo::dragUndoGivesBackTheStoredPosition()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, via);
    QFETCH(QPoint, to);
    Group* g = groupAtForty();
    QVERIFY(g);
    MapWidget* map = m_window->mapWidget();
    map->setScale(zoom);
    // Selected beforehand: the press that selects is a step of its own.
    map->groupLayer()->setGroupSelected(g, true);
    const QByteArray savedBefore = savedProjectBytes();
    QVERIFY(!savedBefore.isEmpty());
    UndoManager* undo = UndoManager::Instance();
    const int steps = undo->undoCount();
    // Exactly, not within a tolerance: the file writes every digit.
    const auto exactly = [](double v) { return QString::number(v, 'g', 17); };

    const QPoint from = map->toApparentCoords(QPointF(g->x() + 125, g->y() + 125)).toPoint();
    MapEvents::press(map, from);
    MapEvents::moveTo(map, from + via);
    MapEvents::moveTo(map, from + to);
    MapEvents::release(map, from + to);
    const QPointF moved = QPointF(to) / zoom;
    QCOMPARE(exactly(g->x()), exactly(40.0 + moved.x()));
    QCOMPARE(exactly(g->y()), exactly(40.0 + moved.y()));
    if (to.isNull()) {
        QCOMPARE(undo->undoCount(), steps);
        QCOMPARE(savedProjectBytes(), savedBefore);
        return;
    }
    QCOMPARE(undo->undoCount(), steps + 1);
    QCOMPARE(undo->lastCommand()->description(), QStringLiteral("Drag groups"));

    for (int round = 0; round < 2; ++round) {
        undo->undo();
        QCOMPARE(exactly(g->x()), exactly(40.0));
        QCOMPARE(exactly(g->y()), exactly(40.0));
        QCOMPARE(savedProjectBytes(), savedBefore);
        if (round == 0) {
            undo->redo();
            QCOMPARE(exactly(g->x()), exactly(40.0 + moved.x()));
            QCOMPARE(exactly(g->y()), exactly(40.0 + moved.y()));
        }
    }
}

// A sorted group whose keep-numbers switch a script line sets, a fixture
// moved into it and one added elsewhere: every step undone and then every
// step redone, each gives back the group's order, numbers and switches as
// the step itself left them.
void TestGroupCoverageUndo::redoGivesBackWhatUndoTook()
{
    for (int i = 0; i < 9; ++i)
        addFixture(QStringLiteral("N%1").arg(i + 1), 110 + 80 * (i % 3), 110 + 80 * (i / 3));
    addFixture("M", 600, 110);
    runScript(*m_window, QStringLiteral("var g = LP3.createGroup(0, 215, 215)"));
    Group* g = GroupListModel::Instance()->groupList().value(0);
    QVERIFY(g);
    UndoManager* undo = UndoManager::Instance();
    const int start = undo->undoCount();
    // The group as the file holds it, and its order on the map, after each step.
    QStringList states;
    const auto state = [g] { return orderOf(g) + QLatin1Char('\n') + savedGroup(); };
    states << state();

    runScript(*m_window, QStringLiteral("g.setReuseExistingOrder(true)"));
    QVERIFY(g->reuseExistingOrder());
    states << state();
    // M moved into the group, right of N3, as a drag or the X and Y cells
    // move it; then a fixture added away from the group.
    FixtureLayer* layer = m_window->mapWidget()->fixtureLayer();
    Fixture* m = nullptr;
    for (Fixture* f : layer->fixtures()) {
        if (f->name() == QLatin1String("M"))
            m = f;
    }
    auto* move = new MoveFixturesCommand(layer, {m});
    move->addCommand(m->createSetFixtureLocationCommand(layer, 310, 190));
    QVERIFY(move->execute());
    QVERIFY(orderOf(g).contains(QLatin1String("M:")));
    states << state();
    QVERIFY(layer->createAddFixtureCommand(nullptr, 1, 1000, 1000)->execute());
    states << state();
    QCOMPARE(undo->undoCount(), start + 3);

    QStringList back{state()};
    while (undo->undoCount() > start) {
        undo->undo();
        back.prepend(state());
    }
    QStringList forth{state()};
    while (undo->redoCount() > 0) {
        undo->redo();
        forth << state();
    }
    QCOMPARE(back, states);
    QCOMPARE(forth, states);
}

void TestGroupCoverageUndo::draggedPastAnEdgeStaysOnTheMap_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("by"); // map units
    QTest::addColumn<QRectF>("outline");
    // A 250 x 250 group at (40, 40) on a map of 5000 x 3125, dragged 300
    // units past an edge, or by its top-left corner past the top-left one.
    QTest::newRow("past the left edge") << "group" << 1.0 << QPointF(-340, 10) << QRectF(0, 50, 250, 250);
    QTest::newRow("past the top edge") << "group" << 1.0 << QPointF(10, -340) << QRectF(50, 0, 250, 250);
    QTest::newRow("past the right edge") << "group" << 1.0 << QPointF(5250, 10) << QRectF(4990, 50, 250, 250);
    QTest::newRow("past the bottom edge") << "group" << 1.0 << QPointF(10, 3375) << QRectF(50, 3115, 250, 250);
    QTest::newRow("corner past the top left") << "corner" << 1.0 << QPointF(-340, -340) << QRectF(0, 0, 290, 290);
    QTest::newRow("corner past the top") << "corner" << 1.0 << QPointF(20, -340) << QRectF(60, 0, 230, 290);
    // With the point tool: the outline's top-left point, or all four, or the
    // left point of a circle, whose handles go with it; the points stop
    // where the group's corner reaches the edge.
    QTest::newRow("top-left point past the left edge")
        << "top-left point" << 1.0 << QPointF(-340, 10) << QRectF(0, 40, 290, 250);
    QTest::newRow("top-left point past the top edge")
        << "top-left point" << 1.0 << QPointF(10, -340) << QRectF(40, 0, 250, 290);
    QTest::newRow("all points past the top left") << "all points" << 1.0 << QPointF(-340, -340)
                                                  << QRectF(0, 0, 250, 250);
    // At 70% the group is first dragged 4 pixels right and down, to where
    // map units do not add up exactly: its corner still stops at 0, not a
    // hair left of or above it.
    const double f = 40 + 4 / 0.7;
    QTest::newRow("top-left point past the left edge at 70%")
        << "top-left point" << 0.7 << QPointF(-340, 10) << QRectF(0, f, 250 + f, 250);
    QTest::newRow("top-left point past the top edge at 70%")
        << "top-left point" << 0.7 << QPointF(10, -340) << QRectF(f, 0, 250, 250 + f);
    QTest::newRow("all points past the top left at 70%") << "all points" << 0.7 << QPointF(-340, -340)
                                                         << QRectF(0, 0, 250, 250);
    QTest::newRow("circle's left point past the left edge")
        << "circle's left point" << 1.0 << QPointF(-340, 10) << QRectF(0, 40, 290, 250);
}

// A group dragged or resized past the map's edges, or its outline's points
// dragged past them, stops at them, so the file holds it on the map and
// opening it moves nothing. The drag is one step, which undo and redo take
// back and give again to the byte.
void TestGroupCoverageUndo::draggedPastAnEdgeStaysOnTheMap()
{
    QFETCH(QString, gesture);
    QFETCH(double, zoom);
    QFETCH(QPointF, by);
    QFETCH(QRectF, outline);
    const bool circle = gesture.startsWith(QLatin1String("circle"));
    if (circle) {
        runScript(*m_window, QStringLiteral("var g = LP3.createGroup(1, 165, 165)"));
        QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
    }
    Group* g = circle ? GroupListModel::Instance()->groupList().value(0) : groupAtForty();
    QVERIFY(g);
    QCOMPARE(TestGroupCoverageUndo::outline(g), QRectF(40, 40, 250, 250));
    MapWidget* map = m_window->mapWidget();
    map->setScale(zoom);
    map->groupLayer()->setGroupSelected(g, true);
    if (zoom != 1.0) {
        const QPoint at = map->toApparentCoords(QPointF(165, 165)).toPoint();
        MapEvents::press(map, at);
        MapEvents::moveTo(map, at + QPoint(4, 4));
        MapEvents::release(map, at + QPoint(4, 4));
        QCOMPARE(g->x(), 40 + 4 / zoom);
    }
    // Pressed 2 units inside the outline's top-left point (or the circle's
    // left one): a press must fall in the outline.
    const QPointF from = QPointF(g->x(), g->y()) + (circle ? QPointF(2, 127) : QPointF(2, 2));
    if (gesture != QLatin1String("group") && gesture != QLatin1String("corner")) {
        emit m_window->mapToolBar()->editPointsToggled(true);
        if (gesture == QLatin1String("all points")) {
            const QPointF corner(g->x(), g->y());
            selectPoints({from, corner + QPointF(248, 2), corner + QPointF(248, 248), corner + QPointF(2, 248)});
        } else {
            selectPoints({from});
        }
    }
    UndoManager* undo = UndoManager::Instance();
    const int steps = undo->undoCount();
    const QByteArray savedBefore = savedProjectBytes();
    QVERIFY(!savedBefore.isEmpty());
    if (gesture == QLatin1String("corner")) {
        // The corner lies on the top-left handle: resting there, a press resizes.
        MapEvents::moveTo(map, map->toApparentCoords(QPointF(40, 40)).toPoint(), Qt::NoButton);
        dragPoints(QPointF(40, 40), by.x(), by.y());
    } else if (gesture == QLatin1String("group")) {
        drag(g, by.x(), by.y());
    } else {
        dragPoints(from, by.x(), by.y());
        QCOMPARE(undo->lastCommand()->description(), QStringLiteral("Move Points"));
    }
    QCOMPARE(undo->undoCount(), steps + 1);
    QCOMPARE(TestGroupCoverageUndo::outline(g), outline);
    const QByteArray savedAfter = savedProjectBytes();

    undo->undo();
    QCOMPARE(savedProjectBytes(), savedBefore);
    undo->redo();
    QCOMPARE(savedProjectBytes(), savedAfter);

    QByteArray bytes = savedAfter;
    QBuffer file(&bytes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString error;
    QVERIFY2(Project::Instance()->open(&file, error), qPrintable(error));
    g = GroupListModel::Instance()->groupList().value(0);
    QVERIFY(g);
    QCOMPARE(TestGroupCoverageUndo::outline(g), outline);
    QCOMPARE(undo->undoCount(), 0);
    QVERIFY(!Project::Instance()->modified());
    QCOMPARE(savedProjectBytes(), savedAfter);
}

void TestGroupCoverageUndo::numberingByHandUndoGivesBackTheFile_data()
{
    // "^5": node N5 clicked with Control held; "^": a press between nodes.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("numbered"); // the order then; empty: as before
    QTest::newRow("one node with Control") << QStringList{"^5"}
                                           << "N1:1 N2:2 N3:3 N6:4 N5:1 N4:6 N7:7 N8:8 N9:9";
    QTest::newRow("two nodes with Control") << QStringList{"^5", "^9"}
                                            << "N1:1 N2:2 N3:3 N6:4 N5:1 N4:6 N7:7 N8:8 N9:1";
    QTest::newRow("one without, one with Control") << QStringList{"5", "^9"}
                                                   << "N5:1 N1:2 N2:3 N3:4 N6:5 N4:6 N7:7 N8:8 N9:1";
    QTest::newRow("with Control between nodes") << QStringList{"^"} << "";
}

// Nodes of a sorted group numbered by hand, some or all with Control held,
// which switches on keeping the numbers given: undone, every step gives back
// the file as it was, the switch off and the group sorted; redone, the file
// the numbering gave. A press on no node changes nothing and records nothing.
void TestGroupCoverageUndo::numberingByHandUndoGivesBackTheFile()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, numbered);
    for (int i = 0; i < 9; ++i)
        addFixture(QStringLiteral("N%1").arg(i + 1), 110 + 80 * (i % 3), 110 + 80 * (i / 3));
    runScript(*m_window, QStringLiteral("var g = LP3.createGroup(0, 215, 215)"));
    Group* g = GroupListModel::Instance()->groupList().value(0);
    QVERIFY(g);
    QVERIFY(g->isSorted());
    QVERIFY(!g->reuseExistingOrder());
    const QString before = orderOf(g);
    QCOMPARE(before, QStringLiteral("N1:1 N2:2 N3:3 N6:4 N5:5 N4:6 N7:7 N8:8 N9:9"));
    QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
    MapWidget* map = m_window->mapWidget();
    map->groupLayer()->setGroupSelected(g, true);
    QAction* numbering = m_window->mapToolBar()->actionNamed(QStringLiteral("Change Node Order"));
    QVERIFY(numbering);
    numbering->trigger();
    QCOMPARE(g->stateMachine()->currentState(), GroupSM::NodeOrderEditState);
    UndoManager* undo = UndoManager::Instance();
    const int steps = undo->undoCount();
    const QByteArray savedBefore = savedProjectBytes();
    QVERIFY(!savedBefore.isEmpty());

    for (QString click : clicks) {
        const bool control = click.startsWith(QLatin1Char('^'));
        const int i = click.remove(QLatin1Char('^')).toInt() - 1;
        // The middle of the node, or inside the group between N1 and N5.
        const QPointF middle = i < 0 ? QPointF(155, 155) : QPointF(115 + 80 * (i % 3), 115 + 80 * (i / 3));
        const QPoint at = map->toApparentCoords(middle).toPoint();
        if (control)
            MapEvents::key(map, Qt::Key_Control, true);
        MapEvents::press(map, at, Qt::LeftButton, control ? Qt::ControlModifier : Qt::NoModifier);
        MapEvents::release(map, at);
        if (control)
            MapEvents::key(map, Qt::Key_Control, false);
    }
    if (numbered.isEmpty()) {
        QCOMPARE(undo->undoCount(), steps);
        QCOMPARE(orderOf(g), before);
        QVERIFY(!g->reuseExistingOrder());
        QCOMPARE(savedProjectBytes(), savedBefore);
        return;
    }
    QCOMPARE(orderOf(g), numbered);
    QVERIFY(g->reuseExistingOrder());
    QVERIFY(!g->isSorted());
    QCOMPARE(undo->undoCount(), steps + clicks.size());
    const QByteArray savedNumbered = savedProjectBytes();

    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < clicks.size(); ++i)
            QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(orderOf(g), before);
        QVERIFY(!g->reuseExistingOrder());
        QVERIFY(g->isSorted());
        QCOMPARE(savedProjectBytes(), savedBefore);
        for (int i = 0; i < clicks.size(); ++i)
            QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(orderOf(g), numbered);
        QCOMPARE(savedProjectBytes(), savedNumbered);
    }
    QCOMPARE(undo->undoCount(), steps + clicks.size());
}

LP_TEST_MAIN(TestGroupCoverageUndo)
#include "tst_groupcoverageundo.moc"
