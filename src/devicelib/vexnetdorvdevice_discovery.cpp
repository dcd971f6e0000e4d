// The Ethernet supply's ports and fixtures: port and fixture discovery, the
// EEPROM and property-code answers for fixture reads, and the two hooks its
// queued work passes on the way to the driver.
#include "vexnetdorvdevice.h"

#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/vexnetdriverthread.h"
#include "zqcommon/enumcheck.h"

namespace ZqDeviceLib {

namespace {

// Positions in a command's argument list. The list gets its full length when the command is made,
// so reading an unfilled slot gives an empty QVariant; a new position must stay below
// ZqCommand::ArgumentCount.
constexpr int kSlotName = 6;
constexpr int kSlotValue = 7;
constexpr int kSlotSerial = 8;
constexpr int kSlotNextAddress = 10;
constexpr int kSlotLastAddress = 11;
constexpr int kSlotCode = 12;
constexpr int kSlotNoReset = 21;

// Pads to eight hexadecimal digits for the log: 0x1A2B becomes 00001A2B. A longer number is not
// cut.
QString serialText(quint64 sn)
{
    return QString::number(sn, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

// Serial numbers are held in 64 bits, while the signals and replies here use the low 32:
// 0x100000005 becomes 5.
quint32 low32(const QVariant& value) { return quint32(value.toULongLong() & 0xFFFFFFFFu); }

} // namespace

// ---------------------------------------------------------------------- ports

void VexNETDorvDevice::discoverPorts()
{
    // An unread version converts to 0. With a driver set, the call then ends without a port, and
    // discovery has to be called again once the version is known.
    const int version = m_vexnetVersion.toInt();
    if (driverThread() && version == 2) {
        if (deviceCommandQueueFull())
            return;
        logLine(LOG_FINE_TRACE, QStringLiteral("Discovering ports..."));
        appendDeviceCommand(newCommand(ASYNCCMD::DiscoverPorts));
        return;
    }
    // Not read yet: the supply cannot say how many ports it has.
    if (driverThread() && version != 1)
        return;
    // The first protocol, and a supply without a driver, have one port.
    if (portCount() == 0)
        addPort(Port::PortTypeDmx, 0);
}

// If one port exists and the answer names four, indexes 1 to 3 are added and port 0 is left as it
// is. The count is first cut to the type bytes present, then to MaxPorts: 4 ports with 2 bytes
// give 2.
void VexNETDorvDevice::handleDiscoverPorts(quint32 count, const QByteArray& types)
{
    quint32 usable = count;
    if (usable > quint32(types.size())) {
        logLine(LOG_SEVERE, QStringLiteral("Port answer names %1 ports but carries %2 port types.")
                                .arg(count).arg(types.size()));
        usable = quint32(types.size());
    }
    if (usable > quint32(MaxPorts)) {
        logLine(LOG_SEVERE, QStringLiteral("Port answer names %1 ports; only %2 are taken.").arg(usable).arg(MaxPorts));
        // The highest index is then 254, so the cast to quint8 below loses nothing.
        usable = MaxPorts;
    }
    // A repeated answer adds only the ports not made yet.
    for (quint32 i = portCount(); i < usable; ++i)
        addPort(ZqCommonUtils::checkedEnum(quint8(types.at(int(i))), Port::PortTypeNotSet, Port::PortTypeUsbPlayer,
                                           Port::PortTypeNotSet, QStringLiteral("Supply port %1 type").arg(i + 1)),
                quint8(i));
    // Reached for a shortened or empty answer too, so the discovery does not stay on the device
    // queue.
    endDeviceCommand(ASYNCCMD::DiscoverPorts);
}

// ------------------------------------------------------------------- fixtures

void VexNETDorvDevice::discoverFixtures()
{
    // A discovery already listening, or a full queue, makes the call do nothing; the node count
    // keeps its value.
    if (!driverThread() || discoveryTimerRunning() || deviceCommandQueueFull())
        return;
    logLine(LOG_FINE_TRACE, QStringLiteral("Discovering fixtures..."));
    enqueueDeviceCommand(newCommand(ASYNCCMD::DiscoverFixtures));
    clearNodeCount();
    reportProperty("dorv_node_count", unreadPropertyValue());
    // Run last, so that the old count is cleared and reported unread before the new discovery can
    // go out.
    commandExecutor();
}

void VexNETDorvDevice::startDiscoveringFixtures(int uid)
{
    // The signal carries the uid as an int. Casting it back lets uids above 0x7FFFFFFF, which
    // arrive negative, compare equal.
    if (quint32(uid) == this->uid())
        setDiscoveringFixtures(true);
}

void VexNETDorvDevice::startQuietTime(int ms)
{
    restartDiscoveryTimer(ms);
    emit discoveryTimerStart(int(uid()), true);
}

void VexNETDorvDevice::handleBlinkScanResponse(const QHostAddress& address, quint8 portIndex, quint64 sn)
{
    if (address.toIPv4Address() != ipv4())
        return;
    // Stopped but not destroyed: hasDiscoveryTimer below must still tell a running discovery from
    // one that has ended.
    stopDiscoveryTimer();
    if (portIndex < portCount()) {
        logLine(LOG_FINEST_TRACE, QStringLiteral("blink scan from port %1 - SN:%2.").arg(portIndex).arg(serialText(sn)));
        emit discoveredFixture(uid(), portIndex, sn);
    } else {
        logLine(LOG_SEVERE, QStringLiteral("Port index %1 invalid.").arg(portIndex));
    }
    // A reply after the quiet time ended opens a new discovery; it goes out
    // when the queue next runs.
    if (!hasDiscoveryTimer())
        enqueueDeviceCommand(newCommand(ASYNCCMD::DiscoverFixtures));
    // Reached for an invalid port index as well, since any such reply shows that the supply is
    // still answering.
    startQuietTime(QuietTimeMs);
}

void VexNETDorvDevice::handleBlinkScanResponsePixelChain(const QHostAddress& address, quint8 portIndex,
                                                         quint16 chainIndex, quint32 numPixels)
{
    if (address.toIPv4Address() != ipv4())
        return;
    logLine(LOG_FINEST_TRACE, QStringLiteral("V2 CA Blink Scan from %1:P%2CA:%3 - Count:%4.")
                                  .arg(address.toString()).arg(portIndex).arg(chainIndex).arg(numPixels));
    const Port* port = getPort(portIndex);
    if (!port) {
        logLine(LOG_SEVERE, QStringLiteral("Pixel chain on port %1, which this supply does not have.").arg(portIndex));
        return;
    }
    // An empty port gets the chain announced as something new; otherwise only the pixel count of
    // its first fixture is updated. Neither case restarts the quiet time.
    const QList<quint32> fixtures = port->fixtureUIDList();
    if (fixtures.isEmpty())
        emit discoveredPixelChain(uid(), portIndex, numPixels, productType());
    else
        emit updateChainPixelCount(fixtures.first(), quint8(numPixels));
}

void VexNETDorvDevice::handleSignalBlinkScan2Response(unsigned long ip, unsigned char, unsigned char,
                                                      BlinkScan2_Reply_Entry*)
{
    // The reply's contents are not used; it only shows that the supply is still busy.
    if (ip == ipv4())
        restartDiscoveryTimer(LongQuietTimeMs);
}

void VexNETDorvDevice::handleDiscoverTimeout()
{
    // The long quiet time ends here too; the line names the usual one.
    logLine(LOG_FINE_TRACE, QStringLiteral("No more fixture replies after %1ms.").arg(QuietTimeMs));
    if (hasDiscoveryTimer()) {
        destroyDiscoveryTimer();
        emit discoveryTimerStart(int(uid()), false);
    }
    // A late reply starts the timer while its new discovery may still wait in the queue, so there
    // may be no command under way to end.
    if (deviceCommandRequested())
        endDeviceCommand(ASYNCCMD::DiscoverFixtures);
}

// ------------------------------------------------------------- fixture reads

void VexNETDorvDevice::handleBlinkEEReadResponse(unsigned long ip, unsigned long sn, unsigned char address,
                                                 unsigned char value)
{
    if (ip != ipv4())
        return;
    logLine(LOG_FINEST_TRACE, QStringLiteral("handleBlinkEEReadResponse %1 = %2")
                                  .arg(uint(address), 0, 16).arg(uint(value), 0, 16));
    // The reply names no port, so the read is looked for at the head of each port's queue, by
    // serial number. Commands behind a head are still waiting their turn.
    for (quint8 i = 0; i < portCount(); ++i) {
        const QList<ZqCommand*> queue = portQueue(i);
        if (queue.isEmpty())
            continue;
        ZqCommand* cmd = queue.first();
        QVector<QVariant>& args = cmd->arguments();
        if (cmd->command() != ASYNCCMD::FixturePropertyGet || low32(args.at(kSlotSerial)) != sn)
            continue;
        cmd->miscData().append(int(value));
        // Slot 10 holds the address being read and slot 11 the last one, inclusive. For 0x10 to
        // 0x12, the first two bytes each send the same command again with the next address; the
        // third finds 0x12 not below 0x12 and reports all three.
        const quint16 next = quint16(args.at(kSlotNextAddress).toUInt());
        if (next < quint16(args.at(kSlotLastAddress).toUInt())) {
            args[kSlotNextAddress] = uint(next + 1);
            emit sendCommand(cmd);
            return;
        }
        // Must come before endPortCommand, because the serial number, name and bytes are read from
        // the command itself.
        emit fixturePropertyMapByteData(low32(args.at(kSlotSerial)), args.at(kSlotName).toString(), cmd->miscData());
        endPortCommand(i, ASYNCCMD::FixturePropertyGet);
        return;
    }
    logLine(LOG_SEVERE, QStringLiteral("EEPROM byte of %1 for no waiting read dropped.").arg(serialText(sn)));
}

void VexNETDorvDevice::handleFixtureVariableReply(quint32 portIndex, quint32 fixtureIndex, quint16 valueID,
                                                  quint32 value)
{
    // Checked before the cast to quint8, which would turn port 256 into port 0.
    if (portIndex >= portCount()) {
        logLine(LOG_SEVERE, QStringLiteral("Fixture property %1 for port %2, which this supply does not have.")
                                .arg(valueID).arg(portIndex));
        return;
    }
    const quint8 port = quint8(portIndex);
    const QList<ZqCommand*> queue = portQueue(port);
    if (queue.isEmpty())
        return;
    const ZqCommand* head = queue.first();
    // A reply whose code differs from that of the waiting read is ignored, and the read goes on
    // waiting.
    if (head->command() != ASYNCCMD::FixturePropertyGet || quint16(head->arguments().at(kSlotCode).toUInt()) != valueID)
        return;
    const QList<quint32> fixtures = fixtureUIDListByPort(port);
    // The reply gives the fixture's position on the port, not its uid, so the order of the port's
    // list decides which fixture gets the value.
    if (fixtureIndex < quint32(fixtures.size())) {
        emit fixturePropertyVXTypeData(fixtures.at(int(fixtureIndex)), head->arguments().at(kSlotName).toString(),
                                       value);
    } else {
        // Answered all the same: the read ends rather than hold its port.
        logLine(LOG_SEVERE, QStringLiteral("Fixture property %1 for fixture %2 of port %3, which has %4 fixtures.")
                                .arg(valueID).arg(fixtureIndex).arg(portIndex).arg(fixtures.size()));
    }
    endPortCommand(port, ASYNCCMD::FixturePropertyGet);
}

// ---------------------------------------------------------------------- hooks

void VexNETDorvDevice::reportBlindWrite(const ZqCommand* cmd)
{
    // A write addressed by serial number alone reaches fixtures that exist
    // only as proxies: they learn the value now, as no read-back follows.
    const QVector<QVariant>& args = cmd->arguments();
    if (args.at(kSlotNoReset).toBool())
        emit proxyFixturePropertyMapByteData(low32(args.at(kSlotSerial)), args.at(kSlotName).toString(),
                                             QVector<QVariant>{args.at(kSlotValue)});
}

bool VexNETDorvDevice::deviceSpecificDeviceCommandExecutor(ZqCommand* cmd)
{
    // Stamped on the way out, so a command that waited in the queue carries the current address
    // and protocol version.
    stampCommand(cmd);
    switch (cmd->command()) {
    case ASYNCCMD::DiscoverPorts:
    case ASYNCCMD::ValueGet:
    case ASYNCCMD::ValueSet:
        return true;
    case ASYNCCMD::DiscoverFixtures:
        // A discovery queued by a late reply finds its quiet time already running and keeps it.
        if (!hasDiscoveryTimer())
            startQuietTime(QuietTimeMs);
        return true;
    case ASYNCCMD::FixturePropertySet:
        // On the device queue the write ends with this report; returning false keeps it from the
        // driver.
        reportBlindWrite(cmd);
        return false;
    default:
        // Nothing the supply does on its device queue: dropped unsent.
        return false;
    }
}

bool VexNETDorvDevice::driverOwnsDeviceCommand(const ZqCommand* cmd) const
{
    // The driver works on its own copy of a discovery, so the quiet time can end the queued one at
    // any moment.
    return cmd->command() == ASYNCCMD::DiscoverFixtures;
}

bool VexNETDorvDevice::deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd)
{
    stampCommand(cmd);
    switch (cmd->command()) {
    case ASYNCCMD::SendZqDMX:
    case ASYNCCMD::HighlightSerialNumber:
        if (hasDiscoveryTimer()) {
            // Discovery listens: the frame holds its port until the driver
            // says it went out.
            cmd->arguments()[VexNETDriverThread::ReplyWantedSlot] = true;
            return true;
        }
        // The driver deletes these frames once sent, so with no discovery listening the frame
        // leaves the queue here instead of waiting for a reply.
        handOutPortHead(portIndex);
        return true;
    case ASYNCCMD::FixturePropertyGet:
    case ASYNCCMD::ClearQueueAndReset:
    case ASYNCCMD::ClearQueue:
        // A fixture read stays at the head of its port, where the reply handlers look for it.
        return true;
    case ASYNCCMD::FixturePropertySet:
        reportBlindWrite(cmd);
        return true;
    case ASYNCCMD::AdvancedModeEntry:
    case ASYNCCMD::AdvancedModeReset:
        followAdvancedMode(portIndex, cmd);
        return true;
    default:
        // The refused head is taken off, or it would block the commands behind it.
        dropPortHead(portIndex);
        return false;
    }
}

} // namespace ZqDeviceLib
