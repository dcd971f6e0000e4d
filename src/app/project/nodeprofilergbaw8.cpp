/*
 * Orders the channels red, green, blue, amber, white; 5 × 1 bytes must match nodeBytes().
 */
#include "nodeprofilergbaw8.h"

NodeProfileRGBAW8::NodeProfileRGBAW8(int type, QObject* parent) : NodeProfile(type, parent)
{
    static const Layout layout({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("Amber"), QStringLiteral("White")}, 1);
    useLayout(layout);
}
