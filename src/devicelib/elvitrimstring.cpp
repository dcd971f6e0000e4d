/*
 * Sets up a trim string in the hybrid category under its own names, once the TrimString
 * constructor has run.
 */
#include "elvitrimstring.h"

namespace ZqDeviceLib {

ElviTrimString::ElviTrimString(QObject* parent) : TrimString(parent)
{
    setDeviceCategory(Category::Hybrid);
    setObjectName(QStringLiteral("ElviTrimString UID[%1]").arg(uid()));
    setName(QStringLiteral("ElviTrim String"));
    setTrimChannelDefaults();
}

ElviTrimString::~ElviTrimString() = default;

} // namespace ZqDeviceLib
