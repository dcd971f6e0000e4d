#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QJSEngine;

// Turns a script the program fails to stop into a failed test instead of a
// hung one. Armed for the life of the object, it sleeps on a thread of its
// own (the GUI thread may be the one that hangs) for a bound far beyond any
// stop that works, however loaded the machine; only when that passes does it
// interrupt the engine, once, and wake the GUI thread. The test then asks
// fired(). A program whose stop works never meets the bound. The bound is
// minutes: a command of a test may take tens of seconds under the
// sanitizers on a busy machine, and it stays below QtTest's own limit on
// each run of a test function (five minutes), which ends the program
// without a word of what hung.
class ScriptWatchdog
{
public:
    explicit ScriptWatchdog(QJSEngine* engine, std::chrono::seconds bound = std::chrono::seconds(240));
    // Stands down; the engine must outlive the watchdog or the stand-down.
    ~ScriptWatchdog();

    bool fired() const { return m_fired; }
    // Handles events, waiting for each, until done() answers true or the
    // watchdog fires; answers done().
    bool serveEventsUntil(const std::function<bool()>& done) const;

private:
    void watch(std::chrono::seconds bound);

    QJSEngine* m_engine;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_standDown = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};
