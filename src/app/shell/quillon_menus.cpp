/*
 * Builds the window's menu bar and keeps two changing parts of it current: the recent file entries
 * and the two checkable fixture display entries in the View menu. createMenus() makes the actions,
 * connects them to slots of the window and stores in members those that are needed later. The
 * display entries and Preferences are tied in both directions: a toggle writes the preference, and
 * a preference change sets the check marks again with signals blocked. Recent file entries are
 * created once as hidden slots, filled by position from the recent file list, and carry their path
 * as action data until one is chosen. The map widget and the recent file list must exist before
 * createMenus() runs, because both are used there without a check.
 */
#include "quillon.h"

#include "mrulist.h"
#include "preferences.h"

#include "map/mapwidget.h"
#include "project/svgloader.h"
#include "selection/selectionmanager.h"
#include "shows/showchooserwidget.h"
#include "undo/undomanager.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

namespace {

// Describes one File menu action as plain data. The texts are untranslated literals that
// makeFileAction() passes through tr() when the action is made, so the language must be set up by
// then.
struct FileEntry
{
    const char* text;
    // An empty sequence means the action gets no shortcut.
    QKeySequence shortcut;
    // Resource path of an SVG, or null for an action without an icon. The other strings have no
    // such check and must be set.
    const char* icon;
    const char* toolTip;
    const char* statusTip;
    void (Quillon::*target)();
};

// The window becomes the action's parent and deletes it. Adding the action to a menu does not
// transfer ownership, so the caller may also keep the pointer in a member.
QAction* makeFileAction(Quillon* parent, const FileEntry& entry)
{
    auto* action = new QAction(Quillon::tr(entry.text), parent);
    if (!entry.shortcut.isEmpty())
        action->setShortcut(entry.shortcut);
    if (entry.icon)
        action->setIcon(QIcon(SvgLoader::pixmap(QString::fromLatin1(entry.icon), 16)));
    action->setToolTip(Quillon::tr(entry.toolTip));
    action->setStatusTip(Quillon::tr(entry.statusTip));
    // triggered() carries a checked flag, which Qt drops because the target takes no arguments.
    QObject::connect(action, &QAction::triggered, parent, entry.target);
    return action;
}

} // namespace

void Quillon::createMenus()
{
    QMenu* fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(makeFileAction(this, {"&New", QKeySequence(Qt::CTRL | Qt::Key_N), ":/buttons/blankPage.svg",
                                              "Create a new project",
                                              "Create a new project, checking for unsaved changes",
                                              &Quillon::handleNewProjectAction}));
    fileMenu->addAction(makeFileAction(this, {"&Open...", QKeySequence(Qt::CTRL | Qt::Key_O),
                                              ":/buttons/fileFolder.svg", "Open an existing project",
                                              "Open an exisiting project, checking for unsaved changes",
                                              &Quillon::handleOpenProjectAction}));
    fileMenu->addSeparator();
    m_saveAction = makeFileAction(this, {"&Save", QKeySequence(Qt::CTRL | Qt::Key_S), ":/buttons/floppyDisk.svg",
                                         "Save the project", "Save the current project",
                                         &Quillon::handleSaveProjectAction});
    fileMenu->addAction(m_saveAction);
    m_saveAsAction = makeFileAction(this, {"Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                                           ":/buttons/floppyDiskPencil.svg", "Save the project to a new file",
                                           "Save the current project to as a new filename",
                                           &Quillon::handleSaveProjectAsAction});
    fileMenu->addAction(m_saveAsAction);
    fileMenu->addSeparator();
    m_printAction = makeFileAction(this, {"&Print...", QKeySequence(Qt::CTRL | Qt::Key_P), ":/buttons/printer.svg",
                                          "Print Project Map", "Print Project Map", &Quillon::handlePrintAction});
    fileMenu->addAction(m_printAction);
    fileMenu->addSeparator();
    m_importAction = makeFileAction(this, {"&Import Fixture Information...", QKeySequence(), nullptr,
                                           "Import fixture information", "Import fixture information from file",
                                           &Quillon::handleImportFixturesAction});
    fileMenu->addAction(m_importAction);
    m_exportAction = makeFileAction(this, {"&Export Fixture Information...", QKeySequence(), nullptr,
                                           "Export fixture information", "Export fixture information to file",
                                           &Quillon::handleExportFixturesAction});
    fileMenu->addAction(m_exportAction);
    // The map widget contributes its own entries. The extra separator is added only when there are
    // some, so an empty list does not leave two separators in a row.
    const QList<QAction*> layerFileActions = m_mapWidget->fileMenuActions();
    if (!layerFileActions.isEmpty()) {
        fileMenu->addSeparator();
        fileMenu->addActions(layerFileActions);
    }
    fileMenu->addSeparator();
    // One hidden action is made for each place in the list, so updateRecentFilesMenu() only has to
    // refill them. The depth is read just this once: a list that grows deeper later gets no
    // further entries.
    for (unsigned int i = 0; i < m_recentFiles->depth(); ++i) {
        auto* entry = new QAction(this);
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this, &Quillon::recentFileSelected);
        m_recentFileActions.append(entry);
        fileMenu->addAction(entry);
    }

    // Not in a menu: Ctrl+Q closes the window through its close handling.
    auto* exitAction = new QAction(tr("E&xit"), this);
    exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    exitAction->setToolTip(tr("Quit the application"));
    exitAction->setStatusTip(tr("Quit the application, checking for unsaved changes"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    // A shortcut works only when its action belongs to a widget, so the window itself takes this
    // one.
    addAction(exitAction);

    QMenu* editMenu = menuBar()->addMenu(tr("&Edit"));
    UndoManager* undo = UndoManager::Instance();
    editMenu->addAction(undo->createUndoAction(this));
    editMenu->addAction(undo->createRedoAction(this));
    editMenu->addSeparator();
    SelectionManager* selection = SelectionManager::Instance();
    editMenu->addAction(selection->createCutAction(this));
    editMenu->addAction(selection->createCopyAction(this));
    editMenu->addAction(selection->createPasteAction(this));
    editMenu->addAction(selection->createDeleteAction(this));
    editMenu->addSeparator();
    editMenu->addAction(selection->createSelectAllAction(this));
    editMenu->addAction(Preferences::Instance()->createEditPreferencesAction(this));

    // QMainWindow builds this menu from the dock widgets and tool bars present at the time of the
    // call and returns null when there are none, so they have to be created earlier.
    m_viewMenu = createPopupMenu();
    m_viewMenu->setTitle(tr("&View"));
    menuBar()->addMenu(m_viewMenu);
    m_viewMenu->addSeparator();
    m_viewMenu->addAction(tr("Redock Views"), this, &Quillon::resetViews);
    m_viewMenu->addSeparator();
    m_showAddressAction = m_viewMenu->addAction(tr("Show fixture Address"));
    m_showAddressAction->setCheckable(true);
    m_showProfileAction = m_viewMenu->addAction(tr("Show fixture property"));
    m_showProfileAction->setCheckable(true);
    // Both actions must exist by now, since the call sets the two check marks from the stored
    // preferences.
    updateViewToggles();
    connect(m_showAddressAction, &QAction::toggled, this, &Quillon::alwaysShowFixtureAddressTriggered);
    connect(m_showProfileAction, &QAction::toggled, this, &Quillon::alwaysShowFixtureProfileTriggered);
    // The tool bar changes the same preferences: the entries follow them.
    connect(Preferences::Instance(), &Preferences::prefsChanged, this, &Quillon::updateViewToggles);

    QMenu* layerMenu = menuBar()->addMenu(tr("&Layer"));
    const struct
    {
        const char* text;
        Qt::Key key;
        void (Quillon::*slot)();
    } layers[] = {{"Fixtures", Qt::Key_1, &Quillon::activateFixtureLayer},
                  {"Patch", Qt::Key_2, &Quillon::activateAddressLayer},
                  {"Groups", Qt::Key_3, &Quillon::activateGroupLayer},
                  {"Effects", Qt::Key_4, &Quillon::activateEffectLayer},
                  {"Background", Qt::Key_5, &Quillon::activateBackgroundLayer},
                  {"Configuration", Qt::Key_6, &Quillon::activateConfigLayer}};
    // The key is combined with Ctrl, so the first row gives Ctrl+1 for Fixtures and the last
    // Ctrl+6 for Configuration.
    for (const auto& layer : layers) {
        QAction* action = layerMenu->addAction(tr(layer.text), this, layer.slot);
        action->setShortcut(QKeySequence(Qt::CTRL | layer.key));
    }
    menuBar()->addMenu(ShowChooserWidget::Instance()->getShowsMenu());
    // Decided once, while the menus are built. Without the console there is no Tools menu and
    // m_scriptWindowAction is not assigned here.
    if (scriptConsoleEnabled()) {
        QMenu* toolsMenu = menuBar()->addMenu(tr("&Tools"));
        m_scriptWindowAction = toolsMenu->addAction(tr("Script Window"), this, &Quillon::openScriptWindow);
    }

    QMenu* helpMenu = menuBar()->addMenu(tr("&Help"));
    QAction* help = helpMenu->addAction(tr("Help Contents"), this, &Quillon::showOnlineHelp);
    help->setShortcut(QKeySequence(tr("F1")));
    helpMenu->addAction(tr("About"), this, &Quillon::showAboutDialog);
}

void Quillon::updateViewToggles()
{
    const Preferences* prefs = Preferences::Instance();
    // setChecked() emits toggled() when the state changes, which would write the value just read
    // back into Preferences. The blockers hold until the end of the method and so cover both
    // calls.
    const QSignalBlocker addressBlocker(m_showAddressAction);
    const QSignalBlocker profileBlocker(m_showProfileAction);
    m_showAddressAction->setChecked(prefs->alwaysShowFixtureAddresses());
    m_showProfileAction->setChecked(prefs->alwaysShowFixtureProfile());
}

void Quillon::alwaysShowFixtureAddressTriggered(bool value)
{
    Preferences::Instance()->setAlwaysShowFixtureAddresses(value);
}

void Quillon::alwaysShowFixtureProfileTriggered(bool value)
{
    Preferences::Instance()->setAlwaysShowFixtureProfile(value);
}

// Matches actions to paths by index. With four actions and two paths, actions 0 and 1 show the
// paths, while 2 and 3 get an empty path and are hidden, which also clears entries left over from
// a longer list.
void Quillon::updateRecentFilesMenu()
{
    const QStringList& paths = m_recentFiles->getItems();
    for (int i = 0; i < m_recentFileActions.size(); ++i) {
        const QString path = i < paths.size() ? paths.at(i) : QString();
        QAction* entry = m_recentFileActions.at(i);
        // The number is inserted before the name, so a percent sign in a file name is not taken
        // for a placeholder. Index 0 yields "&1" and the name, making the digit 1 the menu's
        // access key.
        entry->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(MRUList::formatFileName(path)));
        // The full path travels here because the visible text is only a formatted form of it;
        // recentFileSelected() reads it back.
        entry->setData(path);
        entry->setToolTip(path);
        entry->setStatusTip(tr("Open file \"%1\"").arg(path));
        entry->setVisible(!path.isEmpty());
    }
}

void Quillon::recentFileSelected()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot ends
    // here.
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry)
        return;
    // Read first: saving in the save question reorders the entries.
    const QString path = entry->data().toString();
    bool cancelled = false;
    offerToSaveIfNeeded(cancelled);
    // offerToSaveIfNeeded() reports through its reference argument. When cancelled, neither the
    // remembered path nor the open project is touched.
    if (cancelled || path.isEmpty())
        return;
    Preferences::Instance()->setLastAccessedDirectoryPath(path);
    openProject(path);
}
