#include "nodeprofilergbaw8.h"

NodeProfileRGBAW8::NodeProfileRGBAW8(int type, QObject* parent) : NodeProfile(type, parent)
{
    addChannels({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("Amber"), QStringLiteral("White")}, 1);
}
