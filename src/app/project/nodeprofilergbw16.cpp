#include "nodeprofilergbw16.h"

NodeProfileRGBW16::NodeProfileRGBW16(int type, QObject* parent) : NodeProfile(type, parent)
{
    addChannels({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("White")}, 2);
}
