#include "port.h"

#include "devicelib/fixturepropertynames.h"
#include "devicelib/hybridstring.h"
#include "devicelib/producttypeutilities.h"
#include "devicelib/signalrelay.h"
#include "devicelib/zqcommand.h"
#include "devicelib/zqdmxfixturedevice.h"
#include "zqcolor/zqcolor.h"
#include "zqdmx/zqdmx_dvdorvprogrampacket.h"
#include "zqdmx/zqdmx_lightdata.h"

#include <cstring>

namespace ZqDeviceLib {

namespace {

// Argument slots of the commands a port builds.
constexpr int kSlotDorv = 0;
constexpr int kSlotPort = 1;
constexpr int kSlotUniverse = 4;
constexpr int kSlotFlag = 5;
constexpr int kSlotQueueDorv = 4; // queue commands carry the supply uid where light data has the universe
constexpr int kSlotAddress = 22; // light data: the fixture's DMX address
constexpr int kSlotAfterPending = 22; // clear and reset
// A blind EEPROM write: the value, the range and the save sector.
constexpr int kSlotBlindValue = 7;
constexpr int kSlotBlindFirst = 9;
constexpr int kSlotBlindPosition = 10;
constexpr int kSlotBlindLast = 11;
constexpr int kSlotBlindSaveSector = 13;
// A blind write: who it is for and how it is addressed.
constexpr int kSlotBlindDorv = 4;
constexpr int kSlotBlindAccessPath = 5;
constexpr int kSlotBlindName = 6;
constexpr int kSlotBlindSerial = 8;
constexpr int kSlotBlindCode = 12;
constexpr int kSlotBlindReport = 21;
// A highlight: the serial number, its byte masks and three channel levels.
constexpr int kSlotHighlightSerial = 14;
constexpr int kSlotHighlightMask = 15;
constexpr int kSlotHighlightLevel = 19;
// The code a hybrid string's DMX offset goes under, on a trim supply.
constexpr quint32 kTrimDmxOffsetCode = 17;
constexpr int kDvProgramValues = 7;

const QString kInvalid = QStringLiteral("invalid");

bool isInvalidMark(const QVariant& value)
{
    return value.typeId() == QMetaType::QString && value.toString() == kInvalid;
}

// A merge without padding never sends fewer channels than this.
constexpr int kMinimumMergeLastChannel = 24;

} // namespace

struct Port::Impl
{
    bool inAdvancedMode = false;
    QObject* supply = nullptr;
    QList<quint32> fixtureUIDs;
    QList<quint32> dravicUIDs;
    QVector<quint8> buffer;
    quint32 dorvUID = 0;
    PortType portType = PortTypeNotSet;
    quint8 index = 0;
    bool fullBufferSend = false;

    // Copies a light-data command's bytes to the buffer from its address on,
    // skipping channels below lowest and stopping past highest or the end.
    void writeLightBytes(const ZqCommand& cmd, int lowest, int highest)
    {
        const int first = int(cmd.arguments().at(kSlotAddress).toUInt() & 0xFFFF);
        const int last = qMin(highest, int(buffer.size()) - 1);
        const QVector<QVariant>& bytes = cmd.miscData();
        for (int i = 0; i < bytes.size(); ++i) {
            const int channel = first + i;
            if (channel > last)
                break;
            // Indexed, not through a raw pointer: a shortened buffer keeps its
            // capacity, so only the index check would see a stray write.
            if (channel >= lowest)
                buffer[channel] = quint8(bytes.at(i).toUInt() & 0xFF);
        }
    }
};

Port::Port(QObject* parent, quint32 dorvUID, quint8 index) : QObject(parent), d(new Impl)
{
    registerLogMetaTypes();
    ZqCommand::registerMetaType();
    qRegisterMetaType<FixtureDevice::FixtureType>("FixtureDevice::FixtureType");

    d->supply = parent;
    d->dorvUID = dorvUID;
    d->index = index;
    setObjectName(QStringLiteral("Port[Dorv:%1 Index:%2]").arg(dorvUID).arg(index));
    if (parent) {
        SignalRelay::relay(this, parent, {SignalRelay::log()});
        connect(this, SIGNAL(sendPortCommand(quint8,ZqCommand*)), parent,
                SLOT(receivePortCommand(quint8,ZqCommand*)));
        SignalRelay::relay(this, parent, {SignalRelay::assignedFixtureToPort(),
                                          SignalRelay::assignedFixtureToPortWithType(),
                                          SignalRelay::disconnectedFixtureFromPort(),
                                          SignalRelay::destroyedFixture()});
    }
    resetBuffer();
}

Port::~Port() = default;

quint32 Port::dorvUID() const { return d->dorvUID; }
quint8 Port::index() const { return d->index; }
void Port::setPortType(PortType type) { d->portType = type; }
Port::PortType Port::portType() const { return d->portType; }
void Port::setFullBufferSend(bool on) { d->fullBufferSend = on; }
bool Port::fullBufferSend() const { return d->fullBufferSend; }
void Port::setInAdvancedMode(bool on) { d->inAdvancedMode = on; }
bool Port::isInAdvancedMode() const { return d->inAdvancedMode; }
QList<quint32> Port::fixtureUIDList() const { return d->fixtureUIDs; }
QList<quint32> Port::dravicFixtureUIDList() const { return d->dravicUIDs; }
QVector<quint8> Port::dmxBuffer() const { return d->buffer; }

void Port::resetBuffer()
{
    d->buffer.resize(UniverseSize);
    d->buffer.fill(0);
}

void Port::clearChannelData()
{
    resetBuffer();
}

void Port::setChannelData(quint16 channel, quint8 value)
{
    if (channel >= UniverseSize || channel >= d->buffer.size())
        return;
    d->buffer[channel] = value;
}

void Port::setChannelData(quint8 index, quint16 value)
{
    const int at = 2 * int(index);
    if (at + 1 >= d->buffer.size())
        return;
    d->buffer[at] = quint8(value >> 8);
    d->buffer[at + 1] = quint8(value & 0xFF);
}

void Port::setDMXBuffer(const QVector<quint8>& buffer, bool flag, bool send, quint32 universe)
{
    // Never more than a universe, whatever the caller hands over; a longer
    // frame restores a buffer that a merge has shortened.
    const int count = qMin<int>(buffer.size(), UniverseSize);
    if (d->buffer.size() < count)
        d->buffer.resize(count); // new bytes are zero
    if (count > 0)
        std::memmove(d->buffer.data(), buffer.constData(), size_t(count));
    if (send)
        sendBuffer(flag, universe);
}

void Port::sendBuffer(bool flag, quint32 universe)
{
    auto* cmd = new ZqCommand;
    cmd->setCommand(ASYNCCMD::SendZqDMX);
    QVector<QVariant>& args = cmd->arguments();
    args[kSlotDorv] = d->dorvUID;
    args[kSlotPort] = int(d->index);
    args[kSlotUniverse] = universe;
    args[kSlotFlag] = flag;
    cmd->setZqDMXPacket(createLightPacket());
    emit sendPortCommand(d->index, cmd);
}

ZqDMX_LightData* Port::createLightPacket() const
{
    auto* packet = new ZqDMX_LightData;
    packet->setLightData(d->buffer, quint16(d->buffer.size()));
    return packet;
}

void Port::fillBufferWithDataLight(const ZqColor& color, int startDMX, int endDMX, bool)
{
    resetBuffer();
    const quint8 components[3] = {quint8(color.red8()), quint8(color.green8()), quint8(color.blue8())};
    const int first = qMax(startDMX, 0);
    const int end = qMin(endDMX, UniverseSize);
    // The channel number picks the component, so a range may open on green or blue.
    for (int channel = first; channel < end; ++channel)
        d->buffer[channel] = components[channel % 3];
    sendBuffer(true, 0);
}

void Port::mergeLightDataCommands(const QList<ZqCommand*>& cmdList, int startDMX, int endDMX, bool padWithBlack,
                                  quint32 universe)
{
    // The last channel stays inside the universe: an end of 512 (the whole
    // universe) must not let a fixture write past the buffer.
    int last;
    if (padWithBlack) {
        resetBuffer();
        last = qMin(endDMX, UniverseSize - 1);
    } else {
        last = qMin(qMax(endDMX, kMinimumMergeLastChannel), UniverseSize - 1);
        d->buffer.resize(last + 1);
        d->buffer.fill(0);
    }
    for (ZqCommand* cmd : cmdList) {
        if (cmd && cmd->command() == ASYNCCMD::SendZqDMX)
            d->writeLightBytes(*cmd, startDMX, last);
    }
    sendBuffer(true, universe);
}

void Port::handleFixtureCommand(quint32 fixtureUID, ZqCommand* cmd)
{
    if (!cmd)
        return;
    if (!d->fixtureUIDs.contains(fixtureUID)) {
        delete cmd;
        return;
    }
    logLine(LOG_FINEST_TRACE,
            QStringLiteral("Command %1 received from fixture [%2].").arg(int(cmd->command())).arg(fixtureUID));
    cmd->arguments()[kSlotPort] = int(d->index);
    if (cmd->command() == ASYNCCMD::SendZqDMX) {
        // The buffer keeps the fixture's bytes, so the frame carries every
        // other fixture's last values too.
        d->writeLightBytes(*cmd, 0, UniverseSize - 1);
        cmd->setZqDMXPacket(createLightPacket());
    }
    emit sendPortCommand(d->index, cmd);
}

void Port::assignFixture(Device::Category, quint32 fixtureUID, const QString& name, FixtureDevice::FixtureType type)
{
    if (d->fixtureUIDs.contains(fixtureUID))
        return;
    d->fixtureUIDs.append(fixtureUID);
    emit assignedFixtureToPort(d->dorvUID, d->index, fixtureUID, name);
    emit assignedFixtureToPort(d->dorvUID, d->index, fixtureUID, name, type);
    logLine(LOG_FINE_TRACE, QStringLiteral("Assigned fixture[%1].").arg(fixtureUID));
}

void Port::dravicStringFound(quint32 fixtureUID)
{
    if (!d->dravicUIDs.contains(fixtureUID))
        d->dravicUIDs.append(fixtureUID);
}

void Port::disconnectProxyFixture(quint32 fixtureUID)
{
    if (!d->fixtureUIDs.removeOne(fixtureUID))
        return;
    emit disconnectedFixtureFromPort(d->dorvUID, d->index, fixtureUID);
    logLine(LOG_FINE_TRACE, QStringLiteral("Disconnected fixture[%1].").arg(fixtureUID));
}

void Port::destroyProxyFixture(quint32 fixtureUID)
{
    d->fixtureUIDs.removeOne(fixtureUID);
    // Reported whether or not the fixture was listed: the fixture is gone either way.
    emit destroyedFixture(d->dorvUID, d->index, fixtureUID);
    logLine(LOG_FINE_TRACE, QStringLiteral("Removed destroyed fixture[%1].").arg(fixtureUID));
}

void Port::setBlindSetZqDMXCommandArguements(const QString& propertyName, ZqCommand* cmd)
{
    if (!cmd)
        return;
    QVector<QVariant>& args = cmd->arguments();
    ZqDMXFixtureDevice::EepromRange range;
    if (!ZqDMXFixtureDevice::blindSetRange(propertyName, &range)) {
        args[kSlotBlindFirst] = QStringLiteral("invalid");
        return;
    }
    args[kSlotBlindFirst] = int(range.first);
    args[kSlotBlindPosition] = int(range.first);
    args[kSlotBlindLast] = int(range.last);
    args[kSlotBlindSaveSector] = 0;
    // The fixture stores 8-bit as 1 and 16-bit as 0, as a direct write sends it.
    if (propertyName == QLatin1String("fixture_bit_resolution"))
        args[kSlotBlindValue] = FixtureDevice::bitResolutionByte(args.at(kSlotBlindValue));
}

void Port::setBlindSetVXTYPECommandArguements(const QString& propertyName, ZqCommand* cmd)
{
    if (!cmd)
        return;
    QVector<QVariant>& args = cmd->arguments();
    quint32 code = 0;
    if (!HybridString::writeCode(propertyName, &code)) {
        args[kSlotBlindCode] = kInvalid;
        return;
    }
    // A trim supply takes the address as the string's own offset.
    if (propertyName == kDmxOffset && supplyIsTrimDevice())
        code = kTrimDmxOffsetCode;
    args[kSlotBlindCode] = int(code);
    // The string takes 8-bit as 1 and 16-bit as 0, as a direct write sends it.
    if (propertyName == QLatin1String("fixture_bit_resolution"))
        args[kSlotBlindValue] = FixtureDevice::bitResolutionByte(args.at(kSlotBlindValue));
}

bool Port::supplyIsTrimDevice() const
{
    const auto* supply = qobject_cast<const Device*>(d->supply);
    return supply && ProductTypeUtilities::isTrimDevice(supply->productType());
}

void Port::highlightSerialNumber(quint64 sn, bool byte1Mask, bool byte2Mask, bool byte3Mask, bool byte4Mask,
                                 quint8 ch1DMX, quint8 ch2DMX, quint8 ch3DMX, quint32 universe)
{
    logLine(LOG_FINEST_TRACE, QStringLiteral("highlighting SN %1.").arg(sn, 0, 16));
    auto* cmd = new ZqCommand;
    cmd->setCommand(ASYNCCMD::HighlightSerialNumber);
    QVector<QVariant>& args = cmd->arguments();
    args[kSlotPort] = int(d->index);
    args[kSlotHighlightSerial] = sn;
    const bool masks[4] = {byte1Mask, byte2Mask, byte3Mask, byte4Mask};
    for (int i = 0; i < 4; ++i)
        args[kSlotHighlightMask + i] = masks[i];
    const quint8 levels[3] = {ch1DMX, ch2DMX, ch3DMX};
    for (int i = 0; i < 3; ++i)
        args[kSlotHighlightLevel + i] = int(levels[i]);
    args[kSlotUniverse] = universe;
    emit sendPortCommand(d->index, cmd);
}

ZqCommand* Port::newBlindWrite(quint8 accessPath, quint64 sn, const QString& propertyName,
                               const QVariant& value) const
{
    auto* cmd = new ZqCommand;
    cmd->setCommand(ASYNCCMD::FixturePropertySet);
    QVector<QVariant>& args = cmd->arguments();
    args[kSlotBlindDorv] = d->dorvUID;
    args[kSlotPort] = int(d->index);
    args[kSlotBlindAccessPath] = int(accessPath);
    args[kSlotBlindName] = propertyName;
    args[kSlotBlindValue] = value;
    args[kSlotBlindSerial] = sn;
    return cmd;
}

void Port::blindFixtureAddressBySN(quint8 accessPath, quint64 sn, quint16 dmxAddress)
{
    ZqCommand* cmd = newBlindWrite(accessPath, sn, kDmxOffset, int(dmxAddress));
    // Both tables know the address: it can always be written blind.
    if (accessPath == AccessByEeprom)
        setBlindSetZqDMXCommandArguements(kDmxOffset, cmd);
    else if (accessPath == AccessByPropertyCode)
        setBlindSetVXTYPECommandArguements(kDmxOffset, cmd);
    emit sendPortCommand(d->index, cmd);
}

void Port::blindSetFixtureProperty(quint8 accessPath, quint64 sn, const QString& propertyName,
                                   const QVariant& value)
{
    ZqCommand* cmd = newBlindWrite(accessPath, sn, propertyName, value);
    // The supply reports the written value back as the proxy's property.
    cmd->arguments()[kSlotBlindReport] = true;
    int markSlot = -1;
    if (accessPath == AccessByEeprom) {
        setBlindSetZqDMXCommandArguements(propertyName, cmd);
        markSlot = kSlotBlindFirst;
    } else if (accessPath == AccessByPropertyCode) {
        setBlindSetVXTYPECommandArguements(propertyName, cmd);
        markSlot = kSlotBlindCode;
    }
    if (markSlot >= 0 && isInvalidMark(cmd->arguments().at(markSlot))) {
        delete cmd;
        return;
    }
    emit sendPortCommand(d->index, cmd);
}

void Port::dorv60DvProgram(const QList<quint8>& values)
{
    if (values.size() < kDvProgramValues) {
        logLine(LOG_WARNING, QStringLiteral("dorv60DvProgram(): %1 values given, %2 needed; nothing sent.")
                                 .arg(values.size())
                                 .arg(kDvProgramValues));
        return;
    }
    auto* packet = new ZqDMX_DvDorvProgramPacket;
    packet->setNodeCount(0, values.at(0));
    packet->setNodeCount(1, values.at(1));
    packet->setBaseLight(values.at(2));
    packet->setSameAddress(values.at(3) != 0);
    packet->setRGB(values.at(4), values.at(5), values.at(6));

    auto* cmd = new ZqCommand;
    cmd->setCommand(ASYNCCMD::DvDorvProgram);
    cmd->arguments()[kSlotDorv] = d->dorvUID;
    cmd->arguments()[kSlotPort] = int(d->index);
    cmd->setZqDMXPacket(packet);
    emit sendPortCommand(d->index, cmd);
}

void Port::clearQueue()
{
    auto* cmd = new ZqCommand;
    cmd->setCommand(ASYNCCMD::ClearQueue);
    cmd->arguments()[kSlotQueueDorv] = d->dorvUID;
    cmd->arguments()[kSlotPort] = int(d->index);
    emit sendPortCommand(d->index, cmd);
}

void Port::clearQueueAndReset(bool afterPending)
{
    auto* cmd = new ZqCommand;
    cmd->setCommand(ASYNCCMD::ClearQueueAndReset);
    cmd->arguments()[kSlotQueueDorv] = d->dorvUID;
    cmd->arguments()[kSlotPort] = int(d->index);
    cmd->arguments()[kSlotAfterPending] = afterPending;
    emit sendPortCommand(d->index, cmd);
}

void Port::test()
{
    logLine(LOG_FINEST_TRACE, QStringLiteral("test()"));
}

void Port::logLine(eLogPriority priority, const QString& text)
{
    emit log(priority, LOG_TYPE_DEVICELIB, objectName(), text);
}

} // namespace ZqDeviceLib
