// The fixture layer's two per-event hot paths: the marquee's hit test at every
// mouse move over 2,000 fixtures (half of them turned), and the node address
// labels drawn at every repaint from the number painter's cache (5,000 nodes).
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "shell/preferences.h"
#include "undo/undomanager.h"

#include "support/benchapplication.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

Fixture* placeFixture(MapWidget& map, double x, double y, int nodes, double rotation)
{
    FixtureLayer& layer = *map.fixtureLayer();
    auto* f = new Fixture(&layer, layer, -1, "RectangularFixture", 0);
    f->setWidth(40);
    f->setHeight(40);
    for (int i = 0; i < nodes; ++i)
        f->addNode(*new Node(map, f, i % 512, 2 + 4.0 * (i % 10), 2 + 4.0 * (i / 10), 3, 3, Node::Rectangle));
    f->setLocation(x, y);
    f->setRotation(rotation);
    layer.addFixture(f);
    return f;
}

} // namespace

static void BM_MarqueeMove(benchmark::State& state)
{
    ensureBenchApplication("bench_fixturelayerinput");
    Preferences::Instance()->setMapWidth(5000);
    Preferences::Instance()->setMapHeight(5000);
    MapWidget map;
    map.setActiveLayer(FixtureLayerType);
    FixtureLayer& layer = *map.fixtureLayer();
    for (int i = 0; i < 2000; ++i)
        placeFixture(map, 50.0 * (i % 50), 50.0 * (i / 50), 1, i % 2 ? 30.0 : 0.0);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    layer.on_sm_startMarquee(&press);
    // The rectangle grows and shrinks over the whole field, selecting and
    // deselecting as it goes.
    int step = 0;
    for (auto _ : state) {
        const double t = (step++ % 200) / 199.0;
        const double edge = 2500.0 * (t < 0.5 ? 2 * t : 2 - 2 * t);
        QMouseEvent move(QEvent::MouseMove, QPointF(edge, edge), QPointF(edge, edge), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        layer.on_sm_marquee(&move);
    }
    layer.on_sm_stopMarquee(nullptr);
    state.counters["fixtures"] = 2000;
    UndoManager::Instance()->clear();
    layer.clear();
}
BENCHMARK(BM_MarqueeMove)->Unit(benchmark::kMicrosecond);

static void BM_AddressLabels(benchmark::State& state)
{
    ensureBenchApplication("bench_fixturelayerinput");
    Preferences::Instance()->setMapWidth(5000);
    Preferences::Instance()->setMapHeight(5000);
    MapWidget map;
    FixtureLayer& layer = *map.fixtureLayer();
    // 50 fixtures of 100 nodes: 5,000 labels at the map's own label size.
    for (int i = 0; i < 50; ++i)
        placeFixture(map, 60.0 * (i % 10), 60.0 * (i / 10), 100, 0.0);
    map.setScale(2.0);

    QImage image(1400, 1400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter warm(&image);
        layer.on_sm_paintDmxAddresses(warm); // the first paint fills the cache
    }
    for (auto _ : state) {
        QPainter painter(&image);
        layer.on_sm_paintDmxAddresses(painter);
    }
    state.counters["labels"] = 5000;
    layer.clear();
}
BENCHMARK(BM_AddressLabels)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
