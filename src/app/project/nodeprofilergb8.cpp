/*
 * Gives the profile red, green and blue at one byte each.
 */
#include "nodeprofilergb8.h"

NodeProfileRGB8::NodeProfileRGB8(int type, QObject* parent) : NodeProfile(type, parent)
{
    static const Layout layout({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")}, 1);
    useLayout(layout);
}
