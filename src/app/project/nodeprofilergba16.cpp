#include "nodeprofilergba16.h"

NodeProfileRGBA16::NodeProfileRGBA16(int type, QObject* parent) : NodeProfile(type, parent)
{
    addChannels({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("Amber")}, 2);
}
