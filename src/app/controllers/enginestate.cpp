/*
 * Reads and writes the fields of a trigger record in its raw bytes, and whole records in a table
 * of them. Every field access checks its bounds through fits(), and the signed and colour
 * accessors are built on the unsigned 16-bit ones. The table functions find a record by
 * multiplying its number by the record size.
 */
#include "enginestate.h"

#include <QtEndian>

namespace {
// Field offsets are constants of the record layout: one out of range is a
// programming error, never outside input.
bool fits(int offset, int width)
{
    Q_ASSERT_X(offset >= 0 && offset + width <= engine_state::Size, "engine_state", "field outside the record");
    return offset >= 0 && offset + width <= engine_state::Size;
}
} // namespace

engine_state engine_state::noShowRecord()
{
    engine_state record;
    record.setActionCode(NoShowCode);
    return record;
}

engine_state engine_state::fromBytes(const QByteArray& bytes, int offset)
{
    engine_state record;
    if (offset < 0 || offset >= bytes.size())
        return record;
    // Bytes beyond one record are ignored, so a whole table can be passed with the offset of the
    // record wanted.
    const int count = qMin(int(Size), int(bytes.size()) - offset);
    for (int i = 0; i < count; ++i)
        record.m_bytes[size_t(i)] = static_cast<unsigned char>(bytes.at(offset + i));
    return record;
}

QByteArray engine_state::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), Size);
}

quint8 engine_state::u8(int offset) const
{
    return fits(offset, 1) ? m_bytes[size_t(offset)] : 0;
}

void engine_state::setU8(int offset, quint8 value)
{
    if (fits(offset, 1))
        m_bytes[size_t(offset)] = value;
}

quint16 engine_state::u16(int offset) const
{
    return fits(offset, 2) ? qFromLittleEndian<quint16>(m_bytes.data() + offset) : 0;
}

void engine_state::setU16(int offset, quint16 value)
{
    if (fits(offset, 2))
        qToLittleEndian<quint16>(value, m_bytes.data() + offset);
}

quint32 engine_state::u32(int offset) const
{
    return fits(offset, 4) ? qFromLittleEndian<quint32>(m_bytes.data() + offset) : 0;
}

void engine_state::setU32(int offset, quint32 value)
{
    if (fits(offset, 4))
        qToLittleEndian<quint32>(value, m_bytes.data() + offset);
}

engine_hsb engine_state::hsb(int offset) const
{
    engine_hsb value;
    // The whole eight bytes are checked first, so a colour is read completely or not at all.
    if (!fits(offset, HsbSize))
        return value;
    value.sector = s16(offset);
    value.fraction = s16(offset + 2);
    value.saturation = s16(offset + 4);
    value.brightness = s16(offset + 6);
    return value;
}

void engine_state::setHsb(int offset, const engine_hsb& value)
{
    // Checked as a whole here too, so a colour is never half written.
    if (!fits(offset, HsbSize))
        return;
    setS16(offset, value.sector);
    setS16(offset + 2, value.fraction);
    setS16(offset + 4, value.saturation);
    setS16(offset + 6, value.brightness);
}

namespace TriggerTable {

QByteArray emptyTable()
{
    // Zero bytes would not do: code 0 is not an action, while unused triggers carry the no-show
    // code.
    const QByteArray unused = engine_state::noShowRecord().toByteArray();
    QByteArray table;
    table.reserve(FileSize);
    for (int i = 0; i < RecordCount; ++i)
        table.append(unused);
    return table;
}

engine_state record(const QByteArray& table, int number)
{
    // The record must lie wholly inside the table. In a table of 100 bytes only record 0 can be
    // read, as record 1 would need 128. The zero record returned otherwise has action code 0,
    // which tells it from a no-show record.
    if (number < 0 || number >= RecordCount || qint64(number + 1) * engine_state::Size > table.size())
        return engine_state();
    return engine_state::fromBytes(table, number * engine_state::Size);
}

bool setRecord(QByteArray& table, int number, const engine_state& record)
{
    if (number < 0 || number >= RecordCount || qint64(number + 1) * engine_state::Size > table.size())
        return false;
    // Exactly as many bytes go in as come out, so the table keeps its length and the other records
    // stay in place.
    table.replace(number * engine_state::Size, engine_state::Size, record.toByteArray());
    return true;
}

} // namespace TriggerTable
