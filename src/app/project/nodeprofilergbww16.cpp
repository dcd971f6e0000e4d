/*
 * Puts warm white before cool white after the colours; 5 × 2 bytes must match nodeBytes().
 */
#include "nodeprofilergbww16.h"

NodeProfileRGBWW16::NodeProfileRGBWW16(int type, QObject* parent) : NodeProfile(type, parent)
{
    static const Layout layout({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("WarmWhite"), QStringLiteral("CoolWhite")}, 2);
    useLayout(layout);
}
