/*
 * Drives the main window from the outside with Qt Test: key presses, clicks and direct calls go
 * in, and results are read back from widgets and from singletons such as ControllerModel,
 * ShowModel, UndoManager and Preferences. Those singletons outlive a window, so the settings are
 * emptied and the window is destroyed between test functions and between data rows. Tests start
 * the window themselves, because several must change settings or plug in an emulated player first.
 * Dialogs are answered from a ScriptedPrompts queue filled before the action that opens them, and
 * emulated players reach the window through a simulated USB bus.
 */
#include "colorlib/paletteeditor.h"
#include "config/configurationwidget.h"
#include "config/controllerchoosercombobox.h"
#include "config/controllertoolbar.h"
#include "map/configlayer.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllertype.h"
#include "map/fixturelayer.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "shows/show.h"
#include "dmxmapper/dmxmapwidget.h"
#include "dmxmapper/dmxmapview.h"
#include "dmxmapper/dmxmapscene.h"
#include "map/addresslayer.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "map/mapitemtreeview.h"
#include "map/mapwidget.h"
#include "map/mapwidgetselector.h"
#include "map/mapwidgettoolbar.h"
#include "player3/os3controller.h"
#include "usbplayer/briselcontroller.h"
#include "player3/visualizerclient.h"
#include "project/project.h"
#include "selection/propertyeditormakers.h"
#include "selection/fixtureselection.h"
#include "selection/propertytablewidget.h"
#include "selection/selectionmanager.h"
#include "shows/playtransport.h"
#include "shows/showchooserwidget.h"
#include "shows/showmodel.h"
#include "shows/showpopupbutton.h"
#include "shows/timelinewidget.h"
#include "shell/custombutton.h"
#include "shell/contextmenu.h"
#include "shell/mrulist.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "support/arrives.h"
#include "support/faketimers.h"
#include "support/fakeserialportlister.h"
#include "support/fakevisualizer.h"
#include "support/messagecatcher.h"
#include "support/os3commands.h"
#include "support/os3players.h"
#include "support/recordingcontroller.h"
#include "support/scriptedcontroller.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/testmain.h"
#include "support/whenready.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcommon/apppaths.h"

#include <QAction>
#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QMimeData>
#include <QPushButton>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QDir>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QSettings>
#include <QSignalSpy>
#include <QUrl>

namespace {

// Records the addresses handed to the desktop instead of opening them.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // The list belongs to the caller and must outlive the recorder. f1OpensTheUserGuide() declares
    // the list first, so the recorder is destroyed before it.
    explicit UrlRecorder(QList<QUrl>* urls) : m_urls(urls) {}
public slots:
    // QDesktopServices finds this slot by the string "open" given to setUrlHandler(), so it has to
    // stay a slot taking one QUrl, and a rename has to change that string too.
    void open(const QUrl& url) { m_urls->append(url); }

private:
    QList<QUrl>* m_urls;
};

// The titles keep their mnemonic ampersands and their order in the menu bar, so a caller compares
// against "&File", not "File".
QStringList menuTitles(QMainWindow& window)
{
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        titles << action->text();
    return titles;
}

// Matches the whole title including the ampersand: "&Edit" finds the menu, "Edit" gives null. The
// menu returned stays owned by the window.
QMenu* menuTitled(QMainWindow& window, const QString& title)
{
    for (QAction* action : window.menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order they are declared here. A slot whose name ends in
// _data fills the table for its namesake, which then runs once per row with init() and cleanup()
// around each run. Functions that are not slots, such as startWindow(), are helpers and never run
// as tests.
class TestQuillon : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStart_data();
    void firstStart();
    void tabsAndLayers_data();
    void tabsAndLayers();
    void layerShortcutsSwitchLayerAndTab();
    void layerChangesStopPlaybackExceptEffects();
    void timelinesPanelIsDockedAndWired();
    void pickerFollowsPages();
    void menus();
    void recentFileEntries();
    void viewTogglesFollowToolBar();
    void displayTogglesKeepTheSelectionInTheTable();
    void f1OpensTheUserGuide();
    void patchPageOpensAtTheFirstChannel();
    void patchPageShowsNothingOfTheMap();
    void activeControllerChangeIsOneStep();
    void newAndOpenKeepBothPlayers();
    void fixtureFromPickerIsPlacedInOneStep();
    void closingStoresLayoutAndStopsClipboard();
    void windowGoesOnEveryPage_data();
    void windowGoesOnEveryPage();
    void badStoredLayout_data();
    void badStoredLayout();
    // Last: it leaves a live controller listed.
    void paletteEditorIsRegisteredAndPreviewsThroughTheMap();
    void configurationPageInTheWindow();
    void configurationPageOutlivesANewProject();
    void showFilesFollowTheProjectsShows();
    void deletedShowOpensAgainOnUndo_data();
    void deletedShowOpensAgainOnUndo();
    void startUpBindsTheControllerChooser();
    void livePlayConnectsThroughThePage();
    void livePlayDuringTheDisconnectWaitSaysHowLong_data();
    void livePlayDuringTheDisconnectWaitSaysHowLong();
    void livePlayJoinsAConnectUnderWay_data();
    void livePlayJoinsAConnectUnderWay();
    void controllerImagesFromTheFileMenu();

private:
    // Opens the File menu from the menu bar and clicks the entry, as the user does.
    void clickFileMenuEntry(const QString& text);
    // A failed QVERIFY in a void helper records the failure against the running test and returns
    // from the helper alone.
    void startWindow();
    // Needs a started window. The page is looked up afresh on each call, which lets
    // configurationPageOutlivesANewProject() compare the page after New with the pointer it took
    // before.
    ConfigurationWidget* configurationPage() const { return m_window->mapWidget()->configLayer()->widget(); }
    // A third-generation player plugged in among players and the window
    // started: its controller page once discovery listed the player, or null.
    ConfigurationWidget* startWithThePlayerListed(Os3Players& players);
    // Static because the timelines panel is a singleton reached without m_window. The button is
    // found by its object name, so the result is null if that name changes; callers check it
    // before clicking.
    static CustomButton* livePlayButton()
    {
        return ShowChooserWidget::Instance()->findChild<CustomButton*>(QStringLiteral("livePlayButton"));
    }
    QAction* fileAction(const QString& text) const;

    // Before the device library's first call: the page's discovery looks here.
    SimUsbBus m_bus;
    FakeSerialPortLister m_ports;
    // Null between tests. Declared after the bus and the port lister so that, should a window
    // still exist when the test object goes, it is destroyed before the fakes it uses.
    std::unique_ptr<Quillon> m_window;
};

void TestQuillon::initTestCase()
{
    // Both fakes are put in place once, before the first window exists, and stay for the whole
    // run. The visualizer client therefore has its fake networks by the time firstStart() starts a
    // window with the visualizer preference on.
    m_ports.install();
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
}

void TestQuillon::init()
{
    // The store is emptied first and then read again: the Preferences singleton survives from the
    // previous test, and the reload brings it in line with the empty store. A test that writes
    // settings afterwards has to reload once more before it starts the window.
    QSettings().clear();
    Preferences::Instance()->reload();
}

void TestQuillon::cleanup()
{
    // Runs after each data row as well. Resetting an empty pointer does nothing, so tests that
    // already destroyed the window themselves need no special case.
    m_window.reset();
}

void TestQuillon::startWindow()
{
    QVERIFY(showMainWindow(m_window));
}

ConfigurationWidget* TestQuillon::startWithThePlayerListed(Os3Players& players)
{
    // Plugged in before the window starts, so the page's first discovery can find it. The number
    // is the serial that the menu shows in hexadecimal, as "SN: FD220001".
    players.add(0xFD220001);
    if (!showMainWindow(m_window))
        return nullptr;
    ConfigurationWidget* page = configurationPage();
    auto* menu = page->findChild<QComboBox*>(QStringLiteral("controllerMenu"));
    // qWaitFor() runs the event loop until the entry appears or ArrivesMs is over, and reports
    // which. The QTRY macros cannot serve here: on failure they return without a value, and this
    // function has to return a pointer.
    const bool listed = QTest::qWaitFor(
        [menu] { return menu->itemText(0) == QLatin1String("Ostrel 3 (SN: FD220001)"); }, ArrivesMs);
    return listed ? page : nullptr;
}

void TestQuillon::firstStart_data()
{
    QTest::addColumn<bool>("sendToVisualizer");
    QTest::newRow("visualizer preference off") << false;
    QTest::newRow("visualizer preference on") << true;
}

void TestQuillon::firstStart()
{
    QFETCH(bool, sendToVisualizer);
    // Set, saved and read again, so the window starts from a value that has been through the
    // store, as it would after an earlier session.
    Preferences::Instance()->setSendDMXToVisualizer(sendToVisualizer);
    Preferences::Instance()->savePreferences();
    Preferences::Instance()->reload();
    startWindow();
    Quillon& w = *m_window;

    QCOMPARE(w.minimumSize(), QSize(795, 540));
    // The [*] is Qt's placeholder for the modified mark. windowTitle() returns it as set, whether
    // or not the mark is showing.
    QCOMPARE(w.windowTitle(), QStringLiteral("Untitled.proj[*] - Lumaplot 3 Release 2.6.2 [Build 20190326-196]"));
    QCOMPARE(w.timelinesDock()->objectName(), QStringLiteral("Timelines_dock"));
    QCOMPARE(w.dockWidgetArea(w.timelinesDock()), Qt::BottomDockWidgetArea);
    QCOMPARE(w.pickerDock()->objectName(), QStringLiteral("picker_dock"));
    QCOMPARE(w.dockWidgetArea(w.pickerDock()), Qt::RightDockWidgetArea);
    QCOMPARE(w.propertiesDock()->objectName(), QStringLiteral("Properties_dock"));
    QCOMPARE(w.dockWidgetArea(w.propertiesDock()), Qt::LeftDockWidgetArea);
    QVERIFY(w.pickerDock()->isVisible());
    QCOMPARE(w.mapWidget()->objectName(), QStringLiteral("mapWidget"));
    QCOMPARE(w.layerSelector()->objectName(), QStringLiteral("mapWidgetSelector"));
    QCOMPARE(w.mapToolBar()->objectName(), QStringLiteral("mapWidgetToolbar"));
    QCOMPARE(w.layerSelector()->activeTab(), 0);
    QCOMPARE(w.mapWidget()->activeLayer(), FixtureLayerType);
    QCOMPARE(w.pickerView()->currentPage(), 0);
    // Starting up selects a tab, a layer and a controller. None of that may count as the user's
    // work, so the undo stack is empty and the project unmodified.
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QVERIFY(!Project::Instance()->modified());
    QVERIFY(!w.isWindowModified());
    QCOMPARE(VisualizerClient::Instance()->isEnabled(), sendToVisualizer);
    QCOMPARE(Quillon::instance(), &w);
    QVERIFY(ShowModel::Instance()->activeShow());

    // The third-generation player is the controller the window starts with.
    auto* player = qobject_cast<Os3Controller*>(ControllerModel::Instance()->activeController());
    QVERIFY(player);
    QCOMPARE(player->controllerName(), QStringLiteral("Ostrel3 Controller"));
    // The player is listed although none has been found yet, so it offers its two ports but cannot
    // be connected to.
    QVERIFY(!player->connectable());
    QCOMPARE(player->supplyPortNameList(), QStringList({"Ostrel3 DMX 1", "Ostrel3 DMX 2"}));
    // Beside it the USB show player, which only discovery makes connectable.
    BriselController* usbPlayer = nullptr;
    for (Controller* listed : ControllerModel::Instance()->listControllers()) {
        if (auto* brisel = qobject_cast<BriselController*>(listed))
            usbPlayer = brisel;
    }
    QVERIFY(usbPlayer);
    QCOMPARE(usbPlayer->controllerName(), QStringLiteral("BriselController"));
    QCOMPARE(usbPlayer->supplyPortNameList(), QStringList{"Brisel 1"});
    QVERIFY(!usbPlayer->connectable());

    // The preference switches the output while the window runs.
    Preferences::Instance()->setSendDMXToVisualizer(!sendToVisualizer);
    // Setting the value is enough: no save or reload comes between, so the client follows the
    // change at once. The first row goes from off to on, the second from on to off.
    QCOMPARE(VisualizerClient::Instance()->isEnabled(), !sendToVisualizer);
}

// Tab numbers follow the order of the tabs and layer numbers follow LayerType, and the two differ:
// Groups is tab 2 but layer 4, while Effects is 3 in both. Code that needs one from the other has
// to go through layerForTab() or tabForLayer().
void TestQuillon::tabsAndLayers_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("layer");
    QTest::newRow("Fixtures") << 0 << 1;
    QTest::newRow("Patch") << 1 << 2;
    QTest::newRow("Groups") << 2 << 4;
    QTest::newRow("Effects") << 3 << 3;
    QTest::newRow("Background") << 4 << 5;
    QTest::newRow("Configuration") << 5 << 6;
}

void TestQuillon::tabsAndLayers()
{
    QFETCH(int, tab);
    QFETCH(int, layer);
    QCOMPARE(int(Quillon::layerForTab(tab)), layer);
    QCOMPARE(Quillon::tabForLayer(LayerType(layer)), tab);
    // Six tabs exist, so 6 is the first number past the end and -1 the one before the start. Both
    // give NoLayer, and NoLayer gives -1 back. No window is needed, since both conversions are
    // static.
    QCOMPARE(int(Quillon::layerForTab(6)), int(NoLayer));
    QCOMPARE(int(Quillon::layerForTab(-1)), int(NoLayer));
    QCOMPARE(Quillon::tabForLayer(NoLayer), -1);
}

void TestQuillon::layerShortcutsSwitchLayerAndTab()
{
    startWindow();
    Quillon& w = *m_window;
    // Qt delivers shortcuts to the active window only, so key clicks sent before activation would
    // switch nothing.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The pages this build's map has: fixtures, the DMX address map, groups, background.
    const struct
    {
        Qt::Key key;
        LayerType layer;
        int tab;
    } rows[] = {{Qt::Key_3, GroupLayerType, 2},
                {Qt::Key_2, AddressLayerType, 1},
                {Qt::Key_5, BackgroundLayerType, 4},
                {Qt::Key_1, FixtureLayerType, 0},
                {Qt::Key_5, BackgroundLayerType, 4}};
    // The rows start away from Fixtures, the layer active at start, and no row repeats the one
    // before it. Each key press is therefore a real change, which is what makes the count of five
    // undo steps below exact.
    for (const auto& row : rows) {
        QTest::keyClick(&w, row.key, Qt::ControlModifier);
        QCOMPARE(w.mapWidget()->activeLayer(), row.layer);
        QCOMPARE(w.layerSelector()->activeTab(), row.tab);
        QCOMPARE(w.pickerView()->currentPage(), row.tab);
    }
    // Each switch is an undo step; undoing one brings tab and layer back together.
    QCOMPARE(UndoManager::Instance()->undoCount(), 5);
    UndoManager::Instance()->undo();
    // The fifth row went from Fixtures to Background, so undoing it lands on Fixtures, tab 0.
    QCOMPARE(w.mapWidget()->activeLayer(), FixtureLayerType);
    QCOMPARE(w.layerSelector()->activeTab(), 0);

    // A tab picked by the user switches the layer too.
    w.layerSelector()->activateTab(2);
    QCOMPARE(w.mapWidget()->activeLayer(), GroupLayerType);
}

void TestQuillon::layerChangesStopPlaybackExceptEffects()
{
    startWindow();
    Quillon& w = *m_window;
    // Counts the signal from here on, so any emission during start-up is left out and the first
    // switch gives exactly one.
    QSignalSpy stops(&w, &Quillon::stopShowPlayback);

    w.activateGroupLayer();
    QCOMPARE(stops.count(), 1);
    w.activateBackgroundLayer();
    QCOMPARE(stops.count(), 2);
    // Effects is the exception: the tab moves to 3 while the count stays at 2. The handler is
    // called directly here, as it is below with a value that no activate function would send.
    w.handleActiveLayerChanged(EffectLayerType);
    QCOMPARE(stops.count(), 2);
    QCOMPARE(w.layerSelector()->activeTab(), 3);
    // A value outside the layers stops playback and changes nothing else.
    w.handleActiveLayerChanged(LayerType(9));
    QCOMPARE(stops.count(), 3);
    QCOMPARE(w.layerSelector()->activeTab(), 3);
}

void TestQuillon::timelinesPanelIsDockedAndWired()
{
    startWindow();
    Quillon& w = *m_window;
    ShowChooserWidget* panel = ShowChooserWidget::Instance();
    QCOMPARE(w.timelinesDock()->widget(), panel);
    QCOMPARE(panel->objectName(), QStringLiteral("showChooserWidget"));
    QCOMPARE(panel->contentsMargins(), QMargins(5, 5, 5, 5));
    // The transport is already bound to the active show when the window opens, before the user
    // picks one.
    QCOMPARE(panel->transport()->show(), ShowModel::Instance()->activeShow());

    // Working on effects gives the timeline the keys.
    w.activateEffectLayer();
    // QWidget::focusWidget() names the child that holds the focus within its window even while the
    // window is inactive, so this check needs no wait for activation.
    QCOMPARE(w.focusWidget(), panel->timelineWidget());
    // Clicking the timeline from another page brings up the effects.
    w.activateGroupLayer();
    QTest::mouseClick(panel->timelineWidget(), Qt::LeftButton, {}, QPoint(100, 30));
    QCOMPARE(w.mapWidget()->activeLayer(), EffectLayerType);

    // Another page stops play.
    auto* play = panel->findChild<CustomButton*>(QStringLiteral("playButton"));
    // The click above left the map on effects, so the switch to fixtures is a real change. Play is
    // set on through the button's state, and leaving the effects page has to release it.
    play->setChecked(true);
    w.activateFixtureLayer();
    QVERIFY(!play->isChecked());
}

// The picker belongs to the map pages and is hidden on Configuration. The stored flag separates
// the two ways it can disappear: the page hiding it leaves the flag false, the user closing it
// sets it true, and a map page shows the picker only while the flag is false.
void TestQuillon::pickerFollowsPages()
{
    startWindow();
    Quillon& w = *m_window;
    QDockWidget* picker = w.pickerDock();
    // Reads the store on each call instead of keeping a value, so every check sees what the window
    // has written by then. A missing entry counts as not closed.
    const auto manuallyClosed = [] { return QSettings().value("pickerManuallyClosed", false).toBool(); };

    w.layerSelector()->activateTab(5);
    QVERIFY(!picker->isVisible());
    QVERIFY(!manuallyClosed());
    w.layerSelector()->activateTab(2);
    QVERIFY(picker->isVisible());
    QCOMPARE(w.mapWidget()->activeLayer(), GroupLayerType);

    // Closed by hand on a map page: it stays closed on the next pages.
    picker->close();
    QVERIFY(manuallyClosed());
    w.layerSelector()->activateTab(0);
    QVERIFY(!picker->isVisible());
    // Passing through Configuration hides a picker that is already hidden. That must not clear the
    // flag, so it is still closed on Background, tab 4.
    w.layerSelector()->activateTab(5);
    w.layerSelector()->activateTab(4);
    QVERIFY(!picker->isVisible());

    // Shown again by hand: the pages show it again.
    picker->show();
    QVERIFY(!manuallyClosed());
    w.layerSelector()->activateTab(5);
    QVERIFY(!picker->isVisible());
    w.layerSelector()->activateTab(0);
    QVERIFY(picker->isVisible());

    // Shown by hand on the Configuration page: closed again, nothing stored.
    w.layerSelector()->activateTab(5);
    picker->show();
    // The picker is closed again inside the show() call, so no wait is needed. That closing is the
    // window's own doing and leaves the flag as it was.
    QVERIFY(!picker->isVisible());
    QVERIFY(!manuallyClosed());
}

void TestQuillon::menus()
{
    startWindow();
    Quillon& w = *m_window;
    QCOMPARE(menuTitles(w), (QStringList{"&File", "&Edit", "&View", "&Layer", "&Shows", "&Help"}));
    QCOMPARE(menuTitled(w, "&Shows"), ShowChooserWidget::Instance()->getShowsMenu());

    QMenu* edit = menuTitled(w, "&Edit");
    QList<QAction*> editActions = edit->actions();
    QCOMPARE(editActions.size(), 10);
    // Compared by pointer: the create functions are expected to hand back the one shared action
    // that sits in the menu, not a new one. The positions count separators too, so inserting an
    // entry or a separator shifts the indexes used here.
    QCOMPARE(editActions.at(0), UndoManager::Instance()->createUndoAction(nullptr));
    QCOMPARE(editActions.at(3), SelectionManager::Instance()->createCutAction(nullptr));
    QCOMPARE(editActions.at(8), SelectionManager::Instance()->createSelectAllAction(nullptr));
    QCOMPARE(editActions.at(9), Preferences::Instance()->createEditPreferencesAction(nullptr));
    QCOMPARE(editActions.at(9)->text(), QStringLiteral("Preferences"));

    QStringList layerEntries;
    // Text and shortcut are joined into one string, as in "Patch Ctrl+2", so a single comparison
    // covers order, names and keys. QKeySequence::toString() gives the portable form by default,
    // which does not change with the language.
    for (QAction* action : menuTitled(w, "&Layer")->actions())
        layerEntries << action->text() + " " + action->shortcut().toString();
    QCOMPARE(layerEntries, (QStringList{"Fixtures Ctrl+1", "Patch Ctrl+2", "Groups Ctrl+3", "Effects Ctrl+4",
                                        "Background Ctrl+5", "Configuration Ctrl+6"}));

    QStringList viewEntries;
    for (QAction* action : menuTitled(w, "&View")->actions()) {
        if (!action->isSeparator())
            viewEntries << action->text();
    }
    // Only the presence of these entries is asked for, so others may stand beside them in any
    // order. The entry name is passed on as the failure message.
    for (const char* entry : {"Timelines", "Element Picker", "Properties", "Toolbar", "Redock Views",
                              "Show fixture Address", "Show fixture property"})
        QVERIFY2(viewEntries.contains(QLatin1String(entry)), entry);

    QList<QAction*> help = menuTitled(w, "&Help")->actions();
    QCOMPARE(help.size(), 2);
    QCOMPARE(help.at(0)->text(), QStringLiteral("Help Contents"));
    QCOMPARE(help.at(0)->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(help.at(1)->text(), QStringLiteral("About"));

    QStringList fileEntries;
    for (QAction* action : menuTitled(w, "&File")->actions()) {
        // The recent-file entries are in this menu from the start but hidden while the list is
        // empty, so they are filtered out along with the separators.
        if (!action->isSeparator() && action->isVisible())
            fileEntries << action->text() + "|" + action->shortcut().toString();
    }
    QCOMPARE(fileEntries, (QStringList{"&New|Ctrl+N", "&Open...|Ctrl+O", "&Save|Ctrl+S", "Save &As...|Ctrl+Shift+S",
                                       "&Print...|Ctrl+P", "&Import Fixture Information...|",
                                       "&Export Fixture Information...|", "Save Controller &Image...|",
                                       "&Load Controller Image...|"}));
    // The controller-image entries wait for the configuration page.
    for (QAction* action : menuTitled(w, "&File")->actions()) {
        // Comparing two bools with != demands that exactly one holds. "&New" is enabled and has no
        // "Controller" in its text, which passes; "&Load Controller Image..." has the word and
        // must therefore be disabled.
        if (action->isVisible())
            QVERIFY2(action->isEnabled() != action->text().contains("Controller"), qPrintable(action->text()));
    }
    // Nothing to open yet: with no recent files the menu ends in its separator.
    const QList<QAction*> file = menuTitled(w, "&File")->actions();
    // The menu ends in ten recent-file entries, so the separator before them is eleventh from the
    // end.
    QVERIFY(file.at(file.size() - 11)->isSeparator());
    QVERIFY(!file.last()->isVisible());
}

void TestQuillon::recentFileEntries()
{
    startWindow();
    Quillon& w = *m_window;
    const QStringList paths{"/shows/c.proj", "/shows/b.proj", "/shows/a.proj"};
    // The newest file comes first in the list, so the paths are appended from the back: a, then b,
    // then c gives c, b, a, the order of paths.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it)
        w.recentFiles()->append(*it);

    const QList<QAction*> entries = w.recentFileActions();
    // There are ten entries however many files are known. Three are used here: index 0 reads "&1
    // /shows/c.proj", and indexes 3 to 9 stay hidden.
    QCOMPARE(entries.size(), 10);
    for (int i = 0; i < entries.size(); ++i) {
        QAction* entry = entries.at(i);
        if (i < 3) {
            QVERIFY(entry->isVisible());
            QCOMPARE(entry->text(), QStringLiteral("&%1 %2").arg(i + 1).arg(paths.at(i)));
            QCOMPARE(entry->data().toString(), paths.at(i));
            QCOMPARE(entry->toolTip(), paths.at(i));
            QCOMPARE(entry->statusTip(), QStringLiteral("Open file \"%1\"").arg(paths.at(i)));
        } else {
            QVERIFY(!entry->isVisible());
        }
    }
    // A new window reads the same list back.
    m_window.reset();
    // The first window is gone before the second starts, so the entries can only come from what
    // was stored. The oldest file is still third.
    startWindow();
    QCOMPARE(m_window->recentFileActions().at(2)->text(), QStringLiteral("&3 /shows/a.proj"));
    QVERIFY(!m_window->recentFileActions().at(3)->isVisible());
}

void TestQuillon::viewTogglesFollowToolBar()
{
    startWindow();
    Quillon& w = *m_window;
    QAction* toolAddresses = w.mapToolBar()->actionNamed("Show fixture addresses");
    QAction* toolProfiles = w.mapToolBar()->actionNamed("Show fixture profiles");
    QVERIFY(toolAddresses && toolProfiles);
    // Both start on, as the preferences do on a first start.
    QVERIFY(w.showAddressAction()->isChecked());
    QVERIFY(w.showProfileAction()->isChecked());

    // The address switch is pressed twice and ends on again, the profile switch once and ends off.
    // The second half depends on that: the View entries then turn addresses off and profiles back
    // on.
    toolAddresses->trigger();
    QVERIFY(!Preferences::Instance()->alwaysShowFixtureAddresses());
    QVERIFY(!w.showAddressAction()->isChecked());
    toolAddresses->trigger();
    QVERIFY(Preferences::Instance()->alwaysShowFixtureAddresses());
    QVERIFY(w.showAddressAction()->isChecked());
    toolProfiles->trigger();
    QVERIFY(!w.showProfileAction()->isChecked());

    // And the other way: the View entry writes the preference the tool bar shows.
    w.showAddressAction()->trigger();
    QVERIFY(!Preferences::Instance()->alwaysShowFixtureAddresses());
    QVERIFY(!toolAddresses->isChecked());
    QVERIFY(!w.showAddressAction()->isChecked());
    w.showProfileAction()->trigger();
    QVERIFY(Preferences::Instance()->alwaysShowFixtureProfile());
    QVERIFY(toolProfiles->isChecked());
}

void TestQuillon::displayTogglesKeepTheSelectionInTheTable()
{
    startWindow();
    Quillon& w = *m_window;
    FixtureLayer* layer = w.mapWidget()->fixtureLayer();
    // The fixture is placed straight on the layer at a known position, without an undo command,
    // because only the click and the table matter here.
    Fixture* f = FixtureFactory::CreateFixture(layer, *layer, 0, -1);
    f->setLocation(120, 80);
    layer->addFixture(f);
    // Clicked on the fixture page: the table shows the fixture's rows.
    const QPoint inside(int(f->xT() + f->widthT() / 2), int(f->yT() + f->heightT() / 2));
    QTest::mouseClick(w.mapWidget(), Qt::LeftButton, Qt::NoModifier, inside);
    // Called directly so that the selection has been taken over before the table is read below.
    layer->handleFixtureActivated_DPC();
    PropertyTableWidget* table = PropertyTableWidget::Instance();
    QCOMPARE(table->model(), static_cast<QAbstractItemModel*>(layer->selection()));
    // Reads column 0 of the table's current model at the moment of the call, so it also notices a
    // table that was given another model or emptied by a display switch.
    auto rowNames = [table] {
        QStringList names;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            names << table->model()->index(row, 0).data().toString();
        return names;
    };
    const QStringList fixtureRows = rowNames();
    QVERIFY(fixtureRows.contains("X") && fixtureRows.contains("Name"));

    // Each tool bar switch, pressed on the tool bar, both ways.
    for (const char* name : {"Show fixture addresses", "Show fixture profiles"}) {
        // widgetForAction() gives the real button on the tool bar, so the press takes the user's
        // way, including any change of focus that a trigger() on the action would skip. Two
        // presses turn the switch over and back again.
        QWidget* button = w.mapToolBar()->widgetForAction(w.mapToolBar()->actionNamed(name));
        QVERIFY2(button && button->isVisible(), name);
        for (int press = 0; press < 2; ++press) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(table->model(), static_cast<QAbstractItemModel*>(layer->selection()));
            QCOMPARE(rowNames(), fixtureRows);
        }
    }
    QVERIFY(f->active());
}

void TestQuillon::f1OpensTheUserGuide()
{
    // The guide the build puts beside the program, opened by F1 in the desktop's viewer.
    const QString testDir = ZqCommonUtils::AppPaths::applicationDir();
    // LP_PROGRAM_DIR has to be a string literal from the build, because the expected path below is
    // joined to it at compile time. The test's own directory is kept to be put back.
    ZqCommonUtils::AppPaths::setApplicationDir(QStringLiteral(LP_PROGRAM_DIR));
    QList<QUrl> opened;
    UrlRecorder recorder(&opened);
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    ScriptedPrompts prompts;
    startWindow();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_F1);
    // The handler and the directory are put back before the checks below, since a failing check
    // returns at once and both settings outlive this function.
    QDesktopServices::unsetUrlHandler("file");
    ZqCommonUtils::AppPaths::setApplicationDir(testDir);
    QVERIFY(prompts.calls.isEmpty());
    QCOMPARE(opened.size(), 1);
    // The expected path contains "/../", so both sides are resolved to their canonical form before
    // they are compared.
    QCOMPARE(QFileInfo(opened.first().toLocalFile()).canonicalFilePath(),
             QFileInfo(QStringLiteral(LP_PROGRAM_DIR "/../help/Lumaplot 3 User Guide.pdf")).canonicalFilePath());
}

void TestQuillon::activeControllerChangeIsOneStep()
{
    startWindow();
    Quillon& w = *m_window;
    ControllerModel* controllers = ControllerModel::Instance();
    auto* listed = new Controller(nullptr, ControllerType::Project);
    controllers->appendController(listed);
    // The uid is kept rather than the pointer, with an empty string for no controller, so the
    // state after undo can be compared in either case.
    const QString before = controllers->activeController() ? controllers->activeController()->uid() : QString();
    QVERIFY(before != listed->uid());

    w.on_controllerToolbar_userSelectedController(listed->uid());
    QCOMPARE(controllers->activeController(), listed);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Change the Active Controller"));
    UndoManager::Instance()->undo();
    QCOMPARE(controllers->activeController() ? controllers->activeController()->uid() : QString(), before);

    // A uid no controller has: nothing goes onto the undo stack.
    UndoManager::Instance()->clear();
    // The stack was cleared just before, so a count of 0 shows that the unknown uid was turned
    // away before any command was added.
    w.on_controllerToolbar_userSelectedController(QStringLiteral("{no-such-controller}"));
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

// The two players the window starts with belong to the window, not to a
// project: New and Open keep both, the third-generation one active.
void TestQuillon::newAndOpenKeepBothPlayers()
{
    startWindow();
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    ControllerModel* controllers = ControllerModel::Instance();
    // QPointer goes null when its object is deleted. bothKept() can therefore tell the same player
    // kept alive from an equal one created anew by New or Open.
    QPointer<Controller> player = controllers->activeController();
    QVERIFY(qobject_cast<Os3Controller*>(player.data()));
    QPointer<BriselController> usbPlayer;
    for (Controller* listed : controllers->listControllers()) {
        if (auto* brisel = qobject_cast<BriselController*>(listed))
            usbPlayer = brisel;
    }
    QVERIFY(usbPlayer);
    // Holds only if there is exactly one player of each kind, both are the very objects from the
    // start, the third-generation one is active, and the USB one has gained neither a connection
    // nor other ports.
    auto bothKept = [&] {
        int players = 0;
        int usbPlayers = 0;
        for (Controller* listed : controllers->listControllers()) {
            players += qobject_cast<Os3Controller*>(listed) ? 1 : 0;
            usbPlayers += qobject_cast<BriselController*>(listed) ? 1 : 0;
        }
        return players == 1 && usbPlayers == 1 && player && usbPlayer && controllers->activeController() == player
            && controllers->listControllers().contains(usbPlayer.data()) && !usbPlayer->connectable()
            && usbPlayer->supplyPortNameList() == QStringList{"Brisel 1"};
    };

    const QString saved = dir.filePath(QStringLiteral("kept"));
    // The answer is queued before the key press because the file dialog opens and is answered
    // inside it. The name has no extension, and the check below finds the file with ".proj" added.
    prompts.answerText(saved);
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFileInfo::exists(saved + QStringLiteral(".proj")));
    QVERIFY(bothKept());

    m_window->handleNewProjectAction();
    QVERIFY(bothKept());

    prompts.answerText(saved + QStringLiteral(".proj"));
    m_window->handleOpenProjectAction();
    // A message box here would be an error report or a question, and opening a file just saved
    // should bring neither.
    QCOMPARE(prompts.messageBoxes(), QStringList());
    QVERIFY(bothKept());
}

void TestQuillon::fixtureFromPickerIsPlacedInOneStep()
{
    startWindow();
    Quillon& w = *m_window;
    MapItemTreeView* view = w.pickerView();
    FixtureLayer* fixtures = w.mapWidget()->fixtureLayer();
    QCOMPARE(fixtures->fixtures().size(), 0);

    // The picker is a tree: the first row under the root is a category and its first child is an
    // entry that can be placed. The category is expanded and the entry scrolled to because
    // visualRect() gives no usable rectangle for an item that is not laid out.
    const QModelIndex category = view->model()->index(0, 0, view->rootIndex());
    view->expand(category);
    const QModelIndex entry = view->model()->index(0, 0, category);
    QVERIFY(entry.isValid());
    view->scrollTo(entry);
    // Taken before anything is placed. The comparison after the double click shows that the map
    // really painted the fixture instead of only listing it.
    const QImage emptyMap = w.mapWidget()->grab().toImage();

    // Double click on the entry.
    const QPoint centre = view->visualRect(entry).center();
    // Sent to the viewport, because an item view receives its mouse events there and visualRect()
    // is in viewport coordinates.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(fixtures->fixtures().size(), 1);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    Fixture* first = fixtures->fixtures().values().first();
    QVERIFY(w.mapWidget()->grab().toImage() != emptyMap);

    // "Add to Map" from the entry's menu: the next free position, another single step.
    view->setCurrentIndex(entry);
    // The menu acts on the current entry, which is why that is set first. The 0 is the Fixtures
    // page of the picker.
    QAction* add = view->pageContextMenu(0)->actions().first();
    QCOMPARE(add->text(), QStringLiteral("Add to Map"));
    add->trigger();
    QCOMPARE(fixtures->fixtures().size(), 2);
    QCOMPARE(UndoManager::Instance()->undoCount(), 2);
    // The container is not relied on for order; the new fixture is simply the one that is not the
    // first. Comparing whole rectangles then shows that it was not laid exactly on top of it.
    Fixture* second = nullptr;
    for (Fixture* f : fixtures->fixtures()) {
        if (f != first)
            second = f;
    }
    QVERIFY(second);
    QVERIFY(QRectF(second->x(), second->y(), second->width(), second->height())
                != QRectF(first->x(), first->y(), first->width(), first->height()));

    UndoManager::Instance()->undo();
    UndoManager::Instance()->undo();
    QCOMPARE(fixtures->fixtures().size(), 0);
}

void TestQuillon::closingStoresLayoutAndStopsClipboard()
{
    startWindow();
    // Larger than the minimum of 795 by 540, so the size can be stored and restored without being
    // clamped.
    m_window->resize(900, 640);
    QVERIFY(m_window->close());
    QVERIFY(QSettings().contains("windowGeometry"));
    QVERIFY(!Preferences::Instance()->windowState().isEmpty());
    // The picker went with the window, not by the user's hand.
    QVERIFY(!QSettings().value("pickerManuallyClosed", false).toBool());
    // From now on clipboard changes touch no action.
    QAction* paste = SelectionManager::Instance()->createPasteAction(nullptr);
    const bool pasteBefore = paste->isEnabled();
    // Called by hand in place of a real clipboard change. After closing it has to leave the paste
    // action as it was, whichever state that is.
    SelectionManager::Instance()->handleClipboardDataChanged();
    QCOMPARE(paste->isEnabled(), pasteBefore);
    // The closing mark lives in a singleton that outlives the window, so it is taken back here;
    // otherwise the next window's clipboard handling would still be switched off.
    SelectionManager::Instance()->setClosing(false);

    // The next start comes back at the stored size.
    m_window.reset();
    startWindow();
    QCOMPARE(m_window->size(), QSize(900, 640));
}

void TestQuillon::windowGoesOnEveryPage_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Fixtures") << int(Qt::Key_1);
    // The Patch page sizes the map inside its scroll area, which is itself
    // being destroyed when the window goes.
    QTest::newRow("Patch") << int(Qt::Key_2);
    QTest::newRow("Groups") << int(Qt::Key_3);
    QTest::newRow("Background") << int(Qt::Key_5);
}

void TestQuillon::windowGoesOnEveryPage()
{
    QFETCH(int, key);
    startWindow();
    QTest::keyClick(m_window.get(), Qt::Key(key), Qt::ControlModifier);
    QVERIFY(m_window->mapWidget()->activeLayer() != NoLayer);
    // Destroying the window with this page in front is the test itself: it passes if the
    // destructors run through. It is done here rather than left to cleanup() so that it belongs
    // visibly to the row.
    m_window.reset();
}

void TestQuillon::badStoredLayout_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("geometry garbage") << "windowGeometry" << QVariant(QByteArray("\x01\xd9\xd0\xcb garbage", 12));
    QTest::newRow("geometry a number") << "windowGeometry" << QVariant(42);
    // The length is given because the value starts with zero bytes: built from the pointer alone,
    // the array would end at the first one and be empty. Three zeros, one more byte, a space and
    // four letters make 9.
    QTest::newRow("window state garbage") << "windowState" << QVariant(QByteArray("\x00\x00\x00\xff junk", 9));
    // QVariant::toBool() is true for any text other than an empty one, "0" or "false", so a plain
    // conversion would read this word as closed by hand. The picker has to stay shown all the
    // same.
    QTest::newRow("picker flag a word") << "pickerManuallyClosed" << QVariant(QStringLiteral("banana"));
    QTest::newRow("picker flag a list") << "pickerManuallyClosed" << QVariant(QStringList{"a", "b"});
}

void TestQuillon::badStoredLayout()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QSettings().setValue(key, value);
    // init() has already loaded the preferences from an empty store, and the window state is read
    // through Preferences, so the damaged value only counts after another reload.
    Preferences::Instance()->reload();
    ScriptedPrompts prompts;
    startWindow();
    Quillon& w = *m_window;
    QCOMPARE(w.dockWidgetArea(w.timelinesDock()), Qt::BottomDockWidgetArea);
    QCOMPARE(w.dockWidgetArea(w.pickerDock()), Qt::RightDockWidgetArea);
    QCOMPARE(w.dockWidgetArea(w.propertiesDock()), Qt::LeftDockWidgetArea);
    QVERIFY(w.pickerDock()->isVisible());
    QVERIFY(w.timelinesDock()->isVisible());
    QVERIFY(!w.mapToolBar()->isFloating());
    // A map page keeps the picker shown: a damaged flag does not read as "closed by hand".
    w.layerSelector()->activateTab(2);
    QVERIFY(w.pickerDock()->isVisible());
    // Damaged settings are passed over silently: no message box at start-up.
    QVERIFY(prompts.calls.isEmpty());
}

// The window makes the property table's colour cells editable, and a palette
// editor's live colour goes out through the map as one frame.
void TestQuillon::paletteEditorIsRegisteredAndPreviewsThroughTheMap()
{
    startWindow();
    // The maker hands over a widget without a parent, which the check below confirms, so the test
    // owns it and has to delete it. The window is started first because it is what registers the
    // maker.
    std::unique_ptr<QWidget> made(PropertyEditorMakers::makePaletteEditor(false));
    auto* palette = qobject_cast<PaletteEditor*>(made.get());
    QVERIFY(palette);
    QCOMPARE(made->objectName(), QStringLiteral("PaletteEditor"));
    QVERIFY(!palette->singleColor());
    QVERIFY(!made->parent());

    auto* live = new RecordingController(1);
    ControllerModel::Instance()->appendController(live);
    // The colour goes to the active controller, so the recording one has to take that place before
    // the editor is given its colour.
    ControllerModel::Instance()->setActiveController(live->uid());
    PaletteEditor single(true, nullptr, false);
    single.setForEffects(false);
    single.setText(ZqColor::fromRgb8(0, 0, 255).aName());
    QVERIFY(single.livePlayOn());
    QCOMPARE(live->ownFrames, 1);
    QVERIFY(live->frames.isEmpty());
}

void TestQuillon::patchPageOpensAtTheFirstChannel()
{
    startWindow();
    Quillon& w = *m_window;
    w.resize(1280, 900);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    MapWidget* map = w.mapWidget();
    QScrollArea* area = map->scrollArea();
    // Working on the fixture page, scrolled down a little, the keys on the map.
    map->setFocus();
    // Scrolled away from the top on purpose: without this, the check for 0 further down would pass
    // even if switching pages never touched the scroll bar.
    area->verticalScrollBar()->setValue(40);
    QTest::keyClick(&w, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(map->activeLayer(), AddressLayerType);
    DmxMapWidget* page = map->addressLayer()->widget();
    // The page takes its size on its first paint.
    QTRY_VERIFY(page->height() > area->viewport()->height());

    // At its top: the port tabs in view, channel 1 the first cell.
    QTRY_COMPARE(area->verticalScrollBar()->value(), 0);
    QCOMPARE(area->horizontalScrollBar()->value(), 0);
    QTabBar* tabs = page->portTabBar();
    // The page lays itself out after it scrolled: wait for that, not for a while.
    const auto tabsInView = [&] {
        return area->viewport()->rect().contains(QRect(tabs->mapTo(area->viewport(), QPoint(0, 0)), tabs->size()));
    };
    QTRY_VERIFY(tabsInView());
    DmxMapView* view = page->view();
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    // A point just inside the scene's top left corner, carried through the view into the scroll
    // area's viewport, so it is judged by what the user sees after both have scrolled.
    const QPoint firstCell = view->mapTo(area->viewport(), view->mapFromScene(QPointF(5, 5)));
    QVERIFY(area->viewport()->rect().contains(firstCell));
    // Channels are counted from 0 in the scene, so channel 1 on the page is 0 here.
    QCOMPARE(page->scene()->pointToChannel(QPoint(5, 5)), 0);
    // And the keys stay on the map.
    QVERIFY(map->hasFocus() || map->isAncestorOf(QApplication::focusWidget()));
}

// The Patch page stands on white: the fixtures, groups and grid of the map
// beneath it show nowhere around its tabs and channel grid.
void TestQuillon::patchPageShowsNothingOfTheMap()
{
    startWindow();
    Quillon& w = *m_window;
    w.resize(1280, 900);
    MapWidget* map = w.mapWidget();
    FixtureLayer* layer = map->fixtureLayer();
    for (int i = 0; i < 6; ++i)
        QVERIFY(layer->createAddFixtureCommand(nullptr, 1, 40 + 150 * i, 10)->execute());
    Group* all = GroupListModel::Instance()->addNewGroup(*map, "All");
    all->setX(0);
    all->setY(0);
    all->setWidth(1200);
    all->setHeight(800);
    // Pixels the map painted in anything but white (what no widget painted
    // stays clear in the grab).
    const auto inked = [](const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                count += qAlpha(pixel) != 0 && pixel != qRgb(255, 255, 255) ? 1 : 0;
            }
        }
        return count;
    };
    // Proves that the map does paint here before the switch. Without it the check for no paint at
    // the end could pass on a map that draws nothing at all.
    QVERIFY(inked(map->grab().toImage(), QRect(0, 0, 1000, 200)) > 0);

    QTest::keyClick(&w, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(map->activeLayer(), AddressLayerType);
    DmxMapWidget* page = map->addressLayer()->widget();
    // The page takes its size on its first paint.
    map->grab();
    QTRY_VERIFY(page->height() > 0);
    const QImage shown = map->grab().toImage();
    // Equal sizes mean one image pixel per widget unit, so widget rectangles can be used below to
    // address pixels directly.
    QCOMPARE(shown.size(), map->size());
    // What the page's own parts leave of the map: white.
    QRegion bare(map->rect());
    // Starts from the whole map and cuts out each visible direct child of the page, placed in the
    // map's coordinates. Deeper children are not visited, and hidden ones cut nothing out.
    for (QWidget* part : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (part->isVisible())
            bare -= QRect(part->mapTo(map, QPoint(0, 0)), part->size());
    }
    // If the parts covered the whole map, the loop below would have no rectangle to look at and
    // would pass without checking anything.
    QVERIFY(!bare.isEmpty());
    for (const QRect& area : bare)
        QVERIFY2(inked(shown, area) == 0, qPrintable(QStringLiteral("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
}

// Needs a started window. The text has to match in full with its ampersand; null means that no
// such entry exists, and callers check for it.
QAction* TestQuillon::fileAction(const QString& text) const
{
    for (QAction* action : menuTitled(*m_window, "&File")->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void TestQuillon::configurationPageInTheWindow()
{
    startWindow();
    Quillon& w = *m_window;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    MapWidget* map = w.mapWidget();
    ConfigurationWidget* page = configurationPage();
    QCOMPARE(page->objectName(), QStringLiteral("configurationWidget"));
    QCOMPARE(page->parentWidget(), map);
    QVERIFY(!page->isVisible());
    QAction* save = fileAction("Save Controller &Image...");
    QAction* load = fileAction("&Load Controller Image...");
    QVERIFY(save && load);
    QVERIFY(!save->isEnabled());

    // Ctrl+6: the page, with the image entries for the third-generation player.
    QTest::keyClick(&w, Qt::Key_6, Qt::ControlModifier);
    QCOMPARE(map->activeLayer(), ConfigurationLayerType);
    QCOMPARE(w.layerSelector()->activeTab(), 5);
    QVERIFY(page->isVisible());
    QVERIFY(save->isEnabled() && load->isEnabled());

    // Nothing dropped beside the page's lists lands anywhere.
    QMimeData colour;
    colour.setData(QStringLiteral("data/x-zqcolor"), QByteArray("RGB 255 0 0"));
    const int steps = UndoManager::Instance()->undoCount();
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &colour, Qt::LeftButton, Qt::NoModifier);
    // Accepted beforehand, so the map has to refuse the drag actively: a handler that merely
    // ignored the event would leave it accepted and fail the check.
    enter.accept();
    QApplication::sendEvent(map, &enter);
    QVERIFY(!enter.isAccepted());
    // Refused on entering, so Qt drops nothing there; one sent anyway changes nothing.
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &colour, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(map, &drop);
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);
    QCOMPARE(map->fixtureLayer()->fixtures().size(), 0);

    // Another page hides it; the USB show player gets no image entries.
    QTest::keyClick(&w, Qt::Key_1, Qt::ControlModifier);
    QVERIFY(!page->isVisible());
    QVERIFY(!save->isEnabled());
    // The menu lists the third-generation player first and the USB show player second. The active
    // controller has changed by the time the call returns.
    page->findChild<QComboBox*>(QStringLiteral("controllerMenu"))->setCurrentIndex(1);
    QVERIFY(qobject_cast<BriselController*>(ControllerModel::Instance()->activeController()));
    w.layerSelector()->activateTab(5);
    QVERIFY(page->isVisible());
    // The page is in front again, yet both entries stay disabled: they need the page and a
    // third-generation player at the same time.
    QVERIFY(!save->isEnabled() && !load->isEnabled());
}

void TestQuillon::configurationPageOutlivesANewProject()
{
    startWindow();
    Quillon& w = *m_window;
    ConfigurationWidget* page = configurationPage();
    // Held by reference for easy reading, but created on the heap and handed to the model like any
    // other controller.
    auto& player = *new ScriptedController;
    ControllerModel::Instance()->appendController(&player);
    ControllerModel::Instance()->setActiveController(player.uid());
    QVERIFY(w.mapWidget()->connectToActiveController());
    auto* connectButton = page->findChild<QPushButton*>(QStringLiteral("connectButton"));
    QCOMPARE(connectButton->text(), QStringLiteral("Disconnect"));

    w.mapWidget()->clear();
    w.doNewProject();
    // The page is the same object after New, and so are the controller and its connection. The
    // button text shows that the page did not fall back to its unconnected state on the way.
    QCOMPARE(configurationPage(), page);
    QVERIFY(player.isConnected());
    QCOMPARE(ControllerModel::Instance()->activeController(), &player);
    QCOMPARE(connectButton->text(), QStringLiteral("Disconnect"));
    player.closeConnection();
}

void TestQuillon::showFilesFollowTheProjectsShows()
{
    startWindow();
    Quillon& w = *m_window;
    ConfigurationWidget* page = configurationPage();
    QTest::keyClick(&w, Qt::Key_6, Qt::ControlModifier);
    QVERIFY(page->isVisible());
    auto* files = page->findChild<QListView*>(QStringLiteral("projectFilesView"));
    QVERIFY(files && files->model());
    // Empty rows are dropped and the names sorted, so the comparisons depend on which files are
    // listed and not on their order or on blank lines in the view.
    auto listed = [files] {
        QStringList names;
        for (int row = 0; row < files->model()->rowCount(); ++row)
            names << files->model()->index(row, 0).data().toString();
        names.removeAll(QString());
        names.sort();
        return names;
    };
    // Takes the list by value, so the copy is extended and the caller's list stays as it was for
    // the next comparison.
    auto with = [](QStringList names, const QString& name) {
        names << name;
        names.sort();
        return names;
    };
    const QStringList before = listed();
    QVERIFY(!before.contains(QStringLiteral("FINALE.SHO")));

    // What the show chooser's New Show, Rename and Delete run.
    ShowModel* shows = ShowModel::Instance();
    QVERIFY(shows->getCreateShowCommand()->execute());
    // A new show goes to the end of the list, so the last one is the one just created. Its uid is
    // kept because the name is about to change.
    const QString uid = shows->listShows().last()->uid();
    QVERIFY(shows->getRenameShowCommand(uid, QStringLiteral("Finale"))->execute());
    QCOMPARE(listed(), with(before, "FINALE.SHO"));
    QVERIFY(shows->getDeleteShowCommand(uid)->execute());
    QCOMPARE(listed(), before);
    UndoManager::Instance()->undo();
    QCOMPARE(listed(), with(before, "FINALE.SHO"));
    // The steps are undone newest first: the first undo brought the deleted show back under its
    // new name, this one takes back the rename. The show is then Show2 again, listed as SHOW2.SHO.
    UndoManager::Instance()->undo();
    QCOMPARE(listed(), with(before, "SHOW2.SHO"));
}

// The open show's place decides what opens after a delete: the show before it, or, when the first
// one goes, the show after it. Of three shows, deleting the third opens Show2 and deleting the
// first opens Show2 as well.
void TestQuillon::deletedShowOpensAgainOnUndo_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("neighbour");
    QTest::newRow("first") << "Show1" << "Show2";
    QTest::newRow("second") << "Show2" << "Show1";
    QTest::newRow("third") << "Show3" << "Show2";
}

// Delete from the Shows menu, then Ctrl+Z: the show comes back as the open
// one, in one step; redo opens the neighbour again.
void TestQuillon::deletedShowOpensAgainOnUndo()
{
    QFETCH(QString, deleted);
    QFETCH(QString, neighbour);
    ScriptedPrompts prompts;
    QVERIFY(showMainWindow(m_window, true));
    Quillon& w = *m_window;
    ShowModel* shows = ShowModel::Instance();
    // The project starts with Show1, so two more give Show1 to Show3, the names used in the rows.
    shows->createNewShow();
    shows->createNewShow();
    for (Show* show : shows->listShows()) {
        if (show->showName() == deleted)
            shows->setShowActive(show->uid());
    }
    UndoManager* undo = UndoManager::Instance();
    // Cleared after the preparation, so the counts below cover the delete and nothing before it.
    undo->clear();
    ShowChooserWidget* panel = ShowChooserWidget::Instance();
    // Returns the plain name when the model and the chooser's button agree. When they differ it
    // returns both, as in "Show1 shown as Show2", so the comparison fails and its message tells
    // what each side had.
    const auto open = [&] {
        const QString name = shows->activeShow() ? shows->activeShow()->showName() : QStringLiteral("<none>");
        // The chooser shows the open show.
        return panel->showMenuButton()->text() == name ? name : name + " shown as " + panel->showMenuButton()->text();
    };
    QCOMPARE(open(), deleted);

    QMenu* menu = menuTitled(w, "&Shows");
    QAction* remove = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Delete ") + deleted)
            remove = action;
    }
    QVERIFY(remove && remove->isEnabled());
    // Queued before the click, because the confirmation opens and has to be answered while the
    // click is still being handled.
    prompts.answerButton(QMessageBox::Ok);
    QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, w.menuBar()->actionGeometry(menu->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(remove).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(shows->listShows().size(), 2);
    QCOMPARE(open(), neighbour);
    QCOMPARE(undo->undoCount(), 1);
    QCOMPARE(undo->lastCommand()->description(), QStringLiteral("Delete Current Show"));

    // The closed menu leaves the keys with the window again.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Runs undo, redo, undo. The second round stops after its undo, so the redo is followed by
    // another undo and the show has to come back a second time as well as the first.
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shows->listShows().size(), 3);
        QCOMPARE(open(), deleted);
        QCOMPARE(undo->undoCount(), 0);
        QCOMPARE(undo->redoCount(), 1);
        if (round == 1)
            break;
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(shows->listShows().size(), 2);
        QCOMPARE(open(), neighbour);
        QCOMPARE(undo->undoCount(), 1);
        QCOMPARE(undo->redoCount(), 0);
    }
}

void TestQuillon::startUpBindsTheControllerChooser()
{
    {
        // Lives only while the window starts, since that is when slots are bound by name. Qt warns
        // with this word when a slot named after an object and its signal finds no such pair,
        // which would leave it unconnected.
        MessageCatcher catcher;
        startWindow();
        for (const QString& line : catcher.warnings())
            QVERIFY2(!line.contains(QLatin1String("connectSlotsByName")), qPrintable(line));
    }
    Quillon& w = *m_window;
    UndoManager::Instance()->clear();
    auto* bar = configurationPage()->findChild<ControllerToolBar*>(QStringLiteral("controllerToolbar"));
    QVERIFY(bar);
    ControllerChooserComboBox* chooser = bar->chooser();
    // The chooser keeps each controller's uid as item data, so the entry is found through the
    // model by the controller's class, not by its label or place. -1 means not listed.
    int usbPlayer = -1;
    for (int i = 0; i < chooser->count(); ++i) {
        if (qobject_cast<BriselController*>(ControllerModel::Instance()->controller(chooser->itemData(i).toString())))
            usbPlayer = i;
    }
    QVERIFY(usbPlayer >= 0);
    // The user's choice in the chooser.
    chooser->setCurrentIndex(usbPlayer);
    // Setting the index from code does not emit activated(), which QComboBox keeps for a choice
    // made by the user, so it is emitted by hand. The single undo step below comes from the pair.
    emit chooser->activated(usbPlayer);
    QVERIFY(qobject_cast<BriselController*>(ControllerModel::Instance()->activeController()));
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Change the Active Controller"));
    Q_UNUSED(w);
}

void TestQuillon::livePlayConnectsThroughThePage()
{
    Os3Players players(m_bus);
    ScriptedPrompts prompts;
    ConfigurationWidget* page = startWithThePlayerListed(players);
    QVERIFY(page);
    auto* menu = page->findChild<QComboBox*>(QStringLiteral("controllerMenu"));
    CustomButton* live = livePlayButton();
    QVERIFY(live);

    // While Refresh runs no connection is made, and the box says why.
    {
        // The fake timers cover just the click that starts Refresh. They are gone before the Live
        // Play click and before the wait below, which runs on real time.
        FakeTimers timers;
        timers.install();
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    }
    QTest::mouseClick(live, Qt::LeftButton);
    QCOMPARE(prompts.messageBoxes(),
             QStringList{"Lumaplot 3|Connection request to controller failed: The bus is busy: the players are "
                         "still being looked for. Try again in a moment."});
    QVERIFY(!ControllerModel::Instance()->isLivePlayEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(menu->itemText(0), QStringLiteral("Ostrel 3 (SN: FD220001)"), ArrivesMs);
    // Enabled by a direct call, so the next press does not depend on when the page would do it.
    page->enableConnectAndRefreshButton();

    QTest::mouseClick(live, Qt::LeftButton);
    Controller* player = ControllerModel::Instance()->activeController();
    QVERIFY(qobject_cast<Os3Controller*>(player));
    QVERIFY(player->isConnected());
    QVERIFY(ControllerModel::Instance()->isLivePlayEnabled());
    QCOMPARE(page->findChild<QPushButton*>(QStringLiteral("connectButton"))->text(), QStringLiteral("Disconnect"));
    player->closeConnection();
    // The emulated players are local and go at the end of this function, before cleanup() runs.
    // The connection is closed and the window destroyed first, so nothing still uses them by then.
    m_window.reset();
}

void TestQuillon::livePlayDuringTheDisconnectWaitSaysHowLong_data()
{
    QTest::addColumn<int>("passedMs");
    QTest::addColumn<QString>("said");
    // The seconds left are rounded up. After 1500 ms of the 15 seconds, 13.5 remain and the box
    // says 14; after 14200 ms, 0.8 remain and it says 1, with "second" in the singular. The text
    // never promises less time than is left.
    QTest::newRow("at once") << 0 << QStringLiteral("Try again in 15 seconds.");
    QTest::newRow("a second and a half in") << 1500 << QStringLiteral("Try again in 14 seconds.");
    QTest::newRow("in the last second") << 14200 << QStringLiteral("Try again in 1 second.");
}

// Live Play pressed while a third-generation player waits after the page
// disconnected it: the box says the player is still disconnecting and how
// many seconds are left, as the page's timer has them; once the wait is over
// Live Play connects.
void TestQuillon::livePlayDuringTheDisconnectWaitSaysHowLong()
{
    QFETCH(int, passedMs);
    QFETCH(QString, said);
    Os3Players players(m_bus);
    ScriptedPrompts prompts;
    ConfigurationWidget* page = startWithThePlayerListed(players);
    QVERIFY(page);
    auto* connectButton = page->findChild<QPushButton*>(QStringLiteral("connectButton"));
    CustomButton* live = livePlayButton();
    QVERIFY(live);
    QTest::mouseClick(connectButton, Qt::LeftButton);
    Controller* player = ControllerModel::Instance()->activeController();
    QVERIFY(qobject_cast<Os3Controller*>(player) && player->isConnected());

    {
        // The wait's time is the test's from the Disconnect on.
        FakeTimers timers;
        // Installed before the Disconnect click, so the timer which that click starts already runs
        // on the test's time and moves only with advance().
        timers.install();
        QTest::mouseClick(connectButton, Qt::LeftButton);
        QCOMPARE(connectButton->text(), QStringLiteral("Disconnecting..."));
        timers.advance(passedMs);
        // Drops whatever was recorded up to here, so the comparison sees only the box this press
        // brings up.
        prompts.calls.clear();
        QTest::mouseClick(live, Qt::LeftButton);
        QCOMPARE(prompts.messageBoxes(),
                 QStringList{"Lumaplot 3|Connection request to controller failed: The player is still disconnecting. "
                             + said});
        QVERIFY(!player->isConnected());
        QVERIFY(!ControllerModel::Instance()->isLivePlayEnabled());
        // Advances by the rest of the wait, so both steps add up to exactly DisconnectWaitMs in
        // each row, and the button is back to "Connect" at that moment.
        timers.advance(ConfigurationWidget::DisconnectWaitMs - passedMs);
        QCOMPARE(connectButton->text(), QStringLiteral("Connect"));
    }

    prompts.calls.clear();
    QTest::mouseClick(live, Qt::LeftButton);
    QCOMPARE(prompts.messageBoxes(), QStringList());
    QVERIFY(player->isConnected());
    QVERIFY(ControllerModel::Instance()->isLivePlayEnabled());
    player->closeConnection();
    m_window.reset();
}

void TestQuillon::livePlayJoinsAConnectUnderWay_data()
{
    QTest::addColumn<bool>("fromPalette");
    QTest::newRow("timeline's Live Play") << false;
    QTest::newRow("palette editor's Live Play") << true;
}

// Live Play pressed while the page's connect waits on a player that answers
// late: the click joins that connect instead of starting another, and live
// play comes on once it has ended, on the link it made.
void TestQuillon::livePlayJoinsAConnectUnderWay()
{
    QFETCH(bool, fromPalette);
    Os3Players players(m_bus);
    Os3PlayerEmulator& player = players.add(0xFD220001);
    ScriptedPrompts prompts;
    startWindow();
    ConfigurationWidget* page = configurationPage();
    auto* menu = page->findChild<QComboBox*>(QStringLiteral("controllerMenu"));
    QTRY_COMPARE_WITH_TIMEOUT(menu->itemText(0), QStringLiteral("Ostrel 3 (SN: FD220001)"), ArrivesMs);
    // Held as a plain QWidget because the row decides what is clicked: the timeline's button or,
    // below, the palette editor's check box.
    QWidget* live = ShowChooserWidget::Instance()->findChild<CustomButton*>(QStringLiteral("livePlayButton"));
    std::unique_ptr<PaletteEditor> palette;
    if (fromPalette) {
        palette = std::make_unique<PaletteEditor>(true, nullptr, true);
        palette->setForEffects(false);
        palette->setText(ZqColor::fromRgb8(0, 0, 255).aName());
        palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(palette.get()));
        live = palette->livePlayCheckBox();
    }
    QVERIFY(live);
    // Discovery has already talked to the player. Forgetting those requests makes the predicates
    // and the counts below speak only of the connect that follows.
    player.clearRequests();

    // The player keeps its answer to the firmware question until Live Play was pressed.
    constexpr quint16 FirmwareCommand = 0x0E;
    player.holdNext(FirmwareCommand);
    bool pressed = false;
    // Reports false until the firmware question has arrived, which means the page's connect is
    // under way, and then presses Live Play. The mark is set before the click, because the click
    // may itself wait for the connect, and the other predicate must be able to release the answer
    // meanwhile.
    WhenReady press([&] {
        if (player.requests(FirmwareCommand).isEmpty())
            return false;
        pressed = true;
        QTest::mouseClick(live, Qt::LeftButton);
        return true;
    });
    // Lets the held answer go only after Live Play was pressed, which fixes the order: question,
    // press, answer. Without it the connect could be over before the press.
    WhenReady answer([&] {
        if (!pressed)
            return false;
        player.releaseHeld();
        return true;
    });
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("connectButton")), Qt::LeftButton);
    // Both ran inside the Connect click above, which comes back only after the connect has ended.
    QVERIFY(press.done() && answer.done());

    Controller* active = ControllerModel::Instance()->activeController();
    QVERIFY(active->isConnected());
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("connectionStatusLabel"))->text(), QStringLiteral("Connected"));
    QCOMPARE(prompts.messageBoxes(), QStringList());
    // One connect reached the player; live play came on with it.
    int connects = 0;
    // Adds the comparison as 0 or 1, so only connect requests with a payload of four bytes are
    // counted.
    for (const Os3PlayerEmulator::Request& request : player.requests(ConnectCommand))
        connects += request.payload.size() == 4;
    QCOMPARE(connects, 1);
    QVERIFY(ControllerModel::Instance()->isLivePlayEnabled());
    if (palette) {
        QVERIFY(palette->livePlayCheckBox()->isChecked());
        QVERIFY(palette->isClosingAllowed());
    }
    // One full DMX universe of 512 channels. The list holds a bare pointer into the array, so the
    // array has to stay alive and unresized until the frame is written.
    QByteArray frame(512, char(0x5A));
    QList<char*> buffers{frame.data()};
    QVERIFY(active->writeLivePlayFrame(buffers));
    // A lookup queued behind the frame on the link comes back once it went.
    unsigned long length = 0;
    QVERIFY(!qobject_cast<Os3Controller*>(active)->fileExists(QStringLiteral("NONE.XXX"), length));
    QVERIFY(player.requests(LivePlayCommand).size() >= 2);
    // Taken down in order of use: the connection, then the editor, then the window, all before the
    // emulated players leave scope at the end of the function.
    active->closeConnection();
    palette.reset();
    m_window.reset();
}

void TestQuillon::clickFileMenuEntry(const QString& text)
{
    QMenu* file = menuTitled(*m_window, "&File");
    QVERIFY(file);
    QAction* entry = fileAction(text);
    // A disabled entry would swallow the click and leave the menu open, so it is ruled out first,
    // with the entry's text as the message.
    QVERIFY2(entry && entry->isEnabled(), qPrintable(text));
    // Each rectangle comes from the widget that receives the click, so its centre is already in
    // the right coordinates. The menu has to be exposed before an entry in it can be clicked.
    QTest::mouseClick(m_window->menuBar(), Qt::LeftButton, {},
                      m_window->menuBar()->actionGeometry(file->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(file));
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(entry).center());
    QTRY_VERIFY(!file->isVisible());
}

void TestQuillon::controllerImagesFromTheFileMenu()
{
    Os3Players players(m_bus);
    players.add(0xFD220001);
    ScriptedPrompts prompts;
    QTemporaryDir disk;
    startWindow();
    Quillon& w = *m_window;
    // A show that draws something: an effect on a group over a fixture.
    MapWidget* map = w.mapWidget();
    QVERIFY(map->fixtureLayer()->createAddFixtureCommand(nullptr, 1, -1, -1)->execute());
    Group* all = GroupListModel::Instance()->addNewGroup(*map, "All");
    // From -5000 the group reaches to 5000 in both directions, so it covers the fixture wherever
    // the add command placed it.
    all->setX(-5000);
    all->setY(-5000);
    all->setWidth(10000);
    all->setHeight(10000);
    Show* show = ShowModel::Instance()->listShows().value(0);
    QVERIFY(show);
    // The name decides the file name in the image: "Dusk" is looked for below as DUSK.SHO.
    show->setName(QStringLiteral("Dusk"));
    QVERIFY(show->addEffect(0, 0, 40, 0, true, false));

    // The player found and connected on the controller page.
    ConfigurationWidget* page = configurationPage();
    auto* menu = page->findChild<QComboBox*>(QStringLiteral("controllerMenu"));
    QTRY_COMPARE_WITH_TIMEOUT(menu->itemText(0), QStringLiteral("Ostrel 3 (SN: FD220001)"), ArrivesMs);
    QTest::keyClick(&w, Qt::Key_6, Qt::ControlModifier);
    QVERIFY(page->isVisible());
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("connectButton")), Qt::LeftButton);
    Controller* player = ControllerModel::Instance()->activeController();
    QVERIFY(qobject_cast<Os3Controller*>(player) && player->isConnected());
    prompts.calls.clear();

    // The folder chosen; "Output directory ... doesn't exist. Create it?"
    prompts.answerText(disk.path());
    prompts.answerButton(QMessageBox::Yes);
    clickFileMenuEntry(QStringLiteral("Save Controller &Image..."));
    const QString image = disk.filePath(QStringLiteral("OSTREL3"));
    // The question about the folder is recorded too, so the list is narrowed to the success boxes
    // before it is compared.
    QCOMPARE(prompts.messageBoxes().filter(QStringLiteral("Success|")),
             QStringList{"Lumaplot 3 Success|The controller image was successfully written!\n\nYou can now copy \""
                         + image + "\" to your controller's memory card."});
    const QStringList files = QDir(image).entryList(QDir::Files);
    QVERIFY2(files.contains(QStringLiteral("DUSK.SHO")), qPrintable(files.join(',')));

    prompts.calls.clear();
    // Loading takes the image folder itself, where saving took the folder that holds it. No
    // question comes up this time, so the whole list of boxes is compared without a filter.
    prompts.answerText(image);
    clickFileMenuEntry(QStringLiteral("&Load Controller Image..."));
    QCOMPARE(prompts.messageBoxes(), QStringList{"Lumaplot 3 Success|The controller image was successfully read!"});
    player->closeConnection();
    m_window.reset();
}

// The .moc file has to be included after it, because the classes with Q_OBJECT are defined in this
// source file and not in a header.
LP_TEST_MAIN(TestQuillon)
#include "tst_quillon.moc"
