#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "groups/groupsm.h"
#include "groups/myframe.h"
#include "groups/nodeorderwidget.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "map/mapwidgettoolbar.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/project.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "undo/undomanager.h"

#include "support/fakeclock.h"
#include "support/fakevisualizer.h"
#include "support/mapevents.h"
#include "support/savedproject.h"
#include "support/scriptedprompts.h"
#include "support/scriptsoffered.h"
#include "support/shownwindow.h"
#include "support/testmain.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

// Any two steps of a group's node order after a save, numbering by hand or
// choosing in the layout chooser, taken through the map and the chooser and
// undone with the keys: the saved file to the byte, an unmodified project
// and the chooser as it was; redone, the file the steps gave.
class TestNodeOrderUndo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void twoStepsUndoneToTheSave_data();
    void twoStepsUndoneToTheSave();

private:
    // Nine fixtures N1 to N9 in three rows of three under a 250 x 250 group
    // at (90, 90), made by a script; null when it is not so.
    Group* groupOverNine();
    // The selected group's layout chooser, shown by resting the mouse on the
    // group's top-left corner; null when it did not show.
    NodeOrderWidget* showChooser(Group* g);
    // A click in the shown chooser's quarter (0 top left, then clockwise).
    static void clickChooser(NodeOrderWidget* chooser, int quarter);
    // The mouse leaves the chooser, which closes, and the group's corner.
    void leaveChooser(NodeOrderWidget* chooser);
    // The picture the chooser shows.
    static QImage chooserPicture(NodeOrderWidget* chooser);
    // One node-order step on the selected group as the user takes it:
    // "number" a click on N5 in node-order editing, "reuse" a click on N9
    // with Control held (which keeps the numbers as given), "layout" a click
    // in the chooser's opposite quarter, "raster" and "mode" a click in its
    // own quarter, which takes the next mode.
    void takeStep(Group* g, const QString& step);

    std::unique_ptr<ScriptsOffered> m_scripts;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
    // The saved file's date stays the same between two saves.
    FakeClock m_clock{QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0))};
};

void TestNodeOrderUndo::initTestCase()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    m_clock.install();
    m_scripts = std::make_unique<ScriptsOffered>();
    QVERIFY(m_scripts->ok());
}

void TestNodeOrderUndo::cleanupTestCase()
{
    m_scripts.reset();
}

void TestNodeOrderUndo::init()
{
    useFreshSettings();
    Preferences::Instance()->setShowDebugProperties(false);
    Preferences::Instance()->setSnapToGrid(false);
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window, true));
}

void TestNodeOrderUndo::cleanup()
{
    closeMainWindow(m_window);
    m_prompts.reset();
}

Group* TestNodeOrderUndo::groupOverNine()
{
    MapWidget* map = m_window->mapWidget();
    FixtureLayer* fixtures = map->fixtureLayer();
    for (int i = 0; i < 9; ++i) {
        auto* fixture = new Fixture(fixtures, *fixtures, -1, "RectangularFixture", 0);
        fixture->setName(QStringLiteral("N%1").arg(i + 1));
        fixture->setLocation(110 + 80 * (i % 3), 110 + 80 * (i / 3));
        fixture->addNode(*new Node(*map, fixture, -1, 0, 0, 10, 10, Node::Rectangle));
        fixtures->addFixture(fixture);
    }
    runScript(*m_window, QStringLiteral("var g = LP3.createGroup(0, 215, 215)"));
    Group* g = GroupListModel::Instance()->groupList().value(0);
    if (!g || QRectF(g->x(), g->y(), g->width(), g->height()) != QRectF(90, 90, 250, 250))
        return nullptr;
    return g;
}

NodeOrderWidget* TestNodeOrderUndo::showChooser(Group* g)
{
    MapWidget* map = m_window->mapWidget();
    MapEvents::moveTo(map, map->toApparentCoords(QPointF(g->x() + 4, g->y() + 4)).toPoint(), Qt::NoButton);
    NodeOrderWidget* chooser = g->nodeOrderWidget();
    return chooser && chooser->isVisible() ? chooser : nullptr;
}

void TestNodeOrderUndo::clickChooser(NodeOrderWidget* chooser, int quarter)
{
    const int w = chooser->width();
    const int h = chooser->height();
    const QPoint at[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {3 * w / 4, 3 * h / 4}, {w / 4, 3 * h / 4}};
    QTest::mouseClick(chooser->preview(), Qt::LeftButton, Qt::NoModifier, at[quarter]);
}

void TestNodeOrderUndo::leaveChooser(NodeOrderWidget* chooser)
{
    const QPointF outside(chooser->width() + 10, 10);
    QMouseEvent move(QEvent::MouseMove, outside, chooser->mapToGlobal(outside), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chooser, &move);
    MapWidget* map = m_window->mapWidget();
    // Inside the group, between N1 and N5.
    MapEvents::moveTo(map, map->toApparentCoords(QPointF(155, 155)).toPoint(), Qt::NoButton);
}

QImage TestNodeOrderUndo::chooserPicture(NodeOrderWidget* chooser)
{
    return chooser->preview()->palette().brush(QPalette::Window).texture().toImage();
}

void TestNodeOrderUndo::takeStep(Group* g, const QString& step)
{
    MapWidget* map = m_window->mapWidget();
    if (step == QLatin1String("number") || step == QLatin1String("reuse")) {
        const bool control = step == QLatin1String("reuse");
        m_window->mapToolBar()->actionNamed(QStringLiteral("Change Node Order"))->trigger();
        QCOMPARE(g->stateMachine()->currentState(), GroupSM::NodeOrderEditState);
        const QPoint at = map->toApparentCoords(control ? QPointF(275, 275) : QPointF(195, 195)).toPoint();
        if (control)
            MapEvents::key(map, Qt::Key_Control, true);
        MapEvents::press(map, at, Qt::LeftButton, control ? Qt::ControlModifier : Qt::NoModifier);
        MapEvents::release(map, at);
        if (control)
            MapEvents::key(map, Qt::Key_Control, false);
        MapEvents::key(map, Qt::Key_Return, true);
        QCOMPARE(g->stateMachine()->currentState(), GroupSM::ActiveState);
        return;
    }
    NodeOrderWidget* chooser = showChooser(g);
    QVERIFY(chooser);
    const int quarter = chooser->quarter();
    clickChooser(chooser, step == QLatin1String("layout") ? (quarter + 2) % 4 : quarter);
    leaveChooser(chooser);
    QVERIFY(!chooser->isVisible());
}

void TestNodeOrderUndo::twoStepsUndoneToTheSave_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("savedMode"); // the chooser's mode at the save
    // The raster and mode steps are both a click in the chooser's own
    // quarter, which takes the next mode: the group is saved in the mode from
    // which that click does what the step is named for, 1 to 2 turning
    // raster on, 3 to 4 numbering by rows. With both, raster first goes on
    // from 2 to 3, another raster mode; mode first goes from 4 to 5, by
    // columns, and raster then from 5 to 0, off.
    const QStringList steps = {"number", "layout", "raster", "mode", "reuse"};
    for (const QString& first : steps) {
        for (const QString& second : steps) {
            if (first == second)
                continue;
            int mode = 0;
            if (first == QLatin1String("mode"))
                mode = second == QLatin1String("raster") ? 4 : 3;
            else if (first == QLatin1String("raster") || second == QLatin1String("raster"))
                mode = 1;
            else if (second == QLatin1String("mode"))
                mode = 3;
            QTest::addRow("%s, then %s", qPrintable(first), qPrintable(second)) << first << second << mode;
        }
    }
}

void TestNodeOrderUndo::twoStepsUndoneToTheSave()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, savedMode);
    Group* g = groupOverNine();
    QVERIFY(g);
    QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
    m_window->mapWidget()->groupLayer()->setGroupSelected(g, true);
    NodeOrderWidget* chooser = showChooser(g);
    QVERIFY(chooser);
    for (int i = 0; i < savedMode; ++i)
        clickChooser(chooser, 0);
    QCOMPARE(chooser->mode(), savedMode);
    leaveChooser(chooser);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    m_prompts->answerText(dir.filePath(QStringLiteral("order")));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_window->currentProjectFilename(), dir.filePath(QStringLiteral("order.proj")));
    QVERIFY(!Project::Instance()->modified());
    const QByteArray saved = savedProjectBytes();
    QVERIFY(!saved.isEmpty());
    QVERIFY(showChooser(g));
    const QImage savedPicture = chooserPicture(chooser);
    leaveChooser(chooser);
    UndoManager* undo = UndoManager::Instance();
    const int steps = undo->undoCount();

    takeStep(g, first);
    QCOMPARE(undo->undoCount(), steps + 1);
    takeStep(g, second);
    QCOMPARE(undo->undoCount(), steps + 2);
    QVERIFY(Project::Instance()->modified());
    const QByteArray after = savedProjectBytes();
    QVERIFY(after != saved);

    for (int i = 0; i < 2; ++i)
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undo->undoCount(), steps);
    QCOMPARE(savedProjectBytes(), saved);
    QVERIFY(!Project::Instance()->modified());
    QCOMPARE(chooser->quarter(), 0);
    QCOMPARE(chooser->mode() % 6, savedMode);
    QVERIFY(showChooser(g));
    QCOMPARE(chooserPicture(chooser), savedPicture);
    leaveChooser(chooser);

    for (int i = 0; i < 2; ++i)
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(undo->undoCount(), steps + 2);
    QCOMPARE(savedProjectBytes(), after);
    QVERIFY(Project::Instance()->modified());
}

LP_TEST_MAIN(TestNodeOrderUndo)
#include "tst_nodeorderundo.moc"
