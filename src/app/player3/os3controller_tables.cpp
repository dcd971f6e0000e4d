// The player's trigger and alarm tables: written slot by slot, emptied,
// copied into the project, and kept as the player's table files on disk.
#include "os3controller_p.h"

#include "controllers/alarmitem.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/controllermodel.h"
#include "controllers/playertables.h"
#include "controllers/storedshowconfigaction.h"
#include "controllers/alarmlistviewmodels.h"
#include "controllers/triggerlistviewmodels.h"
#include "shell/widgetutils.h"
#include "undo/deletealarmitemcommand.h"
#include "undo/deleteconfigitemcommand.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QListView>
#include <QProgressDialog>

#include <memory>
#include <vector>

using ZqDeviceLib::COs3USBInterface;

namespace {
// The extended table is the one exported and the first one looked for on import. The older name is
// only a fallback for reading.
const QString ALARM_FILE = QStringLiteral("ALARMEX.OS3");
const QString OLD_ALARM_FILE = QStringLiteral("ALARM.OS3");

// Items made for an upload that the caller does not keep.
template <typename Item>
QList<Item*> pointers(const std::vector<std::unique_ptr<Item>>& owned)
{
    // The returned pointers are borrowed. The vector keeps ownership, so it has to stay alive
    // until the upload that uses the list has returned.
    QList<Item*> out;
    for (const std::unique_ptr<Item>& item : owned)
        out.append(item.get());
    return out;
}
} // namespace

// --- Triggers ------------------------------------------------------------------

bool Os3Controller::Impl::writeTriggers(const QList<ConfigItem*>& items)
{
    // The show names are fetched before the connection test. Without an active controller the list
    // is empty, and then every stored show named by a trigger counts as missing below.
    Controller* active = ControllerModel::Instance()->activeController();
    const QStringList onPlayer = active ? active->getShowFilenames() : QStringList();
    if (!controller.isConnected())
        return false;
    emit controller.status(tr("Writing Triggers..."));
    emit controller.startWritingTriggers();

    QString missing;
    int missingCount = 0;
    for (ConfigItem* item : items) {
        // An empty slot, a trigger without an action and an action of another kind all end as a
        // null pointer here, because qobject_cast passes null through. Such triggers name no
        // stored show and need no check.
        const auto* stored = item ? qobject_cast<const StoredShowConfigAction*>(item->action()) : nullptr;
        if (!stored)
            continue;
        const QString show = stored->showName();
        // A stored-show action with an empty name is reported as well, since there is no file it
        // could start.
        if (show.isEmpty() || !onPlayer.contains(show)) {
            // Trigger numbers count from 0 in the code and from 1 in the text, so trigNum() 0
            // reads as "trigger 1". One line is added for each trigger, so two triggers using the
            // same absent show give two lines.
            missing += QStringLiteral("Show ") + show + QStringLiteral(" used by trigger ")
                       + QString::number(item->trigNum() + 1)
                       + QStringLiteral(" has not been uploaded to controller. \n");
            ++missingCount;
        }
    }
    // Only said: the triggers are written all the same.
    if (missingCount == 1) {
        const QString sentence = QStringLiteral("The trigger being uploaded uses a Show File that is NOT in the "
                                                "controller.");
        WidgetUtils::detailedMessage(tr(" %1  ").arg(sentence), missing);
    } else if (missingCount > 1) {
        const QString sentence = QStringLiteral("The triggers being uploaded use Show Files that are NOT in the "
                                                "controller.");
        WidgetUtils::detailedMessage(tr(" %1 ").arg(sentence), missing);
    }

    // The check above covered the whole list, while the upload gets only what changedItems returns
    // for it. A show can therefore be named as missing although its trigger is not sent this time.
    return uploadTriggers(PlayerTables::changedItems(*triggerModel, items));
}

// Shared by writing and deleting: each item becomes one record in the slot given by its trigNum().
// The loop stops at the first refused record or at a cancel, and slots already written stay
// written. The result is false only for a missing connection or a failed write, so a cancel
// returns true.
bool Os3Controller::Impl::uploadTriggers(const QList<ConfigItem*>& items)
{
    // Without a player nothing can be written (deleting asks this too).
    if (!controller.isConnected())
        return false;
    const Operation operation(*this);
    const std::unique_ptr<QProgressDialog> dialog =
        PlayerTables::progressDialog(tr("Writing triggers..."), int(items.size()));
    // The watch holds a plain pointer to the dialog, so it is declared after it. Locals are
    // destroyed in reverse order: first the watch, then the dialog, and the operation last.
    const AbortWatch watch(*this, dialog.get());
    bool failed = false;
    bool canceled = false;
    int done = 0;
    for (ConfigItem* item : items) {
        engine_state record;
        // The item fills the application's own record type, and toLink turns that into the type
        // the device library takes.
        item->fillEngineState(record);
        const ZqDeviceLib::engine_state block = toLink(record);
        const unsigned number = unsigned(item->trigNum());
        const int code = call([&](COs3USBInterface& player) { return player.setTrigger(number, &block); });
        if (code != COs3USBInterface::Success) {
            // A lost player is told once, by its loss.
            if (!watch.lost())
                PlayerTables::warning(QStringLiteral("error"),
                                      tr("Trigger %1 could not be written to the player: %2. Write the triggers "
                                         "again.")
                                          .arg(item->trigNum() + 1)
                                          .arg(playerFault(code)));
            qDebug() << "Error writing trigger #" << item->trigNum() << "code" << code;
            failed = true;
            break;
        }
        // The controller side of the model follows the player slot by slot, and only after the
        // player has accepted the record. If the third of five writes fails, the list shows the
        // first two as new and the other three as they were.
        PlayerTables::replaceControllerItem(*triggerModel, &controller, *item);
        dialog->setValue(++done);
        // Events have to run here for a click on Cancel to be noticed. The cancel takes effect
        // between two records, never inside one. A click during the last record still counts as a
        // cancel, although all the records have been written.
        QCoreApplication::processEvents();
        if (dialog->wasCanceled()) {
            canceled = true;
            break;
        }
    }
    // Closed or lost meanwhile: the connection's own report stands.
    if (canceled || failed) {
        if (!quiet())
            controller.reportFailure(canceled ? tr("Canceled Writing Triggers") : tr("Error Writing Triggers"));
    } else {
        emit controller.status(tr("Triggers Written"));
    }
    // Sent after success, failure and cancel alike, so listeners learn that the upload has ended.
    // The status or failure report above tells them how.
    emit controller.triggersWritten();
    dialog->close();
    return !failed;
}

bool Os3Controller::writeAllTriggers()
{
    return d->writeTriggers(d->triggerModel->itemList());
}

bool Os3Controller::writeTriggers(const QList<QModelIndex>& indexes)
{
    return d->writeTriggers(d->triggerModel->itemsFromIndexes(indexes));
}

bool Os3Controller::deleteControllerTriggers(const QList<QModelIndex>& indexes)
{
    if (indexes.isEmpty())
        return false;
    // A trigger is deleted by writing an empty one over it. The new items go straight to
    // uploadTriggers, past the missing-show check and the changedItems filter, because they are
    // not the project's items.
    std::vector<std::unique_ptr<ConfigItem>> emptied;
    for (ConfigItem* item : d->triggerModel->itemsFromIndexes(indexes)) {
        // Only the slot number is taken from the selected item. The project's own trigger is read
        // but not changed.
        if (item)
            emptied.emplace_back(new ConfigItem(nullptr, item->trigNum(), AbstractConfigAction::NoShow));
    }
    return d->uploadTriggers(pointers(emptied));
}

bool Os3Controller::Impl::copyTriggersFromController(const QList<ConfigItem*>& items)
{
    // Nothing is asked of the player here: the items come from the model's controller side, so the
    // copy is as recent as that list.
    PlayerTables::copyIntoProject(*triggerModel, &controller, items);
    return true;
}

bool Os3Controller::copyAllTriggersFromController()
{
    return d->copyTriggersFromController(d->triggerModel->controllerItems());
}

bool Os3Controller::copyTriggersFromController(const QList<QModelIndex>& indexes)
{
    return d->copyTriggersFromController(d->triggerModel->controllerItemsFromIndexes(indexes));
}

// --- Alarms --------------------------------------------------------------------

bool Os3Controller::Impl::writeAlarms(const QList<AlarmItem*>& items)
{
    if (!controller.isConnected())
        return false;
    emit controller.status(tr("Writing Alarms..."));
    emit controller.startWritingAlarms();
    return uploadAlarms(PlayerTables::changedItems(*alarmModel, items));
}

// The alarm counterpart of uploadTriggers, with the same stop rules and the same result: false
// without a connection or after a failed record, true after a cancel. It differs in choosing a
// record format and in checking the slot number itself.
bool Os3Controller::Impl::uploadAlarms(const QList<AlarmItem*>& items)
{
    if (!controller.isConnected())
        return false;
    // Old players take the 12-byte records of ALARM.OS3, without dates.
    const bool oldRecords = oldFirmware();
    if (oldRecords)
        warnOldFirmware();
    const Operation operation(*this);
    const std::unique_ptr<QProgressDialog> dialog =
        PlayerTables::progressDialog(tr("Writing alarms..."), int(items.size()));
    const AbortWatch watch(*this, dialog.get());
    bool failed = false;
    bool canceled = false;
    int done = 0;
    for (AlarmItem* item : items) {
        engine_alarmEx record;
        item->fillEngineAlarm(record);
        // The conversion to unsigned comes before the range test, so the test below must use
        // item->num(). A number of -1 would already be 4294967295 here.
        const unsigned number = unsigned(item->num());
        int code = COs3USBInterface::Success;
        // The link would grow the table to any number it is given.
        if (item->num() < 0 || item->num() >= AlarmsModel::SlotCount) {
            code = COs3USBInterface::AlarmFailed;
        } else if (oldRecords) {
            // The extended record is always filled first and then reduced, so both formats start
            // from the same data.
            const ZqDeviceLib::engine_alarm block = toLink(engine_alarm::fromExtended(record));
            code = call([&](COs3USBInterface& player) { return player.setAlarmExtended(number, &block); });
            if (code != COs3USBInterface::Success && !watch.lost())
                PlayerTables::warning(QStringLiteral("error"),
                                      tr("Alarm %1 could not be written to the player: %2. Write the alarms again.")
                                          .arg(item->num() + 1)
                                          .arg(playerFault(code)));
        } else {
            const ZqDeviceLib::engine_alarmEx block = toLink(record);
            code = call([&](COs3USBInterface& player) { return player.setAlarmExtended(number, &block); });
        }
        if (code != COs3USBInterface::Success) {
            qDebug() << "Error writing alarm #" << item->num();
            failed = true;
            break;
        }
        // Reached only when the player took the record, so an alarm that failed leaves its old
        // entry in the controller list.
        PlayerTables::replaceControllerItem(*alarmModel, &controller, *item);
        dialog->setValue(++done);
        QCoreApplication::processEvents();
        if (dialog->wasCanceled()) {
            canceled = true;
            break;
        }
    }
    if (canceled || failed) {
        if (!quiet())
            controller.reportFailure(canceled ? tr("Canceled Writing Alarms") : tr("Error Writing Alarms"));
    } else {
        emit controller.status(tr("Alarms Written"));
    }
    // As with the triggers, this signal closes every upload that got past the connection test,
    // whatever its outcome.
    emit controller.alarmsWritten();
    dialog->close();
    return !failed;
}

bool Os3Controller::writeAllAlarms()
{
    return d->writeAlarms(d->alarmModel->itemList());
}

bool Os3Controller::writeAlarms(const QList<QModelIndex>& indexes)
{
    return d->writeAlarms(d->alarmModel->itemsFromIndexes(indexes));
}

bool Os3Controller::deleteControllerAlarms(const QList<QModelIndex>& indexes)
{
    if (indexes.isEmpty())
        return false;
    // Deleting writes a newly made alarm into each selected slot. The vector owns these parentless
    // alarms until uploadAlarms returns, and an empty selection never gets this far.
    std::vector<std::unique_ptr<AlarmItem>> emptied;
    for (AlarmItem* item : d->alarmModel->itemsFromIndexes(indexes)) {
        if (!item)
            continue;
        emptied.emplace_back(new AlarmItem(nullptr));
        // The number must be set before the upload, because uploadAlarms takes the target slot
        // from the item and not from its place in the list.
        emptied.back()->setNum(item->num());
    }
    return d->uploadAlarms(pointers(emptied));
}

bool Os3Controller::Impl::copyAlarmsFromController(const QList<AlarmItem*>& items)
{
    PlayerTables::copyIntoProject(*alarmModel, &controller, items);
    return true;
}

bool Os3Controller::copyAllAlarmsFromController()
{
    return d->copyAlarmsFromController(d->alarmModel->controllerItems());
}

bool Os3Controller::copyAlarmsFromController(const QList<QModelIndex>& indexes)
{
    return d->copyAlarmsFromController(d->alarmModel->controllerItemsFromIndexes(indexes));
}

// --- Table files ------------------------------------------------------------------

bool Os3Controller::importTriggerFile(const QString& folder)
{
    const QString path = PlayerTables::tablePath(folder, TriggerTable::FileName, tr("Open TRIGGER.OS3"), false);
    // An empty path means there is no file to work on, and the && then keeps the import from being
    // tried. The other table methods use the same test.
    return !path.isEmpty() && PlayerTables::importTriggers(*d->triggerModel, this, path);
}

bool Os3Controller::exportTriggerFile(const QString& folder)
{
    const QString path = PlayerTables::tablePath(folder, TriggerTable::FileName, tr("Save TRIGGER.OS3"), true);
    return !path.isEmpty() && PlayerTables::saveTable(path, PlayerTables::triggerTable(*d->triggerModel));
}

bool Os3Controller::importAlarmFile(const QString& folder)
{
    const QString path = PlayerTables::tablePath(folder, ALARM_FILE, tr("Open ALARMEX.OS3"), false);
    if (path.isEmpty())
        return false;
    // The choice rests on whether the extended file exists, not on its content. An extended table
    // that cannot be imported makes the import fail and does not lead to the older file.
    if (QFileInfo(path).isFile())
        return PlayerTables::importAlarms(*d->alarmModel, this, path, false, path);
    // No extended table: the older one beside it.
    const QString oldPath = QFileInfo(path).path() + QLatin1Char('/') + OLD_ALARM_FILE;
    return PlayerTables::importAlarms(*d->alarmModel, this, oldPath, true, ALARM_FILE);
}

bool Os3Controller::exportAlarmFile(const QString& folder)
{
    const QString path = PlayerTables::tablePath(folder, ALARM_FILE, tr("Save ALARMEX.OS3"), true);
    return !path.isEmpty() && PlayerTables::saveTable(path, PlayerTables::alarmTable(*d->alarmModel));
}

// --- The lists ----------------------------------------------------------------------

QStringList Os3Controller::getAllColors() const
{
    // The colors are joined in slot order, and a color used by two triggers appears twice. Slots
    // without an action add nothing.
    QStringList colors;
    for (ConfigItem* item : d->triggerModel->itemList()) {
        if (item->action())
            colors += item->action()->getAllColors();
    }
    return colors;
}

void Os3Controller::clearProjectTriggersAndAlarms()
{
    // The models own the empty slots: the project outlives its controllers.
    d->triggerModel->resetItems();
    d->alarmModel->resetItems();
}

void Os3Controller::assignControllerTriggersModelToView(QListView* view)
{
    if (!view)
        return;
    // A view takes ownership of neither its model nor its delegate. Both still belong to the
    // trigger model's side and must outlive their use in the view. Here rhs() is the controller's
    // side and lhs() the project's, for triggers and alarms alike.
    view->setModel(d->triggerModel->rhs());
    view->setItemDelegate(d->triggerModel->rhsItemDelegate());
}

void Os3Controller::assignProjectTriggersModelToView(QListView* view)
{
    if (!view)
        return;
    view->setModel(d->triggerModel->lhs());
    view->setItemDelegate(d->triggerModel->lhsItemDelegate());
}

void Os3Controller::assignControllerAlarmsModelToView(QListView* view)
{
    if (!view)
        return;
    view->setModel(d->alarmModel->rhs());
    view->setItemDelegate(d->alarmModel->rhsItemDelegate());
}

void Os3Controller::assignProjectAlarmsModelToView(QListView* view)
{
    if (!view)
        return;
    view->setModel(d->alarmModel->lhs());
    view->setItemDelegate(d->alarmModel->lhsItemDelegate());
}

Command* Os3Controller::createDeleteTriggerCommand(QObject*, const QModelIndex& index)
{
    // The index is turned into a uid at once. A QModelIndex is only good until the model changes,
    // while an undo command is kept for later.
    return d->triggerModel->createDeleteItemCommand(this, d->triggerModel->index2uid(index));
}

Command* Os3Controller::createDeleteAlarmCommand(QObject*, const QModelIndex& index)
{
    return d->alarmModel->createDeleteItemCommand(this, d->alarmModel->index2uid(index));
}
