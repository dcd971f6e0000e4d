#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QWaitCondition>
#include <QString>

#include <initializer_list>

class SimChip;
class SimUsbBus;

// What tells one emulated player from another.
struct Os3PlayerSpec
{
    quint32 serialNumber = 0xFD220001;
    // Its first two characters are the manufacturer id.
    QByteArray usbSerial = "ZqA00001";
    quint32 firmware = 0x00010035;
};

// A third-generation show player behind a simulated USB serial chip. It reads
// the host's requests from the chip's bulk-OUT writes and answers through the
// chip's receive data, as the player does: replies and acknowledgements of
// its packet protocol, a FAT store with the root directory readable as a
// file, clock, preferences, buttons, expansion port, self tests, live frames
// and the bootloader's text commands. Faults can be laid on the next answers.
//
// The chip carries the maker's descriptors, its EEPROM is programmed through
// the chip driver with the manufacturer id taken from the USB serial number
// ("Zq...") and the player serial number in its user area.
class Os3PlayerEmulator
{
public:
    using Spec = Os3PlayerSpec;

    enum class Target { Reply, Ack };
    enum class Fault {
        Lose,          // the packet is not sent
        StrayBytes,    // param bytes of 0x55 go out before it
        Oversize,      // its payload is padded to param bytes (20,000 by default)
        BadChecksum,
        BadMagic,
        OtherSequence, // an acknowledgement carries another sequence number
        StaleAcks,     // param acknowledgements of other sequences go out before it
        OtherCommand,  // the packet carries command param (0x1FF by default)
        OtherId,       // the payload's first byte (preference id, port) becomes param
        Short,         // the payload is cut to param bytes
        LongLength,    // the length field announces param bytes (65,535 by default) the payload lacks
        LongRead,      // a read's first data packet carries param bytes more than asked
        Unplug,        // the chip is unplugged instead (a read: after its first data packet)
        UnplugInRequest, // the chip is unplugged as soon as the request's header arrived
        Silence        // the player falls silent instead: nothing more is answered
    };

    struct Request
    {
        quint16 command;
        quint32 sequence;
        QByteArray payload;
    };

    explicit Os3PlayerEmulator(SimUsbBus& bus, const Spec& spec = Spec());
    ~Os3PlayerEmulator();

    SimChip* chip() const { return m_chip; }
    const Spec& spec() const { return m_spec; }

    // The fault hits `times` packets of the target answering `command` (0:
    // any request), after `skip` such packets went out untouched.
    void addFault(quint16 command, Target target, Fault fault, int param = 0, int times = 1, int skip = 0);
    void clearFaults();
    // Answers nothing at all.
    void setSilent(bool silent);
    // Pulls the player's plug now: the chip is gone from the bus.
    void unplug();
    // Connect requests (not pings) go unanswered.
    void setRefuseConnect(bool refuse);

    // The next request with this command (after `skip` such requests
    // answered) is taken but not answered until releaseHeld(): the host
    // stays inside that exchange, holding the player. Several requests can
    // be held at once, each by a call of its own.
    void holdNext(quint16 command, int skip = 0);
    // Blocks until a held request has arrived; false after 30 s without it.
    bool waitUntilHeld();
    // Answers the request held first (of this command; 0: of any).
    void releaseHeld(quint16 command = 0);
    // The request held first is answered late, just before the answer to
    // the next request with this command (after `skip` more of them),
    // whoever asks it; releaseHeld() before that answers it at once.
    void releaseHeldBefore(quint16 command, int skip = 0);
    // A request (of this command; 0: of any) is held, not answered yet.
    bool holding(quint16 command = 0) const;
    // Requests of this command taken and not answered: held, or taken
    // while silent.
    int unanswered(quint16 command) const;

    QList<Request> requests() const;
    QList<Request> requests(quint16 command) const;
    void clearRequests();

    // The store; names are kept in upper case.
    void setFile(const QString& name, const QByteArray& data);
    QByteArray file(const QString& name) const;
    bool hasFile(const QString& name) const;
    // A raw 32-byte entry listed before the files.
    void addDirectoryEntry(const QByteArray& entry);
    // Without the end entry, reading past the directory delivers nothing.
    void setDirectoryEndEntry(bool present);
    // Bytes per data packet of a read reply.
    void setReadChunk(int bytes);

    void setPref(quint8 id, short value);
    short pref(quint8 id) const;
    QByteArray clock() const;
    void setClock(const QByteArray& sevenBytes);
    void setExpansionPortData(quint8 port, const QByteArray& data);
    void setButtonData(const QByteArray& tenBytes);
    void setMemory(quint32 total, quint32 used);
    int speakerTests() const;

    bool inBootloader() const;
    // command (":V", ":B", ":Z", ":XDEADDEAD") -> answer bytes as sent.
    void setBootloaderAnswer(const QByteArray& command, const QByteArray& answer);

    // A packet as the player sends it: header, payload, checksum, stuffing, BC BC.
    static QByteArray packet(quint16 command, quint32 sequence, const QByteArray& payload);

private:
    struct FaultRule
    {
        quint16 command;
        Target target;
        Fault fault;
        int param;
        int times;
        int skip;
    };
    struct HoldRule
    {
        quint16 command;
        int skip;
    };
    struct OpenFile
    {
        QString name;
        qint64 position = 0;
    };

    void programChip();
    void receive(const QByteArray& bytes);
    void receiveBootloader(const QByteArray& bytes);
    void handle(const QByteArray& packetBytes);
    void dispatch(const Request& request);
    // Answers a held request, unless silent or unplugged meanwhile.
    void answerHeld(const Request& request);
    // Sends one answer packet through the faults of its target.
    void answer(const Request& request, Target target, quint16 command, quint32 sequence, QByteArray payload,
                bool dataPacket = false);
    void ack(const Request& request) { answer(request, Target::Ack, 0x101, request.sequence, QByteArray(4, '\0')); }
    void reply(const Request& request, const QByteArray& payload)
    {
        answer(request, Target::Reply, quint16(request.command | 0x100), request.sequence, payload);
    }
    // Takes the first rule of one of these kinds for the packet.
    bool takeFault(quint16 command, Target target, Fault* fault, int* param, std::initializer_list<Fault> kinds);
    void sendRead(const Request& request);
    QByteArray directoryImage() const;
    void push(const QByteArray& bytes);

    Spec m_spec;
    SimChip* m_chip = nullptr;
    mutable QMutex m_mutex;

    QByteArray m_rx;
    bool m_afterStuff = false;
    bool m_headerChecked = false;
    bool m_silent = false;
    bool m_refuseConnect = false;
    bool m_unplugged = false;
    QList<HoldRule> m_holdRules;
    QList<Request> m_held;
    HoldRule m_releaseBefore{0, 0};
    QWaitCondition m_heldArrived;
    // Commands of the requests taken while silent.
    QList<quint16> m_unheard;
    QList<FaultRule> m_faults;
    QList<Request> m_requests;

    QMap<QString, QByteArray> m_files;
    QMap<int, OpenFile> m_open;
    int m_nextHandle = 1;
    qint64 m_directoryPosition = 0;
    QList<QByteArray> m_rawEntries;
    bool m_endEntry = true;
    int m_readChunk = 512;

    QMap<quint8, short> m_prefs;
    QByteArray m_clock = QByteArray(7, '\0');
    QMap<quint8, QByteArray> m_expansion;
    QByteArray m_buttonData = QByteArray(10, '\0');
    quint32 m_memoryTotal = 64u * 1024 * 1024;
    quint32 m_memoryUsed = 0;
    int m_speakerTests = 0;

    bool m_bootloader = false;
    QByteArray m_blInput;
    QMap<QByteArray, QByteArray> m_blAnswers;
};
