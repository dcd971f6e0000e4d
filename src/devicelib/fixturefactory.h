#pragma once

#include "devicelib/devicefactory.h"
#include "devicelib/fixturedevice.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class ZqCommand;

namespace ZqDeviceLib {

// The one maker of fixture objects. A supply's report of a serial number or
// of a pixel chain, or a request for a proxy (a placeholder for a fixture not
// found yet), becomes an object of the class the product type names, given
// its identity, entered into the tables and announced: attached fixtures by
// assignFixtureToPort, the others by createdFixtureDevice. Later a fixture
// may be replaced by a better-fitting class under the same uid; the replaced
// object stays alive (a replaced Sheen as its replacement's parent), only
// the tables stop pointing to it.
//
// Serialised and RDM fixtures with a valid serial number are also found by
// it: discovered ones in one table, proxies in the other.
class FixtureFactory : public DeviceFactory
{
    Q_OBJECT
public:
    explicit FixtureFactory(QObject* parent = nullptr);
    ~FixtureFactory() override;
    using DeviceFactory::createProxyDevice;

    // A bare object of the class the 32-bit product type names, the factory
    // its parent; null only when it cannot be allocated.
    FixtureDevice* createFixtureObjectFromType(quint32 productType);
    void handleDiscoveredSNFixture(quint32 dorvUID, quint8 portIndex, quint64 fixtureSN);
    // Each report makes a new object: a chain reported twice is listed twice.
    void handleDiscoveredPixelChain(quint32 dorvUID, quint8 portIndex, quint32 numPixels, quint32 dorvProductType);

    FixtureDevice* getFixtureDevice(quint32 uid) const;
    // Discovered fixtures first, then proxies.
    FixtureDevice* getFixtureDeviceBySN(quint64 sn) const;
    FixtureDevice* getProxyFixtureDeviceBySN(quint64 sn) const;

public slots:
    void test() override;
    void destroyProxyDevice(quint32 uid) override;
    void populateLookupTables(ZqDeviceLib::Device* newDevice) override;
    // A second request for the same number makes a second proxy.
    virtual void createProxyDevice(quint64 deviceIDorSN, quint32 dorvUID, quint8 portIndex);
    // Unlists the fixture; the object stays the factory's child.
    virtual void destroyFixture(quint32 uid);

    // A string told its property-list kind by its supply: kind 2 makes it an
    // ElviTrimString, kind 3 on supply firmware 16 or later a FenrowNewFwString.
    void handleUpdatePropertyList(quint32 uid, int dorvFW, quint8 kind);
    // A Sheen asking (type 5) to become a SheenWithResolution.
    void handleChangeObjectType(quint32 uid, quint32 fixtureType);

signals:
    void noneSerializedFixture(quint32 dorvUid, quint32 portIndex);
    void readFixtureNodeCount(quint32 uid);
    void propertyListChanged(quint32 uid, QStringList propertyNames);
    void alreadyExists(int dorvUid, int fixtureUid);
    void rdmHardPropertyGet(quint32 dorvUID, quint32 fixtureUID, quint64 sn, QString propertyName);
    void rdmHardPropertySet(quint32 dorvUID, quint32 fixtureUID, quint64 sn, QString propertyName, QVariant value);
    void fixtureCommand(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, ZqCommand* cmd);
    void assignFixtureToPort(FixtureDevice::FixtureType type, quint32 dorvUID, quint8 portIndex, quint32 fixtureUID,
                             QString name);
    void dravicStringFound(quint32 dorvUID, quint32 fixtureUID, quint8 portIndex, quint32 nodeCount);
    void disconnectProxyFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void destroyProxyFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);

private:
    // Name, picture and page of a product type (a trim string's own with custom).
    static void nameAfter(FixtureDevice* fixture, quint32 productType, bool custom = false);
    // Product type, then name, picture and page of that type.
    static void dress(FixtureDevice* fixture, quint32 productType);
    // Drops every serial-number entry that points to one of these objects.
    void forgetSerialNumbers(const QObject* object, const QObject* other = nullptr);

    QHash<quint64, FixtureDevice*> m_discoveredBySN;
    QHash<quint64, FixtureDevice*> m_proxiesBySN;
};

} // namespace ZqDeviceLib
