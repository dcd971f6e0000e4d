/*
 * Tells an unread property by the variant's type alone, whatever it contains.
 */
#include "unreadpropertyvalue.h"

namespace ZqDeviceLib {

QVariant unreadPropertyValue()
{
    return QVariant::fromValue(UnreadPropertyValue());
}

bool isUnread(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<UnreadPropertyValue>();
}

} // namespace ZqDeviceLib
