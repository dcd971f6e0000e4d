#pragma once

#include "devicelib/os3records.h"
#include "devicelib/os3usbraw.h"

#include <QtGlobal>

#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace ZqDeviceLib {

// One file of a player's directory listing.
struct Os3USB_FileInfo
{
    // The name without padding, a dot, the extension without padding ("README."
    // for a name without extension).
    std::string name;
    quint32 size = 0;
};

// Storage of the player in bytes; free = total - used.
struct Os3USB_MemoryInfo
{
    quint32 total = 0;
    quint32 used = 0;
};

// Storage of the player in clusters.
struct Os3USB_MemoryExInfo
{
    quint8 first = 0;
    quint16 sectorSize = 0;
    quint8 sectorsPerCluster = 0;
    quint32 totalClusters = 0;
    quint32 freeClusters = 0;
};

// The bus's players are probed by the discovery driver (opened, pinged, asked
// for their firmware, closed) on its own thread while the application may be
// connecting one: a player held by a probe cannot be opened. Whoever holds
// the turn has the players to itself, so a player that discovery has just
// listed is connected after that probe lets it go instead of being refused.
// Hold it from finding a player until it is connected (or given up); a
// thread may take it again while it holds it.
class Os3BusTurn
{
public:
    static constexpr int NoLimit = -1;

    // Takes the turn, waiting at most limitMs (on the program's clock or the
    // system's, whichever passes it first) for another thread to give it
    // back, and no longer once stop (when given) is set; see held().
    explicit Os3BusTurn(int limitMs = NoLimit, const std::atomic<bool>* stop = nullptr);
    ~Os3BusTurn();
    Os3BusTurn(const Os3BusTurn&) = delete;
    Os3BusTurn& operator=(const Os3BusTurn&) = delete;

    // Waits until no other thread holds the turn, or at most limitMs, or
    // until stop is set: false when the turn was not taken.
    bool take(int limitMs = NoLimit, const std::atomic<bool>* stop = nullptr);
    void giveBack();
    bool held() const { return m_held; }

private:
    bool m_held = false;
};

// The request-reply link to one third-generation show player, and everything
// the program does over it: connection and identity, the player's files,
// its trigger, alarm and daylight-saving tables, clock, preferences, buttons,
// expansion port and self tests, and live frames.
//
// Every request is a checksummed packet, byte-stuffed and ended by BC BC; the
// player answers some with a reply and every one with an acknowledgement that
// repeats its sequence number. Calls return a status: 0 success, 1 not
// connected, then one code per way a call can fail (StatusCode). Nothing is
// repaired or resynchronised: bytes left from a failed exchange are read as
// the start of the next packet.
//
// An answer is taken only by the request it answers. The player answers its
// requests in turn, each answer closed by the acknowledgement of its number,
// and the numbers count on across every link of the process: packets closed
// by an acknowledgement of another number answer an earlier request (one cut
// short, given up, or made before a Cancel, on this link or one before it)
// and are dropped, however late they come.
//
// The class has no lock: one object belongs to one thread at a time.
class COs3USBInterface
{
public:
    enum StatusCode {
        Success = 0,
        NotConnected = 1,
        BadFileName = 2,
        NoAcknowledgement = 3,
        NoOpenReply = 8,
        ReadReplyLost = 10,
        DataTooLong = 11,
        TriggerFailed = 14,
        AlarmFailed = 15,
        NoDateTimeReply = 16,
        NoFirmwareReply = 17,
        NoButtonDataReply = 18,
        NoButtonCalReply = 19,
        NoExpansionPortReply = 20,
        NoPrefReply = 21,
        NoMemoryReply = 22,
        AlarmFileMissing = 23,
        AlarmFileNotOpened = 25,
        AlarmFileNotClosed = 27,
        ReadReplyBadChecksum = 28,
        ReadReplyBadPacket = 29,
        TriggerFileNotOpened = 30
    };

    // Packet layout.
    static constexpr quint32 Magic = 0x566F726E;
    static constexpr int HeaderSize = 16;
    // The largest request: a file write of 8,172 bytes.
    static constexpr int MaxRequestSize = 8192;
    static constexpr int MaxPayloadSize = MaxRequestSize - HeaderSize;
    // Room for any request stuffed, with its end marker.
    static constexpr int StuffedBufferSize = 2 * MaxRequestSize + 2;
    // Received packets are bounded by these.
    static constexpr int PacketBufferSize = 16384;
    static constexpr int AckBufferSize = 1024;
    static constexpr int MaxFrameSize = 512;

    COs3USBInterface(int deviceIndex, unsigned serialNumber);
    // Closes the USB device without telling the player.
    ~COs3USBInterface();

    COs3USBInterface(const COs3USBInterface&) = delete;
    COs3USBInterface& operator=(const COs3USBInterface&) = delete;

    static const char* getLibraryVersion();
    // Empties list (destroying nothing) and appends a new object for every
    // attached player that is the maker's and answers a ping. The caller owns
    // them. Takes the bus turn while it looks, once devices let go are
    // closed (see closeBegins()).
    // silent, when given, receives the serial numbers of the maker's players
    // that are plugged in but answered no ping.
    static void getControllerList(std::vector<COs3USBInterface*>& list, std::vector<unsigned>* silent = nullptr);
    static bool pingOS3(Os3USBRaw* transport);
    // Devices let go whose close has not ended yet (a player's driver takes
    // up to half a second): a player still open cannot be found, so every
    // look at the bus first waits for them, a while at most.
    static void closeBegins();
    static void closeEnded();
    // False when one had not closed within limitMs.
    static bool waitForCloses(int limitMs);
    static constexpr int CloseWaitMs = 2000;
    // How long the enumeration waits for a ping's answer: 500 ms (the
    // transport raises it to its 1,000 ms floor); tests whose players always
    // answer lengthen it, so a loaded machine never loses a player.
    static int pingTimeout();
    static void setPingTimeout(int ms);

    // Checksum of a packet in memory whose checksum field is 0; 0 when the
    // magic is wrong. Writes a zero pad byte after an odd-length packet.
    static quint16 cksum(unsigned char* packet);
    // Stuffs the packet in place and appends BC BC; returns the bytes to send.
    // The buffer must hold twice the packet plus 2.
    static int escape(unsigned char* packet);
    // Builds a request in packet (StuffedBufferSize bytes): header, head bytes,
    // body bytes and, when padBody and the body is odd, one zero byte counted
    // in the payload; checksummed and stuffed. Returns the bytes to send.
    static int buildRequest(unsigned char* packet, quint16 command, quint32 sequence, const unsigned char* head,
                            int headLength, const unsigned char* body = nullptr, int bodyLength = 0,
                            bool padBody = false);

    int connect();
    // Always 0.
    int disconnect();
    bool isConnected() const { return m_connected != 0; }
    // How the last read from the player ended, for telling a player that fell
    // silent or went away from one that answered wrongly. Failed while no
    // transport is open.
    Os3USBRaw::ReadEnd lastReadEnd() const;
    // Safe from any thread: ends the read under way at once and fails every
    // exchange until clearInterrupt().
    void interrupt();
    void clearInterrupt();
    // From the next connect on: once a read ran into its time-out, every
    // later exchange ends at once (see Os3USBRaw::setEndOnSilence), retries
    // included. For callers that give a silent player up anyway.
    void setEndOnSilence(bool on);
    unsigned getSerialNumber();
    int getFirmwareVersion(unsigned* version);
    // The transport's driver text while connected, else null.
    const char* getDriverVersion();
    // Waits for the acknowledgement of this sequence: 0, or 3 when it did not
    // come (a read failed, a packet was garbled, or too many answers to
    // earlier requests came first).
    int getAck(unsigned sequence);
    // One packet, unstuffed and without its end marker, into a buffer of
    // PacketBufferSize bytes; false when a byte could not be read or the
    // packet does not fit.
    bool getPacket(unsigned char* buffer);

    // Files, in the root directory (handle -1).
    static bool verifyFileName(const char* name);
    static bool isValidFilenameChar(char c);
    int open(quint8 mode, int directoryHandle, const char* name, int* fileHandle);
    int seek(int fileHandle, unsigned offset);
    int read(int fileHandle, unsigned count, unsigned char* buffer, unsigned* bytesRead);
    int write(int fileHandle, unsigned count, const unsigned char* data);
    int close(int fileHandle);
    int rm(int directoryHandle, const char* name);
    int ls(int directoryHandle, std::vector<Os3USB_FileInfo>& files);
    int getMemoryInfo(Os3USB_MemoryInfo* info);
    int getMemoryExInfo(Os3USB_MemoryExInfo* info);
    int fastOpen(quint8 mode, int directoryHandle, const char* name, unsigned size);
    int fastWrite(unsigned count, const unsigned char* data);
    int fastRead(unsigned count, unsigned char* data);
    int fastClose();

    // Tables.
    int getTrigger(unsigned index, engine_state* record);
    int setTrigger(unsigned index, const engine_state* record);
    int getAllTriggers(engine_state* records, unsigned* bytesRead);
    int getAlarm(unsigned index, engine_alarm* record);
    int setAlarm(unsigned index, const engine_alarm* record);
    int getAlarm(unsigned index, engine_alarmEx* record);
    int setAlarm(unsigned index, const engine_alarmEx* record);
    int setAlarmExtended(unsigned index, const engine_alarm* record);
    int setAlarmExtended(unsigned index, const engine_alarmEx* record);
    int expandAlarmFileFrom16To64Entries();
    int ensureSpaceForAlarmEntry(int index);
    int getAllAlarms(engine_alarm* records);
    int getAllAlarms(engine_alarmEx* records);
    int getAllAlarmsExtended(engine_alarm* records, int& count);
    int getAllAlarmsExtended(engine_alarmEx* records, int& count);
    int setDSTInfo(const engine_alarmEx* records, int count);
    void fixup_engine_state(engine_state* record);
    void fixupShowHeader(show_hdr* header);

    // Clock, preferences, buttons, expansion port, tests, bootloader.
    int setDateTime(const struct tm* time);
    int getDateTime(struct tm* time);
    int setPref(quint8 id, short value);
    int getPref(quint8 id, short* value);
    int buttonAutoCal(quint8 argument);
    int setButtonCal(quint8 a, quint8 b, quint8 c);
    int setButtonThresh(quint8 a, quint8 b);
    int getButtonData(unsigned char* data);
    int getButtonCal(unsigned char* data);
    // length: the buffer's capacity on entry, the bytes copied on return.
    int getExpansionPortData(quint8 port, unsigned char* data, int* length);
    int testSpeaker();
    int testLCD(quint8 argument);
    int testLEDs(quint8 argument);
    int enterBootLoader();

    // Live frames of at most MaxFrameSize bytes.
    int livePlay(quint8 output, const unsigned char* frame, int length);
    int dmxFrame(quint8 port, quint8 startCode, const unsigned char* data, int length);

    // The sequence number of the ping; no other request carries it.
    static constexpr quint32 PingSequence = 0;
    // A wait gives up once this many answers to earlier requests came
    // before the one it waits for.
    static constexpr int LateAnswerLimit = 5;
    // Packet bytes a wait takes before the next acknowledgement: more than
    // the longest answer (a read's 65,535 bytes, headers included) answers
    // nothing, and the wait gives up.
    static constexpr int RunByteLimit = 2 * 65536;

private:
    enum class PacketCheck { Ok, BadMagic, BadChecksum, BadCommand };

    // What the player sent next to a request that waits for its answer.
    enum class Heard {
        Packet,       // a reply: the request's only if its acknowledgement follows
        Acknowledged, // the request's acknowledgement
        Superseded,   // the acknowledgement of an earlier request: the packets
                      // since the last acknowledgement were its answer
        Broken,       // a read failed, or the packet did not fit
        BadMagic,
        BadChecksum,
        BadCommand,   // a packet the player answers no request with
        Overrun       // LateAnswerLimit late answers, or more than RunByteLimit
                      // bytes without an acknowledgement
    };
    // Reads the answer to one request, packet by packet, into a buffer of
    // PacketBufferSize bytes.
    class Answer
    {
    public:
        Answer(Os3USBRaw* transport, quint32 sequence) : m_transport(transport), m_sequence(sequence) {}
        Heard next(unsigned char* packet);

    private:
        Os3USBRaw* m_transport;
        quint32 m_sequence;
        int m_lateAnswers = 0;
        int m_runBytes = 0;
    };

    // The next request's sequence number, from one count of the process.
    static quint32 nextSequence();
    // A reply of command, checked already, carrying at least minimumPayload bytes.
    static bool isReply(const unsigned char* packet, quint16 command, int minimumPayload);
    // The answer to a request the player replies to: the reply is the packet
    // just before the request's acknowledgement. take is shown each reply of
    // command carrying at least minimumPayload bytes, keeps what it needs of
    // it and says whether it is the reply. noReply when the packet before
    // the acknowledgement was none (or so much came that whose it was cannot
    // be told), else Success, or NoAcknowledgement with a reply that counts
    // all the same.
    int awaitReply(unsigned sequence, quint16 command, int minimumPayload, int noReply,
                   const std::function<bool(const unsigned char* packet)>& take);

    static PacketCheck checkPacket(const unsigned char* packet, int received, quint16 command);
    // Sends whether connected or not (connect, disconnect); returns the sequence.
    unsigned transmit(quint16 command, const unsigned char* head, int headLength, const unsigned char* body = nullptr,
                      int bodyLength = 0, bool padBody = false);
    // 1 when not connected, else sends and gives the sequence.
    int sendRequest(quint16 command, const unsigned char* head, int headLength, unsigned* sequence,
                    const unsigned char* body = nullptr, int bodyLength = 0, bool padBody = false);
    // The stored byte count, -1 when a byte could not be read, -2 when the
    // packet outgrew capacity.
    int receivePacket(unsigned char* buffer, int capacity);
    static int receivePacket(Os3USBRaw* transport, unsigned char* buffer, int capacity);
    int ackOnly(quint16 command, const unsigned char* head, int headLength, int tries,
                const unsigned char* body = nullptr, int bodyLength = 0, bool padBody = false);
    // Request, reply, acknowledgement. The first replyLength (at most
    // MaxReplyCopy) payload bytes of the last valid reply are copied to reply;
    // replied tells whether one came.
    static constexpr int MaxReplyCopy = 32;
    int replyExchange(quint16 command, const unsigned char* head, int headLength, int tries, int replyStatus,
                      unsigned char* reply, int replyLength, bool* replied);

    // What a whole-table read returns when a step fails; OwnStatus passes
    // the failing call's status on.
    static constexpr int OwnStatus = -1;
    struct TableStatuses
    {
        int openFailed;
        int seekFailed;
        int closeFailed;
        int readFailed;
    };

    int recordTransfer(const char* file, unsigned index, int size, unsigned char* readInto,
                       const unsigned char* writeFrom, int error);
    int readTable(const char* file, unsigned char* records, int recordSize, int count, const TableStatuses& statuses,
                  int* recordsCounted, unsigned* bytesRead);
    int writeZeroRecords(int fileHandle, qint64 first, qint64 end, int recordSize);
    int liveRequest(quint16 command, const unsigned char head[4], const unsigned char* data, int length);

    int m_deviceIndex;
    Os3USBRaw* m_transport = nullptr;
    int m_connected = 0;
    unsigned m_serialNumber;
    // Size of ALARMEX.OS3 on the player; -1 while unknown.
    qint64 m_alarmFileSize = -1;
    std::atomic<bool> m_interrupted{false};
    bool m_endOnSilence = false;
};

} // namespace ZqDeviceLib
