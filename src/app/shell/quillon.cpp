/*
 * Builds the main window and joins its parts: the map in the centre, the layer tabs above it, the
 * timelines, picker and properties docks, and the tool bar. The constructor makes these in
 * dependency order, then restores the stored layout, starts a fresh project and clears the undo
 * history. The active layer and the selected tab follow each other through signals, with guards
 * that stop the echo. Layout and picker choices are kept in the settings between runs. Closing
 * runs in two stages: closeEvent() may still be cancelled and then stores the layout and
 * disconnects the players, while the destructor tears down the map before the controllers.
 */
#include "quillon.h"

#include "aboutdialog.h"
#include "mrulist.h"
#include "onlinehelpclient.h"
#include "preferences.h"
#include "productinfo.h"
#include "splashscreen.h"
#include "storedbool.h"
#include "updatechecker.h"
#include "widgetutils.h"

#include "colorlib/paletteeditor.h"
#include "colorlib/projectswatchcommands.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllertype.h"
#include "controllers/projectslots.h"
#include "map/addresslayer.h"
#include "map/backgroundlayer.h"
#include "map/effectlayer.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapitemtreeview.h"
#include "map/mapwidget.h"
#include "map/mapwidgetselector.h"
#include "map/mapwidgettoolbar.h"
#include "player3/os3link.h"
#include "player3/visualizerclient.h"
#include "project/project.h"
#include "project/svglibrary.h"
#include "script/scriptinterpreter.h"
#include "selection/propertytablewidget.h"
#include "selection/selectionmanager.h"
#include "shows/show.h"
#include "shows/showchooserwidget.h"
#include "shows/showmodel.h"
#include "shows/timelinewidget.h"
#include "undo/command.h"
#include "undo/macrocommand.h"
#include "undo/undomanager.h"
#include "zqcommon/apppaths.h"
#include "zqcolor/huelockprofilefactory.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/colorthumbnail.h"
#include "zqwidgets/filterbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

Quillon* Quillon::s_Quillon = nullptr;
QWidget* Quillon::s_mainWidget = nullptr;
// A project path waiting to be opened; processCommandLineArgs() takes it out and leaves this
// empty.
QString Quillon::s_macLaunchProjectStr;
// Becomes true at the end of processCommandLineArgs(), after a waiting project has been opened,
// not at the end of the constructor.
bool Quillon::s_appIsInitialized = false;

namespace {

const char* const kWindowGeometryKey = "windowGeometry";
const char* const kPickerManuallyClosedKey = "pickerManuallyClosed";
// The position in this table is the tab index, so it must keep the order of the tabs. Both
// lookups, layerForTab() and tabForLayer(), read it.
constexpr LayerType kTabLayers[] = {FixtureLayerType,    AddressLayerType,    GroupLayerType,
                                    EffectLayerType,     BackgroundLayerType, ConfigurationLayerType};
// Must equal the position of ConfigurationLayerType in kTabLayers; the picker dock is kept closed
// on this tab.
constexpr int kConfigurationTab = 5;
// What the program's end grants the players' devices to close.
constexpr int kPlayerExitWaitMs = 2000;

// The two networks are set as a pair, so the visualizer client gets either both of them or its own
// defaults.
struct VisualizerNetworks
{
    CITPClient::Network citp;
    WYSVisClient::Network multicast;
};
// A function-local static is made on first use, so the networks can be set before any window
// exists. An empty optional means that nobody chose any.
std::optional<VisualizerNetworks>& visualizerNetworks()
{
    static std::optional<VisualizerNetworks> networks;
    return networks;
}

// The object name is the key under which saveState() and restoreState() know the dock. A changed
// name makes a stored layout lose that dock's place. The dock takes ownership of the widget.
QDockWidget* makeDock(QMainWindow* window, const QString& title, const char* name, Qt::DockWidgetAreas areas,
                      QWidget* widget)
{
    auto* dock = new QDockWidget(title, window);
    dock->setObjectName(QString::fromLatin1(name));
    dock->setAllowedAreas(areas);
    dock->setWidget(widget);
    return dock;
}

} // namespace

// Has to be called before the window is constructed: the constructor reads the pair once, when it
// initializes the visualizer client, and later calls do not reach that client.
void Quillon::setVisualizerNetworks(const CITPClient::Network& citp, const WYSVisClient::Network& multicast)
{
    visualizerNetworks() = VisualizerNetworks{citp, multicast};
}

// The order of the steps matters throughout. The map comes before the tool bar, scroll area and
// show model that receive it, the docks and the tool bar before restoreState(), and the named
// children before connectSlotsByName().
Quillon::Quillon(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    // Set before any child is made, so code that runs during construction can already reach the
    // window through the static pointer.
    s_Quillon = this;

    // A default-constructed QSettings finds its store by the organization and application names,
    // so they are set before the first settings access below. With other names the stored layout
    // would not be found.
    QCoreApplication::setOrganizationName(ProductInfo::organizationName());
    // Also the domain whose https pages an update may send the user to: a
    // reserved name until the maker's real one is filled in.
    QCoreApplication::setOrganizationDomain(QStringLiteral("tavrin.example"));
    QCoreApplication::setApplicationName(ProductInfo::applicationName());

    setMinimumSize(795, 540);
    ZqColorLibrary::Instance()->setThumbnailGenerator(&ZqColorPickerLib::ColorThumbnail::iconFromColor);
    // The project's swatches are edited in undo steps, as the rest of the project.
    ProjectSwatchCommands::install();
    // The property table's colour and palette cells open the palette editor.
    PaletteEditor::registerPropertyEditorMaker();

    // A copy of the application palette with grey panels. All three colour groups are set, so the
    // panels keep their shade when the window loses focus or is disabled. The timelines dock gets
    // the same palette further down.
    QPalette grey = QApplication::palette();
    const QColor panel = QColor::fromRgbF(0.65f, 0.65f, 0.65f, 1.0f);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        grey.setColor(group, QPalette::Window, panel);
        grey.setColor(group, QPalette::Dark, panel);
    }
    setPalette(grey);

    // Qt then also looks for its plugins in the program's own folder.
    QCoreApplication::addLibraryPath(ZqCommonUtils::AppPaths::applicationDir());
    // With no hold time, a drag no longer depends on how long the button has been down.
    QApplication::setStartDragTime(0);

    m_recentFiles = new MRUList(this, QStringLiteral("RecentProjects"), 10);
    connect(m_recentFiles, &MRUList::updated, this, &Quillon::updateRecentFilesMenu);

    setApplicationCaption();

    // Both players are created up front, but just the Os3 one is made active. A failed creation
    // gives null and is passed over, so the window still opens without that player.
    ControllerModel* controllers = ControllerModel::Instance();
    if (Controller* player = controllers->createController(ControllerType::Os3))
        controllers->setActiveController(player->uid());
    if (Controller* usbPlayer = controllers->createController(ControllerType::Brisel))
        usbPlayer->setConnectable(false);

    m_mapWidget = new MapWidget(this);
    m_mapWidget->setObjectName(QStringLiteral("mapWidget"));
    m_mapWidget->setMouseTracking(true);
    connect(m_mapWidget, &MapWidget::activeLayerChanged, this, &Quillon::handleActiveLayerChanged);
    connect(controllers, &ControllerModel::startRendering, m_mapWidget, &MapWidget::handleStartRendering);
    connect(controllers, &ControllerModel::finishRendering, m_mapWidget, &MapWidget::handleFinishRendering);

    m_layerSelector = new MapWidgetSelector(this);
    m_layerSelector->setObjectName(QStringLiteral("mapWidgetSelector"));

    // The element picker: the filter box above the tree of things to add.
    auto* pickerFrame = new QFrame(this);
    m_pickerView = new MapItemTreeView(pickerFrame);
    connect(m_pickerView, &MapItemTreeView::doubleClickedOnWidget, this, &Quillon::handleDoubleClickedOnWidget);
    // The picker follows the tabs through this connection. It is also loaded directly for tab 0
    // below, so its first content does not depend on activateTab() reporting a change.
    connect(m_layerSelector, &MapWidgetSelector::currentChanged, m_pickerView, &MapItemTreeView::handleLayerChanged);
    m_layerSelector->activateTab(0);
    m_pickerView->handleLayerChanged(0);
    m_filterBox = new ZqWidgetsLib::FilterBox(pickerFrame);
    // The text travels both ways between the filter box and the tree. This does not loop, because
    // QLineEdit emits textChanged only when the text really differs.
    connect(m_filterBox, &QLineEdit::textChanged, m_pickerView, &MapItemTreeView::handleFilterChanged);
    connect(m_pickerView, &MapItemTreeView::filterText, m_filterBox, &QLineEdit::setText);
    auto* pickerLayout = new QVBoxLayout(pickerFrame);
    pickerLayout->addWidget(m_filterBox);
    pickerLayout->addWidget(m_pickerView);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(1);

    // Needs m_mapWidget, whose layers it connects to, and must come before restoreState(), which
    // can place only tool bars that exist.
    createMapWidgetToolBar();

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setWidget(m_mapWidget);
    m_mapWidget->setScrollArea(m_scrollArea);
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(m_layerSelector);
    centralLayout->addWidget(m_scrollArea);
    setCentralWidget(central);

    // The map is handed over through a static call before Instance() is asked for the model, so
    // whatever is built there can already find it.
    ShowModel::setMapWidget(m_mapWidget);
    m_showModel = ShowModel::Instance();
    // The first show is made before modelUpdated is connected, so creating it does not run
    // handleShowModelUpdated().
    if (Show* show = m_showModel->createNewShow(*m_mapWidget))
        m_showModel->setShowActive(show->uid());
    connect(this, &Quillon::reloadFavoriteColors, m_showModel, &ShowModel::reloadFavoriteColors);
    connect(m_showModel, &ShowModel::modelUpdated, this, &Quillon::handleShowModelUpdated);

    ShowChooserWidget* timelines = ShowChooserWidget::Instance();
    timelines->setObjectName(QStringLiteral("showChooserWidget"));
    timelines->setContentsMargins(5, 5, 5, 5);
    m_timelinesDock = makeDock(this, tr("Timelines"), "Timelines_dock", Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea,
                               timelines);
    m_timelinesDock->setPalette(grey);
    addDockWidget(Qt::BottomDockWidgetArea, m_timelinesDock);
    connectTimelines(timelines);

    m_pickerDock = makeDock(this, tr("Element Picker"), "picker_dock", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
                            pickerFrame);
    addDockWidget(Qt::RightDockWidgetArea, m_pickerDock);
    connect(m_pickerDock, &QDockWidget::visibilityChanged, this, &Quillon::handlePickerVisibilityChanged);

    m_propertiesDock = makeDock(this, tr("Properties"), "Properties_dock",
                                Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, PropertyTableWidget::Instance());
    addDockWidget(Qt::LeftDockWidgetArea, m_propertiesDock);

    createMenus();
    updateRecentFilesMenu();

    // A damaged stored layout is refused by Qt as a whole and leaves the default one.
    restoreState(Preferences::Instance()->windowState());
    // Geometry is stored apart from the dock layout: saveState() holds the docks and tool bars,
    // saveGeometry() the window's own place and size. Without a stored value the window keeps its
    // default placement.
    QSettings settings;
    if (settings.contains(QLatin1String(kWindowGeometryKey)))
        restoreGeometry(settings.value(QLatin1String(kWindowGeometryKey)).toByteArray());

    // The restored layout may have the picker hidden; it is shown again for the first tab.
    m_pickerDock->show();

    bool moved = false;
    for (QWidget* window : {static_cast<QWidget*>(m_timelinesDock), static_cast<QWidget*>(m_propertiesDock),
                            static_cast<QWidget*>(m_mapToolBar)}) {
        // Only a floating dock or tool bar is a window of its own.
        if (window->isWindow())
            moved = WidgetUtils::ensureWindowIsOnDesktop(window) || moved;
    }
    // setWindowState() writes the whole set of preferences, so it is called only when a window was
    // really moved.
    if (moved)
        Preferences::Instance()->setWindowState(saveState());

    Preferences::Instance()->updateLastCheckedOnLabel();

    // What every project uses, made before there is one (see ProjectSlots::create).
    ProjectSlots::create();
    HuelockProfileFactory::instance();
    // The project gets its window and map before clear() and createDefaultConfiguration() run. The
    // change count is reset last, so the default configuration does not count as an unsaved
    // change.
    Project* project = Project::Instance();
    project->setMainWindow(this);
    project->setMapWidget(m_mapWidget);
    project->clear(false);
    project->createDefaultConfiguration(false);
    project->resetChangeCount();
    activateFirstShowIfNone();

    // Binds slots named on_<object>_<signal> to children by object name, as
    // on_mapWidgetSelector_currentChanged. It sees only children that exist by now, and renaming
    // an object or slot breaks the link without a compile error.
    QMetaObject::connectSlotsByName(this);

    // Making a layer active goes through a command, so the undo history is cleared afterwards.
    // Otherwise the first undo could take back a step of the window's own setup.
    makeLayerActive(FixtureLayerType);
    selectTab(0);

    UndoManager::Instance()->clear();

    VisualizerClient* visualizer = VisualizerClient::Instance();
    const QStringList outputs{QStringLiteral("Output 1"), QStringLiteral("Output 2")};
    if (visualizerNetworks())
        visualizer->initialize(ProductInfo::applicationName(), outputs, visualizerNetworks()->citp,
                               visualizerNetworks()->multicast);
    else
        visualizer->initialize(ProductInfo::applicationName(), outputs);
    // The starting value is passed on by hand, since prefsChanged reports later changes only.
    visualizer->setEnabled(Preferences::Instance()->sendDMXToVisualizer());
    connect(Preferences::Instance(), &Preferences::prefsChanged, this, &Quillon::handlePrefsChanged);

    checkForUpdate();
    setAcceptDrops(true);
    // A project file dropped on the Patch page opens as one dropped on the window.
    if (AddressLayer* address = m_mapWidget->addressLayer())
        connect(address, &AddressLayer::projectFileDropped, this, &Quillon::offerToSaveAndOpenProject);
    setUpScriptConsole();
}

Quillon::~Quillon()
{
    // Hiding the window on the way out hides the docks: that is no choice of the user's.
    disconnect(m_pickerDock, nullptr, this, nullptr);
    // The layers let go of their fixtures' ports before the controllers go.
    delete takeCentralWidget();
    // Methods such as livePreviewColor() test this pointer; null tells them that the map has gone
    // with the central widget.
    m_mapWidget = nullptr;
    ControllerModel::cleanup();
    // The players' devices close, and their links end, on threads of their
    // own: the program waits for them here, a while at most.
    Os3Link::waitForRetired(kPlayerExitWaitMs);
    SvgLibrary::cleanup();
    ZqColorLibrary::cleanup();
    // The statics are cleared only when they still point here, so a window's end cannot wipe out a
    // pointer to another one.
    if (s_Quillon == this)
        s_Quillon = nullptr;
    if (s_mainWidget == this)
        s_mainWidget = nullptr;
}

void Quillon::processCommandLineArgs()
{
    // The project is still the fresh one: nothing to ask. A request that
    // arrives while this one opens is stored, not opened.
    const QString launch = std::exchange(s_macLaunchProjectStr, QString());
    if (!launch.isEmpty())
        openProject(launch);
    // Set even when no project was waiting. It comes after openProject(), so the flag stays false
    // while the launch project loads.
    s_appIsInitialized = true;
}

void Quillon::startSplashTimer(SplashScreen* splash)
{
    m_splash = splash;
    // The window is the timer's context object: if it is destroyed within the second, killSplash()
    // is not called.
    QTimer::singleShot(1000, this, &Quillon::killSplash);
}

void Quillon::killSplash()
{
    if (m_splash)
        m_splash->finish(this);
}

// Qt shows the "[*]" as an asterisk while the window is marked modified and hides it otherwise. A
// new project gives "Untitled.proj - Lumaplot 3 Release 2.6.2 [Build 20190326-196]".
void Quillon::setApplicationCaption()
{
    setWindowTitle(tr("%1[*] - %2 Release %3 [Build %4-%5]")
                       .arg(getProjectDisplayName(), ProductInfo::applicationName(), ProductInfo::version())
                       .arg(ProductInfo::buildDate)
                       .arg(ProductInfo::buildNumber()));
}

// An empty file name means the project has no file yet. Otherwise only the last part of the path
// is shown, so "/shows/a.proj" becomes "a.proj".
QString Quillon::getProjectDisplayName() const
{
    if (m_currentProjectFilename.isEmpty())
        return tr("Untitled.proj");
    return QFileInfo(m_currentProjectFilename).fileName();
}

// Index 2 gives GroupLayerType; -1 and 6 are both out of range and give NoLayer, which callers
// take as "do nothing".
LayerType Quillon::layerForTab(int index)
{
    if (index < 0 || index >= int(std::size(kTabLayers)))
        return NoLayer;
    return kTabLayers[index];
}

// The inverse of layerForTab(): EffectLayerType gives 3. A layer without a tab, NoLayer included,
// gives -1.
int Quillon::tabForLayer(LayerType layer)
{
    for (int i = 0; i < int(std::size(kTabLayers)); ++i) {
        if (kTabLayers[i] == layer)
            return i;
    }
    return -1;
}

// Changes the layer through a command, so the user can undo it. The test for an unchanged layer
// also ends the echo: the map's activeLayerChanged leads back here through
// handleActiveLayerChanged(), and that second call returns at once.
void Quillon::makeLayerActive(LayerType layer)
{
    // No undo step that would change nothing.
    if (!m_mapWidget || layer == NoLayer || m_mapWidget->activeLayer() == layer)
        return;
    Command* command = m_mapWidget->createSetActiveLayerCommand(this, layer);
    // A command that failed still belongs to this method and is deleted. After a success it must
    // not be touched here, since the undo history may need it.
    if (!command->execute())
        delete command;
}

void Quillon::selectTab(int index)
{
    m_layerSelector->activateTab(index);
}

// The layer goes first: when the tab change is then reported to
// on_mapWidgetSelector_currentChanged(), its own makeLayerActive() finds nothing left to do.
void Quillon::activateLayerAndTab(LayerType layer)
{
    makeLayerActive(layer);
    selectTab(tabForLayer(layer));
}

void Quillon::activateFixtureLayer() { activateLayerAndTab(FixtureLayerType); }
void Quillon::activateAddressLayer() { activateLayerAndTab(AddressLayerType); }
void Quillon::activateGroupLayer() { activateLayerAndTab(GroupLayerType); }
void Quillon::activateEffectLayer() { activateLayerAndTab(EffectLayerType); }
void Quillon::activateBackgroundLayer() { activateLayerAndTab(BackgroundLayerType); }
void Quillon::activateConfigLayer() { activateLayerAndTab(ConfigurationLayerType); }

void Quillon::on_mapWidgetSelector_currentChanged(int index)
{
    // Read before anything is switched, because showing or closing the dock below can make
    // handlePickerVisibilityChanged() write this same key.
    const bool manuallyClosed = storedBool(QSettings().value(QLatin1String(kPickerManuallyClosedKey), false));
    const LayerType layer = layerForTab(index);
    if (layer == NoLayer)
        return;
    makeLayerActive(layer);
    // The tab must be current before the picker is closed. handlePickerVisibilityChanged() asks
    // for the active tab, and on the configuration tab it returns without recording the close as
    // the user's choice.
    selectTab(index);
    if (index == kConfigurationTab)
        m_pickerDock->close();
    else if (!manuallyClosed)
        m_pickerDock->show();
}

void Quillon::handleActiveLayerChanged(LayerType layer)
{
    // The effect layer is the one layer that leaves playback running; going to any other stops it.
    if (layer == EffectLayerType) {
        activateLayerAndTab(EffectLayerType);
        return;
    }
    // Sent before the tab lookup, so playback also stops for a layer that has no tab.
    // connectTimelines() links this signal to the timelines.
    emit stopShowPlayback();
    if (tabForLayer(layer) < 0)
        return;
    activateLayerAndTab(layer);
}

// Tells the user's own opening and closing of the picker from what the program does, and remembers
// only the former for on_mapWidgetSelector_currentChanged().
void Quillon::handlePickerVisibilityChanged(bool visible)
{
    const int tab = m_layerSelector->activeTab();
    if (tab == kConfigurationTab) {
        // Closes a picker that was opened on the configuration tab, for instance from a menu. The
        // close calls this slot again, which then finds the dock hidden and stops.
        if (m_pickerDock->isVisible())
            m_pickerDock->close();
        return;
    }
    // Only tabs 0 to 4 have a picker choice to remember; -1 stands for no tab at all.
    if (tab < 0 || tab > 4)
        return;
    // Hiding the whole window hides the dock too; that is no choice of the user's.
    if (!visible && !isVisible())
        return;
    // Written in both directions, so opening the picker again clears an earlier manual close.
    QSettings().setValue(QLatin1String(kPickerManuallyClosedKey), !visible);
}

// Runs from the constructor and again from resetViews(), which deletes the old bar. Every
// connection of the bar belongs in here, or it would be lost with the first replacement.
void Quillon::createMapWidgetToolBar()
{
    m_mapToolBar = new MapWidgetToolBar(this, "Toolbar", m_mapWidget);
    // saveState() knows the tool bar by this name, so a replacement bar keeps the same one.
    m_mapToolBar->setObjectName(QStringLiteral("mapWidgetToolbar"));
    MapWidgetToolBar* bar = m_mapToolBar;
    MapWidget* map = m_mapWidget;
    connect(bar, &MapWidgetToolBar::pointerToggled, map, &MapWidget::handlePointerToggled);
    connect(bar, &MapWidgetToolBar::zoomInToggled, map, &MapWidget::handleZoomInToggled);
    connect(bar, &MapWidgetToolBar::zoomOutToggled, map, &MapWidget::handleZoomOutToggled);
    connect(bar, &MapWidgetToolBar::zoomToFitTriggered, this, &Quillon::zoomToFit);
    connect(bar, &MapWidgetToolBar::dragLayerToggled, map, &MapWidget::handleDragLayerToggled);
    if (GroupLayer* groups = map->groupLayer()) {
        connect(bar, &MapWidgetToolBar::editPointsToggled, groups, &GroupLayer::handleEditPointsToggled);
        connect(bar, &MapWidgetToolBar::penModeToggled, groups, &GroupLayer::handlePenModeToggled);
        connect(bar, &MapWidgetToolBar::changeNodeOrderToggled, groups, &GroupLayer::handleChangeNodeOrderToggled);
        connect(bar, &MapWidgetToolBar::excludeNodesToggled, groups, &GroupLayer::handleExcludeNodesToggled);
        connect(groups, &GroupLayer::clickPointerButton, bar, &MapWidgetToolBar::setPointerWidgetChecked);
    }
    if (AddressLayer* address = map->addressLayer())
        connect(bar, &MapWidgetToolBar::nodeSelectionToggled, address, &AddressLayer::nodeSelectionToggled);
    if (FixtureLayer* fixtures = map->fixtureLayer()) {
        // The node order button is connected to the group layer above as well; here the fixture
        // layer takes the same signal as its switch for editing DMX addresses.
        connect(bar, &MapWidgetToolBar::changeNodeOrderToggled, fixtures,
                &FixtureLayer::handleEditDMXAddressesToggled);
        connect(bar, &MapWidgetToolBar::cloneFixturesToggled, fixtures, &FixtureLayer::handleCloneFixturesToggled);
    }
    // These two run the other way, from the map to the bar, and keep its position and zoom
    // displays current.
    connect(map, &MapWidget::mouseMoved, bar, &MapWidgetToolBar::handlePositionChanged);
    connect(map, &MapWidget::scaleChanged, bar, &MapWidgetToolBar::handleZoomChanged);
    connect(bar, &MapWidgetToolBar::newProject, this, &Quillon::handleNewProjectAction);
    connect(bar, &MapWidgetToolBar::saveProject, this, &Quillon::handleSaveProjectAction);
    connect(bar, &MapWidgetToolBar::openProject, this, &Quillon::handleOpenProjectAction);
    addToolBar(Qt::TopToolBarArea, bar);
}

void Quillon::zoomToFit()
{
    m_mapWidget->zoomToFit();
}

// Docks can be put back with setFloating(), but QToolBar has no such call. A floating tool bar is
// therefore deleted and made anew in the top area; one that is docked is left alone.
void Quillon::resetViews()
{
    for (QDockWidget* dock : {m_propertiesDock, m_timelinesDock, m_pickerDock})
        dock->setFloating(false);
    if (!m_mapToolBar->isFloating())
        return;
    // Kept for the comparison below only. The action belongs to the old bar and is destroyed with
    // it, so this pointer must not be followed after the delete.
    QAction* oldToggle = m_mapToolBar->toggleViewAction();
    removeToolBar(m_mapToolBar);
    delete m_mapToolBar;
    createMapWidgetToolBar();
    m_mapToolBar->show();
    if (m_viewMenu && !m_viewMenu->actions().contains(oldToggle)) {
        // The View menu lists the new tool bar where the old one was.
        const QList<QAction*> entries = m_viewMenu->actions();
        // The new entry goes before the first separator. If the menu has none, this stays null and
        // insertAction() adds the entry at the end.
        QAction* before = nullptr;
        for (QAction* entry : entries) {
            if (entry->isSeparator()) {
                before = entry;
                break;
            }
        }
        m_viewMenu->insertAction(before, m_mapToolBar->toggleViewAction());
    }
    // Sets the current layer again, directly on the map. makeLayerActive() would return at once
    // because the layer is unchanged, and a command here would leave an undo step.
    m_mapWidget->setActiveLayer(m_mapWidget->activeLayer());
}

void Quillon::handleShowModelUpdated()
{
    // The shows the user sees: a deleted show (kept for undo) has no file to list.
    const QList<Show*> shows = m_showModel->listShows();
    // Each controller gets the list, not just the active one, so a later switch of controller
    // finds it up to date.
    for (Controller* controller : ControllerModel::Instance()->listControllers())
        controller->setProjectShows(shows);
}

// prefsChanged does not say which preference changed, so the current value is passed on every
// time.
void Quillon::handlePrefsChanged()
{
    VisualizerClient::Instance()->setEnabled(Preferences::Instance()->sendDMXToVisualizer());
}

// Wraps the change in a macro command so that undo shows it under one description. The error text
// is read before the failed macro is deleted.
void Quillon::on_controllerToolbar_userSelectedController(const QString& uid)
{
    auto* macro = new MacroCommand(this, true);
    macro->setDescription(tr("Change the Active Controller"));
    macro->addCommand(ControllerModel::Instance()->createSetActiveControllerCommand(macro, uid));
    if (!macro->execute()) {
        qDebug() << "Quillon: could not make controller" << uid << "active:" << macro->getLastError();
        delete macro;
        return;
    }
    m_mapWidget->update();
}

void Quillon::connectTimelines(ShowChooserWidget* timelines)
{
    MapWidget* map = m_mapWidget;
    connect(timelines, &ShowChooserWidget::timelineClicked, map, &MapWidget::enterEffectEditingMode);
    connect(timelines, &ShowChooserWidget::timelineRowClicked, map, &MapWidget::handleTimelineRowClicked);
    connect(map, &MapWidget::groupActivated, timelines, &ShowChooserWidget::groupActivated);
    // Live play is a round trip: the button's request goes to the controller model, and the button
    // is then set from livePlayEnabled, so it shows the state the model reports.
    ControllerModel* controllers = ControllerModel::Instance();
    // A click whose connect joined one under way turns live play on once
    // that connect has ended.
    connect(timelines, &ShowChooserWidget::livePlayToggled, controllers,
            [map, controllers] { map->afterConnecting(controllers, [controllers] { controllers->toggleLivePlay(); }); });
    connect(controllers, &ControllerModel::livePlayEnabled, timelines, &ShowChooserWidget::setLivePlayEnabled);
    connect(timelines, &ShowChooserWidget::connectToController, map, &MapWidget::connectToActiveController);
    connect(this, &Quillon::stopShowPlayback, timelines, &ShowChooserWidget::stopShowPlayback);
    // Working on effects means working on the timeline: it takes the keys.
    if (EffectLayer* effects = map->effectLayer())
        connect(effects, &EffectLayer::timelineFocusRequested, timelines,
                [timelines] { timelines->timelineWidget()->takeFocus(); });
}

// Leaves an active show as it is and does nothing when there are no shows. The constructor calls
// it after the project has been cleared, which may leave no show active.
void Quillon::activateFirstShowIfNone()
{
    if (!m_showModel->activeShow() && !m_showModel->shows().isEmpty())
        m_showModel->setShowActive(m_showModel->shows().first()->uid());
}

void Quillon::checkForUpdate()
{
    // The checker is made once and used again by later calls. Qt::UniqueConnection below keeps a
    // repeated call from resetting the label twice for one signal.
    if (!m_updateChecker)
        m_updateChecker = new UpdateChecker(this);
    connect(m_updateChecker, &UpdateChecker::updateLabelShouldReset, Preferences::Instance(),
            &Preferences::resetUpdateLabel, Qt::UniqueConnection);
    m_updateChecker->setUpForThisProgram();
    // Set before the check begins, so a failure in this unasked check does not trouble the user.
    m_updateChecker->setReportFailures(false);
    m_updateChecker->checkForUpdateIfNecessary();
}

void Quillon::connectToActiveController()
{
    // The map is null once the destructor has deleted the central widget; a late call is then
    // dropped.
    if (m_mapWidget)
        m_mapWidget->connectToActiveController();
}

void Quillon::livePreviewColor(const ZqColor& inColor)
{
    if (m_mapWidget)
        m_mapWidget->livePreviewColor(inColor);
}

void Quillon::showOnlineHelp()
{
    OnlineHelpClient::Instance()->showHelp();
}

void Quillon::showKeyboardShortcuts()
{
    OnlineHelpClient::Instance()->showKeyboardShortcuts();
}

void Quillon::showTutorial()
{
    OnlineHelpClient::Instance()->showTutorial();
}

void Quillon::showAboutDialog()
{
    AboutDialog::doShow(this);
}

// The save question comes first, because everything after it is hard to take back. On a cancel the
// event is ignored and the window stays open, with settings and players untouched.
void Quillon::closeEvent(QCloseEvent* event)
{
    bool cancelled = false;
    offerToSaveIfNeeded(cancelled);
    if (cancelled) {
        event->ignore();
        return;
    }
    // Taken while the docks are still on screen, so the stored layout is the one the user saw. The
    // constructor reads both values back at the next start.
    Preferences::Instance()->setWindowState(saveState());
    QSettings().setValue(QLatin1String(kWindowGeometryKey), saveGeometry());
    // Set before the script and the players are stopped, so selection code reached from those
    // steps can already tell that the program is closing.
    SelectionManager::Instance()->setClosing(true);
    // A script still running would keep the program from ending.
    if (m_scriptInterpreter)
        m_scriptInterpreter->stop();
    // The players are let go now, while every window that hears of it still
    // stands: once the window goes, nothing may wait on a device any more.
    ControllerModel::Instance()->disconnectAllForExit();
    event->accept();
}
