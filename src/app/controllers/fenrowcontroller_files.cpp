// Files on the light-string controller's card: copying to and from it,
// removing, and the marker files that flag shows carrying their project.
#include "fenrowcontroller_p.h"

#include "devicelib/filetransferobject.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSaveFile>

namespace {
// The marker beside a show that carries its project holds this one byte.
const char MarkerByte = 0x01;
const QString MARKER_EXTENSION = QStringLiteral(".OS3");

// Emits busy(true) now and busy(false) on every way out.
class BusyScope
{
public:
    // Scopes are not counted: the end of an inner one emits busy(false) while the outer one is
    // still working. That is why removeFilePrivate, which runs inside other scopes, opens none.
    explicit BusyScope(FenrowController* controller) : m_controller(controller) { m_controller->setBusy(true); }
    ~BusyScope() { m_controller->setBusy(false); }

private:
    // Not owned; the controller must outlive the scope.
    FenrowController* m_controller;
};

} // namespace

QString FenrowController::Impl::markerName(const QString& showFileName)
{
    // Only the last extension is replaced: "SHOW1.DAT" gives "SHOW1.OS3" and "A.B.DAT" gives
    // "A.B.OS3". Files that differ only in their extension therefore share one marker.
    return QFileInfo(showFileName).completeBaseName() + MARKER_EXTENSION;
}

bool FenrowController::fileExists(const QString& name)
{
    // Answers from the last listing without asking the device, so the listing must be reloaded
    // after a change on the card before this is right.
    return d->m_fileListInfo.contains(name);
}

bool FenrowController::copyFileToController(const QString& path)
{
    if (!d->connectedForFileTransfer())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Impl::messageBox(QMessageBox::Warning, tr("Copy File Error"),
                         tr("Cannot open file %1:\n%2.").arg(path, file.errorString()));
        emit status(tr("Failed to copy file to controller: %1").arg(path));
        return false;
    }
    // info refers to the local file object. That works because the transfer blocks until it has
    // ended, before file goes out of scope.
    DeviceInfo info(getValidFileName(QFileInfo(path).fileName()), file);
    return transferFileToController(info);
}

bool FenrowController::copyBufferToController(QBuffer& buffer, const QString& deviceName)
{
    BusyScope busy(this);
    if (!d->connectedForFileTransfer())
        return false;
    // The caller may pass a closed buffer. It has to stay alive until the wait is over, and with a
    // time limit of 0 that is however long the device takes.
    if (!buffer.isOpen())
        buffer.open(QIODevice::ReadOnly);
    return d->waitForCommandToFinish(d->transfer()->copyBufferToDevice(buffer, deviceName), 0, false) == Finished;
}

bool FenrowController::copyFileFromController(const QString& name, const QString& path)
{
    BusyScope busy(this);
    if (!d->connectedForFileTransfer())
        return false;
    qDebug() << "FenrowController::copyFileFromController" << path;
    // The listed size is stored before the copy starts, because progress reports without a total
    // are measured against it.
    const auto listed = d->m_fileListInfo.constFind(name);
    if (listed != d->m_fileListInfo.constEnd())
        d->expectedTransferSize = *listed;
    const int id = d->describe(d->transfer()->copyFileFromDevice(name, path), name);
    const bool copied = d->waitForCommandToFinish(id, 0, true) == Finished;
    // A difference only warns. With 1000 bytes listed and 990 received, the file stays and the
    // method still returns true.
    if (copied && QFileInfo(path).size() != d->expectedTransferSize)
        Impl::messageBox(QMessageBox::Warning, tr("File Size Mismatch"),
            tr("The transferred file's size does not match what was expected."));
    return copied;
}

// Fetches the whole rendered show into memory, extracts the project from it and writes only that
// part to path.
bool FenrowController::copyProjectFromController(const QString& name, const QString& path)
{
    BusyScope busy(this);
    if (!d->connectedForFileTransfer())
        return false;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const auto listed = d->m_fileListInfo.constFind(name);
    if (listed != d->m_fileListInfo.constEnd())
        d->expectedTransferSize = *listed;
    const int id = d->describe(d->transfer()->copyFileFromDeviceToBuffer(name, buffer), name);
    if (d->waitForCommandToFinish(id, 0, true) != Finished)
        return false;
    // Closing a QBuffer keeps its bytes, so data() below still returns what was received.
    buffer.close();

    // The local file is replaced only by a project that was read whole.
    QByteArray project;
    QString error;
    if (!projectFromRenderedShow(buffer.data(), project, &error)) {
        qDebug() << "No project in" << name << ":" << error;
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit. A short write stops
    // before commit, and the old file at path stays untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(project) != project.size() || !file.commit()) {
        qDebug() << "Cannot write" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

bool FenrowController::removeFile(const QString& name)
{
    BusyScope busy(this);
    return removeFilePrivate(name, true);
}

// Deletes a file and, for a show carrying its project, its marker too. Pass reload as false when
// the caller reloads the listing itself, as transferFileToController does.
bool FenrowController::removeFilePrivate(const QString& deviceName, bool reload)
{
    if (!d->connectedForFileTransfer())
        return false;
    int status = d->waitForCommandToFinish(d->describe(d->transfer()->deleteFile(deviceName), deviceName), 0, false);
    // A marker left behind would make a later show with the same base name look as if it carried a
    // project.
    if (d->fileHasProjectData(deviceName)) {
        const QString marker = Impl::markerName(deviceName);
        status = d->waitForCommandToFinish(d->describe(d->transfer()->deleteFile(marker), marker), 0, false);
        // Keeps the cached names right even when no reload follows.
        d->deviceFileNames.removeAll(marker);
    }
    if (reload)
        d->reloadFileListModel();
    return status == Finished;
}

// Asks before replacing, sends the file, brings its marker into line and reloads the listing. The
// result is true only if the file arrived and, where a marker is needed, the marker did too.
bool FenrowController::transferFileToController(Controller::DeviceInfo& info)
{
    BusyScope busy(this);
    if (!d->connectedForFileTransfer())
        return false;
    const QString name = info.name();
    if (fileExists(name)) {
        const PromptAnswer answer = Impl::messageBox(QMessageBox::Question, tr("File exists"),
                                        tr("%1 already exists. Do you want to replace it?").arg(name),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer.button != QMessageBox::Yes)
            return false;
        // Handles pending events, such as repainting where the prompt was, before the transfer
        // starts.
        QCoreApplication::processEvents();
    }

    QIODevice& device = info.device();
    // Rewinds, so a device that has already been read or written is sent from its first byte.
    device.reset();
    const int id = d->describe(d->transfer()->copyObjectToDevice(device, name), name);
    bool result = false;
    if (d->waitForCommandToFinish(id, 0, true) == Finished) {
        const QString marker = Impl::markerName(name);
        if (renderedFileHasProjectData(device, name)) {
            // The byte array and the buffer must both live until the wait below ends, as the copy
            // reads from them. They share its block for that reason.
            QByteArray byte(1, MarkerByte);
            QBuffer buffer(&byte);
            buffer.open(QIODevice::ReadOnly);
            const int markerId = d->describe(d->transfer()->copyBufferToDevice(buffer, marker), marker);
            result = d->waitForCommandToFinish(markerId, 0, false) == Finished;
        } else {
            // Here a show without a project may have replaced one that had it, so the old marker
            // must go. The outcome of this removal does not change the result, because the show
            // itself has arrived.
            if (d->deviceFileNames.contains(marker))
                removeFilePrivate(marker, false);
            result = true;
        }
    } else {
        // Whatever part of the file reached the card goes again.
        d->reloadFileListModel();
        // Depends on the reload just above: fileExists reads the listing, which would otherwise
        // still describe the card before the copy.
        if (fileExists(name))
            removeFilePrivate(name, false);
    }
    d->reloadFileListModel();
    return result;
}

// Reads a device file into memory with no dialog and no time limit. The buffer is closed again on
// return, so callers get the bytes through data(). Without a connection it is not even opened.
bool FenrowController::Impl::deviceFileToBuffer(const QString& deviceName, QBuffer& buffer)
{
    const auto listed = m_fileListInfo.constFind(deviceName);
    if (listed != m_fileListInfo.constEnd())
        expectedTransferSize = *listed;
    if (!connectedForFileTransfer())
        return false;
    buffer.open(QIODevice::ReadWrite);
    const int status = waitForCommandToFinish(transfer()->copyFileFromDeviceToBuffer(deviceName, buffer), 0, false);
    buffer.close();
    return status == Finished;
}

QPushButton* FenrowController::testWidget(QWidget* parent)
{
    // The button is made once; later calls return the same one and ignore their parent argument.
    if (!m_testButton) {
        m_testButton = new QPushButton(QStringLiteral("start test"), parent);
        connect(m_testButton, &QPushButton::clicked, this, &FenrowController::startTest);
    }
    return m_testButton;
}

void FenrowController::startTest()
{
    const QString path = QStringLiteral("c:\\foo.txt");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Impl::messageBox(QMessageBox::Warning, tr("Save Error"),
                         tr("Cannot write file %1:\n%2.").arg(path, file.errorString()));
        emit status(tr("Failed to save data file: %1").arg(path));
        return;
    }
    DeviceInfo info(QStringLiteral("foo.txt"), file);
    // Takes the same path as a normal copy, including the question about replacing an existing
    // file.
    transferFileToController(info);
    file.close();
}

// --- Names ----------------------------------------------------------------

QString FenrowController::Impl::showName2FileName(const QString& name)
{
    // Called without an Impl object, so the name rule is available to code that has no controller
    // at hand. The public override below only forwards to it.
    return PlayerFileNames::showFileName(name);
}

QString FenrowController::showName2FileName(const QString& name)
{
    return Impl::showName2FileName(name);
}

QString FenrowController::getValidFileName(const QString& name)
{
    return PlayerFileNames::validFileName(name);
}
