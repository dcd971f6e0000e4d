#pragma once

#include "devicelib/rdmline.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

// One RDM responder on a simulated line: its UID, its mute state, the
// parameters it answers, and switches for the faults real fixtures show.
struct SimRdmResponder
{
    struct Personality
    {
        quint16 slotCount;
        QByteArray description;
    };

    quint64 uid = 0;
    bool muted = false;
    // False: a mute request gets no answer and the responder stays unmuted,
    // so it keeps answering branch requests.
    bool acksMute = true;

    quint16 startAddress = 1;
    quint16 modelId = 0x0102;
    quint16 footprint = 4;
    QByteArray modelDescription = "Test Fixture";
    QByteArray manufacturer = "Tavrin";
    QByteArray softwareVersion = "1.0";
    QList<quint16> supportedParameters;
    quint8 personality = 1;
    QList<Personality> personalities;
    bool identifying = false;
    int lastReset = -1;

    // GETs and SETs of these parameter ids answer with this response type
    // (NACK_REASON, ACK_TIMER ...) and two bytes of reason or delay.
    QHash<quint16, quint8> responseTypes;
    // No answer at all to these parameter ids.
    QSet<quint16> silentParameters;
};

// A DMX line with RDM responders behind the RDMLine seam. Requests are
// checked and answered at once; replies wait until recvRDMResponse takes
// them. Several responders answering one branch collide into a garbled
// answer. Faults: refused sends, receive errors, replies altered on their way,
// and a line that goes silent after a number of replies.
class SimRdmLine : public ZqDeviceLib::RDMLine
{
public:
    using ReplyFault = std::function<void(QByteArray& reply)>;

    explicit SimRdmLine(quint64 serialNumber = 0x1234ABCD0001ull);
    ~SimRdmLine() override;

    SimRdmResponder& addResponder(quint64 uid);
    SimRdmResponder* responder(quint64 uid);
    int responderCount() const { return int(m_responders.size()); }

    // Every request sent, and the ranges of the unique-branch requests.
    const QList<QByteArray>& requests() const { return m_requests; }
    const QList<QPair<quint64, quint64>>& branchRanges() const { return m_branches; }
    void clearRecords();

    void setRefuseSends(bool refuse) { m_refuseSends = refuse; }
    // The next receive reports a bad packet instead of the reply.
    void failNextReceive() { m_failNextReceive = true; }
    // Each queued fault alters one reply, in order.
    void addReplyFault(const ReplyFault& fault) { m_faults.append(fault); }
    // After this many more replies nothing answers any more; -1 never.
    void setSilentAfter(int replies) { m_repliesLeft = replies; }

    // Builds an RDM reply as a responder would.
    static QByteArray buildReply(const QByteArray& request, quint64 source, quint8 responseType,
                                 const QByteArray& data);
    // The answer to a unique branch: preamble, 0xAA, the encoded UID and checksum.
    static QByteArray encodeDiscoveryAnswer(quint64 uid);

    quint64 serialNumber() const override { return m_serialNumber; }
    bool sendRDMCommand(const quint8* data, quint16 length) override;
    bool sendRDMDiscover(const quint8* data, quint16 length) override;
    int recvRDMResponse(quint8* buffer, quint16* length) override;

private:
    void answer(const QByteArray& request);
    void answerBranch(quint64 lower, quint64 upper);
    void answerParameter(SimRdmResponder& r, const QByteArray& request, bool isSet, quint16 pid,
                         const QByteArray& data);
    void reply(const QByteArray& bytes);

    quint64 m_serialNumber;
    std::vector<std::unique_ptr<SimRdmResponder>> m_responders;
    QList<QByteArray> m_requests;
    QList<QPair<quint64, quint64>> m_branches;
    QByteArray m_pending;
    bool m_hasPending = false;
    bool m_refuseSends = false;
    bool m_failNextReceive = false;
    QList<ReplyFault> m_faults;
    int m_repliesLeft = -1;
    bool m_quiet = false;
};
