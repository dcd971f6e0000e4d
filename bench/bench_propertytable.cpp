// The property table on a large selection, in the whole main window shown
// at 1600 x 1000 on the fixture page: 5,000 fixtures of three models (one,
// eight and twelve nodes) in rows down the map, so most rows hold mixed
// values. Selecting all of them as the Edit menu does fills the table with
// the merged rows, deselecting them (a click on the empty map) drops them.
// The time measured is the table's: from the fixtures' changed flags to the
// table painted, the selection applied in one batch as the layer's timer
// applies it; the command itself, which flags the fixtures on the map, is
// reported apart as map_ms.
// Targets, on one core: the table filled in at most 250 ms, cleared in at
// most 100 ms.
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "selection/fixtureselection.h"
#include "selection/propertytablewidget.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "undo/command.h"

#include "support/benchapplication.h"
#include "support/fakevisualizer.h"
#include "support/scriptedprompts.h"
#include "support/tileproject.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

constexpr int kFixtures = 5000;
constexpr int kColumns = 50;

struct Window
{
    ScriptedPrompts prompts;
    Quillon window{nullptr, Qt::WindowFlags()};
    FixtureLayer* layer = window.mapWidget()->fixtureLayer();

    Window()
    {
        Preferences* prefs = Preferences::Instance();
        prefs->setMapWidth(std::max(prefs->mapWidth(), kColumns * 60 + 200));
        prefs->setMapHeight(std::max(prefs->mapHeight(), (kFixtures / kColumns) * 40 + 200));
        const int models[] = {FixtureFactory::fixtureNameIndex(QStringLiteral("Ambrel 12")),
                              FixtureFactory::fixtureNameIndex(QStringLiteral("Kestova 48")),
                              FixtureFactory::fixtureNameIndex(QStringLiteral("Kestova 72"))};
        for (int i = 0; i < kFixtures; ++i) {
            Fixture* f = FixtureFactory::CreateFixture(layer, *layer, models[i % 3], -1);
            f->setLocation(10 + 60.0 * (i % kColumns), 10 + 40.0 * (i / kColumns));
            layer->addFixture(f);
        }
        window.resize(1600, 1000);
        window.show();
        window.activateFixtureLayer();
        QCoreApplication::processEvents();
    }
    ~Window() { window.doNewProject(); }

    // The layer applies the fixtures' changed flags in one batch, as its
    // timer would; then the window paints.
    void settle()
    {
        layer->handleFixtureActivated_DPC();
        QCoreApplication::processEvents();
    }
    // What the Edit menu's Select All does on the fixture page.
    void selectAll() { layer->selection()->handleSelectAll(); }
    void deselectAll()
    {
        if (Command* command = layer->createDeselectAllFixturesCommand(nullptr)) {
            if (!command->execute())
                delete command;
        }
    }
    bool tableShowsSelection() const
    {
        return PropertyTableWidget::Instance()->model() == layer->selection()
            && layer->selection()->count() == kFixtures;
    }
};

void BM_SelectAllFillsTable(benchmark::State& state)
{
    ensureBenchApplication("bench_propertytable");
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    Window w;
    bool filled = true;
    double map = 0;
    for (auto _ : state) {
        const double start = TileProject::threadSeconds();
        w.selectAll();
        const double flagged = TileProject::threadSeconds();
        w.settle();
        state.SetIterationTime(TileProject::threadSeconds() - flagged);
        map += flagged - start;
        filled = filled && w.tableShowsSelection();
        w.deselectAll();
        w.settle();
    }
    if (!filled)
        state.SkipWithError("the table did not show the selection");
    state.counters["fixtures"] = kFixtures;
    state.counters["map_ms"] = benchmark::Counter(map * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SelectAllFillsTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeselectAllClearsTable(benchmark::State& state)
{
    ensureBenchApplication("bench_propertytable");
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    Window w;
    bool cleared = true;
    double map = 0;
    for (auto _ : state) {
        w.selectAll();
        w.settle();
        const double start = TileProject::threadSeconds();
        w.deselectAll();
        const double flagged = TileProject::threadSeconds();
        w.settle();
        state.SetIterationTime(TileProject::threadSeconds() - flagged);
        map += flagged - start;
        cleared = cleared && w.layer->selection()->count() == 0
            && PropertyTableWidget::Instance()->model() != w.layer->selection();
    }
    if (!cleared)
        state.SkipWithError("the table still shows fixtures");
    state.counters["fixtures"] = kFixtures;
    state.counters["map_ms"] = benchmark::Counter(map * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DeselectAllClearsTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
