#pragma once

#include "devicelib/dorvfactory.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

namespace ZqDeviceLib {

class DriverThread;
class PlayerDevice;

// What the two show-player factories share: a discovery driver that lists the
// players on USB, one supply per player found (with a driver of its own, on
// its own thread), re-found players reported as already existing, proxies
// without a driver, and the latest firmware handed to every player. Players
// are never removed: one that vanishes stays, undiscovered.
class PlayerFactory : public DorvFactory
{
    Q_OBJECT
public:
    // Makes the driver of one player, already associated with its serial
    // number; creator, when given, is named in the driver's log. Tests and
    // benchmarks put their own drivers in here.
    using DriverMaker = std::function<DriverThread*(quint64 serialNumber, QObject* creator)>;

    ~PlayerFactory() override;

    // An empty maker restores the real driver.
    void setDriverMaker(DriverMaker maker);
    // Stores the newest player firmware known and checks every player
    // against it.
    void setLatestFirmwareVerison(uint major, uint minor, uint build);
    // Every player made, proxies included (the last proxy only: they share
    // the placeholder serial number).
    PlayerDevice* deviceBySerialNumber(quint64 serialNumber) const;
    DriverThread* discoveryDriver() const;

public slots:
    void discoverDevices() override;
    void handleDiscoveredDevice(quint64 sn, quint64 fw, QString driver);
    void populateLookupTables(ZqDeviceLib::Device* device) override;
    // The argument is not used: the factory knows its kind.
    virtual void createProxyDevice(const QVariant& productType);

signals:
    void dorvDeviceFault(quint32 dorvUID, quint32 faultID);

protected:
    struct Kind
    {
        QString objectName;
        FactoryType type;
        QString shortName;     // "Os3" or "Brx" in the log lines
        QString productName;   // the players' device name
        QString discoveryText; // "Discovering ... devices."
        int portCount;
        // A pass closes the link of every player it is about to look for.
        bool disconnectOnPass;
    };

    PlayerFactory(QObject* parent, const Kind& kind);

    // The concrete factory makes its discovery driver in its constructor.
    void setDiscoveryDriver(DriverThread* driver);
    virtual PlayerDevice* newDevice() = 0;
    virtual DriverThread* newDriver(quint64 serialNumber, QObject* creator) = 0;
    // The creator passed to a player's driver: the player, or nobody.
    virtual QObject* driverCreator(PlayerDevice* device) const = 0;
    // Relays of the concrete kind, after the common ones.
    virtual void connectDriver(DriverThread* driver);

private:
    Kind m_kind;
    quint8 m_latestMajor = 0;
    quint8 m_latestMinor = 0;
    quint8 m_latestBuild = 0;
    DriverThread* m_discovery = nullptr;
    DriverMaker m_maker;
    QHash<quint64, PlayerDevice*> m_bySerialNumber;
};

} // namespace ZqDeviceLib
