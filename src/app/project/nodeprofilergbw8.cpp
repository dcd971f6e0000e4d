#include "nodeprofilergbw8.h"

NodeProfileRGBW8::NodeProfileRGBW8(int type, QObject* parent) : NodeProfile(type, parent)
{
    addChannels({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("White")}, 1);
}
