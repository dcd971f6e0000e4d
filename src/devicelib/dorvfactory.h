#pragma once

#include "devicelib/device.h"
#include "devicelib/devicefactory.h"

#include <QObject>
#include <QString>

namespace ZqDeviceLib {

class DorvDevice;

// Common base of the supply factories: it carries its supplies' reports up to
// the module (the supplies are its children and relay into these signals) and
// finds a supply by uid. It emits nothing of its own.
class DorvFactory : public DeviceFactory
{
    Q_OBJECT
public:
    explicit DorvFactory(QObject* parent = nullptr);
    ~DorvFactory() override;

    // The supply the uid table holds for uid, proxies included; null otherwise.
    DorvDevice* getDorvDevice(quint32 uid) const;

signals:
    void emptyQueue();
    void doneDiscoveringFixture(int uid);
    void settingValues(int uid);
    void createdDorvPort(quint32 uid, quint8 portIndex);
    void discoveredFixture(quint32 dorvUID, quint8 portIndex, quint64 sn);
    void discoveredPixelChain(quint32 dorvUID, quint8 portIndex, quint32 numPixels, quint32 dorvProductType);
    void assignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name);
    void disconnectedFixtureFromPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void destroyedFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void dorvBusy(quint32 dorvUID, bool busy);
    void alreadyExists(quint32 uid, Device::Category dc, QString name);
    void discoveryTimerStart(int ms, bool start);
};

} // namespace ZqDeviceLib
