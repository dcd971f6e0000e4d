/*
 * Checks how triggers travel between the project, the device's table file and a local TRIGGER.OS3.
 * The project's triggers live in a singleton list that also shows the controller's side, so both
 * can be compared slot by slot. A device test puts a table into a FenrowRig, connects, changes
 * project slots, calls the controller and then finds out which records of the table differ. Import
 * and export tests use a bare controller and a temporary folder instead. Undo steps are counted in
 * the shared UndoManager, which is cleared along with the list before each test.
 */
#include "support/fenrowrig.h"
#include "support/testmain.h"

#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/enginestate.h"
#include "controllers/rainbowconfigaction.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using Backend = FenrowRig::Backend;

namespace {
const QString Table = QStringLiteral("TRIGGER.OS3");

FenrowConfigurationListModel* triggers()
{
    return FenrowConfigurationListModel::Instance();
}

// Encodes through the action itself, so the expected bytes come from the same conversion a project
// trigger uses and no byte layout is repeated here.
engine_state rainbowRecord(unsigned long time)
{
    RainbowConfigAction action(nullptr);
    action.setTime(time);
    engine_state record;
    action.fillEngineState(record);
    return record;
}

// A device table whose record n plays a rainbow of 1000 + n frames.
QByteArray deviceTable()
{
    QByteArray table = TriggerTable::emptyTable();
    // Each record gets a time of its own, such as 1005 for record 5, so a record written to the
    // wrong place shows up as a difference.
    for (int n = 0; n < TriggerTable::RecordCount; ++n)
        TriggerTable::setRecord(table, n, rainbowRecord(ulong(1000 + n)));
    return table;
}

// Puts a rainbow of the given time into project slot n.
void setProjectTrigger(int n, unsigned long time)
{
    ConfigItem* old = triggers()->itemFromTrigger(n);
    // Taken out of the list before it is deleted, so the list never holds a dangling pointer.
    triggers()->removeItem(old);
    delete old;
    auto* item = new ConfigItem(triggers(), n, AbstractConfigAction::Rainbow);
    // The cast is valid only because the item was just made with the Rainbow action; the two must
    // change together.
    static_cast<RainbowConfigAction*>(item->action())->setTime(time);
    triggers()->addItem(item);
}

// Relies on row n holding slot n, as it does while the list has its full set of slots in order.
QModelIndex projectRow(int n)
{
    return triggers()->index(n, 0);
}

// Gives the numbers of the differing records in ascending order. Bytes beyond the last record are
// not compared, so tests that care about the length check it separately.
QList<int> changedRecords(const QByteArray& before, const QByteArray& after)
{
    QList<int> changed;
    for (int n = 0; n < TriggerTable::RecordCount; ++n) {
        if (TriggerTable::record(before, n) != TriggerTable::record(after, n))
            changed << n;
    }
    return changed;
}

} // namespace

// Tests with backend rows run once for each backend. Those that count transfers or make them fail
// need the fake one, which offers both.
class TestFenrowTriggers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        triggers()->resetItems();
        // Tests compare the undo count with fixed numbers, so no step of an earlier test may
        // remain.
        UndoManager::Instance()->clear();
    }

    // Supplies the backend column that the test fetches.
    void writingOneTriggerChangesOnlyItsRecord_data() { addBackendRows(); }
    void writingOneTriggerChangesOnlyItsRecord()
    {
        QFETCH(Backend, backend);
        FenrowRig rig(backend);
        rig.setFile(Table, deviceTable());
        QCOMPARE(rig.connect(), 0);
        setProjectTrigger(200, 77);
        // The spies are made after connecting, so the first status seen belongs to the write and
        // not to the connection.
        QSignalSpy status(rig.controller.get(), &Controller::status);
        QSignalSpy written(rig.controller.get(), &Controller::triggersWritten);

        QVERIFY(rig.controller->writeTriggers({projectRow(200)}));
        const QByteArray after = rig.file(Table);
        QCOMPARE(after.size(), TriggerTable::FileSize);
        // The table travels as a whole, so this shows that the other 255 records came back as they
        // were.
        QCOMPARE(changedRecords(deviceTable(), after), QList<int>{200});
        // Record 200 starts at byte 200 * 64 = 12800.
        QCOMPARE(after.mid(12800, 64), rainbowRecord(77).toByteArray());
        QCOMPARE(status.first().first().toString(), QString("Writing Triggers..."));
        QCOMPARE(status.last().first().toString(), QString("Triggers Written"));
        QCOMPARE(written.size(), 1);
        // The controller side shows the new trigger at once.
        QCOMPARE(*triggers()->controllerItemFromTrigger(200), *triggers()->itemFromTrigger(200));
    }

    void writingAllWritesOnlyWhatDiffers()
    {
        FenrowRig rig(Backend::Fake);
        rig.setFile(Table, deviceTable());
        QCOMPARE(rig.connect(), 0);
        // Project slots are empty; only those that differ and are not empty go.
        for (int n = 0; n < 256; ++n) {
            // These slots get the same rainbow the device already holds, 1000 + n. Slots 3 and 9
            // stay empty while the device has 1003 and 1009 there, so just these two differ.
            if (n != 3 && n != 9)
                setProjectTrigger(n, ulong(1000 + n));
        }
        QVERIFY(rig.controller->writeAllTriggers());
        QCOMPARE(changedRecords(deviceTable(), rig.file(Table)), (QList<int>{3, 9}));
        // An empty project slot replaces a filled device record: the rainbow of 1003 frames has
        // given way to the no-show record.
        QCOMPARE(TriggerTable::record(rig.file(Table), 3), engine_state::noShowRecord());

        // Nothing differs now: the table is read and written back unchanged.
        const int writes = rig.fake()->countOf(FakeFileTransfer::BufferToDevice);
        QVERIFY(rig.controller->writeAllTriggers());
        QCOMPARE(rig.fake()->countOf(FakeFileTransfer::BufferToDevice), writes + 1);
        QCOMPARE(changedRecords(deviceTable(), rig.file(Table)), (QList<int>{3, 9}));
    }

    void deletingAControllerTriggerWritesAnEmptyRecord_data() { addBackendRows(); }
    void deletingAControllerTriggerWritesAnEmptyRecord()
    {
        QFETCH(Backend, backend);
        FenrowRig rig(backend);
        rig.setFile(Table, deviceTable());
        QCOMPARE(rig.connect(), 0);
        // An empty selection is refused with false, not treated as a delete that had nothing to
        // do.
        QVERIFY(!rig.controller->deleteControllerTriggers({}));
        QVERIFY(rig.controller->deleteControllerTriggers({projectRow(5)}));
        const QByteArray after = rig.file(Table);
        QCOMPARE(changedRecords(deviceTable(), after), QList<int>{5});
        // Record 5 starts at byte 5 * 64 = 320. A deleted trigger keeps its place in the table as
        // a no-show record, so later records don't move.
        QCOMPARE(after.mid(320, 64), engine_state::noShowRecord().toByteArray());
        QVERIFY(triggers()->controllerItemFromTrigger(5)->actionIsNoShow());
    }

    void cancellingTheUploadKeepsWhatWasPlaced_data() { addBackendRows(); }
    void cancellingTheUploadKeepsWhatWasPlaced()
    {
        QFETCH(Backend, backend);
        FenrowRig rig(backend);
        rig.setFile(Table, deviceTable());
        QCOMPARE(rig.connect(), 0);
        QList<QModelIndex> rows;
        for (int n = 10; n < 20; ++n) {
            // Times 15 to 24 against 1010 to 1019 on the device: each of the ten records would
            // change if the upload ran to its end.
            setProjectTrigger(n, ulong(5 + n));
            rows << projectRow(n);
        }
        QSignalSpy status(rig.controller.get(), &Controller::status);
        // Presses abort once the progress value has reached 3, when records 10, 11 and 12 have
        // been placed in the table.
        AbortPresser presser([](QProgressDialog* dialog) { return dialog->value() >= 3; });
        // Canceling still returns true: the table is sent with the records placed so far, and only
        // the status tells that it was cut short.
        QVERIFY(rig.controller->writeTriggers(rows));
        QCOMPARE(presser.presses, 1);
        QCOMPARE(presser.label, QString("Writing triggers..."));
        QCOMPARE(changedRecords(deviceTable(), rig.file(Table)), (QList<int>{10, 11, 12}));
        QCOMPARE(status.last().first().toString(), QString("Canceled Writing Triggers"));
    }

    void failedReadWritesNothing()
    {
        FenrowRig rig(Backend::Fake);
        rig.setFile(Table, deviceTable());
        QCOMPARE(rig.connect(), 0);
        setProjectTrigger(7, 1);
        // Set after connecting, so the connection itself succeeds and it is the read at the start
        // of the write that fails.
        rig.fake()->failCommands(FakeFileTransfer::FileFromDeviceToBuffer);
        // Connecting may already have sent buffers, so the count is compared with this value and
        // not with zero.
        const int writes = rig.fake()->countOf(FakeFileTransfer::BufferToDevice);
        QSignalSpy status(rig.controller.get(), &Controller::status);
        QVERIFY(!rig.controller->writeAllTriggers());
        // Defaults would have wiped the device's other 255 triggers.
        QCOMPARE(rig.fake()->countOf(FakeFileTransfer::BufferToDevice), writes);
        QCOMPARE(rig.file(Table), deviceTable());
        QCOMPARE(status.last().first().toString(), QString("Error Writing Triggers"));
    }

    void shortDeviceTable_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<int>("size");
        // 100 bytes hold record 0 and 36 bytes of record 1. Record 10 would start at byte 640,
        // past the end, so a table of full size takes the place of the short one.
        QTest::newRow("record past the end: a fresh table") << 10 << TriggerTable::FileSize;
        // Record 0 covers bytes 0 to 63 and fits, so it is replaced in place and the file stays at
        // 100 bytes.
        QTest::newRow("record inside: the length stays") << 0 << 100;
    }

    void shortDeviceTable()
    {
        QFETCH(int, trigger);
        QFETCH(int, size);
        FenrowRig rig(Backend::Real);
        rig.setFile(Table, deviceTable());
        QCOMPARE(rig.connect(), 0);
        // Shortened only after connecting, so the controller first meets the short file when it
        // reads the table for the write.
        rig.setFile(Table, deviceTable().left(100));
        setProjectTrigger(trigger, 9);
        QVERIFY(rig.controller->writeTriggers({projectRow(trigger)}));
        const QByteArray after = rig.file(Table);
        QCOMPARE(after.size(), size);
        QCOMPARE(TriggerTable::record(after, trigger), rainbowRecord(9));
        // A fresh table keeps nothing of the short one: record 0, still whole in those 100 bytes,
        // is empty afterwards too.
        if (size == TriggerTable::FileSize)
            QCOMPARE(changedRecords(TriggerTable::emptyTable(), after), QList<int>{trigger});
    }

    void triggerOutsideTheTableIsRefused()
    {
        FenrowRig rig(Backend::Fake);
        rig.setFile(Table, deviceTable());
        QCOMPARE(rig.connect(), 0);
        // Slots run from 0 to 255, so 256 is the first number without a record. The row stays
        // valid; only the number the item carries is out of range.
        triggers()->itemFromTrigger(4)->setTrigNum(256);
        QSignalSpy status(rig.controller.get(), &Controller::status);
        QVERIFY(!rig.controller->deleteControllerTriggers({projectRow(4)}));
        QCOMPARE(rig.file(Table), deviceTable());
        QCOMPARE(status.last().first().toString(), QString("Error Writing Triggers"));

        QTemporaryDir dir;
        QVERIFY(!rig.controller->exportTriggerFile(dir.path()));
        // The refusal comes without leaving a file behind, so a folder never gets a partial table
        // from this.
        QVERIFY(!QFile::exists(dir.filePath(Table)));
        QVERIFY(rig.boxes().last().startsWith("Save Error|"));
    }

    void copyingFromTheControllerIsOneUndoStep()
    {
        FenrowRig rig(Backend::Fake);
        rig.setFile(Table, deviceTable());
        QCOMPARE(rig.connect(), 0);
        // Two rows in one call must give a single command, so one undo takes back the whole copy.
        QVERIFY(rig.controller->copyTriggersFromController({triggers()->index(8, 0), triggers()->index(9, 0)}));
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(),
                 QString("Copy triggers from Controller to Project"));
        QCOMPARE(*triggers()->itemFromTrigger(8), *triggers()->controllerItemFromTrigger(8));
        QVERIFY(triggers()->itemFromTrigger(10)->actionIsNoShow());

        // Copying what already matches adds no step.
        QVERIFY(rig.controller->copyTriggersFromController({triggers()->index(8, 0)}));
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        // The second copy added no step, so this undo reverts the first one and slot 8 is empty
        // again.
        UndoManager::Instance()->undo();
        QVERIFY(triggers()->itemFromTrigger(8)->actionIsNoShow());

        QVERIFY(rig.controller->copyAllTriggersFromController());
        for (int n = 0; n < 256; ++n)
            QCOMPARE(*triggers()->itemFromTrigger(n), *triggers()->controllerItemFromTrigger(n));
        // Project triggers belong to the project, not to a controller that may go.
        QCOMPARE(triggers()->itemFromTrigger(100)->parent(), triggers());
        // Items still owned by the controller would go with it here; counting the slots and
        // rendering one afterwards shows that they are still alive.
        rig.controller.reset();
        QCOMPARE(triggers()->itemList().size(), 256);
        QCOMPARE(triggers()->itemFromTrigger(100)->renderText(true).isEmpty(), false);
    }

    void importReplacesTheProjectTriggers()
    {
        FenrowController controller(nullptr, ControllerType::Fenrow);
        QTemporaryDir dir;
        QByteArray table = TriggerTable::emptyTable();
        TriggerTable::setRecord(table, 3, rainbowRecord(40));
        TriggerTable::setRecord(table, 250, rainbowRecord(41));
        QVERIFY(writeLocalFile(dir.filePath(Table), table + QByteArray(64, '\x05'))); // a 257th record is ignored
        // Slot 7 is empty in the file, so this trigger has to vanish: an import replaces the slots
        // and doesn't merge into them.
        setProjectTrigger(7, 8);

        QVERIFY(controller.importTriggerFile(dir.path()));
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Import Triggers"));
        QVERIFY(triggers()->itemFromTrigger(7)->actionIsNoShow());
        engine_state record;
        // Encoded back to a record, so the imported trigger is compared in full and not just by
        // its type.
        triggers()->itemFromTrigger(250)->fillEngineState(record);
        QCOMPARE(record, rainbowRecord(41));
        QCOMPARE(triggers()->itemList().size(), 256);
        // One undo reverses the import in both directions: slot 7 gets its trigger back and slot
        // 250 is empty again.
        UndoManager::Instance()->undo();
        QVERIFY(!triggers()->itemFromTrigger(7)->actionIsNoShow());
        QVERIFY(triggers()->itemFromTrigger(250)->actionIsNoShow());
    }

    void importOfAShortFileChangesNothing()
    {
        FenrowController controller(nullptr, ControllerType::Fenrow);
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        // 100 bytes are one whole record of 64 and 36 bytes of the next, which are the numbers the
        // message reports.
        QVERIFY(writeLocalFile(dir.filePath(Table), deviceTable().left(100)));
        // A filled slot, so an import that cleared the project before checking the file would be
        // noticed.
        setProjectTrigger(7, 8);
        const QString before = triggers()->itemFromTrigger(7)->uid();

        QVERIFY(!controller.importTriggerFile(dir.path()));
        QCOMPARE(prompts.lastCall().title, QString("Load Error"));
        QCOMPARE(prompts.lastCall().text,
                 QString("%1 is not a whole trigger table: its last record is cut short, 36 of 64 bytes."
                         "\n\nNothing was imported; the project's triggers are unchanged.")
                     .arg(dir.filePath(Table)));
        QCOMPARE(triggers()->itemFromTrigger(7)->uid(), before);
        QCOMPARE(triggers()->itemFromTrigger(0)->uid(), triggers()->itemList().first()->uid());
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    }

    void importAsksForTheFileWithoutAFolder()
    {
        FenrowController controller(nullptr, ControllerType::Fenrow);
        ScriptedPrompts prompts;
        prompts.answerCancel();
        // With no folder given, the controller asks for the file itself; canceling that dialog
        // makes the import return false.
        QVERIFY(!controller.importTriggerFile(QString()));
        QCOMPARE(prompts.lastCall().kind, QString("open"));
        QCOMPARE(prompts.lastCall().title, QString("Open TRIGGER.OS3"));
        QVERIFY(!controller.loadImage("/nonexistent-folder"));
        QCOMPARE(prompts.lastCall().title, QString("Load Error"));
    }

    void exportWritesTheWholeTable()
    {
        FenrowController controller(nullptr, ControllerType::Fenrow);
        QTemporaryDir dir;
        // An untouched project still exports a table of full length with empty records, not an
        // empty file.
        QVERIFY(controller.exportTriggerFile(dir.path()));
        QCOMPARE(readLocalFile(dir.filePath(Table)), TriggerTable::emptyTable());

        setProjectTrigger(17, 3);
        QVERIFY(controller.exportTriggerFile(dir.path()));
        // Compared with the empty table, so the one filled slot must be the one difference.
        QCOMPARE(changedRecords(TriggerTable::emptyTable(), readLocalFile(dir.filePath(Table))), QList<int>{17});
    }

    void failedExportSaysSo()
    {
        FenrowController controller(nullptr, ControllerType::Fenrow);
        ScriptedPrompts prompts;
        // The folder above the file doesn't exist and is not created, so opening the file fails.
        QVERIFY(!controller.exportTriggerFile("/nonexistent-folder/below"));
        QCOMPARE(prompts.lastCall().title, QString("Save Error"));
        QVERIFY(prompts.lastCall().text.startsWith("Cannot open file /nonexistent-folder/below/TRIGGER.OS3:\n"));
    }

    void clearingGivesEmptySlots()
    {
        FenrowController controller(nullptr, ControllerType::Fenrow);
        setProjectTrigger(2, 5);
        controller.clear(false, true);
        // Clearing empties the slots but keeps all 256 of them, so lookups by trigger number still
        // find an item.
        QCOMPARE(triggers()->itemList().size(), 256);
        QVERIFY(triggers()->itemFromTrigger(2)->actionIsNoShow());
        QCOMPARE(controller.portList().size(), 1);
    }
};

LP_TEST_MAIN(TestFenrowTriggers)
#include "tst_fenrowtriggers.moc"
