#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace ZqDeviceLib {

// One serial port as the system lists it. portName is what opening the port
// takes (a device name or a full path).
struct SerialPortInfo
{
    QString portName;
    QString physName;
    QString friendName;
    QString enumName;
    quint16 vendorID = 0;
    quint16 productID = 0;
};

// Lists the serial ports of the machine. The USB show player is found among
// them by its USB ids; tests install a lister that names pseudo-terminals.
class SerialPortLister
{
public:
    virtual ~SerialPortLister() = default;
    virtual QList<SerialPortInfo> ports() const = 0;

    // The lister in use; the system's unless a test installed another.
    static SerialPortLister* instance();
    // Installs lister (not owned); nullptr restores the system's.
    static void setInstance(SerialPortLister* lister);
};

class SystemSerialPortLister : public SerialPortLister
{
public:
    QList<SerialPortInfo> ports() const override;
};

} // namespace ZqDeviceLib
