/*
 * Supplies signal signatures as SIGNAL() strings and connects a sender's signals to the receiver's
 * signals of the same signature. Both relay functions take a list of these strings, so one list
 * describes a whole link of the chain.
 */
#include "signalrelay.h"

namespace ZqDeviceLib {
namespace SignalRelay {

// Qt matches these strings at run time, so a signature that differs from the class's declaration
// still compiles but does not connect.
const char* libraryError() { return SIGNAL(libraryError(quint32,QVector<QVariant>,QString)); }
const char* log() { return SIGNAL(log(LOGPRIORITY,LOGTYPE,QString,QString)); }
const char* devicePropertyValue() { return SIGNAL(devicePropertyValue(Device::Category,quint32,QString,QVariant)); }
const char* devicePropertyObjectValue() { return SIGNAL(devicePropertyObjectValue(quint32,QString,const QObject*)); }
const char* createdDorvDevice() { return SIGNAL(createdDorvDevice(quint32,Device::Category,QString)); }
const char* createdFixtureDevice() { return SIGNAL(createdFixtureDevice(quint32,quint32,Device::Category,QString)); }
const char* readFixtureNodeCount() { return SIGNAL(readFixtureNodeCount(quint32)); }
const char* fixtureCommand() { return SIGNAL(fixtureCommand(quint32,quint8,quint32,ZqCommand*)); }
const char* assignedFixtureToPort() { return SIGNAL(assignedFixtureToPort(quint32,quint8,quint32,QString)); }
// The overload with a fifth argument; to Qt it is a separate signal from the four-argument one
// above.
const char* assignedFixtureToPortWithType()
{
    return SIGNAL(assignedFixtureToPort(quint32,quint8,quint32,QString,FixtureDevice::FixtureType));
}
const char* disconnectedFixtureFromPort() { return SIGNAL(disconnectedFixtureFromPort(quint32,quint8,quint32)); }
const char* destroyedFixture() { return SIGNAL(destroyedFixture(quint32,quint8,quint32)); }

void relay(QObject* from, QObject* to, std::initializer_list<const char*> signalList)
{
    if (!to)
        return;
    for (const char* signal : signalList)
        QObject::connect(from, signal, to, signal);
}

void relayDeclared(QObject* from, QObject* to, std::initializer_list<const char*> signalList)
{
    if (!to)
        return;
    // Checking first avoids the warning Qt prints for an unknown signal. The string "2log(...)",
    // for example, is looked up as "log(...)", without its leading 2.
    for (const char* signal : signalList) {
        // SIGNAL() puts a code character in front of the signature.
        if (to->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signal + 1).constData()) >= 0)
            QObject::connect(from, signal, to, signal);
    }
}

} // namespace SignalRelay
} // namespace ZqDeviceLib
