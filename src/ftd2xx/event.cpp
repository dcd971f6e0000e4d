/*
 * Implements the event with a flag, a mutex and a condition variable, touching the flag only under
 * the lock.
 */
#include "ftd2xx/event.h"

#include <chrono>

namespace Ftd2xx {

void Event::set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = 1;
    m_cond.notify_all();
}

void Event::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = 0;
}

int Event::wait(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms == 0) {
        m_cond.wait(lock, [this] { return m_signalled != 0; });
        return 1;
    }
    // One fixed deadline keeps the total wait at ms even when the thread wakes early and sleeps
    // again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    return m_cond.wait_until(lock, deadline, [this] { return m_signalled != 0; }) ? 1 : 0;
}

bool Event::isSet()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_signalled != 0;
}

} // namespace Ftd2xx
