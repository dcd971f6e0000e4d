/*
 * Plays a device driver: the receiving side counts light-data commands and releases a semaphore on
 * the awaited one, which waitFor() blocks on.
 */
#include "countingdriver.h"

#include "devicelib/zqcommand.h"

void CountingDriver::receiveCommand(ZqCommand* command)
{
    const quint32 uid = command->arguments().value(0).toUInt();
    switch (command->command()) {
    case ASYNCCMD::UsbConnect:
        emit devicePropertyValue(uid, QStringLiteral("usb_connected"), true);
        break;
    case ASYNCCMD::SendZqDMX:
        delete command;
        if (++frames == awaited.load())
            arrived.release();
        break;
    default:
        break;
    }
}

void CountingDriver::waitFor(qint64 total)
{
    // Blocks, so the driver has the core to itself until it is done.
    awaited.store(total);
    // The target is stored before this read, so a last frame arriving in between still releases.
    if (frames.load() < total)
        arrived.acquire();
    else
        arrived.tryAcquire();
}
