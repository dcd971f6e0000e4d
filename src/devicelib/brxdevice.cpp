#include "brxdevice.h"

namespace ZqDeviceLib {

BrxDevice::BrxDevice(QObject* parent) : PlayerDevice(parent, QStringLiteral("BrxDevice"), BrxPlayer, 13) {}

BrxDevice::~BrxDevice() = default;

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
    return runUsbPortCommand(portIndex, cmd);
}

void BrxDevice::handleDevicePropertyValue(quint32 uid, const QString& propertyName, const QVariant& propertyValue)
{
    takePlayerResult(uid, propertyName, propertyValue, true);
}

} // namespace ZqDeviceLib
