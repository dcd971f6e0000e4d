#include "nodeprofilergbww8.h"

NodeProfileRGBWW8::NodeProfileRGBWW8(int type, QObject* parent) : NodeProfile(type, parent)
{
    addChannels({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("WarmWhite"), QStringLiteral("CoolWhite")}, 1);
}
