/*
 * Gives the RDM line its default wait, a block on the program clock.
 */
#include "rdmline.h"

#include "zqcommon/clock.h"

namespace ZqDeviceLib {

RDMLine::~RDMLine() = default;

void RDMLine::mSleep(int milliseconds)
{
    ZqCommonUtils::Clock::instance()->sleepMs(milliseconds);
}

} // namespace ZqDeviceLib
