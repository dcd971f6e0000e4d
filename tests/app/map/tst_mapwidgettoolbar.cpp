/*
 * Exercises a MapWidgetToolBar attached to a real MapWidget inside a shown main window. Before
 * each test function or data row init resets the shared Preferences and builds a fresh window, map
 * and bar; cleanup destroys them. Page changes come in two ways: some tests call
 * on_activeLayerChanged on the bar, others call setActiveLayer on the map and expect the bar to
 * follow without a connection made here. User input is simulated as clicks on tool buttons and key
 * presses on the window.
 */
#include "support/testmain.h"

#include "map/mapwidget.h"
#include "map/mapwidgetsm.h"
#include "map/mapwidgettoolbar.h"
#include "shell/preferences.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The texts double as lookup keys for actionNamed. The loops collect matching tools in this order
// and compare the result as a list, so expected lists in the tests must follow the same order.
const QStringList kActions{"New Project",
                           "Save Project",
                           "Open Project",
                           "Pointer",
                           "Zoom In",
                           "Zoom Out",
                           "Zoom To Fit",
                           "Drag Layer",
                           "Change Node Order",
                           "Exclude Nodes from Group",
                           "Clone Fixtures",
                           "Show fixture profiles",
                           "Show fixture addresses",
                           "Snap fixtures to grid",
                           "Select Node Group"};

} // namespace

// The map's tool bar: which tools each page offers, the return to Pointer on
// a page change, the position and zoom labels, the display toggles that
// mirror the preferences, and the shortcuts of enabled tools only.
class TestMapWidgetToolBar : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsWithOnlyTheDisplayToggles();
    void toolsFollowThePage_data();
    void toolsFollowThePage();
    void pageChangeReturnsToPointer();
    void labelsOnlyOnMapPages_data();
    void labelsOnlyOnMapPages();
    void zoomLabelTruncates_data();
    void zoomLabelTruncates();
    void snapToggleMirrorsThePreference();
    void nodeGroupSelectionKeepsItsStateWhileHidden();
    void shortcutsOnlyForEnabledTools();

private:
    std::unique_ptr<QMainWindow> m_window;
    // The map and the bar are owned by the window through Qt parentage, so they must not be
    // deleted here, and they dangle once m_window is reset.
    MapWidget* m_map = nullptr;
    MapWidgetToolBar* m_bar = nullptr;
};

void TestMapWidgetToolBar::init()
{
    // Preferences is one shared instance, and snapToggleMirrorsThePreference changes these values,
    // so they are put back before the next bar is built. The start-up test relies on profiles
    // being on and addresses off.
    Preferences* prefs = Preferences::Instance();
    prefs->setSnapToGrid(false);
    prefs->setAlwaysShowFixtureProfile(true);
    prefs->setAlwaysShowFixtureAddresses(false);
    m_window = std::make_unique<QMainWindow>();
    m_map = new MapWidget;
    m_window->setCentralWidget(m_map);
    m_bar = new MapWidgetToolBar(m_window.get(), "Toolbar", m_map);
    m_bar->setObjectName(QStringLiteral("mapWidgetToolbar"));
    m_window->addToolBar(m_bar);
    // What the main window wires up.
    connect(m_map, &MapWidget::mouseMoved, m_bar, &MapWidgetToolBar::handlePositionChanged);
    connect(m_map, &MapWidget::scaleChanged, m_bar, &MapWidgetToolBar::handleZoomChanged);
    // Wide enough to lay the tool buttons out on the bar itself: QToolBar moves what does not fit
    // into an extension popup, where the simulated clicks would miss them.
    m_window->resize(1200, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMapWidgetToolBar::cleanup()
{
    m_window.reset();
    m_map = nullptr;
    m_bar = nullptr;
}

void TestMapWidgetToolBar::startsWithOnlyTheDisplayToggles()
{
    QStringList enabled;
    for (const QString& text : kActions) {
        QAction* action = m_bar->actionNamed(text);
        QVERIFY2(action, qPrintable(text));
        if (action->isEnabled())
            enabled << text;
    }
    // No page has been chosen yet, and this differs from a change to layer 0: the "none" row of
    // toolsFollowThePage expects the file tools on and these toggles off and hidden.
    QCOMPARE(enabled, QStringList({"Show fixture profiles", "Show fixture addresses", "Snap fixtures to grid"}));
    QVERIFY(m_bar->actionNamed("Pointer")->isChecked());
    QVERIFY(m_bar->actionNamed("Show fixture profiles")->isChecked());
    QVERIFY(!m_bar->actionNamed("Show fixture addresses")->isChecked());
    QVERIFY(!m_bar->actionNamed("Select Node Group")->isVisible());
    QVERIFY(!m_bar->zoomLabel()->isEnabled());
    QVERIFY(!m_bar->positionLabel()->isEnabled());
    QCOMPARE(m_bar->zoomLabel()->text(), QString("z:100%"));
    QCOMPARE(m_bar->positionLabel()->width(), 45);
    QCOMPARE(m_bar->actionNamed("Zoom To Fit")->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(m_bar->actionNamed("Exclude Nodes from Group")->toolTip(), QString("Exclude Nodes from Group"));
}

// A row gives a page number, the tools enabled there and the toggles visible there. Both lists
// keep the order of kActions; file + zoom can lead because those six texts come first.
void TestMapWidgetToolBar::toolsFollowThePage_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("shownToggles");
    const QStringList file{"New Project", "Save Project", "Open Project"};
    const QStringList zoom{"Pointer", "Zoom In", "Zoom Out"};
    QTest::newRow("none") << 0 << file << QStringList();
    QTest::newRow("fixtures") << 1
                              << file + zoom
                                     + QStringList{"Zoom To Fit", "Drag Layer", "Change Node Order", "Clone Fixtures",
                                                   "Show fixture profiles", "Show fixture addresses",
                                                   "Snap fixtures to grid"}
                              << QStringList{"Show fixture profiles", "Show fixture addresses",
                                             "Snap fixtures to grid"};
    QTest::newRow("DMX address map") << 2 << file + zoom + QStringList{"Select Node Group"}
                                     << QStringList{"Select Node Group"};
    QTest::newRow("effects") << 3 << file + zoom + QStringList{"Zoom To Fit", "Drag Layer"} << QStringList();
    QTest::newRow("groups") << 4
                            << file + zoom
                                   + QStringList{"Zoom To Fit", "Drag Layer", "Change Node Order",
                                                 "Exclude Nodes from Group"}
                            << QStringList();
    QTest::newRow("background") << 5 << file + zoom + QStringList{"Zoom To Fit"} << QStringList();
    QTest::newRow("configuration") << 6 << file << QStringList();
}

void TestMapWidgetToolBar::toolsFollowThePage()
{
    QFETCH(int, layer);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, shownToggles);
    // From a page with everything of its own shown, so leftovers would show.
    m_bar->on_activeLayerChanged(FixtureLayerType);
    // Fixtures shows three toggles and this page shows Select Node Group, so between them the two
    // calls have had each toggle visible before the row's own page is applied.
    m_bar->on_activeLayerChanged(AddressLayerType);
    m_bar->on_activeLayerChanged(static_cast<LayerType>(layer));
    const QStringList toggles{"Show fixture profiles", "Show fixture addresses", "Snap fixtures to grid",
                              "Select Node Group"};
    QStringList isEnabled;
    QStringList isShown;
    for (const QString& text : kActions) {
        QAction* action = m_bar->actionNamed(text);
        if (action->isEnabled())
            isEnabled << text;
        // A toggle that does not belong to the page is hidden, so it may fall through to the else
        // branch and pass. A tool that is not a toggle must stay visible even when disabled, and
        // fails there by name.
        if (toggles.contains(text) && action->isVisible())
            isShown << text;
        else
            QVERIFY2(toggles.contains(text) || action->isVisible(), qPrintable(text));
    }
    QCOMPARE(isEnabled, enabled);
    QCOMPARE(isShown, shownToggles);
    // The separator before the snap toggle goes with it.
    int separators = 0;
    // && binds tighter than ?:, so the sum grows by one for a visible separator and by zero for
    // everything else. The fixtures page has three, the other pages two.
    for (QAction* action : m_bar->actions())
        separators += action->isSeparator() && action->isVisible() ? 1 : 0;
    QCOMPARE(separators, layer == 1 ? 3 : 2);
    QVERIFY(m_bar->actionNamed("Pointer")->isChecked());
}

// One log takes both signals, so the comparisons check their order as well as their values: the
// tool being left reports off before the new one reports on.
void TestMapWidgetToolBar::pageChangeReturnsToPointer()
{
    m_bar->on_activeLayerChanged(GroupLayerType);
    QStringList log;
    connect(m_bar, &MapWidgetToolBar::zoomInToggled, this, [&log](bool on) { log << QString("zoomIn %1").arg(on); });
    connect(m_bar, &MapWidgetToolBar::pointerToggled, this,
            [&log](bool on) { log << QString("pointer %1").arg(on); });
    // The user picks Zoom In on the tool bar.
    QTest::mouseClick(m_bar->widgetForAction(m_bar->actionNamed("Zoom In")), Qt::LeftButton);
    QCOMPARE(log, QStringList({"pointer 0", "zoomIn 1"}));
    log.clear();
    // Goes through the map this time, so the bar has to pick the change up itself. Zoom In is
    // enabled on this page too, so the return to Pointer is not just the effect of a tool being
    // disabled.
    m_map->setActiveLayer(BackgroundLayerType);
    QCOMPARE(log, QStringList({"zoomIn 0", "pointer 1"}));
    QVERIFY(!m_bar->actionNamed("Zoom In")->isChecked());
    // With Pointer on already a page change emits nothing.
    log.clear();
    m_map->setActiveLayer(GroupLayerType);
    QCOMPARE(log, QStringList());
    // A second click on the tool that is on leaves it on.
    QTest::mouseClick(m_bar->widgetForAction(m_bar->actionNamed("Pointer")), Qt::LeftButton);
    QVERIFY(m_bar->actionNamed("Pointer")->isChecked());
    QCOMPARE(log, QStringList());
}

void TestMapWidgetToolBar::labelsOnlyOnMapPages_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("zoom");
    QTest::newRow("fixtures") << 1 << "x:120\ny:45" << "z:100%";
    QTest::newRow("DMX address map") << 2 << "" << "";
    QTest::newRow("effects") << 3 << "x:120\ny:45" << "z:100%";
    QTest::newRow("groups") << 4 << "x:120\ny:45" << "z:100%";
    QTest::newRow("background") << 5 << "x:120\ny:45" << "z:100%";
    QTest::newRow("configuration") << 6 << "" << "";
}

void TestMapWidgetToolBar::labelsOnlyOnMapPages()
{
    QFETCH(int, layer);
    QFETCH(QString, position);
    QFETCH(QString, zoom);
    m_bar->on_activeLayerChanged(FixtureLayerType);
    // Leaves a stale x:7, y:8 behind. A page without labels must clear it and ignore the later
    // move; on the other pages the move must replace it.
    m_bar->handlePositionChanged(7, 8);
    m_bar->on_activeLayerChanged(static_cast<LayerType>(layer));
    emit m_map->mouseMoved(120, 45);
    QCOMPARE(m_bar->positionLabel()->text(), position);
    QCOMPARE(m_bar->zoomLabel()->text(), zoom);
}

void TestMapWidgetToolBar::zoomLabelTruncates_data()
{
    QTest::addColumn<int>("stepsIn");
    QTest::addColumn<int>("stepsOut");
    QTest::addColumn<QString>("label");
    // The rows fit a factor of 1.3 per step: two steps in give 1.3 * 1.3 = 1.69, and one step out
    // gives 1 / 1.3 = 0.769, or 76.9%, which is cut to 76 rather than rounded to 77.
    QTest::newRow("one step out") << 0 << 1 << "z:76%";
    QTest::newRow("one step in") << 1 << 0 << "z:130%";
    QTest::newRow("two steps in") << 2 << 0 << "z:169%";
    QTest::newRow("in and out again") << 1 << 1 << "z:100%";
}

void TestMapWidgetToolBar::zoomLabelTruncates()
{
    QFETCH(int, stepsIn);
    QFETCH(int, stepsOut);
    QFETCH(QString, label);
    m_map->setActiveLayer(FixtureLayerType);
    for (int i = 0; i < stepsIn; ++i)
        m_map->on_sm_zoomIn(MapWidgetSM::noPoint());
    for (int i = 0; i < stepsOut; ++i)
        m_map->on_sm_zoomOut(MapWidgetSM::noPoint());
    QCOMPARE(m_bar->zoomLabel()->text(), label);
}

void TestMapWidgetToolBar::snapToggleMirrorsThePreference()
{
    m_map->setActiveLayer(FixtureLayerType);
    Preferences* prefs = Preferences::Instance();
    QAction* snap = m_bar->actionNamed("Snap fixtures to grid");
    // The preference and the toggle update each other. Counting both signals shows that one change
    // gives one notification on each side, with no echo going round between them.
    QSignalSpy changed(prefs, &Preferences::prefsChanged);
    QSignalSpy toggled(snap, &QAction::toggled);

    // The preferences dialog turns it on.
    prefs->setSnapToGrid(true);
    QVERIFY(snap->isChecked());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(toggled.count(), 1);

    // The user turns it off on the tool bar.
    QTest::mouseClick(m_bar->widgetForAction(snap), Qt::LeftButton);
    QVERIFY(!prefs->snapToGrid());
    QVERIFY(!snap->isChecked());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(toggled.count(), 2);

    // Another preference changing leaves the toggles as they are.
    prefs->setGridSize(prefs->gridSize() + 5);
    QCOMPARE(toggled.count(), 2);

    QAction* addresses = m_bar->actionNamed("Show fixture addresses");
    QTest::mouseClick(m_bar->widgetForAction(addresses), Qt::LeftButton);
    QVERIFY(prefs->alwaysShowFixtureAddresses());
    QAction* profiles = m_bar->actionNamed("Show fixture profiles");
    QTest::mouseClick(m_bar->widgetForAction(profiles), Qt::LeftButton);
    QVERIFY(!prefs->alwaysShowFixtureProfile());
}

// Select Node Group is not reset by page changes as the tools are: it stays checked while hidden
// and comes back that way. The count staying at 1 means that neither hiding nor showing it emits
// nodeSelectionToggled again.
void TestMapWidgetToolBar::nodeGroupSelectionKeepsItsStateWhileHidden()
{
    QSignalSpy selection(m_bar, &MapWidgetToolBar::nodeSelectionToggled);
    QAction* select = m_bar->actionNamed("Select Node Group");
    m_bar->on_activeLayerChanged(AddressLayerType);
    QTest::mouseClick(m_bar->widgetForAction(select), Qt::LeftButton);
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.at(0).at(0).toBool(), true);
    m_bar->on_activeLayerChanged(FixtureLayerType);
    QVERIFY(!select->isVisible());
    QVERIFY(select->isChecked());
    m_bar->on_activeLayerChanged(AddressLayerType);
    QVERIFY(select->isVisible() && select->isChecked());
    QCOMPARE(selection.count(), 1);
}

void TestMapWidgetToolBar::shortcutsOnlyForEnabledTools()
{
    // Qt matches window shortcuts against the active window, so key clicks sent before activation
    // would trigger nothing.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QSignalSpy fit(m_bar, &MapWidgetToolBar::zoomToFitTriggered);
    QSignalSpy drag(m_bar, &MapWidgetToolBar::dragLayerToggled);
    QSignalSpy order(m_bar, &MapWidgetToolBar::changeNodeOrderToggled);
    m_bar->on_activeLayerChanged(FixtureLayerType);
    // This half proves that key clicks reach the bar; without it the unchanged counts below could
    // also mean that no shortcut worked.
    QTest::keyClick(m_window.get(), Qt::Key_F5);
    QTest::keyClick(m_window.get(), Qt::Key_H);
    QCOMPARE(fit.count(), 1);
    QCOMPARE(drag.count(), 1);
    QVERIFY(m_bar->actionNamed("Drag Layer")->isChecked());

    // The DMX address map page has neither; its layer change put Pointer back.
    m_bar->on_activeLayerChanged(AddressLayerType);
    QTest::keyClick(m_window.get(), Qt::Key_F5);
    QTest::keyClick(m_window.get(), Qt::Key_O);
    // Still 1 from the fixtures page, so the second F5 was ignored.
    QCOMPARE(fit.count(), 1);
    QCOMPARE(order.count(), 0);
    QVERIFY(m_bar->actionNamed("Pointer")->isChecked());
}

LP_TEST_MAIN(TestMapWidgetToolBar)
#include "tst_mapwidgettoolbar.moc"
