/*
 * Constructors and destructors of the product classes; the constructors do nothing beyond passing
 * the parent to the base class and setting an object name that shows the class and uid. Behaviour
 * comes from the base classes, and the differences between products lie in the properties their
 * declarations list.
 */
#include "fixtureproducts.h"

namespace ZqDeviceLib {

Umbrisk::Umbrisk(QObject* parent) : FixtureWithResolution(parent)
{
    // The name is plain text built from what uid() returns during construction; a uid assigned
    // later does not alter it by itself. The same holds for the classes below.
    setObjectName(QStringLiteral("Umbrisk UID[%1]").arg(uid()));
}
Umbrisk::~Umbrisk() = default;

Ambrel::Ambrel(QObject* parent) : FixtureWithResolution(parent)
{
    setObjectName(QStringLiteral("Ambrel UID[%1]").arg(uid()));
}
Ambrel::~Ambrel() = default;

AmbrelZRT::AmbrelZRT(QObject* parent) : FixtureWithResolution(parent)
{
    setObjectName(QStringLiteral("AmbrelZRT UID[%1]").arg(uid()));
}
AmbrelZRT::~AmbrelZRT() = default;

Ondrix::Ondrix(QObject* parent) : FixtureWithResolution(parent)
{
    setObjectName(QStringLiteral("Ondrix UID[%1]").arg(uid()));
}
Ondrix::~Ondrix() = default;

Lirrane::Lirrane(QObject* parent) : FixtureWithResolution(parent)
{
    setObjectName(QStringLiteral("Lirrane UID[%1]").arg(uid()));
}
Lirrane::~Lirrane() = default;

Tesmor::Tesmor(QObject* parent) : FixtureWithResolution(parent)
{
    setObjectName(QStringLiteral("Tesmor UID[%1]").arg(uid()));
}
Tesmor::~Tesmor() = default;

Parvane::Parvane(QObject* parent) : FixtureWithResolution(parent)
{
    setObjectName(QStringLiteral("Parvane UID[%1]").arg(uid()));
}
Parvane::~Parvane() = default;

WyraFlareG3::WyraFlareG3(QObject* parent) : FixtureWithResolution(parent)
{
    setObjectName(QStringLiteral("WyraFlareG3 UID[%1]").arg(uid()));
}
WyraFlareG3::~WyraFlareG3() = default;

WyraNiche::WyraNiche(QObject* parent) : FixtureWithResolution(parent)
{
    // Written with a space, unlike the class name, so a search of object names for WyraNiche does
    // not find it.
    setObjectName(QStringLiteral("Wyra Niche UID[%1]").arg(uid()));
}
WyraNiche::~WyraNiche() = default;

WyraSheen::WyraSheen(QObject* parent) : Tesmor(parent)
{
    // Tesmor's constructor has already run and set a Tesmor name; this call replaces it.
    setObjectName(QStringLiteral("WyraSheen UID[%1]").arg(uid()));
}
WyraSheen::~WyraSheen() = default;

WyraSpan::WyraSpan(QObject* parent) : FixtureWithResolution(parent)
{
    setObjectName(QStringLiteral("WyraSpan UID[%1]").arg(uid()));
}
WyraSpan::~WyraSpan() = default;

MultiChannelSpan::MultiChannelSpan(QObject* parent) : FixtureWithResolution(parent)
{
    setObjectName(QStringLiteral("MultiChannelSpan UID[%1]").arg(uid()));
}
MultiChannelSpan::~MultiChannelSpan() = default;

Cirrel::Cirrel(QObject* parent) : FixtureWithResolution(parent)
{
    setObjectName(QStringLiteral("Cirrel UID[%1]").arg(uid()));
}
Cirrel::~Cirrel() = default;

ZeltFixture::ZeltFixture(QObject* parent) : FixtureWithResolution(parent)
{
    setObjectName(QStringLiteral("ZeltFixture UID[%1]").arg(uid()));
}
ZeltFixture::~ZeltFixture() = default;

} // namespace ZqDeviceLib
