// The node colours of one frame for a group of 10,000 nodes from the streak,
// the sweep and the sweep node with their default settings. Each iteration
// is a new frame and starts from a property change, so the streak's colour
// list and the sweeps' gradients and list are built again inside it.
#include "support/benchapplication.h"
#include "support/nodeline.h"

#include "effects/effectfactory.h"

#include <benchmark/benchmark.h>

static constexpr int kNodes = 10000;

static NodeLine& line()
{
    ensureBenchApplication("bench_sweepstreak");
    static NodeLine* instance = new NodeLine(kNodes, 100);
    return *instance;
}

static void nodeColoursOfAFrame(benchmark::State& state, int typeId)
{
    NodeLine& l = line();
    Effect* e = l.put(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &l.rig.map, typeId), 0, 100000);
    if (l.group->numberOfNodes() != kNodes) {
        state.SkipWithError("the group does not cover every node");
        return;
    }
    // The points the group hands over: node centres from the group's corner.
    QVector<QPointF> points;
    for (Node* node : l.nodes)
        points << QPointF(node->x() + node->width() / 2 - 5, node->y() + node->height() / 2 - 5);
    const ZqColor under(Qt::black);
    qint64 frame = 1000;
    for (auto _ : state) {
        e->setProperty("transparentFg", true); // always reported as a change
        for (int i = 0; i < kNodes; ++i) {
            ZqColor c = e->colorAtPoint(frame, i, points.at(i), under);
            benchmark::DoNotOptimize(c);
        }
        frame = frame == 1000 ? 1001 : 1000;
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

static void BM_StreakNodeColours(benchmark::State& state) { nodeColoursOfAFrame(state, 2); }
BENCHMARK(BM_StreakNodeColours)->Unit(benchmark::kMicrosecond);

static void BM_SweepNodeColours(benchmark::State& state) { nodeColoursOfAFrame(state, 13); }
BENCHMARK(BM_SweepNodeColours)->Unit(benchmark::kMicrosecond);

static void BM_SweepNodeEffectNodeColours(benchmark::State& state) { nodeColoursOfAFrame(state, 23); }
BENCHMARK(BM_SweepNodeEffectNodeColours)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
