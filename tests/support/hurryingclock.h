#pragma once

#include "support/fakeclock.h"

#include <atomic>

// Time that passes as fast as it is looked at: each look is 50 ms on. A wait
// on it ends after a fixed number of looks, however busy the machine is.
class HurryingClock : public FakeClock
{
public:
    qint64 elapsedMs() const override { return FakeClock::elapsedMs() + 50 * ++m_looks; }

private:
    mutable std::atomic<qint64> m_looks{0};
};
