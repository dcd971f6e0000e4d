/*
 * Keeps the cached identity and settings of one supply on Ethernet and turns reads and writes of
 * them into commands on the device queue. A read hands back the cached value, or an unread marker
 * while the device is being asked; a write is queued and its change reported through
 * devicePropertyValue. The driver's answers arrive later through the slots connected in
 * setDriverThread, which fill the cache, report it and end the waiting command. The address and
 * protocol version cached here are also what stampCommand writes into a command, so changing them
 * affects commands stamped afterwards.
 */
#include "vexnetdorvdevice.h"

#include "devicelib/filetransferobjectfactory.h"
#include "devicelib/signalrelay.h"
#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/vexnetdriverthread.h"

#include <QRegularExpression>
#include <QSignalBlocker>

namespace ZqDeviceLib {

namespace {

// Positions in ZqCommand::arguments(). They are written by plain index, so a new command's vector
// must already reach slot 33.
constexpr int kSlotUid = 0;
constexpr int kSlotIp = 2;
constexpr int kSlotVersion = 3;
constexpr int kSlotKind = 5;
constexpr int kSlotValue = 7;
constexpr int kSlotId = 12;
constexpr int kSlotMac = 14;
constexpr int kSlotWithDelay = 33;
constexpr int kMaxAddressText = 511;

// Ours: a locally administered prefix until setMACString/setMACValue say.
const char* const kDefaultMac = "02:4C:50:FF:FF:FF";

struct VariableInfo
{
    const char* name;
    quint16 readId;
    quint16 writeId; // 0: read-only
    bool quiet;      // reads and writes report nothing until the answer
};

// Indexed by Variable, so the rows must stand in the order of that enum. A missing row would still
// compile, shifting the later ones and leaving a null name at the end. Read and write codes can
// differ: num_ports is read with 17 and written with 9.
constexpr VariableInfo kVariables[VexNETDorvDevice::VariableCount] = {
    {"vexnet_dmx_mode", 80, 80, false},
    {"vexnet_power_mode", 81, 81, true},
    {"vexnet_power_cut_time", 82, 82, false},
    {"vexnet_protocol_property", 83, 83, false},
    {"vexnet_version", 600, 600, false},
    {"dmx_offset", 28, 28, false},
    {"num_ports", 17, 9, false},
    {"numLights", 601, 601, false},
    {"esp_fan_voltage", 700, 0, false},
    {"esp_24Vrail_voltage", 701, 0, false},
    {"esp_24Vout_voltage", 702, 0, false},
    {"esp_24Vin_voltage", 703, 0, false},
    {"esp_1V5_voltage", 704, 0, false},
    {"esp_2V5_voltage", 705, 0, false},
    {"esp_rally_on", 706, 0, false},
    {"esp_board_porisiton", 707, 0, false},
    {"esp_dip_switch", 708, 0, false},
    {"esp_fanB_rpm", 709, 0, false},
    {"esp_fanB_on", 710, 0, false},
    {"esp_fan_mode", 711, 711, false},
    {"esp_raly_cycles", 712, 712, false},
    {"esp_fixture_runtime", 713, 713, false},
    {"esp_fan_runtime", 714, 714, false},
    {"esp_badSupply_runtime", 715, 715, false},
    {"esp_fanTemp_high_limit", 716, 716, false},
    {"esp_fanTemp_low_limit", 717, 717, false},
    {"esp_fan_high_limit", 718, 718, false},
    {"esp_fan_low_limit", 719, 719, false},
    {"esp_24V_high_limit", 720, 720, false},
    {"esp_24V_low_limit", 721, 721, false},
    {"esp_24VOut_high_limit", 722, 722, false},
    {"esp_24VOut_low_limit", 723, 723, false},
    {"esp_28VIn_high_limit", 724, 724, false},
    {"esp_28VIn_low_limit", 725, 725, false},
    {"esp_1V5_high_limit", 726, 726, false},
    {"esp_1V5_low_limit", 727, 727, false},
    {"esp_2V5_high_limit", 728, 728, false},
    {"esp_2V5_low_limit", 729, 729, false},
};

// The fixture property codes: their answers belong to a read on a port.
bool isFixturePropertyCode(quint16 id)
{
    // Tested before the variable table in handleDeviceVariableReply, so a new table row with a
    // read code in these ranges would not get its answer.
    return (id >= 21 && id <= 23) || (id >= 300 && id <= 302) || id == 308 || (id >= 310 && id <= 323)
        || (id >= 325 && id <= 330) || id == 332 || id == 348 || id == 350 || (id >= 352 && id <= 358)
        || (id >= 500 && id <= 502);
}

// Matches on the read code alone: 17 finds num_ports, while its write code 9 finds nothing and
// gives -1.
int variableForReply(quint16 id)
{
    for (int v = 0; v < VexNETDorvDevice::VariableCount; ++v) {
        if (kVariables[v].readId == id)
            return v;
    }
    return -1;
}

// Dotted-quad IPv4 text naming a real host, nothing looser: a short form
// such as "10.1" parses, but is far more likely a slip than meant.
bool parseHostAddress(const QString& text, QHostAddress& address)
{
    // The pattern only counts digits, so a part such as 300 passes here and is turned down by
    // setAddress below. The all-zero address parses but names no host, hence the separate check.
    // On failure the caller's address stays untouched.
    static const QRegularExpression dottedQuad(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    const QString trimmed = text.trimmed();
    if (!dottedQuad.match(trimmed).hasMatch())
        return false;
    QHostAddress parsed;
    if (!parsed.setAddress(trimmed) || parsed.protocol() != QAbstractSocket::IPv4Protocol
        || parsed.toIPv4Address() == 0)
        return false;
    address = parsed;
    return true;
}

} // namespace

VexNETDorvDevice::VexNETDorvDevice(QObject* parent)
    : DorvDevice(parent),
      m_macText(QString::fromLatin1(kDefaultMac)),
      m_ip(QStringLiteral("10.255.255.255")),
      m_universe(0xFFFFFF),
      m_vexnetVersion(255),
      m_manufacturer(QStringLiteral("Unknown")),
      m_deviceType(QStringLiteral("Unknown")),
      m_sft(QStringLiteral("SFT-999999-99")),
      m_fwRev(unreadPropertyValue()),
      m_fwVer(unreadPropertyValue()),
      m_fullSft(unreadPropertyValue()),
      m_idString(QStringLiteral("VexNET device"))
{
    qRegisterMetaType<QHostAddress>();
    // Starting out unread makes the first readVariable of each variable ask the device instead of
    // returning a default.
    m_values.fill(unreadPropertyValue());
    setObjectName(QStringLiteral("VexNETDorvDevice UID[%1]").arg(uid()));
    setDorvInterface(DORV_INTERFACE::Ethernet);
    // SIGNAL() turns the signatures into text, so a signal changed elsewhere still compiles here
    // and has to be kept in step by hand.
    SignalRelay::relayDeclared(this, parent,
                               {SIGNAL(fixturePropertyMapByteData(quint32,QString,QVector<QVariant>)),
                                SIGNAL(proxyFixturePropertyMapByteData(quint32,QString,QVector<QVariant>)),
                                SIGNAL(fixturePropertyVXTypeData(quint32,QString,quint32)),
                                SIGNAL(updateChainPixelCount(quint32,quint8))});
}

VexNETDorvDevice::~VexNETDorvDevice()
{
    // The driver stops while this is still a whole Ethernet supply.
    shutdownDriver();
    // The stop is announced only if there was a timer to destroy.
    if (hasDiscoveryTimer()) {
        destroyDiscoveryTimer();
        emit discoveryTimerStart(int(uid()), false);
    }
}

// ------------------------------------------------------------------ identity

void VexNETDorvDevice::reportProperty(const char* name, const QVariant& value)
{
    emit devicePropertyValue(rtti(), uid(), QString::fromLatin1(name), value);
}

// An equal value is dropped without a report. The cache is written before the signal goes out, so
// a slot that calls the getter already sees the new value.
void VexNETDorvDevice::storeOnChange(QVariant& cached, const QVariant& value, const char* name)
{
    if (cached == value)
        return;
    cached = value;
    reportProperty(name, cached);
}

void VexNETDorvDevice::setMACString(const QVariant& mac) { storeOnChange(m_macText, mac, "vexnet_mac_address"); }
QVariant VexNETDorvDevice::macString() const { return m_macText; }
// Separate from the text kept by setMACString: neither updates the other, and this one reports
// nothing. These bytes are the ones setHostAddress sends.
void VexNETDorvDevice::setMACValue(const std::array<quint8, 6>& mac) { m_mac = mac; }
std::array<quint8, 6> VexNETDorvDevice::macValue() const { return m_mac; }
QHostAddress VexNETDorvDevice::hostAddress() const { return m_ip; }
QVariant VexNETDorvDevice::ipAddressString() const { return m_ip.toString(); }
quint32 VexNETDorvDevice::ipv4() const { return m_ip.toIPv4Address(); }

// Reports even when the address is unchanged, unlike the setters built on storeOnChange.
void VexNETDorvDevice::setIPAddress(const QHostAddress& address)
{
    m_ip = address;
    reportProperty("vexnet_ip", m_ip.toString());
}

void VexNETDorvDevice::setVexNETVersion(const QVariant& version)
{
    storeOnChange(m_vexnetVersion, version, "vexnet_protocol_version");
}

QVariant VexNETDorvDevice::vexnetVersion() const { return m_vexnetVersion; }
void VexNETDorvDevice::setManufacturer(const QVariant& manufacturer)
{
    storeOnChange(m_manufacturer, manufacturer, "vexnet_manufacturer");
}
QVariant VexNETDorvDevice::manufacturer() const { return m_manufacturer; }
void VexNETDorvDevice::setDeviceType(const QString& type) { storeOnChange(m_deviceType, type, "vexnet_device_string"); }
QVariant VexNETDorvDevice::deviceType() const { return m_deviceType; }
void VexNETDorvDevice::setSFT(const QVariant& sft) { storeOnChange(m_sft, sft, "vexnet_sft"); }
QVariant VexNETDorvDevice::sft() const { return m_sft; }
void VexNETDorvDevice::setFWRev(const QVariant& rev) { storeOnChange(m_fwRev, rev, "vexnet_fw_rev"); }
QVariant VexNETDorvDevice::fwRev() const { return m_fwRev; }
void VexNETDorvDevice::setFWVer(const QVariant& ver) { storeOnChange(m_fwVer, ver, "vexnet_fw_ver"); }
QVariant VexNETDorvDevice::fwVer() const { return m_fwVer; }
void VexNETDorvDevice::setFullSftVersion(const QVariant& version)
{
    storeOnChange(m_fullSft, version, "vexnet_full_sft");
}
QVariant VexNETDorvDevice::fullSftVersion() const { return m_fullSft; }
void VexNETDorvDevice::setIDString(const QVariant& name) { storeOnChange(m_idString, name, "vexnet_users_name"); }
QVariant VexNETDorvDevice::idString() const { return m_idString; }

// Changes only the cache and reports it; programUniverse is the one that also sends. The
// comparison is numeric, whatever integer type the variant holds.
void VexNETDorvDevice::setUniverse(quint64 universe)
{
    if (universe == quint64(m_universe.toUInt()))
        return;
    m_universe = QVariant::fromValue(universe);
    reportProperty("vexnet_universe", m_universe);
}

QVariant VexNETDorvDevice::vexnetUniverse() const { return m_universe; }
QVariant VexNETDorvDevice::universe() const { return m_universe; }

// Queues the write, then updates the cache at once without waiting for the device. A value equal
// to the cached one sends nothing.
void VexNETDorvDevice::programUniverse(const QVariant& universe)
{
    if (universe == m_universe)
        return;
    setDorvValue(KindUniverse, 0, universe);
    setUniverse(quint64(qint64(universe.toInt())));
}

void VexNETDorvDevice::setUserName(const QVariant& name)
{
    if (name == m_idString)
        return;
    if (name.toString().trimmed().isEmpty()) {
        // A blank name is refused: the editor gets the kept one back.
        reportProperty("vexnet_users_name", m_idString);
        return;
    }
    setDorvValue(KindUserName, 0, name);
    setIDString(name);
}

// Builds its ValueSet by hand rather than through setDorvValue, because the command also carries
// the MAC bytes in slot 14. Refused text sends nothing and reports the kept address, so an editor
// can fall back to it; the address already in use is ignored silently.
void VexNETDorvDevice::setHostAddress(const QVariant& address)
{
    QHostAddress parsed;
    if (!parseHostAddress(address.toString(), parsed)) {
        // A mistyped address would cut the supply off the network.
        logLine(LOG_SEVERE, QStringLiteral("\"%1\" is not an IPv4 address; the address stays %2.")
                                .arg(address.toString(), m_ip.toString()));
        reportProperty("vexnet_ip", m_ip.toString());
        return;
    }
    if (parsed.toIPv4Address() == ipv4())
        return;

    ZqCommand* cmd = newCommand(ASYNCCMD::ValueSet);
    QVector<QVariant>& args = cmd->arguments();
    args[kSlotKind] = uint(KindAddress);
    QVariantList mac;
    // Each byte goes out as a signed number: 0x50 becomes 80, 0xFF becomes -1.
    for (quint8 byte : m_mac)
        mac.append(int(qint8(byte)));
    args[kSlotMac] = mac;
    args[kSlotValue] = QString::fromLatin1(parsed.toString().toLatin1().left(kMaxAddressText));

    // The command leaves with the new address in slot 2.
    setSettingValue(true);
    {
        // setIPAddress would report vexnet_ip before the command is queued; with signals blocked,
        // that report waits for the explicit one below. The inner scope ends the blocking before
        // appendDeviceCommand runs.
        const QSignalBlocker quiet(this);
        setIPAddress(parsed);
    }
    appendDeviceCommand(cmd);
    reportProperty("vexnet_ip", m_ip.toString());
    setSettingValue(false);
}

// -------------------------------------------------------------------- values

ZqCommand* VexNETDorvDevice::newCommand(ASYNCCMD code) const
{
    // The caller fills in the remaining slots and passes the command on to appendDeviceCommand.
    auto* cmd = new ZqCommand;
    cmd->setCommand(code);
    cmd->arguments()[kSlotUid] = uid();
    return cmd;
}

// Returns before there is an answer; handleDeviceVariableReply later finds the variable by the id
// sent here.
void VexNETDorvDevice::getValue(uint kind, uint id)
{
    ZqCommand* cmd = newCommand(ASYNCCMD::ValueGet);
    cmd->arguments()[kSlotKind] = kind;
    cmd->arguments()[kSlotId] = id;
    appendDeviceCommand(cmd);
}

void VexNETDorvDevice::setDorvValue(uint kind, uint id, const QVariant& value)
{
    ZqCommand* cmd = newCommand(ASYNCCMD::ValueSet);
    QVector<QVariant>& args = cmd->arguments();
    args[kSlotKind] = kind;
    args[kSlotId] = id;
    args[kSlotValue] = value;
    // Depends on the id alone, so writes with id 0, such as the universe and the user name, carry
    // true.
    args[kSlotWithDelay] = propertiesWithDelay(id);
    appendDeviceCommand(cmd);
}

// False from 711 to 729 inclusive, true outside: 600 gives true, 711 and 729 give false. In
// kVariables that range is exactly the writable esp_ rows.
bool VexNETDorvDevice::propertiesWithDelay(uint id) { return id < 711 || id > 729; }

// A known value comes straight from the cache unless a hard read is requested. Otherwise the cache
// falls back to unread, a read is queued and the caller gets the unread marker; the real value
// arrives through storeVariable. Until then, each further call asks again.
QVariant VexNETDorvDevice::readVariable(Variable v)
{
    QVariant& cached = m_values[v];
    if (isUnread(cached) || hardReadRequested()) {
        cached = unreadPropertyValue();
        if (!kVariables[v].quiet)
            reportProperty(kVariables[v].name, cached);
        getValue(KindRead, kVariables[v].readId);
    }
    return cached;
}

void VexNETDorvDevice::writeVariable(Variable v, const QVariant& value)
{
    const VariableInfo& info = kVariables[v];
    // Read-only variables and unchanged values end here, with nothing sent or reported.
    if (info.writeId == 0 || value == m_values[v])
        return;
    // The cache becomes unread rather than taking the new value, so what shows afterwards is the
    // device's answer, not the request. It also makes the closing readVariable certain to ask.
    // That read must follow the write, or it would fetch the old value.
    m_values[v] = unreadPropertyValue();
    if (!info.quiet)
        reportProperty(info.name, m_values[v]);
    setDorvValue(KindVariable, info.writeId, value);
    readVariable(v);
}

// Reports every time, even for an equal value or a quiet variable, since this is the answer that
// replaces the unread marker.
void VexNETDorvDevice::storeVariable(Variable v, const QVariant& value)
{
    m_values[v] = value;
    reportProperty(kVariables[v].name, value);
}

void VexNETDorvDevice::setVexnetProtocol(const QVariant& v)
{
    // Held through the write and its read-back, so nobody takes the supply
    // for idle between the two.
    const bool changes = v != m_values[VexnetProtocol];
    // writeVariable drops an equal value, so then there is no write to hold the flag for.
    if (changes)
        setSettingValue(true);
    writeVariable(VexnetProtocol, v);
    if (changes)
        setSettingValue(false);
}

void VexNETDorvDevice::setVexnetProtocolValue(const QVariant& v)
{
    // The protocol spoken follows the setting: 2, or 1 for anything else.
    QVariant stored = v;
    // The unread marker is stored as it is; converted like an answer, it would change the version
    // that stampCommand puts into commands. An answer of 2 gives 2, while 0 or 7 gives 1.
    if (!isUnread(v)) {
        const int version = v.toInt() == 2 ? 2 : 1;
        stored = version;
        setVexNETVersion(version);
    }
    storeVariable(VexnetProtocol, stored);
}

// ------------------------------------------------------------------- replies

void VexNETDorvDevice::handleDeviceVariableReply(unsigned long ip, quint16 valueID, quint32 value)
{
    // Only answers from this supply's cached address count; after setHostAddress that is the new
    // address.
    if (ip != ipv4())
        return;
    logLine(LOG_FINEST_TRACE, QStringLiteral("handleDeviceVariableReply %1 = %2").arg(valueID).arg(value));
    const QVariant reply = QVariant::fromValue(uint(value));

    // The offset answer has three outcomes. With an empty queue it is passed on as a fixture
    // reply; with a read at the head it fills the offset and ends that read; with another command
    // at the head it is dropped.
    if (valueID == kVariables[DmxOffset].readId) {
        const QList<ZqCommand*> queue = deviceQueue();
        if (queue.isEmpty()) {
            handleFixtureVariableReply(0, 0, valueID, value);
            return;
        }
        if (queue.first()->command() != ASYNCCMD::ValueGet)
            return;
        setMPCdmxOffsetValue(reply);
        endDeviceCommand(ASYNCCMD::ValueGet);
        return;
    }
    if (isFixturePropertyCode(valueID)) {
        handleFixtureVariableReply(0, 0, valueID, value);
        return;
    }
    const int v = variableForReply(valueID);
    if (v < 0) {
        logLine(LOG_FINEST_TRACE, QStringLiteral("VexNETDorvDevice::handleDeviceVariableReply %1 = %2 was NOT FOUND!!! ")
                                      .arg(valueID).arg(value));
        return;
    }
    // The protocol answer takes its own path because it also sets the protocol version.
    if (v == VexnetProtocol)
        setVexnetProtocolValue(reply);
    else
        storeVariable(Variable(v), reply);
    // Reached only by codes found in the table; an unknown code returns above and leaves the queue
    // as it is.
    endDeviceCommand(ASYNCCMD::ValueGet);
}

void VexNETDorvDevice::handleDorvSetProperty(int uid, const QHostAddress& address, bool ok)
{
    // Either match is enough: the reply is dropped only when address and uid both differ. The
    // parameter hides the method of the same name, hence this->uid().
    if (address != m_ip && quint32(uid) != this->uid())
        return;
    logLine(LOG_FINE_TRACE, QStringLiteral("User name was set correctly %1.").arg(ok ? 1 : 0));
    // A failed write shows in the read-back that follows it.
    endDeviceCommand(ASYNCCMD::ValueSet);
}

void VexNETDorvDevice::test()
{
    logLine(LOG_FINEST_TRACE, QStringLiteral("test()"));
    // Tests port 0 alone, and does nothing if there is no such port.
    if (Port* port = getPort(0))
        port->test();
}

bool VexNETDorvDevice::supportsFileTransfer()
{
    return FileTransferObjectFactory::storesFiles(serialNumber());
}

// --------------------------------------------------------------- the driver

void VexNETDorvDevice::setDriverThread(DriverThread* driver)
{
    // The old driver is disconnected in both directions first; otherwise it would stay connected
    // beside the new one and its signals would still arrive here.
    if (DriverThread* old = driverThread()) {
        disconnect(this, nullptr, old, nullptr);
        disconnect(old, nullptr, this, nullptr);
    }
    setDriver(driver);
    if (!driver)
        return;
    linkDriver(Qt::QueuedConnection);
    connect(driver, &DriverThread::unidirectionalCommandReply, this,
            &DorvDevice::handleUnidirectionalCommandReply, Qt::QueuedConnection);
    auto* vexnet = qobject_cast<VexNETDriverThread*>(driver);
    // A driver of another type keeps the general link made above; only the connections below are
    // left out.
    if (!vexnet) {
        logLine(LOG_SEVERE, QStringLiteral("%1 does not answer as a VexNET driver: its replies are not heard.")
                                .arg(driver->objectName()));
        return;
    }
    // Connections without a stated type are automatic: called directly when the signal is emitted
    // on this object's thread, queued otherwise.
    connect(vexnet, &VexNETDriverThread::blinkScanResponse, this, &VexNETDorvDevice::handleBlinkScanResponse);
    connect(vexnet, &VexNETDriverThread::blinkScanResponsePixelChain, this,
            &VexNETDorvDevice::handleBlinkScanResponsePixelChain);
    connect(vexnet, &VexNETDriverThread::signalBlinkEEReadResponse, this,
            &VexNETDorvDevice::handleBlinkEEReadResponse, Qt::QueuedConnection);
    connect(vexnet, &VexNETDriverThread::signalBlinkScan2Response, this,
            &VexNETDorvDevice::handleSignalBlinkScan2Response);
    connect(vexnet, &VexNETDriverThread::discoveringFixtures, this, &VexNETDorvDevice::startDiscoveringFixtures);
    connect(vexnet, &VexNETDriverThread::signalDeviceVariableReply, this,
            &VexNETDorvDevice::handleDeviceVariableReply);
    connect(vexnet, &VexNETDriverThread::settingValues, this, &DorvDevice::settingValues);
    connect(vexnet, &VexNETDriverThread::signalDorvSetProperty, this, &VexNETDorvDevice::handleDorvSetProperty);
    connect(vexnet, &VexNETDriverThread::discoveredPorts, this, &VexNETDorvDevice::handleDiscoverPorts);
}

void VexNETDorvDevice::unqueueCommand(bool queued)
{
    // Links the driver again with the requested type; the automatic one lets Qt call directly when
    // no thread boundary is crossed.
    linkDriver(queued ? Qt::QueuedConnection : Qt::AutoConnection);
}

void VexNETDorvDevice::stampCommand(ZqCommand* cmd) const
{
    // Uses the values current at the time of the call, so an address or protocol version changed
    // after the command was built still goes out with it.
    QVector<QVariant>& args = cmd->arguments();
    args[kSlotUid] = uid();
    args[kSlotIp] = ipv4();
    args[kSlotVersion] = m_vexnetVersion;
}

} // namespace ZqDeviceLib
