#pragma once

#include "map/layertype.h"
#include "player3/citpclient.h"
#include "player3/wysvisclient.h"
#include "zqcolor/zqcolor.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

class Command;
class Effect;
class Fixture;
class Group;
class MapItemTreeView;
class MapWidget;
class MapWidgetSelector;
class MapWidgetToolBar;
class MRUList;
class QAction;
class QDialog;
class QDockWidget;
class QJSEngine;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QMimeData;
class QScrollArea;
class ShowChooserWidget;
class ScriptInterpreter;
class ShowModel;
class SplashScreen;
class UpdateChecker;

namespace ZqWidgetsLib {
class FilterBox;
}

// Takes the keyboard focus from a focused combo box, spin box, line edit or
// effect property editor (not from the map's node address editor), so that
// an edit in progress is committed before the document changes.
void clearFocusWidget();

// The program's one main window: the map with its page tabs, the Timelines,
// Element Picker and Properties docks, the map tool bar and the menus. It
// keeps the page tabs, the map's active layer and the picker's visibility in
// step, shows the project's name in its title and stores its layout on
// closing.
class Quillon : public QMainWindow
{
    Q_OBJECT
public:
    explicit Quillon(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Quillon() override;

    // The one main window while it exists.
    static Quillon* instance() { return s_Quillon; }
    // The parent window of other areas' editors and dialogs.
    static void setMainWidget(QWidget* widget) { s_mainWidget = widget; }
    static QWidget* mainWidget() { return s_mainWidget; }
    // A project handed over by the desktop before start-up finished.
    static QString launchProject() { return s_macLaunchProjectStr; }
    static void setLaunchProject(const QString& path) { s_macLaunchProjectStr = path; }
    static bool appIsInitialized() { return s_appIsInitialized; }

    // Opens the project handed over during start-up, if any, and marks
    // start-up finished.
    void processCommandLineArgs();
    // Remembers the splash screen and closes it over the window after a second.
    void startSplashTimer(SplashScreen* splash);

    void setApplicationCaption();
    QString getProjectDisplayName() const;
    bool isLoadingProject() const { return m_loadingProject; }
    // The file the project was last opened from or saved to; empty when untitled.
    QString currentProjectFilename() const { return m_currentProjectFilename; }

    // Project files. Every failure is shown to the user where it happens; the
    // process's current folder is the file's folder only while it is read or
    // written.
    Q_INVOKABLE void openProject(const QString& filename);
    Q_INVOKABLE void offerToSaveAndOpenProject(const QString& filename);
    // The save question when the project has unsaved changes. Cancel, and a
    // Save that did not write the file, set cancelled.
    void offerToSaveIfNeeded(bool& cancelled);
    bool okToDiscardChanges();
    void doNewProject();
    void doSaveProjectAs(bool& cancelled);
    // Writes the project (".proj" added when missing); false after showing why not.
    bool saveProject(const QString& filename);
    void updateCurrentProjectFilename(const QString& filename);
    void doPrint();
    void importFixtureInfo(const QString& filename);
    void exportFixtureInfo(const QString& filename);

    // Tab index <-> map layer: tabs Fixtures, Patch, Groups, Effects,
    // Background, Configuration are layers 1, 2, 4, 3, 5, 6.
    static LayerType layerForTab(int index);
    static int tabForLayer(LayerType layer);

    void createMapWidgetToolBar();
    // The quiet start-up check, when the configured days have passed.
    void checkForUpdate();
    UpdateChecker* updateChecker() const { return m_updateChecker; }

    Q_INVOKABLE void connectToActiveController();
    Q_INVOKABLE void livePreviewColor(const ZqColor& inColor);

    // The script console exists only while the marker file "script.txt"
    // lies in the program's folder (its content is never read).
    static bool scriptConsoleEnabled();
    ScriptInterpreter* scriptInterpreter() const { return m_scriptInterpreter; }
    // The interpreter's engine; null without the console.
    QJSEngine* scriptEngine() const;
    // The console dialog once opened; it lives as long as the window.
    QDialog* scriptWindow() const { return m_scriptWindow; }
    QAction* scriptWindowAction() const { return m_scriptWindowAction; }

    // What scripts reach as "LP3". Each edit is one undoable command of the
    // window's; null when it did not happen.
    Fixture* createFixture(int fixtureType, double x, double y, int nodeType = -1, int curveType = -1);
    Group* createGroup(int groupType, double xCenter, double yCenter);
    // Adds the effect in the active show (with a row for the group when the
    // show has none); the new effect is then the only selected one.
    Effect* addEffectToGroup(const QString& groupUid, int type);
    // The last selected group in list order.
    Group* getActiveGroup();
    bool snapToGrid() const;
    void setSnapToGrid(bool on);

    // Read access for the rest of the program and for tests.
    MapWidget* mapWidget() const { return m_mapWidget; }
    MapWidgetSelector* layerSelector() const { return m_layerSelector; }
    MapItemTreeView* pickerView() const { return m_pickerView; }
    ZqWidgetsLib::FilterBox* filterBox() const { return m_filterBox; }
    MapWidgetToolBar* mapToolBar() const { return m_mapToolBar; }
    QDockWidget* timelinesDock() const { return m_timelinesDock; }
    QDockWidget* pickerDock() const { return m_pickerDock; }
    QDockWidget* propertiesDock() const { return m_propertiesDock; }
    QList<QAction*> recentFileActions() const { return m_recentFileActions; }
    MRUList* recentFiles() const { return m_recentFiles; }
    QAction* showAddressAction() const { return m_showAddressAction; }
    QAction* showProfileAction() const { return m_showProfileAction; }

    // Tests: the visualizer links bind here instead of the standard ports.
    static void setVisualizerNetworks(const CITPClient::Network& citp, const WYSVisClient::Network& multicast);

signals:
    void stopShowPlayback();
    void reloadFavoriteColors();

public slots:
    void activateFixtureLayer();
    void activateAddressLayer();
    void activateGroupLayer();
    void activateEffectLayer();
    void activateBackgroundLayer();
    void activateConfigLayer();
    void handleActiveLayerChanged(LayerType layer);
    void on_mapWidgetSelector_currentChanged(int index);
    void handlePickerVisibilityChanged(bool visible);
    void resetViews();
    void zoomToFit();
    void handleShowModelUpdated();
    void handlePrefsChanged();
    void on_controllerToolbar_userSelectedController(const QString& uid);
    void handleDoubleClickedOnWidget(const QMimeData& mimeData);

    void handleNewProjectAction();
    void handleOpenProjectAction();
    void handleSaveProjectAction();
    void handleSaveProjectAsAction();
    void handlePrintAction();
    void handleImportFixturesAction();
    void handleExportFixturesAction();

    void showOnlineHelp();
    void showKeyboardShortcuts();
    void showTutorial();
    void showAboutDialog();

    void updateRecentFilesMenu();
    void recentFileSelected();
    void alwaysShowFixtureAddressTriggered(bool value);
    void alwaysShowFixtureProfileTriggered(bool value);
    // The View toggles follow the preferences, whoever changed them.
    void updateViewToggles();

    void killSplash();

private slots:
    void openScriptWindow();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createMenus();
    void setUpScriptConsole();
    // Executes the command (its push flag decides about the undo stack);
    // deletes it and answers false when it failed.
    static bool runCommand(Command* command);
    // The Timelines panel's connections to the map and the controllers.
    void connectTimelines(ShowChooserWidget* timelines);
    void makeLayerActive(LayerType layer);
    void activateLayerAndTab(LayerType layer);
    void selectTab(int index);
    // The file dialog loop of Save As and Export: the chosen name, empty when
    // cancelled; asks before replacing a file the extension had to be added to.
    QString askForSaveName(const QString& title, const QString& proposedName, const QString& filter,
                           const QString& extension);
    void addFixturesFromList(const QString& text);
    // The show the map draws and effects go to, should nothing have picked one.
    void activateFirstShowIfNone();
    // After an open: one warning naming the fixtures whose nodes their port refused.
    void reportNodesOffTheirPort(const QString& filename);
    // After an open: one note when the file held characters no project file
    // may, which were left out.
    void reportDroppedCharacters(const QString& filename);

    static Quillon* s_Quillon;
    static QWidget* s_mainWidget;
    static QString s_macLaunchProjectStr;
    static bool s_appIsInitialized;

    QString m_currentProjectFilename;
    bool m_loadingProject = false;
    MapWidget* m_mapWidget = nullptr;
    MapWidgetSelector* m_layerSelector = nullptr;
    MapItemTreeView* m_pickerView = nullptr;
    ZqWidgetsLib::FilterBox* m_filterBox = nullptr;
    MapWidgetToolBar* m_mapToolBar = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QDockWidget* m_timelinesDock = nullptr;
    QDockWidget* m_pickerDock = nullptr;
    QDockWidget* m_propertiesDock = nullptr;
    ShowModel* m_showModel = nullptr;
    QMenu* m_viewMenu = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_importAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_showAddressAction = nullptr;
    QAction* m_showProfileAction = nullptr;
    MRUList* m_recentFiles = nullptr;
    QList<QAction*> m_recentFileActions;
    QPointer<SplashScreen> m_splash;
    UpdateChecker* m_updateChecker = nullptr;
    ScriptInterpreter* m_scriptInterpreter = nullptr;
    QDialog* m_scriptWindow = nullptr;
    QAction* m_scriptWindowAction = nullptr;
};
