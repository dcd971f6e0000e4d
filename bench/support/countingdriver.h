#pragma once

#include "devicelib/driverthread.h"

#include <QSemaphore>

#include <atomic>

// A player's driver for the live-frame benchmarks: answers a connect at
// once, counts and frees every light-data command on its own thread, and
// releases `arrived` when the count reaches `awaited`.
class CountingDriver : public ZqDeviceLib::DriverThread
{
    Q_OBJECT
public:
    std::atomic<qint64> frames{0};
    std::atomic<qint64> awaited{-1};
    QSemaphore arrived;

    // Waits until `total` frames have arrived in all.
    void waitFor(qint64 total);

public slots:
    void receiveCommand(ZqCommand* command) override;

signals:
    void endLastCommand(int uid);
};
