/*
 * Orders the channels red, green, blue, amber, white; 5 × 2 bytes must match nodeBytes().
 */
#include "nodeprofilergbaw16.h"

NodeProfileRGBAW16::NodeProfileRGBAW16(int type, QObject* parent) : NodeProfile(type, parent)
{
    static const Layout layout({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("Amber"), QStringLiteral("White")}, 2);
    useLayout(layout);
}
