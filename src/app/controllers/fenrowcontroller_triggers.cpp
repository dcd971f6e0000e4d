// The light-string controller's trigger table: read at connection, written,
// deleted, copied into the project, imported and exported.
#include "fenrowcontroller_p.h"

#include "configitem.h"
#include "undo/addconfigitemcommand.h"
#include "undo/deleteconfigitemcommand.h"
#include "undo/macrocommand.h"
#include "devicelib/filetransferobject.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QProgressDialog>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace {
QString tableFilePath(const QString& folder)
{
    return folder + QLatin1Char('/') + TriggerTable::FileName;
}

// Runs the macro when it holds anything (it then sits on the undo stack);
// an empty or failed one is dropped.
void runMacro(MacroCommand* macro)
{
    QObject* before = macro->parent();
    if (macro->commandCount() > 0 && macro->execute() && macro->parent() != before)
        return; // the undo stack has it now
    delete macro;
}
} // namespace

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
        if (buffer.data().size() == TriggerTable::FileSize) {
            table = buffer.data();
            return 1;
        }
    }
    // No table, or one of another size: the device gets a fresh one.
    table = TriggerTable::emptyTable();
    QBuffer fresh(&table);
    fresh.open(QIODevice::ReadOnly);
    const int status = waitForCommandToFinish(transfer()->copyBufferToDevice(fresh, TriggerTable::FileName), 0, false);
    return status == Finished ? 1 : 0;
}

void FenrowController::Impl::dropControllerItems()
{
    const QList<ConfigItem*> items = triggerModel->controllerItems();
    triggerModel->clearControllerItemList();
    if (!triggerModel->controllerItems().isEmpty())
        return;
    for (ConfigItem* item : items) {
        if (item->parent() == owner)
            item->deleteLater();
    }
}

void FenrowController::Impl::replaceControllerItem(ConfigItem* item)
{
    if (ConfigItem* old = triggerModel->controllerItemFromTrigger(item->trigNum())) {
        triggerModel->removeControllerItem(old);
        if (old->parent() == owner)
            old->deleteLater();
    }
    auto* copy = new ConfigItem(owner);
    *copy = *item;
    triggerModel->addControllerItem(copy);
}

bool FenrowController::Impl::writeTriggers(const QList<ConfigItem*>& items)
{
    emit owner->status(tr("Writing Triggers..."));
    emit owner->startWritingTriggers();
    QList<ConfigItem*> changed;
    for (ConfigItem* item : items) {
        ConfigItem* onController = item ? triggerModel->controllerItemFromTrigger(item->trigNum()) : nullptr;
        if (onController && *onController != *item)
            changed.append(item);
    }
    return uploadTriggers(changed);
}

bool FenrowController::Impl::uploadTriggers(const QList<ConfigItem*>& items)
{
    QProgressDialog dialog(tr("Writing triggers..."), QStringLiteral("Abort"), 0, int(items.size()),
                           QApplication::activeWindow());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    dialog.show();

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
        dialog.setValue(++done);
        QCoreApplication::processEvents();
        if (dialog.wasCanceled()) {
            canceled = true;
            break;
        }
    }
    dialog.close();

    QBuffer out(&table);
    if (!owner->copyBufferToController(out, TriggerTable::FileName))
        allWritten = false;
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

bool FenrowController::deleteControllerTriggers(const QList<QModelIndex>& indexes)
{
    if (indexes.isEmpty())
        return false;
    QList<ConfigItem*> emptied;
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
    auto* macro = new MacroCommand(owner, true);
    for (ConfigItem* item : items) {
        if (!item)
            continue;
        ConfigItem* inProject = triggerModel->itemFromTrigger(item->trigNum());
        if ((!inProject && !item->actionIsNoShow()) || (inProject && *inProject != *item)) {
            // The project keeps the copy: the model, not this controller, owns it.
            auto* copy = new ConfigItem(triggerModel);
            *copy = *item;
            macro->addCommand(triggerModel->createAddItemCommand(owner, copy));
        }
    }
    macro->setDescription(tr("Copy triggers from Controller to Project"));
    runMacro(macro);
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

bool FenrowController::importTriggerFile(const QString& folder)
{
    QString path = tableFilePath(folder);
    if (folder.isEmpty()) {
        path = Prompts::instance()->getOpenFileName(QApplication::activeWindow(), tr("Open TRIGGER.OS3"),
                                                    QStringLiteral("."), QStringLiteral("*.OS3"));
        if (path.isEmpty())
            return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Impl::messageBox(QMessageBox::Warning, tr("Load Error"),
                         tr("Cannot read file %1:\n%2.").arg(path, file.errorString()));
        return false;
    }

    auto* macro = new MacroCommand(this, true);
    std::unique_ptr<MacroCommand> pending(macro);
    QList<ConfigItem*> imported;
    for (ConfigItem* item : d->triggerModel->itemList())
        macro->addCommand(d->triggerModel->createDeleteItemCommand(this, item->uid()));
    for (int number = 0; number < TriggerTable::RecordCount && !file.atEnd(); ++number) {
        const QByteArray bytes = file.read(engine_state::Size);
        if (bytes.size() < engine_state::Size) {
            const qint64 got = file.error() == QFileDevice::NoError ? bytes.size() : -1;
            Impl::messageBox(QMessageBox::Warning, tr("Load Error"),
                 tr("Expected %1 bytes but got %2 bytes. (File: %3)").arg(engine_state::Size).arg(got).arg(path));
            qDeleteAll(imported);
            return false;
        }
        const engine_state record = engine_state::fromBytes(bytes);
        auto* item = new ConfigItem(d->triggerModel, &record);
        item->setTrigNum(number);
        if (item->actionIsNoShow()) {
            delete item;
            continue;
        }
        imported.append(item);
        macro->addCommand(d->triggerModel->createAddItemCommand(this, item));
    }
    macro->setDescription(tr("Import Triggers"));
    pending.release();
    runMacro(macro);
    return true;
}

bool FenrowController::exportTriggerFile(const QString& folder)
{
    QString path = tableFilePath(folder);
    if (folder.isEmpty()) {
        path = Prompts::instance()->getSaveFileName(QApplication::activeWindow(), tr("Save TRIGGER.OS3"),
                                                    QStringLiteral("."), QStringLiteral("*.OS3"));
        if (path.isEmpty())
            return false;
    }

    QByteArray table = TriggerTable::emptyTable();
    for (ConfigItem* item : d->triggerModel->itemList()) {
        engine_state record;
        item->fillEngineState(record);
        if (!TriggerTable::setRecord(table, item->trigNum(), record)) {
            Impl::messageBox(QMessageBox::Warning, tr("Save Error"), tr("Cannot open file %1:\n%2.")
                                       .arg(path, tr("trigger %1 is outside the table").arg(item->trigNum() + 1)));
            return false;
        }
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Impl::messageBox(QMessageBox::Warning, tr("Save Error"),
                         tr("Cannot open file %1:\n%2.").arg(path, file.errorString()));
        return false;
    }
    if (file.write(table) != table.size() || !file.commit()) {
        Impl::messageBox(QMessageBox::Warning, tr("Save Error"),
                         tr("Cannot write file %1:\n%2.").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool FenrowController::loadImage(const QString& folder)
{
    return importTriggerFile(folder);
}
