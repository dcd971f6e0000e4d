/*
 * Speaks RDM over an RDMLine: it frames requests, checks the replies and turns them into property
 * reports. Property calls go through runTransaction, which builds the packet, sends it, waits,
 * validates the reply and hands back its data. Discovery has its own path of mute and unique
 * branch requests: Find_Devices halves the UID range wherever answers collide, and Quick_Find
 * picks off responders that can be heard singly. Both paths share one buffer for request and reply
 * and one transaction counter, so a helper can handle just one exchange at a time.
 */
#include "rdmhelper.h"

#include "devicelib/device.h"
#include "devicelib/rdmline.h"
#include "devicelib/unreadpropertyvalue.h"

#include <QDebug>

#include <atomic>
#include <cstring>
#include <initializer_list>

namespace ZqDeviceLib {

namespace {

constexpr quint8 kStartCode = 0xCC;
constexpr quint8 kSubStartCode = 0x01;
// A UID has 48 bits; values kept in 64 bits are cut to these before they are compared.
constexpr quint64 kUidMask = 0xFFFFFFFFFFFFull;

// Byte offsets of a request or reply.
constexpr int kOffMessageLength = 2;
constexpr int kOffDestination = 3;
constexpr int kOffSource = 9;
constexpr int kOffTransaction = 15;
// The same byte holds the port id in a request and the response type in a reply.
constexpr int kOffPortOrResponse = 16;
constexpr int kOffMessageCount = 17;
// The sub-device takes two bytes, 18 and 19, as does the parameter id at 21 and 22.
constexpr int kOffSubDevice = 18;
constexpr int kOffCommandClass = 20;
constexpr int kOffParameterId = 21;
constexpr int kOffDataLength = 23;
// The checksum follows the message and is not counted in the message length.
constexpr int kChecksumSize = 2;

// Waits before a reply is read.
constexpr int kGetReplyWaitMs = 10;
constexpr int kSetReplyWaitMs = 20;
// Waited after a mute or un-mute request to which no reply is expected.
constexpr int kUnMuteWaitMs = 100;

// How often discovery repeats a request.
constexpr int kMuteAttempts = 10;
// Applies to silence; an answer of any other kind ends the repeats at once.
constexpr int kBranchAttempts = 3;
// A quick find normally mutes one or two responders; past this many rounds
// the range is split instead.
constexpr int kMaxQuickFindRounds = 64;

// The answer to a unique branch: the 0xAA separator, then the encoded UID and
// checksum.
constexpr quint8 kDiscoverySeparator = 0xAA;
// Each of the six UID bytes is sent as two, and so are the two checksum bytes: 12 + 4 = 16.
constexpr int kEncodedUidSize = 12;
constexpr int kEncodedAnswerSize = 16;

// Shared by all helpers of the process. It serves to notice overlaps and does not hold a second
// transaction back. Once runTransaction has raised it, each way out must lower it again.
std::atomic<bool> g_transactionInProgress{false};

// Highest byte first: 00 00 00 00 01 02 gives 258.
quint64 readUid(const quint8* bytes)
{
    quint64 value = 0;
    for (int i = 0; i < 6; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The inverse of readUid; the first byte takes bits 40 to 47, and anything above bit 47 is
// dropped.
void writeUid(quint8* bytes, quint64 uid)
{
    for (int i = 0; i < 6; ++i)
        bytes[i] = quint8(uid >> (8 * (5 - i)));
}

quint16 readWord(const quint8* bytes) { return quint16((bytes[0] << 8) | bytes[1]); }

QByteArray bytesOf(std::initializer_list<quint8> list)
{
    QByteArray data;
    for (quint8 b : list)
        data.append(char(b));
    return data;
}

// The cast matters where char is signed: 0xFF would otherwise become -1 and spoil the shifts and
// sums of the callers.
quint8 byteAt(const QByteArray& data, int i) { return quint8(data.at(i)); }

QByteArray snText(quint64 uid) { return Device::formatSN(uid).toLatin1(); }

} // namespace

struct RDMHelper::Impl
{
    // Not owned: the helper does not delete it, so the line must outlive the helper or be null.
    RDMLine* line = nullptr;
    // Kept outside the buffer because the reply overwrites the request, and validatePacket still
    // needs the number that was sent.
    quint8 transaction = 0;
    QList<quint64> found;
    // The request and its reply.
    quint8 buffer[BufferSize] = {};
};

RDMHelper::RDM_UID RDMHelper::uid_from_uint64(quint64 value)
{
    RDM_UID uid;
    writeUid(uid.bytes, value);
    return uid;
}

quint64 RDMHelper::uint64_from_uid(const RDM_UID& uid) { return readUid(uid.bytes); }

RDMHelper::RDMHelper(RDMLine* line) : QObject(nullptr), d(new Impl)
{
    d->line = line;
    g_transactionInProgress = false;
}

RDMHelper::~RDMHelper() = default;

quint8 RDMHelper::transactionNumber() const { return d->transaction; }
QList<quint64> RDMHelper::foundUIDs() const { return d->found; }
bool RDMHelper::transactionInProgress() { return g_transactionInProgress; }

// Used as the source of requests and as the destination a valid reply must carry; 0 without a
// line.
quint64 RDMHelper::ownUID() const { return d->line ? d->line->serialNumber() & kUidMask : 0; }

// Fills in a complete header for a request without data; buildRequest then corrects the two
// lengths. Each call takes a new transaction number, so a late reply to the previous request no
// longer matches.
void RDMHelper::buildHeader(quint8* buffer, quint8 portId, quint64 uid, quint8 commandClass, quint16 parameterId)
{
    ++d->transaction; // 255 wraps to 0
    buffer[0] = kStartCode;
    buffer[1] = kSubStartCode;
    buffer[kOffMessageLength] = HeaderSize;
    writeUid(buffer + kOffDestination, uid);
    writeUid(buffer + kOffSource, ownUID());
    buffer[kOffTransaction] = d->transaction;
    buffer[kOffPortOrResponse] = portId;
    buffer[kOffMessageCount] = 0;
    buffer[kOffSubDevice] = 0;
    buffer[kOffSubDevice + 1] = 0;
    buffer[kOffCommandClass] = commandClass;
    buffer[kOffParameterId] = quint8(parameterId >> 8);
    buffer[kOffParameterId + 1] = quint8(parameterId);
    buffer[kOffDataLength] = 0;
}

// Adds up the bytes the message length covers. At most 255 bytes of 255 make 65025, so the 16-bit
// sum cannot wrap.
quint16 RDMHelper::computeChecksum(const quint8* packet)
{
    quint16 sum = 0;
    for (int i = 0; i < packet[kOffMessageLength]; ++i)
        sum = quint16(sum + packet[i]);
    return sum;
}

void RDMHelper::addChecksum(quint8* packet)
{
    const quint16 sum = computeChecksum(packet);
    // The sum goes right behind the message, so the buffer needs two bytes more than the message
    // length.
    const int at = packet[kOffMessageLength];
    packet[at] = quint8(sum >> 8);
    packet[at + 1] = quint8(sum);
}

quint16 RDMHelper::getPacketLength(const quint8* packet)
{
    return quint16(packet[kOffMessageLength] + kChecksumSize);
}

void RDMHelper::buildRequest(quint64 uid, quint8 portId, quint8 commandClass, quint16 parameterId,
                             const QByteArray& data)
{
    // Discovery passes 0 or 12 bytes; runTransaction refuses longer data before it gets here, as
    // the assertion is absent from release builds.
    Q_ASSERT(data.size() <= MaxParameterData);
    buildHeader(d->buffer, portId, uid, commandClass, parameterId);
    if (!data.isEmpty())
        std::memcpy(d->buffer + HeaderSize, data.constData(), size_t(data.size()));
    d->buffer[kOffDataLength] = quint8(data.size());
    d->buffer[kOffMessageLength] = quint8(HeaderSize + data.size());
    // Has to come last, because the sum covers the data and both length bytes.
    addChecksum(d->buffer);
}

// On entry length holds the room in the buffer, afterwards the number of bytes received. Without a
// line it stays unchanged.
int RDMHelper::readReply(quint8* buffer, quint16* length)
{
    if (!d->line)
        return RDMLine::NothingReceived;
    // Remembered because the line overwrites length with its own count.
    const quint16 room = *length;
    int result = d->line->recvRDMResponse(buffer, length);
    // The line promises the bytes it copied; never count more than the room.
    if (*length > room)
        *length = room;
    // Folds every other code of the line into one error, so callers have three outcomes to tell
    // apart.
    if (result != RDMLine::Received && result != RDMLine::NothingReceived)
        result = RDMLine::ReceiveError;
    return result;
}

// A reply passes if it is complete, has a correct sum, comes from the responder asked, is
// addressed to this helper and repeats class, parameter and transaction number. The response type
// is left to the caller, so a refusal is valid here too.
bool RDMHelper::validatePacket(const quint8* reply, int received, quint64 uid, quint8 commandClass,
                               quint16 parameterId) const
{
    // The lengths come from the responder: they must fit what arrived before
    // anything they point at is read.
    if (received < HeaderSize + kChecksumSize)
        return false;
    const int messageLength = reply[kOffMessageLength];
    if (messageLength < HeaderSize || messageLength + kChecksumSize > received)
        return false;
    // Keeps the parameter data inside the summed message, so that callers may copy as many bytes
    // as the reply names.
    if (HeaderSize + reply[kOffDataLength] > messageLength)
        return false;

    if (computeChecksum(reply) != readWord(reply + messageLength))
        return false;
    // The source has to be the UID asked, so a request to the broadcast UID cannot be matched with
    // a reply.
    if (readUid(reply + kOffSource) != (uid & kUidMask))
        return false;
    if (readUid(reply + kOffDestination) != ownUID())
        return false;
    if (reply[kOffCommandClass] != commandClass)
        return false;
    if (readWord(reply + kOffParameterId) != parameterId)
        return false;
    return reply[kOffTransaction] == d->transaction;
}

// Decodes the answer to a unique branch, which has no RDM header. Whatever precedes the separator
// is skipped; answers that overlap on the wire normally fail the checksum, which is how a
// collision shows.
bool RDMHelper::validateDiscoverPacket(const quint8* data, int count, quint64* foundUID)
{
    int at = 0;
    while (at < count && data[at] != kDiscoverySeparator)
        ++at;
    if (at >= count)
        return false;
    const quint8* e = data + at + 1; // e[0] to e[11] the UID, e[12] to e[15] the checksum
    // With the separator at index 7, for instance, at least 24 bytes must have arrived.
    if (count - (at + 1) < kEncodedAnswerSize)
        return false;

    quint16 sum = 0;
    // The sum runs over the twelve encoded bytes as sent, not over the decoded UID.
    for (int i = 0; i < kEncodedUidSize; ++i)
        sum = quint16(sum + e[i]);
    // A byte is sent once with the bits of 0xAA set and once with those of 0x55, and AND brings it
    // back: 0x12 travels as 0xBA and 0x57, and 0xBA & 0x57 is 0x12.
    const quint16 checksum = quint16(((e[12] & e[13]) << 8) | (e[14] & e[15]));
    if (sum != checksum)
        return false;

    quint64 uid = 0;
    for (int k = 0; k < 6; ++k)
        uid = (uid << 8) | quint8(e[2 * k] & e[2 * k + 1]);
    if (foundUID)
        *foundUID = uid;
    return true;
}

// One GET or SET from request to checked reply. data carries the request in and, after an Ack, the
// reply out; on a failure it keeps the request. A refusal by the responder returns false just like
// a lost reply.
bool RDMHelper::runTransaction(const char* name, quint8 portId, quint64 uid, quint8 commandClass,
                               quint16 parameterId, QByteArray& data)
{
    const bool isSet = commandClass == SetCommand;
    // An overlap is logged and the transaction goes on all the same.
    if (g_transactionInProgress)
        qDebug("RDMHelper::%s(%s, %x) overlap!", name, snText(uid).constData(), parameterId);
    if (!d->line)
        return false;
    if (data.size() > MaxParameterData) {
        // It could not be framed: the message length would not fit its byte.
        qDebug("RDMHelper::%s(%s, %x): Illegal packet size", name, snText(uid).constData(), parameterId);
        return false;
    }

    g_transactionInProgress = true;
    buildRequest(uid, portId, commandClass, parameterId, data);
    if (!d->line->sendRDMCommand(d->buffer, getPacketLength(d->buffer))) {
        qDebug("RDMHelper::%s(%s, %x) sendRDMCommand FAILED", name, snText(uid).constData(), parameterId);
        g_transactionInProgress = false;
        return false;
    }
    // A broadcast SET counts as done once it has been sent; waiting would end in a failed read.
    if (isSet && (uid & kUidMask) == BroadcastUID) {
        // Nobody answers a broadcast.
        g_transactionInProgress = false;
        return true;
    }

    // Gives the responder time to answer before the buffer is read; a SET gets twice as long.
    d->line->mSleep(isSet ? kSetReplyWaitMs : kGetReplyWaitMs);
    quint16 received = BufferSize;
    const int result = readReply(d->buffer, &received);
    if (result != RDMLine::Received) {
        qDebug("RDMHelper::%s(%s, %x) readReply FAILED -> %x", name, snText(uid).constData(), parameterId,
               result);
        g_transactionInProgress = false;
        return false;
    }
    const quint8 expected = isSet ? SetCommandResponse : GetCommandResponse;
    if (!validatePacket(d->buffer, received, uid, expected, parameterId)) {
        qDebug("RDMHelper::%s(%s, %x) validatePacket FAILED", name, snText(uid).constData(), parameterId);
        g_transactionInProgress = false;
        return false;
    }

    g_transactionInProgress = false;
    const quint8 responseType = d->buffer[kOffPortOrResponse];
    if (responseType == Ack) {
        // The length byte was checked against the received message by validatePacket, so the copy
        // stays within the reply.
        data = QByteArray(reinterpret_cast<const char*>(d->buffer + HeaderSize), d->buffer[kOffDataLength]);
        return true;
    }
    // A refusal is an ordinary answer and is not logged. For a GET, no response type other than
    // Ack is logged either.
    if (isSet && responseType != NackReason)
        qDebug("RDMHelper::%s(%s, %x) response type not ACK or NACK (%x)", name, snText(uid).constData(),
               parameterId, responseType);
    return false;
}

bool RDMHelper::doGetCommandTransaction(quint8 portId, quint64 uid, quint16 parameterId, QByteArray& data)
{
    return runTransaction("doGetCommandTransaction", portId, uid, GetCommand, parameterId, data);
}

bool RDMHelper::doSetCommandTransaction(quint8 portId, quint64 uid, quint16 parameterId, const QByteArray& data)
{
    // A copy, because runTransaction puts the reply data in its argument; a caller of a SET learns
    // just success or failure.
    QByteArray request = data;
    return runTransaction("doSetCommandTransaction", portId, uid, SetCommand, parameterId, request);
}

int RDMHelper::sendMuteRequest(quint8 portId, quint64 uid, quint16 parameterId, bool noReply)
{
    if (!d->line)
        return DiscoveryNothing;
    buildRequest(uid, portId, DiscoveryCommand, parameterId, {});
    if (!d->line->sendRDMCommand(d->buffer, getPacketLength(d->buffer)))
        return DiscoveryNothing;
    if (noReply) {
        d->line->mSleep(kUnMuteWaitMs);
        return DiscoveryOk;
    }
    quint16 received = BufferSize;
    const int result = readReply(d->buffer, &received);
    // The line's code is passed on as it is. The repeat loops compare it with DiscoveryNothing, so
    // RDMLine::NothingReceived has to keep the same value for silence to be retried.
    if (result != RDMLine::Received)
        return result;
    const bool valid = validatePacket(d->buffer, received, uid, DiscoveryCommandResponse, parameterId);
    return valid && d->buffer[kOffPortOrResponse] == Ack ? DiscoveryOk : DiscoveryBad;
}

int RDMHelper::sendDiscoveryMute(quint8 portId, quint64 uid)
{
    return sendMuteRequest(portId, uid, DISC_MUTE, false);
}

int RDMHelper::sendDiscoveryUnMute(quint8 portId, quint64 uid, bool noReply)
{
    return sendMuteRequest(portId, uid, DISC_UN_MUTE, noReply);
}

// Sent without reading a reply, since a broadcast is not answered.
int RDMHelper::sendDiscoveryUnMuteAll(quint8 portId)
{
    return sendDiscoveryUnMute(portId, BroadcastUID, true);
}

// Asks all responders that are not muted and whose UID lies from lower to upper, both included, to
// answer at once. One answer decodes to its UID, several normally give DiscoveryBad, and silence
// means the range holds nobody left to find.
int RDMHelper::discoverUniqueBranch(quint8 portId, quint64 lower, quint64 upper, quint64* foundUID)
{
    if (!d->line)
        return DiscoveryNothing;
    // Twelve bytes of data: the lower bound, then the upper bound, six bytes each.
    QByteArray bounds(12, '\0');
    writeUid(reinterpret_cast<quint8*>(bounds.data()), lower);
    writeUid(reinterpret_cast<quint8*>(bounds.data()) + 6, upper);
    buildRequest(BroadcastUID, portId, DiscoveryCommand, DISC_UNIQUE_BRANCH, bounds);
    if (!d->line->sendRDMDiscover(d->buffer, getPacketLength(d->buffer)))
        return DiscoveryNothing;
    quint16 received = BufferSize;
    const int result = readReply(d->buffer, &received);
    if (result != RDMLine::Received)
        return result;
    return validateDiscoverPacket(d->buffer, received, foundUID) ? DiscoveryOk : DiscoveryBad;
}

void RDMHelper::found(quint64 uid)
{
    emit progressHasBeenMade();
    // A responder that keeps answering after its mute is still one fixture.
    if (!d->found.contains(uid))
        d->found.append(uid);
}

// Rebuilds the list of fixtures from nothing and announces them once the search is over, so
// receivers do not use the line in the middle of it. The result is true even when nothing was
// found.
bool RDMHelper::discoverFixtures()
{
    d->found.clear();
    // Responders still muted from an earlier search would stay silent in the branches, so the
    // un-mute must come first.
    sendDiscoveryUnMuteAll(DefaultPort);
    sendDiscoveryUnMuteAll(DefaultPort);
    Find_Devices(DefaultPort, 0x000000000000ull, 0x7FFFFFFFFFFFull);
    // The broadcast UID itself is never searched.
    Find_Devices(DefaultPort, 0x800000000000ull, BroadcastUID - 1);
    // A copy, so a slot that starts another discovery cannot change the list under the loop.
    const QList<quint64> uids = d->found;
    for (quint64 uid : uids)
        emit discoveredRDMFixture(uid);
    return true;
}

// Searches one range recursively. Each half of the UID space holds about 2^47 addresses and each
// split halves the range, so the recursion is at most 47 levels deep. The true it returns says
// nothing about whether a fixture was found.
bool RDMHelper::Find_Devices(quint8 portId, quint64 lower, quint64 upper)
{
    if (lower == upper) {
        // One UID: mute it directly, no branch.
        for (int i = 0; i < kMuteAttempts; ++i) {
            // Recorded only when the mute is acknowledged; a UID without a responder ends here
            // after the last attempt.
            if (sendDiscoveryMute(portId, lower) == DiscoveryOk) {
                found(lower);
                break;
            }
        }
        return true;
    }

    quint64 answered = 0;
    int result = DiscoveryNothing;
    for (int i = 0; i < kBranchAttempts && result == DiscoveryNothing; ++i)
        result = discoverUniqueBranch(portId, lower, upper, &answered);
    // Silence on each attempt drops the whole range, which is what keeps the search short.
    if (result == DiscoveryNothing)
        return true;
    // A single clear answer goes to Quick_Find first; if the range is silent after that, no split
    // is needed. A spoiled answer goes straight to the split.
    if (result == DiscoveryOk && !Quick_Find(portId, answered, lower, upper))
        return true;

    // Several answered at once: the upper half first.
    const quint64 mid = (lower + upper) / 2;
    // The halves do not overlap: for 0 to 3 mid is 1, so 2 to 3 is searched, then 0 to 1.
    // Responders muted in the first half stay silent in later branches.
    Find_Devices(portId, mid + 1, upper);
    Find_Devices(portId, lower, mid);
    return true;
}

// Mutes the responder heard, asks the same range again and repeats with the next one that answers.
// Returns false when the range has fallen silent, true when it still has to be split.
bool RDMHelper::Quick_Find(quint8 portId, quint64 uid, quint64 lower, quint64 upper)
{
    QList<quint64> asked;
    for (int round = 0; round < kMaxQuickFindRounds; ++round) {
        // A responder that answers again after being asked to mute would be
        // asked forever: split the range instead, down to its single UID.
        if (asked.contains(uid))
            return true;
        asked.append(uid);

        int result = DiscoveryNothing;
        for (int i = 0; i < kMuteAttempts && result == DiscoveryNothing; ++i)
            result = sendDiscoveryMute(portId, uid);
        // A UID whose mute was not acknowledged is not recorded. If it answers the next branch
        // again, the check above ends the loop and the split looks for it.
        if (result == DiscoveryOk)
            found(uid);

        quint64 answered = 0;
        result = DiscoveryNothing;
        for (int i = 0; i < kBranchAttempts && result == DiscoveryNothing; ++i)
            result = discoverUniqueBranch(portId, lower, upper, &answered);
        // With the louder responder muted, the remaining ones collide, so they must be separated
        // by range.
        if (result == DiscoveryBad)
            return true;
        if (result == DiscoveryNothing)
            return false;
        // Another responder answered alone and is muted in the next round.
        uid = answered;
    }
    return true;
}

// Hands a result to listeners together with the caller's request number, so they can match it to
// their question. The getters below report on failure as well, mostly with the unread value, so
// that nobody waits in vain.
void RDMHelper::report(int request, const char* propertyName, const QVariant& value)
{
    emit rdmPropertyValue(quint32(request), QString::fromLatin1(propertyName), value);
}

int RDMHelper::readDMXAddress(int request, quint64 uid)
{
    QByteArray data;
    if (doGetCommandTransaction(DefaultPort, uid, DMX_START_ADDRESS, data) && data.size() == 2) {
        // RDM counts addresses from 1, the library from 0.
        const int offset = int(readWord(reinterpret_cast<const quint8*>(data.constData()))) - 1;
        report(request, "fixture_dmx_offset", offset);
        return offset;
    }
    report(request, "fixture_dmx_offset", unreadPropertyValue());
    return -1;
}

bool RDMHelper::programDMXAddress(quint64 uid, quint16 offset)
{
    // The inverse of readDMXAddress: offset 300 becomes address 301, sent as 0x01 0x2D. The new
    // address is not reported here.
    const quint16 address = quint16(offset + 1);
    return doSetCommandTransaction(DefaultPort, uid, DMX_START_ADDRESS,
                                   bytesOf({quint8(address >> 8), quint8(address)}));
}

bool RDMHelper::identifyFixture(quint64 uid, bool on)
{
    return doSetCommandTransaction(DefaultPort, uid, IDENTIFY_DEVICE, bytesOf({quint8(on ? 1 : 0)}));
}

bool RDMHelper::resetFixture(quint64 uid)
{
    // 0x01 is a warm reset; the standard knows no reset 0x00.
    return doSetCommandTransaction(DefaultPort, uid, RESET_DEVICE, bytesOf({0x01}));
}

bool RDMHelper::setFixturePersonality(quint64 uid, int personality)
{
    // One byte goes out, so just the low eight bits count; getFixturePersonalityList numbers the
    // personalities from 1.
    return doSetCommandTransaction(DefaultPort, uid, DMX_PERSONALITY, bytesOf({quint8(personality & 0xFF)}));
}

int RDMHelper::getFixtureModelID(int request, quint64 uid)
{
    QByteArray data;
    // The device info reply has 19 bytes, and the model id is in bytes 2 and 3. The returned 0 may
    // stand for a failure, which the reported value tells apart.
    if (doGetCommandTransaction(DefaultPort, uid, DEVICE_INFO, data) && data.size() >= 19) {
        const int model = (byteAt(data, 2) << 8) | byteAt(data, 3);
        report(request, "rdm_model_id", model);
        return model;
    }
    report(request, "rdm_model_id", unreadPropertyValue());
    return 0;
}

QString RDMHelper::getFixtureModelDescription(int request, quint64 uid)
{
    QByteArray data;
    if (doGetCommandTransaction(DefaultPort, uid, DEVICE_MODEL_DESCRIPTION, data)) {
        // One reply serves two properties: the description is also used as the device name, so
        // both are reported on success and on failure.
        QString text = QString::fromLatin1(data).trimmed();
        if (text.isEmpty())
            text = QStringLiteral("RDM : Unknown");
        report(request, "device_name", text);
        report(request, "rdm_model_description", text);
        return text;
    }
    report(request, "device_name", unreadPropertyValue());
    report(request, "rdm_model_description", unreadPropertyValue());
    return QString();
}

QString RDMHelper::readLabel(int request, quint64 uid, quint16 parameterId, const char* propertyName)
{
    QByteArray data;
    if (doGetCommandTransaction(DefaultPort, uid, parameterId, data)) {
        // The text is passed on untrimmed. An empty label and a failure both return an empty
        // string; just the report tells them apart.
        const QString text = QString::fromLatin1(data);
        report(request, propertyName, text);
        return text;
    }
    report(request, propertyName, unreadPropertyValue());
    return QString();
}

QString RDMHelper::getFixtureManufacturerDescription(int request, quint64 uid)
{
    return readLabel(request, uid, MANUFACTURER_LABEL, "rdm_manufacturer_description");
}

QString RDMHelper::getFixtureFirmwareVersion(int request, quint64 uid)
{
    return readLabel(request, uid, SOFTWARE_VERSION_LABEL, "rdm_firmware_version");
}

QVariantList RDMHelper::getSupportedParametes(int request, quint64 uid)
{
    // One entry per byte: each parameter id appears as its high, then its low byte.
    QVariantList list;
    // The id 0x0082 gives the entries 0 and 130. If the request fails, the empty list is reported,
    // not the unread value.
    QByteArray data;
    if (doGetCommandTransaction(DefaultPort, uid, SUPPORTED_PARAMETERS, data)) {
        for (int i = 0; i < data.size(); ++i)
            list.append(int(byteAt(data, i)));
    }
    report(request, "rdm_supported_parameter", list);
    return list;
}

int RDMHelper::getFixturePersonality(int request, quint64 uid)
{
    QByteArray data;
    // The reply holds the current personality and then the number of personalities; this getter
    // uses the first, getFixturePersonalityList the second.
    if (doGetCommandTransaction(DefaultPort, uid, DMX_PERSONALITY, data) && data.size() == 2) {
        const int personality = byteAt(data, 0);
        report(request, "rdm_fixturePersonality", personality);
        return personality;
    }
    report(request, "rdm_fixturePersonality", unreadPropertyValue());
    return -1;
}

QStringList RDMHelper::getFixturePersonalityList(int request, quint64 uid)
{
    QByteArray data;
    if (!doGetCommandTransaction(DefaultPort, uid, DMX_PERSONALITY, data) || data.size() != 2) {
        report(request, "rdm_personalities", unreadPropertyValue());
        return {};
    }
    QStringList list;
    const int count = byteAt(data, 1);
    for (int n = 1; n <= count; ++n) {
        // Carries the number asked for and is then overwritten with the description by the
        // transaction, so it is built anew in each round.
        QByteArray entry = bytesOf({quint8(n)});
        // The first personality that cannot be read ends the list, and those collected so far are
        // still reported.
        if (!doGetCommandTransaction(DefaultPort, uid, DMX_PERSONALITY_DESCRIPTION, entry) || entry.size() < 3)
            break;
        const int personality = byteAt(entry, 0);
        const int slotCount = (byteAt(entry, 1) << 8) | byteAt(entry, 2);
        // The reply 02 00 04 followed by "RGBW" becomes "2: RGBW (4 channels)".
        list.append(QStringLiteral("%1: %2 (%3 %4")
                        .arg(personality)
                        .arg(QString::fromLatin1(entry.mid(3)))
                        .arg(slotCount)
                        .arg(slotCount == 1 ? QStringLiteral("channel)") : QStringLiteral("channels)")));
    }
    report(request, "rdm_personalities", list);
    return list;
}

// Tries three sources in turn: the slots of the current personality, the footprint in the device
// info, and a fixed 3. It therefore reports a number in every case, never the unread value.
int RDMHelper::getFixtureChannelCount(int request, quint64 uid)
{
    int count = -1;
    // Also reports the personality under the same request number, so listeners get that property
    // as well.
    const int personality = getFixturePersonality(request, uid);
    if (personality >= 0) {
        QByteArray data = bytesOf({quint8(personality)});
        if (doGetCommandTransaction(DefaultPort, uid, DMX_PERSONALITY_DESCRIPTION, data) && data.size() >= 3)
            count = (byteAt(data, 1) << 8) | byteAt(data, 2);
    }
    // A count of 0 from the personality is taken as an answer; the device info is read when there
    // was none.
    if (count < 0) {
        // The DMX512 footprint of the device as a whole.
        QByteArray info;
        if (doGetCommandTransaction(DefaultPort, uid, DEVICE_INFO, info) && info.size() >= 19)
            count = (byteAt(info, 10) << 8) | byteAt(info, 11);
    }
    if (count < 0)
        count = 3;
    // Both properties get the same count, so the channels per pixel equal the whole footprint.
    report(request, "fixture_num_chans_per_pixel", count);
    report(request, "rdm_footprint", count);
    return count;
}

} // namespace ZqDeviceLib
