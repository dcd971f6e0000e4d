/*
 * Passes activity reports to the installed KeepAwake, or to a no-op object when none is set, so
 * callers need no null test. KeepAwakePacer limits how often its owner's reports go out.
 */
#include "keepawake.h"

#include "timer.h"

#include <atomic>

namespace ZqCommonUtils {

namespace {
class NoKeepAwake : public KeepAwake
{
public:
    void updateSystemActivity(int) override {}
};

std::atomic<KeepAwake*> g_keepAwake{nullptr};
} // namespace

KeepAwake* KeepAwake::instance()
{
    static NoKeepAwake none;
    KeepAwake* k = g_keepAwake.load();
    return k ? k : &none;
}

void KeepAwake::setInstance(KeepAwake* keepAwake)
{
    g_keepAwake.store(keepAwake);
}

KeepAwakePacer::KeepAwakePacer(int periodMs) : m_timer(Timer::create()), m_periodMs(periodMs)
{
    m_timer->setSingleShot(true);
}

KeepAwakePacer::~KeepAwakePacer()
{
    delete m_timer;
}

void KeepAwakePacer::poke()
{
    // A running timer means this period's report has already been made.
    if (m_timer->isActive())
        return;
    UpdateSystemActivity(0);
    m_timer->start(m_periodMs);
}

} // namespace ZqCommonUtils

void UpdateSystemActivity(int selector)
{
    ZqCommonUtils::KeepAwake::instance()->updateSystemActivity(selector);
}
