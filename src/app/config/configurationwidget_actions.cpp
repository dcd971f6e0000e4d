/*
 * Carries out the page's list menus, card-image entries and progress reports by turning what is
 * selected into calls on the model's active controller. A slot gathers rows, show uids or file
 * names from a view, looks up the active controller, hands them over and, for shows and files,
 * reports the outcome in a message box. Show work goes through renderShows or
 * copyShowsToController, which set empty shows aside and word their report with summary. Slots
 * that write to the player, delete from it or fetch its files or configuration first take a
 * Request and leave at once when it is not granted. Rendering, saving to disk, importing and
 * copying triggers or alarms to the project go without one.
 */
#include "configurationwidget_p.h"

#include "controlleralarmsview.h"
#include "controllerfilelistmodel.h"
#include "controllerfilesview.h"
#include "controllertriggersview.h"
#include "projectalarmsview.h"
#include "projectfilesview.h"
#include "projecttriggersview.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "groups/group.h"
#include "player3/os3showfilereader.h"
#include "shell/widgetutils.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"
#include "undo/macrocommand.h"
#include "usbplayer/briselconfiguration.h"
#include "usbplayer/controllerbrxconfigurationview.h"
#include "usbplayer/projectbrxconfigurationview.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>

namespace {

// Gives the free functions the page's own translation context, so their texts are looked up under
// ConfigurationWidget like those of its members.
QString tr(const char* text) { return ConfigurationWidget::tr(text); }

// Asked again by each slot rather than kept, since the active controller can change between calls.
// The result may be null, so callers test it before use.
Controller* activeController() { return ControllerModel::Instance()->activeController(); }

// A name from a player or its listing that is about to become part of a
// local path: only a plain name stays inside the chosen folder.
bool isPlainFileName(const QString& name)
{
    // The two dot names hold no separator and would pass the loop below, yet they mean the folder
    // itself and its parent.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Both separators are refused on every platform: "show.bin" passes, while "../show.bin" and
    // "a\b" fail. A control character fails too.
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Turns A and B into "A", "B". with a closing full stop. Callers pass at least one name; an empty
// list would give a lone full stop.
QString quotedNames(const QStringList& names)
{
    QString text;
    for (const QString& name : names)
        text += QLatin1Char('"') + name + QStringLiteral("\", ");
    // Removes the comma and space left behind the last name.
    text.chop(2);
    return text + QLatin1Char('.');
}

} // namespace

// ------------------------------------------------------------- selections

QList<QModelIndex> ConfigurationWidget::Impl::selection(QAbstractItemView* view)
{
    // A view has no selection model until a model is set on it, so that case counts as nothing
    // selected.
    QItemSelectionModel* selected = view->selectionModel();
    return selected ? selected->selectedIndexes() : QList<QModelIndex>();
}

// Returns the uids of the selected project shows, cut to one unless the active controller takes
// several. With three shows selected, a multi-show player gets three uids; a single-show player,
// or no active controller at all, gives one.
QStringList ConfigurationWidget::Impl::getSelectedProjectShows() const
{
    QStringList uids;
    QItemSelectionModel* selected = projectFilesView->selectionModel();
    if (!projectFilesView->model() || !selected)
        return uids;
    Controller* active = activeController();
    for (const QModelIndex& index : selected->selectedIndexes()) {
        // The show's uid is kept in the list model under the role after Qt::UserRole; the
        // displayed name is not used to find the show.
        uids.append(projectFilesView->model()->data(index, Qt::UserRole + 1).toString());
        // A player that holds one show at a time gets the first one chosen.
        if (!active || !active->supportsMultipleShows())
            break;
    }
    return uids;
}

// Unlike getSelectedProjectShows, this does not cut the list to one show for a player that holds a
// single show.
QStringList ConfigurationWidget::Impl::allProjectShows()
{
    QStringList uids;
    for (Show* show : ShowModel::Instance()->listShows())
        uids.append(show->uid());
    return uids;
}

// Names come back in selection order. With withProjectDataOnly set, entries that carry no project
// data are left out, which is what extracting projects needs.
QStringList ConfigurationWidget::Impl::getSelectedControllerFiles(bool withProjectDataOnly) const
{
    QStringList names;
    QAbstractItemModel* model = controllerFilesView->model();
    if (!model)
        return names;
    for (const QModelIndex& index : selection(controllerFilesView)) {
        // A missing or non-numeric role value also converts to 0, so such an entry is treated as
        // having no project data.
        if (withProjectDataOnly && model->data(index, Qt::UserRole).toInt() == 0)
            continue;
        names.append(model->data(index, Qt::DisplayRole).toString());
    }
    return names;
}

// ---------------------------------------------------------- render and copy

bool ConfigurationWidget::Impl::isShowEmpty(Show* show) const
{
    // A missing show or one without any length is empty whatever its rows hold, so the rows are
    // looked at only for a show that lasts at least one frame.
    if (!show || show->showLengthInFrames(true) <= 0)
        return true;
    ShowGroupList* rows = show->showGroupList();
    if (!rows || rows->rows() == 0)
        return true;
    // One group with one node is enough to make the show worth rendering. A show of 500 frames
    // whose rows have no group, or only groups without nodes, is still empty.
    for (ShowGroup* row : rows->showGroups()) {
        Group* group = row ? row->group() : nullptr;
        if (group && group->numberOfNodes() > 0)
            return false;
    }
    return true;
}

// Builds the report shared by rendering, copying and image writing. With A failed and B and C
// empty it gives the lead-in and "A"., a blank line, then: Skipped the empty shows "B", "C". When
// both lists are empty the text is empty, which copyShowsToController takes as nothing to report.
QString ConfigurationWidget::Impl::summary(const QString& failureLeadIn, const QStringList& failed,
                                           const QStringList& empty)
{
    QString text;
    if (!failed.isEmpty())
        text += failureLeadIn + quotedNames(failed);
    if (!empty.isEmpty()) {
        // The blank line is a separator only: with no failures the text starts directly with the
        // skipped shows, as the image report relies on.
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += empty.size() == 1 ? tr("Skipped the empty show ") : tr("Skipped the empty shows ");
        text += quotedNames(empty);
    }
    return text;
}

// Renders each show and returns true only when none failed and none was empty. One empty show
// among five gives false even though the other four were rendered, so callers that accept empty
// shows must take them out first. Uids that match no show are passed over and do not affect the
// result.
bool ConfigurationWidget::Impl::renderShows(const QStringList& uids, QString& message)
{
    // Cleared before any return, so the caller never sees text from an earlier run.
    message.clear();
    // Each live buffer fits the highest address in use before anything is drawn into it.
    if (Controller* own = ControllerModel::Instance()->fakeController()) {
        for (ControllerPort* port : own->portList()) {
            for (PowerSupply* supply : port->supplyList()) {
                for (PowerSupplyPort* supplyPort : supply->portList())
                    supplyPort->recalculateBufferSize(true);
            }
        }
    }
    Controller* active = activeController();
    // Without an active controller nothing can be rendered, so only an empty request counts as
    // done.
    if (!active)
        return uids.isEmpty();
    QStringList failed;
    QStringList empty;
    for (const QString& uid : uids) {
        if (uid.isNull())
            continue;
        Show* show = ShowModel::Instance()->getShowByUid(uid);
        if (!show)
            continue;
        // Emptiness is tested first, so an empty show never reaches renderShow. A render that
        // returns false after a cancel is listed as failed here; a caller that wants to stay quiet
        // then asks canceledRendering() itself, as saveSelectedShowsToDisk does.
        if (isShowEmpty(show))
            empty.append(show->showName());
        else if (!active->renderShow(show, false))
            failed.append(show->showName());
    }
    message = summary(tr("Error encountered rendering "), failed, empty);
    return failed.isEmpty() && empty.isEmpty();
}

// Sends the shows one after another. A failure does not stop the rest; the names are collected and
// reported in a single box at the end.
void ConfigurationWidget::Impl::copyShowsToController(const QStringList& uids)
{
    // The request is a local object, so it lasts until the method returns and spans every transfer
    // in the loop as well as the closing message.
    const Request request(*this);
    if (!request.granted())
        return;
    Controller* active = activeController();
    if (!active || !active->isConnected()) {
        WidgetUtils::msg(tr("Please connect to a controller before copying files."));
        return;
    }
    QStringList failed;
    QStringList empty;
    for (const QString& uid : uids) {
        if (uid.isNull())
            continue;
        Show* show = ShowModel::Instance()->getShowByUid(uid);
        if (!show)
            continue;
        // Whether the user cancelled is asked only after a failed render, and a cancelled show is
        // then not reported as an error.
        if (isShowEmpty(show))
            empty.append(show->showName());
        else if (!active->renderShow(show, true) && !active->canceledRendering())
            failed.append(show->showName());
    }
    // A copy with no failed and no empty shows ends without a message.
    const QString message = summary(tr("Error encountered copying "), failed, empty);
    if (!message.isEmpty())
        WidgetUtils::msg(message);
}

void ConfigurationWidget::on_projectFilesViewContextMenu_copyRemote()
{
    d->copyShowsToController(d->getSelectedProjectShows());
}

void ConfigurationWidget::on_projectFilesViewContextMenu_copyAllRemote()
{
    d->copyShowsToController(Impl::allProjectShows());
}

namespace {
// The message is used only on failure; on success the text is fixed, whatever renderShows left in
// it.
void reportRendering(bool rendered, const QString& message)
{
    if (rendered)
        WidgetUtils::successMsg(tr("The selected files were successfully rendered!"));
    else
        WidgetUtils::errorMsg(message);
}
} // namespace

void ConfigurationWidget::on_projectFilesViewContextMenu_renderSelectedShows()
{
    QString message;
    const bool rendered = d->renderShows(d->getSelectedProjectShows(), message);
    reportRendering(rendered, message);
}

void ConfigurationWidget::on_projectFilesViewContextMenu_renderAllShows()
{
    QString message;
    const bool rendered = d->renderShows(Impl::allProjectShows(), message);
    reportRendering(rendered, message);
}

// --------------------------------------------------------- saving to disk

void ConfigurationWidget::on_projectFilesViewContextMenu_saveToDisk() { d->saveSelectedShowsToDisk(); }

// Works in stages: ask for the folder, render, look up the shows, write them and, if chosen,
// convert the written files to DMX. Each stage must succeed completely before the next begins, so
// a single empty show in the selection ends the save before a show file is written.
void ConfigurationWidget::Impl::saveSelectedShowsToDisk()
{
    Controller* active = activeController();
    if (!active)
        return;
    // Read once and used for both writing and removing DMX files, so the clean-up covers the same
    // number of ports as the conversion.
    const int portCount = int(active->portList().size());
    const QStringList uids = getSelectedProjectShows();
    if (uids.isEmpty())
        return;
    // Both are filled in by the prompt. A folder left empty means no destination was given, and
    // the save ends quietly.
    QString folder;
    bool writeDmx = false;
    active->promptUserForSaveToDiskParams(uids, folder, writeDmx);
    if (folder.isEmpty())
        return;
    QString message;
    if (!renderShows(uids, message)) {
        if (!active->canceledRendering())
            WidgetUtils::errorMsg(message);
        return;
    }
    // Stricter than renderShows, which passes over an unknown uid: here one show that can't be
    // found ends the whole save.
    QList<Show*> shows;
    for (const QString& uid : uids) {
        Show* show = ShowModel::Instance()->getShowByUid(uid);
        if (!show) {
            WidgetUtils::errorMsg(tr("Invalid show encountered."));
            return;
        }
        shows.append(show);
    }
    // Failure comes back through the flag, not the list. An empty list without the flag means
    // nothing was written and nothing went wrong, so no box is shown.
    bool failed = false;
    const QStringList written = active->writeShowsToDisk(shows, folder, failed);
    if (failed) {
        WidgetUtils::errorMsg(tr("Error writing shows to disk."));
        return;
    }
    if (written.isEmpty())
        return;
    if (writeDmx) {
        Os3ShowFileReader reader;
        // Every path from here reaches the matching finishWritingDMX, because a failed conversion
        // only leaves the loop and is dealt with after that signal.
        emit owner.startWritingDMX();
        bool converted = true;
        for (const QString& file : written) {
            // A file that can't be set is not converted, and the first failure leaves the
            // remaining files untouched.
            if (!reader.setFile(file) || !reader.writeAsDmx(portCount)) {
                converted = false;
                break;
            }
        }
        emit owner.finishWritingDMX();
        if (!converted) {
            // The half-written show's DMX files go; files replaced earlier come back.
            reader.removeDMXFiles(portCount);
            // Restoring comes after removing: in the other order the removal could take away the
            // very files just brought back.
            reader.restoreTempFiles();
            if (!reader.userCancelled())
                WidgetUtils::errorMsg(tr("Error converting shows to DMX format"));
            return;
        }
    }
    WidgetUtils::successMsg(tr("The selected files were successfully written!\n\nYou can now copy the files from "
                               "\"%1\" to your controller's memory card.")
                                .arg(folder));
}

void ConfigurationWidget::startDMXWrite() { emit startWritingDMX(); }

void ConfigurationWidget::endDMXWrite() { emit finishWritingDMX(); }

// ------------------------------------------------------ triggers and alarms

void ConfigurationWidget::Impl::deleteSelectedProjectEntries(QAbstractItemView* view, bool triggers)
{
    // Both the trigger and the alarm list use this; the flag chooses the kind of command and the
    // description. Nothing is created for an empty selection.
    const QList<QModelIndex> rows = selection(view);
    Controller* active = activeController();
    if (rows.isEmpty() || !active)
        return;
    // All delete commands are created before the macro is executed, while the indexes still match
    // the rows they were read from. Deleting inside the loop could shift the rows the later
    // indexes point to.
    auto* macro = new MacroCommand(&owner, true);
    for (const QModelIndex& index : rows) {
        if (!index.isValid())
            continue;
        Command* command = triggers ? active->createDeleteTriggerCommand(&owner, index)
                                    : active->createDeleteAlarmCommand(&owner, index);
        // The controller may give no command for a row; that row is left out and the others are
        // still deleted.
        if (command)
            macro->addCommand(command);
    }
    macro->setDescription(triggers ? tr("Delete Selected Project Triggers") : tr("Delete Selected Project Alarms"));
    macro->execute();
}

void ConfigurationWidget::on_projectTriggersContextMenu_remove()
{
    d->deleteSelectedProjectEntries(d->projectTriggersView, true);
}

void ConfigurationWidget::on_projectAlarmsContextMenu_remove()
{
    d->deleteSelectedProjectEntries(d->projectAlarmsView, false);
}

// An empty selection writes nothing. It is not taken to mean all triggers, which has its own menu
// entry.
void ConfigurationWidget::on_projectTriggersContextMenu_copySelectedRight()
{
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    const QList<QModelIndex> rows = Impl::selection(d->projectTriggersView);
    if (Controller* active = activeController(); active && !rows.isEmpty())
        active->writeTriggers(rows);
}

void ConfigurationWidget::on_projectTriggersContextMenu_copyAllRight()
{
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    if (Controller* active = activeController())
        active->writeAllTriggers();
}

void ConfigurationWidget::on_projectTriggersContextMenu_importTriggers()
{
    if (Controller* active = activeController())
        active->importTriggerFile(QString());
}

void ConfigurationWidget::on_projectTriggersContextMenu_exportTriggers()
{
    if (Controller* active = activeController())
        active->exportTriggerFile(QString());
}

void ConfigurationWidget::on_controllerTriggersContextMenu_remove()
{
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    // The controller answers an empty selection itself.
    if (Controller* active = activeController())
        active->deleteControllerTriggers(Impl::selection(d->controllerTriggersView));
}

// Takes no Request, unlike the copy in the other direction, which writes to the player.
void ConfigurationWidget::on_controllerTriggersContextMenu_copySelectedLeft()
{
    const QList<QModelIndex> rows = Impl::selection(d->controllerTriggersView);
    if (Controller* active = activeController(); active && !rows.isEmpty())
        active->copyTriggersFromController(rows);
}

void ConfigurationWidget::on_controllerTriggersContextMenu_copyAllLeft()
{
    if (Controller* active = activeController())
        active->copyAllTriggersFromController();
}

// Follows the trigger version step for step: request first, then selection, and no call for an
// empty one.
void ConfigurationWidget::on_projectAlarmsContextMenu_copySelectedRight()
{
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    const QList<QModelIndex> rows = Impl::selection(d->projectAlarmsView);
    if (Controller* active = activeController(); active && !rows.isEmpty())
        active->writeAlarms(rows);
}

void ConfigurationWidget::on_projectAlarmsContextMenu_copyAllRight()
{
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    if (Controller* active = activeController())
        active->writeAllAlarms();
}

void ConfigurationWidget::on_controllerAlarmsContextMenu_remove()
{
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    // As with triggers, an empty selection is passed on rather than dropped here.
    if (Controller* active = activeController())
        active->deleteControllerAlarms(Impl::selection(d->controllerAlarmsView));
}

void ConfigurationWidget::on_controllerAlarmsContextMenu_copySelectedLeft()
{
    const QList<QModelIndex> rows = Impl::selection(d->controllerAlarmsView);
    if (Controller* active = activeController(); active && !rows.isEmpty())
        active->copyAlarmsFromController(rows);
}

void ConfigurationWidget::on_controllerAlarmsContextMenu_copyAllLeft()
{
    if (Controller* active = activeController())
        active->copyAllAlarmsFromController();
}

// The three project lists share one signal, so a receiver has to tell them apart by the index it
// gets.
void ConfigurationWidget::on_projectTriggersView_clicked(const QModelIndex& index) { emit clicked(index); }

void ConfigurationWidget::on_projectAlarmsView_clicked(const QModelIndex& index) { emit clicked(index); }

void ConfigurationWidget::on_projectBrxConfigurationView_clicked(const QModelIndex& index) { emit clicked(index); }

void ConfigurationWidget::on_projectTriggersView_indexesMoved(const QModelIndexList&) { qDebug() << "moved triggers"; }

// ---------------------------------------------------------- configuration

void ConfigurationWidget::handle_projectConfigurationContextMenu_copyRight()
{
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    // Support is checked before the view is asked for its configuration, so a player without
    // configurations ends the slot here.
    Controller* active = activeController();
    if (!active || !active->supportsConfigurations())
        return;
    // The view may have no configuration to give, and then nothing is written.
    if (BriselConfiguration* configuration = d->projectBrxConfigurationView->configuration())
        active->writeConfiguration(configuration);
}

void ConfigurationWidget::handle_controllerConfigurationContextMenu_copyLeft()
{
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    Controller* active = activeController();
    if (active && active->supportsConfigurations())
        active->copyConfigurationFromController();
}

// ------------------------------------------------------------ player files

void ConfigurationWidget::on_controllerFilesViewContextMenu_add()
{
    // Taken before the file dialog opens and held until the copy returns, so the request also
    // covers the time the user spends choosing.
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    Controller* active = activeController();
    if (!active || !active->isConnected()) {
        WidgetUtils::msg(tr("Please connect to a controller before adding files."));
        return;
    }
    const QString file = Prompts::instance()->getOpenFileName(this, tr("Pick a file to copy to the controller"),
                                                              QStringLiteral("."), QStringLiteral("*.*"));
    if (!file.isEmpty())
        active->copyFileToController(file);
}

void ConfigurationWidget::on_controllerFilesViewContextMenu_remove()
{
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    Controller* active = activeController();
    if (!active || !active->isConnected()) {
        WidgetUtils::msg(tr("Please connect to a controller before deleting files."));
        return;
    }
    // False keeps every selected file, with or without project data.
    QStringList names = d->getSelectedControllerFiles(false);
    // Nameless entries go before the count is used, so removeFile is never called with a blank
    // name and the progress range matches the files really deleted.
    names.removeAll(QString());
    if (names.isEmpty())
        return;
    if (!WidgetUtils::yesNoQuestion(tr("Delete selected files?")))
        return;
    auto* progress = new QProgressDialog(tr("Deleting files..."), tr("Abort"), 0, int(names.size()),
                                         QApplication::activeWindow());
    progress->setObjectName(QStringLiteral("deletingFilesProgress"));
    // Window modality blocks the window behind the dialog while the loop serves events, yet leaves
    // the Abort button usable.
    progress->setWindowModality(Qt::WindowModal);
    progress->setValue(0);
    progress->show();
    // Lets the dialog appear before the first removal, which holds up the event loop until it
    // returns.
    QCoreApplication::processEvents();
    // The value is set after each removal: three files give 0, 1 and 2 out of 3. The maximum is
    // never reached, so the dialog does not reset itself and is closed below. Abort is noticed
    // only between files, and files already deleted stay deleted.
    for (int i = 0; i < names.size(); ++i) {
        active->removeFile(names.at(i));
        progress->setValue(i);
        QCoreApplication::processEvents();
        if (progress->wasCanceled())
            break;
    }
    progress->close();
    // Deleted explicitly because its parent is whichever window was active, or none, and would not
    // free it when the slot ends.
    progress->deleteLater();
}

void ConfigurationWidget::on_controllerFilesViewContextMenu_saveToDisk()
{
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    Controller* active = activeController();
    if (!active || !active->isConnected()) {
        WidgetUtils::msg(tr("Please connect to a controller before copying files."));
        return;
    }
    // Read before the folder dialog opens, so the files saved are those selected when the menu
    // entry was chosen.
    const QStringList names = d->getSelectedControllerFiles(false);
    const QString folder = WidgetUtils::browseForDirectory(tr("Please choose a destination directory"));
    if (folder.isEmpty())
        return;
    for (const QString& name : names) {
        // Built ahead of the name check only so the error text can show it; the path is not used
        // on disk until the name has passed.
        const QString target = folder + QLatin1Char('/') + name;
        if (!isPlainFileName(name)) {
            WidgetUtils::errorMsg(tr("Can't save file \"%1\".").arg(target));
            continue;
        }
        // Asked for each file separately. Declining keeps the existing file and moves on to the
        // next name.
        QFileInfo existing(target);
        if (existing.exists() && !WidgetUtils::replaceFileQuestion(this, existing))
            continue;
        // A failed copy is reported unless the user cancelled it, and the loop goes on to the next
        // file either way.
        if (!active->copyFileFromController(name, target) && !active->canceledTransfer())
            WidgetUtils::errorMsg(tr("Can't save file \"%1\".").arg(target));
    }
}

void ConfigurationWidget::on_controllerFilesViewContextMenu_extractProject()
{
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    Controller* active = activeController();
    if (!active || !active->isConnected()) {
        WidgetUtils::msg(tr("Please connect to a controller before extracting a project."));
        return;
    }
    // True limits the list to files marked as holding project data, so a selection without any
    // extracts nothing.
    const QStringList names = d->getSelectedControllerFiles(true);
    QString folder = WidgetUtils::browseForDirectory(tr("Please choose a destination directory"));
    if (folder.isEmpty())
        return;
    // Adds the separator only where it is missing, since a root folder already ends with one.
    // "C:/out" and "show1" give "C:/out/show1.proj".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString invalid = tr("Can't extract project.n\n\"%1\" does not contain valid project data.");
    for (const QString& name : names) {
        if (!isPlainFileName(name)) {
            WidgetUtils::msg(invalid.arg(name));
            continue;
        }
        // The extension is added to the whole name, so "show.bin" becomes "show.bin.proj" and
        // keeps its own extension.
        const QString target = folder + name + QStringLiteral(".proj");
        QFileInfo existing(target);
        if (existing.exists() && !WidgetUtils::replaceFileQuestion(this, existing))
            continue;
        // Each project saved gets its own message with its path; a cancelled transfer gets none.
        if (active->copyProjectFromController(name, target))
            WidgetUtils::msg(tr("Save complete.\n\nProject data was successfully saved to:\n%1").arg(target));
        else if (!active->canceledTransfer())
            WidgetUtils::msg(invalid.arg(name));
    }
}

// ----------------------------------------------------------- disk images

void ConfigurationWidget::handleSaveControllerImage()
{
    // Asks for an active controller and at least one show but not for a connection, because the
    // image goes to a folder.
    Controller* active = activeController();
    const QStringList uids = Impl::allProjectShows();
    if (!active || uids.isEmpty())
        return;
    const QString folder = active->promptUserForWriteToDiskPath();
    if (folder.isEmpty())
        return;
    // An empty show has no file: the card gets the others and the tables,
    // and the report names the show left out.
    QList<Show*> shows;
    // Holds the uids of the shows in the list above, in the same order: the uids go to
    // renderShows, the shows to writeDiskImage.
    QStringList written;
    QStringList empty;
    for (const QString& uid : uids) {
        Show* show = ShowModel::Instance()->getShowByUid(uid);
        if (!show) {
            WidgetUtils::errorMsg(tr("Invalid show encountered."));
            return;
        }
        // Empty shows must be taken out before rendering, because renderShows returns false for
        // even one of them and the image would not be written.
        if (d->isShowEmpty(show)) {
            empty.append(show->showName());
        } else {
            shows.append(show);
            written.append(uid);
        }
    }
    QString message;
    // If every show is empty this list is empty too; rendering then succeeds and the image is
    // written without shows.
    if (!d->renderShows(written, message)) {
        WidgetUtils::errorMsg(message);
        return;
    }
    if (!active->writeDiskImage(shows, folder)) {
        WidgetUtils::errorMsg(tr("Error writing controller image."));
        return;
    }
    QString report = tr("The controller image was successfully written!\n\nYou can now copy \"%1\" to your "
                        "controller's memory card.")
                         .arg(folder);
    // No failures are passed, so the lead-in is unused and only the sentence about skipped shows
    // is added.
    if (!empty.isEmpty())
        report += QStringLiteral("\n\n") + Impl::summary(QString(), {}, empty);
    WidgetUtils::successMsg(report);
}

void ConfigurationWidget::handleLoadControllerImage()
{
    Controller* active = activeController();
    if (!active)
        return;
    // An empty path ends the load without a message; after that, the box depends only on what
    // loadImage returns.
    const QString folder = active->promptUserForLoadFromDiskPath();
    if (folder.isEmpty())
        return;
    if (active->loadImage(folder))
        WidgetUtils::successMsg(tr("The controller image was successfully read!"));
    else
        WidgetUtils::errorMsg(tr("Error loading controller image."));
}

// ------------------------------------------------------- progress reports

void ConfigurationWidget::handle_controller_startReadingTriggers()
{
    // Both lists are disabled together and stay so until triggersRead or triggersWritten arrives,
    // so each start report needs an end report. The state is not counted: one end report enables
    // both lists even after two starts.
    d->projectTriggersView->setEnabled(false);
    d->controllerTriggersView->setEnabled(false);
}

void ConfigurationWidget::handle_controller_startWritingTriggers() { handle_controller_startReadingTriggers(); }

void ConfigurationWidget::handle_controller_triggersRead()
{
    d->projectTriggersView->setEnabled(true);
    d->controllerTriggersView->setEnabled(true);
}

void ConfigurationWidget::handle_controller_triggersWritten() { handle_controller_triggersRead(); }

void ConfigurationWidget::handle_controller_startWritingConfiguration()
{
    // Connect is disabled along with both configuration menus, so it can't be clicked while the
    // configuration is being written. configurationWritten enables all three again.
    d->connectButton->setEnabled(false);
    d->projectBrxConfigurationView->setMenusEnabled(false);
    d->controllerBrxConfigurationView->setMenusEnabled(false);
}

void ConfigurationWidget::handle_controller_configurationWritten()
{
    d->connectButton->setEnabled(true);
    d->projectBrxConfigurationView->setMenusEnabled(true);
    d->controllerBrxConfigurationView->setMenusEnabled(true);
}

void ConfigurationWidget::handle_controller_showsRefreshed() { d->refreshControllerFilesHint(); }

void ConfigurationWidget::Impl::refreshControllerFilesHint()
{
    // The cast gives null when the view has no model or one of another type, and the hint is then
    // hidden.
    auto* files = qobject_cast<ControllerFileListModel*>(controllerFilesView->model());
    const bool visible = activeController() && files && files->hasRowWithProjectData();
    // Icon and legend share one value, so they appear and disappear together. They show only with
    // an active controller and at least one listed file that holds project data.
    projectDataIcon->setVisible(visible);
    projectDataLegend->setVisible(visible);
}
