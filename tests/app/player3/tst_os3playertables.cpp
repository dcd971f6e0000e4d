/*
 * Checks that the player's trigger and alarm tables are written, emptied and copied back
 * correctly, comparing the emulator's file bytes with the records the project's items produce.
 * Tests put items into the shared triggers() and alarms() models, open the connection, which reads
 * the player's tables into the models' controller items, and then call the controller. Project
 * items and controller items are separate sides of one model: an upload brings the second into
 * line with the first, and a copy goes the other way. The models and the undo stack outlive a
 * single test, so init() resets them before each one.
 */
#include "support/fenrowrig.h"
#include "support/os3commands.h"
#include "support/os3players.h"
#include "support/slotmodels.h"
#include "support/testmain.h"

#include "controllers/alarmitem.h"
#include "controllers/alarmlistviewmodels.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/controllermodel.h"
#include "controllers/fixedconfigaction.h"
#include "controllers/rainbowconfigaction.h"
#include "controllers/storedshowconfigaction.h"
#include "controllers/triggerlistviewmodels.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QListView>
#include <QSignalSpy>

using Fault = Os3PlayerEmulator::Fault;
using Target = Os3PlayerEmulator::Target;

namespace {
// Compared whole with an entry of boxes(), so the title before the bar and the line breaks count
// too.
const QString OldFirmwareBox = QStringLiteral(
    "Old Firmware|The firmware on this Ostrel is out of date.\n\nAlarms and date/time settings may not work "
    "properly.\n\nPlease update to the latest firmware.");

// Puts the action into project slot n, as an edit does.
template <typename Action>
Action* setProjectTrigger(int n, AbstractConfigAction::ActionType type)
{
    // The old item leaves the model before it is deleted, and the new one takes the same number,
    // so the slot never has two items and the model keeps no dangling pointer.
    ConfigItem* old = triggers()->itemFromTrigger(n);
    triggers()->removeItem(old);
    delete old;
    auto* item = new ConfigItem(triggers(), n, type);
    triggers()->addItem(item);
    // The cast is unchecked: the template argument must be the class that belongs to type. The
    // action stays with its item, so callers must not delete it.
    return static_cast<Action*>(item->action());
}

void setRainbow(int n, unsigned long time)
{
    setProjectTrigger<RainbowConfigAction>(n, AbstractConfigAction::Rainbow)->setTime(time);
}

// The name is stored as given, with no check that the player has such a file; the tests of missing
// shows depend on that.
void setStoredShow(int n, const QString& show)
{
    setProjectTrigger<StoredShowConfigAction>(n, AbstractConfigAction::StoredShow)->setShowName(show);
}

engine_state projectRecord(int n)
{
    // The 64 bytes the project would send for slot n, used as the expected value when reading the
    // player's table.
    engine_state record;
    triggers()->itemFromTrigger(n)->fillEngineState(record);
    return record;
}

// Alarm n every day at n:n, playing trigger n.
engine_alarmEx alarmRecord(int n)
{
    engine_alarmEx record;
    record.days = 2;
    // The remainders keep the time valid for all 64 slots: alarm 20 is at 20:20, alarm 63 at
    // 15:03.
    record.timeHr = quint8(n % 24);
    record.timeMin = quint8(n % 60);
    record.startYear = 24;
    record.endYear = 26;
    record.endMonth = 11;
    record.endDay = 30;
    record.showNum = quint16(n);
    return record;
}

void setProjectAlarm(int n)
{
    // Replaces the slot's item directly in the model, past the undo stack, so tests that count
    // undo steps do not see it.
    AlarmItem* old = alarms()->itemFromNum(n);
    alarms()->removeItem(old);
    delete old;
    auto* item = new AlarmItem(alarms(), alarmRecord(n));
    // The record holds no slot number, so it is set separately, before the item joins the model.
    item->setNum(n);
    alarms()->addItem(item);
}

QString lastStatus(const QSignalSpy& spy)
{
    // An empty text when nothing was emitted, so the comparison fails with a readable message
    // instead of reaching into an empty list.
    return spy.isEmpty() ? QString() : spy.last().first().toString();
}
} // namespace

// The player's trigger and alarm tables written from the project slot by
// slot, emptied, and copied back into the project, against emulated players.
class TestOs3PlayerTables : public Os3ControllerTest
{
    Q_OBJECT

private:
    // The active controller, as the configuration page finds it.
    Os3Controller& player()
    {
        // Created at the first call and made active; later calls find the same one in the model.
        // It lasts until cleanup() empties the model.
        ControllerModel* model = ControllerModel::Instance();
        if (model->listControllers().isEmpty()) {
            Controller* made = model->createController(ControllerType::Os3);
            model->setActiveController(made->uid());
        }
        return *qobject_cast<Os3Controller*>(model->listControllers().first());
    }

    // Adds the emulated player but does not connect to it. Tests first set its files and then call
    // openConnection(), which reads the tables.
    Os3PlayerEmulator& connectedPlayer(quint32 firmware = Os3Players::Firmware1_0_53)
    {
        Os3PlayerEmulator& emulated = m_players->add(0xFD220001, firmware);
        return emulated;
    }

    void reconnect()
    {
        // Closing and opening again makes the controller read the tables anew, so what it knows
        // comes from the player and not from the last upload.
        QVERIFY(player().closeConnection());
        QCOMPARE(player().openConnection(), 0);
    }

private slots:
    void init()
    {
        startPlayers();
        // Both models are reset and the undo stack is cleared after them, so every test starts
        // with empty slots and an undo count of zero.
        triggers()->resetItems();
        alarms()->resetItems();
        UndoManager::Instance()->clear();
    }

    void cleanup()
    {
        // The controller holds its player's link: it goes first.
        ControllerModel::cleanup();
        stopPlayers();
    }

    // --- Writing triggers -----------------------------------------------------------

    // After a download the player holds what the project does: nothing is
    // written again, though the write still runs its course.
    void unchangedTriggersAreNotWrittenAgain_data()
    {
        QTest::addColumn<QString>("color");
        QTest::newRow("empty project") << QString();
        QTest::newRow("a fixed colour the player gives back changed") << "#123456";
    }
    void unchangedTriggersAreNotWrittenAgain()
    {
        QFETCH(QString, color);
        Os3PlayerEmulator& emulated = connectedPlayer();
        // The row without a colour leaves slot 7 empty, and the comparison below then expects the
        // empty record.
        if (!color.isEmpty())
            setProjectTrigger<FixedConfigAction>(7, AbstractConfigAction::Fixed)->setColorUid(color);
        QCOMPARE(player().openConnection(), 0);
        QVERIFY(player().writeAllTriggers());
        QCOMPARE(TriggerTable::record(emulated.file(TriggerTable::FileName), 7), projectRecord(7));
        // Read back from the player as the next session finds it.
        reconnect();
        // Drops the requests of the first upload and of reconnecting, so the count below belongs
        // to the second upload alone.
        emulated.clearRequests();

        QSignalSpy started(&player(), &Controller::startWritingTriggers);
        QSignalSpy status(&player(), &Controller::status);
        QSignalSpy written(&player(), &Controller::triggersWritten);
        QVERIFY(player().writeAllTriggers());
        QCOMPARE(emulated.requests(WriteCommand).size(), 0);
        QCOMPARE(started.size(), 1);
        QCOMPARE(lastStatus(status), QString("Triggers Written"));
        QCOMPARE(written.size(), 1);
        QVERIFY(boxes().isEmpty());
    }

    void refusedTriggerStopsTheUpload()
    {
        Os3PlayerEmulator& emulated = connectedPlayer();
        // Times 103, 110 and 120 give every slot a record of its own, so a record written to the
        // wrong slot would show.
        for (int n : {3, 10, 20})
            setRainbow(n, ulong(100 + n));
        QCOMPARE(player().openConnection(), 0);
        // The player refuses to open its table for the third slot.
        emulated.addFault(OpenCommand, Target::Reply, Fault::BadChecksum, 0, 1000, 2);
        QSignalSpy status(&player(), &Controller::status);
        QSignalSpy written(&player(), &Controller::triggersWritten);
        QVERIFY(!player().writeAllTriggers());
        emulated.clearFaults();

        const QByteArray table = emulated.file(TriggerTable::FileName);
        // Records are 64 bytes long: slot 3 starts at byte 192 and slot 10 at byte 640. Both were
        // sent before the refusal and stay on the player.
        QCOMPARE(table.mid(3 * 64, 64), projectRecord(3).toByteArray());
        QCOMPARE(table.mid(10 * 64, 64), projectRecord(10).toByteArray());
        QCOMPARE(TriggerTable::record(table, 20), engine_state::noShowRecord());
        // The player's list shows what reached it.
        QCOMPARE(*triggers()->controllerItemFromTrigger(3), *triggers()->itemFromTrigger(3));
        QCOMPARE(*triggers()->controllerItemFromTrigger(10), *triggers()->itemFromTrigger(10));
        QVERIFY(triggers()->controllerItemFromTrigger(20)->actionIsNoShow());
        // A failed upload ends with triggersWritten as well, so whoever waits for that signal is
        // released; the status text and the return value tell the outcome.
        QCOMPARE(lastStatus(status), QString("Error Writing Triggers"));
        QCOMPARE(written.size(), 1);
        // The message counts triggers from one, so slot 20 is called trigger 21.
        QCOMPARE(boxes(), QStringList{"error|Trigger 21 could not be written to the player: the player's trigger "
                                      "table is missing or damaged. Write the triggers again."});
    }

    void abortedUploadKeepsWhatWasWritten()
    {
        Os3PlayerEmulator& emulated = connectedPlayer();
        for (int n : {3, 10, 20})
            setRainbow(n, ulong(100 + n));
        QCOMPARE(player().openConnection(), 0);
        // Presses the button as soon as the progress leaves zero, which falls after slot 3 is
        // written and before slot 10.
        AbortPresser presser([](QProgressDialog* dialog) { return dialog->value() >= 1; });
        QSignalSpy status(&player(), &Controller::status);
        // Canceling counts as success: the call returns true, and only the status text says that
        // the upload was cut short.
        QVERIFY(player().writeAllTriggers());
        QCOMPARE(presser.presses, 1);
        QCOMPARE(presser.label, QString("Writing triggers..."));
        QCOMPARE(lastStatus(status), QString("Canceled Writing Triggers"));
        const QByteArray table = emulated.file(TriggerTable::FileName);
        QCOMPARE(TriggerTable::record(table, 3), projectRecord(3));
        QCOMPARE(TriggerTable::record(table, 10), engine_state::noShowRecord());
    }

    // A table the player could not give at connection leaves its list
    // empty; the next write must still reach the player.
    void unreadTableIsWrittenWhole()
    {
        Os3PlayerEmulator& emulated = connectedPlayer();
        // A file without a single byte, so connecting finds no records to read.
        emulated.setFile(TriggerTable::FileName, QByteArray());
        setRainbow(9, 99);
        QCOMPARE(player().openConnection(), 0);
        QVERIFY(triggers()->controllerItems().isEmpty());
        m_prompts->calls.clear();
        // With no controller items to compare against, no slot can be skipped as unchanged. All
        // 256 are sent, though slot 9 is the one that was set.
        QVERIFY(player().writeAllTriggers());
        QCOMPARE(emulated.file(TriggerTable::FileName).size(), TriggerTable::FileSize);
        QCOMPARE(TriggerTable::record(emulated.file(TriggerTable::FileName), 9), projectRecord(9));
        QCOMPARE(triggers()->controllerItems().size(), 256);
    }

    void showsMissingOnThePlayerAreReported_data()
    {
        QTest::addColumn<QStringList>("shows"); // for slots 0, 1, ...
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        QTest::newRow("on the player") << QStringList{"SUNSET.SHO"} << QString() << QString();
        // An empty name counts as missing too. It leaves two spaces in the details, where the name
        // would stand.
        QTest::newRow("no name") << QStringList{""}
                                 << " The trigger being uploaded uses a Show File that is NOT in the controller.  "
                                 << "Show  used by trigger 1 has not been uploaded to controller. \n";
        // The comparison minds case: SUNSET.SHO in slot 1 is found, but sunset.sho in slot 2 is
        // not. Slots 0 and 2 are reported as triggers 1 and 3, and the text changes to the plural.
        QTest::newRow("two missing, one there")
            << QStringList{"DAWN.SHO", "SUNSET.SHO", "sunset.sho"}
            << " The triggers being uploaded use Show Files that are NOT in the controller. "
            << "Show DAWN.SHO used by trigger 1 has not been uploaded to controller. \n"
               "Show sunset.sho used by trigger 3 has not been uploaded to controller. \n";
    }
    void showsMissingOnThePlayerAreReported()
    {
        QFETCH(QStringList, shows);
        QFETCH(QString, text);
        QFETCH(QString, details);
        Os3PlayerEmulator& emulated = connectedPlayer();
        emulated.setFile("SUNSET.SHO", QByteArray(100, '\0'));
        for (int n = 0; n < shows.size(); ++n)
            setStoredShow(n, shows.at(n));
        QCOMPARE(player().openConnection(), 0);
        // Forgets whatever connecting reported, so the calls counted below come from the upload.
        m_prompts->calls.clear();
        QVERIFY(player().writeAllTriggers());
        const QList<ScriptedPrompts::Call> calls = m_prompts->calls;
        if (text.isEmpty()) {
            QVERIFY(calls.isEmpty());
        } else {
            // One prompt covers all missing shows; the names are gathered in its details.
            QCOMPARE(calls.size(), 1);
            QCOMPARE(calls.first().text, text);
            QCOMPARE(calls.first().request.detailedText, details);
        }
        // Written all the same.
        for (int n = 0; n < shows.size(); ++n)
            QCOMPARE(TriggerTable::record(emulated.file(TriggerTable::FileName), n), projectRecord(n));
    }

    void deletingEmptiesThePlayersSlots()
    {
        Os3PlayerEmulator& emulated = connectedPlayer();
        // The table is built and stored before connecting, so the controller reads slots 4 to 6 as
        // in use.
        QByteArray table = TriggerTable::emptyTable();
        RainbowConfigAction rainbow(nullptr);
        engine_state record;
        rainbow.fillEngineState(record);
        for (int n : {4, 5, 6})
            TriggerTable::setRecord(table, n, record);
        emulated.setFile(TriggerTable::FileName, table);
        QCOMPARE(player().openConnection(), 0);
        QVERIFY(!triggers()->controllerItemFromTrigger(5)->actionIsNoShow());

        // An empty selection is no success: the call returns false, and slots 4 to 6 keep their
        // records.
        QVERIFY(!player().deleteControllerTriggers({}));
        QVERIFY(player().deleteControllerTriggers({triggers()->index(4, 0), triggers()->index(5, 0)}));
        const QByteArray after = emulated.file(TriggerTable::FileName);
        QCOMPARE(TriggerTable::record(after, 4), engine_state::noShowRecord());
        QCOMPARE(TriggerTable::record(after, 5), engine_state::noShowRecord());
        // The slot next to the deleted ones has the same record as they had, which proves that the
        // deletion stops at the selection.
        QCOMPARE(TriggerTable::record(after, 6), record);
        QVERIFY(triggers()->controllerItemFromTrigger(5)->actionIsNoShow());
        // Deleting empties slots and does not remove them; the list keeps an item for all 256.
        QCOMPARE(triggers()->controllerItems().size(), 256);
    }

    void nothingIsWrittenWithoutAPlayer()
    {
        setRainbow(2, 5);
        // No player was added and no connection opened. The calls must return false before
        // announcing a start, or a listener would wait for an end that does not come.
        QSignalSpy started(&player(), &Controller::startWritingTriggers);
        QSignalSpy alarmsStarted(&player(), &Controller::startWritingAlarms);
        QVERIFY(!player().writeAllTriggers());
        QVERIFY(!player().writeTriggers({triggers()->index(2, 0)}));
        QVERIFY(!player().deleteControllerTriggers({triggers()->index(2, 0)}));
        QVERIFY(!player().writeAllAlarms());
        QVERIFY(!player().deleteControllerAlarms({alarms()->index(2, 0)}));
        QCOMPARE(started.size() + alarmsStarted.size(), 0);
        QVERIFY(boxes().isEmpty());
    }

    // --- Writing alarms ----------------------------------------------------------------

    void alarmsTakeThePlayersRecordForm()
    {
        // An old player with the short table of 16 records.
        Os3PlayerEmulator& emulated = connectedPlayer(Os3Players::Firmware1_0_52);
        // 16 records of 12 bytes make 192 bytes, while slot 20 starts at byte 240, past the end.
        // The write therefore has to enlarge the file.
        emulated.setFile("ALARM.OS3", QByteArray(16 * engine_alarm::Size, '\0'));
        setProjectAlarm(20);
        setProjectAlarm(3);
        QCOMPARE(player().openConnection(), 0);
        m_prompts->calls.clear();

        QVERIFY(player().writeAlarms({alarms()->index(20, 0)}));
        QCOMPARE(boxes(), QStringList{OldFirmwareBox});
        const QByteArray old = emulated.file("ALARM.OS3");
        // The file has grown to the full 64 records, 768 bytes, although a single alarm was
        // selected.
        QCOMPARE(old.size(), 64 * engine_alarm::Size);
        // No dates: the first ten bytes and the trigger.
        QCOMPARE(old.mid(240, 12), engine_alarm::fromExtended(alarmRecord(20)).toByteArray());
        QCOMPARE(old.mid(240, 10), alarmRecord(20).toByteArray().left(10));
        // The trigger number sits at bytes 16 and 17 of the 18-byte record and moves to bytes 10
        // and 11 of the short one. The six bytes between are left out.
        QCOMPARE(old.mid(250, 2), alarmRecord(20).toByteArray().mid(16, 2));
        QCOMPARE(*alarms()->controllerItemFromNum(20), *alarms()->itemFromNum(20));

        // Deleting on the player warns as well.
        QVERIFY(player().deleteControllerAlarms({alarms()->index(20, 0)}));
        QCOMPARE(boxes(), QStringList({OldFirmwareBox, OldFirmwareBox}));
        // An alarm that is off is a record of zeros, and it is written at the same offset as
        // before.
        QCOMPARE(emulated.file("ALARM.OS3").mid(240, 12), QByteArray(12, '\0'));
        QVERIFY(alarms()->controllerItemFromNum(20)->isOff());
    }

    void extendedAlarmsAreWrittenAtTheirSlot()
    {
        Os3PlayerEmulator& emulated = connectedPlayer();
        setProjectAlarm(20);
        QCOMPARE(player().openConnection(), 0);
        QSignalSpy status(&player(), &Controller::status);
        QSignalSpy written(&player(), &Controller::alarmsWritten);
        QVERIFY(player().writeAllAlarms());
        QVERIFY(boxes().isEmpty());
        // Extended records are 18 bytes, so slot 20 starts at byte 360. This firmware takes them
        // with their dates, and no warning appears.
        QCOMPARE(emulated.file("ALARMEX.OS3").mid(20 * 18, 18), alarmRecord(20).toByteArray());
        QCOMPARE(status.first().first().toString(), QString("Writing Alarms..."));
        QCOMPARE(lastStatus(status), QString("Alarms Written"));
        QCOMPARE(written.size(), 1);
    }

    void unreadAlarmTableIsWrittenWhole()
    {
        Os3PlayerEmulator& emulated = connectedPlayer();
        // Without bytes to read, the controller has no alarm items after connecting, and the
        // upload cannot tell which slots are unchanged.
        emulated.setFile("ALARMEX.OS3", QByteArray());
        setProjectAlarm(63);
        QCOMPARE(player().openConnection(), 0);
        QVERIFY(alarms()->controllerItems().isEmpty());
        emulated.clearRequests();
        QVERIFY(player().writeAllAlarms());
        QCOMPARE(alarms()->controllerItems().size(), 64);
        // The last slot: it starts at byte 1134 and ends at 1152, the full length of 64 records.
        QCOMPARE(emulated.file("ALARMEX.OS3").mid(63 * 18, 18), alarmRecord(63).toByteArray());
        // A lower bound of one write for every record; the exact number of requests is left open.
        QCOMPARE(emulated.requests(WriteCommand).size() >= 64, true);
    }

    void refusedExtendedAlarmOnlyLogs()
    {
        Os3PlayerEmulator& emulated = connectedPlayer();
        setProjectAlarm(1);
        setProjectAlarm(2);
        QCOMPARE(player().openConnection(), 0);
        // Alarm 1 reaches the player before the fault is set, so the checks below can tell a
        // written slot from a refused one.
        QVERIFY(player().writeAlarms({alarms()->index(1, 0)}));
        // The player refuses to open its table from here on.
        emulated.addFault(OpenCommand, Target::Reply, Fault::BadChecksum, 0, 1000);
        QSignalSpy status(&player(), &Controller::status);
        QVERIFY(!player().writeAllAlarms());
        emulated.clearFaults();
        QCOMPARE(lastStatus(status), QString("Error Writing Alarms"));
        // Unlike a refused trigger, a refused extended alarm opens no box; the false result and
        // the status text are the report.
        QVERIFY(boxes().isEmpty());
        QCOMPARE(*alarms()->controllerItemFromNum(1), *alarms()->itemFromNum(1));
        QVERIFY(*alarms()->controllerItemFromNum(2) != *alarms()->itemFromNum(2));
    }

    // --- Copying back ----------------------------------------------------------------------

    void copyingBackIsOneUndoStep()
    {
        // One alarm in slot 0 and 63 empty records. The trigger table is left as the player has
        // it, empty at slots 5 and 6, so copying it back clears those two in the project.
        connectedPlayer().setFile("ALARMEX.OS3", alarmRecord(0).toByteArray() + QByteArray(63 * 18, '\0'));
        setStoredShow(5, "SUNSET.SHO");
        setRainbow(6, 40);
        QCOMPARE(player().openConnection(), 0);

        QVERIFY(player().copyAllTriggersFromController());
        QVERIFY(triggers()->itemFromTrigger(5)->actionIsNoShow());
        QVERIFY(triggers()->itemFromTrigger(6)->actionIsNoShow());
        // Two slots changed, yet there is one step, so a single undo brings both back.
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(),
                 QString("Copy triggers from Controller to Project"));
        // Nothing differs any more: no step.
        QVERIFY(player().copyAllTriggersFromController());
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        UndoManager::Instance()->undo();
        QCOMPARE(triggers()->itemFromTrigger(5)->action()->type(), AbstractConfigAction::StoredShow);

        // Takes a selection, where the trigger call above took the whole table; the model's row is
        // the alarm's number.
        QVERIFY(player().copyAlarmsFromController({alarms()->index(0, 0)}));
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(),
                 QString("Copy alarms from Controller to Project"));
        QCOMPARE(*alarms()->itemFromNum(0), *alarms()->controllerItemFromNum(0));
        // The copies belong to the project, not to a controller that may go.
        QCOMPARE(alarms()->itemFromNum(0)->parent(), alarms());
    }

    // --- The project's lists ---------------------------------------------------------------

    void projectListsAndTheirCommands()
    {
        QVERIFY(player().getAllColors().isEmpty());
        setProjectTrigger<FixedConfigAction>(1, AbstractConfigAction::Fixed)->setColorUid("#112233");
        setProjectTrigger<FixedConfigAction>(2, AbstractConfigAction::Fixed)->setColorUid("#112233");
        // One entry for each fixed colour in use, repeats included: the result is not a set of
        // distinct colours.
        QCOMPARE(player().getAllColors(), QStringList({"#112233", "#112233"}));

        // The same two views are used for triggers and then for alarms, so the second assignment
        // must replace the first model.
        QListView project;
        QListView onPlayer;
        player().assignProjectTriggersModelToView(&project);
        player().assignControllerTriggersModelToView(&onPlayer);
        QCOMPARE(project.model(), triggers()->lhs());
        QCOMPARE(onPlayer.model(), triggers()->rhs());
        player().assignProjectAlarmsModelToView(&project);
        player().assignControllerAlarmsModelToView(&onPlayer);
        QCOMPARE(project.model(), alarms()->lhs());
        QCOMPARE(onPlayer.model(), alarms()->rhs());

        // Executed, the commands go onto the undo stack.
        Command* emptying = player().createDeleteTriggerCommand(nullptr, triggers()->index(1, 0));
        QVERIFY(emptying);
        // Creating the command changes nothing yet; the slot is emptied when it is executed.
        QVERIFY(emptying->execute());
        QVERIFY(triggers()->itemFromTrigger(1)->actionIsNoShow());
        setProjectAlarm(7);
        Command* alarmOff = player().createDeleteAlarmCommand(nullptr, alarms()->index(7, 0));
        QVERIFY(alarmOff);
        QVERIFY(alarmOff->execute());
        QVERIFY(alarms()->itemFromNum(7)->isOff());
        // One step for the trigger and one for the alarm. The items placed by the helpers went
        // straight into the models and add none.
        QCOMPARE(UndoManager::Instance()->undoCount(), 2);

        setProjectAlarm(9);
        // Trigger 2 and alarm 9 are still set at this point. Clearing must leave full lists of 256
        // and 64 empty items, not lists without items.
        player().clear(false, true);
        QCOMPARE(triggers()->itemList().size(), 256);
        QCOMPARE(alarms()->itemList().size(), 64);
        QVERIFY(triggers()->itemFromTrigger(2)->actionIsNoShow());
        QVERIFY(alarms()->itemFromNum(9)->isOff());
        QCOMPARE(player().portList().size(), 2);
    }
};

LP_TEST_MAIN(TestOs3PlayerTables)
#include "tst_os3playertables.moc"
