/*
 * Declares a QObject whose virtual slots take requests keyed by uid and whose signals carry
 * results, new devices, errors and log text outward. Property reads and writes return void, so a
 * value or a failure can reach the caller only through a signal.
 */
#pragma once

#include "devicelib/device.h"
#include "logger/logpriority.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace ZqDeviceLib {

// Base of the supply and fixture modules: the interface the facade calls and
// the signals it relays up to its parent. A module owns its factories.
class DeviceModule : public QObject
{
    Q_OBJECT
public:
    explicit DeviceModule(QObject* parent = nullptr);

public slots:
    // None of these slots is pure: a subclass that leaves one out still compiles, and only the
    // warning logged at run time shows it.
    virtual void test();
    virtual QList<quint32> deviceUIDList();
    virtual void createProxyDevice(quint32 deviceIDorSN, quint32 dorvUID, quint8 portIndex);
    virtual void destroyProxyDevice(quint32 uid);
    virtual QStringList devicePropertiesList(quint32 uid);
    virtual bool isPropertyWritable(quint32 uid, const QString& propertyName);
    virtual void getDeviceProperty(quint32 uid, const QString& propertyName);
    virtual void setDeviceProperty(quint32 uid, const QString& propertyName, const QVariant& value);

signals:
    void libraryError(quint32 errorCode, QVector<QVariant> additionalInfo, QString verboseError);
    void log(LOGPRIORITY logLevel, LOGTYPE logType, QString objectName, QString logMessage);
    void createdDorvDevice(quint32 uid, Device::Category dc, QString name);
    void createdFixtureDevice(quint32 dorvUID, quint32 fixtureUID, Device::Category dc, QString name);
    void devicePropertyValue(Device::Category dc, quint32 uid, QString propertyName, QVariant propertyValue);
    // Carries a bare pointer: over a queued connection the object must still be alive when the
    // receiver runs.
    void devicePropertyObjectValue(quint32 uid, QString propertyName, const QObject* value);

protected:
    void logLine(eLogPriority priority, const QString& text);
};

} // namespace ZqDeviceLib
