// The player's file calls: 8.3 names, open, seek, read, write, close,
// remove, directory listing and memory information.

#include "os3usbinterface.h"

#include "devicelib/os3wire.h"

#include <cstring>

namespace ZqDeviceLib {

using namespace Os3Wire;

namespace {

// Opening, seeking and closing are given three tries, while write and rm pass 1 to ackOnly. After
// a failed write the file position is in doubt, so callers seek back to the record before they
// write it again.
constexpr int FileTries = 3;
// Eight characters, a dot and three more make 12, so the longest name fills the field and leaves
// no terminating zero.
constexpr int NameFieldSize = 12;
constexpr int DirectoryEntrySize = 32;
// Counts failures in a row at one entry; a good read sets the count back to zero.
constexpr int ListReadTries = 3;
// Bytes of a write request besides its data.
constexpr unsigned WriteOverhead = 20;

// A reply carries its request's number with 0x100 added: CmdOpen, 2, is answered by 0x102 and
// CmdRead by 0x104.
enum Command : quint16 {
    CmdOpen = 2,
    CmdSeek = 3,
    CmdRead = 4,
    CmdWrite = 5,
    CmdClose = 6,
    CmdRemove = 0x0A,
    CmdMemoryInfo = 0x18,
    CmdMemoryExInfo = 0x1B,
    CmdAck = 0x101
};

// Characters past the twelfth are dropped silently, so a name must have passed verifyFileName
// first.
void putName(unsigned char* field, const char* name)
{
    std::memset(field, 0, NameFieldSize);
    for (int k = 0; k < NameFieldSize && name[k]; ++k)
        field[k] = static_cast<unsigned char>(name[k]);
}

// Up to the first space of a space-padded FAT field.
std::string unpadded(const unsigned char* field, int size)
{
    std::string text;
    // A full field has no space to stop at, hence the bound: "ALARMEX " gives ALARMEX, and eight
    // letters give all eight.
    for (int k = 0; k < size && field[k] != ' '; ++k)
        text += char(field[k]);
    return text;
}

} // namespace

// Plain ASCII ranges, so the answer does not hang on the locale. The dot is refused too, which is
// how verifyFileName catches a second one.
bool COs3USBInterface::isValidFilenameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Accepts one to eight characters, one dot and one to three characters. "TRIGGER.OS3" passes with
// 7 and 3. "A.B.C" splits at its first dot, and the extension "B.C" then fails on its own dot.
bool COs3USBInterface::verifyFileName(const char* name)
{
    if (!name || !name[0])
        return false;
    const char* dot = std::strchr(name, '.');
    if (!dot)
        return false;
    const size_t base = size_t(dot - name);
    const size_t extension = std::strlen(dot + 1);
    if (base == 0 || extension == 0 || base > 8 || extension > 3)
        return false;
    for (size_t k = 0; k < base; ++k)
        if (!isValidFilenameChar(name[k]))
            return false;
    for (size_t k = 0; k < extension; ++k)
        if (!isValidFilenameChar(dot[1 + k]))
            return false;
    return true;
}

// The connection is tested again before each try. A missing reply and a failed acknowledgement
// both lead to another try, and *fileHandle keeps its old value if no reply ever came.
int COs3USBInterface::open(quint8 mode, int directoryHandle, const char* name, int* fileHandle)
{
    int status = NoAcknowledgement;
    for (int attempt = 0; attempt < FileTries; ++attempt) {
        if (!m_connected || !m_transport)
            return NotConnected;
        if (!verifyFileName(name))
            return BadFileName;
        unsigned char request[16] = {mode, 0};
        // Handles travel as 16 bits, so the root directory's -1 goes out as 0xFFFF. The name
        // follows from byte 4 and fills the 16-byte request.
        putLe16(request + 2, quint16(directoryHandle));
        putName(request + 4, name);
        unsigned sequence = 0;
        sendRequest(CmdOpen, request, sizeof request, &sequence);
        int handle = 0;
        status = awaitReply(sequence, CmdOpen | 0x100, 2, NoOpenReply, [&handle](const unsigned char* packet) {
            // Going through qint16 keeps the sign: 0xFFFF comes back as -1, not 65535.
            handle = qint16(le16(packet + HeaderSize));
            return true;
        });
        if (status == NoOpenReply)
            continue;
        // Kept for the caller even when the acknowledgement fails.
        if (fileHandle)
            *fileHandle = handle;
        if (status == Success)
            break;
    }
    return status;
}

int COs3USBInterface::seek(int fileHandle, unsigned offset)
{
    unsigned char request[8] = {};
    putLe16(request, quint16(fileHandle));
    putLe32(request + 4, offset);
    return ackOnly(CmdSeek, request, sizeof request, FileTries);
}

// A short read is a Success with *bytesRead below count, so callers must compare the two. After a
// failure the buffer may already hold part of the data.
int COs3USBInterface::read(int fileHandle, unsigned count, unsigned char* buffer, unsigned* bytesRead)
{
    unsigned char request[4];
    putLe16(request, quint16(fileHandle));
    // The request has 16 bits for the count, while the loop below waits for the full value; count
    // must therefore not exceed 65535.
    putLe16(request + 2, quint16(count));
    unsigned sequence = 0;
    if (sendRequest(CmdRead, request, sizeof request, &sequence) != Success)
        return NotConnected;
    if (bytesRead)
        *bytesRead = 0;

    // The data packets are the read's only once its acknowledgement follows
    // them: one of another request's drops what came so far.
    unsigned char packet[PacketBufferSize];
    unsigned total = 0;
    // The data ended: the count reached, or an empty packet (the file ended
    // early).
    bool ended = count == 0;
    // A player sending more than asked fails the call once its
    // acknowledgement has been taken.
    bool surplus = false;
    // A reply that is no data packet came where the data belongs.
    bool stray = false;
    // Faults in the data are noted in flags instead of ending the call at once, so that the
    // acknowledgement is still taken off the line before the result is given.
    Answer answer(m_transport, sequence);
    for (;;) {
        const Heard heard = answer.next(packet);
        if (heard == Heard::Superseded) {
            total = 0;
            ended = count == 0;
            surplus = stray = false;
            continue;
        }
        if (heard == Heard::Packet) {
            const unsigned length = le16(packet + 4);
            if (le16(packet + 6) != (CmdRead | 0x100)) {
                stray = stray || !ended;
            } else if (ended) {
                // An empty packet after the last data is harmless; one with content marks the
                // reply as too long.
                surplus = surplus || length > 0;
            } else if (length == 0) {
                ended = true;
            } else {
                // Never past the caller's count.
                const unsigned take = length < count - total ? length : count - total;
                // With count 100 and two packets of 64 bytes, the second gives take = 36: total
                // reaches 100, the data has ended and the 28 bytes left over set surplus.
                surplus = take < length;
                std::memcpy(buffer + total, packet + HeaderSize, take);
                total += take;
                ended = total == count;
            }
            continue;
        }
        if (heard == Heard::Acknowledged) {
            // The acknowledgement before the data ended is no data packet.
            if (stray || !ended)
                return ReadReplyBadPacket;
            if (bytesRead)
                *bytesRead = total;
            return surplus ? ReadReplyLost : Success;
        }
        // A stray packet decides the result ahead of whatever ended the exchange.
        if (stray)
            return ReadReplyBadPacket;
        if (!ended) {
            switch (heard) {
            case Heard::Broken: return ReadReplyLost;
            case Heard::BadChecksum: return ReadReplyBadChecksum;
            default: return ReadReplyBadPacket;
            }
        }
        // The data is in; its acknowledgement failed.
        if (bytesRead)
            *bytesRead = total;
        return surplus ? ReadReplyLost : NoAcknowledgement;
    }
}

// The handle and the data go out as one request, so a block must fit whole; nothing is split here.
// The data lands at the current file position, which the caller sets with seek.
int COs3USBInterface::write(int fileHandle, unsigned count, const unsigned char* data)
{
    if (!m_connected || !m_transport)
        return NotConnected;
    if (count > unsigned(MaxRequestSize) - WriteOverhead)
        return DataTooLong;
    unsigned char head[4] = {};
    putLe16(head, quint16(fileHandle));
    return ackOnly(CmdWrite, head, sizeof head, 1, data, int(count));
}

int COs3USBInterface::close(int fileHandle)
{
    unsigned char request[4] = {};
    putLe16(request, quint16(fileHandle));
    return ackOnly(CmdClose, request, sizeof request, FileTries);
}

// The name starts at byte 2 here, not at byte 4 as in open, because no mode comes before the
// directory handle.
int COs3USBInterface::rm(int directoryHandle, const char* name)
{
    if (!m_connected || !m_transport)
        return NotConnected;
    if (!verifyFileName(name))
        return BadFileName;
    unsigned char request[16] = {};
    putLe16(request, quint16(directoryHandle));
    putName(request + 2, name);
    return ackOnly(CmdRemove, request, sizeof request, 1);
}

// Rewinds the directory and reads it entry by entry until the end mark or a short read. On
// failure, files still holds the entries gathered so far.
int COs3USBInterface::ls(int directoryHandle, std::vector<Os3USB_FileInfo>& files)
{
    files.clear();
    int status = seek(directoryHandle, 0);
    if (status != Success)
        return status;
    unsigned entries = 0;
    int failedReads = 0;
    for (;;) {
        unsigned char entry[DirectoryEntrySize];
        unsigned got = 0;
        status = read(directoryHandle, DirectoryEntrySize, entry, &got);
        if (status != Success) {
            // A failed read leaves the position uncertain, so the entry is sought again: after 5
            // good entries that is byte 160. If this seek fails, its status is returned instead of
            // the read's.
            const int seekStatus = seek(directoryHandle, entries * DirectoryEntrySize);
            if (seekStatus != Success)
                return seekStatus;
            if (++failedReads >= ListReadTries)
                return status;
            continue;
        }
        failedReads = 0;
        // A directory that fills its space has no end entry: reading past it
        // delivers nothing.
        if (got < DirectoryEntrySize || entry[0] == 0x00)
            return Success;
        // Counted before the filter below, since skipped entries take up 32 bytes as well and the
        // seek offset depends on them.
        ++entries;
        // In a FAT directory 0xE5 marks a deleted entry, a leading dot the links to the directory
        // itself and its parent, and attribute 0x0F a piece of a long name.
        if (entry[0] == 0xE5 || entry[0] == '.' || entry[11] == 0x0F)
            continue;
        Os3USB_FileInfo info;
        // The dot is added even when the extension is blank, so such an entry is listed as "NAME."
        // with the dot at its end.
        info.name = unpadded(entry, 8) + '.' + unpadded(entry + 8, 3);
        info.size = le32(entry + 28);
        // Refreshes the size that ensureSpaceForAlarmEntry relies on. A listing without this file
        // leaves the remembered size alone.
        if (info.name == "ALARMEX.OS3")
            m_alarmFileSize = info.size;
        files.push_back(info);
    }
}

// The caller's structure is filled whenever the reply came, even if the status returned is a
// failure; without a reply it stays untouched.
int COs3USBInterface::getMemoryInfo(Os3USB_MemoryInfo* info)
{
    unsigned char reply[8];
    bool replied = false;
    const int status = replyExchange(CmdMemoryInfo, nullptr, 0, 1, NoMemoryReply, reply, sizeof reply, &replied);
    if (replied && info) {
        info->total = le32(reply);
        info->used = le32(reply + 4);
    }
    return status;
}

// As in getMemoryInfo, a reply that came is handed over whatever the status. Bytes 1 and 5 to 7 of
// the reply are passed over.
int COs3USBInterface::getMemoryExInfo(Os3USB_MemoryExInfo* info)
{
    unsigned char reply[16];
    bool replied = false;
    const int status = replyExchange(CmdMemoryExInfo, nullptr, 0, 1, NoMemoryReply, reply, sizeof reply, &replied);
    if (replied && info) {
        info->first = reply[0];
        info->sectorSize = le16(reply + 2);
        info->sectorsPerCluster = reply[4];
        info->totalClusters = le32(reply + 8);
        info->freeClusters = le32(reply + 12);
    }
    return status;
}

int COs3USBInterface::fastOpen(quint8, int, const char*, unsigned)
{
    return Success;
}

int COs3USBInterface::fastWrite(unsigned, const unsigned char*)
{
    return Success;
}

int COs3USBInterface::fastRead(unsigned, unsigned char*)
{
    return Success;
}

int COs3USBInterface::fastClose()
{
    return Success;
}

} // namespace ZqDeviceLib
