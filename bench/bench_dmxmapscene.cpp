// The DMX address map's two whole-scene passes over ten full ports: 5,120
// fixture cells (128 four-cell fixtures a port) above 11 x 512 base cells.
// The selectable-base pass and a reflow must each stay under 50 ms; the
// reflow is measured both in place and after the view's width changed, when
// every cell moves.
#include "support/benchapplication.h"

#include "dmxmapper/dmxmapchannel.h"
#include "dmxmapper/dmxmapfixture.h"
#include "dmxmapper/dmxmapscene.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsView>
#include <QResizeEvent>

#include <memory>
#include <vector>

namespace {

struct Map
{
    DmxMapScene scene{nullptr};
    QGraphicsView view;
    std::vector<std::unique_ptr<DmxMapFixture>> fixtures;

    Map()
    {
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setScene(&scene);
        setWidth(800);
        scene.setAddingOrDeletingMultipleFixtures();
        for (int port = 1; port <= 10; ++port) {
            const QString name = QStringLiteral("Supply Port %1").arg(port);
            scene.createBaseChannels(1, name);
            for (int f = 0; f < 128; ++f) {
                auto item = std::make_unique<DmxMapFixture>(nullptr, "T", 0, 4, f * 4, name, 0);
                for (DmxMapChannel* cell : item->channelList()) {
                    cell->setScale(1.0);
                    scene.addChannel(cell);
                }
                fixtures.push_back(std::move(item));
            }
        }
        scene.createBaseChannels(1, QStringLiteral("Not Associated"));
        scene.setCurrentPort(QStringLiteral("Supply Port 1"));
    }
    ~Map()
    {
        fixtures.clear(); // the cells leave the scene before it goes
    }

    void setWidth(int width)
    {
        view.resize(width, 700);
        QResizeEvent resized(view.size(), QSize());
        QApplication::sendEvent(&view, &resized);
    }
};

} // namespace

static void BM_SelectableBasePass(benchmark::State& state)
{
    ensureBenchApplication("bench_dmxmapscene");
    Map map;
    for (auto _ : state)
        map.scene.setCollidingBaseChannelsSelectable();
}
BENCHMARK(BM_SelectableBasePass)->Unit(benchmark::kMillisecond);

static void BM_ReflowInPlace(benchmark::State& state)
{
    ensureBenchApplication("bench_dmxmapscene");
    Map map;
    map.scene.reflowAllItems();
    for (auto _ : state)
        map.scene.reflowAllItems();
}
BENCHMARK(BM_ReflowInPlace)->Unit(benchmark::kMillisecond);

static void BM_ReflowAfterResize(benchmark::State& state)
{
    ensureBenchApplication("bench_dmxmapscene");
    Map map;
    bool wide = false;
    for (auto _ : state) {
        state.PauseTiming();
        map.setWidth(wide ? 800 : 700);
        wide = !wide;
        state.ResumeTiming();
        map.scene.reflowAllItems();
    }
}
BENCHMARK(BM_ReflowAfterResize)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
