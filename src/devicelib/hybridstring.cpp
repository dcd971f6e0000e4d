/*
 * Caches a light string's properties by table row and keeps them in step with the controller. A
 * row of kRows ties a name to its codes, to where its value is kept and to what its answer sets
 * off. A getter that finds its value unread asks for a read, and a setter on an attached string
 * sends a write and then a read. Answers arrive in handleFixturePropertyVXTypeData(), which stores
 * them and has applyAnswer() announce them and update dependent values. The colour buffer is built
 * from the cached mode, dimming curve and bit resolution.
 */
#include "hybridstring.h"

#include "devicelib/fixturepropertynames.h"
#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/zqcommand.h"
#include "zqcolor/colorutils.h"

#include <array>
#include <limits>

namespace ZqDeviceLib {

namespace {

// Argument slots of the property commands.
constexpr int kSlotAccessPath = 5;
// Filled by reads only; a write carries just the access path, the code and the value.
constexpr int kSlotName = 6;
constexpr int kSlotValue = 7;
// Holds the read code in a read and the write code in a write.
constexpr int kSlotCode = 12;
// The highest slot in use, so the argument vector must already hold at least 24 entries: indexing
// a QVector does not make it grow.
constexpr int kSlotFixture = 23;
// Access path 1: the property is addressed by its code.
constexpr int kByPropertyCode = 1;

// Negative, so it matches no real code. writableRowOf() filters it out before the cast to
// unsigned, which would turn it into 4294967295.
constexpr qint32 kReadOnly = -1;

// Where the string keeps a value: in its own cache or in the fixture base.
enum class Kept { Own, BaseDmxOffset, BaseBitResolution, BaseIntensity };

// What an answer does once the value is stored.
enum class Answer {
    Plain,            // announced under the supply uid
    BothUids,         // announced under the string's uid, then the supply's
    TrimOffset,       // as BothUids; the DMX start follows (3 channels a pixel)
    PixelResolution,  // the pixel count is asked for when still unread
    SegmentsPerPixel, // the same, without announcing the pixel count
    SegmentSize,      // the segments per pixel are announced with it
    ColourMode,       // channels, bit resolution and bytes per channel follow
    Intensity,        // the footprint follows
    None              // stored by the colour mode instead: only logged
};

// Describes one property. A new one needs an enumerator and a table row at the same position, and
// an accessor if callers are to reach it by function.
struct Row
{
    // Matched exactly, including case, by rowOf().
    const char* name;
    quint16 readCode;
    // Signed, unlike the read code, so that it can hold kReadOnly.
    qint32 writeCode;
    Kept kept;
    Answer answer;
};

// Row order is the order in which reads, answers and clears look names up.
enum RowIndex {
    // The enumerators index both kRows and Impl::own, so their order must match the table line by
    // line. Nothing checks this: a swapped pair would send the wrong codes, and a missing table
    // row would compile and leave a zeroed entry at the end. RowCount has to stay last because it
    // gives the size of both arrays.
    RowDmxOffset,
    RowTrimDmxOffset,
    RowPixelResolution,
    RowBitResolution,
    RowColorMode,
    RowSegmentSize,
    RowSegmentsPerPixel,
    RowFanMode,
    RowInputMode,
    RowWashBrightness,
    RowRainbowBrightness,
    RowFixedRed,
    RowFixedGreen,
    RowFixedBlue,
    RowFixedAmber,
    RowFixedWhite,
    RowWashSpeed,
    RowWashDirection,
    RowWashSaturation,
    RowRainbowSpeed,
    RowRainbowDirection,
    RowRainbowSaturation,
    RowRainbowWidth,
    RowDisplayTimeout,
    RowFadeSpeed,
    RowEffect,
    RowDimmingCurve,
    RowSegmentOrientation,
    RowDisplayOrientation,
    RowFanSpeed,
    RowTrimStartupRed,
    RowTrimStartupGreen,
    RowTrimStartupBlue,
    RowMasterMode,
    RowMasterModeOutput,
    RowSendVexnetVersion,
    RowVexnetNumPorts,
    RowDmxTrigger,
    RowDmxTriggerSlot,
    RowIntensityChannel,
    RowCount
};

// The read and write codes are the controller's; several pairs differ.
const std::array<Row, RowCount> kRows = {{
    {"fixture_dmx_offset", 28, 28, Kept::BaseDmxOffset, Answer::BothUids},
    {"trim_dmx_offset", 23, 17, Kept::Own, Answer::TrimOffset},
    {"fixture_pixel_resolution", 22, 16, Kept::Own, Answer::PixelResolution},
    {"fixture_bit_resolution", 348, 336, Kept::BaseBitResolution, Answer::None},
    {"dorv_color_mode", 300, 300, Kept::Own, Answer::ColourMode},
    {"dorv_segment_size", 301, kReadOnly, Kept::Own, Answer::SegmentSize},
    {"dorv_segments_per_pixel", 302, 302, Kept::Own, Answer::SegmentsPerPixel},
    {"dorv_fan_mode", 308, 308, Kept::Own, Answer::Plain},
    {"dorv_input_mode", 310, 310, Kept::Own, Answer::Plain},
    {"dorv_wash_brightness", 311, 311, Kept::Own, Answer::Plain},
    {"dorv_rainbow_brightness", 350, 339, Kept::Own, Answer::Plain},
    {"dorv_fixed_red", 312, 312, Kept::Own, Answer::Plain},
    {"dorv_fixed_green", 313, 313, Kept::Own, Answer::Plain},
    {"dorv_fixed_blue", 314, 314, Kept::Own, Answer::Plain},
    {"dorv_fixed_amber", 315, 315, Kept::Own, Answer::Plain},
    {"dorv_fixed_white", 316, 316, Kept::Own, Answer::Plain},
    {"dorv_wash_speed", 317, 317, Kept::Own, Answer::Plain},
    {"dorv_wash_direction", 318, 318, Kept::Own, Answer::Plain},
    {"dorv_wash_saturation", 319, 319, Kept::Own, Answer::Plain},
    {"dorv_rainbow_speed", 320, 320, Kept::Own, Answer::Plain},
    {"dorv_rainbow_direction", 321, 321, Kept::Own, Answer::Plain},
    {"dorv_rainbow_saturation", 322, 322, Kept::Own, Answer::Plain},
    {"dorv_rainbow_width", 323, 323, Kept::Own, Answer::Plain},
    {"dorv_display_timeout", 325, 325, Kept::Own, Answer::Plain},
    {"dorv_fade_speed", 326, 326, Kept::Own, Answer::Plain},
    {"dorv_effect", 327, 327, Kept::Own, Answer::Plain},
    {"dorv_dimming_curve", 328, 328, Kept::Own, Answer::Plain},
    {"dorv_segment_orientation", 329, 329, Kept::Own, Answer::Plain},
    {"dorv_display_orientation", 330, 330, Kept::Own, Answer::Plain},
    {"dorv_fan_speed", 332, 332, Kept::Own, Answer::Plain},
    {"trim_startup_red", 500, 500, Kept::Own, Answer::Plain},
    {"trim_startup_green", 501, 501, Kept::Own, Answer::Plain},
    {"trim_startup_blue", 502, 502, Kept::Own, Answer::Plain},
    {"dorv_master_mode", 355, 344, Kept::Own, Answer::Plain},
    {"dorv_master_mode_output", 352, 341, Kept::Own, Answer::Plain},
    {"dorv_send_vexnet_version", 353, 342, Kept::Own, Answer::Plain},
    {"dorv_vexnet_num_ports", 354, 343, Kept::Own, Answer::Plain},
    {"dorv_dmx_trigger", 357, 346, Kept::Own, Answer::Plain},
    {"dorv_dmx_trigger_slot", 356, 345, Kept::Own, Answer::Plain},
    {"dorv_intensity_channel", 358, 347, Kept::BaseIntensity, Answer::Intensity},
}};

// Searches the table from the top and returns -1 for a name it does not hold, which callers must
// test before indexing.
int rowOf(const QString& name)
{
    for (int i = 0; i < RowCount; ++i) {
        if (name == QLatin1String(kRows[size_t(i)].name))
            return i;
    }
    return -1;
}

// Gives -1 for an unknown name and for a read-only one alike: dorv_segment_size is found by
// rowOf() but not here.
int writableRowOf(const QString& name)
{
    const int row = rowOf(name);
    return row >= 0 && kRows[size_t(row)].writeCode != kReadOnly ? row : -1;
}

QString nameOf(int row)
{
    return QString::fromLatin1(kRows[size_t(row)].name);
}

// The pixel count has no row in the table: it is asked for with readFixtureNodeCount() instead of
// a property code.
const QString kPixelCount = QStringLiteral("fixture_pixel_count");
// Spelled as in the RowBitResolution row, so that announcements made on behalf of the colour mode
// reach the same property.
const QString kBitResolution = QStringLiteral("fixture_bit_resolution");

} // namespace

struct HybridString::Impl
{
    // Indexed by row; the rows kept in the fixture base leave theirs unused.
    std::array<QVariant, RowCount> own;
};

// The code may be null when the caller only wants to know whether the property can be written. On
// false the target is left untouched.
bool HybridString::writeCode(const QString& propertyName, quint32* code)
{
    const int row = writableRowOf(propertyName);
    if (row < 0)
        return false;
    if (code)
        *code = quint32(kRows[size_t(row)].writeCode);
    return true;
}

HybridString::HybridString(QObject* parent) : FixtureDevice(parent), d(new Impl)
{
    // Every slot has to hold the unread marker from the start, since get() decides by it whether
    // to ask the controller.
    d->own.fill(unreadPropertyValue());
    setFixtureType(TypeHybridString);
    setObjectName(QStringLiteral("HybridString UID[%1]").arg(uid()));
}

// Defaulted here and not in the header because the unique_ptr needs the complete Impl to delete
// it.
HybridString::~HybridString() = default;

// Single point for reading a row, wherever it is kept. The row must be valid, as there is no range
// check.
QVariant HybridString::cached(int row) const
{
    switch (kRows[size_t(row)].kept) {
    case Kept::BaseDmxOffset: return dmx();
    case Kept::BaseBitResolution: return storedBitResolution();
    case Kept::BaseIntensity: return intensityChannels();
    case Kept::Own: break;
    }
    return d->own[size_t(row)];
}

// Counterpart of cached(): the two switches must cover the same rows, or a value would be written
// to one place and read from another. It announces nothing itself; callers do that.
void HybridString::store(int row, const QVariant& value)
{
    switch (kRows[size_t(row)].kept) {
    case Kept::BaseDmxOffset: storeDMXStartAddress(value); return;
    case Kept::BaseBitResolution: storeBitResolution(value); return;
    case Kept::BaseIntensity: setIntensityChannels(value); return;
    case Kept::Own: break;
    }
    d->own[size_t(row)] = value;
}

// Only drops and announces the count. The request for a new one is made by applyAnswer(), when the
// next resolution or segments answer finds the count unread.
void HybridString::forgetPixelCount()
{
    storePixelCount(unreadPropertyValue());
    reportForSupply(kPixelCount, storedPixelCount());
}

QVariant HybridString::get(int row)
{
    // A hard read takes this path even when a value is cached.
    if (isUnread(cached(row)) || hardReadRequested()) {
        if (row == RowColorMode) {
            // The depth follows the mode: it is unknown until the mode is.
            setFootprintUnknown();
            storeBitResolution(unreadPropertyValue());
            reportForSupply(kBitResolution, storedBitResolution());
        }
        // Does nothing on a proxy, so a proxy goes on to return what it holds.
        hardPropertyGet(nameOf(row));
        if (row == RowPixelResolution || row == RowSegmentsPerPixel)
            forgetPixelCount();
    }
    // Read again after the request, which drops a real string's value to unread; the caller may
    // therefore get the unread marker now and the real value by a later announcement.
    const QVariant value = cached(row);
    reportForSupply(nameOf(row), value);
    return value;
}

void HybridString::set(int row, const QVariant& value)
{
    if (value == cached(row))
        return;
    const QString name = nameOf(row);
    // With no controller to answer, the value is kept as given. Dependent values are not touched,
    // because applyAnswer() runs for answers only.
    if (!isAssigned()) {
        store(row, value);
        report(name, cached(row));
        return;
    }
    // Dropped before the write, so that the count is unread when the answer arrives; applyAnswer()
    // asks for a new count only then.
    if (row == RowPixelResolution)
        forgetPixelCount();
    hardPropertySet(name, value, 0);
    // Read back what the controller took.
    hardPropertyGet(name);
    // For the segments the count is dropped after the write and read have been issued.
    if (row == RowSegmentsPerPixel)
        forgetPixelCount();
}

void HybridString::hardPropertyGet(const QString& propertyName)
{
    if (isProxy())
        return;
    const int row = rowOf(propertyName);
    if (row < 0)
        return;
    // Besides marking the value as stale, this lets the answer through:
    // handleFixturePropertyVXTypeData() ignores a value equal to the cached one, so a controller
    // repeating the old value would otherwise cause no announcement.
    store(row, unreadPropertyValue());
    // A string on no port asks again once it hangs on one.
    if (!isAssigned())
        return;

    // No pointer to the command is kept once it has been emitted.
    auto* cmd = new ZqCommand;
    cmd->setCommand(ASYNCCMD::FixturePropertyGet);
    QVector<QVariant>& args = cmd->arguments();
    args[kSlotAccessPath] = kByPropertyCode;
    args[kSlotName] = propertyName;
    args[kSlotCode] = uint(kRows[size_t(row)].readCode);
    args[kSlotFixture] = uint(uid());
    // Announced under both uids before the command goes out, so that an announcement of the answer
    // comes after that of the unread state.
    reportForSupply(propertyName, unreadPropertyValue());
    report(propertyName, unreadPropertyValue());
    emit fixtureCommand(dorvUID(), portIndex(), uid(), cmd);
}

// Writes one property without reading it back; set() adds the read. The value is not compared with
// the cached one, so a direct call sends it even if nothing changed.
void HybridString::hardPropertySet(const QString& propertyName, const QVariant& value, quint8)
{
    const int row = writableRowOf(propertyName);
    if (row < 0) {
        // The controller has no code to take it under: nothing is sent.
        logLine(LOG_WARNING, QStringLiteral("hardPropertySet(): %1 cannot be written.").arg(propertyName));
        return;
    }
    // A real string learns the value from the read that follows the write.
    store(row, isProxy() ? value : unreadPropertyValue());

    // Only the bit resolution is converted for sending; the announcements and a proxy's cache keep
    // the value as the caller gave it.
    QVariant sent = value;
    if (row == RowBitResolution)
        sent = bitResolutionByte(value);

    // A proxy announces the new value at once, since no read will follow; a real string announces
    // unread until its answer arrives.
    if (isProxy()) {
        reportForSupply(propertyName, value);
        report(propertyName, value);
    } else {
        report(propertyName, unreadPropertyValue());
        reportForSupply(propertyName, unreadPropertyValue());
    }
    // Being a proxy does not stop the write: one that is assigned emits the command as well.
    if (!isAssigned())
        return;

    auto* cmd = new ZqCommand;
    cmd->setCommand(ASYNCCMD::FixturePropertySet);
    QVector<QVariant>& args = cmd->arguments();
    args[kSlotAccessPath] = kByPropertyCode;
    args[kSlotCode] = uint(kRows[size_t(row)].writeCode);
    args[kSlotValue] = sent;
    emit fixtureCommand(dorvUID(), portIndex(), uid(), cmd);
}

// Takes an answer by name. Unknown names are dropped, and so is the bit resolution, whose cached
// value comes from the colour mode.
void HybridString::handleFixturePropertyVXTypeData(const QString& propertyName, quint32 value)
{
    logLine(LOG_FINEST_TRACE,
            QStringLiteral("handleFixturePropertyVXTypeData(): %1 = %2").arg(propertyName).arg(value));
    const int row = rowOf(propertyName);
    if (row < 0 || kRows[size_t(row)].answer == Answer::None)
        return;
    const QVariant answer(value);
    if (cached(row) == answer)
        return;
    // Stored first because applyAnswer() takes the value from the cache.
    store(row, answer);
    applyAnswer(row);
}

// Announces a stored answer and carries it over to the values that depend on it. Only the cache
// and announcements change here, apart from the node count request.
void HybridString::applyAnswer(int row)
{
    const QString name = nameOf(row);
    const QVariant value = cached(row);
    switch (kRows[size_t(row)].answer) {
    case Answer::Plain:
        reportForSupply(name, value);
        break;
    case Answer::BothUids:
        reportTwice(name, value);
        break;
    case Answer::TrimOffset: {
        reportTwice(name, value);
        // Counted in pixels of three channels; a controller's value past the
        // int range leaves the start at the largest address there is.
        const qint64 start = 3 * qint64(value.toUInt());
        // An offset of 10 gives a start of 30. The product is formed in 64 bits: 715827882 still
        // fits with 2147483646, while 715827883 would give 2147483649 and is held at 2147483647.
        storeDMXStartAddress(int(qMin<qint64>(start, std::numeric_limits<int>::max())));
        break;
    }
    case Answer::PixelResolution:
        reportForSupply(name, value);
        // A count that is already known is kept, so repeated answers do not cause repeated
        // requests.
        if (isUnread(storedPixelCount())) {
            reportForSupply(kPixelCount, storedPixelCount());
            emit readFixtureNodeCount(dorvUID());
        }
        break;
    case Answer::SegmentsPerPixel:
        reportForSupply(name, value);
        if (isUnread(storedPixelCount()))
            emit readFixtureNodeCount(dorvUID());
        break;
    case Answer::SegmentSize:
        reportForSupply(name, value);
        // Taken from the cache as it stands, so this may announce the unread marker.
        reportForSupply(nameOf(RowSegmentsPerPixel), cached(RowSegmentsPerPixel));
        break;
    case Answer::ColourMode: {
        reportForSupply(name, value);
        // Mode 1 gives five channels, bit resolution 1 and two bytes per channel; mode 2 gives
        // three channels, bit resolution 0 and one byte.
        const int mode = value.toInt();
        setNumChannelsPerPixel(mode == 0 || mode == 1 ? 5 : 3);
        reportForSupply(kChannelsPerPixel, storedChannelsPerPixel());
        // Odd modes are the 16-bit ones.
        storeBitResolution(mode % 2);
        setBytesPerChannel(quint8((mode & 1) + 1));
        // Comes after the channels, resolution and bytes are set, so that the footprint is not
        // worked out from the previous mode.
        updateFootPrint();
        reportForSupply(kBitResolution, storedBitResolution());
        break;
    }
    case Answer::Intensity:
        reportForSupply(name, value);
        updateFootPrint();
        break;
    case Answer::None:
        break;
    }
}

// Covers the rows kept in the fixture base too. The pixel count is not a row and stays as it is.
void HybridString::clearProperties()
{
    for (int row = 0; row < RowCount; ++row)
        store(row, unreadPropertyValue());
}

QList<unsigned char> HybridString::zqDMXFixtureFillColorBuffer(const ZqColor& color)
{
    // An unread resolution does not equal 1 and so counts as 8-bit.
    const bool sixteenBit = storedBitResolution() == QVariant(1);
    const int bytes = sixteenBit ? 2 : 1;
    // The mode and the curve are both rows the string keeps itself, so they can be read without
    // cached().
    const QVariant& modeValue = d->own[RowColorMode];
    // Until the mode is known, three RGB channels are assumed and both curve arguments are 0.
    if (isUnread(modeValue))
        return ColorUtils::updateBuffer(0, 0, color, true, 3, bytes, ColorUtils::IO_RGB, ColorUtils::GENERIC_RGB);

    const int mode = modeValue.toInt();
    const QVariant& curveValue = d->own[RowDimmingCurve];
    const int curve = isUnread(curveValue) ? 0 : curveValue.toInt();
    // The five-channel mode is 0 at 8 bits and 1 at 16. Mode 3 with resolution 1 gives three
    // channels of two bytes, while mode 2 with resolution 1 matches neither test and ends in the
    // empty list, as does mode 6 at either depth.
    const int fiveChannelMode = sixteenBit ? 1 : 0;
    const bool threeChannelMode = sixteenBit ? (mode == 3 || mode == 5) : (mode == 2 || mode == 4);
    if (mode == fiveChannelMode)
        return ColorUtils::updateBuffer(curve, curve, color, true, 5, bytes, ColorUtils::IO_RGBAW,
                                        ColorUtils::GENERIC_RGB);
    if (threeChannelMode)
        return ColorUtils::updateBuffer(curve, curve, color, true, 3, bytes, ColorUtils::IO_RGB,
                                        ColorUtils::GENERIC_RGB);
    // The mode's depth is not the string's: nothing sensible to send.
    return {};
}

// The accessors of the published properties; each goes through get or set.
#define LP_HYBRID_GETTER(getter, row) \
    QVariant HybridString::getter() { return get(row); }
// Uses the getter macro above, which is expanded only where this one is used, so both must stay
// defined until the last accessor.
#define LP_HYBRID_ACCESSORS(getter, setter, row) \
    LP_HYBRID_GETTER(getter, row) \
    void HybridString::setter(const QVariant& value) { set(row, value); }

// Expands to trimDMXOffset(), which returns get(RowTrimDmxOffset), and setTrimDmxOffset(), which
// calls set() with the same row. The segment size takes the getter macro alone because its row is
// read-only.
LP_HYBRID_ACCESSORS(trimDMXOffset, setTrimDmxOffset, RowTrimDmxOffset)
LP_HYBRID_ACCESSORS(pixelResolution, setPixelResolution, RowPixelResolution)
LP_HYBRID_ACCESSORS(getDorvColorMode, setDorvColorMode, RowColorMode)
LP_HYBRID_GETTER(getDorvSegmentSize, RowSegmentSize)
LP_HYBRID_ACCESSORS(getDorvSegmentsPerPixel, setDorvSegmentsPerPixel, RowSegmentsPerPixel)
LP_HYBRID_ACCESSORS(getDorvFanMode, setDorvFanMode, RowFanMode)
LP_HYBRID_ACCESSORS(getDorvInputMode, setDorvInputMode, RowInputMode)
LP_HYBRID_ACCESSORS(getDorvWashBrightness, setDorvWashBrightness, RowWashBrightness)
LP_HYBRID_ACCESSORS(getDorvRainbowBrightness, setDorvRainbowBrightness, RowRainbowBrightness)
LP_HYBRID_ACCESSORS(getDorvFixedRed, setDorvFixedRed, RowFixedRed)
LP_HYBRID_ACCESSORS(getDorvFixedGreen, setDorvFixedGreen, RowFixedGreen)
LP_HYBRID_ACCESSORS(getDorvFixedBlue, setDorvFixedBlue, RowFixedBlue)
LP_HYBRID_ACCESSORS(getDorvFixedAmber, setDorvFixedAmber, RowFixedAmber)
LP_HYBRID_ACCESSORS(getDorvFixedWhite, setDorvFixedWhite, RowFixedWhite)
LP_HYBRID_ACCESSORS(getDorvWashSpeed, setDorvWashSpeed, RowWashSpeed)
LP_HYBRID_ACCESSORS(getDorvWashDirection, setDorvWashDirection, RowWashDirection)
LP_HYBRID_ACCESSORS(getDorvWashSaturation, setDorvWashSaturation, RowWashSaturation)
LP_HYBRID_ACCESSORS(getDorvRainbowSpeed, setDorvRainbowSpeed, RowRainbowSpeed)
LP_HYBRID_ACCESSORS(getDorvRainbowDirection, setDorvRainbowDirection, RowRainbowDirection)
LP_HYBRID_ACCESSORS(getDorvRainbowSaturation, setDorvRainbowSaturation, RowRainbowSaturation)
LP_HYBRID_ACCESSORS(getDorvRainbowWidth, setDorvRainbowWidth, RowRainbowWidth)
LP_HYBRID_ACCESSORS(getDorvDisplayTimeout, setDorvDisplayTimeout, RowDisplayTimeout)
LP_HYBRID_ACCESSORS(getDorvFadeSpeed, setDorvFadeSpeed, RowFadeSpeed)
LP_HYBRID_ACCESSORS(getDorvEffect, setDorvEffect, RowEffect)
LP_HYBRID_ACCESSORS(getDorvDimmingCurve, setDorvDimmingCurve, RowDimmingCurve)
LP_HYBRID_ACCESSORS(getDorvSegmentOrientation, setDorvSegmentOrientation, RowSegmentOrientation)
LP_HYBRID_ACCESSORS(getDorvDisplayOrientation, setDorvDisplayOrientation, RowDisplayOrientation)
LP_HYBRID_ACCESSORS(getDorvFanSpeed, setDorvFanSpeed, RowFanSpeed)
LP_HYBRID_ACCESSORS(getTrimStartupRed, setTrimStartupRed, RowTrimStartupRed)
LP_HYBRID_ACCESSORS(getTrimStartupGreen, setTrimStartupGreen, RowTrimStartupGreen)
LP_HYBRID_ACCESSORS(getTrimStartupBlue, setTrimStartupBlue, RowTrimStartupBlue)
LP_HYBRID_ACCESSORS(getDorvMasterMode, setDorvMasterMode, RowMasterMode)
LP_HYBRID_ACCESSORS(getDorvMasterModeOutput, setDorvMasterModeOutput, RowMasterModeOutput)
LP_HYBRID_ACCESSORS(getDorvSendVexnetVersion, setDorvSendVexnetVersion, RowSendVexnetVersion)
LP_HYBRID_ACCESSORS(getDorvVexnetNumPorts, sgetDorvVexnetNumPorts, RowVexnetNumPorts)
LP_HYBRID_ACCESSORS(getDorvDmxTrigger, setDorvDmxTrigger, RowDmxTrigger)
LP_HYBRID_ACCESSORS(getDorvDmxTriggerSlot, setDorvDmxTriggerSlot, RowDmxTriggerSlot)
LP_HYBRID_ACCESSORS(getDorvIntensityChannel, setDorvIntensityChannel, RowIntensityChannel)

#undef LP_HYBRID_ACCESSORS
#undef LP_HYBRID_GETTER

} // namespace ZqDeviceLib
