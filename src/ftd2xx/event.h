#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Ftd2xx {

// Manual-reset event: once set it stays set, and every waiter passes, until reset.
class Event
{
public:
    void set();
    void reset();
    // ms 0 waits without limit. Returns 1 when set, 0 when the time ran out.
    int wait(uint32_t ms);
    bool isSet();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_signalled = 0;
};

} // namespace Ftd2xx
