// Rendered show files: the render loop every device controller shares, the
// file's place, and the project data stored behind the frames.
#include "controller.h"

#include "project/project.h"
#include "shell/preferences.h"
#include "shell/widgetutils.h"
#include "shows/show.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileDevice>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <memory>

namespace {
// qCompress puts the inflated size in front, big-endian.
constexpr int CompressedSizeBytes = 4;
// No project comes near this; a larger stated size is a damaged or foreign file.
constexpr quint32 MaxProjectSize = 256u * 1024u * 1024u;
// The frame loop hands control to the event loop this often.
constexpr long long EventFrames = 100;
constexpr qint64 CopyChunk = 1 << 20;

// The path behind a device, when it is a file.
QString filePathOf(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file ? file->fileName() : QString();
}

// Replaces the device's content with its first keep bytes followed by tail.
// A file is rewritten through a save file and opened again on the new one,
// so a failure at any point leaves the old file as it was; other devices
// (memory buffers) are rewritten in place. True when all of it was written;
// the device is then open for reading and writing.
bool replaceContent(QIODevice& device, quint64 keep, const QByteArray& tail)
{
    if (!device.isOpen() && !device.open(QIODevice::ReadWrite))
        return false;
    if (quint64(device.size()) < keep || !device.reset())
        return false;
    const QString path = filePathOf(device);
    if (path.isEmpty()) {
        const QByteArray kept = device.read(qint64(keep));
        if (quint64(kept.size()) != keep)
            return false;
        device.close();
        if (!device.open(QIODevice::ReadWrite | QIODevice::Truncate))
            return false;
        const QByteArray all = kept + tail;
        return device.write(all) == all.size();
    }

    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly))
        return false;
    for (quint64 left = keep; left > 0;) {
        const QByteArray chunk = device.read(qint64(qMin<quint64>(left, CopyChunk)));
        if (chunk.isEmpty() || save.write(chunk) != chunk.size())
            return false;
        left -= quint64(chunk.size());
    }
    if (save.write(tail) != tail.size() || !save.commit()) {
        qDebug() << "Cannot rewrite" << path << ":" << save.errorString();
        return false;
    }
    device.close();
    return device.open(QIODevice::ReadWrite);
}
} // namespace

bool Controller::readShowHeader(QIODevice& device, show_hdr& header)
{
    const bool openedHere = !device.isOpen();
    if (openedHere && !device.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes;
    if (device.reset())
        bytes = device.read(show_hdr::Size);
    if (openedHere)
        device.close();
    if (bytes.size() != show_hdr::Size)
        return false;
    header = show_hdr::fromBytes(bytes.constData());
    return true;
}

bool Controller::renderedFileHasProjectData(QIODevice& device, const QString&)
{
    const bool openedHere = !device.isOpen();
    if (openedHere && !device.open(QIODevice::ReadWrite))
        return false;
    const qint64 size = device.size();
    if (openedHere)
        device.close();
    show_hdr header;
    if (!readShowHeader(device, header))
        return false;
    return header.carriesProjectData(quint64(size));
}

bool Controller::removeProjectFromRenderedShow(QIODevice& device)
{
    show_hdr header;
    if (!readShowHeader(device, header) || !renderedFileHasProjectData(device, QString()))
        return false;
    return replaceContent(device, quint64(show_hdr::Size) + header.frameBytes(), QByteArray());
}

bool Controller::writeProjectToRenderedShow(QIODevice& device, Show&)
{
    QByteArray compressed;
    {
        QTemporaryFile temporary;
        if (temporary.open() && Project::Instance()->save(&temporary, QString(), true) && temporary.reset()) {
            const QByteArray uncompressed = temporary.readAll();
            qDebug() << "Controller::writeProjectToRenderedShow uncompressedData.count()=" << uncompressed.size();
            compressed = qCompress(uncompressed, -1);
        }
    }
    if (compressed.isEmpty())
        return false;
    if (!device.isOpen() && !device.open(QIODevice::ReadWrite))
        return false;
    const qint64 at = device.size();
    if (!replaceContent(device, quint64(at), compressed))
        return false;
    qDebug() << "Controller::writeProjectToRenderedShow bytesWritten=" << compressed.size() << " at pos=" << at;
    return true;
}

namespace {
bool failWith(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}
} // namespace

bool Controller::projectOffset(const QByteArray& header, quint64 fileSize, quint64& offset, QString* error)
{
    if (header.size() < show_hdr::Size || fileSize < quint64(show_hdr::Size))
        return failWith(error, QStringLiteral("The show file is shorter than its header."));
    offset = quint64(show_hdr::Size) + show_hdr::fromBytes(header.constData()).frameBytes();
    if (offset + CompressedSizeBytes > fileSize)
        return failWith(error, QStringLiteral("The show file holds no project."));
    return true;
}

bool Controller::projectSectionFits(quint64 length)
{
    // zlib's own bound on what the largest project can compress to.
    constexpr quint64 Largest = quint64(MaxProjectSize) + (MaxProjectSize >> 12) + (MaxProjectSize >> 14)
                                + (MaxProjectSize >> 25) + 13 + CompressedSizeBytes;
    return length <= Largest;
}

bool Controller::inflateProject(const QByteArray& compressed, QByteArray& project, QString* error)
{
    project.clear();
    if (compressed.size() < CompressedSizeBytes)
        return failWith(error, QStringLiteral("The show file holds no project."));
    if (qFromBigEndian<quint32>(compressed.constData()) > MaxProjectSize || !projectSectionFits(quint64(compressed.size())))
        return failWith(error, QStringLiteral("The project stored in the show file is too large."));
    project = qUncompress(compressed);
    if (project.isEmpty())
        return failWith(error, QStringLiteral("The project stored in the show file cannot be read."));
    return true;
}

bool Controller::projectFromRenderedShow(const QByteArray& file, QByteArray& project, QString* error)
{
    project.clear();
    quint64 start = 0;
    if (!projectOffset(file.left(show_hdr::Size), quint64(file.size()), start, error))
        return false;
    return inflateProject(file.mid(qsizetype(start)), project, error);
}

QString Controller::getRenderOutputDir() const
{
    QDir dir(WidgetUtils::applicationSupportDir());
    for (const char* sub : {"Lumaplot3", "output"}) {
        const QString name = QString::fromLatin1(sub);
        if (!dir.exists(name))
            dir.mkdir(name);
        dir.setPath(dir.filePath(name));
    }
    return dir.path();
}

QString Controller::getRenderFilePath(const Show& show) const
{
    return QStringLiteral("%1/%2.%3").arg(getRenderOutputDir(), show.uid(), QStringLiteral("lp3"));
}

bool Controller::renderShow(Show* show, bool transfer)
{
    if (!show)
        return false;
    const QString folder = getRenderOutputDir();
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return false;
    const QString fileName = showName2FileName(show->showName());
    const QString path = getRenderFilePath(*show);
    std::unique_ptr<QIODevice> device(openRenderFile(path));
    if (!device) {
        qDebug() << "NULL QIODevice";
        return false;
    }
    if (!device->isOpen() || !device->isWritable()) {
        qDebug() << "Can't open device...";
        return false;
    }

    const bool needs = showNeedsRendering(*show, *device);
    setCanceledRendering(false);
    const bool hadProject = renderedFileHasProjectData(*device, path);
    const bool withProject = Preferences::Instance()->saveProjectDataInShows();
    bool result = true;
    if (needs) {
        qDebug() << "Show needs rendering. Rendering Show...";
        if (!renderFrames(*show, *device, path))
            return false;
    } else if (hadProject && !withProject) {
        result = removeProjectFromRenderedShow(*device);
    }
    // An up-to-date file that carries a project keeps the one it has.
    if (result && withProject && (needs || !hadProject))
        writeProjectToRenderedShow(*device, *show);
    if (result && transfer) {
        DeviceInfo info(fileName, *device);
        transferFileToController(info);
    }
    return result;
}

bool Controller::renderFrames(Show& show, QIODevice& device, const QString& path)
{
    // Frames go to a save file beside the old one: the old file stays whole
    // until the new one is complete. A device that is no file is rewritten.
    std::unique_ptr<QSaveFile> save;
    QIODevice* target = &device;
    const QString filePath = filePathOf(device);
    if (!filePath.isEmpty()) {
        save = std::make_unique<QSaveFile>(filePath);
        save->open(QIODevice::WriteOnly);
        target = save.get();
    } else {
        device.close();
        device.open(QIODevice::ReadWrite | QIODevice::Truncate);
    }
    if (!target->isOpen() || !target->isWritable()) {
        qDebug() << "Can't open device...";
        return false;
    }

    QProgressDialog dialog(tr("Rendering \"%1\"...").arg(show.showName()), tr("Abort"), 0, 0,
                           QApplication::activeWindow());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.show();

    const long long last = show.showLengthInFrames(true) - 1;
    DeviceInfo info(path, *target);
    bool ok = prepareToRenderShow(show, last, info);
    bool finished = false;
    if (ok) {
        dialog.setRange(0, int(std::clamp<long long>(last, 0, std::numeric_limits<int>::max())));
        dialog.setValue(0);
        const bool live = livePlayEnabled();
        setLivePlayEnabled(false);
        emit startRendering();
        for (long long frame = 0; frame <= last; ++frame) {
            show.paintSimulation(nullptr, frame, true);
            if (!renderShowNewFrameReady(frame, last, info)) {
                ok = false;
                break;
            }
            // Only here do other events run, the Abort button's click among them.
            if (frame % EventFrames == 0) {
                dialog.setValue(int(std::min<long long>(frame, std::numeric_limits<int>::max())));
                QCoreApplication::processEvents();
                if (dialog.wasCanceled()) {
                    setCanceledRendering(true);
                    break;
                }
            }
        }
        emit finishRendering();
        setLivePlayEnabled(live);
        if (ok) {
            finished = finishRenderingShow(last, info, canceledRendering());
            ok = finished && !canceledRendering();
        }
    }
    dialog.close();

    // A canceled rendering is kept too: its header asks for a new one.
    if (save && finished) {
        if (!save->commit()) {
            qDebug() << "Cannot write" << filePath << ":" << save->errorString();
            return false;
        }
        device.close();
        if (!device.open(QIODevice::ReadWrite))
            return false;
    }
    return ok;
}
