#include "nodeprofilergba8.h"

NodeProfileRGBA8::NodeProfileRGBA8(int type, QObject* parent) : NodeProfile(type, parent)
{
    addChannels({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("Amber")}, 1);
}
