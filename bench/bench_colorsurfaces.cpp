// One repaint of each picking surface of the RGB page at 256 x 256, rendered
// into an image as the window system would have it painted, and one colour
// pushed into the whole page (five views and the spectrum's zoom frame).
#include "support/benchapplication.h"

#include "zqcolorpicker/hsbspectrumwidget.h"
#include "zqcolorpicker/hsbspectrumzoomwidget.h"
#include "zqcolorpicker/hsbtintsandshadeswidget.h"
#include "zqcolorpicker/rgbpickerwidget.h"

#include <benchmark/benchmark.h>

#include <QImage>

using namespace ZqColorPickerLib;

namespace {
const QSize kSize(256, 256);

// Expects a surface whose colour is already set: nothing changes it between passes, so each one
// draws the same state over the previous picture. Widget and image share kSize, so the render
// fills the image exactly.
void repaint(benchmark::State& state, QWidget& surface)
{
    surface.resize(kSize);
    surface.show();
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // render() paints before it returns, whereas update() would only queue a paint for an
        // event loop that does not run here.
        surface.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
} // namespace

static void BM_SpectrumRepaint(benchmark::State& state)
{
    // A QWidget cannot be built before the application object exists, so this comes first.
    ensureBenchApplication("bench_colorsurfaces");
    HsbSpectrumWidget spectrum;
    spectrum.setColor(ZqColor::fromHsv8(200, 180, 160));
    spectrum.setZoomArea(QRectF(0.3, 0.2, 0.2, 0.3));
    repaint(state, spectrum);
}
BENCHMARK(BM_SpectrumRepaint)->Unit(benchmark::kMicrosecond);

static void BM_TintsAndShadesRepaint(benchmark::State& state)
{
    ensureBenchApplication("bench_colorsurfaces");
    HsbTintsAndShadesWidget tints;
    tints.setColor(ZqColor::fromHsv8(200, 180, 160));
    repaint(state, tints);
}
BENCHMARK(BM_TintsAndShadesRepaint)->Unit(benchmark::kMicrosecond);

static void BM_ZoomGridRepaint(benchmark::State& state)
{
    ensureBenchApplication("bench_colorsurfaces");
    HsbSpectrumZoomWidget grid;
    grid.setZoomLevel(1);
    grid.setCenterColor(ZqColor::fromHsv8(200, 180, 160));
    repaint(state, grid);
}
BENCHMARK(BM_ZoomGridRepaint)->Unit(benchmark::kMicrosecond);

static void BM_PageSetColor(benchmark::State& state)
{
    ensureBenchApplication("bench_colorsurfaces");
    RgbPickerWidget page;
    page.resize(660, 300);
    page.show();
    page.reset();
    // Built before the loop so that their construction is not timed.
    const ZqColor colours[] = {ZqColor::fromRgb8(200, 30, 90), ZqColor::fromHsv8(40, 200, 220),
                               ZqColor::fromRgb8(12, 240, 180)};
    int i = 0;
    // The index cycles 0, 1, 2, 0, so two calls in a row never pass the same colour. No events are
    // processed here, so repaints that are merely queued stay out of the time.
    for (auto _ : state)
        page.setColor(colours[i++ % 3]);
}
BENCHMARK(BM_PageSetColor)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
