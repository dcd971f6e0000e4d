/*
 * Gives the profile red, green and blue at two bytes each, six together.
 */
#include "nodeprofilergb16.h"

NodeProfileRGB16::NodeProfileRGB16(int type, QObject* parent) : NodeProfile(type, parent)
{
    static const Layout layout({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")}, 2);
    useLayout(layout);
}
