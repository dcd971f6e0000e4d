/*
 * Names the Ethernet supply after its uid and gives it special identifier 6.
 */
#include "tranqelpro.h"

namespace ZqDeviceLib {

TranqelPro::TranqelPro(QObject* parent) : VexNETDorvDevice(parent)
{
    setObjectName(QStringLiteral("TranqelPro UID[%1]").arg(uid()));
    setSpecialIdentifier(SpecialIdentifier);
}

TranqelPro::~TranqelPro() = default;

} // namespace ZqDeviceLib
