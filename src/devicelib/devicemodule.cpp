/*
 * Fallback behaviour for a device module: each request slot does no work, logs a warning and,
 * where a result is due, returns an empty list or false. The constructor ties the module's signals
 * to its parent, and the warnings leave through logLine() as log() signals.
 */
#include "devicemodule.h"

#include "devicelib/signalrelay.h"

namespace ZqDeviceLib {

DeviceModule::DeviceModule(QObject* parent) : QObject(parent)
{
    registerLogMetaTypes();
    // logLine() reads this name at each call and sends it as the source, so a subclass that sets
    // its own name changes what its log lines show.
    setObjectName(QStringLiteral("DeviceModule"));
    // The list names all six signals the class declares; one added to the header needs its own
    // entry here.
    SignalRelay::relay(this, parent, {SignalRelay::libraryError(), SignalRelay::log(),
                                      SignalRelay::devicePropertyValue(),
                                      SignalRelay::devicePropertyObjectValue(),
                                      SignalRelay::createdDorvDevice(), SignalRelay::createdFixtureDevice()});
}

void DeviceModule::test()
{
    logLine(LOG_WARNING, QStringLiteral("test() not reimplemented for this module."));
}

QList<quint32> DeviceModule::deviceUIDList()
{
    logLine(LOG_WARNING, QStringLiteral("deviceUIDList() not reimplemented for this module."));
    return {};
}

void DeviceModule::createProxyDevice(quint32, quint32, quint8)
{
    logLine(LOG_WARNING, QStringLiteral("createProxyDevice() not reimplemented for this module."));
}

void DeviceModule::destroyProxyDevice(quint32)
{
    logLine(LOG_WARNING, QStringLiteral("destroyProxyDevice() not reimplemented for this module."));
}

QStringList DeviceModule::devicePropertiesList(quint32)
{
    logLine(LOG_WARNING, QStringLiteral("devicePropertiesList() not reimplemented for this module."));
    return {};
}

bool DeviceModule::isPropertyWritable(quint32, const QString&)
{
    logLine(LOG_WARNING, QStringLiteral("isPropertyWritable() not reimplemented for this module."));
    // The caller gets the same answer as for a read-only property; only the log tells them apart.
    return false;
}

void DeviceModule::getDeviceProperty(quint32, const QString&)
{
    logLine(LOG_WARNING, QStringLiteral("getDeviceProperty() not reimplemented for this module."));
}

void DeviceModule::setDeviceProperty(quint32, const QString&, const QVariant&)
{
    logLine(LOG_WARNING, QStringLiteral("setDeviceProperty() not reimplemented for this module."));
}

void DeviceModule::logLine(eLogPriority priority, const QString& text)
{
    emit log(priority, LOG_TYPE_DEVICELIB, objectName(), text);
}

} // namespace ZqDeviceLib
