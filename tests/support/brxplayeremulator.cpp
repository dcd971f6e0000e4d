/*
 * Plays the device end of a packet link over a pseudo-terminal, on one worker thread that lives as
 * long as the object. The thread reads a packet, acknowledges it, joins payloads until a request
 * is complete, answers it from its stored resources and sends the reply in packets, waiting for
 * the host's acknowledgement between them. The calling thread sets resources, faults, pauses and
 * hangs and reads the records through one mutex, which the worker gives up before it writes to the
 * terminal. A condition variable ends a pause, and a pipe wakes the worker out of poll() at
 * shutdown.
 */
#include "brxplayeremulator.h"

#include "devicelib/cbrxusbinterface.h"

#include <QJsonDocument>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using ZqDeviceLib::packetUnion;
using ZqDeviceLib::zqdp_generate_checksum;

namespace {
// Flag 4 marks acknowledgements both ways: the emulator's own carry it too.
constexpr quint16 HostAckFlag = 4;
const QByteArray ContinuePayload("\0\0\0\0", 4);
const QByteArray StopPayload("\1\0\0\0", 4);

// Gives a packet's place in its message: 0 for the sole packet, 1 for the first, 2 for a middle
// one, 3 for the last. Three packets get 1, 2, 3 and two get 1, 3.
quint16 flagFor(int index, int count)
{
    if (count == 1)
        return 0;
    if (index == 0)
        return 1;
    return index == count - 1 ? 3 : 2;
}

// Builds header, payload and checksum into one packet. A payload above ZqdpMaxPayload is cut, so
// callers split longer data themselves.
QByteArray packetBytes(quint16 flag, const QByteArray& payload, bool checksumRight = true)
{
    packetUnion packet;
    const int size = qMin<int>(payload.size(), ZqDeviceLib::ZqdpMaxPayload);
    packet.setHeader(flag, 80, quint16(size + ZqDeviceLib::ZqdpHeaderSize), 0);
    std::memcpy(packet.bytes + ZqDeviceLib::ZqdpHeaderSize, payload.constData(), size_t(size));
    const quint16 checksum = zqdp_generate_checksum(packet);
    // XOR with a non-zero constant changes the value whatever it is, so the wrong checksum can't
    // come out right by chance.
    packet.setChecksum(checksumRight ? checksum : quint16(checksum ^ 0x5A5A));
    return QByteArray(reinterpret_cast<const char*>(packet.bytes), size + ZqDeviceLib::ZqdpHeaderSize);
}

// A negative length means the size of body. The show file's HEAD and GET pass an explicit length
// with an empty body, to announce a file that is not in this text.
QByteArray okReply(const QByteArray& contentType, const QByteArray& body, qint64 length = -1)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: "
           + QByteArray::number(length < 0 ? body.size() : length) + "\r\n\r\n" + body;
}

QByteArray notFound()
{
    return QByteArrayLiteral("HTTP/1.1 404 NOT FOUND\r\nContent-Type: text/plain\r\n\r\n");
}
}

// State shared by the worker thread and the test's calls. Members from descriptor down to answered
// are guarded by mutex; stopping and open are atomic because they are also read without it.
struct BrxPlayerEmulator::Impl
{
    int master = -1;
    // Kept open here although the host opens the terminal by its path: on Linux, reading the
    // master fails with EIO once no slave descriptor is left, which would end the worker between
    // two connections of the host.
    int slave = -1;
    // Read end and write end of the pipe that interrupts waitFor() at shutdown.
    int wake[2] = {-1, -1};
    QString name;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> open{true};

    mutable std::mutex mutex;
    QByteArray descriptor = BrxPlayerEmulator::descriptorJson(QStringLiteral("0A0B0C0D"));
    QByteArray mfg;
    QByteArray show;
    QString showName;
    QString activeEffect = QStringLiteral("color_wash");
    QString outputStream = QStringLiteral("active_effect");
    QMap<QString, QByteArray> effects;
    int chunk = 512;
    int pauseAt = -1;
    // Host packets received so far, and the numbers among them of a held
    // acknowledgement and of a hang.
    int received = 0;
    int uploadPauseAt = -1;
    int hangFrom = -1;
    Hang hang = Hang::Silent;
    bool hung = false;
    int swallowed = 0;
    // One flag and one condition variable serve both the download and the upload pause, so
    // resume() ends either.
    bool paused = false;
    std::condition_variable resumed;
    QList<FaultSpec> faults;
    QList<HostPacket> packets;
    QList<QByteArray> acks;
    QList<Request> requests;
    int frames = 0;
    QByteArray lastFrame;
    qint64 sent = 0;
    int answered = 0;

    // Used by the emulator's thread only.
    QByteArray inbox;
    // A packet that awaitAck() read but that was no acknowledgement; nextPacket() hands it out
    // before reading anything more.
    std::optional<HostPacket> pushedBack;
    QByteArray pending;
    int pendingPackets = 0;

    // Go lets run() take the next packet, even after a reply that a fault cut short. Stop ends the
    // thread, because the terminal is closed or failed or the emulator is shutting down.
    enum class Outcome { Go, Stop };

    // Blocks without a time limit until the master is ready or the wake pipe has a byte. That byte
    // is not read out again, so after shutdown begins each further wait returns false at once.
    bool waitFor(short events)
    {
        pollfd fds[2] = {{master, events, 0}, {wake[0], POLLIN, 0}};
        for (;;) {
            const int n = ::poll(fds, 2, -1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || stopping.load() || (fds[1].revents & POLLIN))
                return false;
            // A hang-up or error counts as ready: the read or write that follows then meets the
            // failure and reports it.
            if (fds[0].revents & (events | POLLHUP | POLLERR))
                return true;
        }
    }

    // Takes exactly count bytes out of inbox, reading more as needed. One read may bring several
    // packets; what is left over stays in inbox for the next call. A count of 0 succeeds at once
    // with an empty result.
    bool readExact(QByteArray& out, int count)
    {
        while (inbox.size() < count) {
            if (!waitFor(POLLIN))
                return false;
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                inbox.append(buffer, int(n));
            else if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            else
                return false;
        }
        out = inbox.left(count);
        inbox.remove(0, count);
        return true;
    }

    // Writes everything despite short writes and a full terminal buffer, for which it waits on
    // POLLOUT. It locks the mutex to count what was sent, so a caller must not hold it: std::mutex
    // is not recursive.
    bool writeAll(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                std::lock_guard<std::mutex> lock(mutex);
                sent += n;
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (!waitFor(POLLOUT))
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }

    // Reads the fixed-size header first, because it tells how many payload bytes follow. False
    // means that the link or the emulator is ending, not that the packet was bad.
    bool nextPacket(HostPacket& packet)
    {
        if (pushedBack) {
            packet = *pushedBack;
            pushedBack.reset();
            return true;
        }
        QByteArray header;
        if (!readExact(header, ZqDeviceLib::ZqdpHeaderSize))
            return false;
        packetUnion raw;
        std::memcpy(raw.bytes, header.constData(), size_t(header.size()));
        packet.flag = raw.flag();
        packet.length = raw.length();
        packet.checksum = raw.checksum();
        const int payload = raw.payloadLength();
        if (!readExact(packet.payload, payload))
            return false;
        // The checksum covers the whole packet, so the payload has to be back behind the header
        // before it is computed.
        std::memcpy(raw.bytes + ZqDeviceLib::ZqdpHeaderSize, packet.payload.constData(), size_t(payload));
        // The host leaves live frames unchecked: their checksum field is 0.
        packet.checksumValid = packet.checksum == 0 || zqdp_generate_checksum(raw) == packet.checksum;
        return true;
    }

    // Returns the first stored fault that fits the phase, the request text and, for replies, the
    // packet number, and uses up one of its times. With times 2 it becomes 1 and stays; at the
    // next match it reaches 0 and is removed. A value of 0 or below is not counted down and stays
    // until clearFaults().
    std::optional<FaultSpec> takeFault(bool ackPhase, const QByteArray& request, int replyPacket)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (int i = 0; i < faults.size(); ++i) {
            FaultSpec& f = faults[i];
            // The faults not listed here, Close among them, belong to the reply phase.
            const bool isAck = f.fault == Fault::AckStop || f.fault == Fault::AckShort
                               || f.fault == Fault::AckBadChecksum || f.fault == Fault::AckSilence;
            if (isAck != ackPhase || (!f.path.isEmpty() && !request.contains(f.path)))
                continue;
            if (!ackPhase && f.replyPacket != replyPacket)
                continue;
            // Copied before removeAt(), which would leave the reference f pointing at a removed
            // element.
            const FaultSpec taken = f;
            if (f.times > 0 && --f.times == 0)
                faults.removeAt(i);
            return taken;
        }
        return std::nullopt;
    }

    void closeTerminal()
    {
        // Cleared before the descriptors are closed, because hostBytesWaiting() and
        // playerBytesWaiting() look at it before they use them. The -1 set below tells the
        // destructor that nothing is left to close.
        open.store(false);
        ::close(master);
        ::close(slave);
        master = slave = -1;
    }

    // Sends the normal acknowledgement, or the faulty one if a fault is given. The result tells
    // whether the write worked, not which payload went out: a stop payload that was sent still
    // gives Go.
    Outcome acknowledge(const FaultSpec* fault)
    {
        if (!fault)
            return writeAll(packetBytes(HostAckFlag, ContinuePayload)) ? Outcome::Go : Outcome::Stop;
        switch (fault->fault) {
        case Fault::AckStop: return writeAll(packetBytes(HostAckFlag, StopPayload)) ? Outcome::Go : Outcome::Stop;
        case Fault::AckShort: return writeAll(packetBytes(HostAckFlag, QByteArray(3, 0))) ? Outcome::Go : Outcome::Stop;
        case Fault::AckBadChecksum:
            return writeAll(packetBytes(HostAckFlag, ContinuePayload, false)) ? Outcome::Go : Outcome::Stop;
        default: return Outcome::Go; // silence
        }
    }

    // Splits the joined payloads into header and body at the first blank line. Without one,
    // everything is header and the body stays empty.
    Request parse(const QByteArray& bytes, int packetCount)
    {
        Request request;
        request.packets = packetCount;
        const int end = bytes.indexOf("\r\n\r\n");
        request.header = end < 0 ? bytes : bytes.left(end);
        const QByteArray rest = end < 0 ? QByteArray() : bytes.mid(end + 4);
        const QList<QByteArray> lines = request.header.split('\n');
        const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
        request.method = words.value(0);
        request.path = words.value(1);
        int contentLength = 0;
        // The name is matched in exactly this spelling, and 16 is the length of "Content-Length:
        // ". Without such a line the length is 0 and the body is empty.
        for (const QByteArray& line : lines) {
            if (line.startsWith("Content-Length: "))
                contentLength = line.mid(16).trimmed().toInt();
        }
        // A show upload announces no length: the file follows in packets of its own.
        if (request.method == "POST" && request.path == "/v1/custom_show.sho")
            request.body = rest;
        else
            request.body = rest.left(contentLength);
        if (request.method == "POST" && request.path.endsWith(".json")) {
            const QJsonDocument document = QJsonDocument::fromJson(request.body);
            // An array or malformed text counts as not valid, and json is then an empty object, so
            // lookups in it find nothing.
            request.jsonValid = document.isObject();
            request.json = document.object();
        }
        return request;
    }

    // The reply text and, for a download, the file that follows it.
    void serve(const Request& request, QByteArray& text, QByteArray& data, bool& download)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const QByteArray& m = request.method;
        const QByteArray& p = request.path;
        download = false;
        // The fixed resources must be tested before the last .json branch, which would take their
        // names for effect names.
        if (p == "/v1/descriptor.json" && m == "GET") {
            text = okReply("application/json", descriptor);
        } else if (p == "/v1/mfg.json" && m == "GET") {
            text = mfg.isEmpty() ? notFound() : okReply("application/json", mfg);
        } else if (p == "/v1/custom_show.sho") {
            if (m == "HEAD") {
                text = show.isEmpty() ? notFound() : okReply("application/octet-stream", QByteArray(), show.size());
            } else if (m == "GET") {
                text = show.isEmpty() ? notFound() : okReply("application/octet-stream", QByteArray(), show.size());
                // An empty show is answered with the 404 text alone and no data packets.
                download = !show.isEmpty();
                // The copy lets reply() go on sending this file after the lock is gone, even if
                // setShowFile() replaces the show meanwhile.
                data = show;
            } else if (m == "POST") {
                // An upload with an empty body leaves the player as if it had no show, since empty
                // is what stands for none.
                show = request.body;
                text = okReply("text/plain", QByteArray());
            } else if (m == "DELETE") {
                show.clear();
                text = okReply("text/plain", QByteArray());
            } else {
                text = notFound();
            }
        } else if (p == "/v1/custom_show.json" && m == "POST") {
            showName = request.json.value(QStringLiteral("sho_name")).toString();
            text = okReply("text/plain", QByteArray());
        } else if (p == "/v1/playback.json") {
            if (m == "GET") {
                const QJsonObject state{{QStringLiteral("active_effect"), activeEffect},
                                        {QStringLiteral("output_stream"), outputStream}};
                text = okReply("application/json", QJsonDocument(state).toJson(QJsonDocument::Compact));
            } else {
                // A field the request leaves out keeps its old value.
                if (request.json.contains(QStringLiteral("active_effect")))
                    activeEffect = request.json.value(QStringLiteral("active_effect")).toString();
                if (request.json.contains(QStringLiteral("output_stream")))
                    outputStream = request.json.value(QStringLiteral("output_stream")).toString();
                text = okReply("text/plain", QByteArray());
            }
        } else if (p == "/v1/passthrough.bin" && m == "POST") {
            ++frames;
            lastFrame = request.body;
            text = okReply("text/plain", QByteArray());
        } else if (p.startsWith("/v1/") && p.endsWith(".json")) {
            // Names travel percent-encoded.
            const QString effect = QString::fromUtf8(QByteArray::fromPercentEncoding(p.mid(4, p.size() - 9)));
            // The name lies between the 4 characters of "/v1/" and the 5 of ".json", hence the 9:
            // "/v1/my%20fx.json" has 16 characters, so 7 are taken, "my%20fx", which decodes to
            // "my fx".
            if (m == "GET") {
                text = effects.contains(effect) ? okReply("application/json", effects.value(effect)) : notFound();
            } else if (m == "POST") {
                effects.insert(effect, request.body);
                text = okReply("text/plain", QByteArray());
            } else if (m == "DELETE") {
                effects.remove(effect);
                text = okReply("text/plain", QByteArray());
            } else {
                text = notFound();
            }
        } else {
            text = notFound();
        }
    }

    // Sends the answer packet by packet and stops early on a fault or when the host doesn't want
    // more. A download puts its header text in a packet of its own: with chunks of 512, a show of
    // 1200 bytes goes out as text, 512, 512 and 176 bytes, with flags 1, 2, 2, 3.
    Outcome reply(const Request& request)
    {
        QByteArray text;
        QByteArray data;
        bool download = false;
        serve(request, text, data, download);
        const int size = qMax(1, chunkSize());
        QList<QByteArray> payloads;
        if (download) {
            payloads << text;
            for (int at = 0; at < data.size(); at += size)
                payloads << data.mid(at, size);
        } else {
            // The second condition gives even an empty text one packet, so there is something to
            // send.
            for (int at = 0; at < text.size() || payloads.isEmpty(); at += size)
                payloads << text.mid(at, size);
        }
        const QByteArray requestText = request.header;
        for (int i = 0; i < payloads.size(); ++i) {
            if (download) {
                std::unique_lock<std::mutex> lock(mutex);
                // Cleared before waiting, so the pause happens once. The wait releases the mutex,
                // which lets resume() and the getters in while the worker sleeps, and it also ends
                // at shutdown.
                if (i == pauseAt) {
                    pauseAt = -1;
                    paused = true;
                    resumed.wait(lock, [this] { return !paused || stopping.load(); });
                }
            }
            const quint16 flag = flagFor(i, int(payloads.size()));
            const std::optional<FaultSpec> fault = takeFault(false, requestText, i);
            if (fault) {
                switch (fault->fault) {
                case Fault::Close: closeTerminal(); return Outcome::Stop;
                case Fault::ReplyLength: {
                    // Starts from a bare header and overwrites the length field in bytes 4 and 5,
                    // low byte first. If the claimed length exceeds the header, filler makes the
                    // packet really that long; otherwise just the header goes out.
                    QByteArray bytes = packetBytes(flag, QByteArray());
                    bytes[4] = char(fault->lengthField & 0xFF);
                    bytes[5] = char((fault->lengthField >> 8) & 0xFF);
                    if (fault->lengthField > ZqDeviceLib::ZqdpHeaderSize)
                        bytes.append(QByteArray(fault->lengthField - ZqDeviceLib::ZqdpHeaderSize, '\x55'));
                    return writeAll(bytes) ? Outcome::Go : Outcome::Stop;
                }
                case Fault::ReplyCut: {
                    const QByteArray bytes = packetBytes(flag, payloads.at(i));
                    return writeAll(bytes.left(bytes.size() / 2)) ? Outcome::Go : Outcome::Stop;
                }
                case Fault::ReplyBadChecksum:
                    if (!writeAll(packetBytes(flag, payloads.at(i), false)))
                        return Outcome::Stop;
                    // The host still acknowledges it before it gives up.
                    if (flag == 1 || flag == 2)
                        return awaitAck() == AckResult::Lost ? Outcome::Stop : Outcome::Go;
                    return Outcome::Go;
                default: break;
                }
            }
            if (!writeAll(packetBytes(flag, payloads.at(i))))
                return Outcome::Stop;
            // The first and middle packets need the host's acknowledgement before the next one
            // goes out. After a single or last packet nothing is awaited here; an acknowledgement
            // that comes anyway is recorded by run().
            if (flag == 1 || flag == 2) {
                const AckResult ack = awaitAck();
                if (ack == AckResult::Lost)
                    return Outcome::Stop;
                // A stop, or a new packet in place of the acknowledgement, drops the rest of this
                // reply but keeps the player running.
                if (ack != AckResult::Continue)
                    return Outcome::Go;
            }
        }
        return Outcome::Go;
    }

    enum class AckResult { Continue, Stop, NotAnAck, Lost };

    // Reads the host's next packet and sorts it. It blocks until one arrives, so a host that falls
    // silent in the middle of a reply holds the worker here until shutdown.
    AckResult awaitAck()
    {
        HostPacket ack;
        if (!nextPacket(ack))
            return AckResult::Lost;
        if (ack.flag != HostAckFlag) {
            // The host gave up on this reply and sent something new.
            pushedBack = ack;
            return AckResult::NotAnAck;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            acks << ack.payload;
        }
        // Only the exact stop payload stops the reply; any other content means go on.
        return ack.payload == StopPayload ? AckResult::Stop : AckResult::Continue;
    }

    int chunkSize()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return chunk;
    }

    // The worker's loop: one host packet per round, until reading, acknowledging or replying
    // reports the end.
    void run()
    {
        for (;;) {
            HostPacket packet;
            if (!nextPacket(packet))
                return;
            std::unique_lock<std::mutex> lock(mutex);
            // Acknowledgements arriving outside a reply are recorded but not counted in received,
            // so they don't shift the packet numbers of hangAt() and pauseUploadAt().
            if (packet.flag == HostAckFlag) {
                acks << packet.payload;
                continue;
            }
            packets << packet;
            const int index = received++;
            if (hangFrom >= 0 && index >= hangFrom) {
                hung = true;
                ++swallowed;
                if (hang == Hang::Unplugged) {
                    closeTerminal();
                    return;
                }
                // The packet is not added to pending, so a request under way stays as it was
                // before the hang.
                continue;
            }
            // By now the packet is in the records but not acknowledged, which is the state a test
            // wants to catch.
            if (index == uploadPauseAt) {
                uploadPauseAt = -1;
                paused = true;
                resumed.wait(lock, [this] { return !paused || stopping.load(); });
            }
            // Must come before takeFault() and acknowledge(): both paths lock the mutex themselves
            // and would deadlock.
            lock.unlock();

            // Flag 0 or 1 begins a new request and discards an unfinished one; any other flag
            // continues what is pending.
            const bool starts = packet.flag == 0 || packet.flag == 1;
            const QByteArray candidate = starts ? packet.payload : pending + packet.payload;
            // Matched against the text gathered so far, so a fault with a path also hits the later
            // packets of a request that named it in its first.
            const std::optional<FaultSpec> fault = takeFault(true, candidate, 0);
            if (acknowledge(fault ? &*fault : nullptr) == Outcome::Stop)
                return;
            if (fault)
                continue; // not taken: the host sends it again
            // Changed only after a normal acknowledgement, so a packet sent again after a fault is
            // not joined twice.
            pendingPackets = starts ? 1 : pendingPackets + 1;
            pending = candidate;
            if (packet.flag == 0 || packet.flag == 3) {
                const Request request = parse(pending, pendingPackets);
                pending.clear();
                {
                    // Recorded before the reply starts, so a test that has seen any of the reply
                    // finds its request in requests().
                    std::lock_guard<std::mutex> recordLock(mutex);
                    requests << request;
                }
                if (reply(request) == Outcome::Stop)
                    return;
                std::lock_guard<std::mutex> answeredLock(mutex);
                // Counts replies ended early by a fault or by the host as well, as long as the
                // link still works.
                ++answered;
            }
        }
    }
};

// Sets up the terminal and the wake pipe before it starts the thread, which uses both from its
// first read.
BrxPlayerEmulator::BrxPlayerEmulator() : d(std::make_unique<Impl>())
{
    char path[256] = {};
    if (::openpty(&d->master, &d->slave, path, nullptr, nullptr) != 0)
        qFatal("BrxPlayerEmulator: openpty failed: %s", std::strerror(errno));
    // Raw mode keeps the terminal from echoing input or translating bytes such as carriage
    // returns, which would damage binary packets.
    termios settings;
    ::tcgetattr(d->slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(d->slave, TCSANOW, &settings);
    ::fcntl(d->master, F_SETFL, ::fcntl(d->master, F_GETFL) | O_NONBLOCK);
    ::fcntl(d->master, F_SETFD, FD_CLOEXEC);
    ::fcntl(d->slave, F_SETFD, FD_CLOEXEC);
    if (::pipe2(d->wake, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("BrxPlayerEmulator: pipe failed");
    d->name = QString::fromLocal8Bit(path);
    d->thread = std::thread([this] { d->run(); });
}

// Wakes the worker wherever it may be blocked, waits for it to end and then closes the descriptors
// it was using.
BrxPlayerEmulator::~BrxPlayerEmulator()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // Set under the mutex so that a worker about to pause can't check the flag, miss the
        // notification and then sleep for good.
        d->stopping.store(true);
    }
    d->resumed.notify_all();
    // The notification above reaches a paused worker; this byte reaches one that sits in poll().
    const char byte = 1;
    (void)!::write(d->wake[1], &byte, 1);
    d->thread.join();
    // The worker may already have closed the terminal through a Close fault or an unplugged hang.
    if (d->master >= 0)
        d->closeTerminal();
    ::close(d->wake[0]);
    ::close(d->wake[1]);
}

QString BrxPlayerEmulator::portName() const { return d->name; }
bool BrxPlayerEmulator::isOpen() const { return d->open.load(); }

QByteArray BrxPlayerEmulator::descriptorJson(const QString& serial, const QString& firmware, int messageSize)
{
    const QJsonObject descriptor{{QStringLiteral("serial_number"), serial},
                                 {QStringLiteral("firmware_version"), firmware},
                                 {QStringLiteral("message_size"), messageSize},
                                 {QStringLiteral("product_string"), QStringLiteral("Brisel")},
                                 {QStringLiteral("production_date"), QStringLiteral("2013-04-02")}};
    return QJsonDocument(descriptor).toJson(QJsonDocument::Compact);
}

// Fills the file with a pattern that depends on the position, then writes the name into bytes 28
// to 59. The minimum of 60 makes room for that field. Byte 0 is 3, byte 1 is 10, and byte 100 is
// 703 & 0xFF = 191.
QByteArray BrxPlayerEmulator::showFileNamed(const QByteArray& name, int size)
{
    QByteArray file(qMax(size, 60), '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = char((i * 7 + 3) & 0xFF);
    std::memset(file.data() + 28, 0, 32);
    // A name over 32 bytes is cut; one of 32 or more fills the field with no zero after it.
    std::memcpy(file.data() + 28, name.constData(), size_t(qMin<qsizetype>(name.size(), 32)));
    return file;
}

// Holds the mutex to the end of the enclosing scope. A getter's return value is copied before the
// guard goes, so callers get a snapshot.
#define LOCKED std::lock_guard<std::mutex> lock(d->mutex)

void BrxPlayerEmulator::setDescriptor(const QByteArray& body) { LOCKED; d->descriptor = body; }
// A number past the end of the next download stays set and takes effect in a later one that is
// long enough.
void BrxPlayerEmulator::pauseDownloadAt(int packet) { LOCKED; d->pauseAt = packet; }
void BrxPlayerEmulator::pauseUploadAt(int packet) { LOCKED; d->uploadPauseAt = d->received + packet; }

void BrxPlayerEmulator::hangAt(int packet, Hang how)
{
    LOCKED;
    // Turns the relative number into an absolute one: with 5 packets received, 2 gives 7, so
    // packets 5 and 6 are still answered and 7 is the first one swallowed.
    d->hangFrom = d->received + packet;
    d->hang = how;
    d->hung = false;
    d->swallowed = 0;
}

bool BrxPlayerEmulator::hasHung() const { LOCKED; return d->hung; }
int BrxPlayerEmulator::swallowed() const { LOCKED; return d->swallowed; }

// Leaves the swallowed count as it is until the next hangAt(). It does not bring back an unplugged
// player, whose thread has ended.
void BrxPlayerEmulator::recover()
{
    LOCKED;
    d->hangFrom = -1;
    d->hung = false;
}
bool BrxPlayerEmulator::isPaused() const { LOCKED; return d->paused; }

// Asks the master's side of the terminal, so bytes the worker has already moved into inbox don't
// count. A closed terminal or a failed query gives 0.
int BrxPlayerEmulator::hostBytesWaiting() const
{
    int count = 0;
    if (d->open.load() && ::ioctl(d->master, FIONREAD, &count) != 0)
        count = 0;
    return count;
}

qint64 BrxPlayerEmulator::bytesSent() const { LOCKED; return d->sent; }
int BrxPlayerEmulator::answered() const { LOCKED; return d->answered; }

// The same question on the slave's side, where the emulator's writes wait for the host.
int BrxPlayerEmulator::playerBytesWaiting() const
{
    int count = 0;
    if (d->open.load() && ::ioctl(d->slave, FIONREAD, &count) != 0)
        count = 0;
    return count;
}

// Changes the flag under the mutex, as the waiting worker checks it there, and notifies after
// unlocking so the worker can go on at once. A pause that is set but not yet reached stays set.
void BrxPlayerEmulator::resume()
{
    {
        LOCKED;
        d->paused = false;
    }
    d->resumed.notify_all();
}
void BrxPlayerEmulator::setMfg(const QByteArray& body) { LOCKED; d->mfg = body; }
void BrxPlayerEmulator::setShowFile(const QByteArray& file) { LOCKED; d->show = file; }
QByteArray BrxPlayerEmulator::showFile() const { LOCKED; return d->show; }
QString BrxPlayerEmulator::showName() const { LOCKED; return d->showName; }
void BrxPlayerEmulator::setActiveEffect(const QString& name) { LOCKED; d->activeEffect = name; }
QString BrxPlayerEmulator::activeEffect() const { LOCKED; return d->activeEffect; }
QString BrxPlayerEmulator::outputStream() const { LOCKED; return d->outputStream; }
void BrxPlayerEmulator::setEffect(const QString& name, const QByteArray& json) { LOCKED; d->effects.insert(name, json); }
QByteArray BrxPlayerEmulator::effect(const QString& name) const { LOCKED; return d->effects.value(name); }
bool BrxPlayerEmulator::hasEffect(const QString& name) const { LOCKED; return d->effects.contains(name); }
// The upper bound matters because packetBytes() would silently cut a larger chunk and lose its
// tail.
void BrxPlayerEmulator::setChunkSize(int bytes) { LOCKED; d->chunk = qBound(1, bytes, ZqDeviceLib::ZqdpMaxPayload); }
// Appended at the end: of several faults that fit, the one added first is used first.
void BrxPlayerEmulator::addFault(const FaultSpec& fault) { LOCKED; d->faults << fault; }
void BrxPlayerEmulator::clearFaults() { LOCKED; d->faults.clear(); }
QList<BrxPlayerEmulator::HostPacket> BrxPlayerEmulator::hostPackets() const { LOCKED; return d->packets; }
QList<QByteArray> BrxPlayerEmulator::hostAcks() const { LOCKED; return d->acks; }
QList<BrxPlayerEmulator::Request> BrxPlayerEmulator::requests() const { LOCKED; return d->requests; }
int BrxPlayerEmulator::frameCount() const { LOCKED; return d->frames; }
QByteArray BrxPlayerEmulator::lastFrame() const { LOCKED; return d->lastFrame; }

// The counters received, sent, answered and swallowed keep running, as does lastFrame. Resetting
// received would shift a hang or upload pause already set, because those are stored as absolute
// packet numbers.
void BrxPlayerEmulator::clearRecords()
{
    LOCKED;
    d->packets.clear();
    d->acks.clear();
    d->requests.clear();
    d->frames = 0;
}

#undef LOCKED
