/*
 * Runs the undoable commands that add, delete and reorder triggers and alarms, and the one that
 * changes the active controller, and checks the models after execute, undo and redo. The trigger
 * and alarm models hold a fixed number of slots numbered by row, so a command replaces or moves
 * what the slots hold and never changes how many there are. The tests share singleton models and
 * one undo manager, which init() puts back before each test. Helper functions take snapshots of
 * the slots, and a test compares those from before a command with those after its undo.
 */
#include "support/slotmodels.h"
#include "support/testfixtures.h"
#include "support/testmain.h"

#include "controllers/abstractconfigaction.h"
#include "controllers/alarmitem.h"
#include "controllers/alarmlistviewmodels.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configitem.h"
#include "controllers/configtrigger.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "controllers/projectslots.h"
#include "controllers/triggerlistviewmodels.h"
#include "undo/addalarmitemcommand.h"
#include "undo/addconfigitemcommand.h"
#include "undo/deletealarmitemcommand.h"
#include "undo/deleteconfigitemcommand.h"
#include "undo/reorderalarmscommand.h"
#include "undo/reordertriggerscommand.h"
#include "undo/undomanager.h"

#include <QPointer>

namespace {
UndoManager* undoManager()
{
    return UndoManager::Instance();
}

// Tags each alarm slot's contents with its row, so moves can be followed.
void tagAlarms()
{
    for (AlarmItem* item : alarms()->itemList()) {
        engine_alarmEx record;
        record.days = 2;
        record.showNum = quint16(item->num());
        item->setEngineAlarm(record);
    }
}

// For each row, the tag of the contents it holds now.
QList<int> alarmTags(int rows)
{
    QList<int> tags;
    for (int row = 0; row < rows; ++row) {
        engine_alarmEx record;
        alarms()->itemList().at(row)->fillEngineAlarm(record);
        tags.append(record.showNum);
    }
    return tags;
}

// A snapshot of one trigger row. The trigger and action are compared by address, so an equal copy
// in their place counts as a difference: undo has to bring back the same objects.
struct TriggerSlot
{
    QString item;
    ConfigTrigger* trigger;
    AbstractConfigAction* action;
    int number;
    bool operator==(const TriggerSlot& o) const
    {
        return item == o.item && trigger == o.trigger && action == o.action && number == o.number;
    }
};

QList<TriggerSlot> triggerSlots(int rows)
{
    QList<TriggerSlot> list;
    for (int row = 0; row < rows; ++row) {
        ConfigItem* item = triggers()->itemList().at(row);
        list.append({item->uid(), item->trigger(), item->action(), item->trigNum()});
    }
    return list;
}

// Every ascending, non-empty set of rows within 0..count-1.
QList<QList<int>> rowSets(int count)
{
    QList<QList<int>> sets;
    // Each bit of the mask stands for one row: with a count of 8, mask 5 (binary 101) gives rows 0
    // and 2. Starting at 1 leaves out the empty set, so rows.first() can be used on each result; 8
    // rows give 255 sets.
    for (int mask = 1; mask < (1 << count); ++mask) {
        QList<int> rows;
        for (int row = 0; row < count; ++row) {
            if (mask & (1 << row))
                rows.append(row);
        }
        sets.append(rows);
    }
    return sets;
}
} // namespace

class TestControllerCommands : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Commands are dropped before the slots are reset, so none is left pointing at replaced
        // items. resetThenClearLeavesEmptySlots() takes the opposite order on purpose.
        undoManager()->clear();
        ProjectSlots::reset();
    }

    void deletingATriggerLeavesAnEmptySlot()
    {
        ConfigItem* seven = triggers()->itemFromTrigger(7);
        seven->setName("Seven");
        Command* command = triggers()->createDeleteItemCommand(nullptr, seven->uid());
        QVERIFY(command);
        QCOMPARE(command->description(), QString("Delete Trigger"));
        QVERIFY(command->modifiesDocument());
        QVERIFY(command->execute());
        // Executing also put the command on the undo manager, which is why the test does not
        // delete it.
        QCOMPARE(undoManager()->lastCommand(), command);
        ConfigItem* empty = triggers()->itemFromTrigger(7);
        // Deleting swaps in a new empty item with the same number, so the row count stays at 256.
        QVERIFY(empty != seven);
        QVERIFY(empty->actionIsNoShow());
        QCOMPARE(triggers()->itemList().at(7), empty);
        QCOMPARE(triggers()->rowCount(), 256);

        undoManager()->undo();
        QCOMPARE(triggers()->itemList().at(7), seven);
        // Undo takes the replacement out of the model but does not discard it: redo must bring
        // back that same item and not make another.
        QCOMPARE(triggers()->getItem(empty->uid()), nullptr);
        undoManager()->redo();
        QCOMPARE(triggers()->itemList().at(7), empty);

        AlarmItem* five = alarms()->itemFromNum(5);
        Command* deleteAlarm = alarms()->createDeleteItemCommand(nullptr, five->uid());
        QCOMPARE(deleteAlarm->description(), QString("Delete Alarm"));
        QVERIFY(deleteAlarm->execute());
        QVERIFY(alarms()->itemFromNum(5) != five);
        QCOMPARE(alarms()->itemFromNum(5)->num(), 5);
        // Undone on the command itself and not through the manager; the original alarm has to
        // return either way.
        deleteAlarm->undo();
        QCOMPARE(alarms()->itemList().at(5), five);
    }

    void addingReplacesTheHolderOfTheNumber()
    {
        AlarmItem* old = alarms()->itemFromNum(5);
        auto* fresh = new AlarmItem(alarms());
        // The number decides the slot: the new alarm takes row 5 and the old one leaves the list.
        // The command keeps the old one, since undo must put the same object back.
        fresh->setNum(5);
        Command* command = alarms()->createAddItemCommand(nullptr, fresh);
        QVERIFY(command->modifiesDocument());
        QVERIFY(command->execute());
        QCOMPARE(command->description(), QString("Create New Alarm"));
        QCOMPARE(alarms()->itemList().at(5), fresh);
        command->undo();
        QCOMPARE(alarms()->itemList().at(5), old);
        command->redo();
        // Undo and redo go back and forth between the same two objects.
        QCOMPARE(alarms()->itemList().at(5), fresh);
        QCOMPARE(alarms()->rowCount(), 64);

        auto* trigger = new ConfigItem(triggers(), 9, AbstractConfigAction::NoShow);
        Command* addTrigger = triggers()->createAddItemCommand(nullptr, trigger);
        QVERIFY(addTrigger->execute());
        QCOMPARE(addTrigger->description(), QString("Create New Trigger"));
        QCOMPARE(triggers()->itemList().at(9), trigger);
    }

    void reorderExamples_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("dropRow");
        // Moving down, a row lands one short of its number plus the offset, since the drop is in
        // front of the target row. Rows 2 and 4 onto row 5 have offset 3 and land on 4 and 6.
        // Moving up there is no such shift: row 3 with offset -2 lands on 1.
        QTest::addColumn<QList<int>>("after"); // the tag each of rows 0-7 holds
        QTest::addColumn<QString>("text");
        QTest::newRow("row 3 onto row 1") << QList<int>{3} << 1 << QList<int>{0, 3, 1, 2, 4, 5, 6, 7}
                                          << "Move Project Alarm";
        QTest::newRow("row 2 onto row 0") << QList<int>{2} << 0 << QList<int>{2, 0, 1, 3, 4, 5, 6, 7}
                                          << "Move Project Alarm";
        QTest::newRow("rows 2 and 4 onto row 5") << QList<int>{2, 4} << 5 << QList<int>{0, 1, 3, 5, 2, 6, 4, 7}
                                                 << "Move Project Alarms";
        // With offset 1 both rows land where they began. The order does not change, yet the
        // command still executes and goes on the undo stack, unlike one with offset 0.
        QTest::newRow("rows 2 and 3 onto row 3") << QList<int>{2, 3} << 3 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7}
                                                 << "Move Project Alarms";
        QTest::newRow("rows 2 and 5 up a row") << QList<int>{2, 5} << 1 << QList<int>{0, 2, 1, 3, 5, 4, 6, 7}
                                               << "Move Project Alarms";
    }

    void reorderExamples()
    {
        QFETCH(QList<int>, rows);
        QFETCH(int, dropRow);
        QFETCH(QList<int>, after);
        QFETCH(QString, text);
        tagAlarms();
        const QList<int> before = alarmTags(8);
        // The command takes a distance and not a target: the drop row minus the first dragged row,
        // the same for each row in the set.
        auto* command = new ReorderAlarmsCommand(nullptr, *alarms()->lhs(), rows, dropRow - rows.first(), *alarms());
        QCOMPARE(command->description(), text);
        QVERIFY(command->modifiesDocument());
        QVERIFY(command->execute());
        QCOMPARE(alarmTags(8), after);
        // The numbers stay with the slots while the contents move, and this must hold for all 64
        // rows, not just the 8 compared by tag.
        for (int row = 0; row < 64; ++row)
            QCOMPARE(alarms()->itemList().at(row)->num(), row);
        undoManager()->undo();
        QCOMPARE(alarmTags(8), before);
        undoManager()->redo();
        QCOMPARE(alarmTags(8), after);
    }

    void triggersMoveWithTheirNumbers()
    {
        const QList<TriggerSlot> before = triggerSlots(8);
        auto* command = new ReorderTriggersCommand(nullptr, *triggers()->lhs(), {2, 4}, 3, *triggers());
        QCOMPARE(command->description(), QString("Move Project Triggers"));
        QVERIFY(command->execute());
        const QList<TriggerSlot> after = triggerSlots(8);
        // Offset 3 takes row 2 to 4 and row 4 to 6, as with the alarms, and row 3 moves up into
        // the gap at 2.
        QCOMPARE(after.at(4).trigger, before.at(2).trigger);
        QCOMPARE(after.at(6).trigger, before.at(4).trigger);
        QCOMPARE(after.at(6).action, before.at(4).action);
        QCOMPARE(after.at(2).trigger, before.at(3).trigger);
        for (int row = 0; row < 8; ++row) {
            QCOMPARE(after.at(row).number, row);
            QCOMPARE(after.at(row).item, before.at(row).item); // the slots stay, the contents move
            // A moved trigger is reparented to the item that now holds it. Left with its old
            // parent, it would be deleted along with the wrong item.
            QCOMPARE(after.at(row).trigger->parent(), triggers()->itemList().at(row));
        }
        undoManager()->undo();
        QCOMPARE(triggerSlots(8), before);
    }

    void undoRestoresEverySlotForEveryDrag()
    {
        tagAlarms();
        const QList<int> tagsBefore = alarmTags(64);
        // The furthest move is row 7 by offset 7, which stays below row 16.
        const QList<TriggerSlot> slotsBefore = triggerSlots(16); // no drag reaches further
        // Takes 255 row sets to 8 drop rows each, or 2040 drags. Each is undone before the next
        // begins, so all of them start from the same slots.
        for (const QList<int>& rows : rowSets(8)) {
            for (int dropRow = 0; dropRow < 8; ++dropRow) {
                const int offset = dropRow - rows.first();
                QStringList names;
                for (int row : rows)
                    names.append(QString::number(row));
                const QString what = QString("rows %1 onto %2").arg(names.join(',')).arg(dropRow);
                ReorderAlarmsCommand moveAlarms(nullptr, *alarms()->lhs(), rows, offset, *alarms());
                // The command is a local variable, so it must stay off the undo manager, which
                // would otherwise keep a pointer to it after it is gone.
                moveAlarms.setAddToUndoManager(false);
                // Dropping on the first dragged row gives offset 0, which execute() refuses. The
                // undo below still runs in that case and must change nothing.
                QCOMPARE(moveAlarms.execute(), offset != 0);
                QList<int> moved = alarmTags(64);
                // The tags before the move are in ascending order, so the sorted result matches
                // them exactly when the move was a pure rearrangement.
                std::sort(moved.begin(), moved.end());
                QVERIFY2(moved == tagsBefore, qPrintable(what + ": an alarm was lost or doubled"));
                moveAlarms.undo();
                QVERIFY2(alarmTags(64) == tagsBefore, qPrintable(what));

                ReorderTriggersCommand moveTriggers(nullptr, *triggers()->lhs(), rows, offset, *triggers());
                moveTriggers.setAddToUndoManager(false);
                QCOMPARE(moveTriggers.execute(), offset != 0);
                for (int row = 0; row < 8; ++row)
                    QVERIFY2(triggers()->itemList().at(row)->trigNum() == row, qPrintable(what));
                moveTriggers.undo();
                QVERIFY2(triggerSlots(16) == slotsBefore, qPrintable(what));
            }
        }
    }

    void offsetZeroPushesNothing()
    {
        auto* command = new ReorderTriggersCommand(nullptr, *triggers()->lhs(), {4}, 0, *triggers());
        QVERIFY(!command->execute());
        QCOMPARE(undoManager()->undoCount(), 0);
        // A refused command was not handed to the undo manager, so it still belongs to the test.
        delete command;
    }

    void newActiveControllerTakesTheFixturesOffTheOldOne()
    {
        ControllerModel* model = ControllerModel::Instance();
        auto* old = new Controller(nullptr, ControllerType::Os3);
        auto* next = new Controller(nullptr, ControllerType::Os3);
        old->createNewControllerPort();
        next->createNewControllerPort();
        model->appendController(old);
        model->appendController(next);
        // Made active directly and not by command, so that the undo stack holds just the change
        // under test.
        model->setActiveController(old->uid());

        TestFixtureLayer layer;
        Fixture* fixture = makeTestFixture(layer, 4, 0, &layer);
        PowerSupplyPort* oldPort = old->portList().first()->supplyList().first()->portList().first();
        QVERIFY(oldPort->insertFixture(fixture));

        Command* command = model->createSetActiveControllerCommand(nullptr, next->uid());
        QVERIFY(command->execute());
        QCOMPARE(command->description(), QString("Set Active Controller"));
        QCOMPARE(model->activeController(), next);
        // Changing the active controller also empties the old one's ports, and undo has to put
        // back both the controller and its fixtures.
        QVERIFY(oldPort->listFixtures().isEmpty());
        QVERIFY(command->modifiesDocument());

        undoManager()->undo();
        QCOMPARE(model->activeController(), old);
        QCOMPARE(oldPort->listFixtures(), QList<Fixture*>{fixture});
        undoManager()->redo();
        QCOMPARE(model->activeController(), next);
        QVERIFY(oldPort->listFixtures().isEmpty());
        // The layer is a local that goes at the end of this test, while the command can still put
        // its fixture back on undo. The stack is therefore cleared first, and then no controller
        // is left active for the next test.
        undoManager()->clear();
        model->setActiveController(QString());
    }

    void resetThenClearLeavesEmptySlots()
    {
        FenrowConfigurationListModel* fenrow = FenrowConfigurationListModel::Instance();
        ConfigItem* seven = fenrow->itemFromTrigger(7);
        // Number 8 is replaced and 7 deleted before the move takes 7 past 8, so the three commands
        // refer to overlapping slots and to items the reset will remove.
        auto* fresh = new ConfigItem(fenrow, 8, AbstractConfigAction::NoShow);
        QVERIFY(fenrow->createAddItemCommand(nullptr, fresh)->execute());
        QVERIFY(fenrow->createDeleteItemCommand(nullptr, seven->uid())->execute());
        auto* move = new ReorderTriggersCommand(nullptr, *fenrow->lhs(), {7}, 2, *fenrow);
        QVERIFY(move->execute());
        undoManager()->undo(); // the move waits on the redo stack
        ProjectSlots::reset();
        // Stale commands change nothing once their items have gone.
        undoManager()->redo();
        // The redo stack holds the move, and the delete and the add lie below it on the undo
        // stack. One redo and two undos therefore call on stale commands in both directions.
        undoManager()->undo();
        undoManager()->undo();
        undoManager()->clear();
        QCOMPARE(fenrow->rowCount(), 256);
        for (int row = 0; row < 256; ++row) {
            // The stale commands must neither bring an old item back nor upset the numbering, so
            // all 256 rows are checked.
            QCOMPARE(fenrow->itemList().at(row)->trigNum(), row);
            QVERIFY(fenrow->itemList().at(row)->actionIsNoShow());
        }
    }
};

LP_TEST_MAIN(TestControllerCommands)
#include "tst_controllercommands.moc"
