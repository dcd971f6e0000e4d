// Opening a large project: every model reads its element from one parsed
// project document, in the order the project reader uses (palettes,
// controllers, map with fixtures, groups and background, shows with the
// pruning of their single-colour palettes, then the end of loading).
// The project: tiles of 144 nodes, each on a supply port of its own, under
// twenty groups whose node orders, made by hand, name every node once, and
// three shows whose rows hold fixed-colour, strobe and colour wash effects.
// Argument: the number of tiles (500 tiles = 72,000 nodes).
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/project.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/undomanager.h"

#include "support/benchapplication.h"
#include "support/tileproject.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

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

// Opening the 500-tile project (72,000 nodes) as the program opens a file:
// parsed, every model reading its element, then the repairs after; the
// groups are asked for their nodes after it, as the first drawing of the
// map does. Two files of it: as written, and with every fixture and group
// left of and above the map, as an older or hand-edited file can have them,
// which the open moves back onto the map as one undo step. Every iteration
// opens both, taking turns at going first, so that a busy machine weighs on
// both alike; the argument names the one whose time is the iteration's
// (0 as written, 1 left of the map). Target: left_vs_written (the summed
// times of the file left of the map over those of the file as written) at
// most 1.10.
void BM_OpenProject(benchmark::State& state)
{
    ensureBenchApplication("bench_projectload");
    constexpr int kTiles = 500;
    const int timed = int(state.range(0));
    Project* project = Project::Instance();
    project->setMapWidget(&map());
    const QByteArray texts[2] = {TileProject::make(map(), kTiles, kShows),
                                 TileProject::make(map(), kTiles, kShows, TileProject::kEffectsPerRow, true)};
    if (texts[0].isEmpty() || texts[1].isEmpty()) {
        state.SkipWithError("the project was not written");
        return;
    }
    double totals[2] = {};
    bool whole = true;
    const auto open = [&](int which) {
        QBuffer buffer;
        buffer.setData(texts[which]);
        buffer.open(QIODevice::ReadOnly);
        QString error;
        const double start = TileProject::threadSeconds();
        bool ok = project->open(&buffer, error);
        for (Group* g : GroupListModel::Instance()->groupList())
            g->coveredNodes();
        const double seconds = TileProject::threadSeconds() - start;
        // Whole, on the map, and moved only when it had to be.
        ok = ok && TileProject::loadedWhole(map(), kTiles, kShows)
            && UndoManager::Instance()->undoCount() == which;
        for (const Fixture* f : map().fixtureLayer()->fixtures())
            ok = ok && f->storedX() >= 0 && f->storedY() >= 0;
        whole = whole && ok;
        // Every open starts from an unchanged project, as if the moved one
        // had been saved: an open over unsaved changes first keeps a copy.
        UndoManager::Instance()->clear();
        return seconds;
    };
    // The first opens also pay for the memory of the build.
    open(0);
    open(1);
    int turn = 0;
    for (auto _ : state) {
        double seconds[2] = {};
        const int first = turn++ % 2;
        seconds[first] = open(first);
        seconds[1 - first] = open(1 - first);
        totals[0] += seconds[0];
        totals[1] += seconds[1];
        state.SetIterationTime(seconds[timed]);
    }
    if (!whole)
        state.SkipWithError("the project did not open whole");
    state.counters["as_written_s"] = benchmark::Counter(totals[0], benchmark::Counter::kAvgIterations);
    state.counters["left_of_the_map_s"] = benchmark::Counter(totals[1], benchmark::Counter::kAvgIterations);
    state.counters["left_vs_written"] = totals[0] > 0 ? totals[1] / totals[0] : 0;
    state.counters["nodes"] = kTiles * TileProject::kNodesPerTile;
    TileProject::clear(map());
    project->setMapWidget(nullptr);
}
BENCHMARK(BM_OpenProject)->ArgName("leftOfTheMap")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)
    ->Iterations(4);

} // namespace

BENCHMARK_MAIN();
