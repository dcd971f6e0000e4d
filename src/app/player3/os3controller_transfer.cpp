// Whole files between the computer and the player: rendered shows going
// down after the free-space check, player files and the projects stored in
// show files coming back.
#include "os3controller_p.h"

#include "controllers/playertables.h"
#include "player3/os3file.h"
#include "shell/widgetutils.h"
#include "zqcommon/keepawake.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>

#include <limits>
#include <memory>

using ZqDeviceLib::COs3USBInterface;

namespace {
// The most bytes moved in one step, and so also how often progress and Cancel are handled. A file
// of 10000 bytes goes as 4096, 4096 and 1808.
constexpr qint64 Chunk = 4096;
// Activity is reported this often while a transfer runs; copies from the
// player report more often.
constexpr int KeepAwakeMs = 50000;
constexpr int CopyBackKeepAwakeMs = 5000;

// A progress over bytes: a bar counts in ints, so sizes past them count in KiB.
class ByteProgress
{
public:
    // The shift is chosen once from the total. 3 GiB is 3221225472, more than an int holds, so the
    // shift is 10 and the bar runs to 3145728. m_shift must stay declared before m_dialog, because
    // members are initialized in declaration order and the dialog's maximum already uses it.
    ByteProgress(const QString& label, qint64 total)
        : m_shift(total > std::numeric_limits<int>::max() ? 10 : 0),
          m_dialog(PlayerTables::progressDialog(label, int(total >> m_shift)))
    {
    }
    void setValue(qint64 bytes) { m_dialog->setValue(int(bytes >> m_shift)); }
    QProgressDialog* dialog() const { return m_dialog.get(); }
    // Uses the shift picked by the constructor; a new maximum does not choose another unit.
    void setMaximum(qint64 bytes) { m_dialog->setMaximum(int(bytes >> m_shift)); }
    bool canceled() const { return m_dialog->wasCanceled(); }

private:
    int m_shift;
    std::unique_ptr<QProgressDialog> m_dialog;
};
} // namespace

quint64 Os3Controller::Impl::freeSpace()
{
    // Bits 16 to 23 and the lowest 8 bits of the version decide which query is used. 0x010040
    // gives 1 and 64 and takes the extended one; 0x01003F gives 63 and takes the older one.
    const quint32 major = (firmwareVersion >> 16) & 0xFF;
    const quint32 patch = firmwareVersion & 0xFF;
    if (major != 0 && patch >= 64) {
        ZqDeviceLib::Os3USB_MemoryExInfo info;
        // A failed query counts as no free space, so it can never allow a write. Callers have to
        // ask whether the link was lost before they call the player full.
        if (call([&info](COs3USBInterface& player) { return player.getMemoryExInfo(&info); })
            != COs3USBInterface::Success)
            return 0;
        // The cast on the first factor makes the whole product 64 bits wide. 64 sectors of 512
        // bytes in 200000 free clusters are 6553600000 bytes, more than 32 bits can hold.
        return quint64(info.sectorsPerCluster) * info.sectorSize * info.freeClusters;
    }
    ZqDeviceLib::Os3USB_MemoryInfo info;
    if (call([&info](COs3USBInterface& player) { return player.getMemoryInfo(&info); }) != COs3USBInterface::Success)
        return 0;
    // A player claiming more used than it holds has nothing free.
    return info.total > info.used ? info.total - info.used : 0;
}

// Returns null when the player does not list the name. Otherwise the listed length goes both to
// the caller and into the file object, whose size() then answers from it. The file is returned
// unopened.
std::unique_ptr<Os3File> Os3Controller::Impl::playerFile(const QString& name, unsigned long& length)
{
    if (!controller.fileExists(name, length))
        return nullptr;
    auto file = std::make_unique<Os3File>(link, name, RootDirectory);
    file->setListedSize(qint64(length));
    return file;
}

// --- Down to the player --------------------------------------------------------

bool Os3Controller::transferFileToController(Controller::DeviceInfo& info)
{
    if (!d->linked())
        return false;
    const Impl::Operation operation(*d);
    // A copy of the shared pointer keeps this link alive for the whole method. Events run during
    // the transfer, and lost() must still be answerable on the same link afterwards.
    const std::shared_ptr<Os3Link> link = d->link;
    const QString name = info.name();
    unsigned long listed = 0;
    const bool replacing = fileExists(name, listed);
    // With the link gone, a "not found" from fileExists means nothing, so this comes before the
    // answer is used.
    if (link->lost())
        return false;
    if (replacing) {
        PromptRequest question;
        question.icon = QMessageBox::Question;
        question.title = tr("File exists");
        question.text = tr("%1 already exists. Do you want to replace it?").arg(name);
        question.buttons = QMessageBox::Yes | QMessageBox::No;
        question.defaultButton = QMessageBox::Yes;
        question.parent = QApplication::activeWindow();
        if (Prompts::instance()->messageBox(question).button != QMessageBox::Yes)
            return false;
        QCoreApplication::processEvents();
    }

    QIODevice& device = info.device();
    // Back to the start, so that bytesAvailable() counts the whole file and not only a rest.
    device.reset();
    const qint64 size = device.bytesAvailable();
    // Checked before anything is deleted: the copy being replaced frees its space.
    const quint64 available = d->freeSpace() + (replacing ? quint64(listed) : 0);
    // freeSpace() gives 0 on a lost link, which would otherwise be reported as a full player.
    if (link->lost())
        return false;
    if (quint64(size) > available) {
        qDebug() << "File:" << size << "  Available:" << available;
        PlayerTables::warning(tr("Controller Full"),
                              tr("Unable to write the show %1 because the controller disk is full.").arg(name));
        emit finishDownloading();
        return false;
    }
    if (replacing && !removeFile(name)) {
        if (!link->lost())
            reportFailure(tr("Can't overwrite existing file"));
        return false;
    }

    Os3File file(link, name, Impl::RootDirectory);
    if (!file.open(QIODevice::WriteOnly)) {
        if (!link->lost()) {
            PlayerTables::warning(tr("Save Error"),
                                  tr("Cannot write file %1:\n%2.").arg(name, Impl::playerFaultSentence(file.playerError())));
            reportFailure(tr("Failed to save data file: %1").arg(name));
        } else if (replacing) {
            // The old copy is gone by now and the new one was not opened. The note is left in
            // lostDetail for the report of the loss, and no second box is shown.
            d->lostDetail = tr("The old copy of %1 was already deleted from it.").arg(name);
        }
        emit finishDownloading();
        return false;
    }

    ByteProgress progress(tr("Writing \"%1\" to controller...").arg(name), size);
    emit startDownloading();
    ZqCommonUtils::KeepAwakePacer keepAwake(KeepAwakeMs);
    qint64 sent = 0;
    bool failed = false;
    QString failure;
    {
        // The braces end the watch once the bytes are sent. The listing and the size check below
        // run without it.
        const Impl::AbortWatch watch(*d, progress.dialog());
        while (device.bytesAvailable() > 0) {
            keepAwake.poke();
            const QByteArray chunk = device.read(qMin(device.bytesAvailable(), Chunk));
            if (chunk.isEmpty()) {
                qDebug() << "Os3: cannot read" << device.errorString();
                failed = true;
            } else {
                const qint64 written = file.write(chunk);
                // Os3File gives 0 for a block it could not write even after its retries, so a
                // short count is final here. A negative count is shown as 0 in the message.
                if (written < chunk.size()) {
                    qDebug() << "Bug: Os3Controller::transferFileToController() tried to write" << chunk.size()
                             << "bytes but only wrote" << written;
                    failure = tr("Tried to write %1 bytes, but only wrote %2 bytes. Please disconnect from the "
                                 "Ostrel3 and try again.")
                                  .arg(chunk.size())
                                  .arg(qMax<qint64>(written, 0));
                    failed = true;
                }
            }
            // This counts bytes read from the source, not bytes confirmed by the player. A block
            // that failed is included, but that case leaves the method just below.
            sent += chunk.size();
            progress.setValue(sent);
            QCoreApplication::processEvents();
            // Failure and cancel share one way out. A cancel seen after the last block also
            // removes the file, even though all its bytes were sent.
            if (failed || progress.canceled()) {
                // The part written goes again; what cannot go is named.
                file.close();
                const bool removed = removeFile(name);
                emit finishDownloading();
                const QString left = tr("The incomplete file %1 is still on the player: delete it, or copy the "
                                        "show again.")
                                         .arg(name);
                // A lost player's box says it; otherwise one box says
                // what failed and what stayed behind.
                if (link->lost()) {
                    d->lostDetail = left;
                } else {
                    // A cancel leaves failure empty. If the partial file could be removed as well,
                    // the text stays empty and no box appears.
                    QString text = failure;
                    if (!removed)
                        text = text.isEmpty() ? left : text + QLatin1Char('\n') + left;
                    if (!text.isEmpty())
                        PlayerTables::warning(tr("Write Error"), text);
                }
                return false;
            }
        }
        file.close();
    }
    emit finishDownloading();
    d->reloadFileListModel();
    unsigned long stored = 0;
    // Asked of the player again, since accepted writes alone do not show what it now lists. If the
    // link is lost here the result is unknown, which is a different message from a failed write.
    const bool found = fileExists(name, stored);
    if (link->lost()) {
        d->lostDetail = tr("Whether %1 reached it whole is not known.").arg(name);
        return false;
    }
    // What the player holds must be what was checked against its free space.
    if (!found || qint64(stored) != size || sent != size) {
        if (found)
            removeFile(name);
        PlayerTables::warning(tr("Write Error"),
                              tr("Unable to write the file %1. Please disconnect from the Ostrel3 and try again.")
                                  .arg(name));
        return false;
    }
    // The player's free space changed with it.
    emit infoChanged(d->connectionSummary());
    return true;
}

bool Os3Controller::copyFileToController(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PlayerTables::warning(tr("Copy File Error"), tr("Cannot open file %1:\n%2.").arg(path, file.errorString()));
        reportFailure(tr("Failed to copy file to controller: %1").arg(path));
        return false;
    }
    // The name on the player is made from the file name alone, without its folder. DeviceInfo
    // works on the local file, which must stay open until the transfer returns.
    DeviceInfo info(getValidFileName(QFileInfo(path).fileName()), file);
    return transferFileToController(info);
}

// --- Back from the player ------------------------------------------------------

bool Os3Controller::transferFileFromController(Controller::DeviceInfo& info)
{
    // Cleared before the first return, so that an early failure is not taken for a cancel left
    // over from the transfer before.
    setCanceledTransfer(false);
    if (!d->linked())
        return false;
    const Impl::Operation operation(*d);
    const QString name = info.name();
    unsigned long length = 0;
    const std::unique_ptr<Os3File> found = d->playerFile(name, length);
    if (!found)
        return false;
    Os3File& file = *found;
    // Unbuffered, so QIODevice keeps no read-ahead of its own and each block asked for below goes
    // to the player as it is.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (!d->link || !d->link->lost()) {
            PlayerTables::warning(tr("Save Error"),
                                  tr("Cannot read file %1:\n%2.").arg(name, Impl::playerFaultSentence(file.playerError())));
            reportFailure(tr("Failed to save file: %1").arg(name));
        }
        return false;
    }

    QIODevice& device = info.device();
    device.reset();
    ByteProgress progress(tr("Transferring file from controller..."), qint64(length));
    const Impl::AbortWatch watch(*d, progress.dialog());
    ZqCommonUtils::KeepAwakePacer keepAwake(CopyBackKeepAwakeMs);
    qint64 remaining = qint64(length);
    qint64 done = 0;
    while (remaining > 0) {
        keepAwake.poke();
        const QByteArray chunk = file.read(qMin(remaining, Chunk));
        // An empty read before the listed length is reached ends the copy as a failure. It counts
        // as a cancel only if the dialog says so.
        if (chunk.isEmpty()) {
            setCanceledTransfer(progress.canceled());
            return false;
        }
        // A local write that fails ends the copy: the caller keeps its old file.
        if (device.write(chunk) != chunk.size()) {
            qDebug() << "Os3: cannot write the copy of" << name << ":" << device.errorString();
            return false;
        }
        remaining -= chunk.size();
        done += chunk.size();
        progress.setValue(done);
        QCoreApplication::processEvents();
        if (progress.canceled()) {
            setCanceledTransfer(true);
            return false;
        }
    }
    return true;
}

bool Os3Controller::copyFileFromController(const QString& name, const QString& path)
{
    // The old file stays until the copy is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        PlayerTables::warning(tr("Copy File Error"), tr("Cannot open file %1\n(error= %2)").arg(path, file.errorString()));
        reportFailure(tr("Failed to copy file from controller: %1").arg(name));
        return false;
    }
    DeviceInfo info(name, file);
    if (!transferFileFromController(info))
        return false;
    if (!file.commit()) {
        qDebug() << "Os3: cannot write" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

bool Os3Controller::transferProjectFromController(Controller::DeviceInfo& info)
{
    setCanceledTransfer(false);
    if (!d->linked())
        return false;
    const Impl::Operation operation(*d);
    // The size is not known until the header has been read, so the bar starts at 0 and gets its
    // maximum later.
    ByteProgress progress(tr("Transferring project from controller..."), 0);
    const Impl::AbortWatch watch(*d, progress.dialog());
    const QString name = info.name();
    unsigned long length = 0;
    const std::unique_ptr<Os3File> found = d->playerFile(name, length);
    if (!found || !found->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    Os3File& file = *found;

    // The player states where its project starts: checked against the file
    // before a byte of it is read, and its size before it is inflated.
    const QByteArray header = file.reset() ? file.read(show_hdr::Size) : QByteArray();
    quint64 offset = 0;
    QString why;
    // The order of these tests matters. The difference of length and offset is unsigned, so it is
    // only meaningful once projectOffset has accepted the offset. A length of 1000 and an offset
    // of 400 leave 600 bytes to read.
    if (!Controller::projectOffset(header, length, offset, &why)
        || !Controller::projectSectionFits(quint64(length) - offset) || !file.seek(qint64(offset))) {
        qDebug() << "Os3: no project in" << name << ":" << why;
        return false;
    }
    const qint64 total = qint64(quint64(length) - offset);
    progress.setMaximum(total);
    ZqCommonUtils::KeepAwakePacer keepAwake(KeepAwakeMs);
    QByteArray compressed;
    while (compressed.size() < total) {
        keepAwake.poke();
        const QByteArray chunk = file.read(qMin(total - compressed.size(), Chunk));
        // Stopping short is not reported here. The size comparison after the loop turns it into a
        // failure.
        if (chunk.isEmpty())
            break;
        compressed.append(chunk);
        progress.setValue(compressed.size());
        QCoreApplication::processEvents();
        if (progress.canceled()) {
            setCanceledTransfer(true);
            return false;
        }
    }
    QByteArray project;
    // The length is compared first, so a partly read project is never inflated. Nothing has been
    // written to the target device up to this point.
    if (compressed.size() != total || !Controller::inflateProject(compressed, project, &why)) {
        qDebug() << "Os3: no project in" << name << ":" << why;
        return false;
    }
    QIODevice& device = info.device();
    device.reset();
    if (device.write(project) != project.size()) {
        qDebug() << "Os3: cannot write the project of" << name << ":" << device.errorString();
        return false;
    }
    return true;
}

bool Os3Controller::copyProjectFromController(const QString& name, const QString& path)
{
    StWaitCursor wait;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    DeviceInfo info(name, file);
    // commit() is reached only after a complete transfer; otherwise the file at path stays as it
    // was.
    return transferProjectFromController(info) && file.commit();
}
