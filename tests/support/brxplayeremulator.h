#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

// A USB show player on the far side of a pseudo-terminal: the link under test
// opens the terminal's slave as its serial port, and this emulator answers on
// the master from a thread of its own. It acknowledges packets, assembles the
// HTTP requests, serves the player's resources (descriptor, manufacturing
// data, show file and its name, playback, effects, live frames) and records
// everything the host sent. Faults can be set per phase: on the
// acknowledgement of a host packet, or on one packet of a reply.
class BrxPlayerEmulator
{
public:
    enum class Fault {
        AckStop,         // acknowledges with the stop payload 01 00 00 00
        AckShort,        // an acknowledgement payload of 3 bytes
        AckBadChecksum,  // an acknowledgement whose checksum is wrong
        AckSilence,      // no acknowledgement at all
        ReplyLength,     // a reply packet whose length field is lengthField
        ReplyBadChecksum,// a reply packet with a wrong checksum
        ReplyCut,        // a reply packet cut off after half its bytes
        Close,           // the terminal closes instead of this reply packet
    };

    struct FaultSpec
    {
        FaultSpec(Fault fault, int times = 1, const QByteArray& path = QByteArray(), int replyPacket = 0,
                  int lengthField = 0)
            : fault(fault), times(times), path(path), replyPacket(replyPacket), lengthField(lengthField)
        {
        }
        Fault fault;
        int times;       // -1: every time
        QByteArray path; // only requests naming this text (empty: any)
        int replyPacket; // reply faults: 0 the reply text, 1.. the data packets
        int lengthField; // ReplyLength
    };

    struct HostPacket
    {
        quint16 flag = 0;
        quint16 length = 0;
        quint16 checksum = 0;
        bool checksumValid = false;
        QByteArray payload;
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;
        QByteArray header;  // request line and header lines as sent
        QByteArray body;
        QJsonObject json;   // the body as the player's JSON parser read it
        bool jsonValid = false;
        int packets = 0;
    };

    BrxPlayerEmulator();
    ~BrxPlayerEmulator();
    BrxPlayerEmulator(const BrxPlayerEmulator&) = delete;
    BrxPlayerEmulator& operator=(const BrxPlayerEmulator&) = delete;

    // The slave's path, to open as a serial port.
    QString portName() const;
    // False after a Close fault.
    bool isOpen() const;

    static QByteArray descriptorJson(const QString& serial, const QString& firmware = QStringLiteral("V1P2P3"),
                                     int messageSize = 1024);
    // A rendered show file of size bytes whose header names the show.
    static QByteArray showFileNamed(const QByteArray& name, int size);

    void setDescriptor(const QByteArray& body);
    void setMfg(const QByteArray& body); // empty: 404
    void setShowFile(const QByteArray& file); // empty: no show file
    QByteArray showFile() const;
    QString showName() const;
    void setActiveEffect(const QString& name);
    QString activeEffect() const;
    QString outputStream() const;
    void setEffect(const QString& name, const QByteArray& json);
    QByteArray effect(const QString& name) const;
    bool hasEffect(const QString& name) const;
    // Payload bytes per reply packet (the data packets of a download too).
    void setChunkSize(int bytes);

    // The next download stops before its reply packet number packet (0 the
    // reply text, 1.. the data) until resume(): a transfer caught half-way.
    void pauseDownloadAt(int packet);
    // The host packet number packet from now on (0 the next one) is taken
    // but not acknowledged until resume(): an upload caught half-way.
    void pauseUploadAt(int packet);
    bool isPaused() const;
    void resume();
    // Bytes the host has sent that the player has not taken yet (it is
    // paused): a request on its way to it.
    int hostBytesWaiting() const;
    // Bytes the player has sent that the host has not read yet, of all it
    // has sent; requests it has answered to the end of their reply.
    int playerBytesWaiting() const;
    qint64 bytesSent() const;
    int answered() const;

    // From the host packet number packet from now on (0 the next one) the
    // player hangs: it answers nothing at all, or its cable is pulled.
    enum class Hang { Silent, Unplugged };
    void hangAt(int packet, Hang how);
    // The packet hangAt() named has arrived.
    bool hasHung() const;
    // Host packets the hung player has taken without a word since hangAt()
    // (0 before it hangs): one count, read in one step with the packet it
    // records, so a test never sees the packet without the hang or the
    // hang without the packet.
    int swallowed() const;
    // A silent player answers again from the next packet on (what it
    // swallowed stays unanswered).
    void recover();

    void addFault(const FaultSpec& fault);
    void clearFaults();

    QList<HostPacket> hostPackets() const;   // every packet but the host's acknowledgements
    QList<QByteArray> hostAcks() const;      // payloads of the host's acknowledgements
    QList<Request> requests() const;
    int frameCount() const;
    QByteArray lastFrame() const;
    void clearRecords();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
