/*
 * Starts a fixture at three channels per pixel with an unread bit resolution, and lets its
 * footprint be dropped to unread and announced.
 */
#include "fixturewithresolution.h"

#include "devicelib/unreadpropertyvalue.h"

namespace ZqDeviceLib {

FixtureWithResolution::FixtureWithResolution(QObject* parent) : ZqDMXFixtureDevice(parent)
{
    setObjectName(QStringLiteral("FixtureWithResolution UID[%1]").arg(uid()));
    // The defaults go in without signals; the blocking state found before is restored.
    const bool wasBlocked = blockSignals(true);
    setNumChannelsPerPixel(QVariant(int(3)));
    setBitResolution(unreadPropertyValue());
    blockSignals(wasBlocked);
}

FixtureWithResolution::~FixtureWithResolution() = default;

void FixtureWithResolution::setFootprintUnknown()
{
    storeFootprint(unreadPropertyValue());
    report(QStringLiteral("fixture_footprint"), storedFootprint());
}

} // namespace ZqDeviceLib
