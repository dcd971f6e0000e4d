#pragma once

#include "effects/effect.h"
#include "project/node.h"

#include "support/nodeline.h"

#include <benchmark/benchmark.h>

#include <QPointF>
#include <QVector>

// The node colours of whole frames, asked one node at a time as a show's
// frame asks for them, with the points the group hands over (node centres
// from its corner). The effect first runs from firstFrame to frame 199, so
// its simulation is well under way; each iteration is then the next frame.
inline void measureNodeColourFrames(benchmark::State& state, Effect& effect, const NodeLine& line,
                                    qint64 firstFrame)
{
    QVector<QPointF> points;
    for (Node* node : line.nodes)
        points << QPointF(node->x() + node->width() / 2 - 5, node->y() + node->height() / 2 - 5);
    const ZqColor under(Qt::black);
    qint64 frame = firstFrame;
    for (; frame < 200; ++frame)
        effect.colorAtPoint(frame, 0, points.at(0), under);
    for (auto _ : state) {
        for (int i = 0; i < points.size(); ++i) {
            ZqColor c = effect.colorAtPoint(frame, i, points.at(i), under);
            benchmark::DoNotOptimize(c);
        }
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * points.size());
}
