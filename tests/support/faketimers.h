#pragma once

#include "zqcommon/timer.h"

#include <QList>
#include <QPointer>

class FakeClock;

// Timers that fire only when the test moves time on: advance() fires every
// timer that falls due on the way, earliest first, at its own moment.
class FakeTimers : public ZqCommonUtils::TimerSource
{
public:
    // clock, when given, is moved along with the timers.
    explicit FakeTimers(FakeClock* clock = nullptr);
    ~FakeTimers() override;

    ZqCommonUtils::Timer* createTimer(QObject* parent) override;

    // Installs these timers for every Timer::create until destroyed.
    void install();
    void advance(qint64 ms);
    qint64 now() const { return m_now; }

private:
    class Fake;
    friend class Fake;

    FakeClock* m_clock = nullptr;
    qint64 m_now = 0;
    QList<QPointer<Fake>> m_timers;
    bool m_installed = false;
};
