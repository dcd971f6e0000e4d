// The player's trigger, alarm and daylight-saving tables, and its clock,
// preferences, buttons, expansion port, self tests and bootloader entry.

#include "os3usbinterface.h"

#include "devicelib/os3wire.h"

#include <cstring>
#include <vector>

namespace ZqDeviceLib {

using namespace Os3Wire;

namespace {

// Sent as 0xFFFF, since open and seek cut handles to 16 bits.
constexpr int RootDirectory = -1;
// Serves reading and writing alike, for files that are already there.
constexpr quint8 ModeExisting = 1;
constexpr quint8 ModeCreateForWriting = 6;
// Tries for one record, in recordTransfer and again for each record in setDSTInfo.
constexpr int RecordTries = 3;
constexpr int SettingTries = 3;

// Written in capitals because findFile compares exactly with the names that ls builds from the
// directory.
constexpr const char* TriggerFile = "TRIGGER.OS3";
constexpr const char* AlarmFile = "ALARM.OS3";
constexpr const char* AlarmExFile = "ALARMEX.OS3";
constexpr const char* DaylightFile = "DSTEX.OS3";

constexpr unsigned TriggerCount = 256;
// Triggers are fetched 16 at a time, so 256 of them take 16 reads instead of 256. One failed read
// therefore costs 16 triggers.
constexpr int TriggersPerBlock = 16;
constexpr int TriggerBlocks = int(TriggerCount) / TriggersPerBlock;
constexpr unsigned AlarmCount = 64;
// The length of the short form of ALARM.OS3, and also the number of records both getAllAlarms
// calls read.
constexpr int OldAlarmCount = 16;
// Once touched, ALARMEX.OS3 holds one record more than the player reads.
constexpr qint64 TouchedAlarmExRecords = 65;

// Replies come back with 0x100 added, so CmdGetPref, 0x13, is answered by 0x113.
enum Command : quint16 {
    CmdButtonAutoCal = 0x0B,
    CmdSetDateTime = 0x0C,
    CmdGetDateTime = 0x0D,
    CmdButtonData = 0x0F,
    CmdButtonCal = 0x10,
    CmdSetButtonCal = 0x11,
    CmdSetPref = 0x12,
    CmdGetPref = 0x13,
    CmdExpansionPort = 0x14,
    CmdTestSpeaker = 0x15,
    CmdTestLCD = 0x16,
    CmdTestLEDs = 0x17,
    CmdSetButtonThresh = 0x19,
    CmdEnterBootLoader = 0xDEAD
};

// The result points into files and is valid only while that vector lives unchanged. Null means no
// entry has exactly this name.
const Os3USB_FileInfo* findFile(const std::vector<Os3USB_FileInfo>& files, const char* name)
{
    for (const Os3USB_FileInfo& f : files)
        if (f.name == name)
            return &f;
    return nullptr;
}

} // namespace

// Record index of file, read into readInto or written from writeFrom. A
// record read reaches the caller only when it arrived whole.
int COs3USBInterface::recordTransfer(const char* file, unsigned index, int size, unsigned char* readInto,
                                     const unsigned char* writeFrom, int error)
{
    // Multiplied in 64 bits so that a large index cannot wrap round to the offset of some other
    // record. Offsets beyond the 32 bits that seek can send are refused.
    const quint64 offset = quint64(index) * quint64(size);
    if (offset > 0xFFFFFFFFu)
        return error;
    int handle = 0;
    if (open(ModeExisting, RootDirectory, file, &handle) != Success)
        return error;
    unsigned char copy[64];
    // Record types handled here must fit in 64 bytes. The assertion vanishes in release builds, so
    // a larger type needs a larger copy, and writeZeroRecords has the same bound.
    Q_ASSERT(size <= int(sizeof copy));
    bool done = false;
    for (int attempt = 0; attempt < RecordTries && !done; ++attempt) {
        // Each try starts with a seek, because a failed transfer may have moved the position. A
        // seek that fails has had its own tries already and ends the call.
        if (seek(handle, unsigned(offset)) != Success) {
            close(handle);
            return error;
        }
        // A non-null writeFrom selects writing, and readInto is then not used; for reading,
        // writeFrom must be null and readInto valid.
        if (writeFrom) {
            done = write(handle, unsigned(size), writeFrom) == Success;
        } else {
            unsigned got = 0;
            // A short read counts as a failed try. A record beyond the end of the file thus ends
            // in error, with the caller's record unchanged.
            done = read(handle, unsigned(size), copy, &got) == Success && got == unsigned(size);
        }
    }
    // The handle is closed whether or not the transfer worked, and a failed close fails the call
    // even if the record itself got through.
    const int closed = close(handle);
    if (!done || closed != Success)
        return error;
    if (!writeFrom)
        std::memcpy(readInto, copy, size_t(size));
    return Success;
}

// Reads count records one block at a time. A block that fails keeps what its
// place held, the next one is read from its own offset, and the call fails
// with statuses.readFailed once the file is closed: a table with a hole never
// passes as read.
int COs3USBInterface::readTable(const char* file, unsigned char* records, int recordSize, int count,
                                const TableStatuses& statuses, int* recordsCounted, unsigned* bytesRead)
{
    // OwnStatus in a statuses field means that the failing step's own status is passed on; any
    // other value replaces it.
    auto pick = [](int chosen, int own) { return chosen == OwnStatus ? own : chosen; };
    int handle = 0;
    const int opened = open(ModeExisting, RootDirectory, file, &handle);
    if (opened != Success)
        return pick(statuses.openFailed, opened);
    // Reads land here first, so a block that breaks off halfway never overwrites part of the
    // caller's records.
    std::vector<unsigned char> block(static_cast<size_t>(recordSize));
    bool failed = false;
    for (int k = 0; k < count; ++k) {
        unsigned got = 0;
        const int status = read(handle, unsigned(recordSize), block.data(), &got);
        // Holds the size of the latest block, not a sum, so after a full run it tells about the
        // last block alone.
        if (bytesRead)
            *bytesRead = got;
        // Counts the records tried, including those that fail, and adds to what is there: the
        // caller sets the counter to zero beforehand.
        if (recordsCounted)
            ++*recordsCounted;
        if (status == Success && got == unsigned(recordSize)) {
            std::memcpy(records + size_t(k) * size_t(recordSize), block.data(), size_t(recordSize));
            continue;
        }
        failed = true;
        // Puts the file at the start of the next block wherever the failed read left it. With
        // 12-byte records, a failure at k = 3 seeks to byte 48. Without this, later records would
        // land in the wrong places.
        const int sought = seek(handle, unsigned(k + 1) * unsigned(recordSize));
        if (sought != Success) {
            close(handle);
            return pick(statuses.seekFailed, sought);
        }
    }
    const int closed = close(handle);
    // A failed close outranks a failed block: closeFailed is reported even when failed is set.
    if (closed != Success)
        return pick(statuses.closeFailed, closed);
    // readFailed does not pass through pick, so it must be a real status and not OwnStatus.
    return failed ? statuses.readFailed : Success;
}

// Writes end - first records from the current file position, so the caller must seek to the right
// place first. first and end just set how many: 16 and 64 give 48 writes. An empty range succeeds
// without writing.
int COs3USBInterface::writeZeroRecords(int fileHandle, qint64 first, qint64 end, int recordSize)
{
    // A write takes recordSize bytes from here, so recordSize must not exceed 64.
    const unsigned char zeros[64] = {};
    for (qint64 k = first; k < end; ++k)
        if (write(fileHandle, unsigned(recordSize), zeros) != Success)
            return AlarmFailed;
    return Success;
}

// Valid indexes are 0 to 255. Whatever goes wrong, from the index to the close, is reported as
// TriggerFailed, and record is then unchanged.
int COs3USBInterface::getTrigger(unsigned index, engine_state* record)
{
    if (index >= TriggerCount)
        return TriggerFailed;
    return recordTransfer(TriggerFile, index, sizeof *record, record->bytes, nullptr, TriggerFailed);
}

int COs3USBInterface::setTrigger(unsigned index, const engine_state* record)
{
    if (index >= TriggerCount)
        return TriggerFailed;
    return recordTransfer(TriggerFile, index, sizeof *record, nullptr, record->bytes, TriggerFailed);
}

// records must have room for all 256 triggers. If a block fails, its 16 triggers keep their old
// contents, the rest are still read and the call reports TriggerFailed.
int COs3USBInterface::getAllTriggers(engine_state* records, unsigned* bytesRead)
{
    const TableStatuses statuses{TriggerFileNotOpened, OwnStatus, TriggerFailed, TriggerFailed};
    return readTable(TriggerFile, reinterpret_cast<unsigned char*>(records), TriggersPerBlock * int(sizeof *records),
                     TriggerBlocks, statuses, nullptr, bytesRead);
}

// An index up to 63 is accepted, but if the file holds 16 records, one from 16 on meets its end
// and gives AlarmFailed.
int COs3USBInterface::getAlarm(unsigned index, engine_alarm* record)
{
    if (index >= AlarmCount)
        return AlarmFailed;
    return recordTransfer(AlarmFile, index, sizeof *record, record->bytes, nullptr, AlarmFailed);
}

// Does not lengthen the file; setAlarmExtended is the call that does so when needed.
int COs3USBInterface::setAlarm(unsigned index, const engine_alarm* record)
{
    if (index >= AlarmCount)
        return AlarmFailed;
    return recordTransfer(AlarmFile, index, sizeof *record, nullptr, record->bytes, AlarmFailed);
}

// Even this read may write to the player, since the file is first extended with zero records if it
// is too short. The result of that step is not looked at: the transfer itself decides whether the
// call succeeds.
int COs3USBInterface::getAlarm(unsigned index, engine_alarmEx* record)
{
    // Capped so that the conversion to int cannot turn a large unsigned index negative.
    ensureSpaceForAlarmEntry(int(qMin<unsigned>(index, 0x7FFFFFFF)));
    return recordTransfer(AlarmExFile, index, sizeof *record, record->bytes, nullptr, AlarmFailed);
}

int COs3USBInterface::setAlarm(unsigned index, const engine_alarmEx* record)
{
    ensureSpaceForAlarmEntry(int(qMin<unsigned>(index, 0x7FFFFFFF)));
    return recordTransfer(AlarmExFile, index, sizeof *record, nullptr, record->bytes, AlarmFailed);
}

// The first 16 records exist in both forms of the file and are written without a listing. For
// later ones the size decides: the long form is written directly, the short one is lengthened
// first, and any other size is refused.
int COs3USBInterface::setAlarmExtended(unsigned index, const engine_alarm* record)
{
    if (index < unsigned(OldAlarmCount))
        return setAlarm(index, record);
    std::vector<Os3USB_FileInfo> files;
    if (ls(RootDirectory, files) != Success)
        return AlarmFailed;
    const Os3USB_FileInfo* file = findFile(files, AlarmFile);
    if (!file)
        return AlarmFailed;
    // The size must match exactly here, while getAllAlarmsExtended tolerates trailing bytes.
    if (file->size == AlarmCount * sizeof *record)
        return setAlarm(index, record);
    // With 12-byte records this is 192 bytes, which grow to 768. The record is written only after
    // the file has been extended and closed, as setAlarm opens it anew.
    if (file->size == OldAlarmCount * sizeof *record)
        return expandAlarmFileFrom16To64Entries() == Success ? setAlarm(index, record) : AlarmFailed;
    return AlarmFailed;
}

int COs3USBInterface::setAlarmExtended(unsigned index, const engine_alarmEx* record)
{
    // setAlarm makes room for the record first.
    return setAlarm(index, record);
}

// Appends 48 zero records behind the 16 present, which stay as they are. The caller must have
// checked that the file has the short form, as its size is not tested here.
int COs3USBInterface::expandAlarmFileFrom16To64Entries()
{
    int handle = 0;
    if (open(ModeExisting, RootDirectory, AlarmFile, &handle) != Success)
        return AlarmFailed;
    const int recordSize = int(sizeof(engine_alarm));
    if (seek(handle, OldAlarmCount * recordSize) != Success
        || writeZeroRecords(handle, OldAlarmCount, AlarmCount, recordSize) != Success) {
        close(handle);
        return AlarmFailed;
    }
    return close(handle) == Success ? Success : AlarmFailed;
}

// Extends ALARMEX.OS3 with zero records until record index fits. The size remembered in
// m_alarmFileSize spares a directory listing on each call; a negative value means it is not known
// yet.
int COs3USBInterface::ensureSpaceForAlarmEntry(int index)
{
    qint64 size = m_alarmFileSize;
    if (size < 0) {
        std::vector<Os3USB_FileInfo> files;
        if (ls(RootDirectory, files) != Success)
            return AlarmFailed;
        const Os3USB_FileInfo* file = findFile(files, AlarmExFile);
        // A file that is not listed counts as empty, and the open below then decides whether
        // anything can be written.
        size = file ? file->size : 0;
    }
    const qint64 recordSize = qint64(sizeof(engine_alarmEx));
    // Indexes up to 64 ask for 65 records and larger ones for just enough: index 100 needs 101.
    // The widening to qint64 comes before the addition, so the largest int does not overflow.
    const qint64 neededRecords = index >= int(AlarmCount) ? qint64(index) + 1 : TouchedAlarmExRecords;
    const qint64 neededBytes = neededRecords * recordSize;
    if (size >= neededBytes)
        return Success;
    int handle = 0;
    if (open(ModeExisting, RootDirectory, AlarmExFile, &handle) != Success)
        return AlarmFailed;
    // Zeros start at the present end, so existing records are kept. The division rounds down: if
    // the file ends in a partial record, one record more is written and the needed length is still
    // covered.
    if (seek(handle, unsigned(size)) != Success
        || writeZeroRecords(handle, size / recordSize, neededRecords, int(recordSize)) != Success) {
        close(handle);
        return AlarmFailed;
    }
    if (close(handle) != Success)
        return AlarmFailed;
    // Updated only after the close succeeded. After a failure the old size stands, and the next
    // call tries to extend the file again.
    m_alarmFileSize = neededBytes;
    return Success;
}

// Reads the first 16 alarms even if the file holds 64, so records needs room for 16.
// getAllAlarmsExtended reads the longer form.
int COs3USBInterface::getAllAlarms(engine_alarm* records)
{
    const TableStatuses statuses{AlarmFailed, AlarmFailed, AlarmFailed, AlarmFailed};
    return readTable(AlarmFile, reinterpret_cast<unsigned char*>(records), sizeof *records, OldAlarmCount, statuses,
                     nullptr, nullptr);
}

// Also stops at 16 records, and unlike getAlarm it does not extend the file first: a shorter file
// makes the call fail.
int COs3USBInterface::getAllAlarms(engine_alarmEx* records)
{
    const TableStatuses statuses{AlarmFailed, AlarmFailed, AlarmFailed, AlarmFailed};
    return readTable(AlarmExFile, reinterpret_cast<unsigned char*>(records), sizeof *records, OldAlarmCount, statuses,
                     nullptr, nullptr);
}

// On entry count is the room in records; on return from the read it is the number of records gone
// through, failed ones included. Failures found before the read leave it unchanged.
int COs3USBInterface::getAllAlarmsExtended(engine_alarm* records, int& count)
{
    std::vector<Os3USB_FileInfo> files;
    const int listed = ls(RootDirectory, files);
    if (listed != Success)
        return listed;
    const Os3USB_FileInfo* file = findFile(files, AlarmFile);
    if (!file || file->size == 0)
        return AlarmFailed;
    const quint32 size = file->size;
    const quint32 recordSize = sizeof *records;
    // 16 or 64 records, with up to 11 trailing bytes.
    const bool oldForm = size >= OldAlarmCount * recordSize && size < (OldAlarmCount + 1) * recordSize;
    // With 12-byte records the two accepted ranges are 192 to 203 and 768 to 779 bytes.
    const bool newForm = size >= AlarmCount * recordSize && size < (AlarmCount + 1) * recordSize;
    if (!oldForm && !newForm)
        return AlarmFailed;
    // The division drops the trailing bytes: 203 / 12 gives 16.
    const int available = int(size / recordSize);
    // A table too large for the caller is refused outright, not cut short.
    if (available > count)
        return AlarmFailed;
    // Must come after the comparison above, which needs the capacity, and before readTable, which
    // counts upwards from here.
    count = 0;
    const TableStatuses statuses{OwnStatus, AlarmFailed, OwnStatus, AlarmFailed};
    return readTable(AlarmFile, reinterpret_cast<unsigned char*>(records), int(recordSize), available, statuses, &count,
                     nullptr);
}

// Unlike the engine_alarm form, this one cuts the table to the caller's room: a file of 65 records
// with count 64 gives the first 64. A missing and an empty file both give AlarmFileMissing.
int COs3USBInterface::getAllAlarmsExtended(engine_alarmEx* records, int& count)
{
    std::vector<Os3USB_FileInfo> files;
    const int listed = ls(RootDirectory, files);
    if (listed != Success)
        return listed;
    const Os3USB_FileInfo* file = findFile(files, AlarmExFile);
    if (!file || file->size == 0)
        return AlarmFileMissing;
    // A negative count is taken as no room. The file is then opened and closed, nothing is read,
    // and count returns as 0.
    const int capacity = count > 0 ? count : 0;
    const qint64 available = file->size / sizeof *records;
    count = 0;
    const TableStatuses statuses{AlarmFileNotOpened, AlarmFailed, AlarmFileNotClosed, AlarmFailed};
    return readTable(AlarmExFile, reinterpret_cast<unsigned char*>(records), sizeof *records,
                     int(qMin<qint64>(available, capacity)), statuses, &count, nullptr);
}

// Writes the records one after another, each at the position the previous write left. If the call
// fails midway, the records already written stay in the file.
int COs3USBInterface::setDSTInfo(const engine_alarmEx* records, int count)
{
    int handle = 0;
    if (open(ModeCreateForWriting, RootDirectory, DaylightFile, &handle) != Success)
        return AlarmFailed;
    const int recordSize = int(sizeof *records);
    for (int k = 0; k < count; ++k) {
        int failures = 0;
        while (write(handle, unsigned(recordSize), records[k].bytes) != Success) {
            // The failures are counted per record. The third one gives up without seeking; before
            // that, the seek returns to the start of record k, so a write that got partly through
            // is overwritten and not followed by a second copy.
            if (++failures >= RecordTries || seek(handle, unsigned(k) * unsigned(recordSize)) != Success) {
                close(handle);
                return AlarmFailed;
            }
        }
    }
    return close(handle) == Success ? Success : AlarmFailed;
}

void COs3USBInterface::fixup_engine_state(engine_state*) {}

void COs3USBInterface::fixupShowHeader(show_hdr*) {}

// struct tm counts years from 1900 and months and weekdays from 0, while the player takes years
// from 2000 and the other two from 1. The year 2024 is 124 in tm_year and goes out as 24; Sunday
// goes out as 1. Years before 2000 do not fit the byte.
int COs3USBInterface::setDateTime(const struct tm* time)
{
    const unsigned char request[8] = {quint8(time->tm_year - 100), quint8(time->tm_mon + 1), quint8(time->tm_mday),
                                      quint8(time->tm_wday + 1),   quint8(time->tm_hour),    quint8(time->tm_min),
                                      quint8(time->tm_sec),        0};
    return ackOnly(CmdSetDateTime, request, sizeof request, SettingTries);
}

// Undoes the shifts made in setDateTime. tm_yday and tm_isdst are not set, so a caller that needs
// them must fill them in. The fields are written whenever a reply came, even if the status is a
// failure.
int COs3USBInterface::getDateTime(struct tm* time)
{
    unsigned char clock[7];
    bool replied = false;
    const int status = replyExchange(CmdGetDateTime, nullptr, 0, SettingTries, NoDateTimeReply, clock, sizeof clock,
                                     &replied);
    if (replied && time) {
        time->tm_year = clock[0] + 100;
        time->tm_mon = clock[1] - 1;
        time->tm_mday = clock[2];
        time->tm_wday = clock[3] - 1;
        time->tm_hour = clock[4];
        time->tm_min = clock[5];
        time->tm_sec = clock[6];
    }
    return status;
}

// The value goes low byte first into bytes 2 and 3, in two's complement: -2 is sent as FE FF.
int COs3USBInterface::setPref(quint8 id, short value)
{
    unsigned char request[4] = {id, 0};
    putLe16(request + 2, quint16(value));
    return ackOnly(CmdSetPref, request, sizeof request, SettingTries);
}

// Has its own loop because the reply must be matched against id, which replyExchange is not given
// here.
int COs3USBInterface::getPref(quint8 id, short* value)
{
    const unsigned char request[4] = {id, 0, 0, 0};
    int status = NoAcknowledgement;
    for (int attempt = 0; attempt < SettingTries; ++attempt) {
        unsigned sequence = 0;
        if (sendRequest(CmdGetPref, request, sizeof request, &sequence) != Success)
            return NotConnected;
        short read = 0;
        status = awaitReply(sequence, CmdGetPref | 0x100, 4, NoPrefReply, [id, &read](const unsigned char* packet) {
            // A reply for another preference is turned down, so its value cannot be taken for this
            // one's.
            if (packet[HeaderSize] != id)
                return false;
            read = short(le16(packet + HeaderSize + 2));
            return true;
        });
        // Silence ends the call at once; a further try is made only when the value came but its
        // acknowledgement failed.
        if (status == NoPrefReply)
            return NoPrefReply;
        if (value)
            *value = read;
        if (status == Success)
            break;
    }
    return status;
}

int COs3USBInterface::buttonAutoCal(quint8 argument)
{
    const unsigned char request[4] = {argument, 0, 0, 0};
    return ackOnly(CmdButtonAutoCal, request, sizeof request, SettingTries);
}

int COs3USBInterface::setButtonCal(quint8 a, quint8 b, quint8 c)
{
    const unsigned char request[4] = {a, b, c, 0};
    return ackOnly(CmdSetButtonCal, request, sizeof request, SettingTries);
}

int COs3USBInterface::setButtonThresh(quint8 a, quint8 b)
{
    const unsigned char request[4] = {a, b, 0, 0};
    return ackOnly(CmdSetButtonThresh, request, sizeof request, SettingTries);
}

// data must have room for 10 bytes; they are handed over as received.
int COs3USBInterface::getButtonData(unsigned char* data)
{
    unsigned char reply[10];
    bool replied = false;
    const int status = replyExchange(CmdButtonData, nullptr, 0, SettingTries, NoButtonDataReply, reply, sizeof reply,
                                     &replied);
    if (replied && data)
        std::memcpy(data, reply, sizeof reply);
    return status;
}

// data must have room for 21 bytes, and is left alone if no reply came.
int COs3USBInterface::getButtonCal(unsigned char* data)
{
    unsigned char reply[21];
    bool replied = false;
    const int status = replyExchange(CmdButtonCal, nullptr, 0, SettingTries, NoButtonCalReply, reply, sizeof reply,
                                     &replied);
    if (replied && data)
        std::memcpy(data, reply, sizeof reply);
    return status;
}

// *length is the room in data on entry and the number of bytes copied on return. A reply longer
// than the room is cut without a special status.
int COs3USBInterface::getExpansionPortData(quint8 port, unsigned char* data, int* length)
{
    // Without a buffer, a length or room, nothing is copied, but the exchange still takes place
    // and its status is returned.
    const int capacity = (data && length && *length > 0) ? *length : 0;
    const unsigned char request[4] = {port, 0, 0, 0};
    int status = NoAcknowledgement;
    for (int attempt = 0; attempt < SettingTries; ++attempt) {
        unsigned sequence = 0;
        if (sendRequest(CmdExpansionPort, request, sizeof request, &sequence) != Success)
            return NotConnected;
        // The reply's data is copied as it comes, and counts only once the
        // packet after it is known to be the acknowledgement.
        int copied = 0;
        status = awaitReply(sequence, CmdExpansionPort | 0x100, 4, NoExpansionPortReply,
                            [&](const unsigned char* packet) {
                                if (packet[HeaderSize] != port)
                                    return false;
                                // The packet's length field includes the 4 bytes that begin with
                                // the port number. A length of 20 leaves 16 bytes of data, of
                                // which a caller with room for 10 gets 10; a length below 4 gives
                                // 0 instead of a negative size.
                                copied = qMax(0, qMin(int(le16(packet + 4)) - 4, capacity));
                                if (copied > 0)
                                    std::memcpy(data, packet + HeaderSize + 4, size_t(copied));
                                return true;
                            });
        if (status == NoExpansionPortReply)
            return NoExpansionPortReply;
        // Set after each reply, so a repeated exchange replaces the count of the one before, just
        // as its data overwrites the buffer.
        if (length)
            *length = copied;
        if (status == Success)
            break;
    }
    return status;
}

int COs3USBInterface::testSpeaker()
{
    return ackOnly(CmdTestSpeaker, nullptr, 0, SettingTries);
}

int COs3USBInterface::testLCD(quint8 argument)
{
    const unsigned char request[4] = {argument, 0, 0, 0};
    return ackOnly(CmdTestLCD, request, sizeof request, SettingTries);
}

int COs3USBInterface::testLEDs(quint8 argument)
{
    const unsigned char request[4] = {argument, 0, 0, 0};
    return ackOnly(CmdTestLEDs, request, sizeof request, SettingTries);
}

// Passes a single try, unlike the settings and self tests above, which pass three.
int COs3USBInterface::enterBootLoader()
{
    return ackOnly(CmdEnterBootLoader, nullptr, 0, 1);
}

} // namespace ZqDeviceLib
