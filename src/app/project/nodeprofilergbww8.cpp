/*
 * Puts warm white before cool white after the colours; 5 × 1 bytes must match nodeBytes().
 */
#include "nodeprofilergbww8.h"

NodeProfileRGBWW8::NodeProfileRGBWW8(int type, QObject* parent) : NodeProfile(type, parent)
{
    static const Layout layout({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("WarmWhite"), QStringLiteral("CoolWhite")}, 1);
    useLayout(layout);
}
