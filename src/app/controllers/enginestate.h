#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <array>

// A colour as the stand-alone players keep it: the hue as a 60-degree sector
// and a signed distance from it in steps of 60/255 degree, saturation and
// value in percent. -1530 in sector 0 marks an achromatic colour.
struct engine_hsb
{
    qint16 sector = 0;
    qint16 fraction = 0;
    qint16 saturation = 0;
    qint16 brightness = 0;

    bool operator==(const engine_hsb& other) const
    {
        return sector == other.sector && fraction == other.fraction && saturation == other.saturation
               && brightness == other.brightness;
    }
    bool operator!=(const engine_hsb& other) const { return !(*this == other); }
};
Q_DECLARE_METATYPE(engine_hsb)

// The players' 64-byte trigger record: what a trigger plays and how it takes
// over from what played before. The bytes are the wire and file format, so
// every field is read and written one by one, little-endian, at its offset;
// the record is never overlaid by a struct.
class engine_state
{
public:
    static constexpr int Size = 64;
    static constexpr int HsbSize = 8;

    // Byte offsets. The head is the same for every action; the rest belongs
    // to the action named by the code in byte 0.
    enum Offset : int {
        ActionCodeOffset = 0,
        TransitionTypeOffset = 1, // u8
        TransitionTimeOffset = 2, // u16, frames at 40 per second
        ReservedOffset = 4, // u32, always 0
        Color1Offset = 8, // engine_hsb
        Color2Offset = 16, // engine_hsb

        StoredShowEndBehaviorOffset = 26, // u8
        StoredShowJumpTriggerOffset = 27, // u8, zero-based trigger
        StoredShowFilenameOffset = 28, // char[24], zero-padded
        FadeFadeOffset = 24, // u32
        FadeHoldOffset = 28, // u32
        FadeOffsetOffset = 32, // u32
        RainbowTimeOffset = 8, // u32
        RainbowOffsetOffset = 12, // s16
        RainbowDirOffset = 14, // s16
        RandomHoldOffset = 8, // u32
        RandomFadeOffset = 12, // u32
        RandomOffsetOffset = 16, // s16
        RandomCountOffset = 18, // s16
        SparkleDensityOffset = 24, // s16
        SparkleFadeOffset = 28, // u32
        SweepTimeOffset = 24, // u32
        StreakTimeOffset = 24, // u32
        StreakWidthOffset = 28 // s16
    };
    static constexpr int StoredShowFilenameSize = 24;

    // Byte 0. Any other value is no action the players know.
    enum ActionCode : quint8 {
        StoredShowCode = 1,
        FixedCode = 2,
        FadeCode = 3,
        RainbowCode = 4,
        RandomCode = 5,
        SparkleCode = 6,
        SweepCode = 7,
        StreakCode = 8,
        NoShowCode = 9
    };

    // 64 zero bytes.
    engine_state() = default;
    // The record the players keep for an unused trigger: code 9, the rest zero.
    static engine_state noShowRecord();
    // Up to 64 bytes from offset on; what the bytes do not reach stays zero.
    static engine_state fromBytes(const QByteArray& bytes, int offset = 0);
    QByteArray toByteArray() const;

    void clear() { m_bytes.fill(0); }
    const unsigned char* data() const { return m_bytes.data(); }
    unsigned char* data() { return m_bytes.data(); }

    quint8 actionCode() const { return u8(ActionCodeOffset); }
    void setActionCode(quint8 code) { setU8(ActionCodeOffset, code); }

    quint8 u8(int offset) const;
    void setU8(int offset, quint8 value);
    quint16 u16(int offset) const;
    void setU16(int offset, quint16 value);
    qint16 s16(int offset) const { return qint16(u16(offset)); }
    void setS16(int offset, qint16 value) { setU16(offset, quint16(value)); }
    quint32 u32(int offset) const;
    void setU32(int offset, quint32 value);
    engine_hsb hsb(int offset) const;
    void setHsb(int offset, const engine_hsb& value);

    bool operator==(const engine_state& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const engine_state& other) const { return !(*this == other); }

private:
    std::array<unsigned char, Size> m_bytes{};
};

// A trigger table as the players and exported files hold it: one record per
// trigger number, no header.
namespace TriggerTable {
constexpr int RecordCount = 256;
constexpr int FileSize = RecordCount * engine_state::Size;
inline const QString FileName = QStringLiteral("TRIGGER.OS3");

// Every record a no-show record, ready for the used triggers to be filled in.
QByteArray emptyTable();
// Record number of a table; a zero record where the table is too short.
engine_state record(const QByteArray& table, int number);
// Writes the record at its number; false when the table has no room for it.
bool setRecord(QByteArray& table, int number, const engine_state& record);
} // namespace TriggerTable
