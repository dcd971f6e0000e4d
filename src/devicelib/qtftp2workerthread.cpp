/*
 * Carries out one file operation with a device over UDP in its own thread, in the request, data
 * and acknowledgement style of TFTP with added opcodes for delete, directory and connect. A setup
 * call such as ReadFile, and setPort, must come before start(), because run reads the stored
 * fields without a lock. run opens the socket and calls the matching exchange, which leaves its
 * outcome in m_result, and then reports the end. The exchanges build on shared send and receive
 * helpers whose waits are bounded, and they look at m_abort between waits, which is how a stop
 * takes effect.
 */
#include "qtftp2workerthread.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QUdpSocket>

#include <cstring>
#include <limits>
#include <memory>

// The threshold is warnings, so the qCDebug lines below stay silent until this category is enabled
// by a logging rule.
Q_LOGGING_CATEGORY(lcTftp, "lumaplot.devicelib.tftp", QtWarningMsg)

namespace ZqDeviceLib {

namespace {
// A block shorter than this marks the end of a transfer, in both directions.
constexpr int BlockSize = 512;
// Four bytes of header, opcode and block number, come before the payload.
constexpr int PacketSize = BlockSize + 4;
// A request is assembled in one 512-byte buffer: opcode, name, 0, "octet", 0.
constexpr int MaxNameBytes = BlockSize - 9;
// Attempts for one block. An attempt can last two timeouts, because waitForDatagram tries twice:
// with a timeout of 5000 ms a silent device is given up after about 4 x 2 x 5 = 40 seconds.
constexpr int ReadAttempts = 4;
constexpr int WriteAttempts = 3;
constexpr int DeleteCycles = 3;
// Waits after one connect request before it is sent again; with a timeout of 1000 ms that is up to
// 3 x 2 x 1 = 6 seconds.
constexpr int ConnectCalls = 3;
constexpr int DisconnectCalls = 5;
constexpr int SocketWaitMs = 1000;

// The values go out on the wire as the first two bytes of a packet, so they must not be
// renumbered. 1 to 5 are the standard TFTP opcodes.
enum Opcode : quint16 {
    ReadRequest = 1,
    WriteRequest = 2,
    DataPacket = 3,
    AckPacket = 4,
    ErrorPacket = 5,
    DeleteRequest = 6,
    DirectoryRequest = 7,
    ConnectRequest = 8,
    DisconnectRequest = 9,
    ForcedConnectRequest = 10
};

// Error codes by which the device refuses a connect or a delete.
int refusalResult(quint16 errorCode)
{
    // The negative results share one scale: -1 is a general failure, -2 is doWrite giving up, -3
    // to -5 are these refusals and -6 is a stop. Other error codes become -1, which the callers
    // treat like silence and try again.
    switch (errorCode) {
    case 16: return -3;
    case 17: return -4;
    case 18: return -5;
    default: return -1;
    }
}

quint16 readBigEndian16(const unsigned char* p)
{
    // The bytes have to be unsigned: a plain char of 0x80 or more could be negative and spoil the
    // sum. Bytes 0x01 and 0x02 give 258.
    return quint16((p[0] << 8) | p[1]);
}

void appendBigEndian16(QByteArray& bytes, int value)
{
    // Just the low 16 bits are kept, which makes block numbers wrap: 65537 is sent as 1. The
    // receiving loops mask their own counter in the same way before they compare.
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
}

// Ids are handed out from one counter: unique among the workers alive at one
// time, positive, so never the -1 that means "nothing started".
int nextCommandId()
{
    static std::atomic<int> counter{0};
    for (;;) {
        // The mask clears the sign bit, so after the largest int the counter wraps to a value that
        // masks to 0; that is skipped and ids go on from 1. Relaxed order is enough because no
        // other data depends on the counter.
        const int id = counter.fetch_add(1, std::memory_order_relaxed) & std::numeric_limits<int>::max();
        if (id != 0)
            return id;
    }
}
} // namespace

// The id is fixed here, so the client can read it without waiting for the thread to begin.
QTFTP2WorkerThread::QTFTP2WorkerThread(QObject* parent, unsigned int timeout)
    : QThread(parent), m_timeout(timeout), m_id(nextCommandId())
{
    qCDebug(lcTftp) << "Construct QTFTP thread.";
}

QTFTP2WorkerThread::~QTFTP2WorkerThread()
{
    // Destroying a running QThread aborts the program: stop it first.
    Abort();
    // Blocks until run has returned, which can take until the current socket wait times out.
    wait();
    qCDebug(lcTftp) << "Destroy QTFTP thread.";
}

// Records the job without starting it. The target is not owned: run writes to it from the worker
// thread, so it has to stay alive, and be left alone by others, until the end is reported.
void QTFTP2WorkerThread::ReadFile(const QString& host, QString fileName, QIODevice* target)
{
    m_host = host;
    m_fileName = fileName;
    m_device = target;
    m_operation = ReadOperation;
    m_result = 0;
}

// The source is read from the worker thread under the same terms as ReadFile's target. doWrite
// asks for its size and rewinds it, so it has to be a device that supports both.
void QTFTP2WorkerThread::WriteFile(const QString& host, QString fileName, QIODevice* source)
{
    m_host = host;
    m_fileName = fileName;
    m_device = source;
    m_operation = WriteOperation;
    m_result = 0;
}

void QTFTP2WorkerThread::RemoveFile(const QString& host, QString fileName)
{
    m_host = host;
    m_fileName = fileName;
    m_operation = DeleteOperation;
    m_result = 0;
}

void QTFTP2WorkerThread::connectToHost(const QString& host, bool force)
{
    m_host = host;
    m_force = force;
    m_operation = ConnectOperation;
    m_result = 0;
}

void QTFTP2WorkerThread::disconnectFromHost(const QString& host)
{
    m_host = host;
    m_operation = DisconnectOperation;
    m_result = 0;
}

void QTFTP2WorkerThread::ListDir(const QString& host, QBuffer* listing)
{
    m_host = host;
    m_device = listing;
    m_operation = DirectoryOperation;
    m_result = 0;
}

void QTFTP2WorkerThread::setPort(quint16 port)
{
    m_port = port;
}

void QTFTP2WorkerThread::Abort()
{
    // Sets the flag and returns at once. A wait in progress is not interrupted, so whoever needs
    // the thread gone must call wait() afterwards.
    m_abort = true;
}

int QTFTP2WorkerThread::getCommandResult() const
{
    return m_result;
}

int QTFTP2WorkerThread::commandId() const
{
    return m_id;
}

bool QTFTP2WorkerThread::hasReportedEnd() const
{
    // Lets the client's abort() see whether it has to report the end in this worker's place.
    return m_reportedEnd;
}

void QTFTP2WorkerThread::status(const QString& text)
{
    emit statusMessage(text);
}

void QTFTP2WorkerThread::reportEnd(bool error)
{
    // Set before the signal goes out, so the flag already holds when a receiver handles it.
    m_reportedEnd = true;
    emit commandFinished(m_id, error);
}

void QTFTP2WorkerThread::run()
{
    // Returns without a report, which leaves hasReportedEnd() false; the client then sends the end
    // itself.
    if (m_abort)
        return;
    // Failure is assumed until an exchange shows otherwise. doDelete and doDisconnect also loop
    // while m_result is not 0: with the 0 left by the setup call they would send nothing and end
    // as a success.
    m_result = -1;
    // The test relies on ReadOperation being the lowest and DirectoryOperation the highest
    // operation value; a new operation has to fit between them or move the bound.
    if (m_operation < ReadOperation || m_operation > DirectoryOperation) {
        status(QStringLiteral("TFTP: No m_operation commanded!"));
        reportEnd(true);
        return;
    }

    // Made here so that it lives in this thread.
    auto socket = std::make_unique<QUdpSocket>();
    m_socket = socket.get();
    emit progressDlg(0);
    QCoreApplication::processEvents();
    m_socket->connectToHost(m_host, m_port, QIODevice::ReadWrite);
    // For UDP this covers the name lookup and fixing the peer; nothing is exchanged, so success
    // does not show that a device is listening. Fixing the peer is what lets the exchanges use
    // plain write().
    if (!m_socket->waitForConnected(SocketWaitMs)) {
        status(QStringLiteral("TFTP: Could not connect to port %1 on %2").arg(m_port).arg(m_host));
        reportEnd(true);
        m_socket = nullptr;
        socket.reset();
        emit progressDlg(110);
        return;
    }
    if (m_abort) {
        // Cleared because the socket is destroyed on return. As with the first stop test, no end
        // is reported here, and the client does it.
        m_socket = nullptr;
        return;
    }

    emit progressDlg(5);
    status(QStringLiteral("TFTP: Connected to %1").arg(m_host));
    switch (m_operation) {
    case ReadOperation: doRead(); break;
    case WriteOperation: doWrite(); break;
    case DeleteOperation: doDelete(); break;
    case ConnectOperation: doConnect(); break;
    case DisconnectOperation: doDisconnect(); break;
    case DirectoryOperation: doDir(); break;
    default: break;
    }

    m_socket->disconnectFromHost();
    // The state is asked first because a UDP socket is usually unconnected right away, and waiting
    // for a disconnect in that state is not allowed.
    if (m_socket->state() == QAbstractSocket::UnconnectedState || m_socket->waitForDisconnected(SocketWaitMs))
        qCDebug(lcTftp) << "Disconnected!";
    m_socket = nullptr;
    socket.reset();
    emit progressDlg(110);
    // Comes last, after the status lines and after the socket is gone: the client answers this
    // signal by waiting for the thread and deleting the worker. A stopped exchange leaves a
    // negative result and so reports an error.
    reportEnd(m_result < 0);
}

// --- Exchanges --------------------------------------------------------------

void QTFTP2WorkerThread::doRead()
{
    status(QStringLiteral("TFTP: Reading %1").arg(m_fileName));
    // Characters outside Latin-1 do not survive this conversion, so such a name does not reach the
    // device as given.
    receiveBlocks(ReadRequest, m_fileName.toLatin1(), "doRead");
}

void QTFTP2WorkerThread::doDir()
{
    status(QStringLiteral("TFTP: DIR"));
    receiveBlocks(DirectoryRequest, QByteArray(), "doDir");
}

// Shared by file reads and directory listings. Each round waits for block number expected, writes
// it to the target, acknowledges it and moves on, until a block of less than 512 bytes arrives. A
// file of 1024 bytes takes three blocks, of 512, 512 and 0 bytes. Whatever leaves early keeps the
// result at -1.
void QTFTP2WorkerThread::receiveBlocks(int requestOpcode, const QByteArray& name, const char* step)
{
    const QString stepName = QString::fromLatin1(step);
    m_result = -1;
    if (!sendRequest(requestOpcode, name))
        return;

    unsigned char block[BlockSize];
    for (int expected = 1;;) {
        // Starts at -1 rather than 0 because 0 is a valid length, that of the empty closing block.
        int length = -1;
        for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
            if (m_abort) {
                qCDebug(lcTftp).noquote() << stepName << "got abort";
                return;
            }
            int number = -1;
            const int received = receiveData(&number, block, sizeof block, m_timeout);
            if (received >= 0) {
                // Block numbers are 16 bits on the wire: 65,536 travels as 0.
                if (number == (expected & 0xFFFF)) {
                    length = received;
                    break;
                }
                status(QStringLiteral("TFTP: %1 block mismatch (wanted %2 got %3)")
                           .arg(stepName).arg(expected).arg(number));
            }
            // Ask again with the last packet sent; a repeated request is not checked.
            if (expected == 1) {
                // Nothing has been acknowledged yet, so the request itself is the last packet
                // sent. From block 2 on, the acknowledgement of the previous block is repeated,
                // which prompts the device to send the wanted one again.
                sendRequest(requestOpcode, name);
            } else if (!sendAck(expected - 1)) {
                status(QStringLiteral("TFTP: %1 ack failed").arg(stepName));
                return;
            }
        }
        if (length < 0) {
            qCDebug(lcTftp).noquote() << "TFTP:" << stepName << "giving up after" << ReadAttempts << "retries";
            return;
        }

        // A target that cannot take the bytes must not end in a reported success.
        const qint64 written = length > 0 ? m_device->write(reinterpret_cast<const char*>(block), length) : 0;
        if (written != length) {
            status(QStringLiteral("TFTP: %1 write failed (wanted %2 got %3)").arg(stepName).arg(length).arg(written));
            return;
        }
        // Follows the write, so the device is not told of a block that the target refused, and
        // precedes the length test, so the closing block is acknowledged too.
        if (!sendAck(expected)) {
            status(QStringLiteral("TFTP: %1 ack failed").arg(stepName));
            return;
        }
        if (length < BlockSize) {
            m_result = 0;
            return;
        }
        if (m_abort)
            return;
        ++expected;
        // The total is given as 0 because the exchange does not learn the size in advance.
        emit dataTransferProgress(qint64(expected) * BlockSize, 0);
    }
}

// Works in lockstep: wait for the acknowledgement of the current block, then send the next. A
// source of 1000 bytes goes out as blocks of 512 and 488 bytes; one of 1024 bytes needs an empty
// third block to mark the end, and an empty source sends one empty block.
void QTFTP2WorkerThread::doWrite()
{
    const QByteArray name = m_fileName.toLatin1();
    const qint64 size = m_device->size();
    m_result = -1;
    // Block lengths are counted in a signed 32-bit size.
    if (size > std::numeric_limits<qint32>::max()) {
        status(QStringLiteral("TFTP: doWrite source too large (%1)").arg(size));
        return;
    }
    const qint64 total = size;
    // Goes back to the start, so a source that was read or filled before is sent whole.
    m_device->reset();
    status(QStringLiteral("TFTP: Writing %1").arg(m_fileName));
    if (!sendRequest(WriteRequest, name))
        return;

    unsigned char block[BlockSize] = {};
    int current = 0;        // the block awaiting its acknowledgement; 0 is the request
    int lastLength = 0;     // bytes of that block
    qint64 remaining = total;
    qint64 acknowledged = 0;
    bool lastBlock = false;
    for (;;) {
        bool accepted = false;
        for (int attempt = 0; attempt < WriteAttempts; ++attempt) {
            if (m_abort) {
                qCDebug(lcTftp) << "doWrite got abort";
                return;
            }
            int number = -1;
            if (receiveAck(&number, m_timeout) >= 0) {
                if (number == (current & 0xFFFF)) {
                    accepted = true;
                    break;
                }
                status(QStringLiteral("TFTP: doWrite block mismatch (wanted %1 got %2)").arg(current).arg(number));
            }
            // Send again what is awaited; the request only after the first two failures.
            if (current > 0)
                sendData(current, block, lastLength);
            else if (attempt < WriteAttempts - 1)
                sendRequest(WriteRequest, name);
        }
        if (!accepted) {
            status(QStringLiteral("TFTP: doWrite giving up after %1 retries").arg(WriteAttempts));
            // Differs from the general -1, so the result shows that the device stopped
            // acknowledging.
            m_result = -2;
            return;
        }
        // Tested after the acknowledgement, so success means that the device has confirmed the
        // closing block too.
        if (lastBlock) {
            m_result = 0;
            return;
        }

        remaining -= lastLength;
        const int length = remaining > BlockSize ? BlockSize : int(remaining);
        // Strictly less: with exactly 512 bytes left a full block goes out, and the next round
        // sends the empty one that ends the transfer.
        if (remaining < BlockSize)
            lastBlock = true;
        // A source that delivers fewer bytes than its size promised would
        // otherwise put stale bytes on the device.
        const qint64 read = length > 0 ? m_device->read(reinterpret_cast<char*>(block), length) : 0;
        if (read != length) {
            status(QStringLiteral("TFTP: doWrite source read short (wanted %1 got %2)").arg(length).arg(read));
            return;
        }
        ++current;
        if (!sendData(current, block, length) || m_abort)
            return;
        // Adds the block confirmed in this round, not the one just sent. With 1000 bytes the
        // signals report 0 and then 512; the end of the transfer is told by commandFinished, not
        // by reaching the total.
        acknowledged += lastLength;
        lastLength = length;
        if (total > 0)
            emit dataTransferProgress(acknowledged, total);
    }
}

void QTFTP2WorkerThread::doDelete()
{
    const QByteArray name = m_fileName.toLatin1();
    // The request is sent again after each unanswered or failed wait, up to three times in all.
    // The loop needs m_result to be nonzero on entry, which run provides.
    for (int cycle = 0; cycle < DeleteCycles && m_result != 0; ++cycle) {
        if (!sendRequest(DeleteRequest, name))
            return;
        if (m_abort) {
            qCDebug(lcTftp) << "doDelete got abort";
            return;
        }
        int number = -1;
        const int received = receiveAck(&number, m_timeout);
        // receiveAck returns the number of bytes after the header, so zero or more is turned into
        // a plain 0. The block number is not looked at.
        m_result = received >= 0 ? 0 : received;
        // A refusal by the device (-3 to -5) or a stop (-6) is final.
        if (received <= -3)
            return;
    }
}

void QTFTP2WorkerThread::doConnect()
{
    const int opcode = m_force ? ForcedConnectRequest : ConnectRequest;
    // Cycles without limit: a silent device is asked until it answers or the
    // worker is stopped.
    for (;;) {
        if (m_abort)
            return;
        if (!sendRequest(opcode, QByteArray())) {
            m_result = -1;
            return;
        }
        // A failed wait, or an error reply with another code, uses up one of these calls before
        // the request is repeated.
        for (int call = 0; call < ConnectCalls; ++call) {
            int number = -1;
            const int received = receiveAck(&number, m_timeout);
            if (m_abort) {
                qCDebug(lcTftp) << "doConnect got abort";
                return;
            }
            if (received >= 0) {
                m_result = 0;
                return;
            }
            if (received == -3 || received == -4 || received == -5) {
                // Keeps the refusal code, so getCommandResult can tell which of the three it was.
                // Asking again is left to the caller.
                m_result = received;
                return;
            }
        }
    }
}

void QTFTP2WorkerThread::doDisconnect()
{
    // Cycles without limit, like the connect; every error reply is a failed wait.
    while (m_result != 0) {
        // m_result is still -1 here, so a stopped disconnect is reported as an error.
        if (m_abort)
            return;
        if (!sendRequest(DisconnectRequest, QByteArray()))
            return;
        for (int call = 0; call < DisconnectCalls; ++call) {
            if (m_abort)
                return;
            int number = -1;
            if (receiveAck(&number, m_timeout) >= 0) {
                m_result = 0;
                return;
            }
        }
    }
}

// --- Packets ----------------------------------------------------------------

bool QTFTP2WorkerThread::sendPacket(const QByteArray& packet, const char* step)
{
    // One write on the connected UDP socket sends one datagram, so the packet must be complete
    // before this call. A failed write returns -1, which the message shows as 0 bytes.
    const qint64 written = m_socket->write(packet);
    if (written == packet.size())
        return true;
    status(QStringLiteral("TFTP: %1 only wrote %2 out of %3 bytes!")
               .arg(QLatin1String(step)).arg(qMax<qint64>(written, 0)).arg(packet.size()));
    return false;
}

// Connect, disconnect and directory requests pass an empty name and give a packet of 2 + 0 + 1 + 5
// + 1 = 9 bytes. The longest name allowed, 503 bytes, fills 512. A longer one is refused before
// anything is sent.
bool QTFTP2WorkerThread::sendRequest(int opcode, const QByteArray& name)
{
    // The name travels as a C string: it ends at its first 0 byte.
    const int terminator = name.indexOf('\0');
    const QByteArray text = terminator < 0 ? name : name.left(terminator);
    if (text.size() > MaxNameBytes) {
        status(QStringLiteral("TFTP: sendRequest name too long (%1)").arg(text.size()));
        return false;
    }
    QByteArray packet;
    packet.reserve(text.size() + 9);
    appendBigEndian16(packet, opcode);
    packet.append(text);
    packet.append('\0');
    packet.append("octet");
    packet.append('\0');
    return sendPacket(packet, "sendRequest");
}

bool QTFTP2WorkerThread::sendData(int blockNumber, const unsigned char* data, unsigned int length)
{
    // Guards the packet size that receivers expect. A length of 0 is allowed and gives the
    // four-byte packet that closes a transfer.
    if (length > unsigned(BlockSize)) {
        status(QStringLiteral("TFTP: sendData too long (%1)").arg(length));
        return false;
    }
    QByteArray packet;
    packet.reserve(int(length) + 4);
    appendBigEndian16(packet, DataPacket);
    appendBigEndian16(packet, blockNumber);
    packet.append(reinterpret_cast<const char*>(data), int(length));
    return sendPacket(packet, "sendData");
}

bool QTFTP2WorkerThread::sendAck(int blockNumber)
{
    QByteArray packet;
    appendBigEndian16(packet, AckPacket);
    appendBigEndian16(packet, blockNumber);
    return sendPacket(packet, "sendAck");
}

// Returns 0 when a datagram is ready, -1 after two silent tries and -6 when the worker is stopped.
// A stop during the second try still gives -1, so callers look at m_abort themselves.
int QTFTP2WorkerThread::waitForDatagram(unsigned int timeout, const char* step)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_abort)
            return -6;
        // Asked before waiting because waitForReadyRead waits for new data and could sleep through
        // a datagram that is already there.
        if (m_socket->hasPendingDatagrams())
            return 0;
        if (m_socket->waitForReadyRead(int(timeout)) && m_socket->hasPendingDatagrams())
            return 0;
        qCDebug(lcTftp) << step << "- no data ready on try" << attempt;
    }
    return -1;
}

// A datagram that cannot be taken is read and dropped, so it costs one
// attempt and is not seen again by the next.
void QTFTP2WorkerThread::discardDatagram()
{
    // Reading with no room takes the datagram off the queue and throws its bytes away.
    m_socket->readDatagram(nullptr, 0);
}

// Returns the payload length, where 0 is valid, or a negative result. The block number is set just
// for a data packet, so callers must not use it after a failure.
int QTFTP2WorkerThread::receiveData(int* blockNumber, unsigned char* buffer, unsigned int bufferSize,
                                    unsigned int timeout)
{
    const int waited = waitForDatagram(timeout, "receiveData");
    if (waited < 0)
        return waited;

    const qint64 size = m_socket->pendingDatagramSize();
    if (size < 4) {
        discardDatagram();
        status(QStringLiteral("TFTP: receiveData bytesAvail too short (%1)").arg(size));
        return -1;
    }
    // The size is tested before reading because readDatagram would cut a longer datagram silently,
    // and a cut block would pass for a full one.
    if (size > PacketSize) {
        discardDatagram();
        status(QStringLiteral("TFTP: receiveData bytesAvail too long (%1)").arg(size));
        return -1;
    }
    unsigned char packet[PacketSize];
    const qint64 read = m_socket->readDatagram(reinterpret_cast<char*>(packet), sizeof packet);
    if (read != size) {
        status(QStringLiteral("TFTP: receiveData receive mismatch (wanted %1 got %2)").arg(size).arg(read));
        return -1;
    }
    switch (readBigEndian16(packet)) {
    case DataPacket: {
        *blockNumber = readBigEndian16(packet + 2);
        // A datagram of 516 bytes carries 512 and one of 4 bytes carries none.
        const int payload = int(size) - 4;
        if (payload > int(bufferSize)) {
            status(QStringLiteral("TFTP: receiveData buffer too small (%1)").arg(payload));
            return -1;
        }
        std::memcpy(buffer, packet + 4, size_t(payload));
        return payload;
    }
    case ErrorPacket:
        status(QStringLiteral("TFTP: receiveData got error code %1").arg(readBigEndian16(packet + 2)));
        // Error codes are not told apart here as they are in receiveAck: receiveBlocks treats them
        // like a lost packet and asks again.
        return -1;
    default:
        status(QStringLiteral("TFTP: receiveData wrong opcode %1").arg(readBigEndian16(packet)));
        return -1;
    }
}

int QTFTP2WorkerThread::receiveAck(int* blockNumber, unsigned int timeout)
{
    const int waited = waitForDatagram(timeout, "receiveAck");
    if (waited < 0)
        return waited;

    const qint64 size = m_socket->pendingDatagramSize();
    // Also catches the -1 that stands for no datagram.
    if (size <= 3) {
        discardDatagram();
        status(QStringLiteral("TFTP: receiveAck bytesAvail too short (%1)").arg(size));
        return -1;
    }
    // A longer reply is cut to one packet's worth; the rest is dropped with it.
    unsigned char packet[PacketSize];
    const qint64 read = m_socket->readDatagram(reinterpret_cast<char*>(packet), sizeof packet);
    if (read < 4) {
        status(QStringLiteral("TFTP: receiveAck bytesAvail too short (%1)").arg(read));
        return -1;
    }
    switch (readBigEndian16(packet)) {
    case AckPacket:
        *blockNumber = readBigEndian16(packet + 2);
        // Gives 0 for a plain four-byte acknowledgement and more for a longer reply, so callers
        // test for zero or more.
        return int(read) - 4;
    case ErrorPacket: {
        const quint16 code = readBigEndian16(packet + 2);
        status(QStringLiteral("TFTP: receiveAck got error code %1").arg(code));
        return refusalResult(code);
    }
    default:
        status(QStringLiteral("TFTP: receiveAck wrong opcode %1").arg(readBigEndian16(packet)));
        return -1;
    }
}

} // namespace ZqDeviceLib
