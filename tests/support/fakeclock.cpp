/*
 * Keeps an elapsed count and a date under one mutex, so threads can read the clock while a test
 * moves it.
 */
#include "fakeclock.h"

FakeClock::FakeClock(const QDateTime& start) : m_now(start) {}

FakeClock::~FakeClock()
{
    // A clock that was never installed leaves the program's clock alone.
    if (m_installed)
        ZqCommonUtils::Clock::setInstance(nullptr);
}

qint64 FakeClock::elapsedMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_elapsed;
}

QDateTime FakeClock::now() const
{
    QMutexLocker lock(&m_mutex);
    return m_now;
}

void FakeClock::sleepMs(int ms)
{
    QMutexLocker lock(&m_mutex);
    // Zero and negative waits are recorded too, but move nothing.
    m_sleeps.append(ms);
    if (ms > 0) {
        m_elapsed += ms;
        m_now = m_now.addMSecs(ms);
    }
}

void FakeClock::advance(qint64 ms)
{
    QMutexLocker lock(&m_mutex);
    m_elapsed += ms;
    m_now = m_now.addMSecs(ms);
}

void FakeClock::setNow(const QDateTime& now)
{
    QMutexLocker lock(&m_mutex);
    // Only the date jumps; the elapsed count stays as it was.
    m_now = now;
}

QList<int> FakeClock::sleeps() const
{
    QMutexLocker lock(&m_mutex);
    return m_sleeps;
}

void FakeClock::clearSleeps()
{
    QMutexLocker lock(&m_mutex);
    m_sleeps.clear();
}

void FakeClock::install()
{
    m_installed = true;
    ZqCommonUtils::Clock::setInstance(this);
}
