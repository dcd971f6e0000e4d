/*
 * Answers UDP datagrams on the loopback as a TFTP-like device would, on a thread of its own, so
 * that a test can drive a real client against it. The loop reads a datagram, records it, works out
 * the normal answer from the session of the sending port, lets a matching script step alter that
 * answer and sends the result. The test's thread reaches files, listing, steps and the record
 * under the mutex, while the port is fixed before the thread starts. Settling sends a numbered
 * marker through the same socket queue and waits until the loop has reached it.
 */
#include "tftpdeviceemulator.h"
#include "arrives.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMap>
#include <QMutex>
#include <QThread>
#include <QUdpSocket>

#include <QtEndian>

#include <atomic>

namespace {
constexpr int BlockSize = 512;
// A datagram no client sends (opcode 0xFFFF), followed by a sequence number.
constexpr char SettleMarker[] = "\xFF\xFFsettle";
// Leaves out the terminating zero: 2 opcode bytes and 6 letters make 8, so a marker with its
// number is 12 bytes long.
constexpr int SettleMarkerSize = int(sizeof SettleMarker) - 1;

// Reads two bytes in network order; at + 1 must lie inside bytes. The quint8 casts keep a byte of
// 0x80 or more from being sign-extended: 0x01 0x80 gives 384.
quint16 be16(const QByteArray& bytes, int at)
{
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

// What one client port is doing.
struct Session
{
    enum Kind { Idle, Sending, Taking } kind = Idle;
    QString name;
    QByteArray data;  // Sending: the whole file; Taking: the bytes so far
    // An int, so that it can count past 65535; the number on the wire is its low 16 bits.
    int block = 0;    // Sending: the block last sent; Taking: the block last acknowledged
    bool finished = false;
};
} // namespace

struct TftpDeviceEmulator::Impl : QThread
{
    // Guards files, the listing fields, steps and received, which both threads use. The sessions,
    // vanished and, once the thread runs, the sockets belong to the loop alone.
    mutable QMutex mutex;
    QMap<QString, QByteArray> files;
    QByteArray listing;
    bool listingSet = false;
    bool listingWithSizes = false;
    QList<Step> steps;
    QList<Datagram> received;
    QMap<quint16, Session> sessions;
    std::atomic<bool> stop{false};
    std::atomic<quint32> settled{0};
    quint32 settleAsked = 0; // the caller's thread only
    quint16 port = 0;
    std::unique_ptr<QUdpSocket> socket;
    std::unique_ptr<QUdpSocket> foreign;
    bool vanished = false;

    // Blocks count from 1, so block 2 starts at byte 512. A start at the very end of the data
    // gives an empty payload, which is how a file of 1024 bytes ends: two full blocks, then an
    // empty block 3.
    QByteArray dataBlock(const Session& s) const
    {
        const qint64 start = qint64(s.block - 1) * BlockSize;
        return packet(3, quint16(s.block), s.data.mid(start, BlockSize));
    }

    // Call with the mutex held. Names come in the sorted order of the map.
    QByteArray currentListing() const
    {
        if (listingSet)
            return listing;
        QStringList names{QStringLiteral("FILELIST.DIR")};
        for (auto it = files.constBegin(); it != files.constEnd(); ++it)
            names << (listingWithSizes ? QStringLiteral("%1,%2").arg(it.key()).arg(it.value().size()) : it.key());
        return names.join(QLatin1Char(';')).toLatin1() + QByteArray(1, '\0');
    }

    // The device's normal answer, with the session moved on.
    QByteArray answer(quint16 peer, const QByteArray& in)
    {
        // Too short for an opcode and a number; returning here also keeps such a datagram from
        // creating a session.
        if (in.size() < 4)
            return QByteArray();
        Session& s = sessions[peer];
        const quint16 opcode = be16(in, 0);
        const QString name = QString::fromLatin1(in.mid(2, in.indexOf('\0', 2) - 2));
        switch (opcode) {
        case 1: // read
            if (!files.contains(name))
                return packet(5, 1, "File not found");
            // The session keeps its own copy of the content, so replacing or deleting the file
            // later does not disturb a transfer under way.
            s = Session{Session::Sending, name, files.value(name), 1, false};
            return dataBlock(s);
        case 7: // listing
            s = Session{Session::Sending, QString(), currentListing(), 1, false};
            return dataBlock(s);
        case 2: // write
            s = Session{Session::Taking, name, QByteArray(), 0, false};
            return packet(4, 0);
        case 3: { // data
            if (s.kind != Session::Taking)
                return QByteArray();
            const quint16 number = be16(in, 2);
            // Tested before finished, so a client that missed the last acknowledgement still gets
            // it again. The bytes are not appended a second time.
            if (number == quint16(s.block))
                return packet(4, number); // a block sent again
            if (number != quint16(s.block + 1) || s.finished)
                return QByteArray();
            s.data += in.mid(4);
            ++s.block;
            // A short block, which may be empty, ends the upload. Only now does the file appear in
            // files or replace its older content.
            if (in.size() - 4 < BlockSize) {
                s.finished = true;
                files.insert(s.name, s.data);
            }
            return packet(4, number);
        }
        case 4: { // acknowledgement
            if (s.kind != Session::Sending)
                return QByteArray();
            const quint16 number = be16(in, 2);
            if (number == quint16(s.block)) {
                // With 600 bytes, acknowledging block 1 leads to block 2 with the remaining 88,
                // and acknowledging block 2 ends the transfer, as 600 < 1024.
                if (s.data.size() < qint64(s.block) * BlockSize) {
                    s.finished = true; // the short block was the last
                    return QByteArray();
                }
                ++s.block;
                return dataBlock(s);
            }
            // An acknowledgement of the block before means the last one may have been lost, so it
            // goes out again and the session stays where it is.
            if (number == quint16(s.block - 1))
                return dataBlock(s);
            return QByteArray();
        }
        case 6: // delete
            files.remove(name);
            return packet(4, 0);
        case 8:
        case 9:
        case 10:
            return packet(4, 0);
        default:
            return QByteArray();
        }
    }

    // Goes through all steps, so the one added last wins where several match. With one step at 2
    // for every datagram and a later one at 5, datagram 5 gets the second step and 6 the first
    // again. The pointer is good only while the mutex is held, since adding a step may move the
    // list.
    const Step* stepFor(int index) const
    {
        const Step* found = nullptr;
        for (const Step& step : steps) {
            if (step.at == index || (step.every && index > step.at))
                found = &step;
        }
        return found;
    }

    void handle(const QByteArray& in, const QHostAddress& peer, quint16 peerPort)
    {
        QList<QByteArray> out;
        QByteArray fromOtherPort;
        bool sendFromOtherPort = false;
        {
            QMutexLocker lock(&mutex);
            const int index = received.size();
            received.append({peerPort, in});
            // Worked out whatever the step says, so the session moves on even when the answer is
            // held back. An upload block met with silence is still stored, and its repeat is
            // acknowledged as a duplicate.
            const QByteArray normal = answer(peerPort, in);
            const Step* step = stepFor(index);
            const Act act = step ? step->act : Act::Answer;
            // No answer is an empty one; a scripted datagram may be empty.
            switch (act) {
            case Act::Answer:
                if (!normal.isEmpty())
                    out << normal;
                break;
            case Act::Silence: break;
            case Act::Raw: out << step->bytes; break;
            case Act::Twice:
                if (!normal.isEmpty())
                    out << normal << normal;
                break;
            case Act::Behind:
            case Act::Ahead:
                if (normal.size() >= 4) {
                    QByteArray shifted = normal;
                    // Wraps at 16 bits: one behind 0 is 65535. Only the datagram sent is changed,
                    // not the block number in the session.
                    const quint16 number = quint16(be16(normal, 2) + (act == Act::Ahead ? 1 : -1));
                    shifted[2] = char(number >> 8);
                    shifted[3] = char(number & 0xFF);
                    out << shifted;
                }
                break;
            case Act::Foreign:
                fromOtherPort = step->bytes;
                sendFromOtherPort = true;
                if (!normal.isEmpty())
                    out << normal;
                break;
            case Act::Vanish:
                vanished = true;
                break;
            }
        }
        // Sent before the normal answer, so the client meets the stray bytes first. Sending needs
        // no lock, as everything to send was copied above.
        if (sendFromOtherPort)
            foreign->writeDatagram(fromOtherPort, peer, peerPort);
        for (const QByteArray& bytes : std::as_const(out))
            socket->writeDatagram(bytes, peer, peerPort);
    }

    void run() override
    {
        while (!stop) {
            // Waits at most 20 ms at a time, so a request to stop is noticed soon even when
            // nothing arrives.
            if (!socket->waitForReadyRead(20))
                continue;
            while (!stop && socket->hasPendingDatagrams()) {
                QByteArray in(int(qMax<qint64>(socket->pendingDatagramSize(), 0)), Qt::Uninitialized);
                QHostAddress peer;
                quint16 peerPort = 0;
                // A failed read goes on as an empty datagram: it is recorded and takes up a step
                // index, but has no normal answer.
                if (socket->readDatagram(in.data(), in.size(), &peer, &peerPort) < 0) {
                    in.resize(0);
                }
                if (in.size() == SettleMarkerSize + 4 && in.startsWith(QByteArray(SettleMarker, SettleMarkerSize))) {
                    // Datagrams are handled one after another here, so all that were read before
                    // this marker are already recorded. The marker itself takes up no step index.
                    settled = qFromBigEndian<quint32>(in.constData() + SettleMarkerSize);
                    continue;
                }
                handle(in, peer, peerPort);
                if (vanished) {
                    // The sockets were moved to this thread, so they are destroyed here and not
                    // with Impl. After this no marker is taken in, and settle() fails.
                    socket.reset();
                    foreign.reset();
                    return;
                }
            }
        }
        socket.reset();
        foreign.reset();
    }
};

TftpDeviceEmulator::TftpDeviceEmulator() : d(std::make_unique<Impl>())
{
    // Bound here, so the port is known before the thread runs; used only there afterwards.
    d->socket = std::make_unique<QUdpSocket>();
    // Port 0 lets the system pick a free port, so several emulators can run side by side.
    d->socket->bind(QHostAddress::LocalHost, 0);
    d->port = d->socket->localPort();
    d->foreign = std::make_unique<QUdpSocket>();
    d->foreign->bind(QHostAddress::LocalHost, 0);
    d->socket->moveToThread(d.get());
    d->foreign->moveToThread(d.get());
    d->start();
}

// The thread must have ended before Impl goes, because Qt aborts when a running QThread is
// destroyed.
TftpDeviceEmulator::~TftpDeviceEmulator()
{
    d->stop = true;
    d->wait();
}

QString TftpDeviceEmulator::host()
{
    return QStringLiteral("127.0.0.1");
}

quint16 TftpDeviceEmulator::port() const
{
    return d->port;
}

void TftpDeviceEmulator::setFile(const QString& name, const QByteArray& content)
{
    QMutexLocker lock(&d->mutex);
    d->files.insert(name, content);
}

// Empty for an unknown name as well as for an empty file; hasFile() tells them apart.
QByteArray TftpDeviceEmulator::file(const QString& name) const
{
    QMutexLocker lock(&d->mutex);
    return d->files.value(name);
}

bool TftpDeviceEmulator::hasFile(const QString& name) const
{
    QMutexLocker lock(&d->mutex);
    return d->files.contains(name);
}

void TftpDeviceEmulator::setListing(const QByteArray& listing)
{
    QMutexLocker lock(&d->mutex);
    d->listing = listing;
    // A flag of its own, so that an empty listing can be set too. From here on, sizes and file
    // names no longer affect the listing.
    d->listingSet = true;
}

void TftpDeviceEmulator::setListingWithSizes(bool withSizes)
{
    QMutexLocker lock(&d->mutex);
    d->listingWithSizes = withSizes;
}

void TftpDeviceEmulator::addStep(const Step& step)
{
    QMutexLocker lock(&d->mutex);
    d->steps.append(step);
}

QList<TftpDeviceEmulator::Datagram> TftpDeviceEmulator::received() const
{
    QMutexLocker lock(&d->mutex);
    return d->received;
}

int TftpDeviceEmulator::receivedCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->received.size();
}

bool TftpDeviceEmulator::settle()
{
    // On the loopback a datagram is queued for the device as it is sent, so
    // once the marker is in, what was sent before it is in as well.
    const quint32 number = ++d->settleAsked;
    QByteArray marker(SettleMarker, SettleMarkerSize);
    marker.resize(SettleMarkerSize + 4);
    qToBigEndian<quint32>(number, marker.data() + SettleMarkerSize);
    QUdpSocket sender;
    if (sender.writeDatagram(marker, QHostAddress::LocalHost, d->port) != marker.size())
        return false;
    // Only a safety limit for a device that is gone: normally a few milliseconds.
    QDeadlineTimer limit(ArrivesMs);
    while (d->settled.load() < number) {
        if (limit.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Takes its copy through received(), which does the locking; holding the mutex here as well would
// deadlock. The size test is needed because datagrams of any length are recorded.
QList<QByteArray> TftpDeviceEmulator::receivedWithOpcode(quint16 opcode) const
{
    QList<QByteArray> list;
    for (const Datagram& datagram : received()) {
        if (datagram.bytes.size() >= 2 && be16(datagram.bytes, 0) == opcode)
            list << datagram.bytes;
    }
    return list;
}

// Both numbers go out high byte first: packet(4, 300) is 00 04 01 2C. In an error packet the
// second one is the error code.
QByteArray TftpDeviceEmulator::packet(quint16 opcode, quint16 number, const QByteArray& payload)
{
    QByteArray bytes;
    bytes.append(char(opcode >> 8)).append(char(opcode & 0xFF));
    bytes.append(char(number >> 8)).append(char(number & 0xFF));
    return bytes + payload;
}

// An empty name still gives 9 bytes, enough to pass the length check in answer().
QByteArray TftpDeviceEmulator::request(quint16 opcode, const QByteArray& name)
{
    QByteArray bytes;
    bytes.append(char(opcode >> 8)).append(char(opcode & 0xFF));
    return bytes + name + QByteArray(1, '\0') + "octet" + QByteArray(1, '\0');
}
