/*
 * Converts the long and the short alarm record to and from bytes, and into each other. Reading
 * first takes a full-sized, zero-padded copy through window(), so the fixed offsets used
 * afterwards are within bounds even for short input. The first ten bytes are the same in both
 * records and go through one pair of templates; after them the layouts part, and each record
 * handles its own tail.
 */
#include "enginealarm.h"

#include <QtEndian>

namespace {
// The bytes from offset on, padded with zeros to size.
QByteArray window(const QByteArray& bytes, int offset, int size)
{
    QByteArray part(size, '\0');
    // An offset outside the source is no error: the record comes out all zero.
    if (offset < 0 || offset >= bytes.size())
        return part;
    // Only the bytes that exist are copied. With 30 source bytes, offset 18 and size 18, count is
    // 12, and bytes 12 to 17 of the part stay zero.
    const int count = qMin(size, int(bytes.size()) - offset);
    for (int i = 0; i < count; ++i)
        part[i] = bytes.at(offset + i);
    return part;
}

quint8 u8(const QByteArray& bytes, int offset)
{
    return static_cast<quint8>(bytes.at(offset));
}

// The byte is taken as two's complement: 0xFE reads as -2, whose bitwise complement is 1, so one
// hour before.
qint8 s8(const QByteArray& bytes, int offset)
{
    return static_cast<qint8>(bytes.at(offset));
}

// Works on any host byte order and at unaligned offsets; bytes 0x2C 0x01 give 300. The caller
// ensures that two bytes are there.
quint16 u16(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

void putU16(QByteArray& bytes, int offset, quint16 value)
{
    qToLittleEndian<quint16>(value, bytes.data() + offset);
}

// Bytes 0 to 9, which both records share.
template <typename Record>
void readHead(Record& record, const QByteArray& bytes)
{
    record.days = u8(bytes, 0);
    record.month = u8(bytes, 1);
    record.day = u8(bytes, 2);
    record.type = u8(bytes, 3);
    record.timeHr = u8(bytes, 4);
    record.timeMin = u8(bytes, 5);
    record.timeSec = u8(bytes, 6);
    record.sunrise = u8(bytes, 7);
    record.offsetHr = s8(bytes, 8);
    record.offsetMin = s8(bytes, 9);
}

// Relies on both records using the same field names. The array must already hold ten bytes, as
// both toByteArray() functions see to.
template <typename Record>
void writeHead(const Record& record, QByteArray& bytes)
{
    bytes[0] = char(record.days);
    bytes[1] = char(record.month);
    bytes[2] = char(record.day);
    bytes[3] = char(record.type);
    bytes[4] = char(record.timeHr);
    bytes[5] = char(record.timeMin);
    bytes[6] = char(record.timeSec);
    bytes[7] = char(record.sunrise);
    bytes[8] = char(record.offsetHr);
    bytes[9] = char(record.offsetMin);
}
} // namespace

engine_alarmEx engine_alarmEx::fromBytes(const QByteArray& source, int offset)
{
    const QByteArray bytes = window(source, offset, Size);
    engine_alarmEx record;
    readHead(record, bytes);
    record.startYear = u8(bytes, 10);
    record.startMonth = u8(bytes, 11);
    record.startDay = u8(bytes, 12);
    record.endYear = u8(bytes, 13);
    record.endMonth = u8(bytes, 14);
    record.endDay = u8(bytes, 15);
    record.showNum = u16(bytes, 16);
    return record;
}

QByteArray engine_alarmEx::toByteArray() const
{
    QByteArray bytes(Size, '\0');
    writeHead(*this, bytes);
    bytes[10] = char(startYear);
    bytes[11] = char(startMonth);
    bytes[12] = char(startDay);
    bytes[13] = char(endYear);
    bytes[14] = char(endMonth);
    bytes[15] = char(endDay);
    putU16(bytes, 16, showNum);
    return bytes;
}

engine_alarmEx engine_alarmEx::fromOld(const engine_alarm& old, const engine_alarmEx& range)
{
    // Starting from range keeps its start and end dates; the lines below overwrite everything
    // else.
    engine_alarmEx record = range;
    readHead(record, old.toByteArray());
    // The trigger is copied by name because it sits at byte 10 in the short record and at byte 16
    // in the long one.
    record.showNum = old.showNum;
    return record;
}

engine_alarmEx engine_alarmEx::fromOld(const engine_alarm& old)
{
    // The default range is all zeros, which stands for every year.
    return fromOld(old, engine_alarmEx());
}

engine_alarm engine_alarm::fromBytes(const QByteArray& source, int offset)
{
    const QByteArray bytes = window(source, offset, Size);
    engine_alarm record;
    readHead(record, bytes);
    // Byte 10 is the start year in the long record, so the caller must know which kind it is
    // reading.
    record.showNum = u16(bytes, 10);
    return record;
}

// Only the date range is lost: fromOld() with the original record as range gives that record back.
engine_alarm engine_alarm::fromExtended(const engine_alarmEx& record)
{
    engine_alarm old;
    old.days = record.days;
    old.month = record.month;
    old.day = record.day;
    old.type = record.type;
    old.timeHr = record.timeHr;
    old.timeMin = record.timeMin;
    old.timeSec = record.timeSec;
    old.sunrise = record.sunrise;
    old.offsetHr = record.offsetHr;
    old.offsetMin = record.offsetMin;
    old.showNum = record.showNum;
    return old;
}

QByteArray engine_alarm::toByteArray() const
{
    QByteArray bytes(Size, '\0');
    writeHead(*this, bytes);
    putU16(bytes, 10, showNum);
    return bytes;
}
