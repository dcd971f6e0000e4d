/*
 * Sets up a hybrid string's category, names and pixel format.
 */
#include "trimstring.h"

namespace ZqDeviceLib {

TrimString::TrimString(QObject* parent) : HybridString(parent)
{
    setDeviceCategory(Category::Hybrid);
    setObjectName(QStringLiteral("TrimString UID[%1]").arg(uid()));
    setName(QStringLiteral("Trim String"));
    setTrimChannelDefaults();
}

TrimString::~TrimString() = default;

void TrimString::setTrimChannelDefaults()
{
    // The setters run with signals blocked; restoring the earlier state keeps a block set by a
    // caller in force.
    const bool wasBlocked = blockSignals(true);
    setNumChannelsPerPixel(3);
    setBitResolution(8);
    blockSignals(wasBlocked);
}

} // namespace ZqDeviceLib
