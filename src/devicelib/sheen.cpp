/*
 * Starts a fixture off with three channels per pixel and one pixel, then listens to its own
 * property reports until one shows firmware 3 or later.
 */
#include "sheen.h"

#include "devicelib/unreadpropertyvalue.h"

namespace ZqDeviceLib {

Sheen::Sheen(QObject* parent) : ZqDMXFixtureDevice(parent)
{
    setObjectName(QStringLiteral("Sheen UID[%1]").arg(uid()));
    // Signals stay blocked while the defaults go in, so the setters announce nothing; the previous
    // state is put back afterwards.
    const bool wasBlocked = blockSignals(true);
    setNumChannelsPerPixel(QVariant(int(3)));
    setPixelCount(QVariant(int(1)));
    blockSignals(wasBlocked);
    setSpecialIdentifier(Replaceable);
    connect(this, &Device::devicePropertyValue, this, &Sheen::handleDevicePropertyValue);
}

Sheen::~Sheen() = default;

void Sheen::handleDevicePropertyValue(Device::Category, quint32 reportUid, const QString& propertyName,
                                      const QVariant& value)
{
    if (reportUid != uid() || propertyName != QLatin1String("fixture_firmware_version"))
        return;
    // A value that is no number converts to 0 and counts as older firmware.
    if (isUnread(value) || value.toInt() < 3 || specialIdentifier() != Replaceable)
        return;
    // The factory replaces this object at once and marks both replaced.
    emit changeObjectType(reportUid, Replaced);
    report(QStringLiteral("fixture_footprint"), unreadPropertyValue());
}

} // namespace ZqDeviceLib
