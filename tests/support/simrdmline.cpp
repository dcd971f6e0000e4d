/*
 * Plays the responders' side of an RDM line in memory. A send records the request and runs
 * answer() at once, which checks it and passes it to the discovery or the parameter code; whatever
 * they produce goes through reply(), where silence and queued faults apply. One reply at most is
 * kept, until recvRDMResponse() takes it or the next answered request drops it. Requests change
 * the responders' state, so the order of sends matters.
 */
#include "simrdmline.h"

#include <cstring>

namespace {

constexpr quint64 kBroadcast = 0xFFFFFFFFFFFFull;

// Reads six bytes, highest first; the caller makes sure they are there.
quint64 uidAt(const QByteArray& bytes, int at)
{
    quint64 value = 0;
    for (int i = 0; i < 6; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

void appendUid(QByteArray& bytes, quint64 uid)
{
    for (int i = 5; i >= 0; --i)
        bytes.append(char(quint8(uid >> (8 * i))));
}

void appendWord(QByteArray& bytes, quint16 word)
{
    bytes.append(char(quint8(word >> 8)));
    bytes.append(char(quint8(word)));
}

// The sum wraps at 16 bits, as the checksum field does.
quint16 sumOf(const QByteArray& bytes, int count)
{
    quint16 sum = 0;
    for (int i = 0; i < count; ++i)
        sum = quint16(sum + quint8(bytes.at(i)));
    return sum;
}

// The checks a responder makes before it answers anything.
bool wellFormed(const QByteArray& request)
{
    if (request.size() < 26 || quint8(request.at(0)) != 0xCC || quint8(request.at(1)) != 0x01)
        return false;
    const int messageLength = quint8(request.at(2));
    if (messageLength < 24 || request.size() != messageLength + 2)
        return false;
    // Both lengths must agree: a branch request with 12 data bytes has message length 36 and is 38
    // bytes long with its checksum. After this check answer() can read the header and data without
    // further tests.
    if (24 + quint8(request.at(23)) != messageLength)
        return false;
    const quint16 checksum = quint16((quint8(request.at(messageLength)) << 8) | quint8(request.at(messageLength + 1)));
    return sumOf(request, messageLength) == checksum;
}

bool decodes(const QByteArray& answer)
{
    const int at = answer.indexOf(char(0xAA));
    if (at < 0 || answer.size() - at - 1 < 16)
        return false;
    // Each byte b travels as b|0xAA and b|0x55, and ANDing the two restores it: 0x12 is sent as
    // 0xBA and 0x57, which give 0x12 again. The checksum covers the twelve encoded bytes, not the
    // six of the UID.
    const auto e = [&](int i) { return quint8(answer.at(at + 1 + i)); };
    quint16 sum = 0;
    for (int i = 0; i < 12; ++i)
        sum = quint16(sum + e(i));
    return sum == quint16(((e(12) & e(13)) << 8) | (e(14) & e(15)));
}

} // namespace

SimRdmLine::SimRdmLine(quint64 serialNumber) : m_serialNumber(serialNumber) {}

SimRdmLine::~SimRdmLine() = default;

SimRdmResponder& SimRdmLine::addResponder(quint64 uid)
{
    // Held by pointer, so the returned reference stays valid when the list grows.
    m_responders.push_back(std::make_unique<SimRdmResponder>());
    m_responders.back()->uid = uid;
    return *m_responders.back();
}

SimRdmResponder* SimRdmLine::responder(quint64 uid)
{
    for (auto& r : m_responders) {
        if (r->uid == uid)
            return r.get();
    }
    return nullptr;
}

void SimRdmLine::clearRecords()
{
    m_requests.clear();
    m_branches.clear();
}

QByteArray SimRdmLine::buildReply(const QByteArray& request, quint64 source, quint8 responseType,
                                  const QByteArray& data)
{
    QByteArray reply;
    reply.append(char(0xCC));
    reply.append(char(0x01));
    // The length is one byte, so data may have at most 231 bytes. The checksum can only be added
    // last, as it covers everything before it.
    reply.append(char(quint8(24 + data.size())));
    appendUid(reply, uidAt(request, 9)); // back to the controller
    appendUid(reply, source);
    reply.append(request.at(15)); // transaction number
    reply.append(char(responseType));
    reply.append(char(0)); // message count
    appendWord(reply, 0); // sub-device
    reply.append(char(quint8(request.at(20)) + 1)); // the response class
    reply.append(request.mid(21, 2));
    reply.append(char(quint8(data.size())));
    reply.append(data);
    appendWord(reply, sumOf(reply, reply.size()));
    return reply;
}

QByteArray SimRdmLine::encodeDiscoveryAnswer(quint64 uid)
{
    QByteArray answer(7, char(0xFE));
    answer.append(char(0xAA));
    quint16 sum = 0;
    for (int i = 5; i >= 0; --i) {
        const quint8 b = quint8(uid >> (8 * i));
        const quint8 e1 = b | 0xAA;
        const quint8 e2 = b | 0x55;
        answer.append(char(e1));
        answer.append(char(e2));
        sum = quint16(sum + e1 + e2);
    }
    const quint8 high = quint8(sum >> 8);
    const quint8 low = quint8(sum);
    answer.append(char(high | 0xAA));
    answer.append(char(high | 0x55));
    answer.append(char(low | 0xAA));
    answer.append(char(low | 0x55));
    return answer;
}

bool SimRdmLine::sendRDMCommand(const quint8* data, quint16 length)
{
    // A refused request is recorded too, but never reaches answer(), so a reply already waiting
    // stays.
    m_requests.append(QByteArray(reinterpret_cast<const char*>(data), length));
    if (m_refuseSends)
        return false;
    answer(QByteArray(reinterpret_cast<const char*>(data), length));
    return true;
}

bool SimRdmLine::sendRDMDiscover(const quint8* data, quint16 length)
{
    return sendRDMCommand(data, length);
}

int SimRdmLine::recvRDMResponse(quint8* buffer, quint16* length)
{
    // The fault is used up even when no reply is waiting; a waiting one is lost with it.
    if (m_failNextReceive) {
        m_failNextReceive = false;
        m_hasPending = false;
        return ReceiveError;
    }
    if (!m_hasPending)
        return NothingReceived;
    m_hasPending = false;
    // length comes in as the buffer's capacity and goes out as the bytes copied.
    const int copied = qMin(int(*length), int(m_pending.size()));
    std::memcpy(buffer, m_pending.constData(), size_t(copied));
    *length = quint16(copied);
    return Received;
}

void SimRdmLine::reply(const QByteArray& bytes)
{
    // Replies held back here use up neither the count nor a queued fault. With a count of 2, two
    // replies pass and the third stops at 0; a negative count never runs down.
    if (m_quiet || m_repliesLeft == 0)
        return;
    if (m_repliesLeft > 0)
        --m_repliesLeft;
    m_pending = bytes;
    if (!m_faults.isEmpty())
        m_faults.takeFirst()(m_pending);
    m_hasPending = true;
}

void SimRdmLine::answer(const QByteArray& request)
{
    m_hasPending = false; // a stale reply is gone once the next request is on the line
    if (!wellFormed(request))
        return;

    const quint64 destination = uidAt(request, 3);
    const quint8 commandClass = quint8(request.at(20));
    const quint16 pid = quint16((quint8(request.at(21)) << 8) | quint8(request.at(22)));
    const QByteArray data = request.mid(24, quint8(request.at(23)));

    if (commandClass == 0x10) {
        if (pid == 0x0001 && data.size() == 12) {
            answerBranch(uidAt(data, 0), uidAt(data, 6));
        } else if (pid == 0x0002 || pid == 0x0003) {
            const bool mute = pid == 0x0002;
            // A broadcast changes all matching responders but gets no reply. One that does not
            // acknowledge mutes still obeys an unmute.
            for (auto& r : m_responders) {
                if (destination != kBroadcast && r->uid != destination)
                    continue;
                if (mute && !r->acksMute)
                    continue;
                r->muted = mute;
                if (destination != kBroadcast)
                    reply(buildReply(request, r->uid, 0, QByteArray(2, '\0')));
            }
        }
        return;
    }

    const bool isSet = commandClass == 0x30;
    if (commandClass != 0x20 && !isSet)
        return;
    // Every responder takes a broadcast SET; none answers it.
    m_quiet = destination == kBroadcast;
    // A broadcast SET runs through the normal parameter code, so values do change, while m_quiet
    // makes reply() drop the answers. It must be cleared afterwards, or later replies would vanish
    // too.
    for (auto& r : m_responders) {
        if (r->uid == destination || (isSet && m_quiet))
            answerParameter(*r, request, isSet, pid, data);
    }
    m_quiet = false;
}

void SimRdmLine::answerBranch(quint64 lower, quint64 upper)
{
    m_branches.append(qMakePair(lower, upper));
    QList<QByteArray> answers;
    for (auto& r : m_responders) {
        // Both bounds belong to the range, so a branch with lower equal to upper still finds that
        // one UID.
        if (!r->muted && r->uid >= lower && r->uid <= upper)
            answers.append(encodeDiscoveryAnswer(r->uid));
    }
    if (answers.isEmpty())
        return;
    QByteArray answer = answers.first();
    if (answers.size() > 1) {
        // Several transmitters at once: the bits mix on the line.
        for (const QByteArray& other : std::as_const(answers)) {
            for (int i = 0; i < answer.size(); ++i)
                answer[i] = char(quint8(answer.at(i)) | quint8(other.at(i)));
        }
        // Mixed bits can happen to form a valid answer. Zeroing the last four bytes makes the
        // checksum read 0, while twelve encoded bytes add up to at least 6 * (0xAA + 0x55) = 1530,
        // so it cannot decode. The collision counts as a single reply.
        if (decodes(answer))
            answer.replace(answer.size() - 4, 4, QByteArray(4, '\0'));
    }
    reply(answer);
}

void SimRdmLine::answerParameter(SimRdmResponder& r, const QByteArray& request, bool isSet, quint16 pid,
                                 const QByteArray& data)
{
    if (r.silentParameters.contains(pid))
        return;
    // A forced response type comes before the switch, so a SET answered this way changes nothing.
    // Silence, tested first, wins if a parameter has both.
    if (r.responseTypes.contains(pid)) {
        reply(buildReply(request, r.uid, r.responseTypes.value(pid), QByteArray(2, '\0')));
        return;
    }

    const auto ack = [&](const QByteArray& out) { reply(buildReply(request, r.uid, 0, out)); };
    const auto nack = [&] { reply(buildReply(request, r.uid, 2, QByteArray::fromHex("0006"))); };
    QByteArray out;
    switch (pid) {
    case 0x0050:
        if (isSet)
            return nack();
        for (quint16 p : std::as_const(r.supportedParameters))
            appendWord(out, p);
        return ack(out);
    case 0x0060:
        if (isSet)
            return nack();
        // Fields are read by position, so their order and widths must stay: 19 bytes in all.
        appendWord(out, 0x0100);
        appendWord(out, r.modelId);
        appendWord(out, 0x0101); // product category
        out.append(QByteArray::fromHex("00010000")); // software version id
        appendWord(out, r.footprint);
        out.append(char(r.personality));
        out.append(char(quint8(r.personalities.size())));
        appendWord(out, r.startAddress);
        appendWord(out, 0); // sub-devices
        out.append(char(0)); // sensors
        return ack(out);
    case 0x0080:
        return isSet ? nack() : ack(r.modelDescription);
    case 0x0081:
        return isSet ? nack() : ack(r.manufacturer);
    case 0x00C0:
        return isSet ? nack() : ack(r.softwareVersion);
    case 0x00E0:
        if (isSet) {
            // Personalities count from 1, so 0 is refused, and with an empty list every SET is.
            if (data.size() != 1 || quint8(data.at(0)) < 1 || quint8(data.at(0)) > r.personalities.size())
                return nack();
            r.personality = quint8(data.at(0));
            return ack({});
        }
        out.append(char(r.personality));
        out.append(char(quint8(r.personalities.size())));
        return ack(out);
    case 0x00E1: {
        if (isSet || data.size() != 1)
            return nack();
        const int n = quint8(data.at(0));
        if (n < 1 || n > r.personalities.size())
            return nack();
        // Number 2 is entry 1 of the list; the range check above keeps the index valid.
        const SimRdmResponder::Personality& p = r.personalities.at(n - 1);
        out.append(char(quint8(n)));
        appendWord(out, p.slotCount);
        out.append(p.description);
        return ack(out);
    }
    case 0x00F0:
        if (isSet) {
            if (data.size() != 2)
                return nack();
            // High byte first: 0x01 0x2C sets address 300.
            r.startAddress = quint16((quint8(data.at(0)) << 8) | quint8(data.at(1)));
            return ack({});
        }
        appendWord(out, r.startAddress);
        return ack(out);
    case 0x1000:
        // This parameter and the next can only be set here; a GET is refused.
        if (!isSet || data.size() != 1)
            return nack();
        r.identifying = data.at(0) != 0;
        return ack({});
    case 0x1001:
        if (!isSet || data.size() != 1)
            return nack();
        r.lastReset = quint8(data.at(0));
        return ack({});
    default:
        return nack();
    }
}
