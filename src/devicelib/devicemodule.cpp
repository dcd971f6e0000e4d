#include "devicemodule.h"

namespace ZqDeviceLib {

DeviceModule::DeviceModule(QObject* parent) : QObject(parent)
{
    registerLogMetaTypes();
    setObjectName(QStringLiteral("DeviceModule"));
    if (parent) {
        connect(this, SIGNAL(libraryError(quint32,QVector<QVariant>,QString)),
                parent, SIGNAL(libraryError(quint32,QVector<QVariant>,QString)));
        connect(this, SIGNAL(log(LOGPRIORITY,LOGTYPE,QString,QString)),
                parent, SIGNAL(log(LOGPRIORITY,LOGTYPE,QString,QString)));
        connect(this, SIGNAL(devicePropertyValue(Device::Category,quint32,QString,QVariant)),
                parent, SIGNAL(devicePropertyValue(Device::Category,quint32,QString,QVariant)));
        connect(this, SIGNAL(devicePropertyObjectValue(quint32,QString,const QObject*)),
                parent, SIGNAL(devicePropertyObjectValue(quint32,QString,const QObject*)));
        connect(this, SIGNAL(createdDorvDevice(quint32,Device::Category,QString)),
                parent, SIGNAL(createdDorvDevice(quint32,Device::Category,QString)));
        connect(this, SIGNAL(createdFixtureDevice(quint32,quint32,Device::Category,QString)),
                parent, SIGNAL(createdFixtureDevice(quint32,quint32,Device::Category,QString)));
    }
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
