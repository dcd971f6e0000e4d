#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace ZqCommonUtils {

// Time as the program sees it. Playback, time-outs, device sequences and serial
// numbers read the time and sleep through here, so tests can run them on a clock
// they move by hand and record every wait.
class Clock
{
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds from an arbitrary start.
    virtual qint64 elapsedMs() const = 0;
    // Wall-clock local time.
    virtual QDateTime now() const = 0;
    // Blocks the calling thread (a fake clock advances instead).
    virtual void sleepMs(int ms) = 0;

    // The clock in use; the system clock unless a test installed another.
    static Clock* instance();
    // Installs clock (not owned); nullptr restores the system clock.
    static void setInstance(Clock* clock);
};

class SystemClock : public Clock
{
public:
    qint64 elapsedMs() const override;
    QDateTime now() const override;
    void sleepMs(int ms) override;
};

} // namespace ZqCommonUtils
