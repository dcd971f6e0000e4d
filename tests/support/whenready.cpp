#include "whenready.h"

WhenReady::WhenReady(std::function<bool()> step) : m_step(std::move(step))
{
    connect(&m_timer, &QTimer::timeout, this, &WhenReady::look);
    m_timer.start(0);
}

void WhenReady::look()
{
    if (m_done)
        return;
    // Stopped first: a step may itself wait in a loop that serves events.
    m_timer.stop();
    if (m_step())
        m_done = true;
    else
        m_timer.start(0);
}
