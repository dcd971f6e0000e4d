#include "fenrowstring.h"

namespace ZqDeviceLib {

FenrowString::FenrowString(QObject* parent) : HybridString(parent)
{
    // No channel defaults: the layout comes with the colour mode.
    setDeviceCategory(Category::Hybrid);
    setObjectName(QStringLiteral("FenrowString UID[%1]").arg(uid()));
    setName(QStringLiteral("Fenrow String"));
}

FenrowString::~FenrowString() = default;

} // namespace ZqDeviceLib
