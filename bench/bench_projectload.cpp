// Opening a large project: every model reads its element from one parsed
// project document, in the order the project reader uses (palettes,
// controllers, map with fixtures, groups and background, shows with the
// pruning of their single-colour palettes, then the end of loading).
// The project: tiles of 144 nodes, each on a supply port of its own, under
// twenty groups whose node orders, made by hand, name every node once, and
// three shows whose rows hold fixed-colour, strobe and colour wash effects.
// Argument: the number of tiles (500 tiles = 72,000 nodes).
#include "map/mapwidget.h"
#include "shows/show.h"
#include "shows/showmodel.h"

#include "support/benchapplication.h"
#include "support/tileproject.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kShows = 3;

MapWidget& map()
{
    static MapWidget* widget = nullptr;
    if (!widget) {
        widget = new MapWidget;
        ShowModel::setMapWidget(widget);
        Show::setEffectCreator(nullptr); // the real effect classes
    }
    return *widget;
}

// Targets: under 1.5 s at 500 tiles (72,000 nodes) on one core, the
// document already parsed; each doubling (250 to 500 to 1,000 tiles: fixtures,
// ports, palettes and effects all double) at most 2.3 times each loader's
// time, the controller loader's included. The map widget is built as the
// program builds it, its address page with it. The timed
// loads follow one untimed load: the first load after the project was built
// and cleared also pays for the allocator sorting the freed memory of the
// project before, and is reported apart as cold_s.
void BM_LoadProject(benchmark::State& state)
{
    using TileProject::Load;
    ensureBenchApplication("bench_projectload");
    const int tiles = int(state.range(0));
    // The rows grow with the map, so that effects and the palettes of the
    // fixed-colour ones double with the fixtures (40 a row at 500 tiles).
    const int effectsPerRow = std::max(1, TileProject::kEffectsPerRow * tiles / 500);
    const QByteArray text = TileProject::make(map(), tiles, kShows, effectsPerRow);
    if (text.isEmpty()) {
        state.SkipWithError("the project was not written");
        return;
    }
    const Load cold = TileProject::load(map(), text);
    if (!cold.ok || !TileProject::loadedWhole(map(), tiles, kShows)) {
        state.SkipWithError(qPrintable(QStringLiteral("the project did not load whole: ") + cold.error));
        return;
    }
    double totals[Load::StageCount] = {};
    double wallTotal = 0;
    bool whole = true;
    for (auto _ : state) {
        const Load load = TileProject::load(map(), text);
        state.SetIterationTime(load.loaders());
        for (int s = 0; s < Load::StageCount; ++s)
            totals[s] += load.stage[s];
        wallTotal += load.wall;
        whole = whole && load.ok && TileProject::loadedWhole(map(), tiles, kShows);
    }
    if (!whole)
        state.SkipWithError("the loaded project is not whole");
    for (int s = 0; s < Load::StageCount; ++s)
        state.counters[Load::stageNames[s]] = benchmark::Counter(totals[s], benchmark::Counter::kAvgIterations);
    state.counters["wall_s"] = benchmark::Counter(wallTotal, benchmark::Counter::kAvgIterations);
    state.counters["cold_s"] = cold.loaders();
    state.counters["nodes"] = tiles * TileProject::kNodesPerTile;
    state.counters["MB"] = double(text.size()) / (1024.0 * 1024.0);
    qsizetype effects = 0;
    for (Show* show : ShowModel::Instance()->listShows())
        effects += show->listEffects().size();
    state.counters["effects"] = double(effects);
    state.counters["palettes"] = double(text.count("<Palette ")); // in the file: the load prunes them
    TileProject::clear(map());
}
BENCHMARK(BM_LoadProject)->Arg(250)->Arg(500)->Arg(1000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
