/*
 * Keeps a fixture's place on a supply port, the values that shape its DMX footprint and its start
 * address, and turns colours or raw bytes into commands for that port. The state sits in one Impl
 * record. Several public getters send reports or hardware requests as they read, while the stored
 * accessors touch only the record, which subclasses fill as answers arrive. Light data follows one
 * path: a command is made only when supply, port and start address are known, is filled up to the
 * footprint, and is then returned or emitted through fixtureCommand.
 */
#include "fixturedevice.h"

#include "devicelib/fixturepropertynames.h"
#include "devicelib/signalrelay.h"
#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/zqcommand.h"
#include "zqcolor/zqcolor.h"

#include <QtNumeric>

#include <initializer_list>
#include <limits>

namespace ZqDeviceLib {

namespace {

// The bit resolution and firmware names also go into hardware requests, not just reports, so
// sender and receiver must spell them alike.
const QString kPixelCount = QStringLiteral("fixture_pixel_count");
const QString kBitResolution = QStringLiteral("fixture_bit_resolution");
const QString kFootprint = QStringLiteral("fixture_footprint");
const QString kFirmwareVersion = QStringLiteral("fixture_firmware_version");
const QString kLedMode = QStringLiteral("led_mode");

// Argument slot of a light-data command that carries the fixture's DMX address.
constexpr int kAddressSlot = 22;

// Counts from the hardware are unchecked: multiply without overflow and keep
// the result inside int.
qint64 saturatingProduct(std::initializer_list<qint64> factors)
{
    qint64 product = 1;
    for (qint64 factor : factors) {
        if (qMulOverflow(product, factor, &product))
            return (product < 0) == (factor < 0) ? std::numeric_limits<qint64>::max()
                                                  : std::numeric_limits<qint64>::min();
    }
    return product;
}

} // namespace

int FixtureDevice::footprintOf(quint8 bytesPerChannel, const QVariant& channels, const QVariant& pixels,
                               const QVariant& intensity)
{
    // An unread value converts to 0.
    const qint64 perPixel = qint64(channels.toInt()) + qint64(intensity.toInt());
    // One byte per channel, 3 channels, an unread intensity and 50 pixels give 1 x (3 + 0) x 50 =
    // 150. Two bytes and one intensity channel give 2 x 4 x 50 = 400.
    const qint64 bytes = saturatingProduct({bytesPerChannel, perPixel, pixels.toInt()});
    // Clamped before the cast, which would otherwise drop the high bits: 255 x 3 x 10,000,000 is
    // 7,650,000,000 and comes out as 2147483647.
    return int(qBound(qint64(std::numeric_limits<int>::min()), bytes, qint64(std::numeric_limits<int>::max())));
}

int FixtureDevice::bitResolutionByte(const QVariant& value)
{
    // A count of bits becomes the flag first: 8 is 8-bit, any other count 16-bit.
    const int v = value.toInt();
    // Values below 2 are already flags and pass through. So 0 and 8 both end as byte 1, while 1
    // and 16 both end as byte 0.
    const int flag = v < 2 ? v : (v == 8 ? 0 : 1);
    return flag == 0 ? 1 : 0;
}

// A new fixture counts as one pixel of three one-byte channels, yet its footprint stays unread
// until something computes or stores it.
struct FixtureDevice::Impl
{
    QVariant pixelCount = 1;
    QVariant intensityChannels = unreadPropertyValue();
    FixtureType type = TypeNotSet;
    quint32 dorvUID = NoDorv;
    quint8 portIndex = NoPort;
    QVariant channelsPerPixel = 3;
    QVariant bitResolution = unreadPropertyValue();
    quint8 bytesPerChannel = 1;
    QVariant footprint = unreadPropertyValue();
    QVariant firmwareVersion = unreadPropertyValue();
    QVariant ledMode = unreadPropertyValue();
    QVariant dmxStartAddress = unreadPropertyValue();
};

FixtureDevice::FixtureDevice(QObject* parent) : Device(parent), d(new Impl)
{
    // Queued connections can carry the enum and the command only once their types are registered
    // with Qt.
    qRegisterMetaType<FixtureDevice::FixtureType>("FixtureDevice::FixtureType");
    ZqCommand::registerMetaType();

    setObjectName(QStringLiteral("FixtureDevice UID[%1]").arg(uid()));
    setName(QStringLiteral("Fixture UID[%1]").arg(uid()));
    SignalRelay::relay(this, parent, {SignalRelay::readFixtureNodeCount(), SignalRelay::fixtureCommand()});
}

FixtureDevice::~FixtureDevice() = default;

void FixtureDevice::setFixtureType(FixtureType type) { d->type = type; }
FixtureDevice::FixtureType FixtureDevice::type() const { return d->type; }

void FixtureDevice::setDorvUID(quint32 dorvUID)
{
    if (dorvUID == d->dorvUID)
        return;
    d->dorvUID = dorvUID;
    // Sent under Category::Fixture whatever rtti() says, unlike report(), which uses the fixture's
    // own category.
    emit devicePropertyValue(Category::Fixture, uid(), QStringLiteral("fixture_dorv"), QVariant::fromValue(dorvUID));
}

quint32 FixtureDevice::dorvUID() const { return d->dorvUID; }

void FixtureDevice::setPortIndex(quint8 portIndex)
{
    if (portIndex == d->portIndex)
        return;
    d->portIndex = portIndex;
    emit devicePropertyValue(Category::Fixture, uid(), QStringLiteral("fixture_port_index"),
                             QVariant::fromValue(quint32(portIndex)));
}

quint8 FixtureDevice::portIndex() const { return d->portIndex; }

bool FixtureDevice::isAssigned() const
{
    // Half an assignment does not count: a supply without a port, or the reverse, still leaves the
    // fixture unassigned.
    return d->dorvUID != NoDorv && d->portIndex != NoPort;
}

QVariant FixtureDevice::numChannelsPerPixel()
{
    // Reading is also an announcement: each call reports the value again, even when nothing has
    // changed.
    reportTwice(kChannelsPerPixel, d->channelsPerPixel);
    return d->channelsPerPixel;
}

void FixtureDevice::setNumChannelsPerPixel(const QVariant& channels)
{
    d->channelsPerPixel = channels;
    // The footprint depends on the channel count, so it is recomputed and reported at once. This
    // call is virtual, so a subclass may apply its own rule.
    updateFootPrint();
}

QVariant FixtureDevice::pixelCount()
{
    reportTwice(kPixelCount, d->pixelCount);
    return d->pixelCount;
}

void FixtureDevice::setPixelCount(const QVariant& count)
{
    // The new count is reported before it is stored, so a slot that runs at once and reads the
    // fixture still finds the old one. The count is stored directly, whether the fixture is
    // assigned or not.
    reportTwice(kPixelCount, count);
    d->pixelCount = count;
    // Unlike updateFootPrint, an unread count is taken as 0 here.
    d->footprint = footprintOf(d->bytesPerChannel, d->channelsPerPixel, d->pixelCount, d->intensityChannels);
    reportTwice(kFootprint, d->footprint);
}

QVariant FixtureDevice::footprint()
{
    reportForSupply(kFootprint, d->footprint);
    return d->footprint;
}

void FixtureDevice::updateFootPrint()
{
    // Without channels or pixels the product would be a misleading number, so the footprint
    // becomes unread. An unread intensity does not block the result; it just adds 0 channels.
    if (isUnread(d->channelsPerPixel) || isUnread(d->pixelCount))
        d->footprint = unreadPropertyValue();
    else
        d->footprint = footprintOf(d->bytesPerChannel, d->channelsPerPixel, d->pixelCount, d->intensityChannels);
    reportTwice(kFootprint, d->footprint);
}

// Hook that setBitResolution calls before it sends a new resolution, since that may change the
// footprint. The base keeps its footprint as it is.
void FixtureDevice::setFootprintUnknown() {}

QVariant FixtureDevice::getFirmwareVersion()
{
    // The request is made only when nothing is stored or a hard read is wanted. The caller gets
    // what the store holds afterwards, which can still be unread.
    if (isUnread(d->firmwareVersion) || hardReadRequested())
        hardPropertyGet(kFirmwareVersion);
    return d->firmwareVersion;
}

QVariant FixtureDevice::bitResolution()
{
    // In LED mode 1 the resolution has no meaning to report, so any stored one is dropped and the
    // hardware is not asked.
    if (ledModeIsOne())
        d->bitResolution = unreadPropertyValue();
    else if (isUnread(d->bitResolution) || hardReadRequested())
        hardPropertyGet(kBitResolution);
    // A hybrid string is its own supply: the supply's view needs the value too.
    if (rtti() == Category::Hybrid)
        reportForSupply(kBitResolution, d->bitResolution);
    return d->bitResolution;
}

void FixtureDevice::setBitResolution(const QVariant& value)
{
    // 0 and 1 are the flag itself; otherwise a bit count: 8, or anything else for 16.
    QVariant flag = value;
    // Settles on one form so the comparison below works: 8 becomes 0 and 16 becomes 1, so setting
    // 16 on a fixture that holds flag 1 changes nothing. An unread value passes through, or
    // toInt() would turn it into the 8-bit flag.
    if (!isUnread(value))
        flag = value.toInt() < 2 ? value.toInt() : (value.toInt() == 8 ? 0 : 1);
    if (flag == d->bitResolution)
        return;
    if (!isAssigned()) {
        d->bitResolution = flag;
    } else {
        // The stored value changes when the hardware answers.
        setFootprintUnknown();
        hardPropertySet(kBitResolution, flag, 0);
        if (rtti() == Category::Hybrid)
            hardPropertyGet(kBitResolution);
    }
    // For an assigned fixture this is the stored value, not the requested flag, so listeners are
    // not told of a change the hardware has yet to confirm.
    report(kBitResolution, d->bitResolution);
}

QVariant FixtureDevice::dmx() const { return d->dmxStartAddress; }

QVariant FixtureDevice::firstPixelDMXOffset()
{
    // A proxy does not ask again on a hard read; it asks only while its address is unread.
    if (ledModeIsOne())
        d->dmxStartAddress = unreadPropertyValue();
    else if (isUnread(d->dmxStartAddress) || (hardReadRequested() && !isProxy()))
        hardPropertyGet(kDmxOffset);
    if (rtti() == Category::Hybrid)
        reportForSupply(kDmxOffset, d->dmxStartAddress);
    return d->dmxStartAddress;
}

void FixtureDevice::setFirstPixelDMXOffset(const QVariant& offset)
{
    // A proxy reports the address again, so the application sees it take.
    if (offset == d->dmxStartAddress && !isProxy())
        return;
    // Unassigned, the fixture has no supply to ask, so the offset is simply kept. Assigned, it
    // goes out as a request and the stored address waits for the answer.
    if (!isAssigned()) {
        d->dmxStartAddress = offset;
    } else {
        hardPropertySet(kDmxOffset, offset, 0);
        if (rtti() == Category::Hybrid)
            hardPropertyGet(kDmxOffset);
    }
    report(kDmxOffset, d->dmxStartAddress);
}

QList<unsigned char> FixtureDevice::zqDMXFixtureFillColorBuffer(const ZqColor&)
{
    return {};
}

void FixtureDevice::setDiscovered(bool discovered)
{
    Device::setDiscovered(discovered);
    if (discovered) {
        // A fixture in LED mode 1 held no real values: forget them and read
        // the mode again.
        if (ledModeIsOne())
            clearProperties();
        // Has to follow the mode test, which would never see mode 1 once the mode is unread.
        d->ledMode = unreadPropertyValue();
    } else if (ledModeIsOne()) {
        report(kLedMode, d->ledMode);
    }
}

void FixtureDevice::assignToPort(quint32 dorvUID, quint8 portIndex)
{
    // Moving a fixture takes a disconnectFromPort first; a second assignment is only logged and
    // the old place stays.
    if (isAssigned()) {
        logLine(LOG_WARNING, QStringLiteral("Already assigned to to Dorv [%1] Port [%2].")
                                 .arg(d->dorvUID)
                                 .arg(d->portIndex));
        return;
    }
    logLine(LOG_FINER_TRACE, QStringLiteral("Assigning to Dorv [%1] Port [%2].").arg(dorvUID).arg(portIndex));
    // Supply and port are stored before the signal goes out, so a slot that asks the fixture
    // already finds its new place.
    setDorvUID(dorvUID);
    setPortIndex(portIndex);
    emit assignFixtureToPort(dorvUID, portIndex, uid(), name());
}

void FixtureDevice::disconnectFromPort()
{
    if (!isAssigned()) {
        logLine(LOG_WARNING, QStringLiteral("Already disconnected."));
    } else {
        logLine(LOG_FINER_TRACE, QStringLiteral("Disconnecting from Dorv [%1] Port [%2].")
                                     .arg(d->dorvUID)
                                     .arg(d->portIndex));
        // Emitted while the old supply and port are still stored, because listeners need them to
        // find the entry to remove.
        emit disconnectProxyFixture(d->dorvUID, d->portIndex, uid());
    }
    // Runs for the unassigned case too, which clears a supply or port that was set without the
    // other.
    setDorvUID(NoDorv);
    setPortIndex(NoPort);
}

ZqCommand* FixtureDevice::newLightDataCommand() const
{
    // Without a place there is nowhere to send, and without a start address slot 22 would hold no
    // usable value.
    if (!isAssigned() || isUnread(d->dmxStartAddress))
        return nullptr;
    auto* cmd = new ZqCommand;
    cmd->setCommand(ASYNCCMD::SendZqDMX);
    cmd->arguments()[kAddressSlot] = d->dmxStartAddress;
    return cmd;
}

// An unread footprint gives 3, one RGB pixel. A footprint of 600 is cut to 512, and a negative one
// becomes 0.
int FixtureDevice::lightByteCount() const
{
    // The footprint comes from the hardware: one command never carries more
    // than a universe.
    if (isUnread(d->footprint))
        return 3;
    return qBound(0, d->footprint.toInt(), MaxLightBytes);
}

ZqCommand* FixtureDevice::lightDataCommandOf(const QVector<quint8>& bytes, int count) const
{
    // One vector serves every fixture of a port: too short for this one means
    // no command rather than a read past its end.
    if (bytes.size() < count)
        return nullptr;
    // Made only after the length check, so the early return above has no command to free.
    ZqCommand* cmd = newLightDataCommand();
    if (!cmd)
        return nullptr;
    QVector<QVariant>& misc = cmd->miscData();
    misc.reserve(count);
    for (int i = 0; i < count; ++i)
        misc.append(int(bytes.at(i)));
    return cmd;
}

ZqCommand* FixtureDevice::createLightDataCommand(const QVector<quint8>& bytes)
{
    return lightDataCommandOf(bytes, lightByteCount());
}

ZqCommand* FixtureDevice::createColorDataCommand(const QList<QColor>& colors, bool)
{
    ZqCommand* cmd = newLightDataCommand();
    if (!cmd)
        return nullptr;

    const int count = lightByteCount();
    const int pixels = d->pixelCount.toInt();
    // The fixture's own colour layout is used only for these two types and only with a known
    // footprint; otherwise each pixel is plain red, green, blue.
    const bool fixtureFill = (d->type == TypeZqDMX || d->type == TypeHybridString) && !isUnread(d->footprint);

    QList<unsigned char> bytes;
    if (!colors.isEmpty()) {
        // The pixel count is the hardware's word: stop as soon as the command
        // is full. Every pixel gives at least one byte, so count pixels suffice.
        for (int p = 0; p < pixels && p < count && bytes.size() < count; ++p) {
            // With two colours and three pixels the order is first, second, first. The last pixel
            // may overshoot: a count of 4 collects 6 bytes, and the copy below takes only the
            // first 4.
            const QColor& color = colors.at(p % colors.size());
            if (fixtureFill) {
                bytes.append(zqDMXFixtureFillColorBuffer(ZqColor(color)));
            } else {
                bytes.append(static_cast<unsigned char>(color.red()));
                bytes.append(static_cast<unsigned char>(color.green()));
                bytes.append(static_cast<unsigned char>(color.blue()));
            }
        }
    }

    // A driver-chip string goes through the copy even with no pixels, which then logs the
    // shortfall. Other types with no pixels send a command without misc data.
    if (pixels >= 1 || d->type == TypeDravicString) {
        QVector<QVariant>& misc = cmd->miscData();
        misc.reserve(count);
        // Missing bytes are logged, not padded, so the misc data can be shorter than the
        // footprint.
        for (int j = 0; j < count; ++j) {
            if (j < bytes.size())
                misc.append(int(bytes.at(j)));
            else
                logLine(LOG_FINER_TRACE,
                        QStringLiteral("********* node buffer size is smaller than the footprint !!! **\n\n"));
        }
    }
    return cmd;
}

void FixtureDevice::setFixtureChannelData(const QVector<quint8>& bytes)
{
    // The footprint as it stands (an unread one is 0), within a universe.
    const int count = qBound(0, d->footprint.toInt(), MaxLightBytes);
    // An unread footprint gives a count of 0, so an assigned fixture still sends a command, with
    // no channel bytes. The command leaves with the signal and is not kept here.
    if (ZqCommand* cmd = lightDataCommandOf(bytes, count))
        emit fixtureCommand(d->dorvUID, d->portIndex, uid(), cmd);
}

QVariant FixtureDevice::storedPixelCount() const { return d->pixelCount; }
QVariant FixtureDevice::storedChannelsPerPixel() const { return d->channelsPerPixel; }
QVariant FixtureDevice::storedBitResolution() const { return d->bitResolution; }
QVariant FixtureDevice::storedFootprint() const { return d->footprint; }
QVariant FixtureDevice::storedFirmwareVersion() const { return d->firmwareVersion; }
void FixtureDevice::storeBitResolution(const QVariant& value) { d->bitResolution = value; }
void FixtureDevice::storeFootprint(const QVariant& value) { d->footprint = value; }
void FixtureDevice::storeFirmwareVersion(const QVariant& value) { d->firmwareVersion = value; }
void FixtureDevice::storeDMXStartAddress(const QVariant& value) { d->dmxStartAddress = value; }
// Unlike setPixelCount this neither reports nor recomputes the footprint; a subclass that needs
// them to agree calls updateFootPrint afterwards.
void FixtureDevice::storePixelCount(const QVariant& value) { d->pixelCount = value; }
quint8 FixtureDevice::bytesPerChannel() const { return d->bytesPerChannel; }
// The footprint is not recomputed here either, though this is one of its factors.
void FixtureDevice::setBytesPerChannel(quint8 bytes) { d->bytesPerChannel = bytes; }
QVariant FixtureDevice::intensityChannels() const { return d->intensityChannels; }
void FixtureDevice::setIntensityChannels(const QVariant& channels) { d->intensityChannels = channels; }
QVariant FixtureDevice::storedLedMode() const { return d->ledMode; }
void FixtureDevice::storeLedMode(const QVariant& mode) { d->ledMode = mode; }
void FixtureDevice::storeChannelsPerPixel(const QVariant& channels) { d->channelsPerPixel = channels; }

bool FixtureDevice::ledModeIsOne() const
{
    // An unread mode counts as not being mode 1, so values are read normally until the mode is
    // known.
    return !isUnread(d->ledMode) && d->ledMode.toInt() == 1;
}

void FixtureDevice::report(const QString& name, const QVariant& value)
{
    emit devicePropertyValue(rtti(), uid(), name, value);
}

void FixtureDevice::reportTwice(const QString& name, const QVariant& value)
{
    report(name, value);
    reportForSupply(name, value);
}

void FixtureDevice::reportForSupply(const QString& name, const QVariant& value)
{
    // The supply's uid takes the place of the fixture's own, but the category stays the fixture's.
    // On an unassigned fixture that uid is NoDorv.
    emit devicePropertyValue(rtti(), d->dorvUID, name, value);
}

} // namespace ZqDeviceLib
