/*
 * Plays a device's file store from memory and answers transfer commands asynchronously. An
 * accepted command goes through start(), which runs its work on a worker thread and queues the
 * outcome back to end() on this object's thread. There it is aborted, silenced, held, failed or
 * delivered. A refused command gets its finished signal at once and returns -1. Files, listing and
 * read cuts are shared with the worker and guarded by m_mutex; the other bookkeeping has no lock,
 * so calls belong on this object's thread.
 */
#include "fakefiletransfer.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {
// The unsigned form of the -1 that refuse() returns.
constexpr quint32 RefusedId = 0xFFFFFFFF;
const QString NotFound = QStringLiteral("TFTP: receiveData got error code 1");
} // namespace

FakeFileTransfer::FakeFileTransfer(quint32 uid, QObject* parent)
    : FileTransferObject(QStringLiteral("127.0.0.1"), uid, parent),
      m_worker(new QObject)
{
    // The worker has no parent, since Qt does not move an object with a parent to another thread.
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

FakeFileTransfer::~FakeFileTransfer()
{
    m_thread.quit();
    // Work functions read members through this, so the thread must have ended before the members
    // go.
    m_thread.wait();
}

void FakeFileTransfer::setFile(const QString& name, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(name, bytes);
}

QByteArray FakeFileTransfer::file(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.value(name);
}

bool FakeFileTransfer::hasFile(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.contains(name);
}

QStringList FakeFileTransfer::fileNames() const
{
    QMutexLocker lock(&m_mutex);
    return m_files.keys();
}

void FakeFileTransfer::setListing(const QStringList& entries)
{
    QMutexLocker lock(&m_mutex);
    m_listing = entries;
    m_listingSet = true;
}

void FakeFileTransfer::failNextConnect(int code)
{
    // Used up by the next openFTConnection() that is not refused; 0 lets the connection succeed.
    m_connectError = code;
}

void FakeFileTransfer::failCommands(quint32 type, const QString& text)
{
    // Stays in force for later commands of the type, not just for the next one.
    m_failures.insert(type, text);
}

void FakeFileTransfer::holdCommands(quint32 type)
{
    // Checked in end(), so this also catches a command that is already on the worker.
    m_holdTypes.insert(type);
}

void FakeFileTransfer::silenceCommands(quint32 type)
{
    m_silentTypes.insert(type);
}

void FakeFileTransfer::cutReads(const QString& name, int bytes)
{
    QMutexLocker lock(&m_mutex);
    m_cuts.insert(name, bytes);
}

int FakeFileTransfer::countOf(quint32 type) const
{
    // Counts accepted commands however they end; refused ones are not entered in m_commands.
    return int(std::count_if(m_commands.cbegin(), m_commands.cend(),
                             [type](const Command& command) { return command.type == type; }));
}

void FakeFileTransfer::releaseHeld(bool error)
{
    // Works on a copy, because end() can append to m_held and its signals can lead to further
    // calls here.
    const QList<Held> held = m_held;
    m_held.clear();
    for (Held entry : held) {
        if (error) {
            entry.outcome.error = true;
            entry.outcome.info = QStringLiteral("TFTP: transfer failed");
        }
        // Without this, end() would put the entry straight back into m_held. Later commands of the
        // type are no longer held either.
        m_holdTypes.remove(entry.command.type);
        end(entry.command, entry.outcome, entry.deliver);
    }
}

void FakeFileTransfer::abort()
{
    ++m_aborts;
    if (!m_abortEndsCommands)
        return;
    // Commands still on the worker end as aborted when they come back; held
    // ones end now (queued, as the real object reports them).
    m_aborted.unite(m_running);
    // Held commands are still in m_running, so their ids were just marked as well and end()
    // finishes them as aborted.
    const QList<Held> held = m_held;
    m_held.clear();
    for (const Held& entry : held)
        QMetaObject::invokeMethod(
            this, [this, entry] { end(entry.command, entry.outcome, entry.deliver); }, Qt::QueuedConnection);
}

int FakeFileTransfer::refuse(quint32 type)
{
    // Emitted before the call returns, unlike the signals of an accepted command.
    emit fileTransferCommandFinished(uid(), RefusedId, type, true, QVariant(QStringLiteral("command not supported")));
    return -1;
}

QByteArray FakeFileTransfer::readBytes(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    const QByteArray bytes = m_files.value(name);
    // With a cut of 4, a file of 10 bytes reads as its first 4. The read still counts as a
    // success.
    return m_cuts.contains(name) ? bytes.left(m_cuts.value(name)) : bytes;
}

FakeFileTransfer::Outcome FakeFileTransfer::readOutcome(const QString& name) const
{
    Outcome outcome;
    outcome.error = !hasFile(name);
    outcome.info = outcome.error ? NotFound : QString();
    outcome.bytes = readBytes(name);
    return outcome;
}

int FakeFileTransfer::start(quint32 type, const QString& name, const std::function<Outcome()>& work,
                            const std::function<void(const Outcome&)>& deliver)
{
    const Command command{m_nextId++, type, name};
    m_commands.append(command);
    m_running.insert(command.id);
    // Queued, so the caller has the id before this signal comes. Posted ahead of the work, it also
    // arrives before the command's end.
    QMetaObject::invokeMethod(
        this, [this, command] { emit commandStarted(command.id, command.type, command.name); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        m_worker,
        [this, command, work, deliver] {
            // Runs on the worker, so it sees the files as they are by then, not as they were at
            // the call.
            const Outcome outcome = work();
            QMetaObject::invokeMethod(
                this, [this, command, outcome, deliver] { end(command, outcome, deliver); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return command.id;
}

void FakeFileTransfer::end(const Command& command, const Outcome& given,
                           const std::function<void(const Outcome&)>& deliver)
{
    Outcome outcome = given;
    // The order of these checks matters: an abort must win over silence and holding, or an aborted
    // command would not report its end. Taking the id out of the set makes the mark count once.
    if (m_aborted.remove(command.id)) {
        outcome.error = true;
        outcome.info = QStringLiteral("TFTP: aborted");
    } else if (m_silentTypes.contains(command.type)) {
        // Neither delivery nor a finished signal follows, and the id stays in m_running.
        return;
    } else if (m_holdTypes.contains(command.type)) {
        // Keeps the outcome as the worker gave it; a failure set for the type is applied after the
        // release, when end() runs again.
        m_held.append({command, given, deliver});
        return;
    } else if (!outcome.error && m_failures.contains(command.type)) {
        outcome.error = true;
        outcome.info = m_failures.value(command.type);
    }
    m_running.remove(command.id);
    // Delivery comes before the finished signal, so a slot on that signal already finds the file
    // stored or the connection made.
    if (deliver)
        deliver(outcome);
    if (command.type == Listing && !outcome.error)
        emit fileListInfo(uid(), outcome.listing);
    emit fileTransferCommandFinished(uid(), quint32(command.id), command.type, outcome.error, QVariant(outcome.info));
}

int FakeFileTransfer::openFTConnection(bool)
{
    if (m_connected)
        return refuse(Connect);
    // Taken over by value, so the worker does not touch the member and the next attempt starts
    // without an error.
    const int code = m_connectError;
    m_connectError = 0;
    return start(
        Connect, QString(),
        [code] {
            Outcome outcome;
            if (code) {
                outcome.error = true;
                outcome.info = QStringLiteral("TFTP: receiveAck got error code %1").arg(code);
            } else {
                outcome.info = QStringLiteral("TFTP: Connected to 127.0.0.1");
            }
            return outcome;
        },
        [this](const Outcome& outcome) {
            if (outcome.error)
                return;
            // Set on delivery, so until the connection has come through, commands that need one
            // are refused.
            m_connected = true;
            emit connected(uid());
        });
}

int FakeFileTransfer::closeFTConnection()
{
    if (!m_connected)
        return refuse(Disconnect);
    const int id = start(Disconnect, QString(), [] { return Outcome(); });
    // The connection counts as closed at once: the disconnected signal goes out before the call
    // returns, the finished signal only later.
    m_connected = false;
    emit disconnected(uid());
    return id;
}

namespace {
// A write that ends in an error leaves the part that got through.
QByteArray written(const QByteArray& bytes, bool error)
{
    // Of 5 bytes the first 2 are left. This applies to an aborted write as well.
    return error ? bytes.left(bytes.size() / 2) : bytes;
}
} // namespace

int FakeFileTransfer::copyFileToDevice(const QString& localPath, const QString& remoteName)
{
    if (!m_connected)
        return refuse(FileToDevice);
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(FileToDevice);
    // Read at the call, so changes to the local file while the command runs have no effect.
    const QByteArray bytes = file.readAll();
    return start(FileToDevice, remoteName, [] { return Outcome(); },
                 [this, remoteName, bytes](const Outcome& outcome) {
                     emit dataTransferProgress(bytes.size(), bytes.size());
                     setFile(remoteName, written(bytes, outcome.error));
                 });
}

int FakeFileTransfer::copyObjectToDevice(QIODevice& source, const QString& remoteName)
{
    if (!m_connected)
        return refuse(ObjectToDevice);
    // Returns -1 without a finished signal, unlike a refusal.
    if (!source.isOpen() && !source.open(QIODevice::ReadOnly))
        return -1;
    source.reset();
    // The source is not used after the call, so it may go away before the command ends.
    const QByteArray bytes = source.readAll();
    return start(ObjectToDevice, remoteName, [] { return Outcome(); },
                 [this, remoteName, bytes](const Outcome& outcome) {
                     // Reports a transfer half way through: for 10 bytes, 5 of 10.
                     emit dataTransferProgress(bytes.size() / 2, bytes.size());
                     setFile(remoteName, written(bytes, outcome.error));
                 });
}

int FakeFileTransfer::copyBufferToDevice(QBuffer& buffer, const QString& remoteName)
{
    if (!m_connected)
        return refuse(BufferToDevice);
    const QByteArray bytes = buffer.data();
    return start(BufferToDevice, remoteName, [] { return Outcome(); },
                 [this, remoteName, bytes](const Outcome& outcome) {
                     setFile(remoteName, written(bytes, outcome.error));
                 });
}

int FakeFileTransfer::copyFileFromDevice(const QString& remoteName, const QString& localPath)
{
    if (!m_connected)
        return refuse(FileFromDevice);
    return start(
        FileFromDevice, remoteName,
        [this, remoteName] { return readOutcome(remoteName); },
        [this, localPath](const Outcome& outcome) {
            if (outcome.error)
                return;
            // The total is given as 0 here, whatever the file's size.
            emit dataTransferProgress(outcome.bytes.size(), 0);
            QSaveFile file(localPath);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(outcome.bytes);
                // The target is replaced only on commit, so a file already at localPath stays
                // whole until then.
                file.commit();
            }
        });
}

int FakeFileTransfer::copyFileFromDeviceToObject(const QString& remoteName, QIODevice& target)
{
    if (!m_connected)
        return refuse(FileFromDeviceToObject);
    // Becomes null if the caller destroys the target before the outcome arrives; the bytes are
    // then dropped.
    QPointer<QIODevice> device(&target);
    return start(
        FileFromDeviceToObject, remoteName,
        [this, remoteName] { return readOutcome(remoteName); },
        [device](const Outcome& outcome) {
            if (device && !outcome.error)
                device->write(outcome.bytes);
        });
}

int FakeFileTransfer::copyFileFromDeviceToBuffer(const QString& remoteName, QBuffer& buffer)
{
    if (!m_connected)
        return refuse(FileFromDeviceToBuffer);
    QPointer<QBuffer> target(&buffer);
    return start(
        FileFromDeviceToBuffer, remoteName,
        [this, remoteName] { return readOutcome(remoteName); },
        [this, target](const Outcome& outcome) {
            if (!target || outcome.error)
                return;
            emit dataTransferProgress(outcome.bytes.size(), outcome.bytes.size());
            // Written at the buffer's current position, after the progress signal.
            target->write(outcome.bytes);
        });
}

int FakeFileTransfer::getFileSpaceAvailableOnDevice()
{
    // Refused even while connected.
    return refuse(0);
}

int FakeFileTransfer::getFileListing()
{
    if (!m_connected)
        return refuse(Listing);
    return start(Listing, QString(), [this] {
        Outcome outcome;
        QMutexLocker lock(&m_mutex);
        // A flag of its own, so that an empty listing can be set and is not replaced by the stored
        // files.
        if (m_listingSet) {
            outcome.listing = m_listing;
            return outcome;
        }
        // A file a.bin of 12 bytes is listed as "a.bin,12".
        for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it)
            outcome.listing << QStringLiteral("%1,%2").arg(it.key()).arg(it.value().size());
        return outcome;
    });
}

int FakeFileTransfer::changeCurrentDirectory(const QString&)
{
    return refuse(2);
}

int FakeFileTransfer::deleteFile(const QString& remoteName)
{
    if (!m_connected)
        return refuse(DeleteFile);
    return start(DeleteFile, remoteName, [] { return Outcome(); },
                 [this, remoteName](const Outcome& outcome) {
                     // A failed or aborted delete keeps the file.
                     if (outcome.error)
                         return;
                     QMutexLocker lock(&m_mutex);
                     m_files.remove(remoteName);
                 });
}

int FakeFileTransfer::deleteDirectory(const QString&)
{
    return refuse(14);
}

int FakeFileTransfer::createDirectory(const QString&)
{
    return refuse(6);
}

bool FakeFileTransfer::connectedForFileTransfer()
{
    return m_connected;
}
