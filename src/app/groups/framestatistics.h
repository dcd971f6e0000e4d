#pragma once

#include <QtGlobal>

// How one frame laid its colours on the nodes: each node with a colour of
// its own, or a whole group in the one colour its effect gave. A group adds
// its node count once per effect it paints, so keeping count costs nothing
// per node.
struct FrameStatistics
{
    qint64 nodesOneByOne = 0;
    qint64 nodesInGroupColour = 0;
};
