#pragma once

#include "devicelib/device.h"
#include "logger/logpriority.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class ZqCommand;

namespace ZqDeviceLib {

// Base of every factory: it keeps the uids and the uid-to-device table of the
// devices it made and answers property requests for them. The devices are its
// children. Subclasses fill the lists as they discover and make devices; the
// base only ever takes uids off the currently-discovered list.
class DeviceFactory : public QObject
{
    Q_OBJECT
public:
    enum FactoryType : quint32 {
        Os3Factory = 2,
        FixtureFactory = 3,
        BrxFactory = 4,
        NotSet = 255
    };

    explicit DeviceFactory(QObject* parent = nullptr);
    ~DeviceFactory() override;

    bool ownsUID(quint32 uid) const;
    QStringList devicePropertiesList(quint32 uid);
    bool isPropertyWritable(quint32 uid, const QString& propertyName);
    void getDeviceProperty(quint32 uid, const QString& propertyName, bool hardRead);
    void setDeviceProperty(quint32 uid, const QString& propertyName, const QVariant& value);
    void removeFromCurrentlyDiscovered(quint32 uid);

    QList<quint32> currentlyDiscoveredList() const;
    QList<quint32> discoveredDeviceList() const;
    QList<quint32> proxyDeviceList() const;
    QList<quint64> proxyDeviceSNs() const;

    void setFactoryType(FactoryType type);
    FactoryType rtti() const;

public slots:
    virtual void test();
    virtual void discoverDevices();
    virtual void createProxyDevice(quint32 deviceIDorSN, quint32 dorvUID, quint8 portIndex);
    virtual void destroyProxyDevice(quint32 uid);
    virtual void populateLookupTables(ZqDeviceLib::Device* device);

signals:
    void libraryError(quint32 errorCode, QVector<QVariant> additionalInfo, QString verboseError);
    void log(LOGPRIORITY logLevel, LOGTYPE logType, QString objectName, QString logMessage);
    void createdDorvDevice(quint32 uid, Device::Category dc, QString name);
    void createdFixtureDevice(quint32 dorvUID, quint32 fixtureUID, Device::Category dc, QString name);
    void destroyedDevice(quint32 uid);
    void sendCommand(ZqCommand* cmd);
    void devicePropertyValue(Device::Category dc, quint32 uid, QString propertyName, QVariant propertyValue);
    void devicePropertyObjectValue(quint32 uid, QString propertyName, const QObject* value);

protected:
    // The lists and the table, for subclasses to fill as they make devices.
    QList<quint32>& discoveredDevices();
    QList<quint32>& currentlyDiscovered();
    QList<quint32>& proxyDevices();
    QList<quint64>& proxySerialNumbers();
    QHash<quint32, Device*>& deviceTable();
    const QHash<quint32, Device*>& deviceTable() const;

    // The device of an owned uid, or null.
    Device* ownedDevice(quint32 uid) const;
    void logLine(eLogPriority priority, const QString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ZqDeviceLib
