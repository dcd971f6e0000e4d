// The light-string controller's rendered show files, show names, and the
// controller image saved to a folder for its memory card.
#include "fenrowcontroller_p.h"

#include "controllermodel.h"
#include "controllerport.h"
#include "powersupply.h"
#include "player3/os3savetodiskdialog.h"
#include "project/uniquenamegenerator.h"
#include "shell/widgetutils.h"
#include "shows/show.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace {
const QString ImageFolderName = QStringLiteral("FENROW");
constexpr int ShowNameLimit = 8;
constexpr qint64 CopyChunk = 1 << 20;

// Copies a file whole; an existing destination is replaced only when the
// copy is complete.
bool copyWhole(const QString& source, const QString& destination)
{
    QFile in(source);
    QSaveFile out(destination);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(CopyChunk);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    return out.commit();
}
} // namespace

PowerSupplyPort* FenrowController::Impl::projectOutputPort()
{
    Controller* project = ControllerModel::Instance()->fakeController();
    return project ? project->firstSupplyPort(0) : nullptr;
}

void FenrowController::getValidShowName(const QString& name, const QList<QString>& existing, QString& result) const
{
    QString copy = name;
    stripInvalidShowNameCharacters(copy);
    result = UniqueNameGenerator::Instance()->getName(copy, existing, ShowNameLimit);
}

// --- Rendering -------------------------------------------------------------

QIODevice* FenrowController::openRenderFile(const QString& path)
{
    auto* file = new QFile(path);
    if (file->open(QIODevice::ReadWrite))
        return file;
    Impl::messageBox(QMessageBox::Warning, tr("Save Error"),
                     tr("Cannot write file %1:\n%2.").arg(path, file->errorString()));
    emit status(tr("Failed to save data file: %1").arg(path));
    return file;
}

bool FenrowController::showNeedsRendering(Show& show, QIODevice& device) const
{
    if (!device.reset() || device.bytesAvailable() < show_hdr::Size)
        return true;
    const QByteArray bytes = device.read(show_hdr::Size);
    if (bytes.size() < show_hdr::Size) {
        // What cannot be read cannot be trusted: render it again.
        qDebug() << "Can't read file header";
        return true;
    }
    const show_hdr header = show_hdr::fromBytes(bytes.constData());
    // A file cut short behind a matching header is no rendering of the show.
    if (quint64(device.size()) < quint64(show_hdr::Size) + header.frameBytes())
        return true;
    const PowerSupplyPort* source = Impl::projectOutputPort();
    const bool upToDate = header.magic == show_hdr::Magic && header.version == show_hdr::Version
                          && qint64(header.frameCount) == show.showLengthInFrames(true) && source
                          && header.output1Bytes == source->bufferSize() && header.output2Bytes == 0
                          && header.modificationTime == show.modificationTime()
                          && QString::fromLatin1(header.storedName()) == show.showName() && header.checksum != 0;
    return !upToDate;
}

bool FenrowController::prepareToRenderShow(Show& show, long long, Controller::DeviceInfo& info)
{
    setRendering(true);
    // Whatever stops the rendering here ends it: live frames flow again.
    auto fail = [this] {
        setRendering(false);
        return false;
    };
    QIODevice& device = info.device();
    if (!device.reset() || !device.seek(show_hdr::Size))
        return fail();
    if (!d->supplyPort)
        return fail();
    d->supplyPort->clearBuffer();
    if (!ControllerModel::Instance()->fakeController())
        return fail();
    d->renderSourcePort = Impl::projectOutputPort();
    if (!d->renderSourcePort)
        return fail();
    d->frameSize = qint32(d->renderSourcePort->bufferSize());
    d->frameBuffer = QByteArray(d->frameSize, '\0');
    d->checksum = 0;
    d->renderModificationTime = show.modificationTime();
    d->renderShowName = show.showName();
    return true;
}

bool FenrowController::renderShowNewFrameReady(long long, long long lastFrame, Controller::DeviceInfo& info)
{
    PowerSupplyPort* source = d->renderSourcePort;
    if (!d->supplyPort || d->frameBuffer.isNull() || !source) {
        setRendering(false);
        return false;
    }
    // Every frame holds the size the header states, whatever the port holds now.
    const quint32 count = qMin(source->bufferSize(), quint32(d->frameSize));
    d->frameBuffer.fill('\0');
    if (count > 0)
        std::memcpy(d->frameBuffer.data(), source->buffer(), count);
    source->clearBuffer();

    const qint64 written = info.device().write(d->frameBuffer);
    if (written == d->frameSize) {
        // A one-frame show keeps checksum 0, so it is always rendered afresh.
        if (lastFrame != 0)
            d->checksum = quint16(d->checksum + qChecksum(d->frameBuffer));
        return true;
    }
    qDebug() << (written < 0 ? "Os3: failed to write frame data" : "Os3: failed to write all of frame to device");
    d->frameBuffer = QByteArray();
    d->checksum = 0;
    setRendering(false);
    return false;
}

bool FenrowController::finishRenderingShow(long long lastFrame, Controller::DeviceInfo& info, bool canceled)
{
    setRendering(false);
    d->frameBuffer = QByteArray();
    QIODevice& device = info.device();
    if (!device.reset())
        return false;
    const show_hdr header =
        show_hdr::make(quint32(lastFrame + 1), quint32(d->frameSize), 0, canceled ? 0 : d->checksum,
                       d->renderModificationTime, d->renderShowName);
    qDebug() << "Os3: header size" << show_hdr::Size << "frames" << header.frameCount << "output 1 bytes"
             << header.output1Bytes << "output 2 bytes" << header.output2Bytes;
    const qint64 written = device.write(header.toBytes());
    if (written != show_hdr::Size) {
        qDebug() << (written < 0 ? "Os3: failed to write header data" : "Os3: failed to write all of header to device");
        return false;
    }
    return true;
}

// --- Save to disk ----------------------------------------------------------

void FenrowController::promptUserForSaveToDiskParams(const QStringList&, QString& folder, bool& writeDmx)
{
    Os3SaveToDiskDialog dialog(QApplication::activeWindow());
    dialog.exec();
    folder = dialog.outputPath();
    writeDmx = dialog.writeDmxData();
}

QString FenrowController::promptUserForWriteToDiskPath() const
{
    QString path = WidgetUtils::browseForDirectory(tr("Please choose a destination directory"));
    if (path.isEmpty())
        return QString();
    path = QDir::cleanPath(path);
    if (QFileInfo(path).fileName().toUpper() != ImageFolderName)
        path += QLatin1Char('/') + ImageFolderName;
    if (QFileInfo(path).isDir())
        return WidgetUtils::yesNoQuestion(tr("Overwrite existing files?")) ? path : QString();
    if (!WidgetUtils::yesNoQuestion(tr("Output directory \"%1\" doesn't exist. Create it?").arg(path))) {
        WidgetUtils::msg(tr("Operation canceled by user."));
        return QString();
    }
    if (!QDir().mkpath(path)) {
        WidgetUtils::errorMsg(tr("Can't create output directory \"%1\"").arg(path));
        return QString();
    }
    return path;
}

QString FenrowController::promptUserForLoadFromDiskPath() const
{
    return WidgetUtils::browseForDirectory(tr("Please choose a source directory"));
}

QStringList FenrowController::writeShowsToDisk(const QList<Show*>& shows, const QString& folder, bool& canceled)
{
    canceled = false;
    QStringList written;
    for (Show* show : shows) {
        if (!show)
            continue;
        const QString destination = QStringLiteral("%1/%2").arg(folder, showName2FileName(show->showName()));
        QFileInfo existing(destination);
        if (existing.exists() && !WidgetUtils::replaceFileQuestion(nullptr, existing))
            continue;
        if (!copyWhole(getRenderFilePath(*show), destination)) {
            WidgetUtils::errorMsg(tr("Error encountered copying \"%1\".").arg(destination));
            canceled = true;
            return written;
        }
        written << destination;
    }
    return written;
}

bool FenrowController::writeDiskImage(const QList<Show*>& shows, const QString& folder)
{
    bool canceled = false;
    writeShowsToDisk(shows, folder, canceled);
    if (canceled)
        return false;
    return exportTriggerFile(folder);
}
