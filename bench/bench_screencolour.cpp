// Screen colours of a 10,000-node map frame: plain RGB colours, and whites
// (Yxy and n-channel colours made from xy) served from the colour cache, as
// on every frame of a show after the first. Also the one-off cost of building
// the screen representation and the cost of a white the cache does not hold.
#include "support/benchapplication.h"
#include "support/whites.h"

#include "zqcolorpicker/colorscreenrepresentation.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include "zqcolor/cctutils.h"

#include <benchmark/benchmark.h>

#include <QVector>

using ZqColorPickerLib::ColorScreenRepresentation;
using ZqColorPickerLib::ZqColorPickerUtils;

static constexpr int kNodes = 10000;

static ZqColor whiteAt(int node)
{
    // Temperatures across the range, each at a few brightnesses.
    return yxyWhite(2000 + (node % 800) * 10, (node % 7 - 3) * 2000, 0.2 + 0.8 * (node / 800) / 13.0);
}

static void runFrame(benchmark::State& state, const QVector<ZqColor>& frame)
{
    for (const ZqColor& c : frame)
        ZqColorPickerUtils::getScreenRepresentationColor(c);
    for (auto _ : state) {
        for (const ZqColor& c : frame) {
            QColor shown = ZqColorPickerUtils::getScreenRepresentationColor(c);
            benchmark::DoNotOptimize(shown);
        }
    }
    state.SetItemsProcessed(state.iterations() * frame.size());
}

// Registered first: the only call that builds the pictures.
static void BM_FirstInstance(benchmark::State& state)
{
    ensureBenchApplication("bench_screencolour");
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorScreenRepresentation::instance());
}
BENCHMARK(BM_FirstInstance)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_RgbFrame(benchmark::State& state)
{
    QVector<ZqColor> frame;
    for (int i = 0; i < kNodes; ++i)
        frame << ZqColor::fromRgb8(i % 256, (i / 256) % 256, (i * 7) % 256);
    runFrame(state, frame);
}
BENCHMARK(BM_RgbFrame)->Unit(benchmark::kMicrosecond);

static void BM_CachedYxyWhiteFrame(benchmark::State& state)
{
    ensureBenchApplication("bench_screencolour");
    QVector<ZqColor> frame;
    for (int i = 0; i < kNodes; ++i)
        frame << whiteAt(i);
    runFrame(state, frame);
}
BENCHMARK(BM_CachedYxyWhiteFrame)->Unit(benchmark::kMicrosecond);

static void BM_CachedNChannelWhiteFrame(benchmark::State& state)
{
    ensureBenchApplication("bench_screencolour");
    QVector<ZqColor> frame;
    for (int i = 0; i < kNodes; ++i) {
        ZqColor c = whiteAt(i).convertTo(ZqColor::NChannel, ColorUtils::RGBW, ColorUtils::GENERIC_RGBW, 0);
        c.setNChannelRenderType(ZqColor::FromXy);
        frame << c;
    }
    runFrame(state, frame);
}
BENCHMARK(BM_CachedNChannelWhiteFrame)->Unit(benchmark::kMicrosecond);

// A white fade: a new luminance every call, so every call runs the whole rule.
static void BM_UncachedYxyWhite(benchmark::State& state)
{
    ensureBenchApplication("bench_screencolour");
    ColorScreenRepresentation* r = ColorScreenRepresentation::instance();
    double x = 0, y = 0;
    CCTUtils::getxyFromCCT(3200, x, y);
    long step = 0;
    for (auto _ : state) {
        ZqColor c;
        c.setYxyF((step++ % 900000) / 1e6 + 0.05, x, y, 1.0, ColorUtils::GENERIC_RGB);
        QColor shown = r->getScreenRepresentationColor(c);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_UncachedYxyWhite)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
