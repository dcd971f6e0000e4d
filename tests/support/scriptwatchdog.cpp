#include "scriptwatchdog.h"

#include <QCoreApplication>
#include <QJSEngine>

ScriptWatchdog::ScriptWatchdog(QJSEngine* engine, std::chrono::seconds bound)
    : m_engine(engine), m_thread([this, bound] { watch(bound); })
{
}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard<std::mutex> locked(m_lock);
        m_standDown = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ScriptWatchdog::watch(std::chrono::seconds bound)
{
    std::unique_lock<std::mutex> locked(m_lock);
    if (m_wake.wait_for(locked, bound, [this] { return m_standDown; }))
        return;
    // Still armed: the script still runs (or whatever hangs waits for it).
    m_fired = true;
    if (m_engine)
        m_engine->setInterrupted(true);
    // A GUI thread waiting for events gets one, and looks at fired().
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

bool ScriptWatchdog::serveEventsUntil(const std::function<bool()>& done) const
{
    while (!done() && !m_fired)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}
