// One repaint of each picking surface of the white page, rendered into an
// image as the window system would have it painted: the black-body surface at
// 256 x 256 and the two strips at their sizes on the page. Also the surface's
// rescale of its artwork on a resize, and the artwork build itself.
#include "support/benchapplication.h"

#include "zqcolorpicker/blackbodycurvewidget.h"
#include "zqcolorpicker/cctimagecreator.h"
#include "zqcolorpicker/colorscreenrepresentation.h"
#include "zqcolorpicker/colortempsliderwidget.h"
#include "zqcolorpicker/colortintsliderwidget.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QResizeEvent>

using namespace ZqColorPickerLib;

namespace {
void repaint(benchmark::State& state, QWidget& widget, const QSize& size)
{
    widget.resize(size);
    widget.show();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        widget.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
} // namespace

static void BM_BlackBodySurfaceRepaint(benchmark::State& state)
{
    ensureBenchApplication("bench_whitesurfaces");
    BlackBodyCurveWidget surface;
    surface.setCCTAndTint(3200, 4000);
    surface.setIntensity(0.6);
    repaint(state, surface, QSize(256, 256));
}
BENCHMARK(BM_BlackBodySurfaceRepaint)->Unit(benchmark::kMicrosecond);

static void BM_CCTStripRepaint(benchmark::State& state)
{
    ensureBenchApplication("bench_whitesurfaces");
    ColorTempSliderWidget slider;
    slider.setColorTemp(3200);
    slider.setIntensity(0.6);
    repaint(state, slider, QSize(256, 45));
}
BENCHMARK(BM_CCTStripRepaint)->Unit(benchmark::kMicrosecond);

static void BM_TintStripRepaint(benchmark::State& state)
{
    ensureBenchApplication("bench_whitesurfaces");
    ColorTintSliderWidget slider;
    slider.setTintRange(-50, 50);
    slider.setColorTemp(3200);
    slider.setColorTint(4000);
    slider.setIntensity(0.6);
    repaint(state, slider, QSize(35, 256));
}
BENCHMARK(BM_TintStripRepaint)->Unit(benchmark::kMicrosecond);

// Alternates between two sizes so that every resize rescales the artwork.
static void BM_BlackBodySurfaceRescale(benchmark::State& state)
{
    ensureBenchApplication("bench_whitesurfaces");
    BlackBodyCurveWidget surface;
    surface.show(); // a hidden widget gets its resize event only when shown
    const QSize sizes[] = {QSize(256, 256), QSize(320, 260)};
    int i = 0;
    for (auto _ : state) {
        surface.resize(sizes[i++ % 2]);
        benchmark::DoNotOptimize(surface.getScaledImage().constBits());
    }
}
BENCHMARK(BM_BlackBodySurfaceRescale)->Unit(benchmark::kMicrosecond);

// The artwork every surface draws once: cut-off, curve, iso-lines and labels
// on a copy of the 1600-pixel base picture.
static void BM_ArtworkBuild(benchmark::State& state)
{
    ensureBenchApplication("bench_whitesurfaces");
    const QImage base = *ColorScreenRepresentation::instance()->getImage();
    const CCTImageCreator creator;
    for (auto _ : state) {
        QImage image = base;
        creator.drawGamutBorders(&image);
        creator.drawBlackBodyCurve(&image);
        creator.drawIsoLines(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ArtworkBuild)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
