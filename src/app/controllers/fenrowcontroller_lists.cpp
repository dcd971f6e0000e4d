// The two show-file lists of the configuration page: the project's shows
// under their controller file names, and the controller's own files, aligned
// row by row.
#include "fenrowcontroller_p.h"

#include "shows/show.h"
#include "devicelib/filetransferobject.h"

#include <QIcon>
#include <QListView>
#include <QRegularExpression>


namespace {
// Holds the show's uid on the rows of projectFilesModel. A row that is only padding has no value
// under this role.
constexpr int ShowUidRole = Qt::UserRole + 1;
const QString PROJECT_DATA_ICON = QStringLiteral(":/misc/zqsoftware.png");
const QString EMPTY_ICON = QStringLiteral(":/misc/empty.png");
const QString LISTING_FILE = QStringLiteral("FILELIST.DIR");
// Names with this ending go to deviceFileNames and stay out of m_fileListInfo, so they get no row
// in the controller list.
const QString MARKER_EXTENSION = QStringLiteral(".OS3");
} // namespace

// Sorts the reported entries into the two stores that reloadFileListModel empties beforehand. It
// only adds, so several reports for one listing build up. A repeated name overwrites its number in
// the map but is appended again to deviceFileNames.
void FenrowController::handleFileListInfo(quint32 uid, const QStringList& fileList)
{
    if (uid != d->devLibUID)
        return;
    for (const QString& entry : fileList) {
        if (entry.isEmpty())
            continue;
        // An entry must have exactly two fields: "A,120" gives the name A and the number 120,
        // while "A" or "A,1,2" is skipped. A second field that is not a number is stored as 0.
        const QStringList parts = entry.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (parts.size() != 2)
            continue;
        const QString& name = parts.first();
        if (name == LISTING_FILE)
            continue;
        if (name.endsWith(MARKER_EXTENSION, Qt::CaseSensitive))
            d->deviceFileNames.append(name);
        else
            d->m_fileListInfo.insert(name, parts.at(1).toInt());
    }
}

// Runs the listing command and, once it has finished, rebuilds the controller rows from what
// handleFileListInfo collected meanwhile. If it fails, the model keeps its old rows although both
// stores were already emptied.
bool FenrowController::Impl::reloadFileListModel()
{
    // Both stores are emptied before the command starts, as handleFileListInfo never removes a
    // name: a file deleted on the device would otherwise stay listed.
    m_fileListInfo.clear();
    deviceFileNames.clear();
    ZqDeviceLib::FileTransferObject* object = transfer();
    const int id = object ? object->getFileListing() : -1;
    if (waitForCommandToFinish(id, 0, false) == Finished) {
        // QMap returns its keys in ascending order, which the row-by-row merge in
        // alignProjectAndControllerFiles depends on.
        controllerFilesListModel->setStringList(m_fileListInfo.keys());
        alignProjectAndControllerFiles();
        return true;
    }
    messageBox(QMessageBox::Critical, tr("Directory List Error"),
               tr("The directory list could not be read from the controller.  If any other Kestova ZRT devices are "
                  "connected to this unit and are set to Master mode, set them to Slave mode and reconnect.  If "
                  "this device is playing a show, stop the show and reconnect."));
    return false;
}

// Empties the visible controller rows only; m_fileListInfo and deviceFileNames keep their
// contents. The signal is emitted here because the alignment, which ends by emitting it, is not
// run.
void FenrowController::Impl::clearFileListModel()
{
    controllerFilesListModel->setStringList(QStringList());
    emit owner->showsRefreshed();
}

void FenrowController::setProjectShows(const QList<Show*>& shows)
{
    d->setProjectShows(shows);
}

// Rebuilds the project side from the given shows, skipping null entries, and then lines it up with
// the controller rows present at that moment.
void FenrowController::Impl::setProjectShows(const QList<Show*>& shows)
{
    projectFilesModel->clear();
    for (Show* show : shows) {
        if (!show)
            continue;
        auto* item = new QStandardItem(showName2FileName(show->showName()));
        item->setData(show->uid(), ShowUidRole);
        projectFilesModel->appendRow(item);
    }
    // The merge walks both sides in step and needs ascending names here too.
    projectFilesModel->sort(0, Qt::AscendingOrder);
    alignProjectAndControllerFiles();
}

// Can be run again at any time: blank rows from an earlier alignment are dropped first, then both
// lists are merged, padded to equal length and written back to their models.
void FenrowController::Impl::alignProjectAndControllerFiles()
{
    // Working copies: the project side's texts and show uids, the controller
    // side's names. A blank entry is a row the other side fills.
    struct Row
    {
        QString text;
        QVariant uid;
    };
    // Texts and uids are copied out because clearing projectFilesModel below destroys its items.
    QList<Row> project;
    const QList<QStandardItem*> found =
        projectFilesModel->findItems(QStringLiteral(".*"), Qt::MatchRegularExpression, 0);
    for (QStandardItem* item : found) {
        if (!item->text().isEmpty())
            project.append({item->text(), item->data(ShowUidRole)});
    }
    QStringList controller;
    for (const QString& name : controllerFilesListModel->stringList()) {
        if (!name.isEmpty())
            controller.append(name);
    }

    // Example: project A, C against controller B, C. Row 0 has A before B, so the controller gets
    // a blank; row 1 has C after B, so the project gets one; row 2 matches. The result is A and
    // blank, blank and B, C and C. left and right refer into the lists, so nothing may read them
    // after an insert.
    for (int i = 0; i < project.size() && i < controller.size(); ++i) {
        const QString& left = project.at(i).text;
        const QString& right = controller.at(i);
        if (left.isEmpty() || right.isEmpty() || left == right)
            continue;
        // The side whose name sorts later waits a row for the other.
        if (left > right)
            project.insert(i, Row());
        else
            controller.insert(i, QString());
    }
    // The merge stops at the end of the shorter list, so at most one of these two loops adds rows:
    // A against A, D gives the project one blank at the end.
    while (project.size() < controller.size())
        project.append(Row());
    while (controller.size() < project.size())
        controller.append(QString());

    projectFilesModel->clear();
    for (const Row& row : std::as_const(project)) {
        auto* item = new QStandardItem(row.text);
        // Padding rows carry an invalid QVariant, so their uid role stays unset and they can be
        // told from real shows.
        if (row.uid.isValid())
            item->setData(row.uid, ShowUidRole);
        projectFilesModel->appendRow(item);
    }
    controllerFilesListModel->setStringList(controller);
    // Icons are placed by row number, so this has to follow the final setStringList.
    refreshControllerFileIcons();
}

// Goes through the device's listing rather than the rows, so blank rows are never touched.
// showsRefreshed is emitted even when no row received an icon.
void FenrowController::Impl::refreshControllerFileIcons()
{
    const QIcon projectIcon(PROJECT_DATA_ICON);
    const QIcon emptyIcon(EMPTY_ICON);
    const QStringList rows = controllerFilesListModel->stringList();
    for (auto it = m_fileListInfo.constBegin(); it != m_fileListInfo.constEnd(); ++it) {
        const QString& name = it.key();
        if (PlayerFileNames::isSystemFile(name))
            continue;
        const int row = rows.indexOf(name);
        // A listed name can lack a row: after clearFileListModel the map still holds its names
        // while the model is empty.
        if (row < 0)
            continue;
        const bool flag = fileHasProjectData(name);
        const QModelIndex index = controllerFilesListModel->index(row);
        controllerFilesListModel->setData(index, flag ? projectIcon : emptyIcon, Qt::DecorationRole);
        // Stores the same answer as 1 or 0 beside the icon, so it can be read without comparing
        // icons.
        controllerFilesListModel->setData(index, int(flag), Qt::UserRole);
    }
    emit owner->showsRefreshed();
}

// A show file counts as having project data when its marker file was in the same listing. Both
// tests respect case, and the answer is only as recent as the last filling of deviceFileNames.
bool FenrowController::Impl::fileHasProjectData(const QString& name) const
{
    if (!name.endsWith(SHOW_FILE_EXTENSION, Qt::CaseSensitive))
        return false;
    return deviceFileNames.contains(markerName(name), Qt::CaseSensitive);
}

// Reads the visible rows, not m_fileListInfo, so it returns nothing after clearFileListModel. The
// ending is compared in upper case, so a lower-case one is accepted here though fileHasProjectData
// refuses it.
QStringList FenrowController::getShowFilenames() const
{
    QStringList names;
    for (const QString& name : d->controllerFilesListModel->stringList()) {
        if (name.right(4).toUpper() == Impl::SHOW_FILE_EXTENSION)
            names.append(name);
    }
    return names;
}

// The view shares the live model and does not take ownership of it, so later reloads show up
// without assigning it again.
void FenrowController::assignControllerFilesModelToView(QListView* view)
{
    if (view)
        view->setModel(d->controllerFilesListModel);
}

void FenrowController::assignProjectFilesModelToView(QListView* view)
{
    if (view)
        view->setModel(d->projectFilesModel);
}
