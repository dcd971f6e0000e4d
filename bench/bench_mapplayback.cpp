// Playing a large show on the map as the window shows it: the map widget in
// its scroll area at window size (1600 x 1000), zoomed to fit the project as
// after opening it, the effect page active and the show simulating. Each
// iteration moves the playhead one frame on, as the play timer does, and
// paints the map into an image through its paint event, as the screen would.
// The project: tiles of 144 nodes under twenty groups, two shows whose rows
// hold fixed-colour, strobe and colour wash effects (see support/tileproject).
// Argument: the number of tiles (70 tiles = 10,080 nodes, 500 = 72,000).
//
// BM_PlayShowOnMap is the whole frame; BM_ShowFrameWithoutMap renders the
// same frames of the same show without drawing them, so painting's share of
// a frame is what the first takes more than the second.
// Targets: at most 25 ms a frame at 72,000 nodes (40 frames a second) and
// 5 ms at 10,000, on one core.
#include "map/addresslayer.h"
#include "map/fixturelayer.h"
#include "map/layertype.h"
#include "map/mapwidget.h"
#include "shows/show.h"
#include "shows/showmodel.h"

#include "support/benchapplication.h"
#include "support/tileproject.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QScrollArea>

namespace {

constexpr int kShows = 2;
constexpr int kFrames = 4000; // the shows' length

struct Stage
{
    QScrollArea area;
    MapWidget* map = new MapWidget;
    Show* show = nullptr;
    QString error;

    explicit Stage(int tiles)
    {
        // The Patch page never shows here: it is left out of the project's
        // port changes, whose cost on it is measured elsewhere.
        QObject::disconnect(map->fixtureLayer(), &FixtureLayer::portListChanged, map->addressLayer(), nullptr);
        area.setWidget(map);
        map->setScrollArea(&area);
        area.resize(1600, 1000);
        ShowModel::setMapWidget(map);
        Show::setEffectCreator(nullptr); // the real effect classes
        const QByteArray text = TileProject::make(*map, tiles, kShows);
        const TileProject::Load load = TileProject::load(*map, text);
        if (text.isEmpty() || !load.ok || !TileProject::loadedWhole(*map, tiles, kShows)) {
            error = QStringLiteral("the project did not load whole: ") + load.error;
            return;
        }
        area.show();
        QCoreApplication::processEvents();
        map->zoomToFit();
        show = ShowModel::Instance()->listShows().first();
        ShowModel::Instance()->setShowActive(show->uid());
        map->setActiveLayer(EffectLayerType);
        show->setSimulating(true);
        QCoreApplication::processEvents();
    }
    ~Stage()
    {
        if (show)
            show->setSimulating(false);
        TileProject::clear(*map);
        ShowModel::setMapWidget(nullptr);
    }
};

void BM_PlayShowOnMap(benchmark::State& state)
{
    ensureBenchApplication("bench_mapplayback");
    Stage stage(int(state.range(0)));
    if (!stage.show) {
        state.SkipWithError(qPrintable(stage.error));
        return;
    }
    QImage screen(stage.area.size(), QImage::Format_ARGB32_Premultiplied);
    qint64 frame = 0;
    // The first frame builds what later frames reuse; the play button pays it once.
    stage.show->setPlayheadLocation(frame++, 1);
    stage.show->simulateShowAtPlayhead();
    stage.area.render(&screen);
    for (auto _ : state) {
        stage.show->setPlayheadLocation(frame, 1);
        stage.show->simulateShowAtPlayhead();
        stage.area.render(&screen);
        frame = (frame + 1) % kFrames;
    }
    state.counters["nodes"] = double(state.range(0) * TileProject::kNodesPerTile);
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["scale"] = stage.map->currentScale();
}
BENCHMARK(BM_PlayShowOnMap)->Arg(70)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ShowFrameWithoutMap(benchmark::State& state)
{
    ensureBenchApplication("bench_mapplayback");
    Stage stage(int(state.range(0)));
    if (!stage.show) {
        state.SkipWithError(qPrintable(stage.error));
        return;
    }
    qint64 frame = 1;
    for (auto _ : state) {
        stage.show->setPlayheadLocation(frame, 1);
        stage.show->paintSimulation(nullptr, frame, false);
        frame = (frame + 1) % kFrames;
    }
    state.counters["nodes"] = double(state.range(0) * TileProject::kNodesPerTile);
}
BENCHMARK(BM_ShowFrameWithoutMap)->Arg(70)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
