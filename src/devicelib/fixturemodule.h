#pragma once

#include "devicelib/devicemodule.h"
#include "devicelib/fixturedevice.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class ZqCommand;

namespace ZqDeviceLib {

class FixtureFactory;

// The fixture side of the device library: owns the fixture factory and is
// the facade's one way to fixtures. It forwards queries to the factory,
// attaches and detaches proxies, turns channel bytes or colours for many
// fixtures into one list of light-data commands per supply port, and hands
// the supplies' discoveries and property answers to the factory or to the
// fixture concerned.
//
// fixturesLightDataCommands must reach its receiver directly (same thread,
// not queued): the commands of a list are freed as soon as the emission
// returns.
class FixtureModule : public DeviceModule
{
    Q_OBJECT
public:
    explicit FixtureModule(QObject* parent = nullptr);
    ~FixtureModule() override;
    using DeviceModule::createProxyDevice;
    using DeviceModule::getDeviceProperty;

    // The 16-bit product types a proxy fixture may be made for.
    static bool isProxyFixtureType(quint16 productType);

    FixtureFactory* fixtureFactory() const { return m_factory; }
    QList<quint32> proxyDeviceUIDList() const;
    FixtureDevice* getFixtureDeviceByUID(quint32 uid) const;
    FixtureDevice* getFixtureDeviceBySN(quint64 sn) const;
    FixtureDevice* getProxyFixtureDeviceBySN(quint64 sn) const;

    void assignOrphanToPort(quint32 fixtureUID, quint32 dorvUID, quint8 portIndex);
    void disconnectProxyFixture(quint32 fixtureUID);

    // False for a uid the factory does not own.
    bool setFixtureChannelData(quint32 fixtureUID, const QVector<quint8>& bytes);
    // Every fixture takes the bytes from the start, at its own address; the
    // whole universe goes out, black where no fixture lies.
    void setFixturesChannelData(const QList<quint32>& fixtureUIDs, const QVector<quint8>& bytes);
    // The fixtures at the lowest address start with the first colour, those
    // at the next address with the second, and so on, wrapping round; flag
    // is passed to each fixture, which does not use it.
    void setFixturesColorData(const QList<quint32>& fixtureUIDs, const QList<QColor>& colors, int startDMX,
                              int endDMX, bool padWithBlack, bool flag);

public slots:
    void test() override;
    QList<quint32> deviceUIDList() override;
    void destroyProxyDevice(quint32 uid) override;
    QStringList devicePropertiesList(quint32 uid) override;
    bool isPropertyWritable(quint32 uid, const QString& propertyName) override;
    void setDeviceProperty(quint32 uid, const QString& propertyName, const QVariant& value) override;
    // Only for the product types isProxyFixtureType accepts.
    virtual void createProxyDevice(quint64 deviceIDorSN, quint32 dorvUID, quint8 portIndex);
    virtual void destroyFixture(quint32 uid);
    // The value arrives as devicePropertyValue; false for a uid not owned.
    virtual bool getDeviceProperty(quint32 uid, const QString& propertyName, bool hardRead);

    void handleUpdatePropertyList(quint32 uid, int dorvFW, quint8 kind);
    void handleDiscoveredSNFixture(quint32 dorvUID, quint8 portIndex, quint64 fixtureSN);
    void handleDiscoveredPixelChain(quint32 dorvUID, quint8 portIndex, quint32 numPixels, quint32 dorvProductType);
    void handleFixturePropertyMapByteData(quint32 sn, QString propertyName, QVector<QVariant> propertyData);
    void handleProxyFixturePropertyMapByteData(quint32 sn, QString propertyName, QVector<QVariant> propertyData);
    void handleFixturePropertyVXTypeData(quint32 fixtureUID, QString propertyName, quint32 propertyVal);
    void handleFixtureRDMPropertyData(quint32 fixtureUID, QString propertyName, QVariant propertyVal);
    void handleUpdateChainPixelCount(quint32 fixtureUID, quint8 pixelCount);

signals:
    void propertyListChanged(quint32 uid, QStringList propertyNames);
    void readFixtureNodeCount(quint32 uid);
    void alreadyExists(int dorvUid, int fixtureUid);
    void rdmHardPropertyGet(quint32 dorvUID, quint32 fixtureUID, quint64 sn, QString propertyName);
    void rdmHardPropertySet(quint32 dorvUID, quint32 fixtureUID, quint64 sn, QString propertyName, QVariant value);
    void fixtureCommand(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, ZqCommand* cmd);
    void fixturesLightDataCommands(quint32 dorvUID, quint8 portIndex, int startDMX, int endDMX, bool padWithBlack,
                                   QList<ZqCommand*> cmdList);
    void assignFixtureToPort(FixtureDevice::FixtureType type, quint32 dorvUID, quint8 portIndex, quint32 fixtureUID,
                             QString name);
    void dravicStringFound(quint32 dorvUID, quint32 fixtureUID, quint8 portIndex, quint32 nodeCount);
    void noneSerializedFixture(quint32 dorvUid, quint32 portIndex);
    void disconnectProxyFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void destroyProxyFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);

private:
    // The fixture of an owned uid, or null.
    FixtureDevice* ownedFixture(quint32 uid) const;
    // Emits one list per port and frees its commands.
    struct PortCommands;
    void emitPerPort(PortCommands& lists, int startDMX, int endDMX, bool padWithBlack);

    FixtureFactory* m_factory = nullptr;
};

} // namespace ZqDeviceLib
