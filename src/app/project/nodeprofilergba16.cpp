/*
 * Orders the channels red, green, blue, amber; 4 × 2 bytes must match nodeBytes().
 */
#include "nodeprofilergba16.h"

NodeProfileRGBA16::NodeProfileRGBA16(int type, QObject* parent) : NodeProfile(type, parent)
{
    static const Layout layout({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("Amber")}, 2);
    useLayout(layout);
}
