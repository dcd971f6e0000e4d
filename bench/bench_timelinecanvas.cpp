// Repainting the timeline canvas: a 1600 x 600 canvas showing 1,000 effects,
// 20 rows of 50 one-second effects with fades in and out, of the five
// kinds a show uses most, all in view.
#include "effects/effect.h"
#include "shows/show.h"
#include "shows/showgrouplist.h"
#include "shows/timelinelocation.h"
#include "shows/timelinewidget.h"

#include "support/benchapplication.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QScrollBar>
#include <QSlider>
#include <QWidget>

namespace {
constexpr int kRows = 20;
constexpr int kPerRow = 50;
constexpr qint64 kDuration = 40;

struct CanvasRig
{
    CanvasRig()
    {
        while (show.canvasHeightInRows() < kRows)
            show.showGroupList()->appendRow(nullptr);
        // Fixed colour, cross fade, colour wash, random colour and strobe.
        const int types[] = {0, 1, 4, 11, 12};
        for (int row = 0; row < kRows; ++row) {
            for (int i = 0; i < kPerRow; ++i) {
                Effect* effect = show.addEffect(types[(row + i) % 5], i * kDuration, kDuration, row, true, false);
                effect->setFadeIn(8);
                effect->setFadeOut(8);
                ++effects;
            }
        }
        canvas.resize(1600, 600);
        location.setMainWidget(&canvas);
        location.setShow(&show);
        // Zoom out until the 50 effects of a row fit across the canvas.
        for (int value = zoom.maximum(); value >= zoom.minimum(); --value) {
            zoom.setValue(value);
            if (location.pixelsPerFrame() * double(kPerRow * kDuration) <= 1590.0)
                break;
        }
    }

    Show show;
    QScrollBar vertical{Qt::Vertical};
    QScrollBar horizontal{Qt::Horizontal};
    QSlider zoom;
    TimelineLocation location{&vertical, &horizontal, &zoom, nullptr, nullptr, nullptr};
    // A child, as in the Timelines panel: no window background under it.
    QWidget panel;
    TimelineWidget canvas{&location, &panel};
    QImage image{1600, 600, QImage::Format_ARGB32_Premultiplied};
    int effects = 0;
};
} // namespace

// Target: under 8 ms a repaint.
void BM_RepaintCanvas1000Effects(benchmark::State& state)
{
    ensureBenchApplication("bench_timelinecanvas");
    CanvasRig rig;
    if (rig.effects != kRows * kPerRow || rig.location.pixelsPerFrame() * kPerRow * kDuration > 1590.0) {
        state.SkipWithError("the effects are not all in view");
        return;
    }
    for (auto _ : state)
        rig.canvas.render(&rig.image);
    state.counters["us_per_effect"] = benchmark::Counter(
        double(rig.effects) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RepaintCanvas1000Effects)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
