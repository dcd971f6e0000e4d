#pragma once

#include "devicelib/serialportlister.h"

#include <QByteArray>
#include <QEnableSharedFromThis>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <memory>

class QIODevice;
class QThread;

namespace ZqDeviceLib {

// Header of one link packet, as read from the wire (little-endian there).
struct zqdp_packet_t
{
    quint16 flag = 0;
    quint16 channel = 0;
    quint16 length = 0; // the whole packet, header included
    quint16 checksum = 0;
};

constexpr int ZqdpHeaderSize = 8;
constexpr int ZqdpMaxPayload = 2048;
constexpr int ZqdpMaxPacket = ZqdpHeaderSize + ZqdpMaxPayload;

// One packet in its fixed buffer: header and payload exactly as they travel.
// Every packet sent or received must fit; nothing is ever read or written
// past the buffer whatever a length field claims.
struct packetUnion
{
    unsigned char bytes[ZqdpMaxPacket];

    zqdp_packet_t header() const;
    quint16 flag() const { return field(0); }
    quint16 length() const { return field(4); }
    quint16 checksum() const { return field(6); }
    void setHeader(quint16 flag, quint16 channel, quint16 length, quint16 checksum);
    void setChecksum(quint16 checksum);
    const unsigned char* payload() const { return bytes + ZqdpHeaderSize; }
    // The payload size the length field gives, limited to the buffer.
    int payloadLength() const;

private:
    quint16 field(int offset) const;
};

// One's-complement sum of the packet's 16-bit words over its length field
// (the checksum field counted as 0, an odd last byte as the high byte of a
// word), complemented. Senders store it; receivers compare it.
quint16 zqdp_generate_checksum(const packetUnion& packet);

// The link to one USB show player: a USB serial port carrying HTTP/1.1
// requests cut into checksummed packets. Every packet the host sends is
// acknowledged; after the last packet of a request the player replies in
// packets the host acknowledges one by one. All calls block the calling
// thread (a driver's) until the player answers or the link gives up: no event
// loop runs meanwhile, so the port moves bytes only inside its waits.
//
// Interfaces are made by discovery and shared: the discovery list and the
// driver that connects a player both hold them (a connected player's
// interface outlives a rediscovery). Only abortFileTransfer() may be called
// from another thread.
//
// A port has one user at a time: the driver that holds it, or a look or a
// discovery that asks on it. Which of them a port is is settled as each
// takes it, and a driver's claim waits for a question under way there.
class CBrxUSBInterface : public QObject, public QEnableSharedFromThis<CBrxUSBInterface>
{
    Q_OBJECT
public:
    using Handle = QSharedPointer<CBrxUSBInterface>;

    enum Status { Success = 0, PortOpenFailed = 4, ReadFailed = 10, WriteFailed = 11 };
    // Method codes of the request builders (the byte form knows Get and Post).
    enum Method { Get = 0, Post = 1, Head = 2, Delete = 4 };
    // Method codes of the show transfer header.
    enum ShowTransferMethod { ShowGet = 0, ShowPost = 1, ShowDelete = 3 };
    enum PacketFlag : quint16 { OnlyPacket = 0, FirstPacket = 1, MiddlePacket = 2, LastPacket = 3, HostAck = 4 };
    // How one packet exchange ended; Aborted: the host stopped a reply on request.
    enum class Exchange { Done, Failed, Aborted };

    static constexpr quint16 Channel = 80;
    static constexpr int MaxFragmentSize = 800;
    static constexpr int ProbeMessageSize = 256;
    static constexpr int MinMessageSize = 1024;
    // How long the player may leave a packet unanswered: one wait this long
    // without a byte finds it silent, and the request (a copy or a
    // configuration write among them) fails, telling the loss as the
    // third-generation player's read time-out does.
    static constexpr int DefaultByteWaitMs = 6000;
    // A live frame is answered at once by a player that plays: one left
    // without an answer this long finds the player silent.
    static constexpr int LiveFrameWaitMs = 1000;
    // The question who is there: a player answers it within moments, even
    // the first time after its port opens, which may take a few seconds. A
    // port that leaves it longer unanswered holds no player that can be
    // connected now.
    static constexpr int IdentifyWaitMs = 4000;
    // A connect's look over the ports for its player ends this long after
    // the connect began, whatever it still waits for, so that the connect's
    // answer, found or not, comes within the connect's limit; the question
    // to the player's old port may take a whole wait before it.
    static constexpr int ConnectLookLimitMs = 4500;
    static constexpr quint16 UsbVendorId = 0x0471;
    static constexpr quint16 UsbProductId = 0x2124;

    // A connect's look over the ports for its player (findController).
    struct Look
    {
        // On the program's clock: what is still unanswered then is given up.
        qint64 deadline = 0;
        // Set from any thread: the questions under way give up within a
        // slice of their wait, and a look not yet begun asks nothing.
        std::atomic<bool> cut{false};
        // What the look met once it has ended: ports that answered, though
        // not as the player looked for, and ports that left the question
        // unanswered (at the deadline too).
        int answered = 0;
        int unanswered = 0;
    };

    CBrxUSBInterface(const SerialPortInfo& portInfo, const QString& serialNumber,
                     const QString& firmwareVersion, int messageSize, const QString& productString,
                     const QString& productionDate, QObject* parent = nullptr);
    ~CBrxUSBInterface() override;

    // The players found by the last discovery; refresh discovers again first.
    static QList<Handle> getControllerList(bool refresh);
    // A connect's look for the player whose serial number is serial: the
    // listed ports but those in skip and those a driver holds are all asked
    // at once who is there, so that ports that do not answer cost the look
    // one wait at most, not one each. It ends as soon as one answers as that
    // player (the others' questions are given up then), when every port
    // has answered or failed, at the look's deadline, or when it is cut. The one found
    // takes the place in the discovery list of what was listed for its port
    // or serial number.
    static Handle findController(quint64 serial, const QStringList& skip, Look& look);
    // Milliseconds one wait for bytes may take (read when a port opens).
    static QString byteWaitSettingKey();
    static QString getLibraryVersion();

    int connect();
    int disconnect();
    bool isOpen() const;
    // The port has failed since connect() the way it fails when the player
    // is unplugged: only a new connection can help.
    bool linkLost() const;
    // A whole wait for the player's answer passed without a byte: every
    // request fails at once, without waiting, until the next connect().
    bool isSilent() const;

    SerialPortInfo portInfo() const;
    QString getSerialNumber() const;
    QString getFirmwareVersion() const;
    QString getDriverVersion() const;
    QString getProductString() const;
    QString getProductionDate() const;
    int fragmentSize() const;

    // Thread-safe: the running transfer stops at its next packet.
    void abortFileTransfer();
    // Thread-safe: the request under way gives up within a slice of its wait
    // and every later one is refused at once, until the next connect(). For
    // a driver that must end now (the program quits).
    void cut();
    bool isCut() const;
    // Moves a parentless interface into thread. Only a push from the
    // interface's own thread, or a pull of an interface that belongs to no
    // thread into the calling one, can work; anything else leaves it alone.
    void setThread(QThread* thread);
    // A driver takes the interface, and with it the port, for its
    // connection; false when another driver holds the port. A look or a
    // discovery asking on the port gives it back first (giveUp, when set,
    // ends that wait). Discovery keeps a claimed interface as it is.
    bool claim(const std::atomic<bool>* giveUp = nullptr);
    void release();
    bool isClaimed() const;
    // A look or a discovery asks who is there on this interface's port now.
    bool isBeingAsked() const;
    // Why the last request was refused before anything was sent (an unsafe
    // path or effect name); empty when it went out.
    QString lastError() const;

    // Packets and fragments.
    bool generateZqDPPacket(const QByteArray& fragment, quint16 flag, packetUnion& packet, bool checksummed) const;
    int getNumberOfZqDPPacketsNeeded(const QByteArray& text) const;
    int getNumberOfZqDPPacketsNeeded(const QIODevice* device) const;
    QByteArray getHTTPFragment(const QByteArray& text, int index) const;
    static quint16 fragmentFlag(int index, int count);

    // One packet out, its acknowledgement in, and, for the last packet of a
    // request, the reply: text into reply, and with a destination every
    // packet after the first into it (at most byteLimit bytes when above 0).
    // Up to three attempts, each from a clean start; none after an attempt
    // that found the player silent or the port failed.
    Exchange sendAndReceiveZqDP(const packetUnion& packet, int length, bool last, QString& reply,
                                QIODevice* destination = nullptr, qint64 expectedSize = 0,
                                qint64 byteLimit = 0);
    // Waits until count bytes (at least one for 0) can be read.
    bool waitForBytesAvailable(int count);

    // Requests.
    bool sendAndReceiveData(const QString& path, int method, const QString& body, bool checksummed,
                            QString& reply);
    bool sendAndReceiveData(const QString& path, int method, const QByteArray& body, bool checksummed,
                            QString& reply);
    bool read(const QString& path, QString& reply);
    bool write(const QString& path, const QString& body, bool checksummed, QString& reply);
    bool write(const QString& path, const QByteArray& body, bool checksummed, QString& reply);
    bool reset(const QString& path, const QString& body, bool checksummed, QString& reply);
    // Request texts, UTF-8; a text body's Content-Length counts its bytes.
    static QByteArray wrapInHTTP(int method, const QString& path, const QString& body);
    static QByteArray wrapInHTTP(int method, const QString& path, const QByteArray& body);
    static QByteArray httpHeaderForShowTransfer(int method, const QIODevice* device);
    static QByteArray serializeObject(const QObject* object, const QStringList& leaveOut);
    // A live frame's body: the start code, then the slots.
    static QByteArray dmxFrameBody(quint8 startCode, const quint8* slotData, quint16 slotCount);

    // What the player says of itself, as discovery reads it: its descriptor,
    // with its own serial number in place of the one unprogrammed players
    // share. False when it gives none that reads. Each question waits
    // IdentifyWaitMs at most (less when the byte wait is shorter).
    bool readDescriptor(QVariantMap& descriptor);

    // Resources of the player; each returns a Status.
    int getShowFileSize(qint64& size);
    int getShowFile(QIODevice* destination, qint64 byteLimit);
    int getShowFileName(QString& name);
    int setShowFileName(const QString& name);
    int setShowFile(QIODevice* source);
    int getActiveEffectName(QString& name);
    int setActiveEffectName(const QString& name);
    // The object forms read and write the effect on the calling thread; a
    // driver uses the forms with plain values.
    int getEffectData(QObject* effect, const QString& effectName);
    int getEffectData(const QString& effectName, QVariantMap& values);
    int setEffectData(QObject* effect, const QString& effectName, const QStringList& leaveOut);
    int setEffectData(const QString& effectName, const QVariantMap& values);
    int resetEffectData(QObject* effect, const QString& effectName, const QStringList& leaveOut);
    int resetEffectData(const QString& effectName);
    int setLivePlayActive(bool on);
    int dmxFrame(quint8 unused, quint8 startCode, const quint8* slotData, quint16 slotCount);

signals:
    void fileTransferProgress(quint32 percentage);

private:
    struct Impl;
    std::unique_ptr<Impl> d;

    Exchange attemptExchange(const packetUnion& packet, int length, bool last, QString& reply,
                             QIODevice* destination, qint64 expectedSize, qint64 byteLimit);
    // since: the clock reading the wait for the header counts from.
    bool readPacket(packetUnion& packet, qint64 since);
    bool waitForBytesAvailable(int count, qint64 since);
    bool writePacket(const packetUnion& packet, int length);
    bool sendHostAcknowledgement(bool stop);
    void discardPendingBytes();
    // Refuses, with lastError() set, a path that would not stay one segment
    // of the request line.
    bool refuseUnsafePath(const QString& path);
    // "/v1/<name>.json" with the name percent-encoded; false for a name with
    // control characters.
    bool effectPath(const QString& effectName, QString& path);
    bool sendTextRequest(const QByteArray& text, bool checksummed, QString& reply);
    Exchange sendSinglePacket(const QByteArray& text, bool checksummed, QString& reply,
                              QIODevice* destination = nullptr, qint64 expectedSize = 0,
                              qint64 byteLimit = 0);

    static Handle probe(const SerialPortInfo& info);
    // The interface of the player that described itself so on the port.
    static Handle described(const SerialPortInfo& info, const QVariantMap& descriptor);
};

} // namespace ZqDeviceLib
