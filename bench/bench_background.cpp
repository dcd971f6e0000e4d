// A paint of the map's background: a 4000 x 3000 image shown at a size that
// is not a whole multiple of it, with the dot grid on, over a visible area of
// 1280 x 800. The first paint scales the visible part; later paints of the
// same view reuse it, which is what the target (under 5 ms) is about. A
// second case scrolls, so every paint scales afresh.
#include "support/benchapplication.h"

#include "groups/background.h"
#include "map/backgroundlayer.h"
#include "map/mapwidget.h"
#include "shell/preferences.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

struct Scene
{
    QTemporaryDir dir;
    MapWidget map;
    QImage target{1280, 800, QImage::Format_RGB32};

    Scene()
    {
        QImage picture(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
        }
        const QString path = dir.filePath("plan.png");
        picture.save(path);
        Preferences::Instance()->setGridSize(30);
        BackgroundLayer* layer = map.backgroundLayer();
        layer->setImage(path, 12.5, 7.25);
        layer->background()->setImageWidth(2731); // not a whole multiple
        layer->background()->setImageHeight(2049);
        layer->setDrawGrid(true);
        map.setScale(1.3);
    }

    void paint(int left, int top)
    {
        QPainter painter(&target);
        painter.translate(-left, -top);
        map.backgroundLayer()->paintLayer(painter, left, top, 1280, 800, true);
    }
};

} // namespace

static void BM_BackgroundPaint(benchmark::State& state)
{
    ensureBenchApplication("bench_background");
    Scene scene;
    scene.paint(300, 200); // the first paint scales the visible part
    for (auto _ : state)
        scene.paint(300, 200);
}
BENCHMARK(BM_BackgroundPaint)->Unit(benchmark::kMillisecond);

static void BM_BackgroundPaintScrolling(benchmark::State& state)
{
    ensureBenchApplication("bench_background");
    Scene scene;
    int left = 0;
    for (auto _ : state) {
        scene.paint(left, 200);
        left = (left + 7) % 1500;
    }
}
BENCHMARK(BM_BackgroundPaintScrolling)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
