/*
 * Drives the whole configuration page the way a user does and checks both ends: what the emulated
 * player holds afterwards, and which message boxes and labels the page showed. For each test
 * init() puts a fresh player on the simulated bus, with a fixed clock and scripted answers to
 * prompts. settingsTab() then lets the page find that player, connects to it and opens the
 * settings. What a test needs on disk or in the player's file list is prepared before that call,
 * and faults in the traffic are added after it. cleanup() takes everything down again in a fixed
 * order.
 */
#include "config/configurationwidget.h"
#include "support/arrives.h"
#include "support/configurationpagetest.h"
#include "config/controllerfilelistmodel.h"
#include "support/scriptedcontroller.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/enginealarm.h"
#include "player3/os3controller.h"
#include "support/abortpresser.h"
#include "support/fakeclock.h"
#include "support/fakeserialportlister.h"
#include "support/os3commands.h"
#include "support/os3players.h"
#include "support/placeholdercontrollers.h"
#include "support/scriptedprompts.h"
#include "shell/preferences.h"
#include "support/showfiletesting.h"
#include "support/simusbbus.h"
#include "support/testmain.h"
#include "support/whenready.h"
#include "zqcommon/apppaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

using Fault = Os3PlayerEmulator::Fault;
using Target = Os3PlayerEmulator::Target;

namespace {
// Keeps how many rows each player-side delete was handed.
class DeletingController : public ScriptedController
{
public:
    bool supportsAlarms() override { return true; }
    bool deleteControllerTriggers(const QList<QModelIndex>& indexes) override
    {
        // Just the number is kept, because model indexes are not meant to be stored beyond the
        // call. An empty list leaves a 0 behind, which is how a call with nothing selected can be
        // told from no call.
        deleted << int(indexes.size());
        return false;
    }
    bool deleteControllerAlarms(const QList<QModelIndex>& indexes) override
    {
        deletedAlarms << int(indexes.size());
        return false;
    }
    // One entry for each call, so {0} means asked once, with no rows.
    QList<int> deleted;
    QList<int> deletedAlarms;
};

// The file on the player that holds the daylight-saving table, one engine_alarmEx record for each
// change of the clock.
const QString Daylight = QStringLiteral("DSTEX.OS3");
const QString NoDaylightNote = QStringLiteral("No DST information available\nfor location.");
const QString Written = QStringLiteral("Settings written successfully.");
} // namespace

// What the user does on the configuration page, against an emulated
// third-generation player that the page's active controller is connected to:
// the settings tab's clock, place and daylight-saving table.
class TestConfigurationActions : public ConfigurationPageTest
{
    Q_OBJECT

    // Before the device library's first call: every discovery looks here.
    SimUsbBus m_bus;
    FakeSerialPortLister m_ports;
    // Made anew by init() and dropped by cleanup(), like the prompts and the clock below, so no
    // file, fault, answer or time is carried from one test into the next.
    std::unique_ptr<Os3Players> m_players;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<FakeClock> m_clock;
    // Null until settingsTab() has looked for the player, so cleanup() must test it before closing
    // the connection.
    Os3Controller* m_player = nullptr; // found by the page, owned by the controller model
    // One folder serves all tests and is not emptied between them. Files written by one test are
    // still there for the next, so each test needs names or a subfolder of its own.
    QTemporaryDir m_bundle;

    Os3PlayerEmulator& emulated() { return m_players->at(0); }
    QLineEdit* latitude() { return child<QLineEdit>("latitudeEdit"); }
    QLineEdit* longitude() { return child<QLineEdit>("longitudeEdit"); }
    QComboBox* zones() { return child<QComboBox>("timeZoneCombo"); }
    QComboBox* countries() { return child<QComboBox>("countryCombo"); }
    QComboBox* cities() { return child<QComboBox>("cityCombo"); }
    // Each box is one string with a bar between title and text, for example "error|The
    // daylight-saving table could not be written...". Clearing m_prompts->calls makes the list
    // start again.
    QStringList boxes() const { return m_prompts->messageBoxes(); }
    // Tests invoke a menu's members by name on the object found here. That reaches the page even
    // when the matching action is disabled, as "Delete Trigger" is while nothing is selected.
    QObject* menuOf(const char* name) { return page().findChild<QObject*>(QString::fromLatin1(name)); }

    // Goes through key presses because setText() would not make the edit emit textEdited(). The
    // old text is deleted first, so an empty new text leaves the field empty.
    void type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // A combo box announces a change of index only when the index really changes, so choosing the
    // entry already shown does nothing. If the text is missing, the check marks the test as failed
    // but leaves only this helper; the test itself runs on.
    void choose(QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        combo->setCurrentIndex(index);
    }
    // The click is handled before this returns, so tests can look at the player, the boxes and the
    // labels right after it. A disabled button would swallow the click, which is why settingsTab()
    // checks that it is enabled.
    void clickWrite() { QTest::mouseClick(child<QPushButton>("writeSettingsButton"), Qt::LeftButton); }

    // The page in front of the settings tab of a connected player: the
    // player found by the page's discovery and connected, as the user does.
    bool settingsTab()
    {
        // Called for its effect alone: the page has to exist, since it is the page's own discovery
        // that finds the player.
        page();
        // Waits up to 20 seconds while events go on being handled, so discovery can make progress.
        // Both conditions are needed: a player that can be connected to, and a menu entry that
        // already shows its serial number.
        const bool found = QTest::qWaitFor(
            [&] {
                // Labelled with its serial number once discovery has read it.
                auto* active = qobject_cast<Os3Controller*>(ControllerModel::Instance()->activeController());
                return active && active->connectable() &&
                       child<QComboBox>("controllerMenu")->currentText().contains(QStringLiteral("(SN: "));
            },
            20000);
        // Asked for again, as the pointer inside the wait is local to it. It may be null if the
        // wait ran out.
        m_player = qobject_cast<Os3Controller*>(ControllerModel::Instance()->activeController());
        if (!found || !m_player) {
            qWarning("no player found");
            return false;
        }
        // Listed is connectable at once, even while a discovery pass (the
        // page's, or a map window's) still probes the player.
        QTest::mouseClick(child<QPushButton>("connectButton"), Qt::LeftButton);
        // The connection is made within the click, so there is nothing to wait for here. On
        // failure the boxes go into the log, since they give the reason.
        if (!m_player->isConnected()) {
            qWarning() << "the player did not connect" << boxes();
            return false;
        }
        // Boxes raised by discovery or connecting are dropped, so a test that compares boxes()
        // sees only what its own steps caused.
        m_prompts->calls.clear();
        // Index 3 is the settings tab. Its widgets must be in front to take the clicks and key
        // presses of the tests.
        page().findChild<QTabWidget*>()->setCurrentIndex(3);
        return QTest::qWaitForWindowExposed(&page()) && child<QPushButton>("writeSettingsButton")->isEnabled();
    }

    // A city table of the test's own beside a program in the bundle.
    void useCityTable(const QStringList& lines)
    {
        QDir(m_bundle.path()).mkpath(QStringLiteral("bin"));
        QDir(m_bundle.path()).mkpath(QStringLiteral("Resources"));
        // The city table is looked for in Resources next to the program's folder, which is why an
        // empty bin is made beside it. This replaces the folder init() has set, and both callers
        // do it before settingsTab() creates the page.
        ZqCommonUtils::AppPaths::setApplicationDir(m_bundle.filePath(QStringLiteral("bin")));
        QFile file(m_bundle.filePath(QStringLiteral("Resources/CountriesAndCities.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
    // Used to list the rows in failure messages, so a name that was not found can be compared with
    // what the model really held.
    static QStringList rowsOf(QAbstractItemModel* model)
    {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened gives this marker instead of empty bytes, so a missing file
        // does not pass for an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    void writeBundleFile(const QString& relative, const QByteArray& data)
    {
        const QString path = m_bundle.filePath(relative);
        // QFile creates the file but not the folders above it, so these are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_bundle.isValid());
        m_ports.install();
        PlaceholderControllers::create();
    }

    void init()
    {
        // Settings saved by one test would otherwise shape the page of the next, so they are
        // cleared before a page is created.
        QSettings().clear();
        m_prompts = std::make_unique<ScriptedPrompts>();
        // Tests count on this moment: the computer's time shown on the page is 9:30 on 1 June
        // 2026, and a daylight-saving table written to the player starts with the year 2026.
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 6, 1), QTime(9, 30)));
        m_clock->install();
        // Points at the real program folder, so the shipped city table is in use unless a test
        // calls useCityTable() afterwards.
        ZqCommonUtils::AppPaths::setApplicationDir(QStringLiteral(LP_PROGRAM_DIR));
        m_players = std::make_unique<Os3Players>(m_bus);
        m_players->add(0xFD220001);
    }

    void cleanup()
    {
        // The connection is closed while the page and the player object still exist. A test that
        // lost its connection, or did not get that far, skips this.
        if (m_player && m_player->isConnected())
            m_player->closeConnection();
        // The order matters from here on: the page goes before the controllers it shows, and the
        // emulated players go last among those that talk to each other. The pointer is cleared
        // because its owner has just been reset.
        m_page.reset();
        PlaceholderControllers::reset();
        m_player = nullptr;
        // Objects given to deleteLater() die only when that event is delivered. Doing it now ends
        // them while the players, the clock and the prompts are still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_players.reset();
        m_clock.reset();
        m_prompts.reset();
        ZqCommonUtils::AppPaths::setApplicationDir(QString());
    }

    // ------------------------------------------------------- triggers and alarms

    void deletingProjectTriggersIsOneUndoStep()
    {
        QVERIFY(settingsTab());
        auto* view = child<QListView>("projectTriggersView");
        QAbstractItemModel* model = view->model();
        // Three rows are deleted below, so fewer would make the test meaningless.
        QVERIFY(model && model->rowCount() >= 3);
        UndoManager* undo = UndoManager::Instance();
        // The undo stack is shared between tests, so it must be empty before its count can say
        // anything.
        undo->clear();
        QStringList before;
        for (int row = 0; row < model->rowCount(); ++row)
            before << model->index(row, 0).data(Qt::DisplayRole).toString();

        // Nothing selected: nothing on the undo stack.
        view->selectionModel()->clearSelection();
        // The menu's action is disabled without a selection, so the deletion is invoked by name to
        // reach the page's handler all the same.
        QVERIFY(QMetaObject::invokeMethod(menuOf("projectTriggersContextMenu"), "remove"));
        QCOMPARE(undo->undoCount(), 0);

        for (int row : {0, 1, 2})
            view->selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select);
        // Three rows go, but as one command: a single undo() must bring back all of them, in their
        // old order, which the comparison of the texts shows.
        triggerAction(view, QStringLiteral("Delete Trigger"));
        QCOMPARE(undo->undoCount(), 1);
        QCOMPARE(undo->lastCommand()->description(), QStringLiteral("Delete Selected Project Triggers"));
        undo->undo();
        QStringList after;
        for (int row = 0; row < model->rowCount(); ++row)
            after << model->index(row, 0).data(Qt::DisplayRole).toString();
        QCOMPARE(after, before);
    }

    void playerTriggerDeleteAskesTheControllerEvenForNothing()
    {
        // The model owns it; cleanup takes it off the list.
        // The page's discovery done first: it makes the player it finds active.
        QVERIFY(settingsTab());
        auto& lights = *new DeletingController;
        ControllerModel::Instance()->appendController(&lights);
        // From here the page's deletions go to this controller. m_player still points to the
        // emulated player, which stays connected until cleanup() closes it.
        ControllerModel::Instance()->setActiveController(lights.uid());
        QVERIFY(QMetaObject::invokeMethod(menuOf("controllerTriggersContextMenu"), "remove"));
        // One call with no rows: unlike the project's list, which ignores a deletion of nothing,
        // the player's side passes it on to the controller.
        QCOMPARE(lights.deleted, QList<int>{0});
        QVERIFY(QMetaObject::invokeMethod(menuOf("controllerAlarmsContextMenu"), "remove"));
        QCOMPARE(lights.deletedAlarms, QList<int>{0});
    }

    void progressReportsLockTheLists()
    {
        QVERIFY(settingsTab());
        auto* project = child<QListView>("projectTriggersView");
        auto* player = child<QListView>("controllerTriggersView");
        // The signals are emitted by hand and no trigger is transferred, so this covers only how
        // the page reacts. Both lists must lock for either direction, reading as well as writing.
        emit m_player->startWritingTriggers();
        QVERIFY(!project->isEnabled() && !player->isEnabled());
        emit m_player->triggersWritten();
        QVERIFY(project->isEnabled() && player->isEnabled());
        emit m_player->startReadingTriggers();
        QVERIFY(!project->isEnabled() && !player->isEnabled());
        emit m_player->triggersRead();
        QVERIFY(project->isEnabled() && player->isEnabled());

        // Writing a configuration: no connecting or disconnecting meanwhile.
        auto* connect = child<QPushButton>("connectButton");
        QVERIFY(connect->isEnabled());
        emit m_player->startWritingConfiguration();
        QVERIFY(!connect->isEnabled());
        emit m_player->configurationWritten();
        QVERIFY(connect->isEnabled());

        // The project-data hint follows the player's file list.
        auto* files = qobject_cast<ControllerFileListModel*>(child<QListView>("controllerFilesView")->model());
        QVERIFY(files);
        // Replaces the page's file list with a single row and marks it as carrying project data.
        // Changing the model alone leaves the hint as it was; it is looked at again when
        // showsRefreshed arrives.
        files->setStringList({QStringLiteral("SUNSET.SHO")});
        files->setData(files->index(0, 0), 1, Qt::UserRole);
        QVERIFY(child<QLabel>("projectDataLegend")->isHidden());
        emit m_player->showsRefreshed();
        // isHidden() tells whether the label itself was hidden. isVisible() would also be false
        // merely because the label's tab is not in front.
        QVERIFY(!child<QLabel>("projectDataLegend")->isHidden());
        QVERIFY(!child<QLabel>("projectDataIcon")->isHidden());
        files->setData(files->index(0, 0), 0, Qt::UserRole);
        emit m_player->showsRefreshed();
        QVERIFY(child<QLabel>("projectDataLegend")->isHidden());
    }

    // ------------------------------------------------------------ show files

    void copyingShowsToTheConnectedPlayer()
    {
        ShowFileTesting::RenderBed project;
        QVERIFY(settingsTab());
        auto* view = child<QListView>("projectFilesView");
        QAbstractItemModel* model = view->model();
        QVERIFY(model);
        QObject* menu = menuOf("projectFilesViewContextMenu");

        // Nothing chosen: nothing to say.
        view->selectionModel()->clearSelection();
        QVERIFY(QMetaObject::invokeMethod(menu, "copyRemote"));
        QCOMPARE(boxes(), QStringList());

        // A rendering the user stops is not reported as failed.
        const QModelIndexList sunset =
            model->match(model->index(0, 0), Qt::UserRole + 1, project.show->uid(), 1, Qt::MatchExactly);
        // The row is looked up by the show's uid, which the model gives under Qt::UserRole + 1, so
        // neither its position nor its title matters.
        QVERIFY(!sunset.isEmpty());
        view->selectionModel()->select(sunset.first(), QItemSelectionModel::Select);
        // Set up beforehand because the action does not return until the copying is over. The
        // object is still alive during the second copy below, which must run through, so its one
        // press has to be the only one.
        AbortPresser abort([](QProgressDialog* dialog) { return dialog->labelText().contains("Rendering"); });
        triggerAction(view, QStringLiteral("Copy Selected Shows to Controller"));
        QCOMPARE(abort.presses, 1);
        QCOMPARE(boxes(), QStringList());
        QVERIFY(!emulated().hasFile(QStringLiteral("SUNSET.SHO")));

        // Copied.
        triggerAction(view, QStringLiteral("Copy Selected Shows to Controller"));
        // Other boxes may appear on success; only errors are ruled out.
        QCOMPARE(boxes().filter("Error"), QStringList());
        QVERIFY(emulated().hasFile(QStringLiteral("SUNSET.SHO")));
    }

    // ------------------------------------------------------------ player files

    void savingPlayerFilesGoesOnAndStaysInTheFolder()
    {
        // A listing name that would climb out of the chosen folder.
        QByteArray climbing = QByteArray("a/../../") + "sho" + char(0x20) + QByteArray(16, '\0');
        // The name fills eight characters and the extension three, with no dot stored between
        // them, and 1 + 16 + 4 further bytes follow, 32 in all. The page lists the entry as
        // a/../../.sho.
        climbing += QByteArray::fromHex("0a000000");
        emulated().addDirectoryEntry(climbing);
        // And the player would hand it over.
        emulated().setFile(QStringLiteral("a/../../.sho"), "evil");
        emulated().setFile(QStringLiteral("A.SHO"), "alpha");
        emulated().setFile(QStringLiteral("B.SHO"), "bravo");
        // Listed, but the player cannot hand it over.
        emulated().addDirectoryEntry(QByteArray("ghost   sho") + char(0x20) + QByteArray(16, '\0') +
                                     QByteArray::fromHex("0a000000"));
        // Two levels deep on purpose: saved/inner/a/../../.sho leads to saved/.sho, which is still
        // inside the test's own folder, and that is where the check further down looks for a stray
        // file.
        const QString folder = m_bundle.filePath(QStringLiteral("saved/inner"));
        QVERIFY(QDir().mkpath(folder));
        // Already in the folder, so saving B.SHO has to ask whether to replace it.
        writeBundleFile(QStringLiteral("saved/inner/B.SHO"), "old");
        QVERIFY(settingsTab());

        auto* view = child<QListView>("controllerFilesView");
        QAbstractItemModel* model = view->model();
        for (const QString& name : {QStringLiteral("ghost.sho"), QStringLiteral("A.SHO"), QStringLiteral("B.SHO"),
                                    QStringLiteral("a/../../.sho")}) {
            const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
            QVERIFY2(!found.isEmpty(), qPrintable(name + " in " + rowsOf(model).join(',')));
            view->selectionModel()->select(found.first(), QItemSelectionModel::Select);
        }
        m_prompts->calls.clear();
        // The answer to the question for a folder is laid ready first, since triggerAction()
        // returns only when the saving is finished.
        m_prompts->answerText(folder);
        // The replacement of B is declined.
        triggerAction(view, QStringLiteral("Save..."));
        // No button was scripted for the replacement question. A.SHO is saved, while B.SHO keeps
        // its old bytes, so declining one file does not end the whole run.
        QCOMPARE(readFile(folder + "/A.SHO"), QByteArray("alpha"));
        QCOMPARE(readFile(folder + "/B.SHO"), QByteArray("old"));
        QVERIFY(!QFile::exists(m_bundle.filePath(QStringLiteral("saved/.sho"))));
        QVERIFY(boxes().contains("Lumaplot 3 Error|Can't save file \"" + folder + "/a/../../.sho\"."));
        // The failed copy did not stop the others.
        QVERIFY(boxes().contains("Lumaplot 3 Error|Can't save file \"" + folder + "/ghost.sho\"."));
        // Two errors for four files: the climbing name and the ghost. The declined B.SHO is no
        // error.
        QCOMPARE(boxes().filter("Can't save file").size(), 2);
        // The player was never asked for the climbing name.
        QCOMPARE(boxes().filter(QStringLiteral("a/../../.sho")).size(), 1);
    }

    void deletingPlayerFilesAsksOnceAndStopsOnAbort()
    {
        for (const char* name : {"A.SHO", "B.SHO", "C.SHO"})
            emulated().setFile(QString::fromLatin1(name), "show");
        QVERIFY(settingsTab());
        auto* view = child<QListView>("controllerFilesView");
        QAbstractItemModel* model = view->model();
        for (const QString& name : {QStringLiteral("A.SHO"), QStringLiteral("B.SHO"), QStringLiteral("C.SHO")}) {
            const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
            QVERIFY2(!found.isEmpty(), qPrintable(name + " in " + rowsOf(model).join(',')));
            view->selectionModel()->select(found.first(), QItemSelectionModel::Select);
        }
        // A single answer for three files, matching the check below that the question came up
        // once.
        m_prompts->answerButton(QMessageBox::Yes);
        // Abort once the second file is gone.
        AbortPresser abort([](QProgressDialog* dialog) { return dialog->value() >= 1; });
        triggerAction(view, QStringLiteral("&Delete"));
        QCOMPARE(abort.presses, 1);
        QCOMPARE(boxes().filter(QStringLiteral("Delete selected files?")).size(), 1);
        // Stopping keeps what was done and spares the rest: A and B are gone, C is still on the
        // player. Nothing is put back.
        QVERIFY(!emulated().hasFile(QStringLiteral("A.SHO")));
        QVERIFY(!emulated().hasFile(QStringLiteral("B.SHO")));
        QVERIFY(emulated().hasFile(QStringLiteral("C.SHO")));
    }

    void extractingOnlyTheFilesThatCarryTheirProject()
    {
        ShowFileTesting::RenderBed project;
        // Has to be on while the show is copied, because that is when the project goes into the
        // file on the player.
        Preferences::Instance()->setSaveProjectDataInShows(true);
        emulated().setFile(QStringLiteral("PLAIN.SHO"), "no project here");
        QVERIFY(settingsTab());
        auto* shows = child<QListView>("projectFilesView");
        const QModelIndexList sunset = shows->model()->match(shows->model()->index(0, 0), Qt::UserRole + 1,
                                                             project.show->uid(), 1, Qt::MatchExactly);
        QVERIFY(!sunset.isEmpty());
        shows->selectionModel()->select(sunset.first(), QItemSelectionModel::Select);
        triggerAction(shows, QStringLiteral("Copy Selected Shows to Controller"));
        // Only the copy depends on it. It is switched back before the next check, which could
        // leave the test early.
        Preferences::Instance()->setSaveProjectDataInShows(false);
        QVERIFY(emulated().hasFile(QStringLiteral("SUNSET.SHO")));

        auto* files = child<QListView>("controllerFilesView");
        QAbstractItemModel* model = files->model();
        // Both files are selected, but only SUNSET.SHO carries a project. PLAIN.SHO must be passed
        // over without an error box.
        for (const QString& name : {QStringLiteral("SUNSET.SHO"), QStringLiteral("PLAIN.SHO")}) {
            const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
            QVERIFY2(!found.isEmpty(), qPrintable(name + " in " + rowsOf(model).join(',')));
            files->selectionModel()->select(found.first(), QItemSelectionModel::Select);
        }
        // A folder no other test uses, because the whole list of its files is compared below.
        const QString folder = m_bundle.filePath(QStringLiteral("extracted"));
        QVERIFY(QDir().mkpath(folder));
        m_prompts->calls.clear();
        m_prompts->answerText(folder);
        // Invoked by name, as the menu entry follows the row selected last. That is PLAIN.SHO,
        // which has no project, so the entry itself would be disabled.
        QVERIFY(QMetaObject::invokeMethod(menuOf("controllerFilesViewContextMenu"), "extractProject"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"SUNSET.SHO.proj"});
        QCOMPARE(boxes(), QStringList{"Lumaplot 3 Info|Save complete.\n\nProject data was successfully saved to:\n"
                                      + folder + "/SUNSET.SHO.proj"});
    }

    void deletingOnlyEmptyPlayerRowsAsksNothing()
    {
        // The project's show has no file on the player: an empty row faces it.
        ShowFileTesting::RenderBed project;
        QVERIFY(settingsTab());
        auto* view = child<QListView>("controllerFilesView");
        QAbstractItemModel* model = view->model();
        const QModelIndexList empty = model->match(model->index(0, 0), Qt::DisplayRole, QString(), 1, Qt::MatchExactly);
        QVERIFY2(!empty.isEmpty(), qPrintable(rowsOf(model).join(',')));
        view->selectionModel()->select(empty.first(), QItemSelectionModel::Select);
        QVERIFY(QMetaObject::invokeMethod(menuOf("controllerFilesViewContextMenu"), "remove"));
        // settingsTab() emptied this list, so zero means that the deletion raised no prompt.
        QCOMPARE(m_prompts->calls.size(), 0);
    }

    // ---------------------------------------------------------- settings tab

    void locationLimits_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("box");
        // The limits themselves are allowed: 90 and -90 for the latitude, 180 and -180 for the
        // longitude. The refused rows lie just beyond them or are no numbers.
        QTest::newRow("north pole") << "90" << "180" << "";
        QTest::newRow("south pole") << "-90" << "-180" << "";
        QTest::newRow("beyond the pole") << "90.5" << "0" << "Illegal latitude. Cancelling.";
        QTest::newRow("letters") << "north" << "0" << "Illegal latitude. Cancelling.";
        QTest::newRow("empty") << "" << "0" << "Illegal latitude. Cancelling.";
        QTest::newRow("beyond the date line") << "0" << "-180.01" << "Illegal longitude. Cancelling.";
    }
    void locationLimits()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, box);
        QVERIFY(settingsTab());
        // A marker: none of the accepted rows would store a 7 here, so finding it again shows that
        // the latitude was not written.
        emulated().setPref(3, 7);
        // The fetched columns are local variables with the same names as the helper methods, so
        // the helpers need this-> in front.
        type(this->latitude(), latitude);
        type(this->longitude(), longitude);
        clickWrite();
        // A row that names a box expects a refusal, and the test ends inside this branch. The
        // checks after it are for places that were written.
        if (!box.isEmpty()) {
            QCOMPARE(boxes(), QStringList{"Lumaplot 3 Info|" + box});
            // Nothing reached the player.
            QCOMPARE(emulated().pref(3), short(7));
            QCOMPARE(child<QLabel>("writeResultLabel")->text(), QString());
            return;
        }
        QCOMPARE(boxes(), QStringList());
        // Below zero the whole part is stored one lower.
        QCOMPARE(emulated().pref(3), short(latitude.toInt() < 0 ? latitude.toInt() - 1 : latitude.toInt()));
        QCOMPARE(child<QLabel>("writeResultLabel")->text(), Written);
        // Read back from the player.
        QCOMPARE(this->latitude()->text(), latitude);
        QCOMPARE(this->longitude()->text(), longitude);
    }

    void failedClockWriteStopsBeforeThePlace()
    {
        QVERIFY(settingsTab());
        emulated().setPref(3, 7);
        // Added only now that the player is connected, so the fault meets the writing of the
        // settings and not the connecting. Had the place been written, pref 3 would hold 12
        // instead of the marker 7.
        emulated().addFault(SetPrefCommand, Target::Ack, Fault::BadChecksum, 0, 100);
        type(latitude(), QStringLiteral("12.5"));
        clickWrite();
        // One box: the player's, saying what was not written.
        QCOMPARE(boxes(), QStringList{"error|Whether the player observes daylight saving could not be set: the "
                                      "player did not confirm the request. Check its cable and power, then write "
                                      "the settings again."});
        QCOMPARE(emulated().pref(3), short(7));
        QVERIFY(!emulated().hasFile(Daylight));
        QCOMPARE(child<QLabel>("writeResultLabel")->text(), QString());
    }

    // Success is claimed only for settings written: not when the player
    // refused the daylight-saving table or fell silent while it was written
    // (one box says what was written and what the player lacks now), not
    // without a player to write to.
    void daylightTableNotWrittenIsNoSuccess_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("box");
        QTest::newRow("refused") << false
                                 << "error|The daylight-saving table could not be written to the player. Its clock "
                                    "and place were written, but its table is missing or incomplete now. Check its "
                                    "cable and power, then write the settings again to restore it.";
        QTest::newRow("the player falls silent")
            << true
            << "Lumaplot 3|The connection to the player was lost. The player stopped answering. The player's clock "
               "and place were written, but not its daylight-saving table: the player's table is missing or "
               "incomplete now. Write the settings again to restore it.";
    }
    void daylightTableNotWrittenIsNoSuccess()
    {
        QFETCH(bool, silent);
        QFETCH(QString, box);
        QVERIFY(settingsTab());
        // Boston has a daylight-saving table, so one has to be written, and its latitude begins
        // with 42, the value looked for in pref 3 below.
        choose(cities(), QStringLiteral("Boston"));
        emulated().setPref(3, 7);
        // An old table of one record, so that its loss can be seen after the failed write.
        emulated().setFile(Daylight, QByteArray(engine_alarmEx::Size, '\1'));
        // The table is opened, and so emptied, on the player; then the player
        // falls silent, or answers garbled.
        if (silent)
            emulated().addFault(OpenCommand, Target::Reply, Fault::Silence);
        else
            emulated().addFault(OpenCommand, Target::Ack, Fault::BadChecksum, 0, 100);
        // Connecting may have opened files too. With the list emptied, an open request found below
        // belongs to this write.
        emulated().clearRequests();
        // Time runs on once the silent player's table open waits for its answer.
        WhenReady time([&] {
            // Until the table is opened the clock stands still, so the earlier steps of the write
            // cannot run out of time.
            if (silent && !emulated().requests(OpenCommand).isEmpty())
                m_clock->advance(1000);
            // Saying "not ready" each time keeps the check being repeated, and every round in the
            // silent case adds another 1000 ms, until the wait for an answer is given up.
            return false;
        });
        clickWrite();
        QCOMPARE(boxes(), QStringList{box});
        QCOMPARE(child<QLabel>("writeResultLabel")->text(), QString());
        QCOMPARE(child<QLabel>("dstNoteLabel")->text(), QString());
        QCOMPARE(child<QLabel>("connectionStatusLabel")->palette().color(QPalette::Active, QPalette::WindowText),
                 QColor(Qt::red));
        // A refused table leaves the connection standing; a player that stops answering is
        // disconnected.
        QCOMPARE(m_player->isConnected(), !silent);
        // The place did reach the player; the table it held did not survive.
        QCOMPARE(emulated().pref(3), short(42));
        QCOMPARE(emulated().file(Daylight), QByteArray());
        if (silent)
            return;

        // The faults and the first box are cleared, so the box expected next can come only from
        // there being no active player.
        emulated().clearFaults();
        m_prompts->calls.clear();
        ControllerModel::Instance()->setActiveController(QString());
        // Calls the handler itself, so the outcome does not depend on whether the button can be
        // clicked without a player.
        page().handleWriteToOstrelButtonClicked();
        QCOMPARE(boxes(), QStringList{"Lumaplot 3 Info|No player to write the settings to. "
                                      "Connect one, then write them again."});
        QCOMPARE(child<QLabel>("writeResultLabel")->text(), QString());
    }

    // A table with a change past what the player's records can hold is
    // refused before anything is written, in one box that says why.
    void aTableBeyondThePlayersYearsIsRefusedOnce()
    {
        // The fields are separated by tabs: country, city, two coordinates with the latitude
        // second, and the hours from GMT. Here that means latitude 20 and GMT +3.
        useCityTable({QStringLiteral("Farland\tEdge\t10\t20\t3")});
        // The table is found by its name, country and city joined by a dot, with one change on
        // each line. The change in 2099 would fit and the one in 2126 does not, so this also shows
        // that the table is refused whole instead of being cut short.
        writeBundleFile(QStringLiteral("DST/Farland.Edge.txt"),
                        "2099.10.25.03:00:00\n2126.04.05.03:00:00\n");
        QVERIFY(settingsTab());
        choose(countries(), QStringLiteral("Farland"));
        choose(cities(), QStringLiteral("Edge"));
        clickWrite();
        QCOMPARE(boxes().size(), 1);
        QVERIFY2(boxes().first().contains("holds a change in 2126, but the player keeps changes up to 2099 only"),
                 qPrintable(boxes().first()));
        QVERIFY(!emulated().hasFile(Daylight));
        QCOMPARE(child<QLabel>("writeResultLabel")->text(), QString());
    }

    void countryAndCityFillThePlace()
    {
        QVERIFY(settingsTab());
        choose(countries(), QStringLiteral("Australia"));
        // The alphabetically first city.
        QCOMPARE(cities()->currentText(), QStringLiteral("Brisbane"));
        QVERIFY(cities()->isEnabled());
        QCOMPARE(latitude()->text(), QStringLiteral("-27.47"));
        QCOMPARE(longitude()->text(), QStringLiteral("153.03"));
        QCOMPARE(zones()->currentText(), QStringLiteral("GMT +10"));
        choose(cities(), QStringLiteral("Perth"));
        QCOMPARE(zones()->currentText(), QStringLiteral("GMT +8"));
        QCOMPARE(countries()->currentText(), QStringLiteral("Australia"));

        // Typed by hand: no country, no city list; typed back onto a listed
        // place, its country and city come back.
        type(latitude(), QStringLiteral("12.34"));
        // Index 0 stands for no country. The zone is left as it was, because typing a coordinate
        // says nothing about it.
        QCOMPARE(countries()->currentIndex(), 0);
        QVERIFY(!cities()->isEnabled());
        QCOMPARE(latitude()->text(), QStringLiteral("12.34"));
        QCOMPARE(zones()->currentText(), QStringLiteral("GMT +8"));
        // Only the latitude had been changed. The longitude is still the one of Perth, so this
        // completes the pair and the place is recognised again.
        type(latitude(), QStringLiteral("-31.95"));
        QCOMPARE(countries()->currentText(), QStringLiteral("Australia"));
        QCOMPARE(cities()->currentText(), QStringLiteral("Perth"));
    }

    void writingAPlaceWithDaylightSaving()
    {
        QVERIFY(settingsTab());
        // Restored as the list's entry, not yet as coordinates: choose it.
        choose(cities(), QStringLiteral("Boston"));
        // Boston came first because New York may already be the entry shown, and choosing it again
        // would change no index and fill in no coordinates.
        choose(cities(), QStringLiteral("New York"));
        clickWrite();
        QCOMPARE(boxes(), QStringList());
        QCOMPARE(child<QLabel>("writeResultLabel")->text(), Written);
        QCOMPARE(child<QLabel>("dstNoteLabel")->text(), QString());
        // The shipped table from this year on: ten years of two changes.
        const QByteArray table = emulated().file(Daylight);
        // Ten years with two changes each make 20 records, counted from the year of the fake
        // clock.
        QCOMPARE(table.size(), 20 * engine_alarmEx::Size);
        const engine_alarmEx first = engine_alarmEx::fromBytes(table);
        // Years are kept as two digits, so 26 is 2026. The month counts from 0: the 2 below is
        // March, when daylight saving begins in New York.
        QCOMPARE(int(first.startYear), 26);
        QCOMPARE(int(first.month), 2);
        QCOMPARE(int(first.showNum), 1);
        QCOMPARE(emulated().pref(7), short(-5));
        QCOMPARE(countries()->currentText(), QStringLiteral("United States"));
        QCOMPARE(cities()->currentText(), QStringLiteral("New York"));
    }

    void writingAPlaceOfNoTable()
    {
        QVERIFY(settingsTab());
        // A leftover table from an earlier place. Leaving it would make the player change its
        // clock by the rules of somewhere else.
        emulated().setFile(Daylight, QByteArray(engine_alarmEx::Size, '\1'));
        type(latitude(), QStringLiteral("12.34"));
        type(longitude(), QStringLiteral("-56.78"));
        clickWrite();
        QCOMPARE(boxes(), QStringList());
        QCOMPARE(countries()->currentIndex(), 0);
        QCOMPARE(child<QLabel>("writeResultLabel")->text(), Written);
        QCOMPARE(child<QLabel>("dstNoteLabel")->text(), NoDaylightNote);
        // The player's old table is gone with the place it was for.
        QVERIFY(!emulated().hasFile(Daylight));
        // The result text goes away by itself after a while, and the note about daylight saving
        // with it, so the test waits for that instead of clearing them.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("writeResultLabel")->text(), QString(), ArrivesMs);
        QCOMPARE(child<QLabel>("dstNoteLabel")->text(), QString());
    }

    void tableEntriesThatAreNoPlace()
    {
        // Lines that hold no place are skipped, each with a line in the log.
        const QStringList noPlace{"Shortland\tTiny\t1", "Freedonia\tHuge\t10\t20\t2147483647",
                                  "Freedonia\tFar\t10\t20\t13", "Freedonia\tNowhere\tabc\t20\t3"};
        useCityTable(noPlace + QStringList{"Freedonia\tx/../../outside\t10\t20\t3",
                                           "Freedonia\tAlpha\t11\t21\t3", "Up..land\tTop\t12\t22\t4"});
        // Were the texts taken as they are, these would be the tables.
        writeBundleFile(QStringLiteral("outside.txt"), "2030.03.01.02:00:00\n");
        // Taken literally, DST/Freedonia.x/../../outside.txt leads to the outside.txt written
        // above. This second name has dots but stays within DST. Neither file may be used as a
        // table.
        writeBundleFile(QStringLiteral("DST/Up..land.Top.txt"), "2030.03.01.02:00:00\n");
        // Has to be registered before the table is read. A message announced here that does not
        // arrive fails the test, so this also proves that each bad line is logged with its number,
        // counted from 1.
        for (int line = 1; line <= noPlace.size(); ++line)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^City table .*CountriesAndCities.txt, "
                                                                                 "line %1 skipped: ").arg(line)));
        QVERIFY(settingsTab());
        // A country whose only line was skipped is not offered at all.
        QCOMPARE(countries()->findText(QStringLiteral("Shortland")), -1);
        choose(countries(), QStringLiteral("Freedonia"));
        QStringList offered;
        for (int i = 0; i < cities()->count(); ++i)
            offered << cities()->itemText(i);
        // Sorted by name and not in the order of the file, where Alpha comes second. Freedonia's
        // three bad lines are missing.
        QCOMPARE(offered, (QStringList{"Alpha", "x/../../outside"}));

        choose(cities(), QStringLiteral("x/../../outside"));
        QCOMPARE(latitude()->text(), QStringLiteral("20"));
        QCOMPARE(zones()->currentText(), QStringLiteral("GMT +3"));
        clickWrite();
        // Having no table is no failure: the place is still written and success is reported,
        // together with the note that there is no daylight-saving information.
        QCOMPARE(child<QLabel>("writeResultLabel")->text(), Written);
        QCOMPARE(cities()->currentText(), QStringLiteral("x/../../outside"));
        QCOMPARE(child<QLabel>("dstNoteLabel")->text(), NoDaylightNote);
        QVERIFY(!emulated().hasFile(Daylight));

        page().eraseWriteResultLabel();
        choose(countries(), QStringLiteral("Up..land"));
        clickWrite();
        QCOMPARE(countries()->currentText(), QStringLiteral("Up..land"));
        QCOMPARE(child<QLabel>("dstNoteLabel")->text(), NoDaylightNote);
        QVERIFY(!emulated().hasFile(Daylight));
    }

    void readingThePlayersSettings()
    {
        QVERIFY(settingsTab());
        auto* computerTime = child<QCheckBox>("useComputerTimeBox");
        // Aimed at the box near the left edge, because a click in the middle of a wide check box
        // can fall beyond its text, where it has no effect.
        QTest::mouseClick(computerTime, Qt::LeftButton, {}, QPoint(8, computerTime->height() / 2));
        QVERIFY(computerTime->isChecked());
        QVERIFY(!child<QDateTimeEdit>("dateTimeEdit")->isEnabled());
        // The computer's clock, shown at once.
        QCOMPARE(child<QDateTimeEdit>("dateTimeEdit")->dateTime(), QDateTime(QDate(2026, 6, 1), QTime(9, 30)));

        // New York, on firmware that stores a negative whole part one lower.
        emulated().setClock(QByteArray::fromHex("130a1a070c2233"));
        // Pref 2 is the daylight-saving switch, which ticks dstBox further down.
        emulated().setPref(2, 1);
        // Whole degrees and hundredths are kept apart: 40 and 71 make 40.71. For the longitude the
        // stored -75 stands for a whole part of -74, and with 1 hundredth that gives -74.01. The
        // last one is the zone, -5.
        for (auto [id, value] : {std::pair{3, 40}, {4, 71}, {5, -75}, {6, 1}, {7, -5}})
            emulated().setPref(quint8(id), short(value));
        QTest::mouseClick(child<QPushButton>("readSettingsButton"), Qt::LeftButton);
        // The field now shows the player's time, so following the computer's clock is switched off
        // and the field can be edited again.
        QVERIFY(!computerTime->isChecked());
        QVERIFY(child<QDateTimeEdit>("dateTimeEdit")->isEnabled());
        QCOMPARE(child<QDateTimeEdit>("dateTimeEdit")->dateTime(), QDateTime(QDate(2019, 10, 26), QTime(12, 34, 51)));
        QVERIFY(child<QCheckBox>("dstBox")->isChecked());
        QCOMPARE(latitude()->text(), QStringLiteral("40.71"));
        QCOMPARE(longitude()->text(), QStringLiteral("-74.01"));
        QCOMPARE(zones()->currentText(), QStringLiteral("GMT -5"));
        QCOMPARE(countries()->currentText(), QStringLiteral("United States"));
        QCOMPARE(cities()->currentText(), QStringLiteral("New York"));

        // The player's clock runs on from the moment it was read.
        m_clock->advance(65000);
        // Called directly instead of waiting for a timer. The clock went on by 65000 ms, that is 1
        // minute and 5 seconds, which takes 12:34:51 to 12:35:56.
        page().updateDateTime();
        QCOMPARE(child<QDateTimeEdit>("dateTimeEdit")->dateTime(), QDateTime(QDate(2019, 10, 26), QTime(12, 35, 56)));
        // Until the player goes.
        m_player->closeConnection();
        page().updateDateTime();
        QCOMPARE(child<QDateTimeEdit>("dateTimeEdit")->dateTime(), QDateTime(QDate(2019, 10, 26), QTime(12, 35, 56)));
    }

    void clockNotRefreshedBeforeARead()
    {
        QVERIFY(settingsTab());
        auto* edit = child<QDateTimeEdit>("dateTimeEdit");
        const QDateTime before = edit->dateTime();
        // Before the first read there is no player's time to run on from, so an update must leave
        // the field as it is.
        page().updateDateTime();
        QCOMPARE(edit->dateTime(), before);
    }
};

LP_TEST_MAIN(TestConfigurationActions)
#include "tst_configurationactions.moc"
