#include "brxdevice.h"

namespace ZqDeviceLib {

BrxDevice::BrxDevice(QObject* parent) : USBDorvDevice(parent)
{
    setObjectName(QStringLiteral("BrxDevice UID[%1]").arg(uid()));
    setSerialNumber(PlaceholderSerialNumber);
    setUsbCategory(BrxPlayer);
    setSpecialIdentifier(13);
    setDorvInterface(DORV_INTERFACE::UsbPlayer);
}

BrxDevice::~BrxDevice() = default;

quint16 BrxDevice::getFirmwareVersion() { return quint16(firmwareVersion() & 0xFFFF); }
quint32 BrxDevice::packedFirmwareVersion() { return quint32(firmwareVersion() & 0xFFFFFFFFu); }
QString BrxDevice::firmwareVersionString() { return playerFirmwareText(firmwareVersion()); }
bool BrxDevice::supportsDirectFileTransfer() { return true; }

bool BrxDevice::deviceSpecificDeviceCommandExecutor(ZqCommand* cmd)
{
    cmd->arguments()[0] = uid();
    const int code = int(cmd->command());
    return code >= int(ASYNCCMD::UsbConnect) && code <= int(ASYNCCMD::UsbEnableLivePlay);
}

bool BrxDevice::deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd)
{
    // Port work waits at the head, the port held, until the link is open and
    // the queue is cleared.
    if (!connected())
        return false;
    return runPlayerPortCommand(portIndex, cmd);
}

void BrxDevice::handleDevicePropertyValue(quint32 uid, const QString& propertyName, const QVariant& propertyValue)
{
    takePlayerResult(uid, propertyName, propertyValue, true);
}

void BrxDevice::hardPropertyGet(const QString&, QVariant&) {}

} // namespace ZqDeviceLib
