/*
 * Connects the supply factories to whatever owns them: signals are passed up to the parent, and
 * supplies are fetched from the inherited uid table with a type check.
 */
#include "dorvfactory.h"

#include "devicelib/dorvdevice.h"
#include "devicelib/signalrelay.h"

namespace ZqDeviceLib {

DorvFactory::DorvFactory(QObject* parent) : DeviceFactory(parent)
{
    setObjectName(QStringLiteral("DorvFactory"));
    // The signals are named by text, so the compiler does not check these signatures against the
    // header; change both together.
    SignalRelay::relayDeclared(this, parent,
                               {SIGNAL(emptyQueue()), SIGNAL(doneDiscoveringFixture(int)),
                                SIGNAL(settingValues(int)), SIGNAL(createdDorvPort(quint32,quint8)),
                                SIGNAL(discoveredFixture(quint32,quint8,quint64)),
                                SIGNAL(discoveredPixelChain(quint32,quint8,quint32,quint32)),
                                SignalRelay::assignedFixtureToPort(), SignalRelay::disconnectedFixtureFromPort(),
                                SignalRelay::destroyedFixture(), SIGNAL(dorvBusy(quint32,bool)),
                                SIGNAL(alreadyExists(quint32,Device::Category,QString)),
                                SIGNAL(discoveryTimerStart(int,bool))});
}

DorvFactory::~DorvFactory() = default;

DorvDevice* DorvFactory::getDorvDevice(quint32 uid) const
{
    // Null covers two cases, a uid not in the table and a device there that is not a DorvDevice.
    return qobject_cast<DorvDevice*>(deviceTable().value(uid, nullptr));
}

} // namespace ZqDeviceLib
