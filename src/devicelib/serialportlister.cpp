/*
 * Copies what Qt reports about the machine's serial ports into plain records, behind a lister that
 * can be swapped at run time through one shared atomic pointer.
 */
#include "serialportlister.h"

#include <QSerialPortInfo>

#include <atomic>

namespace ZqDeviceLib {

namespace {
std::atomic<SerialPortLister*> g_lister{nullptr};
}

SerialPortLister* SerialPortLister::instance()
{
    // Built on the first call, even when another lister is installed, and kept until the program
    // ends.
    static SystemSerialPortLister system;
    SerialPortLister* lister = g_lister.load();
    return lister ? lister : &system;
}

void SerialPortLister::setInstance(SerialPortLister* lister)
{
    g_lister.store(lister);
}

QList<SerialPortInfo> SystemSerialPortLister::ports() const
{
    QList<SerialPortInfo> list;
    const auto available = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : available) {
        SerialPortInfo info;
        info.portName = port.portName();
        info.physName = port.systemLocation();
        info.friendName = port.description();
        info.enumName = port.manufacturer();
        // Qt has no id for some ports; 0 then stands for none.
        info.vendorID = port.hasVendorIdentifier() ? port.vendorIdentifier() : 0;
        info.productID = port.hasProductIdentifier() ? port.productIdentifier() : 0;
        list.append(info);
    }
    return list;
}

} // namespace ZqDeviceLib
