/*
 * Orders the channels red, green, blue, white; 4 × 2 bytes must match nodeBytes().
 */
#include "nodeprofilergbw16.h"

NodeProfileRGBW16::NodeProfileRGBW16(int type, QObject* parent) : NodeProfile(type, parent)
{
    static const Layout layout({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("White")}, 2);
    useLayout(layout);
}
