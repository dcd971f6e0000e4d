/*
 * Drives a shown main window through new, open, save, print and fixture-list import and export,
 * and checks what is left in memory, on disk and on screen. Each test queues its answers in
 * m_prompts, triggers a command, then reads back the recorded calls, the files in a temporary
 * folder and the program's singletons (Project, Preferences, UndoManager and the models). Those
 * singletons outlive a window, so init() resets the settings and cleanup() empties the project
 * before the window goes. writeProject() builds the input files through the program's own Save As;
 * tests that need a broken or unusual file edit those bytes afterwards. Answers have to be queued
 * before the command runs, because the dialogs are answered inside the call.
 */
#include "colorlib/palettelibrary.h"
#include "config/configurationwidget.h"
#include "dmxmapper/dmxmapwidget.h"
#include "map/addresslayer.h"
#include "map/configlayer.h"
#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/controllermodel.h"
#include "controllers/triggerlistviewmodels.h"
#include "player3/os3controller.h"
#include "undo/deleteconfigitemcommand.h"
#include "groups/annotationmodel.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "map/mapwidgettoolbar.h"
#include "map/mapwidgetselector.h"
#include "map/nodeaddresseditwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/node.h"
#include "project/orderednode.h"
#include "project/project.h"
#include "shell/mrulist.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "shows/playtransport.h"
#include "shows/show.h"
#include "shows/showchooserwidget.h"
#include "shows/showmodel.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcolor/zqcolorlibrary.h"

#include "support/abortpresser.h"
#include "support/fakeclock.h"
#include "support/fakevisualizer.h"
#include "support/filebytes.h"
#include "support/filesizelimit.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/testmain.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QDomDocument>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

// The File menu's commands on whole files, driven through the shown window
// with every dialog answered by script.
class TestProjectFiles : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once, before the first init(), so what it sets holds for all the tests.
    void initTestCase();
    // Runs before each data row, not just before each test function, so the rows of one test share
    // no window, folder or queued answers.
    void init();
    // Runs after each data row, also after one that failed, and so has to cope with a project in
    // whatever state the test left it.
    void cleanup();

    void saveQuestion_data();
    void saveQuestion();
    void saveOnUntitledIsSaveAs();
    void saveAsNamesTheFile();
    void toolBarFileButtons();
    void openErrorsKeepTheProject_data();
    void openErrorsKeepTheProject();
    void openShowsItsProgress_data();
    void openShowsItsProgress();
    void nodesPastTheirPortAreReportedOnce_data();
    void nodesPastTheirPortAreReportedOnce();
    void playingAfterAnOpenThatCameBackShowsTheNodes_data();
    void playingAfterAnOpenThatCameBackShowsTheNodes();
    // A file with fixtures or groups left of or above the map opens with the
    // whole layout moved onto it by one amount, in one undo step that also
    // grows the map where the layout then reaches past its far edges: every
    // fixture keeps its place and every group its nodes and the order and
    // numbers it was saved with, also beyond the int range; opened again,
    // nothing moves.
    void negativePositionsMoveTheWholeLayout_data();
    void negativePositionsMoveTheWholeLayout();
    void unwritableTargetKeepsTheOldFile_data();
    void unwritableTargetKeepsTheOldFile();
    void failedWriteKeepsTheOldFileAndTheMark();
    void roundTripGivesIdenticalFiles();
    void newAndOpenEmptyTheTriggerLists();
    void newAndOpenKeepThePlayerActive();
    void newStartsAtTheZoomOfAFreshWindow();
    void printsTheMap();
    void fixtureListInAndOut();
    void fixtureListKeepsEveryName();
    void editsInProgressCommitBeforeNew();
    void savedOnTheConfigurationPageOpensOnIt();
    void patchTabsFollowTheOpenedOutputs();

private:
    Quillon& window() { return *m_window; }
    // Finds a File menu entry by the beginning of its text, mnemonic included. The ampersand tells
    // the two save entries apart: "&Save" gives Save, "Save " gives Save As. Both entries carry
    // the project's name once it has one, so the tests pass only the beginning.
    QAction* fileAction(const QString& text) const;
    // Only joins the name to the test's folder: the file need not exist, and a missing extension
    // is not added.
    QString filePath(const QString& name) const { return m_dir->filePath(name); }
    // One fixture added as the user does: one undo step, the project modified.
    Fixture* addFixture(int model = 1);
    // A fixture of one node of 10 by 10 at its corner, named, at (x, y).
    Fixture* addNodeFixture(const QString& name, double x, double y);
    // A project file of n fixtures written through Save As, then a new project.
    QString writeProject(const QString& name, int fixtures);
    // Counts what the map holds now. Most tests give their projects different numbers of fixtures,
    // so that this count tells which project is loaded.
    int fixtureCount() const { return m_window->mapWidget()->fixtureLayer()->fixtures().size(); }

    // A folder of its own for every test.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Taken once in initTestCase() and compared in cleanup(), so a command that leaves the working
    // directory changed fails the test that ran it.
    QString m_startFolder;
    // Holds the queued answers, used up in order, and the list of calls made. Declared before
    // m_window, so that it is destroyed after it and still answers if the window asks something
    // while going down.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Rebuilt for each row by init(). The tests use it without a null check, as init() stops the
    // row if the window does not show.
    std::unique_ptr<Quillon> m_window;
    // One clock for the whole run, and no test sets it back: the steps of 25 made by the playing
    // test stay on it. The round trip looks for this start time, to the second, in the saved file,
    // so the two have to be changed together.
    FakeClock m_clock{QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0))};
};

void TestProjectFiles::initTestCase()
{
    // Replaces the networks before init() builds the first window, so no window of this run gets
    // to talk to real ones.
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    // From here on the program reads the time from m_clock, which stands still unless a test
    // advances it. Two saves of one project can therefore carry the same date.
    m_clock.install();
    // The program's folder while no file is being read or written.
    m_startFolder = QDir::currentPath();
}

void TestProjectFiles::init()
{
    // Made first, since the settings below point into it and the window may write there as soon as
    // it is shown.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The order matters: the stored settings are emptied first, then the Preferences singleton,
    // which still holds the values of the test before, reads them again. Without the reload a
    // changed map size would leak into the next test.
    QSettings().clear();
    Preferences::Instance()->reload();
    // In place before the window is shown, so that a dialog raised during start-up is scripted
    // too.
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window));
    // The setter takes the path of a file and keeps its folder; "x" is only a name to cut off.
    // File dialogs then propose a name in the test's own folder, as in filePath("Untitled.proj"),
    // and not in the user's home.
    Preferences::Instance()->setLastAccessedDirectoryPath(filePath("x"));
}

void TestProjectFiles::cleanup()
{
    // Checked first, before emptying the project could touch the working directory itself.
    QCOMPARE(QDir::currentPath(), m_startFolder);
    // The models outlive the window: empty them while its map still exists.
    m_window->doNewProject();
    // Window first, then the prompts it may still call, then the folder, which QTemporaryDir
    // deletes along with the files in it.
    m_window.reset();
    m_prompts.reset();
    m_dir.reset();
}

QAction* TestProjectFiles::fileAction(const QString& text) const
{
    // The lookup is done anew at each call, because the text of the save entries changes with the
    // project's name.
    return fileMenuEntry(*m_window, text);
}

// Goes through the same undoable command as the user's action and returns the fixture it made, or
// null if the command refused. Use addNodeFixture() where place and size have to be known.
Fixture* TestProjectFiles::addFixture(int model)
{
    FixtureLayer* layer = m_window->mapWidget()->fixtureLayer();
    // The command does not hand back the fixture it adds, so the fixtures are listed before and
    // compared after.
    const QList<Fixture*> before = layer->fixtures().values();
    Command* add = layer->createAddFixtureCommand(nullptr, model, -1, -1);
    // A command that refused to run is still ours and is deleted here. One that ran must not be
    // deleted, since it is the undo step.
    if (!add->execute()) {
        delete add;
        return nullptr;
    }
    // Exactly one fixture is expected to be new; the first one not in the earlier list is
    // returned.
    for (Fixture* f : layer->fixtures()) {
        if (!before.contains(f))
            return f;
    }
    return nullptr;
}

// Builds the fixture by hand and gives it straight to the layer, without a command: no undo step
// is made, and the place is exactly (x, y).
Fixture* TestProjectFiles::addNodeFixture(const QString& name, double x, double y)
{
    MapWidget* map = m_window->mapWidget();
    FixtureLayer* layer = map->fixtureLayer();
    auto* fixture = new Fixture(layer, *layer, -1, "RectangularFixture", 0);
    fixture->setName(name);
    fixture->setLocation(x, y);
    // The node sits at the fixture's own corner, so a fixture at (110, 110) has its node from 110
    // to 120 both ways. That makes it easy to say which group rectangle covers it. The node is
    // added before the layer gets the fixture, so the layer receives it complete.
    fixture->addNode(*new Node(*map, fixture, -1, 0, 0, 10, 10, Node::Rectangle));
    layer->addFixture(fixture);
    return fixture;
}

// Saves whatever the project holds at that moment plus n fixtures, so a test can add groups or
// shows first and pass 0 here. Returns the path the program really wrote, with the extension Save
// As adds.
QString TestProjectFiles::writeProject(const QString& name, int fixtures)
{
    for (int i = 0; i < fixtures; ++i)
        addFixture();
    // Queued ahead of the trigger, as the file dialog opens and closes inside that call.
    m_prompts->answerText(filePath(name));
    fileAction("Save ")->trigger(); // "Save &As..."
    const QString path = filePath(name.endsWith(".proj") ? name : name + ".proj");
    // doNewProject() empties the project without the save question; handleNewProjectAction() is
    // the one that asks. No answer has to be queued here.
    m_window->doNewProject();
    // Forgets the Save As dialog, so that a test counting its calls starts from nothing.
    m_prompts->calls.clear();
    return path;
}

// ---------------------------------------------------------------- the save question

void TestProjectFiles::saveQuestion_data()
{
    // Four commands by five answers give 20 rows. goesOn says whether the command is carried out
    // after the question: only Cancel and a save that fails may stop it.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("goesOn");
    for (const char* command : {"new", "open", "recent", "close"}) {
        QTest::addRow("%s, unmodified", command) << command << "unmodified" << true;
        QTest::addRow("%s, Discard", command) << command << "discard" << true;
        QTest::addRow("%s, Save", command) << command << "save" << true;
        QTest::addRow("%s, Cancel", command) << command << "cancel" << false;
        QTest::addRow("%s, Save that fails", command) << command << "failing save" << false;
    }
}

void TestProjectFiles::saveQuestion()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(bool, goesOn);
    // Two fixtures, while the open project will have none or one, so the count shows whether the
    // other file was really loaded.
    const QString other = writeProject("other.proj", 2);
    // The "recent" rows trigger the first entry of the recent files menu, which has to be this
    // file.
    m_window->recentFiles()->append(other);

    // The "unmodified" rows keep the empty new project, where no question may come up. The others
    // get one fixture, which marks the project modified.
    if (answer != QLatin1String("unmodified"))
        addFixture();
    // Giving the project a name makes Save write without asking for one. In the failing case the
    // name lies in a folder that does not exist, so the write fails after the user has chosen
    // Save.
    if (answer == QLatin1String("failing save"))
        m_window->updateCurrentProjectFilename(filePath("no folder/mine.proj"));
    else if (answer == QLatin1String("save"))
        m_window->updateCurrentProjectFilename(filePath("mine.proj"));
    // Taken after the change and the renaming, because a command that is stopped has to leave
    // exactly this state.
    const int fixturesBefore = fixtureCount();
    const QString nameBefore = m_window->currentProjectFilename();

    // This answer goes in front of any file name queued below, matching the order in which the
    // dialogs come: the question first, then the open dialog.
    if (answer == QLatin1String("discard"))
        m_prompts->answerButton(QMessageBox::Discard);
    else if (answer == QLatin1String("cancel"))
        m_prompts->answerButton(QMessageBox::Cancel);
    else if (answer != QLatin1String("unmodified"))
        m_prompts->answerButton(QMessageBox::Save);

    if (command == QLatin1String("new")) {
        // Uses the shortcut instead of the menu entry, so the key binding is tested along with the
        // command.
        QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    } else if (command == QLatin1String("open")) {
        m_prompts->answerText(other);
        fileAction("&Open")->trigger();
    } else if (command == QLatin1String("recent")) {
        m_window->recentFileActions().first()->trigger();
    } else {
        // close() sends the close event and the question comes from there. The window object lives
        // on either way; only its visibility tells whether it closed.
        m_window->close();
    }

    // Each entry reads "title|text", message boxes only; file dialogs are in calls but not in this
    // list.
    const QStringList boxes = m_prompts->messageBoxes();
    if (answer == QLatin1String("unmodified")) {
        QVERIFY(boxes.isEmpty());
    } else {
        QVERIFY(!boxes.isEmpty());
        const ScriptedPrompts::Call question = m_prompts->calls.first();
        // The Discard and Cancel rows never name the project, so the question says Untitled.proj.
        // In the save rows it shows the file name without its folder, as in mine.proj.
        const QString shown = nameBefore.isEmpty() ? QStringLiteral("Untitled.proj") : QFileInfo(nameBefore).fileName();
        QCOMPARE(question.text,
                 QStringLiteral("Do you want to save the changes you made to the project '%1'?").arg(shown));
        QCOMPARE(question.request.informativeText, QStringLiteral("Your changes will be lost if you don't save them."));
        QCOMPARE(question.request.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(question.request.defaultButton, QMessageBox::Save);
        QCOMPARE(question.parent, m_window.get());
    }
    if (answer == QLatin1String("save"))
        QVERIFY(QFileInfo::exists(filePath("mine.proj")));
    if (answer == QLatin1String("failing save"))
        QVERIFY(boxes.last().startsWith(QStringLiteral("Save Error|Cannot open file ")));

    if (command == QLatin1String("close")) {
        // A closed window is hidden, so visible is the opposite of goesOn.
        QCOMPARE(m_window->isVisible(), !goesOn);
    } else if (command == QLatin1String("new")) {
        // New leaves no fixture and no file name. When stopped, the one fixture and the name from
        // before the command are still there.
        QCOMPARE(fixtureCount(), goesOn ? 0 : fixturesBefore);
        QCOMPARE(m_window->currentProjectFilename(), goesOn ? QString() : nameBefore);
    } else {
        // Open and a recent file end in the same state: other.proj with its two fixtures, or the
        // old project untouched.
        QCOMPARE(m_window->currentProjectFilename(), goesOn ? other : nameBefore);
        QCOMPARE(fixtureCount(), goesOn ? 2 : fixturesBefore);
    }
    // Stopped: the changes are still there to be saved.
    if (!goesOn)
        QVERIFY(Project::Instance()->modified());
}

// Three runs over one unnamed project with one fixture: Save cancelled, the save question's Save
// cancelled in the file dialog, and the same with a name given. Only the last may write a file or
// empty the project.
void TestProjectFiles::saveOnUntitledIsSaveAs()
{
    addFixture();
    QSignalSpy saves(Project::Instance(), &Project::modifiedChanged);
    const QString title = m_window->windowTitle();

    // Save on a new project asks where; cancelling that changes nothing.
    m_prompts->answerCancel();
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    // Shows that the file dialog did open, so the unchanged state below comes from the cancel and
    // not from a Save that did nothing.
    QCOMPARE(m_prompts->lastCall().kind, QStringLiteral("save"));
    QCOMPARE(m_prompts->lastCall().title, QStringLiteral("Save Project"));
    QVERIFY(Project::Instance()->modified());
    QCOMPARE(m_window->windowTitle(), title);
    QVERIFY(m_window->recentFiles()->getItems().isEmpty());
    // No file at all may be left, not even an empty one under the proposed name.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());

    // Through the save question of New: cancelling the file dialog stops New.
    m_prompts->answerButton(QMessageBox::Save);
    // Two answers for two dialogs in a row: Save in the question, then cancel in the file dialog.
    // The cancel has to reach back to New, or the fixture would be lost unsaved.
    m_prompts->answerCancel();
    m_window->handleNewProjectAction();
    QCOMPARE(fixtureCount(), 1);
    QVERIFY(Project::Instance()->modified());

    // And a name lets it save, then go on.
    m_prompts->answerButton(QMessageBox::Save);
    // Given without the extension; the file written and the recent entry both carry .proj.
    m_prompts->answerText(filePath("first"));
    m_window->handleNewProjectAction();
    QVERIFY(QFileInfo::exists(filePath("first.proj")));
    QCOMPARE(fixtureCount(), 0);
    QVERIFY(!Project::Instance()->modified());
    QCOMPARE(m_window->recentFiles()->getItems().value(0), filePath("first.proj"));
}

void TestProjectFiles::saveAsNamesTheFile()
{
    addFixture();
    m_prompts->answerText(filePath("foo"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const ScriptedPrompts::Call dialog = m_prompts->lastCall();
    QCOMPARE(dialog.kind, QStringLiteral("save"));
    // The proposal is the last used folder, set by init(), joined to the name of an unnamed
    // project.
    QCOMPARE(dialog.text, filePath("Untitled.proj"));
    QCOMPARE(dialog.label, QStringLiteral("Project Files (*.proj);;All Files (*.* *)"));
    QVERIFY(QFileInfo::exists(filePath("foo.proj")));
    // The extension is added to the name, so nothing may appear under the bare name typed.
    QVERIFY(!QFileInfo::exists(filePath("foo")));
    QCOMPARE(m_window->currentProjectFilename(), filePath("foo.proj"));
    // Both save entries show the file name after the first save. The mnemonic moves with the
    // entry: "&Save foo.proj" against "Save foo.proj &As...".
    QCOMPARE(fileAction("&Save")->text(), QStringLiteral("&Save foo.proj"));
    QCOMPARE(fileAction("Save foo")->text(), QStringLiteral("Save foo.proj &As..."));
    // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it as it is, whether
    // or not the mark is shown.
    QVERIFY(m_window->windowTitle().startsWith(QStringLiteral("foo.proj[*] - Lumaplot 3")));
    QCOMPARE(m_window->recentFiles()->getItems().value(0), filePath("foo.proj"));
    QCOMPARE(m_window->recentFileActions().first()->data().toString(), filePath("foo.proj"));
    QVERIFY(!Project::Instance()->modified());
    QVERIFY(m_prompts->messageBoxes().isEmpty());

    // "foo" again: the file with the extension exists, so it asks; No asks
    // for a name again, from the same proposal.
    Preferences::Instance()->setLastAccessedDirectoryPath(QDir::homePath() + "/x");
    // Kept to show that a refused replacement leaves the file byte for byte the same, although the
    // project now has a second fixture.
    const QByteArray fooBytes = fileBytes(filePath("foo.proj"));
    addFixture();
    m_prompts->calls.clear();
    m_prompts->answerText(filePath("foo"));
    m_prompts->answerButton(QMessageBox::Cancel); // the replace question's No
    m_prompts->answerText(filePath("bar.proj"));
    m_window->handleSaveProjectAsAction();
    QStringList kinds;
    for (const ScriptedPrompts::Call& call : m_prompts->calls)
        kinds << call.kind;
    // The path taken: "foo" becomes foo.proj, which exists, so the question comes; No leads back
    // to the file dialog, and bar.proj is new and is written without a question.
    QCOMPARE(kinds, (QStringList{"save", "message", "save"}));
    QCOMPARE(m_prompts->calls.at(1).text, QStringLiteral("\"foo.proj\" already exists. Do you want to replace it?"));
    // The second dialog starts from the home folder set above, not from the test's folder: a name
    // that was refused does not move the last used folder.
    QCOMPARE(m_prompts->calls.at(2).text, QDir::homePath() + "/Untitled.proj");
    QCOMPARE(fileBytes(filePath("foo.proj")), fooBytes);
    QVERIFY(QFileInfo::exists(filePath("bar.proj")));
    QCOMPARE(m_window->currentProjectFilename(), filePath("bar.proj"));
    // Only the save that went through moves the folder, here from the home folder to the test's
    // own.
    QCOMPARE(Preferences::Instance()->lastAccessedDirectoryPath(), m_dir->path());
    // Newest first, and foo.proj keeps its entry although the project now goes by another name.
    QCOMPARE(m_window->recentFiles()->getItems().mid(0, 2), (QStringList{filePath("bar.proj"), filePath("foo.proj")}));

    // Saving a project opened from a name without the extension writes a second file.
    QFile::copy(filePath("bar.proj"), filePath("plain"));
    m_window->openProject(filePath("plain"));
    // Opening takes the name as it is and adds no extension; only saving does.
    QCOMPARE(m_window->currentProjectFilename(), filePath("plain"));
    m_window->handleSaveProjectAction();
    QVERIFY(QFileInfo::exists(filePath("plain.proj")));
    QCOMPARE(m_window->currentProjectFilename(), filePath("plain.proj"));
}

void TestProjectFiles::toolBarFileButtons()
{
    // The tool bar buttons lead to the same dialogs as the menu entries, so the dialog titles are
    // compared as well as the results.
    MapWidgetToolBar* bar = m_window->mapToolBar();
    addFixture();
    // Save on a new project asks for a name.
    m_prompts->answerText(filePath("bar"));
    bar->actionNamed("Save Project")->trigger();
    QCOMPARE(m_prompts->lastCall().title, QStringLiteral("Save Project"));
    QVERIFY(QFileInfo::exists(filePath("bar.proj")));

    addFixture();
    // The second fixture is not saved, so New asks. Discarding it leaves bar.proj with the one
    // fixture it was written with.
    m_prompts->answerButton(QMessageBox::Discard);
    bar->actionNamed("New Project")->trigger();
    QCOMPARE(fixtureCount(), 0);

    // No button is queued here: after New the project is unmodified, so the first dialog to come
    // up is the file dialog.
    m_prompts->answerText(filePath("bar.proj"));
    bar->actionNamed("Open Project")->trigger();
    QCOMPARE(m_prompts->lastCall().title, QStringLiteral("Open Project"));
    // One and not two, as the second fixture was added after the save and then discarded.
    QCOMPARE(fixtureCount(), 1);
    QCOMPARE(m_window->currentProjectFilename(), filePath("bar.proj"));
}

// ---------------------------------------------------------------- failures

void TestProjectFiles::openErrorsKeepTheProject_data()
{
    // kind is either one word for a way to spoil the file or three words, "element attribute
    // value", for a place to overwrite. box is the beginning of the expected error, with %1 left
    // open for the path of the bad file.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("box");
    QTest::newRow("not a project") << "text" << "Open Error|Failed to open project file: %1\n";
    QTest::newRow("truncated") << "truncated" << "Open Error|Failed to open project file: %1\n";
    QTest::newRow("too new") << "0.97" << "Open Error|Failed to open project file: %1\n";
    QTest::newRow("missing") << "missing" << "Open Error|Cannot read file %1:\n";
    // A place that is no finite number, given as element, attribute and value.
    const QString notFinite = QStringLiteral("Open Error|Failed to open project file: %1\n%2 is not a finite number");
    // arg() with two strings fills %1 and %2 in a single pass, so putting "%1" in for %1 keeps
    // that marker for the test to fill. For Fixture, x and nan the second line becomes: Fixture x
    // "nan" is not a finite number.
    const auto place = [&notFinite](const char* element, const char* attribute, const char* value) {
        QTest::addRow("%s %s %s", element, attribute, value)
            << QStringLiteral("%1 %2 %3").arg(element, attribute, value)
            << notFinite.arg(QStringLiteral("%1"), QStringLiteral("%1 %2 \"%3\"").arg(element, attribute, value));
    };
    place("Fixture", "x", "nan");
    place("Fixture", "y", "inf");
    place("Fixture", "x", "-inf");
    place("Fixture", "y", "1e999"); // too large to hold
    place("Node", "x", "nan");
    place("Node", "height", "inf");
    place("Group", "x", "nan");
    place("Group", "y", "-inf");
    place("Point", "ptx", "NaN"); // the group's outline
    place("Point", "cly", "inf"); // a bezier handle of it
}

void TestProjectFiles::openErrorsKeepTheProject()
{
    QFETCH(QString, kind);
    QFETCH(QString, box);
    // A circular group: its outline has bezier handles.
    MapWidget* map = m_window->mapWidget();
    QVERIFY(GroupListModel::Instance()->createAddNewGroupCommand(nullptr, *map, 1, "Round", 300, 300)->execute());
    // Three fixtures and the group go into the good file. It serves both as the project that has
    // to survive and as the source of the bad one.
    const QString good = writeProject("good.proj", 3);
    const QByteArray bytes = fileBytes(good);
    QDomDocument doc;
    QVERIFY(doc.setContent(bytes));
    // Read back from the file instead of assuming the 300 given above, so the later comparison
    // holds for whatever place the command gave the group.
    const double groupX = doc.elementsByTagName("Group").at(0).toElement().attribute("x").toDouble();
    const QString bad = filePath("bad.proj");
    // "Group x nan" splits into three parts and is a place to overwrite; "truncated" or "0.97"
    // stays one part and goes to the branches below.
    const QStringList place = kind.split(QLatin1Char(' '));
    if (place.size() == 3) {
        // The first element of that tag in the file is enough: one place that is not finite has to
        // refuse the whole file.
        QDomElement target = doc.elementsByTagName(place.at(0)).at(0).toElement();
        QVERIFY(!target.isNull());
        // Set in the parsed document, so the file stays well-formed XML and is refused for its
        // value, not for its syntax. For "missing" no branch writes anything, and the file is
        // simply not there.
        target.setAttribute(place.at(1), place.at(2));
        writeFileBytes(bad, doc.toByteArray());
    } else if (kind == QLatin1String("text"))
        writeFileBytes(bad, "Shopping list: bulbs, cable ties\n");
    else if (kind == QLatin1String("truncated"))
        writeFileBytes(bad, bytes.left(bytes.size() / 2));
    else if (kind == QLatin1String("0.97"))
        writeFileBytes(bad, QByteArray(bytes).replace("fileVersion=\"0.96\"", "fileVersion=\"0.97\""));

    // The open project: saved once, then changed.
    m_window->openProject(good);
    // The fourth fixture is in no file. Finding four after the failed open proves that the unsaved
    // change came back too, and not just good.proj.
    addFixture();
    QCOMPARE(fixtureCount(), 4);
    // Put on the list beforehand, so the check below sees the failed open take it off again.
    m_window->recentFiles()->append(bad);
    const QString title = m_window->windowTitle();
    m_prompts->calls.clear();

    // The user has agreed to lose the changes, and still the project must come back with them when
    // the new file cannot be opened.
    m_prompts->answerButton(QMessageBox::Discard);
    m_prompts->answerText(bad);
    m_window->handleOpenProjectAction();

    const QStringList boxes = m_prompts->messageBoxes();
    QCOMPARE(boxes.size(), 2); // the save question, then the error
    // Only the beginning is compared, as the error text can go on with a reason after the part
    // given in the row.
    QVERIFY2(boxes.last().startsWith(box.arg(bad)), qPrintable(boxes.last()));
    if (kind == QLatin1String("missing"))
        QVERIFY(boxes.last().endsWith(QStringLiteral(".")));
    QCOMPARE(fixtureCount(), 4);
    // With the overwritten places, a half-loaded layout would show up here as nan or infinity.
    for (const Fixture* f : map->fixtureLayer()->fixtures())
        QVERIFY(std::isfinite(f->x()) && std::isfinite(f->y()));
    QCOMPARE(GroupListModel::Instance()->groupList().size(), 1);
    QCOMPARE(GroupListModel::Instance()->groupList().first()->x(), groupX);
    QCOMPARE(m_window->currentProjectFilename(), good);
    QCOMPARE(m_window->windowTitle(), title);
    // The restored project still counts as changed. Were it marked as saved, the fourth fixture
    // could be lost without a question.
    QVERIFY(Project::Instance()->modified());
    QVERIFY(m_window->isWindowModified());
    QVERIFY(!m_window->recentFiles()->getItems().contains(bad));
    QVERIFY(m_window->recentFiles()->getItems().contains(good));
    QVERIFY(!m_window->isLoadingProject());
    // Paints at once instead of waiting for the event loop, so a layer still pointing at something
    // from the failed load would be hit inside this test.
    map->repaint();
}

void TestProjectFiles::openShowsItsProgress_data()
{
    // The stage at which Cancel is pressed; none for an open left to finish.
    QTest::addColumn<QString>("cancelAt");
    // No label equals this value, so Cancel is not pressed and the open runs to its end.
    QTest::newRow("not cancelled") << QString();
    QTest::newRow("reading") << "Reading the file...";
    QTest::newRow("fixtures") << "Loading fixtures and groups...";
    QTest::newRow("finishing") << "Finishing...";
}

// A window-modal progress dialog follows the open step by step; its Cancel
// leaves the open project as it was, with no error box.
void TestProjectFiles::openShowsItsProgress()
{
    QFETCH(QString, cancelAt);
    const QString other = writeProject("other.proj", 5);
    // Three fixtures and one more added after opening make four, against five in the other file,
    // so the count tells which project stayed.
    const QString good = writeProject("good.proj", 3);
    m_window->openProject(good);
    addFixture();
    const QString title = m_window->windowTitle();
    m_prompts->calls.clear();

    QStringList stages;
    bool modal = false;
    // The callback sees the dialog while the open is running and returns true to have Cancel
    // pressed. It notes each label once, in the order seen, as one stage can show the dialog many
    // times.
    AbortPresser presser([&](QProgressDialog* dialog) {
        modal = dialog->windowModality() == Qt::WindowModal && dialog->parentWidget() == m_window.get();
        if (!stages.contains(dialog->labelText()))
            stages << dialog->labelText();
        return dialog->labelText() == cancelAt;
    });
    m_prompts->answerButton(QMessageBox::Discard);
    m_prompts->answerText(other);
    m_window->handleOpenProjectAction();

    // Also fails if no progress dialog was seen at all, since modal is set only in the callback.
    QVERIFY(modal);
    QVERIFY(!m_window->isLoadingProject());
    // An open that is broken off must switch the map's updates back on, or the window would stay
    // frozen on its old picture.
    QVERIFY(m_window->mapWidget()->updatesEnabled());
    // A finished dialog may still exist, waiting to be deleted; it just must not be visible.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog*>(widget) || !widget->isVisible());
    // Pressing Cancel is the user's own choice and must not be reported as an error.
    QCOMPARE(m_prompts->messageBoxes().size(), 1); // the save question only
    // A cancelled file keeps its recent entry, unlike the unreadable one in
    // openErrorsKeepTheProject(), which is taken off.
    QVERIFY(m_window->recentFiles()->getItems().contains(other));
    stages.removeAll(QStringLiteral("Opening \"other.proj\"...")); // before the first step
    if (cancelAt.isEmpty()) {
        QCOMPARE(presser.presses, 0);
        // Labels are collected without repeats, so this holds only while each step has a label of
        // its own.
        QCOMPARE(stages.size(), Project::kOpenSteps);
        QCOMPARE(fixtureCount(), 5);
        QCOMPARE(m_window->currentProjectFilename(), other);
        return;
    }
    QCOMPARE(presser.presses, 1);
    // The stage where Cancel was pressed is the last one seen: no later step ran, and bringing the
    // old project back showed no new stage.
    QCOMPARE(stages.last(), cancelAt);
    QCOMPARE(fixtureCount(), 4);
    QCOMPARE(m_window->currentProjectFilename(), good);
    QCOMPARE(m_window->windowTitle(), title);
    QVERIFY(Project::Instance()->modified());
}

void TestProjectFiles::nodesPastTheirPortAreReportedOnce_data()
{
    // How many of the 13 fixtures get an address past the end. One is worded in the singular;
    // twelve goes over the ten entries that the box lists.
    QTest::addColumn<int>("past");
    QTest::newRow("one fixture") << 1;
    QTest::newRow("twelve fixtures") << 12;
}

// A file whose nodes run past the end of their port opens with those nodes
// left off it; the user is told once, after the open, which fixtures they
// belong to, not on the terminal node by node.
void TestProjectFiles::nodesPastTheirPortAreReportedOnce()
{
    QFETCH(int, past);
    // One more than the largest row, so there is always a fixture that fits and must not be named.
    const QString good = writeProject("good.proj", 13);
    QDomDocument doc;
    QVERIFY(doc.setContent(fileBytes(good)));
    const QDomNodeList fixtures = doc.elementsByTagName(QStringLiteral("Fixture"));
    QCOMPARE(fixtures.size(), 13);
    // Fixtures of one model share its name: each is told apart by its port
    // and the address of its first node that does not fit.
    QStringList entries;
    // Spoils the first node of each of the first fixtures in the file and builds the entry
    // expected for it, in the same order as the report has to list them.
    for (int i = 0; i < past; ++i) {
        QDomElement fixture = fixtures.at(i).toElement();
        QDomElement node = fixture.elementsByTagName(QStringLiteral("Node")).at(0).toElement();
        // Only a node assigned to a port can run past its end, so an unassigned one would make the
        // test say nothing.
        QVERIFY(!node.attribute(QStringLiteral("portUid")).isEmpty());
        // The file counts addresses from 0, the message from 1: fixture 0 is stored with 600 and
        // reported as address 601. Each fixture gets its own address, so no two entries are alike.
        node.setAttribute(QStringLiteral("address"), QString::number(600 + i));
        entries << QStringLiteral("%1 (Supply Port 1, address %2)").arg(fixture.attribute(QStringLiteral("name"))).arg(601 + i);
    }
    const QString pastFile = filePath("past.proj");
    writeFileBytes(pastFile, doc.toByteArray());

    m_window->openProject(pastFile);
    // The fixtures themselves all load; only their nodes are left off the port.
    QCOMPARE(fixtureCount(), 13);
    QCOMPARE(m_window->currentProjectFilename(), pastFile);
    // One box for the whole file, however many nodes are affected. openProject() is called
    // directly, so no save question or file dialog is counted.
    QCOMPARE(m_prompts->calls.size(), 1);
    const PromptRequest box = m_prompts->lastCall().request;
    QCOMPARE(box.title, QStringLiteral("Open Warning"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.parent, m_window.get());
    QVERIFY(box.text.startsWith(QStringLiteral("In past.proj")));
    QVERIFY(box.informativeText.endsWith(QStringLiteral("\n\nGive them addresses that fit their port on the Patch page.")));
    if (past == 1) {
        // For a single fixture the one entry already says it all, so the box has no details to
        // unfold.
        QVERIFY(box.text.contains(QStringLiteral("a fixture has nodes")));
        QVERIFY(box.informativeText.startsWith(entries.first() + QLatin1Char('\n')));
        QVERIFY(box.detailedText.isEmpty());
    } else {
        QVERIFY(box.text.contains(QStringLiteral("12 fixtures")));
        // Ten entries are listed and the rest is counted: 12 - 10 gives "... and 2 more.". The
        // full list goes into the detailed text.
        QVERIFY(box.informativeText.startsWith(entries.mid(0, 10).join('\n') + QStringLiteral("\n... and 2 more.\n")));
        QCOMPARE(box.detailedText, entries.join('\n'));
    }

    // A file whose nodes all fit says nothing.
    m_prompts->calls.clear();
    m_window->openProject(good);
    QCOMPARE(m_window->currentProjectFilename(), good);
    QVERIFY(m_prompts->calls.isEmpty());
}

void TestProjectFiles::playingAfterAnOpenThatCameBackShowsTheNodes_data()
{
    // How the open of another file ends: the project that was open comes back.
    QTest::addColumn<QString>("ending");
    // Both rows end with good.proj open again, but leave the load of the other file in different
    // ways: by the progress dialog's Cancel or by an error.
    QTest::newRow("cancelled while the map loads") << "cancel";
    QTest::newRow("refused by a model") << "refused";
}

// The project that comes back after an open that did not finish is read
// again without the zoom a finished open ends with: its nodes are drawn all
// the same when its show plays, not a white map.
void TestProjectFiles::playingAfterAnOpenThatCameBackShowsTheNodes()
{
    QFETCH(QString, ending);
    MapWidget* map = m_window->mapWidget();
    QList<Fixture*> added;
    for (int i = 0; i < 3; ++i)
        added << addFixture();
    // A group from (-100, -100) to (2900, 2900), meant to lie over all three fixtures so that an
    // effect on it reaches their nodes.
    Group* all = GroupListModel::Instance()->addNewGroup(*map, "All");
    all->setX(-100);
    all->setY(-100);
    all->setWidth(3000);
    all->setHeight(3000);
    Show* show = ShowModel::Instance()->activeShow();
    // The group has to be in the show before the effect is added, since an effect needs a group to
    // run on.
    QVERIFY(show->prependShowGroup(all->uid()));
    QVERIFY(show->addEffect(0, 0, 400, 0, true, false));
    // Saved by hand and not through writeProject(), because the show and the group belong to this
    // file and the fixtures are already there.
    m_prompts->answerText(filePath("good.proj"));
    fileAction("Save ")->trigger();
    const QString good = filePath("good.proj");
    m_window->doNewProject();
    const QString other = writeProject("other.proj", 2);

    QDomDocument doc;
    QVERIFY(doc.setContent(fileBytes(other)));
    // The second fixture gets a width that is no number, so the file is valid XML and has one good
    // fixture before the one that is refused.
    QDomElement fixture = doc.elementsByTagName(QStringLiteral("Fixture")).at(1).toElement();
    fixture.setAttribute(QStringLiteral("width"), QStringLiteral("none"));
    const QString refused = filePath("refused.proj");
    writeFileBytes(refused, doc.toByteArray());

    m_window->openProject(good);
    QCOMPARE(fixtureCount(), 3);
    m_prompts->calls.clear();
    if (ending == QLatin1String("cancel")) {
        // The presser lives only in this block, so it is gone before the show is played.
        AbortPresser presser([](QProgressDialog* dialog) {
            return dialog->labelText() == QLatin1String("Loading fixtures and groups...");
        });
        m_window->openProject(other);
        QCOMPARE(presser.presses, 1);
    } else {
        m_window->openProject(refused);
        // Makes sure that the row really took the error path; a file that opened after all would
        // make the rest meaningless.
        QCOMPARE(m_prompts->messageBoxes().filter(QStringLiteral("Open Error|")).size(), 1);
    }
    // Three fixtures again and not two, so good.proj is what will be played.
    QCOMPARE(fixtureCount(), 3);
    QCOMPARE(m_window->currentProjectFilename(), good);

    // Play a few frames, as the play timer does.
    PlayTransport* transport = ShowChooserWidget::Instance()->transport();
    // The same handler as the play button's toggle; it starts the show without waiting for real
    // time.
    transport->handlePlayShowToggled(true);
    // Four frames, each with the fake clock moved on by 25 first. Without the advance each frame
    // would be drawn for the same moment.
    for (int i = 0; i < 4; ++i) {
        m_clock.advance(25);
        transport->handlePlayShow();
    }
    // Playing switches the map to the effect layer, the one whose drawing is tested below.
    QCOMPARE(map->activeLayer(), EffectLayerType);
    QVERIFY(ShowModel::Instance()->activeShow()->simulating());
    // grab() renders the widget into an image, so the check does not depend on what covers the
    // window on the screen.
    const QImage shown = map->grab().toImage();
    // Stopped before the pixel checks, because QVERIFY2 returns at the first failure and the show
    // would otherwise run on into cleanup().
    transport->handlePlayShowToggled(false);
    for (Fixture* fixture : map->fixtureLayer()->fixtures()) {
        for (Node* n : fixture->nodes()) {
            // toAlignedRect() rounds outwards, so the box takes in pixels that the node covers
            // only in part. Node coordinates are used directly as image pixels.
            const QRect box = n->polygon().boundingRect().toAlignedRect();
            // One pixel that is not white is enough: the test asks whether the node is drawn at
            // all, not in which colour.
            int drawn = 0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x)
                    drawn += shown.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
            }
            QVERIFY2(drawn > 0, qPrintable(fixture->name()));
        }
    }
}

void TestProjectFiles::unwritableTargetKeepsTheOldFile_data()
{
    // Three reasons why the target cannot be opened for writing. They have to look the same to the
    // user: one warning, and nothing changed.
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("a folder of that name") << "folder";
    QTest::newRow("read-only file and folder") << "read-only";
}

void TestProjectFiles::unwritableTargetKeepsTheOldFile()
{
    QFETCH(QString, kind);
    QString target;
    QString oldFile;
    QDir dir(m_dir->path());
    // Nothing exists at the target, so there is no old content to compare and oldFile stays empty.
    if (kind == QLatin1String("missing")) {
        target = filePath("gone/t.proj");
    } else if (kind == QLatin1String("folder")) {
        target = filePath("box.proj");
        // A folder takes up the very name to be saved. The file inside it shows that the folder is
        // not cleared away to make room.
        QVERIFY(dir.mkpath("box.proj"));
        oldFile = filePath("box.proj/inside.txt");
        writeFileBytes(oldFile, "kept");
    } else {
        // Root may write in spite of the permission bits, so the save would succeed and the row
        // would fail for no fault of the program.
        if (geteuid() == 0)
            QSKIP("permissions do not stop the superuser");
        QVERIFY(dir.mkpath("locked"));
        target = filePath("locked/t.proj");
        oldFile = target;
        // The file is written while the folder still allows it, and only then are both locked.
        // Read and execute on the folder let it be entered and its file be read, but no new file
        // be made beside it.
        writeFileBytes(oldFile, "old bytes");
        QFile::setPermissions(oldFile, QFileDevice::ReadOwner);
        QFile::setPermissions(filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    addFixture();
    m_prompts->answerText(target);
    m_window->handleSaveProjectAsAction();
    // Unlocked before the first check: a failing check leaves the function at once, and the
    // temporary folder could then not be removed.
    if (kind == QLatin1String("read-only"))
        QFile::setPermissions(filePath("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QStringList boxes = m_prompts->messageBoxes();
    // Just the error. For the two targets that exist, no question about replacing comes before it.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("Save Error|Cannot open file %1:\n").arg(target)),
             qPrintable(boxes.first()));
    QVERIFY(boxes.first().endsWith(QLatin1Char('.')));
    QCOMPARE(m_prompts->lastCall().request.icon, QMessageBox::Warning);
    if (!oldFile.isEmpty())
        QCOMPARE(fileBytes(oldFile), kind == QLatin1String("folder") ? QByteArray("kept") : QByteArray("old bytes"));
    QVERIFY(Project::Instance()->modified());
    // A failed Save As must not take over the name, or the next plain Save would go to the same
    // bad place without asking.
    QCOMPARE(m_window->currentProjectFilename(), QString());
    QVERIFY(m_window->recentFiles()->getItems().isEmpty());
}

void TestProjectFiles::failedWriteKeepsTheOldFileAndTheMark()
{
    // Written with one fixture, so that its size is a limit the later file is sure to go over.
    const QString path = writeProject("full.proj", 1);
    m_window->openProject(path);
    // The keys come back to the window once the open's progress dialog is gone.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Serves twice: as the content that has to survive and, by its length, as the size limit for
    // the failing save.
    const QByteArray old = fileBytes(path);
    // With 21 fixtures in place of one, the write starts normally and breaks off part way, unlike
    // the targets above that cannot even be opened.
    for (int i = 0; i < 20; ++i)
        addFixture();
    m_prompts->calls.clear();
    {
        // The new file is far larger than the old one: the write breaks off.
        FileSizeLimit limit(rlim_t(old.size()));
        // The limit holds only inside this block, so the checks and the second save below run
        // without it.
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    }
    const QStringList boxes = m_prompts->messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("Save Error|Failed to save project file: %1").arg(path)),
             qPrintable(boxes.first()));
    QCOMPARE(m_prompts->lastCall().request.icon, QMessageBox::Critical);
    QCOMPARE(fileBytes(path), old);
    // The pattern also matches names that merely begin with full.proj, so a partly written file
    // left beside the real one would be found.
    QCOMPARE(QDir(m_dir->path()).entryList({"full.proj*"}, QDir::Files), QStringList{"full.proj"});
    QVERIFY(Project::Instance()->modified());
    QVERIFY(m_window->isWindowModified());

    // The same save without the limit goes through.
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    // Larger than before, so the new content did arrive and the earlier failure has not blocked
    // saving.
    QVERIFY(fileBytes(path).size() > old.size());
    QVERIFY(!Project::Instance()->modified());
}

// ---------------------------------------------------------------- negative positions

void TestProjectFiles::negativePositionsMoveTheWholeLayout_data()
{
    // Moves applied to the saved file, "what:dx,dy" each: Row (fixtures A, B,
    // C and the group Row over them, numbered by hand), Pair (fixtures D, E
    // and the group Pair over them, ordered by hand), Loose (fixtures L1, L2,
    // under no group), Empty (a group over no node), Sorted (fixtures S1, S2
    // under the sorted groups Sorted and Columns), or one fixture by name.
    QTest::addColumn<QString>("moves");
    // The one amount expected to be added to each fixture and group. It follows from the smallest
    // saved place, which ends up about 10 inside the map.
    QTest::addColumn<QPointF>("shift");
    QTest::addColumn<QSize>("map"); // after the open; 5000 x 3125 before
    const QSize map(5000, 3125);
    // Row's group goes from 100 to 50 and Empty from 600 to 500: nothing is below zero, so nothing
    // may move.
    QTest::newRow("nothing negative") << "Row:-50,-50 Empty:-100,0" << QPointF(0, 0) << map;
    // L1 is saved at 110 - 200 = -90, and the shift of 100 brings it to 10.
    QTest::newRow("fixtures only, x") << "Loose:-200,0" << QPointF(100, 0) << map;
    // Both fixtures are saved at 300 - 320 = -20, so 30 brings them to 10.
    QTest::newRow("fixtures only, y") << "Loose:0,-320" << QPointF(0, 30) << map;
    // Empty is saved at 600 - 603.7 = -3.7. The shift is a whole number, 13, which leaves the
    // group at 9.3, so fractions of a place survive the move.
    QTest::newRow("groups only, x") << "Empty:-603.7,0" << QPointF(13, 0) << map;
    // Empty is saved at 300 - 1000 = -700, and 710 puts it at 10.
    QTest::newRow("groups only, y") << "Empty:0,-1000" << QPointF(0, 710) << map;
    // Fixtures at -890, -810 and -730 under a group at -900.
    QTest::newRow("both, x") << "Row:-1000,0" << QPointF(910, 0) << map;
    // The Pair group is saved at -500 and its fixtures at -490. The smaller of the two decides,
    // which gives 510.
    QTest::newRow("both, y") << "Pair:0,-1000" << QPointF(0, 510) << map;
    // The two directions are worked out separately: Row's group at -900 gives 910 in x and Pair's
    // at -500 gives 510 in y. All else moves by both amounts, also what was inside the map.
    QTest::newRow("both, x and y") << "Row:-1000,-150 Pair:-300,-1000 Loose:-200,-320 Empty:-603.7,0"
                                   << QPointF(910, 510) << map;
    // Right of or below the map, a fixture grows the map to hold the layout:
    // L2 (30 wide, as every fixture here) reaches to 5233, L1 to 4040, and a
    // margin of 10 follows.
    QTest::newRow("past the far edges") << "L2:5000,0 L1:0,3000 Empty:-603.7,-1000" << QPointF(13, 710)
                                        << QSize(5243, 4050);
    // Row from 4700 to 4900 with its fixtures from 4710 on, Pair from -1110
    // on: shifted, Row reaches to 6020.
    QTest::newRow("to near the far edge and past it by the shift")
        << "Row:4600,0 Pair:-1210,0" << QPointF(1120, 0) << QSize(6030, 3125);
    // Row reaches to (5100, 3240), C and the group lie past the far edges.
    QTest::newRow("past the far edges as saved") << "Row:4800,3100" << QPointF(0, 0) << QSize(5110, 3250);
    // The whole layout where an int cannot count.
    const auto everything = [](const char* by) {
        // Builds one move for each of the five names, so the whole layout goes out by the same
        // amount and comes back with its inner distances unchanged.
        QStringList moves;
        for (const char* what : {"Row", "Pair", "Loose", "Empty", "Sorted"})
            moves << QStringLiteral("%1:%2").arg(what, by);
        return moves.join(QLatin1Char(' '));
    };
    // The leftmost groups are saved at 100 - 1e15, so the shift is 1e15 - 100 + 10 =
    // 999999999999910. That is far past an int but exact in a double.
    QTest::newRow("beyond the int range, x") << everything("-1e15,0") << QPointF(999999999999910, 0) << map;
    QTest::newRow("beyond the int range, x and y")
        << everything("-1e15,-3e9") << QPointF(999999999999910, 2999999910) << map;
}

void TestProjectFiles::negativePositionsMoveTheWholeLayout()
{
    QFETCH(QString, moves);
    QFETCH(QPointF, shift);
    QFETCH(QSize, map);
    MapWidget* mapWidget = m_window->mapWidget();
    const Preferences* prefs = Preferences::Instance();
    const auto mapSize = [prefs] { return QSize(prefs->mapWidth(), prefs->mapHeight()); };
    // The rows state the map size after the open, so they depend on this default being in force at
    // the start.
    QCOMPARE(mapSize(), QSize(5000, 3125));
    // What a name in the moves column stands for. A group's name takes its fixtures along, so they
    // stay inside it and keep their order.
    const QMap<QString, QStringList> members{{"Row", {"A", "B", "C", "Row"}},
                                             {"Pair", {"D", "E", "Pair"}},
                                             {"Loose", {"L1", "L2"}},
                                             {"Empty", {"Empty"}},
                                             {"Sorted", {"S1", "S2", "Sorted", "Columns"}}};
    // Places as saved, of fixtures and groups by name.
    QMap<QString, QPointF> saved{{"A", {110, 110}}, {"B", {190, 110}}, {"C", {270, 110}}, {"Row", {100, 100}},
                                 {"D", {110, 510}}, {"E", {190, 510}}, {"Pair", {100, 500}},
                                 {"L1", {110, 300}}, {"L2", {190, 300}}, {"Empty", {600, 300}},
                                 {"S1", {110, 710}}, {"S2", {190, 710}}, {"Sorted", {100, 700}},
                                 {"Columns", {100, 700}}};
    // The uid of each fixture's one node, by fixture name. They are made up at run time, yet have
    // to be written into the edited file's node orders.
    QHash<QString, QString> nodeUids;
    for (const char* name : {"A", "B", "C", "D", "E", "L1", "L2", "S1", "S2"})
        nodeUids.insert(name, addNodeFixture(name, saved[name].x(), saved[name].y())->node(0)->uid());
    for (const QString name : {"Row", "Pair", "Empty", "Sorted", "Columns"}) {
        // Sized 200 by 40, the group Row spans (100, 100) to (300, 140) and covers the nodes at
        // 110, 190 and 270. Empty is 20 by 20 at (600, 300), where no fixture stands.
        Group* g = GroupListModel::Instance()->addNewGroup(*mapWidget, name);
        g->setX(saved[name].x());
        g->setY(saved[name].y());
        g->setWidth(name == QLatin1String("Empty") ? 20 : 200);
        g->setHeight(name == QLatin1String("Empty") ? 20 : 40);
    }
    // Adds no fixture, as the layout is already in place; this call only saves it and starts a new
    // project.
    const QString written = writeProject("layout.proj", 0);

    // The orders given by hand: Row's numbers are kept as given, Pair's
    // entries are numbered in their order. Sorted and Columns are ordered
    // from the left as they are read, Columns by columns.
    const QMap<QString, QString> byHand{{"Row", "C:2 A:3 B:1"}, {"Pair", "E:1 D:2"}, {"Empty", ""}};
    const QMap<QString, int> sortedModes{{"Sorted", 0}, {"Columns", 5}};
    // What has to be found after the open: the orders given by hand as they are, and left to right
    // for the sorted groups.
    QMap<QString, QString> orders = byHand;
    orders.insert("Sorted", "S1:1 S2:2");
    orders.insert("Columns", "S1:1 S2:2");
    QDomDocument doc;
    QVERIFY(doc.setContent(fileBytes(written)));
    for (const QString& move : moves.split(QLatin1Char(' '))) {
        // "Row:-50,-50" is cut at the colon and the comma into Row, -50 and -50.
        const QStringList parts = move.split(QRegularExpression("[:,]"));
        // A name that is not in members, such as L2, falls back to a list of itself, so a single
        // fixture can be moved too. From here on saved holds the places as the file will have
        // them.
        for (const QString& name : members.value(parts.at(0), {parts.at(0)}))
            saved[name] += QPointF(parts.at(1).toDouble(), parts.at(2).toDouble());
    }
    for (const char* tag : {"Fixture", "Group"}) {
        const QDomNodeList elements = doc.elementsByTagName(tag);
        for (int i = 0; i < elements.size(); ++i) {
            QDomElement e = elements.at(i).toElement();
            const QString name = e.attribute("name");
            // Stops at an element the test does not know, since saved[name] would otherwise add it
            // silently at (0, 0).
            QVERIFY2(saved.contains(name), qPrintable(name));
            // 17 significant digits are enough to read back the very same double. Fewer would
            // spoil the comparison for the rows around 1e15.
            e.setAttribute("x", QString::number(saved[name].x(), 'g', 17));
            e.setAttribute("y", QString::number(saved[name].y(), 'g', 17));
            if (sortedModes.contains(name)) {
                e.setAttribute("nodeOrderSorted", 1);
                e.setAttribute("nodeOrderMode", sortedModes[name]);
                e.setAttribute("LayoutSequence", sortedModes[name]);
            }
            // Fixtures and the sorted groups need no entries of their own, so only Row, Pair and
            // Empty go on.
            if (!byHand.contains(name))
                continue;
            e.setAttribute("nodeOrderSorted", 0);
            // Set for Row, whose numbers 2, 3, 1 are then kept as written; cleared for Pair, which
            // is numbered 1, 2 by position.
            e.setAttribute("nodeOrderSameIndex", name == QLatin1String("Row") ? 1 : 0);
            QDomElement order = e.firstChildElement("NodeOrder");
            // Takes out the entries the program saved, so that just those given by hand are read.
            while (!order.firstChild().isNull())
                order.removeChild(order.firstChild());
            // Skipping empty parts matters for Empty: its string has no entries, and a plain split
            // would give one blank one.
            for (const QString& entry : byHand[name].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                QDomElement n = doc.createElement("node");
                // For "C:2" this writes the uid of C's node and, on the next line, the number 2.
                n.setAttribute("uid", nodeUids.value(entry.section(QLatin1Char(':'), 0, 0)));
                n.setAttribute("nodeOrderOrderNumber", entry.section(QLatin1Char(':'), 1));
                order.appendChild(n);
            }
        }
    }
    const QString edited = filePath("edited.proj");
    writeFileBytes(edited, doc.toByteArray(2));

    m_prompts->answerText(edited);
    fileAction("&Open")->trigger();
    // Moving the layout is not reported: neither a warning nor a save question may come up.
    QCOMPARE(m_prompts->messageBoxes(), QStringList());
    QCOMPARE(m_window->currentProjectFilename(), edited);

    const auto fixtureNamed = [mapWidget](const QString& name) -> Fixture* {
        for (Fixture* f : mapWidget->fixtureLayer()->fixtures()) {
            if (f->name() == name)
                return f;
        }
        return nullptr;
    };
    const auto groupNamed = [](const QString& name) -> Group* {
        for (Group* g : GroupListModel::Instance()->groupList()) {
            if (g->name() == name)
                return g;
        }
        return nullptr;
    };
    // coveredNodes() is called for its effect on the group, its result being dropped, before the
    // order is read. Entries look like "C:2 A:3 B:1", in the order's own sequence.
    const auto orderOf = [](Group* g) {
        g->coveredNodes();
        QStringList entries;
        for (OrderedNode* on : g->nodeOrder())
            entries << QStringLiteral("%1:%2").arg(on->getNode()->fixture()->name()).arg(on->getOrderNumber());
        return entries.join(QLatin1Char(' '));
    };
    // Where everything stands, as stored, to the last digit.
    const auto exactly = [](double v) { return QString::number(v, 'g', 17); };
    // One line for each name in saved, in the map's sorted key order. savedPlaces() walks the same
    // map, so the two lists can be compared line by line.
    const auto places = [&] {
        QStringList out;
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            // A name found neither as a fixture nor as a group keeps these values and prints as
            // nan, which matches no expected place.
            QPointF at(qQNaN(), qQNaN());
            if (Fixture* f = fixtureNamed(it.key()))
                at = QPointF(f->storedX(), f->storedY());
            else if (Group* g = groupNamed(it.key()))
                at = QPointF(g->x(), g->y());
            out << QStringLiteral("%1 (%2, %3)").arg(it.key(), exactly(at.x()), exactly(at.y()));
        }
        return out;
    };
    // The places the file was given, moved by the amount passed: the shift after opening or
    // redoing, nothing after undoing.
    const auto savedPlaces = [&](QPointF by) {
        QStringList out;
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            out << QStringLiteral("%1 (%2, %3)").arg(it.key(), exactly(it->x() + by.x()), exactly(it->y() + by.y()));
        return out;
    };
    // A group that has vanished gives "<gone>" in place of a crash on a null pointer, and the
    // comparison then shows which one it was.
    const auto ordersNow = [&] {
        QMap<QString, QString> out;
        for (const QString& name : orders.keys())
            out.insert(name, groupNamed(name) ? orderOf(groupNamed(name)) : QStringLiteral("<gone>"));
        return out;
    };
    QCOMPARE(places(), savedPlaces(shift));
    QCOMPARE(ordersNow(), orders);
    QCOMPARE(mapSize(), map);

    UndoManager* undo = UndoManager::Instance();
    if (shift.isNull()) {
        // A layout that needs no move must leave no trace: no undo step and no modified mark on a
        // file just opened.
        QCOMPARE(undo->undoCount(), 0);
        QVERIFY(!Project::Instance()->modified());
    } else {
        // Exactly one step, though fixtures, groups and perhaps the map's size have changed;
        // undoing just part of it would tear the layout apart.
        QCOMPARE(undo->undoCount(), 1);
        QCOMPARE(undo->lastCommand()->description(), QStringLiteral("Shift Negative Fixture, Group Positions"));
        QVERIFY(m_window->isWindowModified());
        // Undone, everything stands where the file put it, also off the
        // map, and the map is as it was.
        undo->undo();
        QCOMPARE(places(), savedPlaces(QPointF()));
        QCOMPARE(mapSize(), QSize(5000, 3125));
        undo->redo();
        // Redo has to arrive at the same digits as the first time, also where the numbers are near
        // 1e15.
        QCOMPARE(places(), savedPlaces(shift));
        QCOMPARE(ordersNow(), orders);
        QCOMPARE(mapSize(), map);
    }

    // Saved and opened again: nothing is left to move, the orders stay.
    fileAction("&Save")->trigger();
    // The shifted places are now in the file, so the open that follows asks no save question and
    // needs only a file name.
    QVERIFY(!Project::Instance()->modified());
    m_prompts->answerText(edited);
    fileAction("&Open")->trigger();
    QCOMPARE(m_prompts->messageBoxes(), QStringList());
    // The second open finds no negative place left, so it makes no undo step. Were the margin
    // added anew each time, the layout would creep with every open.
    QCOMPARE(undo->undoCount(), 0);
    QVERIFY(!Project::Instance()->modified());
    QCOMPARE(places(), savedPlaces(shift));
    QCOMPARE(ordersNow(), orders);
    QCOMPARE(mapSize(), map);
}

// ---------------------------------------------------------------- round trip

void TestProjectFiles::roundTripGivesIdenticalFiles()
{
    // A project holding every model.
    addFixture(1);
    // Two fixtures of different models, so that the file does not hold just one kind.
    addFixture(5);
    MapWidget* map = m_window->mapWidget();
    Group* group = GroupListModel::Instance()->addNewGroup(*map, "Row");
    group->setX(100);
    group->setY(150);
    Command* note = AnnotationModel::Instance()->createAddNewAnnotationCommand(nullptr, *map, 40, 50);
    QVERIFY(note->execute());
    map->backgroundLayer()->clearAnnotationSelection();
    QImage image(40, 30, QImage::Format_RGB32);
    // The image is saved into the test's folder first, as the background layer is given a path and
    // not the picture itself.
    image.fill(Qt::darkBlue);
    QVERIFY(image.save(filePath("plan.png")));
    map->backgroundLayer()->setImage(filePath("plan.png"), 0, 0);
    // The uid is fixed by hand because the palette below refers to the colour by it. That
    // reference has to survive the round trip next to the plain colour value.
    ZqColorLibrary::Instance()->createColor(ZqColor(QColor(10, 20, 30)), "{00000000-0000-4000-8000-000000000001}",
                                            ZqColorLibrary::kProjectSwatches, QString(), QString());
    PaletteLibrary::Instance()->createPalette({"#ff0000", "{00000000-0000-4000-8000-000000000001}"});
    // With the show a project starts with, this makes at least two, and each gets an effect with
    // other values so that a mix-up would change the file.
    ShowModel::Instance()->createNewShow(*map);
    const QList<Show*> shows = ShowModel::Instance()->listShows();
    QVERIFY(shows.size() >= 2);
    QVERIFY(shows.at(0)->addEffect(0, 0, 40, 0, true, false));
    QVERIFY(shows.at(1)->addEffect(4, 50, 40, 0, true, false));
    // Names one trigger slot; the name is looked for both in the file's bytes and in the model
    // after reopening.
    ConfigurationListModel::Instance()->itemFromTrigger(3)->setName("Opening");

    m_prompts->answerText(filePath("round"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    const QByteArray first = fileBytes(filePath("round.proj"));
    // The date comes from the fake clock. With the real one, the two saves would differ whenever
    // the second changed between them.
    QVERIFY(first.contains("saveDate=\"Fri May 17 10:30:00 2024\""));
    QVERIFY(first.contains("Opening"));

    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(fixtureCount(), 0);
    // New must let go of the file without emptying it.
    QVERIFY(!fileBytes(filePath("round.proj")).isEmpty());
    m_prompts->answerText(filePath("round.proj"));
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_prompts->lastCall().title, QStringLiteral("Open Project"));
    QCOMPARE(fixtureCount(), 2);
    QCOMPARE(ConfigurationListModel::Instance()->itemFromTrigger(3)->name(), QStringLiteral("Opening"));
    // Loading must not leave undo steps behind, or the user could undo the opened project away
    // piece by piece.
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QVERIFY(!Project::Instance()->modified());

    // The keys come back to the window once the open's progress dialog is gone.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // With the old file removed, the comparison below can only pass if Save wrote the file anew,
    // even though the project is unmodified.
    QVERIFY(QFile::remove(filePath("round.proj")));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    // Byte for byte: uids, the order of elements and the way numbers are written all have to
    // survive reading and writing.
    QCOMPARE(fileBytes(filePath("round.proj")), first);
    QVERIFY(m_prompts->messageBoxes().isEmpty());
}

void TestProjectFiles::newAndOpenEmptyTheTriggerLists()
{
    ConfigurationListModel* player = ConfigurationListModel::Instance();
    FenrowConfigurationListModel* lights = FenrowConfigurationListModel::Instance();
    ConfigItem* seven = lights->itemFromTrigger(7);
    seven->setName("Seven");
    // The named item is deleted by a command, which still knows it. A New that left it reachable
    // could let "Seven" into the next project's file.
    Command* remove = lights->createDeleteItemCommand(nullptr, seven->uid());
    QVERIFY(remove && remove->execute());
    lights->itemFromTrigger(9)->setName("Nine");
    player->itemFromTrigger(2)->setName("Two");
    // Kept to show later that the slot was replaced by a new item and not merely renamed.
    const QString oldUid = player->itemFromTrigger(2)->uid();
    // Watches the model shown on the left side: views only redraw if New announces that the slots
    // have changed.
    QSignalSpy shown(player->lhs(), &QAbstractItemModel::dataChanged);

    m_prompts->answerButton(QMessageBox::Discard);
    m_window->handleNewProjectAction();
    QVERIFY(shown.count() > 0);
    m_prompts->answerText(filePath("empty"));
    m_window->handleSaveProjectAction();

    QDomDocument doc;
    QVERIFY(doc.setContent(fileBytes(filePath("empty.proj"))));
    const QDomElement list = doc.documentElement().elementsByTagName("FenrowConfigurationListModel").item(0).toElement();
    QVERIFY(!list.isNull());
    // A slot for each of the 256 triggers is written, also for a new project where none is in use.
    QCOMPARE(list.childNodes().count(), 256);
    QCOMPARE(lights->rowCount(), 256);
    // Taken from an item made on the spot, so the test does not have to spell out the default
    // name.
    const QString fresh = ConfigItem(nullptr, 0, AbstractConfigAction::NoShow).name();
    // Goes through all rows of both lists, as a single slot that kept its item would carry old
    // data into the new project.
    for (int row = 0; row < 256; ++row) {
        QVERIFY(lights->itemList().at(row)->actionIsNoShow());
        QCOMPARE(lights->itemList().at(row)->name(), fresh);
        QCOMPARE(player->itemList().at(row)->name(), fresh);
    }
    // The names are looked for in the raw bytes, which also finds one that was written somewhere
    // outside the two lists.
    const QByteArray saved = fileBytes(filePath("empty.proj"));
    for (const char* name : {"Seven", "Nine", "Two"})
        QVERIFY2(!saved.contains(name), name);
    // A new project's slots are new ones, under uids of their own.
    QVERIFY(!saved.contains(oldUid.toUtf8()));

    // Opening a project brings its own lists, not what was there before.
    player->itemFromTrigger(5)->setName("Five");
    m_window->openProject(filePath("empty.proj"));
    QCOMPARE(player->itemFromTrigger(5)->name(), fresh);
    // The slot has the uid stored in the file, so the list really came from there and is not
    // another fresh one.
    QVERIFY(saved.contains(player->itemFromTrigger(5)->uid().toUtf8()));
}

void TestProjectFiles::newAndOpenKeepThePlayerActive()
{
    ControllerModel* controllers = ControllerModel::Instance();
    // qobject_cast gives null for a controller of another class, so the check below also makes
    // sure that the right kind is active at the start.
    auto* player = qobject_cast<Os3Controller*>(controllers->activeController());
    QVERIFY(player);
    MapWidgetToolBar* bar = m_window->mapToolBar();
    addFixture();
    m_prompts->answerText(filePath("kept"));
    bar->actionNamed("Save Project")->trigger();
    QVERIFY(QFileInfo::exists(filePath("kept.proj")));

    bar->actionNamed("New Project")->trigger();
    // Compares pointers: it has to be the same object, neither deleted and made again nor replaced
    // by another. The project has just been saved, so New asks nothing.
    QCOMPARE(controllers->activeController(), player);
    m_prompts->answerText(filePath("kept.proj"));
    bar->actionNamed("Open Project")->trigger();
    QCOMPARE(fixtureCount(), 1);
    QCOMPARE(controllers->activeController(), player);
    // Being active is not enough; the model must still list the player after the opened file has
    // brought its own controllers.
    QVERIFY(controllers->listControllers().contains(player));
}

// A new project shows its empty map as a fresh window does, whatever the
// zoom and scroll of the project before it.
void TestProjectFiles::newStartsAtTheZoomOfAFreshWindow()
{
    MapWidget* map = m_window->mapWidget();
    QScrollArea* area = map->scrollArea();
    for (int i = 0; i < 4; ++i)
        addFixture();
    // Enlarges the map so that it no longer fits its scroll area. Without that the scroll bars
    // would have no range and the resets below would prove nothing.
    map->setScale(2.5);
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // Guards the test itself: it fails here if the map was not scrolled to begin with.
    QVERIFY(area->horizontalScrollBar()->value() > 0);

    m_prompts->answerButton(QMessageBox::Discard);
    m_window->mapToolBar()->actionNamed("New Project")->trigger();
    QCOMPARE(fixtureCount(), 0);
    // A length of 1.0 comes back as 1.0, so the zoom is 1 again.
    QCOMPARE(map->scale(1.0), 1.0);
    // The widget has to shrink along with the zoom; left at its old size it would keep the scroll
    // bars' range.
    QCOMPARE(map->size(), map->sizeHint());
    QCOMPARE(area->horizontalScrollBar()->value(), 0);
    QCOMPARE(area->verticalScrollBar()->value(), 0);
}

// ---------------------------------------------------------------- printing and the fixture list

void TestProjectFiles::printsTheMap()
{
    addFixture();
    // Cancelled: nothing printed.
    QTest::keyClick(m_window.get(), Qt::Key_P, Qt::ControlModifier);
    // No answer was queued for this dialog, and it counts as cancelled.
    QCOMPARE(m_prompts->lastCall().kind, QStringLiteral("print"));
    QCOMPARE(m_prompts->lastCall().parent, m_window.get());
    QVERIFY(!QFileInfo::exists(filePath("map.pdf")));

    m_prompts->answerPrintToFile(filePath("map.pdf"));
    fileAction("&Print")->trigger();
    const QByteArray pdf = fileBytes(filePath("map.pdf"));
    // A PDF file begins with these characters. The size check after it rules out a file with
    // little more than a header.
    QVERIFY(pdf.startsWith("%PDF"));
    QVERIFY(pdf.size() > 1000);
}

void TestProjectFiles::fixtureListInAndOut()
{
    addFixture(1);
    addFixture(2);
    addFixture(3);

    m_prompts->answerText(filePath("list"));
    fileAction("&Export Fixture")->trigger();
    const ScriptedPrompts::Call dialog = m_prompts->lastCall();
    QCOMPARE(dialog.title, QStringLiteral("Export Fixtures Info"));
    QCOMPARE(dialog.text, filePath("fixtures.csv"));
    QCOMPARE(dialog.label, QStringLiteral("CSV Files (*.csv);;All Files (*.* *)"));
    const QByteArray csv = fileBytes(filePath("list.csv"));
    // The header and three fixtures make at least four lines.
    QVERIFY(csv.count('\n') >= 4);

    // An export that cannot be written says so and leaves no file.
    m_prompts->answerText(filePath("nowhere/list.csv"));
    // The folder does not exist, so the file cannot be opened; the error names the full path that
    // was tried.
    m_window->handleExportFixturesAction();
    QVERIFY(m_prompts->messageBoxes().last().startsWith(QStringLiteral("Export Error|Cannot open file %1:\n").arg(filePath("nowhere/list.csv"))));

    // Importing from another page: the fixtures come, the fixture page is
    // active, and the fixtures are one undo step.
    m_prompts->answerButton(QMessageBox::Discard);
    m_window->handleNewProjectAction();
    // Leaves the fixture page, so that finding it active after the import shows that the import
    // switched to it.
    m_window->activateGroupLayer();
    // Starts the undo list from nothing, so the count of one below is the import alone.
    UndoManager::Instance()->clear();
    m_prompts->calls.clear();
    m_prompts->answerText(filePath("list.csv"));
    fileAction("&Import Fixture")->trigger();
    QCOMPARE(m_prompts->lastCall().title, QStringLiteral("Import Fixtures Info"));
    QVERIFY(m_prompts->messageBoxes().isEmpty());
    QCOMPARE(fixtureCount(), 3);
    QCOMPARE(m_window->mapWidget()->activeLayer(), FixtureLayerType);
    QCOMPARE(m_window->layerSelector()->activeTab(), 0);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Import Fixtures"));

    // Three lines that cannot be read: the others come, and one box after the
    // import names the three by row, column and value.
    QStringList lines = QString::fromUtf8(csv).split('\n', Qt::SkipEmptyParts);
    // One header and one line per fixture; the row numbers expected further down are counted from
    // this.
    QCOMPARE(lines.size(), 4);
    const QStringList header = lines.first().split(',');
    // Replaces the cell under the named column, finding its position from the header. The line is
    // cut at each comma, so it works only for lines whose cells contain none.
    auto withCell = [&header](QString line, const QString& column, const QString& value) {
        QStringList fields = line.split(',');
        fields[header.indexOf(column)] = value;
        return fields.join(',');
    };
    // The first fixture's line, which is known to import; each bad line is this one with a single
    // cell spoiled.
    const QString good = lines.at(1);
    // These become rows 5 to 8, counting the header as row 1. Row 7 is a good line between bad
    // ones, so the import has to go on after an error.
    lines << withCell(good, "Fixture", "\"Moonbeam 9000\"") << withCell(good, "X", "left") << good
          << withCell(good, "Width", "-40");
    writeFileBytes(filePath("three bad.csv"), lines.join('\n').toUtf8() + '\n');
    UndoManager::Instance()->clear();
    m_prompts->calls.clear();
    m_prompts->answerText(filePath("three bad.csv"));
    m_window->handleImportFixturesAction();
    // The three original lines and the good one at row 7 come in, on top of the three fixtures
    // already there: seven.
    QCOMPARE(fixtureCount(), 3 + 4);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(m_prompts->messageBoxes().size(), 1);
    const PromptRequest box = m_prompts->lastCall().request;
    QCOMPARE(box.title, QStringLiteral("Import Warning"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.text, QStringLiteral("3 lines of three bad.csv could not be read and were left out; the others "
                                      "were imported."));
    // Column and value are given as they stand in the file. Row 7 is not named.
    QCOMPARE(box.informativeText, QStringLiteral("Row 5: Fixture \"Moonbeam 9000\"\nRow 6: X \"left\"\n"
                                                 "Row 8: Width \"-40\""));
    UndoManager::Instance()->undo();
    // One undo takes out all four imported fixtures together.
    QCOMPARE(fixtureCount(), 3);

    // The file chosen is read as named: a copy without an extension imports,
    // and a name that is no file is named as it was chosen.
    QVERIFY(QFile::copy(filePath("list.csv"), filePath("copy")));
    m_prompts->calls.clear();
    m_prompts->answerText(filePath("copy"));
    m_window->handleImportFixturesAction();
    QVERIFY(m_prompts->messageBoxes().isEmpty());
    // Three fixtures from the copy on top of the three present. No extension was added to the
    // chosen name, or the file would not have been found.
    QCOMPARE(fixtureCount(), 6);
    UndoManager::Instance()->undo();
    QCOMPARE(fixtureCount(), 3);
    m_prompts->answerText(filePath("gone"));
    m_window->handleImportFixturesAction();
    QVERIFY(m_prompts->messageBoxes().last().startsWith(
        QStringLiteral("Import Error|Cannot open file %1:\n").arg(filePath("gone"))));
    QVERIFY(m_prompts->messageBoxes().last().endsWith(QLatin1Char('.')));
    QCOMPARE(fixtureCount(), 3);

    // A file the layer refuses changes nothing.
    writeFileBytes(filePath("bad.csv"), "no fixtures here\n");
    // Set to the group page so that a refused file can be seen not to switch pages, unlike an
    // import that works.
    m_window->activateGroupLayer();
    m_prompts->answerText(filePath("bad.csv"));
    m_window->handleImportFixturesAction();
    QCOMPARE(m_prompts->messageBoxes().last(),
             QStringLiteral("Import Error|Failed to import fixture information: %1").arg(filePath("bad.csv")));
    QCOMPARE(m_prompts->lastCall().request.icon, QMessageBox::Critical);
    QCOMPARE(m_window->mapWidget()->activeLayer(), GroupLayerType);
    QCOMPARE(fixtureCount(), 3);
}

// Names as a spreadsheet cell or a paste gives them: quotes, commas, line
// breaks and tabs. Exported, a new project, imported: every fixture comes
// back with its name.
void TestProjectFiles::fixtureListKeepsEveryName()
{
    // Each name holds something that has a meaning in a CSV file: a separator, a quote that is
    // doubled or left alone, a line break inside a cell. "Spot 1" is the plain case among them.
    const QStringList names{"Front wash\n",
                            "Wash \"A\", left",
                            "Truss 12\" L",
                            "Back\rlight",
                            "Side\tlight",
                            "Two\r\nlines, one fixture",
                            "\"Quoted\"",
                            "\"",
                            ", \"\",\n",
                            "Spot 1"};
    for (const QString& name : names) {
        Fixture* f = addFixture(1);
        QVERIFY(f);
        // Set on the fixture directly; the model stays the same, so the name is all that differs
        // between the exported lines.
        f->setName(name);
    }

    m_prompts->answerText(filePath("list"));
    fileAction("&Export Fixture")->trigger();
    m_prompts->answerButton(QMessageBox::Discard);
    fileAction("&New")->trigger();
    QCOMPARE(fixtureCount(), 0);
    m_prompts->calls.clear();
    m_prompts->answerText(filePath("list.csv"));
    fileAction("&Import Fixture")->trigger();
    // No box at all: a name that broke its line apart would show up here as rows that could not be
    // read.
    QCOMPARE(m_prompts->messageBoxes(), QStringList());
    QStringList back;
    for (const Fixture* f : m_window->mapWidget()->fixtureLayer()->fixtures())
        back << f->name();
    // Both lists are sorted, as the order in which the layer returns its fixtures is not what is
    // tested.
    back.sort();
    QStringList expected = names;
    expected.sort();
    QCOMPARE(back, expected);
}

void TestProjectFiles::editsInProgressCommitBeforeNew()
{
    // The dock and the widgets in it are children of the window and go with it in cleanup().
    auto* dock = new QDockWidget(m_window.get());
    auto* panel = new QWidget(dock);
    auto* layout = new QVBoxLayout(panel);
    auto* edit = new QLineEdit(panel);
    auto* spin = new QSpinBox(panel);
    auto* list = new QComboBox(panel);
    auto* address = new NodeAddressEditWidget(panel);
    auto* button = new QPushButton(QStringLiteral("Button"), panel);
    // The casts give the list one element type; the classes differ and the list could not be
    // deduced otherwise.
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(spin), static_cast<QWidget*>(list),
                       static_cast<QWidget*>(address), static_cast<QWidget*>(button)}) {
        w->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(w);
    }
    dock->setWidget(panel);
    m_window->addDockWidget(Qt::TopDockWidgetArea, dock);
    // A widget gets the keyboard focus only in an active window, so the focus checks below have to
    // wait for that.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    // A half-typed value is committed before New empties the project.
    QSignalSpy committed(edit, &QLineEdit::editingFinished);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Typed without Return, so the line edit has not reported its value yet when New is called.
    QTest::keyClicks(edit, "half-typed");
    m_window->handleNewProjectAction();
    // Once and not twice: losing the focus is what commits the value, and New must not commit it
    // again.
    QCOMPARE(committed.count(), 1);
    QVERIFY(!edit->hasFocus());

    // Which focused widgets let go: editors do; the map's address editor goes
    // on to the next node itself, and other widgets are left alone.
    const struct
    {
        QWidget* widget;
        bool keeps;
    } rows[] = {{spin, false}, {list, false}, {address, true}, {button, true}};
    // Here clearFocusWidget() is called by itself, without New, so each kind of widget is tested
    // on that step alone.
    for (const auto& row : rows) {
        row.widget->setFocus();
        QTRY_VERIFY(row.widget->hasFocus());
        clearFocusWidget();
        QCOMPARE(row.widget->hasFocus(), row.keeps);
    }
}

void TestProjectFiles::savedOnTheConfigurationPageOpensOnIt()
{
    // The page that is active when the project is saved goes into the file.
    window().activateConfigLayer();
    m_prompts->answerText(filePath("page"));
    fileAction("Save ")->trigger();
    window().doNewProject();
    // Moves to another page first; otherwise the right page would be showing whether or not the
    // file was obeyed.
    window().activateFixtureLayer();

    m_prompts->answerText(filePath("page.proj"));
    fileAction("&Open")->trigger();
    QCOMPARE(window().mapWidget()->activeLayer(), ConfigurationLayerType);
    QCOMPARE(window().layerSelector()->activeTab(), 5);
    // The tab and the active layer could be right while the page itself stayed hidden, so the
    // widget is asked too.
    QVERIFY(window().mapWidget()->configLayer()->widget()->isVisible());
}

void TestProjectFiles::patchTabsFollowTheOpenedOutputs()
{
    // Reads the tab bar afresh at each call, as opening and New may change its tabs.
    const auto tabs = [this] {
        QTabBar* bar = window().mapWidget()->addressLayer()->widget()->portTabBar();
        QStringList texts;
        for (int i = 0; i < bar->count(); ++i)
            texts << bar->tabText(i);
        return texts;
    };
    // Two outputs and the "Not Associated" tab, which has to stay last whatever the number of
    // outputs.
    QCOMPARE(tabs().size(), 3);
    QCOMPARE(tabs().last(), QStringLiteral("Not Associated"));
    // A project whose own controller has three outputs.
    ControllerModel::Instance()->addPortToFakeController();
    m_prompts->answerText(filePath("three"));
    fileAction("Save ")->trigger();
    window().doNewProject();
    // New goes back to two outputs, so the third one can only come from the file opened next.
    QCOMPARE(tabs().size(), 3);

    m_prompts->answerText(filePath("three.proj"));
    fileAction("&Open")->trigger();
    QCOMPARE(ControllerModel::Instance()->fakeController()->portList().size(), 3);
    // Three outputs and "Not Associated" make four tabs: the page follows the controller that came
    // with the file.
    QCOMPARE(tabs().size(), 4);
    QCOMPARE(tabs().last(), QStringLiteral("Not Associated"));

    fileAction("&New")->trigger();
    QCOMPARE(tabs().size(), 3);
    QCOMPARE(tabs().last(), QStringLiteral("Not Associated"));
}

// Supplies the main function that runs the class. The moc file included after it is needed because
// a class with Q_OBJECT is declared in this source file and not in a header.
LP_TEST_MAIN(TestProjectFiles)
#include "tst_projectfiles.moc"
