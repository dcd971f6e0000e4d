#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace ZqDeviceLib {

class RDMLine;

// The RDM (ANSI E1.20) controller of the USB DMX/RDM interface. It builds
// requests byte by byte, sends them on the interface's line, checks the
// replies, finds the responders on the line by a binary search of the UID
// space, and turns the parameters it reads into named property values
// (rdmPropertyValue, tagged with the id of the fixture object that asked).
//
// Everything runs on the interface driver's thread and blocks it. A request
// and its reply share one buffer of BufferSize bytes; nothing a reply claims
// is read beyond the bytes that actually arrived.
//
// UIDs travel as quint64: manufacturer id in bits 32-47, device id in bits
// 0-31. The controller's own UID is the low 48 bits of the interface's
// serial number, read afresh for every request and every reply check.
class RDMHelper : public QObject
{
    Q_OBJECT
public:
    static constexpr quint64 BroadcastUID = 0xFFFFFFFFFFFFull;
    static constexpr int BufferSize = 258;
    static constexpr int HeaderSize = 24;
    // The message length (header plus data) must fit its byte.
    static constexpr int MaxParameterData = 231;
    // Parameter operations always speak on port 1.
    static constexpr quint8 DefaultPort = 1;

    enum CommandClass : quint8 {
        DiscoveryCommand = 0x10,
        DiscoveryCommandResponse = 0x11,
        GetCommand = 0x20,
        GetCommandResponse = 0x21,
        SetCommand = 0x30,
        SetCommandResponse = 0x31
    };
    enum ParameterId : quint16 {
        DISC_UNIQUE_BRANCH = 0x0001,
        DISC_MUTE = 0x0002,
        DISC_UN_MUTE = 0x0003,
        SUPPORTED_PARAMETERS = 0x0050,
        DEVICE_INFO = 0x0060,
        DEVICE_MODEL_DESCRIPTION = 0x0080,
        MANUFACTURER_LABEL = 0x0081,
        SOFTWARE_VERSION_LABEL = 0x00C0,
        DMX_PERSONALITY = 0x00E0,
        DMX_PERSONALITY_DESCRIPTION = 0x00E1,
        DMX_START_ADDRESS = 0x00F0,
        IDENTIFY_DEVICE = 0x1000,
        RESET_DEVICE = 0x1001
    };
    enum ResponseType : quint8 { Ack = 0, AckTimer = 1, NackReason = 2, AckOverflow = 3 };
    // What a mute, un-mute or unique-branch request gives.
    enum DiscoveryResult : int { DiscoveryOk = 0, DiscoveryBad = 1, DiscoveryNothing = 2 };

    // A UID as it travels: manufacturer id high byte first, then the device id.
    struct RDM_UID
    {
        quint8 bytes[6];
    };
    static RDM_UID uid_from_uint64(quint64 value);
    static quint64 uint64_from_uid(const RDM_UID& uid);

    // line is not owned; without one every request fails.
    explicit RDMHelper(RDMLine* line);
    ~RDMHelper() override;

    // The number of the request built last; 0 before the first.
    quint8 transactionNumber() const;
    // The UIDs muted during the current discovery, in the order found.
    QList<quint64> foundUIDs() const;
    // Shared by every helper: set while a GET or SET runs. It only detects
    // overlapping transactions, it never holds one back.
    static bool transactionInProgress();

    // Bytes 0-23 of a request without data, with the next transaction number.
    void buildHeader(quint8* buffer, quint8 portId, quint64 uid, quint8 commandClass, quint16 parameterId);
    // The 16-bit sum of the first message-length bytes.
    static quint16 computeChecksum(const quint8* packet);
    // Stores the checksum high byte first after the message.
    static void addChecksum(quint8* packet);
    // Message length plus the checksum.
    static quint16 getPacketLength(const quint8* packet);
    // One reply into buffer; on entry *length is the room, afterwards the
    // bytes received. An RDMLine::Receive result.
    int readReply(quint8* buffer, quint16* length);
    // received is the number of bytes that arrived: a reply whose lengths do
    // not fit them is invalid.
    bool validatePacket(const quint8* reply, int received, quint64 uid, quint8 commandClass,
                        quint16 parameterId) const;
    // Decodes the answer to a unique-branch request.
    static bool validateDiscoverPacket(const quint8* data, int count, quint64* foundUID);

    // data: the request's parameter data on entry, the reply's on success.
    bool doGetCommandTransaction(quint8 portId, quint64 uid, quint16 parameterId, QByteArray& data);
    // A SET to the broadcast UID expects no reply.
    bool doSetCommandTransaction(quint8 portId, quint64 uid, quint16 parameterId, const QByteArray& data);

    // Un-mutes every responder, searches the whole UID space but the
    // broadcast UID, and reports each UID found. Always true.
    bool discoverFixtures();
    int sendDiscoveryMute(quint8 portId, quint64 uid);
    int sendDiscoveryUnMute(quint8 portId, quint64 uid, bool noReply);
    int sendDiscoveryUnMuteAll(quint8 portId);
    int discoverUniqueBranch(quint8 portId, quint64 lower, quint64 upper, quint64* foundUID);
    bool Find_Devices(quint8 portId, quint64 lower, quint64 upper);
    // Mutes a responder that answered a branch alone and asks the branch
    // again. True when the range must be split.
    bool Quick_Find(quint8 portId, quint64 uid, quint64 lower, quint64 upper);

    // Parameter operations. Each reading one reports its outcome under its
    // property name, the unread value when it failed.
    int readDMXAddress(int request, quint64 uid);
    bool programDMXAddress(quint64 uid, quint16 offset);
    bool identifyFixture(quint64 uid, bool on);
    bool resetFixture(quint64 uid);
    bool setFixturePersonality(quint64 uid, int personality);
    int getFixtureModelID(int request, quint64 uid);
    QString getFixtureModelDescription(int request, quint64 uid);
    QString getFixtureManufacturerDescription(int request, quint64 uid);
    QString getFixtureFirmwareVersion(int request, quint64 uid);
    QVariantList getSupportedParametes(int request, quint64 uid);
    int getFixturePersonality(int request, quint64 uid);
    QStringList getFixturePersonalityList(int request, quint64 uid);
    int getFixtureChannelCount(int request, quint64 uid);

signals:
    void discoveredRDMFixture(quint64 sn);
    void progressHasBeenMade();
    void rdmPropertyValue(quint32 request, const QString& propertyName, const QVariant& value);

private:
    quint64 ownUID() const;
    // Builds a request with data into the shared buffer.
    void buildRequest(quint64 uid, quint8 portId, quint8 commandClass, quint16 parameterId, const QByteArray& data);
    bool runTransaction(const char* name, quint8 portId, quint64 uid, quint8 commandClass, quint16 parameterId,
                        QByteArray& data);
    int sendMuteRequest(quint8 portId, quint64 uid, quint16 parameterId, bool noReply);
    void found(quint64 uid);
    void report(int request, const char* propertyName, const QVariant& value);
    QString readLabel(int request, quint64 uid, quint16 parameterId, const char* propertyName);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ZqDeviceLib
