/*
 * Registers the log enums with Qt once, under their typedef names.
 */
#include "logpriority.h"

void registerLogMetaTypes()
{
    static const bool done = [] {
        qRegisterMetaType<eLogPriority>("LOGPRIORITY");
        qRegisterMetaType<eLogType>("LOGTYPE");
        return true;
    }();
    Q_UNUSED(done);
}
