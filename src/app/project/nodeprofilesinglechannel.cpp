#include "nodeprofilesinglechannel.h"

NodeProfileSingleChannel::NodeProfileSingleChannel(int type, QObject* parent) : NodeProfile(type, parent)
{
    addChannels({QStringLiteral("Red")}, 1);
}
