// The player's file list beside the project's shows, the files' names, and
// what the rest of the controller asks about the player's files.
#include "os3controller_p.h"

#include "controllers/playershowlists.h"
#include "controllers/playertables.h"
#include "player3/os3file.h"
#include "project/uniquenamegenerator.h"
#include "shows/show.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QListView>
#include <QLocale>
#include <QStyle>

#include <algorithm>

using ZqDeviceLib::COs3USBInterface;
using ZqDeviceLib::Os3USB_FileInfo;

namespace {
// Kept as paths rather than icons: a static QIcon would be built before the QApplication exists,
// so refreshControllerFileIcons makes the icons when it runs.
const QString PROJECT_DATA_ICON = QStringLiteral(":/misc/zqsoftware.png");
const QString EMPTY_ICON = QStringLiteral(":/misc/empty.png");
} // namespace

// --- The two lists -----------------------------------------------------------

void Os3Controller::Impl::reloadFileListModel()
{
    // Without an open link the shown list stays as it was. Emptying it is left to
    // clearFileListModel.
    if (!linked())
        return;
    const Operation operation(*this);
    // The exchange can end with the connection dropped and link reset. This second reference keeps
    // the object alive so that lost() can still be asked.
    const std::shared_ptr<Os3Link> held = link;
    std::vector<Os3USB_FileInfo> entries;
    const int code = call([&entries](COs3USBInterface& player) { return player.ls(RootDirectory, entries); });
    if (code != COs3USBInterface::Success) {
        qDebug() << "Os3: listing the player's files failed, code" << code;
        // A lost player is told once, when its loss is.
        if (!held->lost())
            PlayerTables::warning(QStringLiteral("error"), fileListFailure(code));
        // A failed listing empties the list, so names from an earlier listing are not shown as
        // current.
        controllerFilesListModel->setStringList(QStringList());
        alignProjectAndControllerFiles();
        return;
    }
    QStringList names;
    for (const Os3USB_FileInfo& entry : entries) {
        const QString name = fromLinkName(entry.name);
        if (!PlayerFileNames::isSystemFile(name))
            names.append(name);
    }
    // QString orders by character code, so capitals come before small letters: "B" sorts ahead of
    // "a".
    std::sort(names.begin(), names.end());
    controllerFilesListModel->setStringList(names);
    alignProjectAndControllerFiles();
}

QString Os3Controller::Impl::fileListFailure(int code)
{
    return tr("The list of the player's files could not be read: %1. Disconnect, check the player's cable and "
              "power, then connect again.")
        .arg(playerFault(code));
}

// Works on the model alone and needs no link. The signal lets listeners read the emptied list.
void Os3Controller::Impl::clearFileListModel()
{
    controllerFilesListModel->setStringList(QStringList());
    emit controller.showsRefreshed();
}

void Os3Controller::setProjectShows(const QList<Show*>& shows)
{
    d->setProjectShows(shows);
}

void Os3Controller::Impl::setProjectShows(const QList<Show*>& shows)
{
    // Show names go through the player's file name rule first, so both lists hold names of the
    // same form when they are aligned.
    PlayerShowLists::fillProjectShows(*projectFilesListModel, shows, &Impl::showName2FileName);
    alignProjectAndControllerFiles();
}

// Without a link the lists are still aligned, but the icon step returns early and showsRefreshed
// is not emitted.
void Os3Controller::Impl::alignProjectAndControllerFiles()
{
    PlayerShowLists::align(*projectFilesListModel, *controllerFilesListModel);
    refreshControllerFileIcons();
}

void Os3Controller::Impl::refreshControllerFileIcons()
{
    if (!linked())
        return;
    const Operation operation(*this);
    const std::shared_ptr<Os3Link> held = link;
    // The directory is listed again because the model keeps only names, while the damage check
    // needs each file's size.
    std::vector<Os3USB_FileInfo> entries;
    const int code = call([&entries](COs3USBInterface& player) { return player.ls(RootDirectory, entries); });
    if (code != COs3USBInterface::Success) {
        if (!held->lost())
            PlayerTables::warning(QStringLiteral("error"), fileListFailure(code));
        return;
    }
    const QIcon projectIcon(PROJECT_DATA_ICON);
    const QIcon emptyIcon(EMPTY_ICON);
    const QIcon damagedIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // Read after aligning, so the row found for a name is its current one. A listed file missing
    // from the model gives -1 and is skipped.
    const QStringList rows = controllerFilesListModel->stringList();
    // Rebuilt from nothing once the listing has succeeded, so a show since copied whole loses its
    // mark. A failed listing returns earlier and keeps the old marks.
    damagedFiles.clear();
    for (const Os3USB_FileInfo& entry : entries) {
        const QString name = fromLinkName(entry.name);
        if (PlayerFileNames::isSystemFile(name))
            continue;
        const int row = int(rows.indexOf(name));
        if (row < 0)
            continue;
        QString damage;
        const bool flag = fileHasProjectData(entry, &damage);
        if (!damage.isEmpty())
            damagedFiles.insert(name, damage);
        const QModelIndex index = controllerFilesListModel->index(row);
        // Damage outranks project data: a file with both gets the warning icon, while its flag is
        // still stored below.
        controllerFilesListModel->setData(index, !damage.isEmpty() ? damagedIcon : flag ? projectIcon : emptyIcon,
                                          Qt::DecorationRole);
        controllerFilesListModel->setData(index, int(flag), Qt::UserRole);
        // An empty text is written too, which removes the tooltip of a file that is no longer
        // damaged.
        controllerFilesListModel->setData(index, damage, Qt::ToolTipRole);
    }
    // Emitted after damagedFiles is filled, so a listener that calls getShowFilenames gets the new
    // result.
    emit controller.showsRefreshed();
}

bool Os3Controller::Impl::fileHasProjectData(const Os3USB_FileInfo& entry, QString* damage)
{
    // The listed length is the file's size; the header says how much of it
    // the frames take.
    const QString name = fromLinkName(entry.name);
    Os3File file(link, name, RootDirectory);
    file.setListedSize(entry.size);
    // Unbuffered keeps QIODevice from reading ahead, so just the header is asked of the player and
    // not a whole buffer for each file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qDebug() << "fileHasProjectData name=" << name << " can't read header!";
        return false;
    }
    const QByteArray bytes = file.read(show_hdr::Size);
    file.close();
    // fromBytes gets a bare pointer without a length, so a short read must stop here. As with a
    // failed open, damage stays untouched and the file is not marked incomplete.
    if (bytes.size() < show_hdr::Size)
        return false;
    const show_hdr header = show_hdr::fromBytes(bytes.constData());
    // A show the player holds only in part (a download that broke off) must
    // never pass for a whole one: its header states more frames than follow.
    const bool showFile = name.right(4).compare(SHOW_FILE_EXTENSION, Qt::CaseInsensitive) == 0;
    const quint64 needed = quint64(show_hdr::Size) + header.frameBytes();
    // Only a file with the show extension and the right magic is judged. If header and frames need
    // 1000 bytes, a listed size of 999 is incomplete, while 1000 or more passes.
    if (damage && showFile && header.magic == show_hdr::Magic && quint64(entry.size) < needed) {
        const QLocale locale;
        *damage = tr("Incomplete: the player holds %1 of the %2 bytes this show needs. Copy the show again.")
                      .arg(locale.toString(entry.size), locale.toString(needed));
    }
    const bool hasProject = header.carriesProjectData(entry.size);
    qDebug() << name << "carries project data:" << hasProject << " fileInfo.length=" << entry.size;
    return hasProject;
}

// Answers from the model and the marks of the last refresh, without asking the player.
QStringList Os3Controller::getShowFilenames() const
{
    QStringList names;
    // A show the player holds only in part is no show to offer.
    for (const QString& name : d->controllerFilesListModel->stringList()) {
        // Only the name is upper-cased, so the extension constant must itself be in capitals to
        // match.
        if (name.right(4).toUpper() == Impl::SHOW_FILE_EXTENSION && !d->damagedFiles.contains(name))
            names.append(name);
    }
    return names;
}

// False means no link, a failed listing or no such file, and length is written only on true. Case
// is ignored, so "demo" finds "DEMO", and system files are not filtered out.
bool Os3Controller::fileExists(const QString& name, unsigned long& length)
{
    if (!d->linked())
        return false;
    const Impl::Operation operation(*d);
    std::vector<Os3USB_FileInfo> entries;
    const int code =
        d->call([&entries](COs3USBInterface& player) { return player.ls(Impl::RootDirectory, entries); });
    if (code != COs3USBInterface::Success) {
        qDebug() << "Os3: listing the player's files failed, code" << code;
        d->reportError(d->fileListFailure(code));
        return false;
    }
    for (const Os3USB_FileInfo& entry : entries) {
        const QString listed = Impl::fromLinkName(entry.name);
        qDebug() << listed;
        if (listed.compare(name, Qt::CaseInsensitive) == 0) {
            length = entry.size;
            return true;
        }
    }
    return false;
}

bool Os3Controller::removeFile(const QString& name)
{
    // With no open link this returns true and does nothing. The null test must come before lost()
    // is asked below.
    if (!d->link || !d->linkOpen)
        return true;
    // A player lost keeps the file.
    if (d->link->lost())
        return false;
    const Impl::Operation operation(*d);
    qDebug() << "Os3Controller::removeFile dirfd=" << Impl::RootDirectory << name;
    // Held in a local so that the pointer from constData stays valid throughout the exchange.
    const QByteArray linkName = Impl::toLinkName(name);
    if (d->call([&linkName](COs3USBInterface& player) {
            return player.rm(Impl::RootDirectory, linkName.constData());
        })
        != COs3USBInterface::Success)
        return false;
    // Lists the player anew, which also realigns both lists and renews the damage marks. A failure
    // there does not change the result, as the file is already gone.
    d->reloadFileListModel();
    return true;
}

// The view shows the controller's own model without owning it, so later reloads appear without
// another call.
void Os3Controller::assignControllerFilesModelToView(QListView* view)
{
    if (view)
        view->setModel(d->controllerFilesListModel);
}

void Os3Controller::assignProjectFilesModelToView(QListView* view)
{
    if (view)
        view->setModel(d->projectFilesListModel);
}

// --- Names -------------------------------------------------------------------

QString Os3Controller::Impl::showName2FileName(const QString& name)
{
    return PlayerFileNames::showFileName(name);
}

// Uses the same rule as the project's list, so the result can be compared with its entries.
QString Os3Controller::showName2FileName(const QString& name)
{
    return Impl::showName2FileName(name);
}

QString Os3Controller::getValidFileName(const QString& name)
{
    return PlayerFileNames::validFileName(name);
}

void Os3Controller::getValidShowName(const QString& name, const QList<QString>& existing, QString& result) const
{
    QString copy = name;
    // Stripping comes before the search for a unique name. Done afterwards, it could turn a unique
    // name back into one already in existing.
    stripInvalidShowNameCharacters(copy);
    result = UniqueNameGenerator::Instance()->getName(copy, existing, PlayerFileNames::ShowNameLimit);
}
