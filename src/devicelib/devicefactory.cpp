/*
 * Answers property requests by uid for the devices a subclass has made. Each request goes through
 * ownedDevice, which wants the uid on the discovered or proxy list and then looks it up in the
 * table, so a subclass must keep lists and table in step. Requests for other uids end quietly with
 * an empty list, false or no signal. A value that is read comes back as devicePropertyValue,
 * relayed from the device to its parent. The discovery and proxy slots here only log, and
 * subclasses override them to do the work.
 */
#include "devicefactory.h"

#include "devicelib/signalrelay.h"
#include "devicelib/zqcommand.h"

namespace ZqDeviceLib {

struct DeviceFactory::Impl
{
    FactoryType type = NotSet;
    QList<quint32> discovered;
    // Plays no part in ownership: ownsUID looks at the discovered and proxy lists alone.
    QList<quint32> currentlyDiscovered;
    QList<quint32> proxies;
    QList<quint64> proxySNs;
    // Plain pointers that the table never deletes; an entry must not outlive its device.
    QHash<quint32, Device*> table;
};

DeviceFactory::DeviceFactory(QObject* parent) : QObject(parent), d(new Impl)
{
    registerLogMetaTypes();
    setObjectName(QStringLiteral("DeviceFactory"));
    SignalRelay::relay(this, parent, {SignalRelay::libraryError(), SignalRelay::log(),
                                      SignalRelay::createdDorvDevice(), SignalRelay::createdFixtureDevice(),
                                      SignalRelay::devicePropertyValue(),
                                      SignalRelay::devicePropertyObjectValue()});
}

// Impl, with the table, is destroyed before QObject deletes the child devices, so a device's
// destructor must not reach back into the factory.
DeviceFactory::~DeviceFactory() = default;

bool DeviceFactory::ownsUID(quint32 uid) const
{
    return d->discovered.contains(uid) || d->proxies.contains(uid);
}

Device* DeviceFactory::ownedDevice(quint32 uid) const
{
    // value() gives null, without adding an entry, when a listed uid is absent from the table.
    return ownsUID(uid) ? d->table.value(uid, nullptr) : nullptr;
}

QStringList DeviceFactory::devicePropertiesList(quint32 uid)
{
    QStringList names;
    if (Device* device = ownedDevice(uid))
        device->appendPropertiesUpToClass(names, device->metaObject());
    return names;
}

bool DeviceFactory::isPropertyWritable(quint32 uid, const QString& propertyName)
{
    Device* device = ownedDevice(uid);
    // A uid this factory does not own gets the same answer as a read-only property.
    return device && device->isPropertyWritable(propertyName);
}

void DeviceFactory::getDeviceProperty(quint32 uid, const QString& propertyName, bool hardRead)
{
    if (Device* device = ownedDevice(uid))
        device->getProperty(propertyName, hardRead);
}

// The name check matters because setProperty would create a dynamic property for an undeclared
// name instead of refusing it.
void DeviceFactory::setDeviceProperty(quint32 uid, const QString& propertyName, const QVariant& value)
{
    // The facade has checked the name against the device's property list.
    if (Device* device = ownedDevice(uid))
        device->setProperty(propertyName.toLatin1().constData(), value);
}

void DeviceFactory::removeFromCurrentlyDiscovered(quint32 uid)
{
    // The uid leaves this one list only, so the factory still owns the device and goes on
    // answering for it.
    if (ownsUID(uid))
        d->currentlyDiscovered.removeAll(uid);
}

QList<quint32> DeviceFactory::currentlyDiscoveredList() const { return d->currentlyDiscovered; }
QList<quint32> DeviceFactory::discoveredDeviceList() const { return d->discovered; }
QList<quint32> DeviceFactory::proxyDeviceList() const { return d->proxies; }
QList<quint64> DeviceFactory::proxyDeviceSNs() const { return d->proxySNs; }
void DeviceFactory::setFactoryType(FactoryType type) { d->type = type; }
DeviceFactory::FactoryType DeviceFactory::rtti() const { return d->type; }

// These accessors return the containers themselves, not copies as the public getters do, so a
// subclass's change shows at once in ownsUID and ownedDevice.
QList<quint32>& DeviceFactory::discoveredDevices() { return d->discovered; }
QList<quint32>& DeviceFactory::currentlyDiscovered() { return d->currentlyDiscovered; }
QList<quint32>& DeviceFactory::proxyDevices() { return d->proxies; }
QList<quint64>& DeviceFactory::proxySerialNumbers() { return d->proxySNs; }
QHash<quint32, Device*>& DeviceFactory::deviceTable() { return d->table; }
const QHash<quint32, Device*>& DeviceFactory::deviceTable() const { return d->table; }

void DeviceFactory::test()
{
    logLine(LOG_WARNING, QStringLiteral("test() not reimplemented for this factory."));
}

void DeviceFactory::discoverDevices()
{
    logLine(LOG_WARNING, QStringLiteral("discoverDevices() not reimplemented for this factory."));
}

void DeviceFactory::createProxyDevice(quint32, quint32, quint8)
{
    logLine(LOG_WARNING, QStringLiteral("createProxyDevice() not reimplemented for this factory."));
}

void DeviceFactory::destroyProxyDevice(quint32)
{
    logLine(LOG_WARNING, QStringLiteral("destroyProxyDevice() not reimplemented for this module."));
}

void DeviceFactory::populateLookupTables(Device*)
{
    logLine(LOG_WARNING, QStringLiteral("populateLookupTables() not reimplemented for this factory."));
}

void DeviceFactory::logLine(eLogPriority priority, const QString& text)
{
    emit log(priority, LOG_TYPE_DEVICELIB, objectName(), text);
}

} // namespace ZqDeviceLib
