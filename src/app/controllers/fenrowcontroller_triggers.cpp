// The light-string controller's trigger table: read at connection, written,
// deleted, copied into the project, imported and exported.
#include "fenrowcontroller_p.h"

#include "configitem.h"
#include "playertables.h"
#include "devicelib/filetransferobject.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QProgressDialog>

#include <algorithm>
#include <memory>

// Returns 1 when table holds what is on the device, -1 when reading an existing table failed, and
// 0 when there is no connection or a fresh table could not be written. With -1, table is left as
// it came.
int FenrowController::Impl::getAllTriggers(QByteArray& table)
{
    if (!connectedForFileTransfer())
        return 0;
    if (deviceFileNames.contains(TriggerTable::FileName)) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        const int id = transfer()->copyFileFromDeviceToBuffer(TriggerTable::FileName, buffer);
        const int status = waitForCommandToFinish(id, 0, false);
        buffer.close();
        if (status != Finished)
            return -1;
        // Only a table of exactly FileSize bytes is accepted; any other length falls through to
        // the replacement below.
        if (buffer.data().size() == TriggerTable::FileSize) {
            table = buffer.data();
            return 1;
        }
    }
    // No table, or one of another size: the device gets a fresh one.
    table = TriggerTable::emptyTable();
    // The buffer reads straight from table, so the caller holds the empty table even if the upload
    // fails. Waiting without a time limit also keeps both alive until the command is over.
    QBuffer fresh(&table);
    fresh.open(QIODevice::ReadOnly);
    const int status = waitForCommandToFinish(transfer()->copyBufferToDevice(fresh, TriggerTable::FileName), 0, false);
    return status == Finished ? 1 : 0;
}

// Empties the model's list of controller items and frees those that belong to the controller.
void FenrowController::Impl::dropControllerItems()
{
    // The list is taken before the clearing, which would otherwise lose the pointers. If the model
    // still lists items afterwards, none is deleted, since the model would be left pointing at
    // freed objects.
    const QList<ConfigItem*> items = triggerModel->controllerItems();
    triggerModel->clearControllerItemList();
    if (!triggerModel->controllerItems().isEmpty())
        return;
    for (ConfigItem* item : items) {
        // Items with another parent are left to that parent. deleteLater puts the destruction off
        // to the event loop, so code still running with such a pointer is not cut off.
        if (item->parent() == owner)
            item->deleteLater();
    }
}

void FenrowController::Impl::replaceControllerItem(ConfigItem* item)
{
    PlayerTables::replaceControllerItem(*triggerModel, owner, *item);
}

// Narrows the items to the changed ones before uploading. The closing triggersWritten signal, the
// counterpart of startWritingTriggers, comes from uploadTriggers on every path.
bool FenrowController::Impl::writeTriggers(const QList<ConfigItem*>& items)
{
    emit owner->status(tr("Writing Triggers..."));
    emit owner->startWritingTriggers();
    return uploadTriggers(PlayerTables::changedItems(*triggerModel, items));
}

// Checks all numbers, reads the device's table, replaces the records in memory and sends the whole
// table back in one transfer. The device therefore sees no change until the loop is over.
bool FenrowController::Impl::uploadTriggers(const QList<ConfigItem*>& items)
{
    const std::unique_ptr<QProgressDialog> dialog = PlayerTables::progressDialog(tr("Writing triggers..."),
                                                                                 int(items.size()));

    // Every exit passes through here, so listeners get one final status text and one
    // triggersWritten signal whatever the outcome.
    auto report = [this](const QString& text, bool result) {
        emit owner->status(text);
        emit owner->triggersWritten();
        return result;
    };

    // A number outside the table would make room for itself by replacing
    // the whole table with defaults: such an upload writes nothing.
    for (ConfigItem* item : items) {
        if (item->trigNum() < 0 || item->trigNum() >= TriggerTable::RecordCount) {
            qDebug() << "Error writing trigger #" << item->trigNum();
            return report(tr("Error Writing Triggers"), false);
        }
    }

    // A read-modify-write of the whole table: without the device's table the
    // other triggers would be overwritten by defaults, so nothing is written.
    QBuffer buffer;
    if (!deviceFileToBuffer(TriggerTable::FileName, buffer))
        return report(tr("Error Writing Triggers"), false);
    QByteArray table = buffer.data();

    // The table must reach past the highest number to be written: with 64-byte records, trigger 4
    // needs 5 * 64 = 320 bytes. With no items highest stays -1, the need is 0 and the table is
    // kept.
    int highest = -1;
    for (ConfigItem* item : items)
        highest = std::max(highest, item->trigNum());
    if (table.size() < qint64(highest + 1) * engine_state::Size)
        table = TriggerTable::emptyTable();

    bool allWritten = true;
    bool canceled = false;
    int done = 0;
    for (ConfigItem* item : items) {
        engine_state record;
        item->fillEngineState(record);
        if (!TriggerTable::setRecord(table, item->trigNum(), record)) {
            allWritten = false;
            break;
        }
        replaceControllerItem(item);
        dialog->setValue(++done);
        // Lets the dialog handle a click on Cancel, which the next test then sees.
        QCoreApplication::processEvents();
        // Checked after the record is in place, so a cancel keeps the work done so far: stopping
        // after 2 of 5 items still uploads a table with those 2 replaced.
        if (dialog->wasCanceled()) {
            canceled = true;
            break;
        }
    }
    dialog->close();

    QBuffer out(&table);
    if (!owner->copyBufferToController(out, TriggerTable::FileName))
        allWritten = false;
    // The canceled text takes precedence over the error text, while the returned value still tells
    // whether the records and the upload succeeded.
    if (canceled)
        return report(tr("Canceled Writing Triggers"), allWritten);
    return report(allWritten ? tr("Triggers Written") : tr("Error Writing Triggers"), allWritten);
}

bool FenrowController::writeAllTriggers()
{
    return d->writeTriggers(d->triggerModel->itemList());
}

bool FenrowController::writeTriggers(const QList<QModelIndex>& indexes)
{
    return d->writeTriggers(d->triggerModel->itemsFromIndexes(indexes));
}

// Deletes by overwriting: each chosen number gets a temporary no-show item, uploaded like an
// ordinary trigger. It calls uploadTriggers directly, so the items are not filtered by
// changedItems. An empty selection returns false without contacting the device.
bool FenrowController::deleteControllerTriggers(const QList<QModelIndex>& indexes)
{
    if (indexes.isEmpty())
        return false;
    QList<ConfigItem*> emptied;
    // Owns the parentless temporary items until uploadTriggers has returned; emptied only borrows
    // the pointers.
    std::vector<std::unique_ptr<ConfigItem>> owned;
    for (ConfigItem* item : d->triggerModel->itemsFromIndexes(indexes)) {
        if (!item)
            continue;
        owned.emplace_back(new ConfigItem(nullptr, item->trigNum(), AbstractConfigAction::NoShow));
        emptied.append(owned.back().get());
    }
    return d->uploadTriggers(emptied);
}

bool FenrowController::Impl::copyTriggersFromController(const QList<ConfigItem*>& items)
{
    PlayerTables::copyIntoProject(*triggerModel, owner, items);
    return true;
}

bool FenrowController::copyAllTriggersFromController()
{
    return d->copyTriggersFromController(d->triggerModel->controllerItems());
}

bool FenrowController::copyTriggersFromController(const QList<QModelIndex>& indexes)
{
    return d->copyTriggersFromController(d->triggerModel->controllerItemsFromIndexes(indexes));
}

// An empty path ends the import with false before the model is touched.
bool FenrowController::importTriggerFile(const QString& folder)
{
    const QString path = PlayerTables::tablePath(folder, TriggerTable::FileName, tr("Open TRIGGER.OS3"), false);
    return !path.isEmpty() && PlayerTables::importTriggers(*d->triggerModel, this, path);
}

// Builds the table from the project's trigger model, not from the connected device, so it needs no
// connection.
bool FenrowController::exportTriggerFile(const QString& folder)
{
    const QString path = PlayerTables::tablePath(folder, TriggerTable::FileName, tr("Save TRIGGER.OS3"), true);
    return !path.isEmpty() && PlayerTables::saveTable(path, PlayerTables::triggerTable(*d->triggerModel));
}

// Of a saved image only the trigger table is read back; its show files are not loaded.
bool FenrowController::loadImage(const QString& folder)
{
    return importTriggerFile(folder);
}
