/*
 * Plays a device on a simulated USB chip: receive() cuts the bytes written to the chip into
 * packets, handle() checks and records each one, and dispatch() acts on the stored files, settings
 * and open handles, with answer() sending what goes back. Faults and hold rules set beforehand
 * bend that path: a fault spoils or drops an outgoing packet or unplugs the chip, a hold rule
 * parks a request until it is released. Request 0xDEAD switches receive() to text commands until
 * :Z. m_mutex guards this state; receive(), the setters and the queries take it, and the helpers
 * below them expect it held.
 */
#include "support/os3playeremulator.h"
#include "support/arrives.h"

#include "support/simusbbus.h"

#include "ftd2xx/ftd2xx.h"

#include <QDeadlineTimer>
#include <QPair>
#include <QVector>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace {

constexpr quint32 Magic = 0x566F726E;
constexpr char Stuff = char(0xBC);
constexpr quint16 RootDirectory = 0xFFFF;

quint16 u16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 u32(const QByteArray& b, int at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v));
    put16(b, quint16(v >> 16));
}

// The ones'-complement sum of the bytes as little-endian words, a zero byte
// padding an odd count.
quint16 onesSum(const QByteArray& bytes)
{
    quint32 sum = 0;
    for (int k = 0; k < bytes.size(); k += 2)
        sum += quint8(bytes[k]) | (k + 1 < bytes.size() ? quint8(bytes[k + 1]) << 8 : 0);
    // One pass can carry again: 0x1FFFF folds to 0x10000, and only the second pass gives 0x0001.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(sum);
}

// Frames a raw packet for the wire: a 0xBC inside it is followed by a zero byte, and two in a row
// mark the end. 01 BC 02 goes out as 01 BC 00 02 BC BC.
QByteArray stuffed(const QByteArray& raw)
{
    QByteArray out;
    for (char c : raw) {
        out.append(c);
        if (c == Stuff)
            out.append('\0');
    }
    out.append(Stuff);
    out.append(Stuff);
    return out;
}

QByteArray fatField(const QString& text, int size)
{
    QByteArray field = text.toLatin1().left(size);
    field.append(QByteArray(size - field.size(), ' '));
    return field;
}

// A 12-byte name field, zero-filled or full.
QString nameField(const QByteArray& payload, int at)
{
    const QByteArray field = payload.mid(at, 12);
    const int end = field.indexOf('\0');
    return QString::fromLatin1(end < 0 ? field : field.left(end)).toUpper();
}

const QList<QByteArray>& bootloaderCommands()
{
    static const QList<QByteArray> commands{":V", ":B", ":Z", ":XDEADDEAD"};
    return commands;
}

} // namespace

Os3PlayerEmulator::Os3PlayerEmulator(SimUsbBus& bus, const Spec& spec) : m_spec(spec)
{
    SimChipSpec chipSpec;
    chipSpec.manufacturer = "Quorvel Tavrin.";
    chipSpec.product = "Ostrel 3";
    chipSpec.serial = spec.usbSerial;
    m_chip = bus.addChip(chipSpec);
    programChip();
    m_blAnswers[":V"] = QByteArray::number(spec.firmware, 16).toUpper() + 'U';
    m_blAnswers[":B"] = "0100U";
    m_blAnswers[":Z"] = "U";
    m_blAnswers[":XDEADDEAD"] = "U";
    // Hooked up last, so that receive() sees nothing before the chip is programmed and the answers
    // are filled in.
    m_chip->setOutHook([this](int, const QByteArray& bytes) { receive(bytes); });
}

Os3PlayerEmulator::~Os3PlayerEmulator()
{
    m_chip->setOutHook(nullptr);
}

void Os3PlayerEmulator::programChip()
{
    // Opening and closing a chip costs the driver up to half a second: each
    // image is programmed through it once, later chips get a copy.
    static QMutex cacheMutex;
    static QMap<QPair<QByteArray, quint32>, QVector<uint16_t>> images;
    const QPair<QByteArray, quint32> key(m_spec.usbSerial, m_spec.serialNumber);
    {
        // The lock is dropped before the slow driver calls, so two emulators with the same key may
        // both program their chips; the later insert just replaces the earlier image.
        QMutexLocker lock(&cacheMutex);
        if (images.contains(key)) {
            m_chip->setEeprom(images.value(key));
            return;
        }
    }
    QByteArray serial = m_spec.usbSerial;
    FT_HANDLE handle = nullptr;
    if (FT_OpenEx(serial.data(), Ftd2xx::OpenBySerialNumber, &handle) != Ftd2xx::StatusOk)
        qFatal("Os3PlayerEmulator: cannot open its chip %s", serial.constData());
    char manufacturer[] = "Quorvel Tavrin.";
    char description[] = "Ostrel 3";
    char manufacturerId[3] = {serial.size() > 0 ? serial[0] : '\0', serial.size() > 1 ? serial[1] : '\0', 0};
    FT_PROGRAM_DATA data;
    std::memset(&data, 0, sizeof data);
    data.Signature2 = 0xFFFFFFFFu;
    data.Version = 2;
    data.VendorId = 0x0403;
    data.ProductId = 0x6001;
    data.Manufacturer = manufacturer;
    data.ManufacturerId = manufacturerId;
    data.Description = description;
    data.SerialNumber = serial.data();
    data.PnP = 1;
    data.SelfPowered = 1;
    unsigned char userArea[4];
    for (int k = 0; k < 4; ++k)
        userArea[k] = quint8(m_spec.serialNumber >> (8 * k));
    const bool ok = FT_EE_Program(handle, &data) == Ftd2xx::StatusOk
                    && FT_EE_UAWrite(handle, userArea, sizeof userArea) == Ftd2xx::StatusOk;
    FT_Close(handle);
    if (!ok)
        qFatal("Os3PlayerEmulator: cannot program its chip's EEPROM");
    QMutexLocker lock(&cacheMutex);
    images.insert(key, m_chip->eeprom());
}

// The header takes 16 bytes, little-endian: magic at 0, length at 4, command at 6, checksum at 8,
// a zero word at 10, sequence at 12. The length has 16 bits, so a payload must stay under 65536
// bytes.
QByteArray Os3PlayerEmulator::packet(quint16 command, quint32 sequence, const QByteArray& payload)
{
    QByteArray raw;
    put32(raw, Magic);
    put16(raw, quint16(payload.size()));
    put16(raw, command);
    put16(raw, 0);
    put16(raw, 0);
    put32(raw, sequence);
    raw.append(payload);
    // Summed while the checksum field is still zero; storing the complement makes the whole packet
    // sum to 0xFFFF, which handle() tests. Command 0x101 with sequence 1 and no payload sums to
    // 0xC9DF, so 0x3620 is stored.
    const quint16 sum = quint16(~onesSum(raw));
    raw[8] = char(sum & 0xFF);
    raw[9] = char(sum >> 8);
    return stuffed(raw);
}

// Queues a rule for takeFault(), which tries them in the order added. Command 0 fits any command,
// skip lets that many fitting chances pass first, and times counts the strikes after that; 0 or
// less still strikes once.
void Os3PlayerEmulator::addFault(quint16 command, Target target, Fault fault, int param, int times, int skip)
{
    QMutexLocker lock(&m_mutex);
    m_faults.append({command, target, fault, param, times, skip});
}

void Os3PlayerEmulator::clearFaults()
{
    QMutexLocker lock(&m_mutex);
    m_faults.clear();
}

void Os3PlayerEmulator::setSilent(bool silent)
{
    QMutexLocker lock(&m_mutex);
    m_silent = silent;
}

void Os3PlayerEmulator::unplug()
{
    QMutexLocker lock(&m_mutex);
    m_unplugged = true;
    m_chip->unplug();
}

void Os3PlayerEmulator::setRefuseConnect(bool refuse)
{
    QMutexLocker lock(&m_mutex);
    m_refuseConnect = refuse;
}

// Parks one later request with this command after letting skip of them through. Rules for the same
// command run one after another: the second starts counting once the first has caught its request.
void Os3PlayerEmulator::holdNext(quint16 command, int skip)
{
    QMutexLocker lock(&m_mutex);
    m_holdRules.append({command, skip});
}

bool Os3PlayerEmulator::waitUntilHeld()
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(ArrivesMs);
    while (m_held.isEmpty()) {
        if (!m_heldArrived.wait(&m_mutex, deadline))
            return !m_held.isEmpty();
    }
    return true;
}

void Os3PlayerEmulator::releaseHeld(quint16 command)
{
    QMutexLocker lock(&m_mutex);
    for (int k = 0; k < m_held.size(); ++k) {
        if (command == 0 || m_held.at(k).command == command) {
            // A pending releaseHeldBefore() was meant for the request at the head of the list, so
            // it lapses with it; otherwise it would let the next one go.
            if (k == 0)
                m_releaseBefore = {0, 0};
            answerHeld(m_held.takeAt(k));
            return;
        }
    }
}

// Has the oldest held request answered just before a later request with this command, after skip
// of them have passed. A new call replaces the earlier rule.
void Os3PlayerEmulator::releaseHeldBefore(quint16 command, int skip)
{
    QMutexLocker lock(&m_mutex);
    m_releaseBefore = {command, skip};
}

bool Os3PlayerEmulator::holding(quint16 command) const
{
    QMutexLocker lock(&m_mutex);
    return std::any_of(m_held.cbegin(), m_held.cend(),
                       [command](const Request& r) { return command == 0 || r.command == command; });
}

// Counts requests still held and those that met a silent or unplugged player. One whose answer a
// fault lost went through dispatch() and is not counted.
int Os3PlayerEmulator::unanswered(quint16 command) const
{
    QMutexLocker lock(&m_mutex);
    return int(m_unheard.count(command)
               + std::count_if(m_held.cbegin(), m_held.cend(), [command](const Request& r) { return r.command == command; }));
}

// Requests that were never held come through here too. Silence and unplugging are tested at
// answering time, so a request parked earlier is lost, without any effect on files or settings, if
// the player has gone silent since.
void Os3PlayerEmulator::answerHeld(const Request& request)
{
    if (m_silent || m_unplugged)
        m_unheard.append(request.command);
    else
        dispatch(request);
}

QList<Os3PlayerEmulator::Request> Os3PlayerEmulator::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<Os3PlayerEmulator::Request> Os3PlayerEmulator::requests(quint16 command) const
{
    QMutexLocker lock(&m_mutex);
    QList<Request> out;
    for (const Request& r : m_requests)
        if (r.command == command)
            out.append(r);
    return out;
}

void Os3PlayerEmulator::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

void Os3PlayerEmulator::setFile(const QString& name, const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    m_files[name.toUpper()] = data;
}

QByteArray Os3PlayerEmulator::file(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.value(name.toUpper());
}

bool Os3PlayerEmulator::hasFile(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.contains(name.toUpper());
}

void Os3PlayerEmulator::addDirectoryEntry(const QByteArray& entry)
{
    QMutexLocker lock(&m_mutex);
    m_rawEntries.append(entry.leftJustified(32, '\0', true));
}

void Os3PlayerEmulator::setDirectoryEndEntry(bool present)
{
    QMutexLocker lock(&m_mutex);
    m_endEntry = present;
}

void Os3PlayerEmulator::setReadChunk(int bytes)
{
    QMutexLocker lock(&m_mutex);
    // At least 1: with a chunk of 0 the loop in sendRead() would make no progress and never end.
    m_readChunk = qMax(1, bytes);
}

void Os3PlayerEmulator::setPref(quint8 id, short value)
{
    QMutexLocker lock(&m_mutex);
    m_prefs[id] = value;
}

short Os3PlayerEmulator::pref(quint8 id) const
{
    QMutexLocker lock(&m_mutex);
    return m_prefs.value(id);
}

QByteArray Os3PlayerEmulator::clock() const
{
    QMutexLocker lock(&m_mutex);
    return m_clock;
}

void Os3PlayerEmulator::setClock(const QByteArray& sevenBytes)
{
    QMutexLocker lock(&m_mutex);
    m_clock = sevenBytes.leftJustified(7, '\0', true);
}

void Os3PlayerEmulator::setExpansionPortData(quint8 port, const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    m_expansion[port] = data;
}

void Os3PlayerEmulator::setButtonData(const QByteArray& tenBytes)
{
    QMutexLocker lock(&m_mutex);
    m_buttonData = tenBytes.leftJustified(10, '\0', true);
}

void Os3PlayerEmulator::setMemory(quint32 total, quint32 used)
{
    QMutexLocker lock(&m_mutex);
    m_memoryTotal = total;
    m_memoryUsed = used;
}

int Os3PlayerEmulator::speakerTests() const
{
    QMutexLocker lock(&m_mutex);
    return m_speakerTests;
}

bool Os3PlayerEmulator::inBootloader() const
{
    QMutexLocker lock(&m_mutex);
    return m_bootloader;
}

void Os3PlayerEmulator::setBootloaderAnswer(const QByteArray& command, const QByteArray& answer)
{
    QMutexLocker lock(&m_mutex);
    m_blAnswers[command] = answer;
}

void Os3PlayerEmulator::push(const QByteArray& bytes)
{
    if (!bytes.isEmpty() && !m_unplugged && !m_silent)
        m_chip->pushData(0, bytes);
}

// Undoes the framing one byte at a time. The state lives in members, so a packet may arrive split
// over several writes, even inside a 0xBC pair, and one write may hold several packets.
void Os3PlayerEmulator::receive(const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    for (int k = 0; k < bytes.size(); ++k) {
        // Tested for each byte, since a 0xDEAD request handled in this loop turns the rest of the
        // same write into bootloader input.
        if (m_bootloader) {
            receiveBootloader(bytes.mid(k));
            return;
        }
        const char c = bytes[k];
        // The first 0xBC only sets the flag and the next byte decides: another 0xBC ends the
        // packet, anything else stands for one 0xBC in the data and is itself dropped.
        if (c == Stuff) {
            if (m_afterStuff) {
                m_afterStuff = false;
                const QByteArray packetBytes = m_rx;
                m_rx.clear();
                m_headerChecked = false;
                handle(packetBytes);
            } else {
                m_afterStuff = true;
            }
            continue;
        }
        if (m_afterStuff) {
            m_rx.append(Stuff); // BC 00 is one BC
            m_afterStuff = false;
        } else {
            m_rx.append(c);
        }
        // Eight bytes are enough to know the command, so an UnplugInRequest fault strikes while
        // the rest of the packet is still coming. The flag allows one look per packet, which makes
        // the rule's skip count packets.
        if (!m_headerChecked && m_rx.size() >= 8) {
            m_headerChecked = true;
            Fault fault;
            int param = 0;
            if (takeFault(u16(m_rx, 6), Target::Reply, &fault, &param, {Fault::UnplugInRequest})) {
                m_unplugged = true;
                m_chip->unplug();
            }
        }
    }
}

// Cuts commands off the front of the buffered input. :XDE is the start of a command and waits for
// more bytes; in x:B the x fits nothing and is dropped, then :B is answered.
void Os3PlayerEmulator::receiveBootloader(const QByteArray& bytes)
{
    m_blInput.append(bytes);
    while (!m_blInput.isEmpty() && m_bootloader) {
        bool waiting = false;
        bool matched = false;
        for (const QByteArray& command : bootloaderCommands()) {
            if (m_blInput.startsWith(command)) {
                m_blInput.remove(0, command.size());
                if (!m_silent)
                    push(m_blAnswers.value(command));
                if (command == ":Z")
                    m_bootloader = false; // the application starts again
                matched = true;
                break;
            }
            if (command.startsWith(m_blInput))
                waiting = true;
        }
        if (matched)
            continue;
        if (waiting)
            break;
        m_blInput.remove(0, 1);
    }
}

void Os3PlayerEmulator::handle(const QByteArray& bytes)
{
    if (bytes.size() < 16 || u32(bytes, 0) != Magic)
        return;
    const int length = u16(bytes, 4);
    if (bytes.size() < 16 + length || onesSum(bytes.left(16 + length)) != 0xFFFF)
        return;
    const Request request{u16(bytes, 6), u32(bytes, 12), bytes.mid(16, length)};
    // Recorded before holding, silence and faults come in, so requests() also shows what was never
    // answered.
    m_requests.append(request);
    // The held answer leaves before the new request is looked at. With skip 1 the first fitting
    // request finds 1 and passes, the second finds 0 and triggers. Requests count only while
    // something is held.
    if (!m_held.isEmpty() && m_releaseBefore.command != 0 && request.command == m_releaseBefore.command
        && m_releaseBefore.skip-- <= 0) {
        m_releaseBefore = {0, 0};
        answerHeld(m_held.takeFirst());
    }
    for (int k = 0; k < m_holdRules.size(); ++k) {
        HoldRule& rule = m_holdRules[k];
        if (rule.command != request.command)
            continue;
        if (rule.skip-- > 0)
            break;
        m_holdRules.removeAt(k);
        m_held.append(request);
        m_heldArrived.wakeAll();
        return;
    }
    answerHeld(request);
}

// Finds the first rule that fits and uses up one strike of it; fault and param are written only
// when it returns true. The caller lists the kinds it can carry out at this point, and rules of
// other kinds keep their skip and times.
bool Os3PlayerEmulator::takeFault(quint16 command, Target target, Fault* fault, int* param,
                                  std::initializer_list<Fault> kinds)
{
    for (int k = 0; k < m_faults.size(); ++k) {
        FaultRule& rule = m_faults[k];
        if (rule.target != target || (rule.command != 0 && rule.command != command))
            continue;
        if (std::find(kinds.begin(), kinds.end(), rule.fault) == kinds.end())
            continue;
        if (rule.skip > 0) {
            --rule.skip;
            continue;
        }
        *fault = rule.fault;
        *param = rule.param;
        if (--rule.times <= 0)
            m_faults.removeAt(k);
        return true;
    }
    return false;
}

// Sends one packet, bent by at most one fault. Rules are looked up by the request's command, not
// by the one the packet carries, such as 0x104 for read data.
void Os3PlayerEmulator::answer(const Request& request, Target target, quint16 command, quint32 sequence,
                               QByteArray payload, bool dataPacket)
{
    Fault fault;
    int param = 0;
    // A read's surplus and its unplugging midway are the read's own faults.
    const bool faulted = dataPacket
        ? takeFault(request.command, target, &fault, &param,
                    {Fault::Lose, Fault::StrayBytes, Fault::Oversize, Fault::BadChecksum, Fault::BadMagic,
                     Fault::OtherSequence, Fault::StaleAcks, Fault::OtherCommand, Fault::OtherId, Fault::Short,
                     Fault::LongLength, Fault::Silence})
        : takeFault(request.command, target, &fault, &param,
                    {Fault::Lose, Fault::StrayBytes, Fault::Oversize, Fault::BadChecksum, Fault::BadMagic,
                     Fault::OtherSequence, Fault::StaleAcks, Fault::OtherCommand, Fault::OtherId, Fault::Short,
                     Fault::LongLength, Fault::Unplug, Fault::Silence});
    if (!faulted) {
        push(packet(command, sequence, payload));
        return;
    }
    QByteArray before;
    switch (fault) {
    case Fault::Lose: return;
    case Fault::Silence:
        m_silent = true;
        return;
    case Fault::Unplug:
    case Fault::UnplugInRequest:
        m_unplugged = true;
        m_chip->unplug();
        return;
    case Fault::StrayBytes: before = QByteArray(param > 0 ? param : 3, 0x55); break;
    case Fault::Oversize: payload = payload.leftJustified(param > 0 ? param : 20000, 0x11); break;
    case Fault::OtherSequence: sequence += 1000; break;
    // With param 2 and sequence 7, packets numbered 1007 and 1008 go out ahead of the real one.
    case Fault::StaleAcks:
        for (int k = 0; k < param; ++k)
            before += packet(0x101, sequence + 1000 + quint32(k), QByteArray(4, '\0'));
        break;
    case Fault::OtherCommand: command = quint16(param > 0 ? param : 0x1FF); break;
    case Fault::OtherId:
        if (!payload.isEmpty())
            payload[0] = char(param);
        break;
    case Fault::Short: payload.truncate(param); break;
    case Fault::LongRead:
    case Fault::LongLength:
    case Fault::BadChecksum:
    case Fault::BadMagic: break;
    }
    // The checksum is worked out over the altered payload, sequence and command, so those faults
    // arrive as well-formed packets; the three below change the finished bytes instead.
    QByteArray bytes = packet(command, sequence, payload);
    if (fault == Fault::LongLength) {
        const int claimed = param > 0 ? param : 0xFFFF;
        // The checksum stays that of the true length. Magic has no 0xBC in it, so stuffing has not
        // moved the length field from byte 4.
        bytes[4] = char(claimed & 0xFF);
        bytes[5] = char(claimed >> 8);
    }
    if (fault == Fault::BadChecksum)
        bytes[8] = char(bytes[8] ^ 0x21); // 0x21 keeps the byte clear of 0xBC for the usual sums
    if (fault == Fault::BadMagic)
        bytes[0] = char(0x6F);
    push(before + bytes);
}

// Each file gives 32 bytes as in a FAT directory: 8 for the name, 3 for the extension, 1 attribute
// byte, 16 zero bytes and a 4-byte size. SHOW.SHO becomes SHOW and four spaces, then SHO.
QByteArray Os3PlayerEmulator::directoryImage() const
{
    QByteArray image;
    for (const QByteArray& entry : m_rawEntries)
        image.append(entry);
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        const int dot = it.key().indexOf('.');
        QByteArray entry = fatField(dot < 0 ? it.key() : it.key().left(dot), 8);
        entry += fatField(dot < 0 ? QString() : it.key().mid(dot + 1), 3);
        entry.append(char(0x20)); // archive
        entry.append(QByteArray(16, '\0'));
        put32(entry, quint32(it.value().size()));
        image.append(entry);
    }
    if (m_endEntry)
        image.append(QByteArray(32, '\0'));
    return image;
}

void Os3PlayerEmulator::sendRead(const Request& request)
{
    const quint16 handle = u16(request.payload, 0);
    const int count = u16(request.payload, 2);
    QByteArray source;
    // Stays null for a handle that is not open; the read then finds no data but still gets an
    // empty packet and its acknowledgement.
    qint64* position = nullptr;
    if (handle == RootDirectory) {
        source = directoryImage();
        position = &m_directoryPosition;
    } else if (m_open.contains(handle)) {
        source = m_files.value(m_open[handle].name);
        position = &m_open[handle].position;
    }
    QByteArray data = position ? source.mid(int(*position), count) : QByteArray();
    // Moves by what was really read, before a surplus is added, so a LongRead fault does not shift
    // the next read.
    if (position)
        *position += data.size();

    Fault fault;
    int extra = 0;
    if (takeFault(request.command, Target::Reply, &fault, &extra, {Fault::LongRead})) {
        extra = extra > 0 ? extra : 8;
        data.append(QByteArray(extra, char(0xEE)));
    }
    int unused = 0;
    // Taken once for the whole read, so the rule counts reads, not packets; the chip goes after
    // the first data packet.
    const bool unplugMidway = takeFault(request.command, Target::Reply, &fault, &unused, {Fault::Unplug});

    // Data packets of at most the read chunk; a surplus goes out in one piece.
    const int chunk = extra > 0 ? qMax(m_readChunk, data.size()) : m_readChunk;
    // With 100 bytes left, a count of 200 and a chunk of 64, packets of 64, 36 and 0 bytes go out
    // before the acknowledgement.
    int sent = 0;
    do {
        const QByteArray piece = data.mid(sent, chunk);
        answer(request, Target::Reply, 0x104, request.sequence, piece, true);
        sent += piece.size();
        if (unplugMidway) {
            m_unplugged = true;
            m_chip->unplug();
        }
        if (m_unplugged)
            return;
    } while (sent < data.size());
    // A read that ran out of data ends with an empty packet (the one above
    // when there was nothing left at all).
    if (sent > 0 && sent < count)
        answer(request, Target::Reply, 0x104, request.sequence, QByteArray(), true);
    ack(request);
}

// Carries out one request. Data to return goes out before the acknowledgement, and a failed open
// shows as an acknowledgement with no reply ahead of it.
void Os3PlayerEmulator::dispatch(const Request& request)
{
    const QByteArray& p = request.payload;
    switch (request.command) {
    case 0x01:
        if (p.size() == 4 && m_refuseConnect)
            return;
        ack(request);
        return;
    case 0x02: {
        const quint8 mode = p.size() > 0 ? quint8(p[0]) : 0;
        const quint16 directory = p.size() >= 4 ? u16(p, 2) : 0;
        const QString name = nameField(p, 4);
        // Modes 1 and 2 need an existing file, 4 and 6 create it or empty the one there, and any
        // other mode or directory fails.
        bool ok = directory == RootDirectory;
        if (ok && mode == 1)
            ok = m_files.contains(name);
        else if (ok && (mode == 4 || mode == 6))
            m_files[name] = QByteArray();
        else if (ok && mode == 2)
            ok = m_files.contains(name);
        else
            ok = false;
        if (ok) {
            const int handle = m_nextHandle++;
            m_open.insert(handle, {name, 0});
            QByteArray r;
            put16(r, quint16(handle));
            put16(r, 0);
            reply(request, r);
        }
        ack(request);
        return;
    }
    case 0x03: {
        const quint16 handle = u16(p, 0);
        const quint32 offset = u32(p, 4);
        // The directory is read without being opened and has a single position, so a new listing
        // must seek back to 0 first.
        if (handle == RootDirectory)
            m_directoryPosition = offset;
        else if (m_open.contains(handle))
            m_open[handle].position = offset;
        ack(request);
        return;
    }
    case 0x04: sendRead(request); return;
    case 0x05: {
        const quint16 handle = u16(p, 0);
        if (m_open.contains(handle)) {
            OpenFile& f = m_open[handle];
            QByteArray& data = m_files[f.name];
            const QByteArray bytes = p.mid(4);
            // A seek may have gone past the end: with 10 bytes stored and position 16, six zero
            // bytes fill the gap.
            if (data.size() < f.position)
                data.append(QByteArray(int(f.position) - data.size(), '\0'));
            // Overwrites what is there and lets the rest grow the file: 5 bytes at position 8 of
            // 10 replace 2 and leave 13.
            data.replace(int(f.position), qMin<int>(bytes.size(), data.size() - int(f.position)), bytes);
            f.position += bytes.size();
        }
        ack(request);
        return;
    }
    case 0x06: m_open.remove(u16(p, 0)); ack(request); return;
    case 0x0A:
        // The name starts at byte 2 here, not at 4 as when opening. A missing file is acknowledged
        // all the same.
        m_files.remove(nameField(p, 2));
        ack(request);
        return;
    case 0x0C: m_clock = p.left(7); ack(request); return;
    case 0x0D: reply(request, m_clock + QByteArray(1, '\0')); ack(request); return;
    case 0x0E: {
        QByteArray r;
        put32(r, m_spec.firmware);
        reply(request, r);
        ack(request);
        return;
    }
    case 0x0F: reply(request, m_buttonData); ack(request); return;
    case 0x10: reply(request, QByteArray(21, 0x21)); ack(request); return;
    case 0x12: m_prefs[quint8(p[0])] = short(u16(p, 2)); ack(request); return;
    case 0x13: {
        QByteArray r;
        r.append(p[0]);
        r.append('\0');
        put16(r, quint16(m_prefs.value(quint8(p[0]))));
        reply(request, r);
        ack(request);
        return;
    }
    case 0x14: {
        QByteArray r(4, '\0');
        r[0] = p[0];
        reply(request, r + m_expansion.value(quint8(p[0])));
        ack(request);
        return;
    }
    case 0x15: ++m_speakerTests; ack(request); return;
    case 0x18: {
        quint32 used = m_memoryUsed;
        for (const QByteArray& f : m_files)
            used += quint32(f.size());
        QByteArray r;
        put32(r, m_memoryTotal);
        put32(r, used);
        reply(request, r);
        ack(request);
        return;
    }
    case 0x1B: {
        QByteArray r;
        r.append(char(1));
        r.append('\0');
        put16(r, 512); // bytes per sector
        r.append(char(8)); // sectors per cluster
        r.append(QByteArray(3, '\0'));
        // 4096 is the cluster size stated above, 512 x 8. The used amount must not exceed the
        // total, or the unsigned subtraction wraps.
        put32(r, m_memoryTotal / 4096);
        put32(r, (m_memoryTotal - m_memoryUsed) / 4096);
        reply(request, r);
        ack(request);
        return;
    }
    case 0xDEAD:
        ack(request);
        m_bootloader = true;
        m_blInput.clear();
        return;
    default:
        // Settings, button calibration, tests, live frames and disconnect:
        // only acknowledged.
        ack(request);
        return;
    }
}
