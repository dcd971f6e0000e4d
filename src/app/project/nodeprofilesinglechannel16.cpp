#include "nodeprofilesinglechannel16.h"

NodeProfileSingleChannel16::NodeProfileSingleChannel16(int type, QObject* parent) : NodeProfile(type, parent)
{
    addChannels({QStringLiteral("Red")}, 2);
}
