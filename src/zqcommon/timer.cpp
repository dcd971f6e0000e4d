/*
 * Hands out timers from a replaceable source: Timer::create() asks the installed TimerSource, or a
 * built-in one that wraps QTimer when none is installed. The source is looked up at each creation,
 * so replacing it leaves existing timers as they are.
 */
#include "timer.h"

#include <QTimer>

#include <atomic>

namespace ZqCommonUtils {

namespace {

class QtTimer : public Timer
{
public:
    // The QTimer is made a child of this object so that moveToThread() takes it along.
    explicit QtTimer(QObject* parent) : Timer(parent), m_timer(this)
    {
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }

    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }
    void setInterval(int ms) override { m_timer.setInterval(ms); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }
    bool isSingleShot() const override { return m_timer.isSingleShot(); }
    int remainingTime() const override { return m_timer.remainingTime(); }

private:
    QTimer m_timer;
};

class QtTimerSource : public TimerSource
{
public:
    Timer* createTimer(QObject* parent) override { return new QtTimer(parent); }
};

std::atomic<TimerSource*> g_source{nullptr};

QtTimerSource& qtSource()
{
    // Built on first use; C++ lets one thread construct it while others wait.
    static QtTimerSource source;
    return source;
}

} // namespace

Timer* Timer::create(QObject* parent)
{
    return TimerSource::instance()->createTimer(parent);
}

TimerSource* TimerSource::instance()
{
    TimerSource* source = g_source.load();
    return source ? source : &qtSource();
}

void TimerSource::setInstance(TimerSource* source)
{
    // Just the pointer is stored, so the source must outlive its installation.
    g_source.store(source);
}

} // namespace ZqCommonUtils
