#pragma once

#include "devicelib/device.h"
#include "logger/logpriority.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <tuple>

namespace ZqDeviceLib {

// Stands where the device library facade owns the supply module: it declares
// every signal the module relays into its parent and the slot the module's
// fixture assignments reach, and keeps what arrives. It lives in the
// library's namespace so the signatures are spelt as the module's are.
class RecordingFacade : public QObject
{
    Q_OBJECT
public:
    struct Property
    {
        quint32 uid;
        QString name;
        QVariant value;
    };

    RecordingFacade();

    QList<Property> properties;
    QList<std::tuple<quint32, quint8, quint32, QString>> assigned;
    QList<QPair<int, QString>> logs; // priority, "object: text"

    QStringList propertyNames(quint32 uid) const;
    QList<QVariant> values(quint32 uid, const QString& name) const;
    QStringList logTexts(int priority) const;

public slots:
    void handleAssignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, const QString& name);

signals:
    void libraryError(quint32 errorCode, QVector<QVariant> additionalInfo, QString verboseError);
    void log(LOGPRIORITY logLevel, LOGTYPE logType, QString objectName, QString logMessage);
    void createdDorvDevice(quint32 uid, Device::Category dc, QString name);
    void createdFixtureDevice(quint32 dorvUID, quint32 fixtureUID, Device::Category dc, QString name);
    void devicePropertyValue(Device::Category dc, quint32 uid, QString propertyName, QVariant propertyValue);
    void devicePropertyObjectValue(quint32 uid, QString propertyName, const QObject* value);
    void emptyQueue();
    void doneDiscoveringFixture(int uid);
    void createdDorvPort(quint32 uid, quint8 portIndex);
    void disconnectedFixtureFromPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void destroyedFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void dorvBusy(quint32 dorvUID, bool busy);
    void discoveryTimerStart(int ms, bool start);
    void alreadyExists(quint32 uid, Device::Category dc, QString name);
    void settingValues(int uid);
};

} // namespace ZqDeviceLib
