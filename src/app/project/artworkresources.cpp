/*
 * Registers the compiled-in artwork once, during the first call; later calls do nothing.
 */
#include "artworkresources.h"

#include <QtCore/QtGlobal>

void initArtworkResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(fixtureartwork);
        return true;
    }();
    Q_UNUSED(done);
}
