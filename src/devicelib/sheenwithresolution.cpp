/*
 * Begins with channels, bit resolution and footprint unread, then works the footprint out again
 * and reports it each time updateFootPrint runs.
 */
#include "sheenwithresolution.h"

#include "devicelib/unreadpropertyvalue.h"

namespace ZqDeviceLib {

namespace {
const QString kFootprint = QStringLiteral("fixture_footprint");
}

SheenWithResolution::SheenWithResolution(Sheen* sheen) : Sheen(sheen)
{
    setObjectName(QStringLiteral("SheenWithResolution UID[%1]").arg(uid()));
    const bool wasBlocked = blockSignals(true);
    // The Sheen constructor has already set three channels; this takes them back until the
    // resolution is known.
    storeChannelsPerPixel(unreadPropertyValue());
    storeBitResolution(unreadPropertyValue());
    storeFootprint(unreadPropertyValue());
    blockSignals(wasBlocked);
}

SheenWithResolution::~SheenWithResolution() = default;

void SheenWithResolution::updateFootPrint()
{
    if (!isUnread(storedBitResolution()))
        storeChannelsPerPixel(QVariant(int(3)));
    // One unread factor is enough to leave the footprint unread, and that is reported too.
    if (isUnread(storedChannelsPerPixel()) || isUnread(storedPixelCount()))
        storeFootprint(unreadPropertyValue());
    else
        storeFootprint(footprintOf(bytesPerChannel(), storedChannelsPerPixel(), storedPixelCount(), 0));
    report(kFootprint, storedFootprint());
}

void SheenWithResolution::setFootprintUnknown()
{
    storeFootprint(unreadPropertyValue());
    report(kFootprint, storedFootprint());
}

} // namespace ZqDeviceLib
