/*
 * Declares the supply as the application, the command queues and the driver see it. The inline
 * accessors are thin: a getter goes to readVariable, a setter meant for the application to
 * writeVariable, and a setter meant for the driver's answers to storeVariable, with a Variable
 * number choosing the cache entry. Work leaves through the two command executor hooks, and answers
 * come back later through the slots, so a getter can return the unread marker first and the real
 * value arrives by signal. Discovery adds a timer to this path: replies push its end further away,
 * and its expiry ends the discovery command.
 */
#pragma once

#include "devicelib/dorvdevice.h"
#include "devicelib/vexnetdriverthread.h"

#include <QByteArray>
#include <QHostAddress>
#include <QVariant>

#include <array>

namespace ZqDeviceLib {

// An Ethernet power/data supply speaking VexNET, reached at its IPv4
// address. It caches the supply's identity, settings and monitor values;
// every read of a setting or monitor value that is not cached yet, and
// every write, becomes a value read (code 19) or value write (code 20) on
// the device queue, and the driver's answers fill the cache and reach the
// application as devicePropertyValue. A write leaves the value unread and
// reads it back, so the application only ever sees what the supply holds.
//
// It also finds its ports and the fixtures and pixel chains on them: a
// fixture discovery listens until the supply has been quiet for a while,
// and port work waits meanwhile.
class VexNETDorvDevice : public DorvDevice
{
    Q_OBJECT
    Q_PROPERTY(QVariant vexnet_mac_address READ macString)
    Q_PROPERTY(QVariant vexnet_ip READ ipAddressString WRITE setHostAddress)
    Q_PROPERTY(QVariant vexnet_protocol_version READ vexnetVersion)
    Q_PROPERTY(QVariant vexnet_manufacturer READ manufacturer)
    Q_PROPERTY(QVariant vexnet_device_string READ deviceType)
    Q_PROPERTY(QVariant vexnet_sft READ sft)
    Q_PROPERTY(QVariant vexnet_full_sft READ fullSftVersion)
    Q_PROPERTY(QVariant vexnet_fw_rev READ fwRev)
    Q_PROPERTY(QVariant vexnet_fw_ver READ fwVer)
    Q_PROPERTY(QVariant vexnet_users_name READ idString WRITE setUserName)
    Q_PROPERTY(QVariant vexnet_universe READ vexnetUniverse WRITE programUniverse)

public:
    // The kinds of value command (slot 5).
    enum ValueKind : uint { KindAddress = 3, KindUserName = 4, KindUniverse = 5, KindVariable = 6, KindRead = 7 };

    // The usual silence, in milliseconds, that ends a fixture discovery. It counts from the last
    // serial number reply and not from the start: with a reply 4000 ms after the start, the
    // discovery runs until 8500 ms unless more replies come.
    static constexpr int QuietTimeMs = 4500;
    // Used after a reply of the second blink scan form, which restarts the timer with this longer
    // time in place of the usual one.
    static constexpr int LongQuietTimeMs = 7500;
    // Port indexes stop short of the value the queues keep for "no port".
    static constexpr int MaxPorts = 255;

    // The numbered values, in the order of the tables they come from.
    enum Variable : int {
        // The numbering starts at 0 and has no gaps, so DmxMode is 0, FanVoltage 8 and FanMode 19.
        // Inserting a name in the middle shifts each later one, so a table kept in this order must
        // change with it.
        DmxMode, PowerMode, PowerCutTime, VexnetProtocol, MpcVexnetProtocol, DmxOffset, NumPorts, NumLights,
        FanVoltage, RailVoltage24V, OutVoltage24V, InVoltage24V, RailVoltage1V5, RailVoltage2V5, RallyOn,
        BoardPosition, DipSwitch, FanBRpm, FanBOn,
        FanMode, RalyCycles, FixtureRuntime, FanRuntime, BadSupplyRuntime, FanTempHighLimit, FanTempLowLimit,
        FanHighLimit, FanLowLimit, HighLimit24V, LowLimit24V, OutHighLimit, OutLowLimit, InHighLimit, InLowLimit,
        HighLimit1V5, LowLimit1V5, HighLimit2V5, LowLimit2V5,
        // Must stay last: it is then the number of values above it, 38 here, and sizes m_values. A
        // value added before it gets its cache entry without further change.
        VariableCount
    };


    explicit VexNETDorvDevice(QObject* parent = nullptr);
    ~VexNETDorvDevice() override;

    // ------------------------------------------------------------ identity
    void setMACString(const QVariant& mac);
    QVariant macString() const;
    void setMACValue(const std::array<quint8, 6>& mac);
    std::array<quint8, 6> macValue() const;
    // The address as Qt's own type; the vexnet_ip property reads the QVariant form from
    // ipAddressString instead.
    QHostAddress hostAddress() const;
    QVariant ipAddressString() const;
    void setVexNETVersion(const QVariant& version);
    QVariant vexnetVersion() const;
    void setManufacturer(const QVariant& manufacturer);
    QVariant manufacturer() const;
    void setDeviceType(const QString& type);
    QVariant deviceType() const;
    void setSFT(const QVariant& sft);
    QVariant sft() const;
    void setFWRev(const QVariant& rev);
    QVariant fwRev() const;
    void setFWVer(const QVariant& ver);
    QVariant fwVer() const;
    void setFullSftVersion(const QVariant& version);
    QVariant fullSftVersion() const;
    QVariant idString() const;
    // Not the way to change the universe from the application: the vexnet_universe property writes
    // through programUniverse.
    void setUniverse(quint64 universe);
    QVariant vexnetUniverse() const;
    void programUniverse(const QVariant& universe);
    QVariant universe() const override;

    // -------------------------------------------------------------- values
    void getValue(uint kind, uint id);
    // The kind is one of ValueKind, but it is taken as a plain uint, so the compiler accepts other
    // numbers too and the caller has to pass a valid one.
    void setDorvValue(uint kind, uint id, const QVariant& value);
    // Writes of the supply-monitor limits need no pause afterwards.
    static bool propertiesWithDelay(uint id);

    // Not const, like the other getters of this group, because reading a value that is not cached
    // yet queues a request to the supply. A caller that gets the unread marker should wait for the
    // property signal rather than call again in a loop.
    QVariant dmxMode() { return readVariable(DmxMode); }
    // The application's setter. If the cache holds 2, writing 2 sends nothing, while writing 3
    // marks the value unread, sends the write and asks for the value again.
    void setDMXMode(const QVariant& v) { writeVariable(DmxMode, v); }
    // The driver side's setter: it records what the supply reported and sends nothing. Using it
    // for a change made by the user would leave the supply with its old value.
    void setDmxModeValue(const QVariant& v) { storeVariable(DmxMode, v); }
    QVariant powerMode() { return readVariable(PowerMode); }
    void setPowerMode(const QVariant& v) { writeVariable(PowerMode, v); }
    void setPowerModeValue(const QVariant& v) { storeVariable(PowerMode, v); }
    QVariant powerCutTime() { return readVariable(PowerCutTime); }
    void setPowerCutTime(const QVariant& v) { writeVariable(PowerCutTime, v); }
    void setPowerCutTimeValue(const QVariant& v) { storeVariable(PowerCutTime, v); }
    QVariant getVexnetProtocol() { return readVariable(VexnetProtocol); }
    // This setter and the next are not one-line forwards like their neighbours; their bodies stand
    // outside the class, so a change to the common pattern here does not reach them.
    void setVexnetProtocol(const QVariant& v);
    void setVexnetProtocolValue(const QVariant& v);
    QVariant getMPCVexnetProtocol() { return readVariable(MpcVexnetProtocol); }
    void setMPCVexnetProtocol(const QVariant& v) { writeVariable(MpcVexnetProtocol, v); }
    void setMPCVexnetProtocolValue(const QVariant& v) { storeVariable(MpcVexnetProtocol, v); }
    QVariant getMPCdmxOffset() { return readVariable(DmxOffset); }
    void setMPCdmxOffset(const QVariant& v) { writeVariable(DmxOffset, v); }
    void setMPCdmxOffsetValue(const QVariant& v) { storeVariable(DmxOffset, v); }
    QVariant getMPCnumPorts() { return readVariable(NumPorts); }
    void setMPCnumPorts(const QVariant& v) { writeVariable(NumPorts, v); }
    void setMPCnumPortsValue(const QVariant& v) { storeVariable(NumPorts, v); }
    QVariant getMPCnumLights() { return readVariable(NumLights); }
    void setMPCnumLights(const QVariant& v) { writeVariable(NumLights, v); }
    void setMPCnumLightsValue(const QVariant& v) { storeVariable(NumLights, v); }

    // Supply monitor: read-only values.
    QVariant getFanVoltage() { return readVariable(FanVoltage); }
    // In this monitor group the plain set name only stores a reported value, as the Value setters
    // do elsewhere. Nothing goes to the supply, so these belong to the handling of answers and not
    // to the application.
    void setFanVoltage(const QVariant& v) { storeVariable(FanVoltage, v); }
    QVariant get24VRailVoltage() { return readVariable(RailVoltage24V); }
    void set24VRailVoltage(const QVariant& v) { storeVariable(RailVoltage24V, v); }
    QVariant get24VOutRailVoltage() { return readVariable(OutVoltage24V); }
    void set24VOutRailVoltage(const QVariant& v) { storeVariable(OutVoltage24V, v); }
    QVariant get24VInRailVoltage() { return readVariable(InVoltage24V); }
    void set24VInRailVoltage(const QVariant& v) { storeVariable(InVoltage24V, v); }
    QVariant get1V5RailVoltage() { return readVariable(RailVoltage1V5); }
    void set1V5RailVoltage(const QVariant& v) { storeVariable(RailVoltage1V5, v); }
    QVariant get2V5RailVoltage() { return readVariable(RailVoltage2V5); }
    void set2V5RailVoltage(const QVariant& v) { storeVariable(RailVoltage2V5, v); }
    QVariant getRallyOn() { return readVariable(RallyOn); }
    void setRallyOn(const QVariant& v) { storeVariable(RallyOn, v); }
    QVariant getBoardPosition() { return readVariable(BoardPosition); }
    void setBoardPosition(const QVariant& v) { storeVariable(BoardPosition, v); }
    QVariant getDipSwitch() { return readVariable(DipSwitch); }
    void setDipSwitch(const QVariant& v) { storeVariable(DipSwitch, v); }
    QVariant getFanBRPM() { return readVariable(FanBRpm); }
    void setFanBRPM(const QVariant& v) { storeVariable(FanBRpm, v); }
    QVariant getFanBOn() { return readVariable(FanBOn); }
    void setFanBOn(const QVariant& v) { storeVariable(FanBOn, v); }

    // Supply monitor: settings, counters and limits.
    QVariant getFanMode() { return readVariable(FanMode); }
    // From here on a plain set name means a write to the supply again, and the Value form means a
    // reported value.
    void setFanMode(const QVariant& v) { writeVariable(FanMode, v); }
    void setFanModeValue(const QVariant& v) { storeVariable(FanMode, v); }
    QVariant getRalyCycles() { return readVariable(RalyCycles); }
    // Counters can be written like settings. With 120 cached, writing 0 goes out and is read back,
    // so the application sees 0 only once the supply has reported it.
    void setRalyCycles(const QVariant& v) { writeVariable(RalyCycles, v); }
    void setRalyCyclesValue(const QVariant& v) { storeVariable(RalyCycles, v); }
    QVariant getFixtureRuntime() { return readVariable(FixtureRuntime); }
    void setFixtureRuntime(const QVariant& v) { writeVariable(FixtureRuntime, v); }
    void setFixtureRuntimeValue(const QVariant& v) { storeVariable(FixtureRuntime, v); }
    QVariant getFanRuntime() { return readVariable(FanRuntime); }
    void setFanRuntime(const QVariant& v) { writeVariable(FanRuntime, v); }
    void setFanRuntimeValue(const QVariant& v) { storeVariable(FanRuntime, v); }
    QVariant getBadSupplyRuntime() { return readVariable(BadSupplyRuntime); }
    void setBadSupplyRuntime(const QVariant& v) { writeVariable(BadSupplyRuntime, v); }
    void setBadSupplyRuntimeValue(const QVariant& v) { storeVariable(BadSupplyRuntime, v); }
    QVariant getFanTempLimitHigh() { return readVariable(FanTempHighLimit); }
    // A high and a low limit are separate numbered values. Moving a pair takes two writes, each
    // with its own read-back, and between them the supply holds one new and one old limit.
    void setFanTempLimitHigh(const QVariant& v) { writeVariable(FanTempHighLimit, v); }
    void setFanTempLimitHighValue(const QVariant& v) { storeVariable(FanTempHighLimit, v); }
    QVariant getFanTempLimitLow() { return readVariable(FanTempLowLimit); }
    void setFanTempLimitLow(const QVariant& v) { writeVariable(FanTempLowLimit, v); }
    void setFanTempLimitLowValue(const QVariant& v) { storeVariable(FanTempLowLimit, v); }
    QVariant getFanHighLimit() { return readVariable(FanHighLimit); }
    void setFanHighLimit(const QVariant& v) { writeVariable(FanHighLimit, v); }
    void setFanHighLimitValue(const QVariant& v) { storeVariable(FanHighLimit, v); }
    QVariant getFanLowLimit() { return readVariable(FanLowLimit); }
    void setFanLowLimit(const QVariant& v) { writeVariable(FanLowLimit, v); }
    void setFanLowLimitValue(const QVariant& v) { storeVariable(FanLowLimit, v); }
    QVariant get24VHighLimit() { return readVariable(HighLimit24V); }
    void set24VHighLimit(const QVariant& v) { writeVariable(HighLimit24V, v); }
    void set24VHighLimitValue(const QVariant& v) { storeVariable(HighLimit24V, v); }
    QVariant get24VLowLimit() { return readVariable(LowLimit24V); }
    void set24VLowLimit(const QVariant& v) { writeVariable(LowLimit24V, v); }
    void set24VLowLimitValue(const QVariant& v) { storeVariable(LowLimit24V, v); }
    // The 28V in these names does not occur in the enumerators: 28VOut stands for OutHighLimit and
    // OutLowLimit, 28VIn for InHighLimit and InLowLimit. The matching voltage getters above say
    // 24VOut and 24VIn.
    QVariant get28VOutHighLimit() { return readVariable(OutHighLimit); }
    void set28VOutHighLimit(const QVariant& v) { writeVariable(OutHighLimit, v); }
    void set28VOutHighLimitValue(const QVariant& v) { storeVariable(OutHighLimit, v); }
    QVariant get28VOutLowLimit() { return readVariable(OutLowLimit); }
    void set28VOutLowLimit(const QVariant& v) { writeVariable(OutLowLimit, v); }
    void set28VOutLowLimitValue(const QVariant& v) { storeVariable(OutLowLimit, v); }
    QVariant get28VInHighLimit() { return readVariable(InHighLimit); }
    void set28VInHighLimit(const QVariant& v) { writeVariable(InHighLimit, v); }
    void set28VInHighLimitValue(const QVariant& v) { storeVariable(InHighLimit, v); }
    QVariant get28VInLowLimit() { return readVariable(InLowLimit); }
    void set28VInLowLimit(const QVariant& v) { writeVariable(InLowLimit, v); }
    void set28VInLowLimitValue(const QVariant& v) { storeVariable(InLowLimit, v); }
    QVariant get1V5HighLimit() { return readVariable(HighLimit1V5); }
    void set1V5HighLimit(const QVariant& v) { writeVariable(HighLimit1V5, v); }
    void set1V5HighLimitValue(const QVariant& v) { storeVariable(HighLimit1V5, v); }
    QVariant get1V5LowLimit() { return readVariable(LowLimit1V5); }
    void set1V5LowLimit(const QVariant& v) { writeVariable(LowLimit1V5, v); }
    void set1V5LowLimitValue(const QVariant& v) { storeVariable(LowLimit1V5, v); }
    QVariant get2V5HighLimit() { return readVariable(HighLimit2V5); }
    void set2V5HighLimit(const QVariant& v) { writeVariable(HighLimit2V5, v); }
    void set2V5HighLimitValue(const QVariant& v) { storeVariable(HighLimit2V5, v); }
    QVariant get2V5LowLimit() { return readVariable(LowLimit2V5); }
    void set2V5LowLimit(const QVariant& v) { writeVariable(LowLimit2V5, v); }
    void set2V5LowLimitValue(const QVariant& v) { storeVariable(LowLimit2V5, v); }

    // ------------------------------------------------ ports and fixtures
    void discoverPorts();
    // The driver's answer to a port discovery: one port per type byte.
    void handleDiscoverPorts(quint32 count, const QByteArray& types);
    void discoverFixtures();

    // ------------------------------------------------------------- hooks
    void setDriverThread(DriverThread* driver) override;
    // Called with a command from the device queue before it goes to the driver. It stamps the
    // command and returns true if the driver is to have it, or false if it is not to be sent.
    bool deviceSpecificDeviceCommandExecutor(ZqCommand* cmd) override;
    // The same decision for the head of one port's queue. Unlike the device hook, it also changes
    // the queue itself for light data, highlights and commands the supply does not know.
    bool deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd) override;
    // Fixture discovery ends by the supply's own time-out.
    bool driverOwnsDeviceCommand(const ZqCommand* cmd) const override;
    void unqueueCommand(bool queued) override;

public slots:
    void test() override;
    bool supportsFileTransfer() override;
    void setIPAddress(const QHostAddress& address);
    void setHostAddress(const QVariant& address);
    void setIDString(const QVariant& name);
    void setUserName(const QVariant& name);
    void startDiscoveringFixtures(int uid);
    // Matched to this supply by its address, since a driver signal may concern another supply. It
    // both reports the fixture and keeps the discovery open.
    void handleBlinkScanResponse(const QHostAddress& address, quint8 portIndex, quint64 sn);
    void handleBlinkScanResponsePixelChain(const QHostAddress& address, quint8 portIndex, quint16 chainIndex,
                                           quint32 numPixels);
    void handleDiscoverTimeout() override;
    void handleBlinkEEReadResponse(unsigned long ip, unsigned long sn, unsigned char address, unsigned char value);
    void handleSignalBlinkScan2Response(unsigned long ip, unsigned char portIndex, unsigned char entryCount,
                                        ZqDeviceLib::BlinkScan2_Reply_Entry* entries);
    void handleDorvSetProperty(int uid, const QHostAddress& address, bool ok);
    // The driver answers device value reads (code 19) and fixture property code reads (code 17)
    // with the same signal, so a reply reaching this slot can be either kind.
    void handleDeviceVariableReply(unsigned long ip, quint16 valueID, quint32 value);
    // Carries no address and so cannot check which supply answered: the reply must already have
    // been matched to this one. It must also fit the read at the head of the port's queue, or it
    // is ignored.
    void handleFixtureVariableReply(quint32 portIndex, quint32 fixtureIndex, quint16 valueID, quint32 value);

signals:
    // Carries a single number read by property code. Fixture reads that go through EEPROM
    // addresses report a list of bytes by fixturePropertyMapByteData instead.
    void fixturePropertyVXTypeData(quint32 fixtureUID, QString propertyName, quint32 propertyVal);
    // Takes the place of discoveredPixelChain once the port has a fixture, so that a repeated scan
    // does not announce the chain a second time. The uid is that of the port's first fixture.
    void updateChainPixelCount(quint32 fixtureUID, quint8 pixelCount);

protected:
    // Cached, or unread: then it reports unread and asks the supply.
    QVariant readVariable(Variable v);
    // Nothing for the cached value; otherwise unread, the write, a read-back.
    void writeVariable(Variable v, const QVariant& value);
    // A value the supply reported.
    void storeVariable(Variable v, const QVariant& value);

private:
    // The discovery code passes the result straight to the device queue and keeps no pointer of
    // its own.
    ZqCommand* newCommand(ASYNCCMD code) const;
    // The values every command leaves with: uid, address, protocol version.
    void stampCommand(ZqCommand* cmd) const;
    // The supply's address as a number, against which the handlers compare the sender of a reply.
    // Replies from other addresses are ignored without a log line.
    quint32 ipv4() const;
    // Also used to tell the application that a value is no longer known, by passing the unread
    // marker, as discoverFixtures does for the node count.
    void reportProperty(const char* name, const QVariant& value);
    // Stores and reports a value when it differs from the cached one.
    void storeOnChange(QVariant& cached, const QVariant& value, const char* name);
    // Starts or restarts the discovery timer and announces it. Handlers that only prolong a
    // discovery can restart the timer directly, without the announcement.
    void startQuietTime(int ms);
    void reportBlindWrite(const ZqCommand* cmd);

    // The braces start the address as six zero bytes, so macValue has a defined result before any
    // address is set.
    std::array<quint8, 6> m_mac{};
    QVariant m_macText;
    // Decides which replies are accepted. After a change of address, answers still arriving from
    // the old one no longer match.
    QHostAddress m_ip;
    QVariant m_universe;
    // Steers port discovery: 2 asks the supply, 1 means a single port, and anything that does not
    // convert to a number counts as 0, that is, not read yet.
    QVariant m_vexnetVersion;
    QVariant m_manufacturer;
    QVariant m_deviceType;
    QVariant m_sft;
    QVariant m_fwRev;
    QVariant m_fwVer;
    QVariant m_fullSft;
    QVariant m_idString;
    // One entry per Variable, with the enumerator as the index.
    std::array<QVariant, VariableCount> m_values;
};

} // namespace ZqDeviceLib
