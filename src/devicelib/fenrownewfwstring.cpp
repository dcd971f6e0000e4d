#include "fenrownewfwstring.h"

namespace ZqDeviceLib {

FenrowNewFwString::FenrowNewFwString(QObject* parent) : FenrowString(parent)
{
    setDeviceCategory(Category::Hybrid);
    setObjectName(QStringLiteral("FenrowNewFwString UID[%1]").arg(uid()));
    // The same product to the user as the older firmware.
    setName(QStringLiteral("Fenrow String"));
}

FenrowNewFwString::~FenrowNewFwString() = default;

} // namespace ZqDeviceLib
