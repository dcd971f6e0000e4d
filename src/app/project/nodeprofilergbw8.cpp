/*
 * Orders the channels red, green, blue, white; 4 × 1 bytes must match nodeBytes().
 */
#include "nodeprofilergbw8.h"

NodeProfileRGBW8::NodeProfileRGBW8(int type, QObject* parent) : NodeProfile(type, parent)
{
    static const Layout layout({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("White")}, 1);
    useLayout(layout);
}
