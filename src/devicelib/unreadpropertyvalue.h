#pragma once

#include <QMetaType>
#include <QVariant>

namespace ZqDeviceLib {

// The value a cached device property holds until the hardware has reported it.
// It is a valid variant of its own registered type, so it survives getProperty's
// validity check and travels through devicePropertyValue like any other value;
// receivers tell it apart with isUnread().
struct UnreadPropertyValue
{
    bool operator==(const UnreadPropertyValue&) const { return true; }
    bool operator!=(const UnreadPropertyValue&) const { return false; }
};

QVariant unreadPropertyValue();
bool isUnread(const QVariant& value);

} // namespace ZqDeviceLib

Q_DECLARE_METATYPE(ZqDeviceLib::UnreadPropertyValue)
