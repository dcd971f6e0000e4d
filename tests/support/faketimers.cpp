/*
 * Keeps a time of its own that moves only in advance(), and gives out timers whose due moments are
 * reckoned on it. A started timer stores its due moment; advance() repeatedly picks the earliest
 * one, moves the time there and fires it. Timers belong to their parents, so the source holds only
 * guarded pointers and cuts the link when it is destroyed first.
 */
#include "faketimers.h"

#include "fakeclock.h"

class FakeTimers::Fake : public ZqCommonUtils::Timer
{
public:
    Fake(FakeTimers* owner, QObject* parent) : Timer(parent), m_owner(owner) {}

    void start(int ms) override
    {
        m_interval = ms;
        m_active = true;
        // Counted from the fake time: start(50) at 100 is due at 150. A negative interval counts
        // as zero.
        m_due = (m_owner ? m_owner->m_now : 0) + qMax(ms, 0);
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int interval() const override { return m_interval; }
    void setInterval(int ms) override
    {
        m_interval = ms;
        if (m_active)
            start(ms);
    }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }
    bool isSingleShot() const override { return m_singleShot; }
    int remainingTime() const override
    {
        // An orphan never fires.
        if (!m_active || !m_owner)
            return -1;
        return int(qMax<qint64>(0, m_due - m_owner->m_now));
    }

    qint64 due() const { return m_due; }
    void fire()
    {
        // The state is settled before the signal, so a slot that stops or restarts the timer has
        // the last word. A repeating timer counts on from its due moment and so does not drift.
        if (m_singleShot)
            m_active = false;
        else
            m_due += qMax(m_interval, 1); // a zero interval still lets time move
        emit timeout();
    }

    // Its source is gone: it never fires again.
    void orphan() { m_owner = nullptr; }

private:
    FakeTimers* m_owner;
    qint64 m_due = 0;
    int m_interval = 0;
    bool m_active = false;
    bool m_singleShot = false;
};

FakeTimers::FakeTimers(FakeClock* clock) : m_clock(clock) {}

FakeTimers::~FakeTimers()
{
    // Timers a long-lived object made meanwhile (a singleton) outlive these.
    for (const QPointer<Fake>& timer : std::as_const(m_timers))
        if (timer)
            timer->orphan();
    if (m_installed)
        ZqCommonUtils::TimerSource::setInstance(nullptr);
}

ZqCommonUtils::Timer* FakeTimers::createTimer(QObject* parent)
{
    auto* timer = new Fake(this, parent);
    m_timers.append(timer);
    return timer;
}

void FakeTimers::install()
{
    m_installed = true;
    ZqCommonUtils::TimerSource::setInstance(this);
}

void FakeTimers::advance(qint64 ms)
{
    const qint64 target = m_now + qMax<qint64>(ms, 0);
    // Each round searches the whole list again, since a slot may have started, stopped, created or
    // deleted timers. On a tie the timer created first wins. A 30 ms repeating timer and
    // advance(100) give firings at 30, 60 and 90, and the time ends at 100.
    for (;;) {
        Fake* next = nullptr;
        for (const QPointer<Fake>& timer : m_timers) {
            if (timer && timer->isActive() && timer->due() <= target && (!next || timer->due() < next->due()))
                next = timer;
        }
        if (!next)
            break;
        // Clock and time move before the firing, so a slot sees the timer's own moment and a timer
        // it starts counts from there.
        if (m_clock)
            m_clock->advance(next->due() - m_now);
        m_now = next->due();
        next->fire();
    }
    if (m_clock)
        m_clock->advance(target - m_now);
    m_now = target;
    m_timers.removeAll(QPointer<Fake>());
}
