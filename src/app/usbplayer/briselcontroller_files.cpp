// The player's one show beside the project's shows, the shows' file names,
// and copies of files and projects to and from the player.
#include "briselcontroller_p.h"

#include "controllers/playerfilenames.h"
#include "controllers/playershowlists.h"
#include "controllers/playertables.h"
#include "devicelib/devicelib2.h"
#include "project/uniquenamegenerator.h"
#include "shows/show.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSaveFile>

using ZqDeviceLib::DeviceLib2;

namespace {
const QString PROJECT_DATA_ICON = QStringLiteral(":/misc/zqsoftware.png");
const QString EMPTY_ICON = QStringLiteral(":/misc/empty.png");
// The byte limit for downloads that only need a show's header, so that marking the list does not
// fetch whole shows.
constexpr int HeaderBytes = 60;
} // namespace

// --- The two lists -------------------------------------------------------------------

void BriselController::Impl::clearFileListModel()
{
    controllerFilesListModel->setStringList(QStringList());
    emit controller.showsRefreshed();
}

void BriselController::setProjectShows(const QList<Show*>& shows)
{
    pi->setProjectShows(shows);
}

void BriselController::Impl::setProjectShows(const QList<Show*>& shows)
{
    PlayerShowLists::fillProjectShows(*projectFilesModel, shows, &Impl::showName2FileName);
    alignProjectAndControllerFiles();
}

void BriselController::Impl::alignProjectAndControllerFiles()
{
    // Icons and flags are kept per row of the player's list, so they are set after the alignment,
    // which works on that list too.
    PlayerShowLists::align(*projectFilesModel, *controllerFilesListModel);
    refreshControllerFileIcons();
}

// Downloads the header of each listed file, one after another, and marks its row with what was
// found. The guard is a function static, so a refresh under way holds back those of every
// BriselController, not only this one.
void BriselController::Impl::refreshControllerFileIcons()
{
    // Each header download runs events: an alignment meanwhile must not
    // start a second refresh.
    static bool refreshingIcons = false;
    if (refreshingIcons)
        return;
    const QIcon projectIcon(PROJECT_DATA_ICON);
    const QIcon emptyIcon(EMPTY_ICON);
    // A copy of the names, so that the loop does not depend on m_fileListInfo staying the same
    // while the downloads run events.
    const QStringList names = m_fileListInfo.keys();
    for (const QString& name : names) {
        const int row = int(controllerFilesListModel->stringList().indexOf(name));
        // A name the list does not show has no row to mark and costs no download.
        if (row < 0)
            continue;
        refreshingIcons = true;
        const bool flag = fileHasProjectData(name);
        const QModelIndex index = controllerFilesListModel->index(row);
        controllerFilesListModel->setData(index, flag ? projectIcon : emptyIcon, Qt::DecorationRole);
        controllerFilesListModel->setData(index, int(flag), Qt::UserRole);
    }
    // Once a file was checked the guard is still up here, so a directly connected slot that aligns
    // the lists again does not download each header once more.
    emit controller.showsRefreshed();
    refreshingIcons = false;
}

// Either reply name ends the command. The limit counts bytes, not time. The callers open target
// before the call and close it afterwards.
int BriselController::Impl::download(const QString& name, QIODevice& target, int limit, bool showDialog)
{
    return command({"usb_got_file", "usb_got_file2"},
                   [&] { DeviceLib2::instance()->getFile(uid, name, &target, limit); }, 0, showDialog);
}

bool BriselController::Impl::fileHasProjectData(const QString& name)
{
    // A negative length counts as 0 before the cast, which would turn -1 into
    // 18446744073709551615. A name missing from the list gives 0 too.
    const quint64 length = quint64(qMax(0, m_fileListInfo.value(name, 0)));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const int result = download(name, buffer, HeaderBytes, false);
    buffer.close();
    // A failed download counts as no project, as an unreadable header does below: the row then
    // gets the empty icon.
    if (result != Finished)
        return false;
    show_hdr header;
    if (!Controller::readShowHeader(buffer, header)) {
        qDebug() << "fileHasProjectData name=" << name << " can't read header!";
        return false;
    }
    // The file list tells the length; the header how much the frames take.
    const bool hasProject = header.carriesProjectData(length);
    qDebug() << name << "carries project data:" << hasProject << " fileInfo.length=" << length;
    return hasProject;
}

QStringList BriselController::getShowFilenames() const
{
    QStringList names;
    for (const QString& name : pi->controllerFilesListModel->stringList()) {
        // Upper-casing the last four characters lets a lower-case extension pass; the constant
        // itself has to be four upper-case characters for this to match.
        if (name.right(4).toUpper() == PlayerFileNames::SHOW_FILE_EXTENSION)
            names.append(name);
    }
    return names;
}

// --- Names ------------------------------------------------------------------------------

QString BriselController::Impl::showName2FileName(const QString& name)
{
    return PlayerFileNames::showFileName(name);
}

QString BriselController::showName2FileName(const QString& name)
{
    return Impl::showName2FileName(name);
}

QString BriselController::getValidFileName(const QString& name)
{
    return PlayerFileNames::validFileName(name);
}

void BriselController::getValidShowName(const QString& name, const QList<QString>& existing, QString& result) const
{
    QString copy = name;
    // Stripping comes first, so that the generator compares the name in its final characters with
    // the existing ones; two names may differ only in what is stripped.
    stripInvalidShowNameCharacters(copy);
    result = UniqueNameGenerator::Instance()->getName(copy, existing, PlayerFileNames::ShowNameLimit);
}

// --- Copies -----------------------------------------------------------------------------

bool BriselController::copyFileToController(const QString& path)
{
    if (!pi->connected)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PlayerTables::warning(tr("Copy File Error"), tr("Cannot open file %1:\n%2.").arg(path, file.errorString()));
        emit status(tr("Failed to copy file to controller: %1").arg(path));
        return false;
    }
    // Only the last part of the path, made valid, names the file on the player. The transfer waits
    // for the player's reply before it returns, so the local QFile outlives its use.
    DeviceInfo info(getValidFileName(QFileInfo(path).fileName()), file);
    return transferFileToController(info);
}

bool BriselController::copyFileFromController(const QString& name, const QString& path)
{
    // Cleared even before the connection check: after a false answer the flag tells a cancelled
    // copy from a failed one, and an old cancel must not linger.
    setCanceledTransfer(false);
    if (!pi->connected)
        return false;
    emit busy(true);
    qDebug() << "BriselController::copyFileFromController" << path;
    QString localPath = path;
    const int result = pi->command({"usb_got_file", "usb_got_file2"},
                                   [&] { DeviceLib2::instance()->getFile(pi->uid, name, localPath); }, 0, true);
    if (result == Cancelled)
        setCanceledTransfer(true);
    emit busy(false);
    return result == Finished;
}

bool BriselController::copyProjectFromController(const QString& name, const QString& path)
{
    if (!pi->connected)
        return false;
    emit busy(true);
    // Each return after busy(true) goes through here, so that busy(false) follows on failure too.
    auto done = [this](bool result) {
        emit busy(false);
        return result;
    };
    // The local file is replaced only by a whole project: a failed download
    // or a file without one leaves it as it was.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const int result = pi->download(name, buffer, 0, true);
    buffer.close();
    if (result != Finished)
        return done(false);
    QByteArray project;
    QString reason;
    if (!Controller::projectFromRenderedShow(buffer.data(), project, &reason)) {
        qDebug() << "Brx: no project in" << name << reason;
        return done(false);
    }
    QSaveFile file(path);
    // QSaveFile writes beside the target and replaces it only in commit(). A short write, or -1
    // for a failed one, differs from the project's size and returns before that, and the
    // unfinished file is dropped.
    if (!file.open(QIODevice::WriteOnly) || file.write(project) != project.size() || !file.commit())
        return done(false);
    return done(true);
}
