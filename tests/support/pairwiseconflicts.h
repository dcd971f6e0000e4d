#pragma once

#include "project/node.h"
#include "project/nodeprofile.h"

#include <QList>

// The overlapping nodes as a pass over every pair meets them (first before
// second in list order, each node appended once): what a supply port's
// conflict list must hold, however it finds it.
inline QList<Node*> pairwiseConflicts(const QList<Node*>& nodes)
{
    QList<Node*> conflicting;
    for (int i = 0; i < nodes.size(); ++i) {
        const int a = nodes[i]->address(), m = nodes[i]->profile()->nodeBytes();
        for (int j = i + 1; j < nodes.size(); ++j) {
            const int b = nodes[j]->address(), n = nodes[j]->profile()->nodeBytes();
            if (b < a + m && a < b + n) {
                if (!conflicting.contains(nodes[i]))
                    conflicting.append(nodes[i]);
                if (!conflicting.contains(nodes[j]))
                    conflicting.append(nodes[j]);
            }
        }
    }
    return conflicting;
}
