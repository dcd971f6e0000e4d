#include "port.h"

#include "devicelib/signalrelay.h"
#include "devicelib/zqcommand.h"
#include "devicelib/zqdmxfixturedevice.h"
#include "zqcolor/zqcolor.h"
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
        args[kSlotBlindValue] = ZqDMXFixtureDevice::bitResolutionByte(args.at(kSlotBlindValue));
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
