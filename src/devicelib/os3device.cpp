/*
 * Answers true only for the USB connect and disconnect commands, after writing its own uid into
 * argument 0, and leaves port commands and property values to shared helpers.
 */
#include "os3device.h"

namespace ZqDeviceLib {

Os3Device::Os3Device(QObject* parent) : PlayerDevice(parent, QStringLiteral("Os3Device"), Os3Player, 11) {}

Os3Device::~Os3Device() = default;

bool Os3Device::deviceSpecificDeviceCommandExecutor(ZqCommand* cmd)
{
    // Written before the command is judged, so argument 0 must exist for every command.
    cmd->arguments()[0] = uid();
    // Everything but the link goes over the player's own packet link.
    return cmd->command() == ASYNCCMD::UsbConnect || cmd->command() == ASYNCCMD::UsbDisconnect;
}

bool Os3Device::deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd)
{
    return runUsbPortCommand(portIndex, cmd);
}

void Os3Device::handleDevicePropertyValue(quint32 uid, const QString& propertyName, const QVariant& propertyValue)
{
    takePlayerResult(uid, propertyName, propertyValue, false);
}

} // namespace ZqDeviceLib
