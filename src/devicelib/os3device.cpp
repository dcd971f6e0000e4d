#include "os3device.h"

namespace ZqDeviceLib {

Os3Device::Os3Device(QObject* parent) : USBDorvDevice(parent)
{
    setObjectName(QStringLiteral("Os3Device UID[%1]").arg(uid()));
    setSerialNumber(PlaceholderSerialNumber);
    setUsbCategory(Os3Player);
    setSpecialIdentifier(11);
    setDorvInterface(DORV_INTERFACE::UsbPlayer);
}

Os3Device::~Os3Device() = default;

quint16 Os3Device::getFirmwareVersion() { return quint16(firmwareVersion() & 0xFFFF); }
quint32 Os3Device::packedFirmwareVersion() { return quint32(firmwareVersion() & 0xFFFFFFFFu); }
QString Os3Device::firmwareVersionString() { return playerFirmwareText(firmwareVersion()); }

bool Os3Device::deviceSpecificDeviceCommandExecutor(ZqCommand* cmd)
{
    cmd->arguments()[0] = uid();
    // Everything but the link goes over the player's own packet link.
    return cmd->command() == ASYNCCMD::UsbConnect || cmd->command() == ASYNCCMD::UsbDisconnect;
}

bool Os3Device::deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd)
{
    return runPlayerPortCommand(portIndex, cmd);
}

void Os3Device::handleDevicePropertyValue(quint32 uid, const QString& propertyName, const QVariant& propertyValue)
{
    takePlayerResult(uid, propertyName, propertyValue, false);
}

void Os3Device::hardPropertyGet(const QString&, QVariant&) {}

} // namespace ZqDeviceLib
