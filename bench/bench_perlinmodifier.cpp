// One frame of a Perlin noise modifier over 10,000 nodes of its group, the
// way a show asks a modifier row: the node-by-node list path with the nodes'
// current colours. Our target: under 3 ms on one core.
#include "support/modifierscene.h"

#include "effects/perlinnoisemodifiereffect.h"

#include <benchmark/benchmark.h>

#include "support/benchapplication.h"

static constexpr int kNodes = 10000;


static void BM_PerlinModifierFrame(benchmark::State& state)
{
    ensureBenchApplication("bench_perlinmodifier");
    EffectScene scene;
    auto* e = addModifier<PerlinNoiseModifierEffect>(scene, 17, 0, 400);
    e->setMode(int(state.range(0)));
    QVector<QPointF> points;
    QVector<ZqColor> under;
    points.reserve(kNodes);
    under.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        // A 100 x 100 grid over the scene's 100 x 50 group.
        points << QPointF(i % 100, (i / 100) * 0.5);
        under << ZqColor::fromRgb8(i % 256, (i * 7) % 256, (i * 13) % 256);
    }
    qint64 frame = 0;
    for (auto _ : state) {
        QVector<ZqColor> out = e->colorAtPointList(frame, points, under, {});
        benchmark::DoNotOptimize(out.data());
        frame = (frame + 1) % 400;
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
// Brightness (the default) and hue.
BENCHMARK(BM_PerlinModifierFrame)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
