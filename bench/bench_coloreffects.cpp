// One frame of the everyday colour effects for a group of 10,000 nodes, inside
// a fade: a wash asked node by node (its image path) and through the list
// form, and a fixed colour through the list form the group uses for it. Each
// iteration moves to another frame so the wash computes its colour afresh.
#include "support/placeeffect.h"

#include "colorlib/palettelibrary.h"
#include "effects/colorwasheffect.h"
#include "effects/fixedcoloreffect.h"

#include <benchmark/benchmark.h>

#include "support/benchapplication.h"

static constexpr int kNodes = 10000;


static void withFades(Effect* e)
{
    e->setFadeIn(100);
    e->setFadeOut(100);
    e->setFadeInColor(QStringLiteral("#0000ff"));
    e->setFadeOutColor(QStringLiteral("#00ff00"));
}

static ColorWashEffect* rainbowWash(EffectScene& scene)
{
    auto* e = placeEffect(scene, new ColorWashEffect(nullptr, &scene.map), 0, 400);
    e->setPalette(PaletteLibrary::Instance()->createPalette(
        {"#ff0000", "#ff7f00", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#8b00ff", "#ff00ff"}));
    withFades(e);
    return e;
}

static void BM_WashNodeByNode(benchmark::State& state)
{
    ensureBenchApplication("bench_coloreffects");
    EffectScene scene;
    ColorWashEffect* e = rainbowWash(scene);
    const ZqColor under(Qt::white);
    qint64 frame = 40;
    for (auto _ : state) {
        for (int i = 0; i < kNodes; ++i) {
            ZqColor c = e->colorAtPoint(frame, i, QPointF(i % 100, i / 100), under);
            benchmark::DoNotOptimize(c);
        }
        frame = frame == 40 ? 41 : 40;
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_WashNodeByNode)->Unit(benchmark::kMicrosecond);

static void BM_WashList(benchmark::State& state)
{
    ensureBenchApplication("bench_coloreffects");
    EffectScene scene;
    ColorWashEffect* e = rainbowWash(scene);
    const QVector<QPointF> points(kNodes, QPointF(1, 1));
    const QVector<ZqColor> under(kNodes, ZqColor(Qt::white));
    qint64 frame = 40;
    for (auto _ : state) {
        QVector<ZqColor> out = e->colorAtPointList(frame, points, under, {});
        benchmark::DoNotOptimize(out.data());
        frame = frame == 40 ? 41 : 40;
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_WashList)->Unit(benchmark::kMicrosecond);

static void BM_FixedColorListInFade(benchmark::State& state)
{
    ensureBenchApplication("bench_coloreffects");
    EffectScene scene;
    auto* e = placeEffect(scene, new FixedColorEffect(nullptr, &scene.map), 0, 400);
    e->setBaseColor(QStringLiteral("#336699"));
    withFades(e);
    const QVector<QPointF> points(kNodes, QPointF(1, 1));
    const QVector<ZqColor> under(kNodes, ZqColor(Qt::white));
    for (auto _ : state) {
        QVector<ZqColor> out = e->colorAtPointList(40, points, under, {});
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_FixedColorListInFade)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
