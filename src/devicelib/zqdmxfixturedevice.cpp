/*
 * Keeps a local copy of one fixture's EEPROM settings and turns reads and writes of them into
 * commands. A table gives each property its address range, its permissions and its cache place,
 * and the getters, setters, command builder and decoder work from its rows. A getter that finds
 * nothing cached emits a read command and returns the unread value at once. The answer arrives
 * later in handleFixturePropertyMapByteData, which decodes it, stores it, reports it and adjusts
 * the channel count. Writes to an assigned fixture go through hardPropertySet, where a real
 * fixture empties its cache and a proxy keeps the new value.
 */
#include "zqdmxfixturedevice.h"

#include "devicelib/fixturepropertynames.h"
#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/zqcommand.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/zqcolor.h"

#include <array>

namespace ZqDeviceLib {

namespace {

// Must match the spelling in the table, because the decoder finds the row by that name and then
// reports the change under this one.
const QString kBitResolution = QStringLiteral("fixture_bit_resolution");

// Where a property's value is cached: one of the fixture's own values, or one
// the fixture base keeps.
enum Cache : int {
    // Values below OwnCount index Impl::own directly, so a new value of the fixture's own belongs
    // before OwnCount and the array grows with it.
    CurveType,
    TemperatureMode,
    UmbriskTemperature,
    UiUnlockTime,
    InputMode,
    LedSpeed,
    FixedRed,
    FixedGreen,
    FixedBlue,
    FixedAmber,
    FixedWhite,
    MultiChannelEnabled,
    ControlModeNumChannels,
    IsOverTemperature,
    WasOverTemperature,
    CurrentTemperatureCelsius,
    HuelockEnabled,
    StartupRed,
    StartupGreen,
    StartupBlue,
    StartupWarmWhite,
    StartupCoolWhite,
    ConstantPower,
    LiveScan,
    OwnCount,
    // From here on the values lie past the end of Impl::own. Each needs its own case in cached()
    // and store(), or the default branch would index outside the array.
    DmxOffset = OwnCount,
    BitResolution,
    LedMode,
    FirmwareVersion
};

// Argument slots of the property commands.
constexpr int kSlotAccessPath = 5;
constexpr int kSlotName = 6;
constexpr int kSlotValue = 7;
constexpr int kSlotSerial = 8;
// First and last are inclusive, so a one-byte property has the same address in both. The position
// slot starts at the first address.
constexpr int kSlotFirst = 9;
constexpr int kSlotPosition = 10;
constexpr int kSlotLast = 11;
constexpr int kSlotSaveSector = 13;
// Filled in by hardPropertyGet alone; a write leaves this slot as the command was created.
constexpr int kSlotFixture = 23;
// Access path 0: the property lives at EEPROM addresses.
constexpr int kAccessByEeprom = 0;

bool isNonZero(const QVariant& value) { return value.toInt() != 0; }
// An unread value counts as 0, which the colour buffer code takes as control mode 0 and curve 0.
int intOf(const QVariant& value) { return isUnread(value) ? 0 : value.toInt(); }

} // namespace

// One property of the EEPROM map: its range, whether it may be written and
// set blind, and where its value is cached.
struct ZqDMXFixtureDevice::Row
{
    const char* name;
    // Both ends are inclusive: 64 to 65 is a two-byte value, 110 to 110 a single byte.
    quint16 first;
    quint16 last;
    // Checked by hardPropertySet, which ignores a request for a row without it.
    bool write;
    // Checked by blindSetRange alone. A row can be writable without it, as huelock_enabled is.
    bool blind;
    // A Cache value: either an index into Impl::own or one of the places kept by the base class.
    int cache;
};

struct ZqDMXFixtureDevice::Impl
{
    // The all-ones start value means that no number has been given yet; setSerialNumber tests for
    // it.
    quint64 serialNumber = NoSerialNumber;
    std::array<QVariant, OwnCount> own;
};

// Compares names exactly, including case, and returns null for an unknown one. The rows are
// static, so the pointer stays valid for the whole run and callers may keep it without owning it.
const ZqDMXFixtureDevice::Row* ZqDMXFixtureDevice::findRow(const QString& propertyName)
{
    // Every property has a read; addresses are decimal. input_mode and the
    // start-up warm white share byte 99.
    static const Row rows[] = {
        {"fixture_dmx_offset", 64, 65, true, true, DmxOffset},
        {"fixture_bit_resolution", 110, 110, true, true, BitResolution},
        {"curve_type", 109, 109, true, true, CurveType},
        {"temperature_mode", 108, 108, true, true, TemperatureMode},
        {"umbrisk_temperature", 144, 144, false, false, UmbriskTemperature},
        {"ui_unlock_time", 203, 203, true, true, UiUnlockTime},
        {"control_mode_num_channels", 192, 192, true, true, ControlModeNumChannels},
        {"led_mode", 193, 193, true, true, LedMode},
        {"input_mode", 99, 99, true, true, InputMode},
        {"led_speed", 194, 194, true, true, LedSpeed},
        {"fixed_red", 196, 196, true, true, FixedRed},
        {"fixed_green", 197, 197, true, true, FixedGreen},
        {"fixed_blue", 198, 198, true, true, FixedBlue},
        {"fixed_amber", 199, 199, true, true, FixedAmber},
        {"fixed_white", 200, 200, true, true, FixedWhite},
        {"multi_channel_enabled", 53, 53, true, true, MultiChannelEnabled},
        // The firmware version is the fixture's own: never written, not even blind.
        {"fixture_firmware_version", 5, 5, false, false, FirmwareVersion},
        {"is_over_temperature", 88, 88, false, false, IsOverTemperature},
        {"was_over_temperature", 89, 89, false, false, WasOverTemperature},
        {"current_temperature_celsius", 90, 90, false, false, CurrentTemperatureCelsius},
        {"huelock_enabled", 0, 0, true, false, HuelockEnabled},
        {"fixture_startup_red", 67, 67, true, false, StartupRed},
        {"fixture_startup_green", 68, 68, true, false, StartupGreen},
        {"fixture_startup_blue", 69, 69, true, false, StartupBlue},
        {"fixture_startup_warm_white", 99, 99, true, false, StartupWarmWhite},
        {"fixture_startup_cool_white", 100, 100, true, false, StartupCoolWhite},
        {"fixture_constant_power", 62, 62, true, false, ConstantPower},
        {"fixture_live_scan", 63, 63, true, false, LiveScan},
    };
    for (const Row& row : rows) {
        if (propertyName == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

// The range pointer may be null when just the yes or no matters. On false the range is left
// untouched. For example, fixture_dmx_offset gives 64 to 65, while fixture_live_scan gives false
// although it is writable.
bool ZqDMXFixtureDevice::blindSetRange(const QString& propertyName, EepromRange* range)
{
    const Row* row = findRow(propertyName);
    if (!row || !row->blind)
        return false;
    if (range)
        *range = {row->first, row->last};
    return true;
}

ZqDMXFixtureDevice::ZqDMXFixtureDevice(QObject* parent) : FixtureDevice(parent), d(new Impl)
{
    // The getters recognise a value they must ask for by the unread marker, so every own slot has
    // to hold it before the first call.
    d->own.fill(unreadPropertyValue());
    setDeviceCategory(Category::Fixture);
    setFixtureType(TypeZqDMX);
    setObjectName(QStringLiteral("ZqDMXFixtureDevice UID[%1]").arg(uid()));
    setName(QStringLiteral("ZqDMX Light"));

    // A new device announces nothing.
    const bool wasBlocked = blockSignals(true);
    setNumChannelsPerPixel(3);
    setPixelCount(1);
    setBitResolution(8);
    // Restores the earlier state instead of simply unblocking, so signals that were already
    // blocked stay blocked.
    blockSignals(wasBlocked);
}

ZqDMXFixtureDevice::~ZqDMXFixtureDevice() = default;

void ZqDMXFixtureDevice::setSerialNumber(quint64 sn)
{
    // The first number sticks for a real fixture and later ones are ignored without notice. The
    // object name below is rebuilt in either case from the number that was kept.
    if (d->serialNumber == NoSerialNumber || (isProxy() && sn != d->serialNumber))
        d->serialNumber = sn;
    setObjectName(serialNumberString(true));
}

quint64 ZqDMXFixtureDevice::serialNumber() const { return d->serialNumber; }

QString ZqDMXFixtureDevice::serialNumberString(bool shortForm) const
{
    // The width is a minimum and longer numbers are not cut. 0x12AB becomes 000012AB in the short
    // form, while a number of ten hexadecimal digits keeps all ten.
    return QString::number(d->serialNumber, 16).toUpper().rightJustified(shortForm ? 8 : 16, QLatin1Char('0'));
}

void ZqDMXFixtureDevice::test() { logLine(LOG_FINEST_TRACE, QStringLiteral("test()")); }

// Reads the cache without sending anything, so it can be used for comparisons and for reporting.
QVariant ZqDMXFixtureDevice::cached(const Row& row) const
{
    switch (row.cache) {
    case DmxOffset: return dmx();
    case BitResolution: return storedBitResolution();
    case LedMode: return storedLedMode();
    case FirmwareVersion: return storedFirmwareVersion();
    default: return d->own[size_t(row.cache)];
    }
}

// Changes the cache without a report of its own and without touching the channel count; callers do
// both where they are wanted.
void ZqDMXFixtureDevice::store(const Row& row, const QVariant& value)
{
    switch (row.cache) {
    case DmxOffset: storeDMXStartAddress(value); break;
    case BitResolution: storeBitResolution(value); break;
    case LedMode: storeLedMode(value); break;
    case FirmwareVersion: storeFirmwareVersion(value); break;
    default: d->own[size_t(row.cache)] = value; break;
    }
}

// Derives the channels per pixel from a mode value. Temperature mode gives 3 or 2, control mode 3
// or 5, and multi-channel 6 or 3, with the first number for a non-zero value. The three share one
// count, so the mode applied last decides it. Other properties pass through without effect.
void ZqDMXFixtureDevice::applyChannelMode(const Row& row, const QVariant& value)
{
    switch (row.cache) {
    case TemperatureMode:
        setNumChannelsPerPixel(isNonZero(value) ? 3 : 2);
        report(kChannelsPerPixel, storedChannelsPerPixel());
        break;
    case ControlModeNumChannels:
        setNumChannelsPerPixel(isNonZero(value) ? 3 : 5);
        break;
    case MultiChannelEnabled:
        setNumChannelsPerPixel(isNonZero(value) ? 6 : 3);
        report(kChannelsPerPixel, storedChannelsPerPixel());
        break;
    default:
        break;
    }
}

void ZqDMXFixtureDevice::handleFixturePropertyMapByteData(const QString& propertyName,
                                                          const QVector<QVariant>& bytes)
{
    if (isProxy()) {
        // Only a blind address write comes back for a proxy, marked by -1.
        bool marked = false;
        // The marker -1 cannot be an address byte, which lies between 0 and 255. It tells a
        // complete offset in the first element from the two separate bytes a real fixture returns.
        if (propertyName == kDmxOffset && bytes.size() >= 2 && bytes.at(1).toInt(&marked) == -1 && marked) {
            storeDMXStartAddress(QVariant(bytes.at(0).toUInt()));
            report(kDmxOffset, dmx());
        }
        return;
    }

    logLine(LOG_FINEST_TRACE, QStringLiteral("handleFixturePropertyData(): %1").arg(propertyName));
    const Row* row = findRow(propertyName);
    if (!row || bytes.isEmpty())
        return;

    if (row->cache == BitResolution) {
        // The EEPROM byte and the cached flag differ: byte 1 means flag 0, with one byte per
        // channel, and any other byte means flag 1, with two. Comparing flags rather than bytes
        // skips the footprint update when nothing has changed.
        const QVariant flag = bytes.at(0).toInt() == 1 ? 0 : 1;
        if (flag == storedBitResolution())
            return;
        storeBitResolution(flag);
        setBytesPerChannel(flag.toInt() == 0 ? 1 : 2);
        report(kBitResolution, flag);
        // The footprint has to follow the new bytes per channel, so this comes after
        // setBytesPerChannel.
        updateFootPrint();
        return;
    }

    QVariant value = bytes.at(0);
    if (row->cache == DmxOffset) {
        const int high = bytes.at(0).toInt() & 0xFF;
        // The high byte comes first: bytes 1 and 44 give 1 * 256 + 44 = 300. The masks bring bytes
        // delivered as negative integers back into 0 to 255, so -1 counts as 255. A single byte is
        // taken as the whole value.
        value = bytes.size() >= 2 ? high * 256 + (bytes.at(1).toInt() & 0xFF) : high;
    }
    // An answer equal to the cache ends here without a report. After a request the cache was
    // emptied, so the answer is normally stored and reported even if the fixture's value is the
    // old one.
    if (value == cached(*row))
        return;
    store(*row, value);
    report(propertyName, value);
    applyChannelMode(*row, value);
}

// Builds the part that reads and writes share. The command has no parent, so once it is emitted it
// belongs to whoever receives it; callers add their own slots before that.
ZqCommand* ZqDMXFixtureDevice::newPropertyCommand(ASYNCCMD code, const Row& row) const
{
    auto* cmd = new ZqCommand;
    cmd->setCommand(code);
    QVector<QVariant>& args = cmd->arguments();
    args[kSlotAccessPath] = kAccessByEeprom;
    args[kSlotName] = QString::fromLatin1(row.name);
    // Stored as a 64-bit value, since a plain int would not hold the full serial number.
    args[kSlotSerial] = QVariant::fromValue(d->serialNumber);
    args[kSlotFirst] = int(row.first);
    args[kSlotPosition] = int(row.first);
    args[kSlotLast] = int(row.last);
    return cmd;
}

// Starts a read and does not wait for it. The value arrives through
// handleFixturePropertyMapByteData, so a caller that looks at the cache right after this normally
// still finds it unread.
void ZqDMXFixtureDevice::hardPropertyGet(const QString& propertyName)
{
    if (isProxy())
        return;
    const Row* row = findRow(propertyName);
    if (!row)
        return;
    // Emptied before the command goes out, so that an answer delivered during the emit is not
    // overwritten afterwards. An unassigned fixture stops just below with the cache empty.
    store(*row, unreadPropertyValue());
    if (!isAssigned())
        return;
    ZqCommand* cmd = newPropertyCommand(ASYNCCMD::FixturePropertyGet, *row);
    cmd->arguments()[kSlotFixture] = QVariant::fromValue(uid());
    emit fixtureCommand(dorvUID(), portIndex(), uid(), cmd);
    report(propertyName, unreadPropertyValue());
}

// Sends a write and, for a real fixture, forgets the old value until the fixture confirms one. A
// proxy has no fixture to confirm anything, so it stores the value and applies its consequences
// here. Unknown and read-only names are ignored.
void ZqDMXFixtureDevice::hardPropertySet(const QString& propertyName, const QVariant& value, quint8 saveSector)
{
    const Row* row = findRow(propertyName);
    if (!row || !row->write)
        return;

    if (isProxy()) {
        if (row->cache == BitResolution) {
            // Kept as the flag, whether a flag or a bit count was given.
            const QVariant flag = bitResolutionByte(value) == 1 ? 0 : 1;
            storeBitResolution(flag);
            setBytesPerChannel(flag.toInt() == 1 ? 2 : 1);
            updateFootPrint();
        } else {
            store(*row, value);
            applyChannelMode(*row, value);
        }
    } else {
        // With the cache empty, the next plain getter asks the fixture again instead of showing
        // the value from before the write.
        store(*row, unreadPropertyValue());
    }

    // On an unassigned real fixture a direct call does no more than empty the cache. setByName
    // keeps such a value by storing it without coming here.
    if (!isAssigned())
        return;
    ZqCommand* cmd = newPropertyCommand(ASYNCCMD::FixturePropertySet, *row);
    QVector<QVariant>& args = cmd->arguments();
    // The fixture expects its own byte for the bit resolution, not the cached flag; other values
    // go out as given.
    args[kSlotValue] = row->cache == BitResolution ? QVariant(bitResolutionByte(value)) : value;
    args[kSlotSaveSector] = int(saveSector);
    report(propertyName, isProxy() ? cached(*row) : unreadPropertyValue());
    emit fixtureCommand(dorvUID(), portIndex(), uid(), cmd);
}

QVariant ZqDMXFixtureDevice::plainGet(const Row& row)
{
    // Returns the cache as it stands after the request, so the first call on an assigned fixture
    // usually yields unread and a later one the value.
    if (isUnread(cached(row)) || hardReadRequested())
        hardPropertyGet(QString::fromLatin1(row.name));
    return cached(row);
}

QVariant ZqDMXFixtureDevice::gatedGet(const Row& row)
{
    // In LED mode 1 the fixture runs on its own: its levels mean nothing here.
    if (ledModeIsOne()) {
        // Emptying the cache sends no command and makes no report. Once the LED mode is no longer
        // 1, the next getter finds the value unread and asks for it.
        store(row, unreadPropertyValue());
        return cached(row);
    }
    return plainGet(row);
}

QVariant ZqDMXFixtureDevice::getByName(const char* propertyName, bool gated)
{
    const Row* row = findRow(QString::fromLatin1(propertyName));
    // The assertion disappears in release builds and the row is dereferenced right after it, so
    // each name passed by the getters below must be in the table.
    Q_ASSERT(row);
    return gated ? gatedGet(*row) : plainGet(*row);
}

QVariant ZqDMXFixtureDevice::getPropertyValue(const QString& propertyName)
{
    // An unknown name gives an invalid QVariant. Nothing is gated on this path: a level such as
    // fixed_red is read here even in LED mode 1, unlike through its named getter.
    const Row* row = findRow(propertyName);
    return row ? plainGet(*row) : QVariant();
}

void ZqDMXFixtureDevice::setByName(const char* propertyName, const QVariant& value)
{
    const QString name = QString::fromLatin1(propertyName);
    const Row* row = findRow(name);
    Q_ASSERT(row);
    // Setting the cached value again sends nothing. While a write to a real fixture is pending the
    // cache is unread, so repeating the same value sends another command.
    if (value == cached(*row))
        return;
    // An unassigned fixture has nobody to confirm the value, so it is kept directly. An assigned
    // one goes through hardPropertySet with save sector 0.
    if (!isAssigned())
        store(*row, value);
    else
        hardPropertySet(name, value, 0);
    report(name, cached(*row));
    // The channel count follows once the fixture has answered.
    if (row->cache == TemperatureMode || row->cache == ControlModeNumChannels || row->cache == MultiChannelEnabled)
        report(kChannelsPerPixel, unreadPropertyValue());
}

// The names below must match the table exactly. The second argument marks the values that read as
// unread in LED mode 1; the modes, temperatures and start-up values stay readable.
QVariant ZqDMXFixtureDevice::dimmingCurve() { return getByName("curve_type", true); }
QVariant ZqDMXFixtureDevice::temperatureMode() { return getByName("temperature_mode", false); }
QVariant ZqDMXFixtureDevice::umbriskTemperature() { return getByName("umbrisk_temperature", false); }
QVariant ZqDMXFixtureDevice::uiLockTime() { return getByName("ui_unlock_time", true); }
QVariant ZqDMXFixtureDevice::controlModeChannelNum() { return getByName("control_mode_num_channels", true); }
QVariant ZqDMXFixtureDevice::inputMode() { return getByName("input_mode", false); }
QVariant ZqDMXFixtureDevice::ledSpeed() { return getByName("led_speed", true); }
QVariant ZqDMXFixtureDevice::fixedRed() { return getByName("fixed_red", true); }
QVariant ZqDMXFixtureDevice::fixedGreen() { return getByName("fixed_green", true); }
QVariant ZqDMXFixtureDevice::fixedBlue() { return getByName("fixed_blue", true); }
QVariant ZqDMXFixtureDevice::fixedAmber() { return getByName("fixed_amber", true); }
QVariant ZqDMXFixtureDevice::fixedWhite() { return getByName("fixed_white", true); }
QVariant ZqDMXFixtureDevice::multiChannelEnabled() { return getByName("multi_channel_enabled", false); }
QVariant ZqDMXFixtureDevice::isOverTemperature() { return getByName("is_over_temperature", false); }
QVariant ZqDMXFixtureDevice::wasOverTemperature() { return getByName("was_over_temperature", false); }
QVariant ZqDMXFixtureDevice::currentTemperatureCelsius() { return getByName("current_temperature_celsius", false); }
QVariant ZqDMXFixtureDevice::huelockEnabled() { return getByName("huelock_enabled", false); }
QVariant ZqDMXFixtureDevice::startupRed() { return getByName("fixture_startup_red", false); }
QVariant ZqDMXFixtureDevice::startupGreen() { return getByName("fixture_startup_green", false); }
QVariant ZqDMXFixtureDevice::startupBlue() { return getByName("fixture_startup_blue", false); }
QVariant ZqDMXFixtureDevice::startupWarmWhite() { return getByName("fixture_startup_warm_white", false); }
QVariant ZqDMXFixtureDevice::startupCoolWhite() { return getByName("fixture_startup_cool_white", false); }
QVariant ZqDMXFixtureDevice::constantPower() { return getByName("fixture_constant_power", false); }
QVariant ZqDMXFixtureDevice::liveScan() { return getByName("fixture_live_scan", false); }

QVariant ZqDMXFixtureDevice::ledMode()
{
    // LED mode 1 is the one value read without asking: it hides the others.
    if (ledModeIsOne())
        return storedLedMode();
    return getByName("led_mode", false);
}

// These setters do no range checks: the value reaches the cache or the command as it was given.
void ZqDMXFixtureDevice::setDimmingCurve(const QVariant& value) { setByName("curve_type", value); }
void ZqDMXFixtureDevice::setTemperatureMode(const QVariant& value) { setByName("temperature_mode", value); }
void ZqDMXFixtureDevice::setUiLockTime(const QVariant& value) { setByName("ui_unlock_time", value); }
void ZqDMXFixtureDevice::setControlModeChannelNum(const QVariant& value)
{
    setByName("control_mode_num_channels", value);
}
void ZqDMXFixtureDevice::setLedMode(const QVariant& value) { setByName("led_mode", value); }
void ZqDMXFixtureDevice::setInputMode(const QVariant& value) { setByName("input_mode", value); }
void ZqDMXFixtureDevice::setLedSpeed(const QVariant& value) { setByName("led_speed", value); }
void ZqDMXFixtureDevice::setFixedRed(const QVariant& value) { setByName("fixed_red", value); }
void ZqDMXFixtureDevice::setFixedGreen(const QVariant& value) { setByName("fixed_green", value); }
void ZqDMXFixtureDevice::setFixedBlue(const QVariant& value) { setByName("fixed_blue", value); }
void ZqDMXFixtureDevice::setFixedAmber(const QVariant& value) { setByName("fixed_amber", value); }
void ZqDMXFixtureDevice::setFixedWhite(const QVariant& value) { setByName("fixed_white", value); }
void ZqDMXFixtureDevice::setMultiChannelEnabled(const QVariant& value) { setByName("multi_channel_enabled", value); }
void ZqDMXFixtureDevice::setHueLockEnabled(const QVariant& value) { setByName("huelock_enabled", value); }
void ZqDMXFixtureDevice::setStartupRed(const QVariant& value) { setByName("fixture_startup_red", value); }
void ZqDMXFixtureDevice::setStartupGreen(const QVariant& value) { setByName("fixture_startup_green", value); }
void ZqDMXFixtureDevice::setStartupBlue(const QVariant& value) { setByName("fixture_startup_blue", value); }
void ZqDMXFixtureDevice::setStartupWarmWhite(const QVariant& value)
{
    setByName("fixture_startup_warm_white", value);
}
void ZqDMXFixtureDevice::setStartupCoolWhite(const QVariant& value)
{
    setByName("fixture_startup_cool_white", value);
}
void ZqDMXFixtureDevice::setConstantPower(const QVariant& value) { setByName("fixture_constant_power", value); }
void ZqDMXFixtureDevice::setLiveScan(const QVariant& value) { setByName("fixture_live_scan", value); }

QList<unsigned char> ZqDMXFixtureDevice::zqDMXFixtureFillColorBuffer(const ZqColor& color)
{
    // Works from cached values alone and sends no command. An unread bit resolution counts as one
    // byte per channel, like flag 0.
    const int bytesPerChannel = storedBitResolution() == QVariant(1) ? 2 : 1;
    const int controlMode = intOf(d->own[ControlModeNumChannels]);
    const int curve = intOf(d->own[CurveType]);
    switch (controlMode) {
    case 1:
    case 2:
        return ColorUtils::updateBuffer(curve, curve, color, true, 3, bytesPerChannel, ColorUtils::IO_RGB,
                                        ColorUtils::GENERIC_RGB);
    // Also taken while the control mode is unread, since intOf turns that into 0. With flag 1 this
    // asks for 5 channels of 2 bytes each.
    case 0:
        return ColorUtils::updateBuffer(curve, curve, color, true, 5, bytesPerChannel, ColorUtils::IO_RGBAW,
                                        ColorUtils::GENERIC_RGB);
    // An unknown control mode yields an empty list rather than a guessed channel layout.
    default:
        return {};
    }
}

// Empties the caches without reports or commands; the getters ask again when they are next used.
// The serial number is kept, because it identifies the fixture rather than describing its
// settings.
void ZqDMXFixtureDevice::clearProperties()
{
    // Everything the fixture reported may have changed while it was away.
    storeDMXStartAddress(unreadPropertyValue());
    storeBitResolution(unreadPropertyValue());
    storeLedMode(unreadPropertyValue());
    storeFirmwareVersion(unreadPropertyValue());
    d->own.fill(unreadPropertyValue());
}

} // namespace ZqDeviceLib
