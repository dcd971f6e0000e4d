/*
 * Orders the channels red, green, blue, amber; 4 × 1 bytes must match nodeBytes().
 */
#include "nodeprofilergba8.h"

NodeProfileRGBA8::NodeProfileRGBA8(int type, QObject* parent) : NodeProfile(type, parent)
{
    static const Layout layout({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("Amber")}, 1);
    useLayout(layout);
}
