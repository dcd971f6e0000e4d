// One frame of one row through the per-node colour path of an effect, inside
// a fade: the hook's colour with the fade colour laid over it, 10,000 nodes.
#include "support/testeffect.h"

#include <benchmark/benchmark.h>

#include "support/benchapplication.h"

static constexpr int kNodes = 10000;


// The effect covers frames 0 to 400 with 100-frame fades at both ends, so the three arguments fall
// in different stretches: 40 inside the fade-in, 200 between the fades, 350 inside the fade-out
// that starts at 300.
static void BM_ColorAtPointInFade(benchmark::State& state)
{
    ensureBenchApplication("bench_effectcolor");
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 400);
    e->setFadeIn(100);
    e->setFadeOut(100);
    e->setFadeInColor(QStringLiteral("#0000ff"));
    e->setFadeOutColor(QStringLiteral("#00ff00"));
    const qint64 frame = state.range(0);
    const ZqColor under(Qt::white);
    for (auto _ : state) {
        for (int i = 0; i < kNodes; ++i) {
            // Integer division lays the nodes out on a 100 x 100 grid: node 1234 asks at (34, 12).
            ZqColor c = e->colorAtPoint(frame, i, QPointF(i % 100, i / 100), under);
            benchmark::DoNotOptimize(c);
        }
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_ColorAtPointInFade)->Arg(40)->Arg(200)->Arg(350)->Unit(benchmark::kMicrosecond);

static void BM_ColorAtPointListInFade(benchmark::State& state)
{
    ensureBenchApplication("bench_effectcolor");
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 400);
    e->listSupport = true;
    e->setFadeIn(100);
    e->setFadeInColor(QStringLiteral("#0000ff"));
    // Every node gets the same point and the same colour beneath it, and both lists are built
    // once, outside the timing.
    const QVector<QPointF> points(kNodes, QPointF(1, 1));
    const QVector<ZqColor> under(kNodes, ZqColor(Qt::white));
    for (auto _ : state) {
        QVector<ZqColor> out = e->colorAtPointList(40, points, under, {});
        // data() on a non-const QVector detaches a shared list, so such a copy would be timed too,
        // as is freeing the result.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_ColorAtPointListInFade)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
