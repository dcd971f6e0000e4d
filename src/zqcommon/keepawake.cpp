#include "keepawake.h"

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

} // namespace ZqCommonUtils

void UpdateSystemActivity(int selector)
{
    ZqCommonUtils::KeepAwake::instance()->updateSystemActivity(selector);
}
