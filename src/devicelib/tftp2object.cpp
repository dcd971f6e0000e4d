/*
 * Runs file transfers as numbered commands of a QTFTP2 client and turns their ends into reports. A
 * request made without a connection, or one the device does not offer, is refused with -1; the
 * others return the client's id, under which the command type and any file or buffer made here are
 * stored. When the client reports that id finished, handleFTCommandFinished looks up the type,
 * emits what belongs to it, releases the file or buffer and sends the final report. Opening comes
 * first, since transfers are accepted only once the connection's end has arrived without error.
 */
#include "tftp2object.h"

#include <QBuffer>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

namespace ZqDeviceLib {

namespace {
// The same 32 bits as the -1 that refuse returns, so a report can be matched to the returned
// value.
constexpr quint32 RefusedId = 0xFFFFFFFF;
constexpr int CloseSettleMs = 100;
const char* const ListingOwnName = "FILELIST.DIR";

// Reads the text up to the first zero byte and drops the listing's own entry: "A;FILELIST.DIR;B"
// gives A and B. Empty parts are kept, so "A;B;" gives a third, empty name.
QStringList listingNames(const QByteArray& data)
{
    const int end = data.indexOf('\0');
    const QString text = QString::fromLatin1(end < 0 ? data : data.left(end));
    QStringList names = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    names.removeAll(QLatin1String(ListingOwnName));
    return names;
}
} // namespace

TFTP2Object::TFTP2Object(const QString& address, unsigned int uid, QObject* parent)
    : FileTransferObject(address, uid, parent)
{
}

TFTP2Object::~TFTP2Object()
{
    // Stop every worker of every client before the files and buffers they use go.
    const QList<QTFTP2*> clients = findChildren<QTFTP2*>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(clients);
    m_qtftp = nullptr;
    qDeleteAll(m_files); // a file read from the device and never committed is discarded
    qDeleteAll(m_buffers);
}

void TFTP2Object::setClientSettings(const QTFTP2::Settings& settings)
{
    m_clientSettings = settings;
}

// The report goes out before the return, so a directly connected receiver hears of the refusal
// before the caller has its -1.
int TFTP2Object::refuse(CommandType type, const QString& info)
{
    emit fileTransferCommandFinished(uid(), RefusedId, type, true, QVariant(info));
    return -1;
}

int TFTP2Object::refuseUnsupported(CommandType type)
{
    return refuse(type, tr("command not supported"));
}

// One id is held per type. If upload 4 is followed by upload 5, key 7 holds 5; the end of 4 then
// matches nothing, though its file is still found by id in m_files.
int TFTP2Object::record(CommandType type, int id)
{
    m_commandTypes.insert(int(type), id);
    return id;
}

int TFTP2Object::openFTConnection(bool force)
{
    if (m_connected)
        return refuseUnsupported(OpenConnectionCommand);
    // A client serves one connection; the previous one stays a child until
    // this object goes, so its late ends are still reported.
    m_qtftp = new QTFTP2(this);
    m_qtftp->setSettings(m_clientSettings);
    // Connected before connectToHost, so that nothing the client emits from there on is missed.
    connect(m_qtftp, &QTFTP2::commandFinished, this, &TFTP2Object::handleFTCommandFinished);
    connect(m_qtftp, &QTFTP2::dataTransferProgress, this, &FileTransferObject::dataTransferProgress);
    connect(m_qtftp, &QTFTP2::statusMessage, this, &TFTP2Object::handleStatusMessage);
    return record(OpenConnectionCommand, m_qtftp->connectToHost(address(), force));
}

int TFTP2Object::closeFTConnection()
{
    if (!m_connected) {
        qDebug() << "*****************ATTEMPTED DISCONNECTION ON NONCONNECTED DEVICE*******************\n";
        return refuseUnsupported(CloseConnectionCommand);
    }
    // Commands still waiting or running are aborted first, so the disconnect does not queue behind
    // a long transfer.
    if (m_qtftp->hasPendingCommands())
        m_qtftp->abort();
    const int id = record(CloseConnectionCommand, m_qtftp->disconnect());

    // Give the device a moment to answer; other ends may be handled meanwhile.
    QPointer<TFTP2Object> self(this);
    QEventLoop loop;
    QTimer::singleShot(CloseSettleMs, &loop, &QEventLoop::quit);
    loop.exec();
    // A slot run by the nested loop may have deleted this object; then no member may be touched
    // and only the local id is left.
    if (!self)
        return id;

    // Cleared after the wait whether or not the device answered, so the object can open a new
    // connection even after a failed disconnect.
    m_connected = false;
    emit disconnected(uid());
    return id;
}

int TFTP2Object::copyFileToDevice(const QString& localPath, const QString& remoteName)
{
    if (!m_connected)
        return -1;
    auto* file = new QFile(localPath);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return refuseUnsupported(FileToDeviceCommand);
    }
    // From here m_files owns the file; releaseFile closes and deletes it when this id ends.
    const int id = m_qtftp->put(file, remoteName);
    m_files.insert(id, file);
    return record(FileToDeviceCommand, id);
}

int TFTP2Object::copyObjectToDevice(QIODevice& source, const QString& remoteName)
{
    if (!m_connected)
        return refuseUnsupported(ObjectToDeviceCommand);
    if (!source.isOpen() && !source.open(QIODevice::ReadOnly))
        return -1;
    // The source is not entered in m_files: it stays the caller's, who must keep it alive until
    // the command ends.
    return record(ObjectToDeviceCommand, m_qtftp->put(&source, remoteName));
}

int TFTP2Object::copyFileFromDevice(const QString& remoteName, const QString& localPath)
{
    if (!m_connected)
        return refuseUnsupported(FileFromDeviceCommand);
    // Written beside the target and renamed over it only after a complete read,
    // so a failed or stopped transfer leaves the user's file as it was.
    auto* file = new QSaveFile(localPath);
    if (!file->open(QIODevice::WriteOnly)) {
        delete file;
        return refuse(FileFromDeviceCommand, QStringLiteral("could not open file"));
    }
    const int id = m_qtftp->get(remoteName, file);
    m_files.insert(id, file);
    return record(FileFromDeviceCommand, id);
}

int TFTP2Object::copyFileFromDeviceToObject(const QString& remoteName, QIODevice& target)
{
    if (!m_connected)
        return refuseUnsupported(FileFromDeviceToObjectCommand);
    if (!target.isWritable() && !target.open(QIODevice::WriteOnly))
        return -1;
    return record(FileFromDeviceToObjectCommand, m_qtftp->get(remoteName, &target));
}

int TFTP2Object::copyBufferToDevice(QBuffer& buffer, const QString& remoteName)
{
    if (!m_connected)
        return refuseUnsupported(BufferToDeviceCommand);
    return record(BufferToDeviceCommand, m_qtftp->put(&buffer, remoteName));
}

int TFTP2Object::copyFileFromDeviceToBuffer(const QString& remoteName, QBuffer& buffer)
{
    if (!m_connected)
        return refuseUnsupported(FileFromDeviceToBufferCommand);
    return record(FileFromDeviceToBufferCommand, m_qtftp->get(remoteName, &buffer));
}

int TFTP2Object::getFileSpaceAvailableOnDevice()
{
    return refuseUnsupported(SpaceAvailableCommand);
}

int TFTP2Object::getFileListing()
{
    if (!m_connected)
        return refuseUnsupported(FileListingCommand);
    // Held in m_buffers until the command ends, when its text becomes the list of names.
    auto* buffer = new QBuffer;
    buffer->open(QIODevice::ReadWrite);
    const int id = m_qtftp->list(buffer);
    m_buffers.insert(id, buffer);
    return record(FileListingCommand, id);
}

int TFTP2Object::changeCurrentDirectory(const QString&)
{
    return refuseUnsupported(ChangeDirectoryCommand);
}

int TFTP2Object::deleteFile(const QString& remoteName)
{
    if (!m_connected)
        return refuseUnsupported(DeleteFileCommand);
    return record(DeleteFileCommand, m_qtftp->deleteFile(remoteName));
}

int TFTP2Object::deleteDirectory(const QString&)
{
    return refuseUnsupported(DeleteDirectoryCommand);
}

int TFTP2Object::createDirectory(const QString&)
{
    return refuseUnsupported(CreateDirectoryCommand);
}

bool TFTP2Object::connectedForFileTransfer()
{
    return m_connected;
}

void TFTP2Object::abort()
{
    if (m_qtftp)
        m_qtftp->abort();
}

void TFTP2Object::handleStatusMessage(QString message)
{
    m_statusMessage = message;
}

bool TFTP2Object::releaseFile(int id, bool error)
{
    QFileDevice* file = m_files.take(id);
    // Commands working on a caller's device or buffer have no entry here, which counts as success.
    if (!file)
        return true;
    bool kept = true;
    if (auto* saved = qobject_cast<QSaveFile*>(file)) {
        // commit() renames the temporary file over the target and returns false if that or an
        // earlier write failed.
        if (error)
            saved->cancelWriting();
        else
            kept = saved->commit();
    } else {
        file->close();
    }
    // The worker has ended: nothing else holds the file, and a discarded
    // temporary file must be gone by the time the end is reported.
    delete file;
    return kept;
}

void TFTP2Object::handleFTCommandFinished(int id, bool error)
{
    // Only the latest command of each type is known; an earlier one of the
    // same type ends as type 0.
    quint32 type = SpaceAvailableCommand;
    bool found = false;
    for (auto it = m_commandTypes.begin(); it != m_commandTypes.end(); ++it) {
        if (it.value() == id) {
            type = quint32(it.key());
            m_commandTypes.erase(it);
            found = true;
            break;
        }
    }
    if (!found)
        m_commandTypes.remove(SpaceAvailableCommand);

    QVariant info(m_statusMessage);
    switch (type) {
    case FileListingCommand:
        // Taking the buffer out of the map leaves nothing for the clean-up below to delete twice.
        if (QBuffer* buffer = m_buffers.take(id)) {
            const QStringList names = listingNames(buffer->data());
            delete buffer;
            emit fileListInfo(uid(), names);
        }
        break;
    case OpenConnectionCommand:
        if (error) {
            qDebug() << "********FTP CONNECTION ERROR*************";
        } else {
            // Set before the signal, so a slot that starts a transfer at once is not refused.
            m_connected = true;
            emit connected(uid());
        }
        break;
    case CloseConnectionCommand:
        if (error)
            qDebug() << "*****ERROR***** DISCONNECT FAILED*******************\n";
        break;
    case FileFromDeviceCommand:
        // Only looks the file up; it must stay in the map for releaseFile below.
        if (QFileDevice* file = m_files.value(id))
            qDebug() << "closing" << file->fileName();
        break;
    default:
        break;
    }

    // Local files and listing buffers go with their command, whatever type it
    // was reported as.
    if (!releaseFile(id, error)) {
        // A read that arrived whole but could not be stored is reported as an error, with this
        // text instead of the client's status line.
        error = true;
        info = QStringLiteral("could not write file");
    }
    delete m_buffers.take(id);

    // Sent after the file is released, so a receiver can open the finished target straight away.
    emit fileTransferCommandFinished(uid(), quint32(id), type, error, info);
    // Cleared so that the next command's end does not repeat this text.
    m_statusMessage.clear();
}

} // namespace ZqDeviceLib
