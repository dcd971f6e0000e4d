/*
 * Hands out the process-wide clock through an atomic pointer, in which null stands for a system
 * clock built on first use.
 */
#include "clock.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>

namespace ZqCommonUtils {

namespace {
std::atomic<Clock*> g_clock{nullptr};

SystemClock& systemClock()
{
    static SystemClock clock;
    return clock;
}
}

Clock* Clock::instance()
{
    Clock* c = g_clock.load();
    return c ? c : &systemClock();
}

void Clock::setInstance(Clock* clock)
{
    g_clock.store(clock);
}

qint64 SystemClock::elapsedMs() const
{
    // The timer starts on the first call, so readings count from then and only their differences
    // matter.
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer.elapsed();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

void SystemClock::sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace ZqCommonUtils
