/*
 * Registers the Qt resources through the initialiser of a function-local static.
 */
#include "groupresources.h"

#include <QtGlobal>

static void registerGroups()
{
    Q_INIT_RESOURCE(groups);
}

void initGroupResources()
{
    static const bool done = (registerGroups(), true);
    Q_UNUSED(done)
}
