// The packet link: framing, checksum, stuffing, acknowledgements, retries,
// enumeration, connection, identity and live frames.

#include "os3usbinterface.h"

#include "devicelib/os3usbraw.h"
#include "devicelib/os3wire.h"

#include <QDebug>

#include "zqcommon/clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace ZqDeviceLib {

using namespace Os3Wire;

namespace {

// Inside a packet this byte travels as BC 00, so BC BC can only be the end marker.
constexpr unsigned char Stuff = 0xBC;
std::atomic<int> g_pingTimeout{500};
constexpr int WriteTimeoutMs = 1000;
constexpr int LiveTries = 3;
constexpr std::chrono::milliseconds BusPollSlice(1);

enum Command : quint16 {
    CmdConnect = 1,
    CmdLivePlay = 7,
    CmdDisconnect = 9,
    CmdFirmwareVersion = 0x0E,
    CmdDmxFrame = 0x1A,
    CmdAck = 0x101
};

// The requests the player answers with a reply (code | 0x100) before their
// acknowledgement.
constexpr quint16 RepliedRequests[] = {0x02, 0x04, 0x0D, 0x0E, 0x0F, 0x10, 0x13, 0x14, 0x18, 0x1B};

bool isReplyCommand(quint16 command)
{
    for (quint16 request : RepliedRequests) {
        // Request 0x0E is answered by 0x10E. The acknowledgement, 0x101, would belong to request
        // 1, which is not in the table, so it does not count as a reply.
        if (command == (request | 0x100))
            return true;
    }
    return false;
}

// Counts on across every link and connection of the process, so that no two
// requests the program makes carry one number.
std::atomic<quint32> g_nextSequence{COs3USBInterface::PingSequence + 1};

std::recursive_mutex& busTurnMutex()
{
    // Recursive, because getControllerList() takes the turn again while its caller, such as a
    // driver connecting a player, already holds it.
    static std::recursive_mutex mutex;
    return mutex;
}

struct Closing
{
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

Closing& closing()
{
    static Closing instance;
    return instance;
}

} // namespace

Os3BusTurn::Os3BusTurn(int limitMs, const std::atomic<bool>* stop)
{
    // The result is dropped here, so whoever passes a limit or a stop flag must ask held() before
    // using the bus. With the defaults the call returns only once the turn is taken.
    take(limitMs, stop);
}

Os3BusTurn::~Os3BusTurn()
{
    giveBack();
}

bool Os3BusTurn::take(int limitMs, const std::atomic<bool>* stop)
{
    // One object locks the mutex at most once, however often take() is called, which keeps the
    // single unlock in giveBack() balanced.
    if (m_held)
        return true;
    if (!busTurnMutex().try_lock()) {
        qDebug("Os3: waiting for the bus while another thread probes or connects a player.");
        if (limitMs < 0 && !stop) {
            busTurnMutex().lock();
        } else {
            ZqCommonUtils::Clock* clock = ZqCommonUtils::Clock::instance();
            const qint64 programStart = clock->elapsedMs();
            const auto systemStart = std::chrono::steady_clock::now();
            // Polled, because a blocking lock could notice neither the stop flag nor the limit.
            // With limitMs 0 the wait ends at the first failed try of this loop.
            while (!busTurnMutex().try_lock()) {
                if (stop && stop->load())
                    return false;
                if (limitMs >= 0
                    && (clock->elapsedMs() - programStart >= limitMs
                        || std::chrono::steady_clock::now() - systemStart >= std::chrono::milliseconds(limitMs))) {
                    qDebug("Os3: gave up waiting for the bus.");
                    return false;
                }
                std::this_thread::sleep_for(BusPollSlice);
            }
        }
    }
    m_held = true;
    return true;
}

void Os3BusTurn::giveBack()
{
    if (!m_held)
        return;
    // The mutex belongs to the thread that locked it, so the turn must be given back, or its
    // object destroyed, on that same thread.
    m_held = false;
    busTurnMutex().unlock();
}

COs3USBInterface::COs3USBInterface(int deviceIndex, unsigned serialNumber)
    : m_deviceIndex(deviceIndex)
    , m_serialNumber(serialNumber)
{
}

COs3USBInterface::~COs3USBInterface()
{
    delete m_transport;
}

const char* COs3USBInterface::getLibraryVersion()
{
    return "1.0.27";
}

quint16 COs3USBInterface::cksum(unsigned char* packet)
{
    if (le32(packet) != Magic)
        return 0;
    // The payload length at offset 4 leaves out the 16 header bytes. A payload of 1 gives 17
    // bytes, so byte 17 is zeroed and 18 are summed; the buffer must have room for that extra
    // byte.
    int count = HeaderSize + le16(packet + 4);
    if (count & 1)
        packet[count++] = 0; // a pad byte for the sum only; it is not sent
    // Complementing makes the finished packet sum to 0xFFFF, the value checkPacket() looks for: a
    // sum of 0x1234 gives the checksum 0xEDCB, and both add up to 0xFFFF.
    return quint16(~foldedSum(packet, count));
}

int COs3USBInterface::escape(unsigned char* packet)
{
    // Read before any byte moves, since stuffing can shift the length field itself.
    const int length = HeaderSize + le16(packet + 4);
    int stuffed = 0;
    for (int k = 0; k < length; ++k)
        stuffed += packet[k] == Stuff;
    // Back to front, so every byte moves only after it has been read.
    int to = length + stuffed;
    for (int from = length - 1; from >= 0; --from) {
        // Running backwards, the 00 is written before its BC so that it ends up behind it: 01 BC
        // 02 becomes 01 BC 00 02.
        if (packet[from] == Stuff)
            packet[--to] = 0x00;
        packet[--to] = packet[from];
    }
    packet[length + stuffed] = Stuff;
    packet[length + stuffed + 1] = Stuff;
    return length + stuffed + 2;
}

int COs3USBInterface::buildRequest(unsigned char* packet, quint16 command, quint32 sequence, const unsigned char* head,
                                   int headLength, const unsigned char* body, int bodyLength, bool padBody)
{
    // A 4-byte head with a 5-byte body gives a payload of 10, pad byte included. The payload
    // length alone does not show the pad; dmxFrame() carries the true length in its head.
    const bool pad = padBody && (bodyLength & 1);
    const int payload = headLength + bodyLength + (pad ? 1 : 0);
    Q_ASSERT(payload >= 0 && payload <= MaxPayloadSize);
    putLe32(packet, Magic);
    putLe16(packet + 4, quint16(payload));
    putLe16(packet + 6, command);
    // The checksum field has to be zero while cksum() sums the packet. The real value goes in
    // before stuffing, because the sum covers the unstuffed bytes.
    putLe16(packet + 8, 0);
    putLe16(packet + 10, 0);
    putLe32(packet + 12, sequence);
    unsigned char* p = packet + HeaderSize;
    if (headLength > 0)
        std::memcpy(p, head, size_t(headLength));
    if (bodyLength > 0)
        std::memcpy(p + headLength, body, size_t(bodyLength));
    if (pad)
        p[headLength + bodyLength] = 0;
    putLe16(packet + 8, cksum(packet));
    return escape(packet);
}

COs3USBInterface::PacketCheck COs3USBInterface::checkPacket(const unsigned char* packet, int received, quint16 command)
{
    if (received < 4 || le32(packet) != Magic)
        return PacketCheck::BadMagic;
    // The announced length must lie within what arrived: the sum never reads
    // past the packet.
    if (received < HeaderSize || HeaderSize + le16(packet + 4) > received)
        return PacketCheck::BadChecksum;
    if (foldedSum(packet, HeaderSize + le16(packet + 4)) != 0xFFFF)
        return PacketCheck::BadChecksum;
    // Comes last, so BadCommand means an intact packet of another kind; Answer::next() relies on
    // that when it reads the command and takes the packet for a reply.
    if (le16(packet + 6) != command)
        return PacketCheck::BadCommand;
    return PacketCheck::Ok;
}

quint32 COs3USBInterface::nextSequence()
{
    // The counter wraps after 0xFFFFFFFF, and the loop then steps over the ping's number 0.
    // fetch_add gives two threads different numbers without a lock.
    quint32 sequence = 0;
    do
        sequence = g_nextSequence.fetch_add(1);
    while (sequence == PingSequence);
    return sequence;
}

unsigned COs3USBInterface::transmit(quint16 command, const unsigned char* head, int headLength,
                                    const unsigned char* body, int bodyLength, bool padBody)
{
    const unsigned sequence = nextSequence();
    unsigned char packet[StuffedBufferSize];
    const int length = buildRequest(packet, command, sequence, head, headLength, body, bodyLength, padBody);
    // A failed or short write is not reported here; the caller notices it when no acknowledgement
    // for the sequence arrives.
    if (m_transport)
        m_transport->Write(packet, length);
    return sequence;
}

int COs3USBInterface::sendRequest(quint16 command, const unsigned char* head, int headLength, unsigned* sequence,
                                  const unsigned char* body, int bodyLength, bool padBody)
{
    if (!m_connected || !m_transport)
        return NotConnected;
    *sequence = transmit(command, head, headLength, body, bodyLength, padBody);
    return Success;
}

int COs3USBInterface::receivePacket(unsigned char* buffer, int capacity)
{
    return receivePacket(m_transport, buffer, capacity);
}

int COs3USBInterface::receivePacket(Os3USBRaw* transport, unsigned char* buffer, int capacity)
{
    if (!transport)
        return -1;
    // Traced on the bytes 01 BC 00 02 BC BC: 01 is stored, the first BC only sets afterStuff, 00
    // turns into the stored BC, 02 is stored, and the closing pair returns 3.
    int stored = 0;
    bool afterStuff = false;
    for (;;) {
        unsigned char byte = 0;
        if (transport->Read(&byte, 1) != 1)
            return -1;
        if (byte == Stuff) {
            if (afterStuff)
                return stored;
            afterStuff = true;
            continue;
        }
        if (afterStuff) {
            byte = Stuff; // the byte after a stuffed BC is dropped, whatever it is
            afterStuff = false;
        }
        if (stored >= capacity)
            return -2;
        buffer[stored++] = byte;
    }
}

bool COs3USBInterface::getPacket(unsigned char* buffer)
{
    return receivePacket(buffer, PacketBufferSize) >= 0;
}

COs3USBInterface::Heard COs3USBInterface::Answer::next(unsigned char* packet)
{
    const int received = receivePacket(m_transport, packet, PacketBufferSize);
    if (received < 0)
        return Heard::Broken;
    switch (checkPacket(packet, received, CmdAck)) {
    case PacketCheck::BadMagic: return Heard::BadMagic;
    case PacketCheck::BadChecksum: return Heard::BadChecksum;
    case PacketCheck::BadCommand:
        if (!isReplyCommand(le16(packet + 6)))
            return Heard::BadCommand;
        m_runBytes += received;
        return m_runBytes > RunByteLimit ? Heard::Overrun : Heard::Packet;
    case PacketCheck::Ok: break;
    }
    // An acknowledgement is small: one that is not does not fit its buffer.
    if (received > AckBufferSize)
        return Heard::Broken;
    if (le32(packet + 12) == m_sequence)
        return Heard::Acknowledged;
    // The run just closed answered an earlier request, so its bytes do not count against this one.
    // Four such late acknowledgements give Superseded, the fifth gives Overrun.
    m_runBytes = 0;
    return ++m_lateAnswers >= LateAnswerLimit ? Heard::Overrun : Heard::Superseded;
}

bool COs3USBInterface::isReply(const unsigned char* packet, quint16 command, int minimumPayload)
{
    return le16(packet + 6) == command && le16(packet + 4) >= minimumPayload;
}

int COs3USBInterface::awaitReply(unsigned sequence, quint16 command, int minimumPayload, int noReply,
                                 const std::function<bool(const unsigned char*)>& take)
{
    unsigned char packet[PacketBufferSize];
    bool valid = false;
    Answer answer(m_transport, sequence);
    Heard heard = Heard::Broken;
    while ((heard = answer.next(packet)) == Heard::Packet || heard == Heard::Superseded)
        valid = heard == Heard::Packet && isReply(packet, command, minimumPayload) && take(packet);
    // Overrun: no acknowledgement tells whose the last packet was.
    if (!valid || heard == Heard::Overrun)
        return noReply;
    return heard == Heard::Acknowledged ? int(Success) : int(NoAcknowledgement);
}

int COs3USBInterface::getAck(unsigned sequence)
{
    // A reply before the acknowledgement answers an earlier request, or
    // this one already read: either way not what is waited for.
    unsigned char packet[PacketBufferSize];
    Answer answer(m_transport, sequence);
    for (;;) {
        switch (answer.next(packet)) {
        case Heard::Acknowledged: return Success;
        case Heard::Packet:
        case Heard::Superseded: continue;
        default: return NoAcknowledgement;
        }
    }
}

int COs3USBInterface::ackOnly(quint16 command, const unsigned char* head, int headLength, int tries,
                              const unsigned char* body, int bodyLength, bool padBody)
{
    int status = NoAcknowledgement;
    for (int attempt = 0; attempt < tries; ++attempt) {
        unsigned sequence = 0;
        // Each attempt has its own number, so a late acknowledgement of the previous attempt is
        // heard as Superseded and not mistaken for this one. The player may get a request twice
        // when only its acknowledgement was lost.
        if (sendRequest(command, head, headLength, &sequence, body, bodyLength, padBody) != Success)
            return NotConnected;
        status = getAck(sequence);
        if (status == Success)
            break;
    }
    return status;
}

int COs3USBInterface::replyExchange(quint16 command, const unsigned char* head, int headLength, int tries,
                                    int replyStatus, unsigned char* reply, int replyLength, bool* replied)
{
    Q_ASSERT(replyLength >= 0 && replyLength <= MaxReplyCopy);
    if (replied)
        *replied = false;
    int status = NoAcknowledgement;
    for (int attempt = 0; attempt < tries; ++attempt) {
        unsigned sequence = 0;
        if (sendRequest(command, head, headLength, &sequence) != Success)
            return NotConnected;
        unsigned char candidate[MaxReplyCopy];
        // replyLength is also the smallest payload accepted, so the copy stays within the packet.
        // It goes to candidate first, because a reply to an earlier request may be shown here too
        // and must not reach the caller.
        status = awaitReply(sequence, quint16(command | 0x100), replyLength, replyStatus,
                            [&](const unsigned char* packet) {
                                std::memcpy(candidate, packet + HeaderSize, size_t(replyLength));
                                return true;
                            });
        // Not retried: only a missing acknowledgement leads to another attempt. If an earlier
        // attempt had delivered a reply, that reply and replied stay set.
        if (status == replyStatus)
            return replyStatus;
        // A valid reply is kept though its acknowledgement failed.
        std::memcpy(reply, candidate, size_t(replyLength));
        if (replied)
            *replied = true;
        if (status == Success)
            break;
    }
    return status;
}

bool COs3USBInterface::pingOS3(Os3USBRaw* transport)
{
    if (!transport)
        return false;
    unsigned char packet[64];
    const unsigned char ping = 0x01;
    const int length = buildRequest(packet, CmdConnect, PingSequence, &ping, 1);
    if (transport->Write(packet, length) < length)
        return false;
    // Unstuffed like every other packet: a 0xBC anywhere in the reply (its
    // checksum, its payload) travels as BC 00. Any acknowledgement shows
    // the player answers, whatever its number; replies the player still
    // sends to a link before are passed over.
    unsigned char reply[PacketBufferSize];
    Answer answer(transport, PingSequence);
    for (;;) {
        switch (answer.next(reply)) {
        case Heard::Acknowledged:
        case Heard::Superseded: return true;
        case Heard::Packet: continue;
        default: return false;
        }
    }
}

int COs3USBInterface::pingTimeout()
{
    return g_pingTimeout.load();
}

void COs3USBInterface::setPingTimeout(int ms)
{
    g_pingTimeout.store(ms);
}

void COs3USBInterface::getControllerList(std::vector<COs3USBInterface*>& list, std::vector<unsigned>* silent)
{
    list.clear();
    if (silent)
        silent->clear();
    // Waits before taking the turn, so that a slow close does not make this call hold it
    // meanwhile. A time-out is only logged and the search goes on.
    if (!waitForCloses(CloseWaitMs))
        qDebug("Os3: a player let go is still closing; it may not be found.");
    const Os3BusTurn turn;
    const int count = Os3USBRaw::DeviceCount();
    for (int index = 0; index < count; ++index) {
        // Made anew for each index and destroyed at the end of each pass, so the probe no longer
        // holds a player when the caller opens it.
        Os3USBRaw transport;
        if (!transport.Open(index) || std::strncmp(transport.GetManufacturerID(), "Zq", 2) != 0)
            continue;
        const unsigned serialNumber = transport.GetOS3SerialNumber();
        transport.SetTimeouts(pingTimeout(), pingTimeout());
        // The second ping is sent only after the first failed, so one lost answer does not hide a
        // player.
        const bool answered = pingOS3(&transport) || pingOS3(&transport);
        transport.SetTimeouts(Os3USBRaw::standardReadTimeout(), WriteTimeoutMs);
        if (answered)
            list.push_back(new COs3USBInterface(index, serialNumber));
        else if (silent)
            silent->push_back(serialNumber);
    }
}

void COs3USBInterface::closeBegins()
{
    std::lock_guard<std::mutex> lock(closing().mutex);
    // Each begin needs one closeEnded(); an unmatched one makes every later waitForCloses() run to
    // its limit.
    ++closing().count;
}

void COs3USBInterface::closeEnded()
{
    Closing& all = closing();
    std::lock_guard<std::mutex> lock(all.mutex);
    --all.count;
    all.ended.notify_all();
}

bool COs3USBInterface::waitForCloses(int limitMs)
{
    Closing& all = closing();
    std::unique_lock<std::mutex> lock(all.mutex);
    // Returns at once when nothing is closing. The count is checked again after each wake-up, so a
    // spurious one does not end the wait.
    return all.ended.wait_for(lock, std::chrono::milliseconds(limitMs), [&all] { return all.count == 0; });
}

Os3USBRaw::ReadEnd COs3USBInterface::lastReadEnd() const
{
    return m_transport ? m_transport->lastReadEnd() : Os3USBRaw::ReadEnd::Failed;
}

void COs3USBInterface::interrupt()
{
    // connect() gives the transport this flag's address, so setting it here reaches the transport
    // without using m_transport from another thread. connect() does not reset it.
    m_interrupted.store(true);
}

void COs3USBInterface::clearInterrupt()
{
    m_interrupted.store(false);
}

void COs3USBInterface::setEndOnSilence(bool on)
{
    m_endOnSilence = on;
    if (m_transport)
        m_transport->setEndOnSilence(on);
}

int COs3USBInterface::connect()
{
    m_connected = 0;
    // The known alarm file size may come from an earlier link, so it is forgotten with it.
    m_alarmFileSize = -1;
    delete m_transport;
    m_transport = new Os3USBRaw;
    m_transport->setInterruptFlag(&m_interrupted);
    m_transport->setEndOnSilence(m_endOnSilence);
    if (!m_transport->Open(m_deviceIndex))
        return NotConnected;
    const unsigned char zeros[4] = {};
    // Uses transmit(), since sendRequest() refuses while m_connected is 0, and it becomes 1 only
    // with the acknowledgement. On failure the transport stays until disconnect(), the next
    // connect() or the destructor deletes it.
    const int status = getAck(transmit(CmdConnect, zeros, sizeof zeros));
    if (status == Success)
        m_connected = 1;
    return status;
}

int COs3USBInterface::disconnect()
{
    if (m_transport) {
        if (m_connected)
            getAck(transmit(CmdDisconnect, nullptr, 0)); // the player may be gone already
        delete m_transport;
        m_transport = nullptr;
    }
    m_connected = 0;
    return Success;
}

unsigned COs3USBInterface::getSerialNumber()
{
    if (m_connected && m_transport)
        return m_transport->GetOS3SerialNumber();
    return m_serialNumber;
}

int COs3USBInterface::getFirmwareVersion(unsigned* version)
{
    unsigned char reply[4];
    bool replied = false;
    const int status = replyExchange(CmdFirmwareVersion, nullptr, 0, 1, NoFirmwareReply, reply, sizeof reply, &replied);
    // Also filled when the reply came but its acknowledgement did not, so callers that need
    // certainty go by the status.
    if (replied && version)
        *version = le32(reply);
    return status;
}

const char* COs3USBInterface::getDriverVersion()
{
    if (m_connected && m_transport)
        return m_transport->GetUSBDriverInfo();
    return nullptr;
}

int COs3USBInterface::liveRequest(quint16 command, const unsigned char head[4], const unsigned char* data, int length)
{
    if (!m_connected || !m_transport)
        return NotConnected;
    if (length < 0 || length > MaxFrameSize || (length > 0 && !data))
        return DataTooLong;
    return ackOnly(command, head, 4, LiveTries, data, length, true);
}

int COs3USBInterface::livePlay(quint8 output, const unsigned char* frame, int length)
{
    const unsigned char head[4] = {output, 0, 0, 0};
    return liveRequest(CmdLivePlay, head, frame, length);
}

int COs3USBInterface::dmxFrame(quint8 port, quint8 startCode, const unsigned char* data, int length)
{
    // The length goes low byte first: 512 is 0x0200 and is sent as 00 02. Bounds are checked in
    // liveRequest(), so an out-of-range length that was cut here is not sent.
    const unsigned char head[4] = {port, startCode, quint8(length), quint8(length >> 8)};
    return liveRequest(CmdDmxFrame, head, data, length);
}

} // namespace ZqDeviceLib
