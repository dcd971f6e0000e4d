#pragma once

#include "devicelib/devicemodule.h"
#include "devicelib/fixturedevice.h"
#include "zqcolor/zqcolor.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QHostAddress;
class QIODevice;
class QNetworkAddressEntry;
class ZqCommand;

namespace ZqDeviceLib {

class BrxFactory;
class DorvDevice;
class Os3Factory;
class PlayerFactory;
class Port;
class USBDorvDevice;

// The device library's module for supplies: it owns the two show-player
// factories (third-generation player first in every lookup), finds a supply
// by uid and forwards each request to it, one of its ports or its USB side,
// runs the blind fixture work over every supply, and relays the supplies'
// reports to its parent, the facade. A uid that names no supply does nothing
// (lookups return null, false or nothing).
class DorvModule : public DeviceModule
{
    Q_OBJECT
public:
    using DeviceModule::getDeviceProperty;
    explicit DorvModule(QObject* parent = nullptr);
    ~DorvModule() override;

    Os3Factory* os3Factory() const;
    BrxFactory* brxFactory() const;

    // Takes over a supply that neither player factory makes (an Ethernet
    // supply found by other means): it is listed after the players', as
    // discovered, and lives until removed or the module goes.
    void adoptSupply(DorvDevice* supply);
    void removeAdoptedSupply(quint32 uid);

    // Lookups.
    DorvDevice* getDorvDeviceByUID(quint32 uid) const;
    DorvDevice* getDorvDeviceBySN(quint64 sn) const;
    Port* getPortByIndex(quint32 uid, quint8 index) const;
    bool portValid(quint32 uid, quint8 index) const;
    bool isProxyDevice(DorvDevice* device) const;
    QList<quint32> currentlyAvailableDeviceUIDList() const;
    QList<quint32> proxyDeviceUIDList() const;
    QList<quint32> fixtureUIDList(quint32 uid) const;
    QList<quint32> fixtureUIDListByPort(quint32 uid, quint8 portIndex) const;
    QList<quint32> dravicFixtureUIDList(quint32 uid) const;
    bool supportsFileTransfer(quint32 uid) const;
    QVector<quint8> getPortDMXBuffer(quint32 uid, quint8 portIndex) const;

    // Discovery and the newest player firmware.
    void discoverDevices();
    void setLatestFirmwareVerison(const QString& appName, quint32 major, quint32 minor, quint32 build);

    // One supply. dorvConnect and dorvDisconnect return 0, or -2 when no
    // supply has the uid.
    int dorvConnect(quint32 uid, bool wait);
    int dorvDisconnect(quint32 uid, bool wait);
    // A USB player found lost lets its link go at once (USBDorvDevice::abandonLink).
    void abandonLink(quint32 uid);
    // No link request of the supply waits for its answer (DorvDevice::linkSettled).
    bool linkSettled(quint32 uid) const;
    bool dorv60DvProgram(quint32 uid, quint8 portIndex, const QList<quint8>& data);
    void highlightSerialNumber(quint32 dorvUID, quint64 sn, bool byte1Mask, bool byte2Mask, bool byte3Mask,
                               bool byte4Mask, quint8 ch1DMX, quint8 ch2DMX, quint8 ch3DMX);
    // allPorts walks ports 0 to 15, skipping those the supply lacks.
    void setPortDMXBuffer(quint32 dorvUID, bool allPorts, quint8 portIndex, const QVector<quint8>& buffer,
                          bool flag, bool send, quint32 universe);
    void clearQueue(int uid);

    // Files, effects and live play of a show player that takes them over
    // USB. Nothing waits: the outcome arrives as the supply's usb_ result.
    // The objects and devices passed must live until it has.
    void getFileList(quint32 uid);
    void writeFile(quint32 uid, const QIODevice* source, const QString& name);
    void getFile(quint32 uid, const QString& name, QString& localPath);
    void getFile(quint32 uid, const QString& name, QIODevice* target, int offset);
    void sendQObject(quint32 uid, const QObject* object, const QStringList& properties);
    void getQObject(quint32 uid, const QString& name, QObject* object);
    void getActiveEffect(quint32 uid);
    void setActiveEffect(quint32 uid, const QString& name);
    void abortFileTransfer(quint32 uid);
    void enableLivePlay(quint32 uid, bool on);

    // Blind fixture work and resets over the supplies.
    void blindSetFixtureProperty(quint64 sn, const QString& propertyName, const QVariant& propertyValue);
    // A hybrid supply's own serial number is written to it alone and leaves
    // the table.
    void blindFixtureAddressBySN(QHash<quint64, quint16>& snDmxPairs);
    void clearQueueResetDevices(bool keepQueued);
    void resetDevice(int uid);

    // Kept for the supply kinds no factory here makes; they do nothing.
    void setVexnetInterface(QNetworkAddressEntry& entry);
    void getInterface(QHostAddress& ipAddress, quint32& netmask, QHostAddress& broadcastAddress) const;
    void setRuloProRefreshRate(int dorvUID, quint32 refreshRate);
    void setRuloProFirmwareVersion(int dorvUID, char* fileData, int fileSize);

public slots:
    void test() override;
    QList<quint32> deviceUIDList() override;
    void createProxyDevice(quint32 productType, quint32 dorvUID, quint8 portIndex) override;
    QStringList devicePropertiesList(quint32 uid) override;
    void setDeviceProperty(quint32 uid, const QString& propertyName, const QVariant& value) override;
    virtual QList<quint64> getDorvProxySNs();
    virtual void getDeviceProperty(quint32 uid, const QString& propertyName, bool hardRead);

    void discoverFixtures(quint32 dorvUID);
    void discoverHybridNodeCount(quint32 dorvUID);

    void handleFixtureCommand(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, ZqCommand* cmd);
    void fillBufferWithDataLight(quint32 dorvUID, bool allPorts, quint8 portIndex, int startDMX, int endDMX,
                                 bool padWithBlack, ZqColor color);
    void handleFixturesLightDataCommands(quint32 dorvUID, quint8 portIndex, int startDMX, int endDMX, bool pad,
                                         QList<ZqCommand*> cmdList);
    void handleAssignFixtureToPort(FixtureDevice::FixtureType type, quint32 dorvUID, quint8 portIndex,
                                   quint32 fixtureUID, QString name);
    void handleDravicStringFound(quint32 dorvUID, quint32 fixtureUid, quint8 portIndex, quint32 nodeCount);
    void handleCreatedFixtureDevice(quint32 dorvUID, quint32 fixtureUID, Device::Category dc, QString name);
    void handleDisconnectProxyFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void handleDestroyProxyFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void handleFixtureAlreadyExists(int dorvUid, int fixtureUid);
    void handleRdmHardPropertyGet(quint32 dorvUID, quint32 fixtureUID, quint64 sn, QString name);
    void handleRdmHardPropertySet(quint32 dorvUID, quint32 fixtureUID, quint64 sn, QString name, QVariant value);
    void handleDorvDeviceFault(quint32 uid, quint32 faultID);

signals:
    void discoveryTimerStart(int ms, bool start);
    void alreadyExists(quint32 uid, Device::Category dc, QString name);
    void updateFirmwareProgress(int percentage);
    void emptyQueue();
    void doneDiscoveringFixture(int uid);
    void updatePropertyList(quint32 uid, int dorvFW, quint8 value);
    void dorvDeviceFault(quint32 dorvUID, quint32 faultID);
    void restartAppDiscoveryTimer(int uid, bool start);
    void createdDorvPort(quint32 dorvUID, quint8 portIndex);
    void discoveredFixture(quint32 dorvUID, quint8 portIndex, quint64 sn);
    void discoveredPixelChain(quint32 dorvUID, quint8 portIndex, quint32 numPixels, quint32 dorvProductType);
    void assignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name);
    void disconnectedFixtureFromPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void destroyedFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void fixturePropertyMapByteData(quint32 sn, QString propertyName, QVector<QVariant> propertyData);
    void proxyFixturePropertyMapByteData(quint32 sn, QString propertyName, QVector<QVariant> propertyData);
    void fixturePropertyVXTypeData(quint32 fixtureUID, QString propertyName, quint32 propertyVal);
    void fixtureRDMPropertyData(quint32 fixtureUID, QString propertyName, QVariant propertyVal);
    void updateChainPixelCount(quint32 fixtureUID, quint8 pixelCount);
    void dorvBusy(quint32 dorvUID, bool busy);
    void fileTransferProgress(quint32 percentage);
    void settingValues(int uid);

private:
    // The factory that owns the uid, third-generation player factory first.
    PlayerFactory* owningFactory(quint32 uid) const;
    // The USB show player side of a supply that takes direct file work;
    // null, with a warning naming the request, otherwise.
    USBDorvDevice* directTransferPlayer(quint32 uid, const char* request);
    USBDorvDevice* usbSupply(quint32 uid) const;
    // Every existing port of the range: 0 to 15, or the one asked for.
    QList<Port*> portRange(quint32 uid, bool allPorts, quint8 portIndex) const;
    // Ports 0 to port count - 1; the supply must have each.
    static QList<Port*> allPortsOf(DorvDevice* supply);
    // A supply that drives simple driver-chip chains: nothing is sent blind
    // through it.
    bool skipsBlindWork(DorvDevice* supply) const;

    DorvDevice* adoptedSupply(quint32 uid) const;

    Os3Factory* m_os3 = nullptr;
    BrxFactory* m_brx = nullptr;
    QList<DorvDevice*> m_adopted;
};

} // namespace ZqDeviceLib
