// The File menu's save and open of a project of 500 Velta Tile fixtures
// (72,000 nodes), through the main window: the real file written beside the
// old one and put in its place, the wait cursor, the recent files and the
// zoom to fit after opening. The target is under 3 s for each on one core.
// Opening is measured as a designer usually opens a show, from a new project,
// and again over the same project already open: then the open keeps a whole
// copy of the open project in memory, to bring it back should the new file
// be refused half way, so it holds two documents of the project at once.
// The address map builds its cells only when it shows: the open on another
// page, the first showing after it, and an open while it shows (when the old
// cells go and the new ones come with the fixtures) are measured apart; so
// are deleting one fixture on the shown page and undoing that.
// Memory is measured per step: peak_MB is the highest resident memory during
// the measured command alone (the high-water mark is reset before each), not
// the process's, which the set-up's building and saving would set. The save
// also reports the resident memory before and after it.
// Targets: the reopen within 1.3 times the open from a new project, in time
// and in peak memory; the save's peak within 1.3 times the open's, and the
// resident memory after a save within 1.2 times what it was before; the open
// while the page shows within 1.3 times the open plus the page's first
// showing; the delete and its undo each under 2 ms.
#include "support/benchapplication.h"
#include "support/peakmemory.h"

#include "dmxmapper/dmxmapchannel.h"
#include "dmxmapper/dmxmapfixture.h"
#include "dmxmapper/dmxmapscene.h"
#include "dmxmapper/dmxmapwidget.h"
#include "map/addresslayer.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "selection/fixtureselection.h"
#include "shell/quillon.h"
#include "undo/undomanager.h"

#include "support/fakevisualizer.h"
#include "support/scriptedprompts.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>

namespace {

struct Window
{
    QTemporaryDir dir;
    ScriptedPrompts prompts; // an error box would show up as a call
    Quillon window{nullptr, Qt::WindowFlags()};
    QString path = dir.filePath("tiles.proj");

    Window()
    {
        FixtureLayer* layer = window.mapWidget()->fixtureLayer();
        const int tile = FixtureFactory::fixtureNameIndex(QStringLiteral("Velta Tile FX"));
        for (int i = 0; i < 500; ++i) {
            Fixture* fixture = FixtureFactory::CreateFixture(layer, *layer, tile, 0);
            fixture->setLocation(40.0 * (i % 25), 40.0 * (i / 25));
            layer->addFixture(fixture);
        }
        if (!window.saveProject(path))
            qFatal("saving the project failed");
    }

    void checkNoErrors()
    {
        if (!prompts.calls.isEmpty())
            qFatal("the file command showed a box: %s", qPrintable(prompts.calls.last().text));
    }
};

// Building and saving the 500 tiles costs more than most of what is measured:
// one window, made on first use, serves every benchmark of the run (and every
// call Google Benchmark makes of each), on the fixture page with its project
// open. It lives as long as the application, which is never destroyed either.
Window& tilesWindow()
{
    static Window* const shared = new Window;
    shared->window.activateFixtureLayer();
    QCoreApplication::processEvents();
    return *shared;
}

} // namespace

static void BM_SaveThroughFileCommand(benchmark::State& state)
{
    ensureBenchApplication("bench_projectfilecommands");
    // The window's visualizer links stay on loopback, off the standard ports.
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    Window& w = tilesWindow();
    double peak = 0;
    double before = 0;
    double after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        before = residentMemoryMB();
        resetPeakMemory();
        state.ResumeTiming();
        benchmark::DoNotOptimize(w.window.saveProject(w.path));
        state.PauseTiming();
        peak = std::max(peak, stepPeakMemoryMB());
        after = residentMemoryMB();
        state.ResumeTiming();
    }
    w.checkNoErrors();
    state.counters["fileMB"] = double(QFileInfo(w.path).size()) / (1024 * 1024);
    state.counters["peak_MB"] = peak;
    state.counters["before_MB"] = before;
    state.counters["after_MB"] = after;
}
BENCHMARK(BM_SaveThroughFileCommand)->Unit(benchmark::kMillisecond);

static void BM_OpenThroughFileCommand(benchmark::State& state)
{
    ensureBenchApplication("bench_projectfilecommands");
    // The window's visualizer links stay on loopback, off the standard ports.
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    Window& w = tilesWindow();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.window.doNewProject();
        resetPeakMemory();
        state.ResumeTiming();
        w.window.openProject(w.path);
        state.PauseTiming();
        peak = std::max(peak, stepPeakMemoryMB());
        state.ResumeTiming();
    }
    w.checkNoErrors();
    state.counters["fixtures"] = double(w.window.mapWidget()->fixtureLayer()->fixtures().size());
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_OpenThroughFileCommand)->Unit(benchmark::kMillisecond);

static void BM_ReopenThroughFileCommand(benchmark::State& state)
{
    ensureBenchApplication("bench_projectfilecommands");
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    Window& w = tilesWindow();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        state.ResumeTiming();
        w.window.openProject(w.path);
        state.PauseTiming();
        peak = std::max(peak, stepPeakMemoryMB());
        state.ResumeTiming();
    }
    w.checkNoErrors();
    state.counters["fixtures"] = double(w.window.mapWidget()->fixtureLayer()->fixtures().size());
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_ReopenThroughFileCommand)->Unit(benchmark::kMillisecond);

// The address map builds its cells (one a DMX channel: 216,000 here) the
// first time it shows after an open, not during the open.
static void BM_PatchPageAfterOpen(benchmark::State& state)
{
    ensureBenchApplication("bench_projectfilecommands");
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    Window& w = tilesWindow();
    for (auto _ : state) {
        state.PauseTiming();
        w.window.activateFixtureLayer();
        w.window.openProject(w.path);
        state.ResumeTiming();
        w.window.activateAddressLayer();
        QCoreApplication::processEvents();
    }
    w.checkNoErrors();
    state.counters["cells"] = double(w.window.mapWidget()->addressLayer()->widget()->scene()->cellCount());
}
// Opening while the address map shows builds its cells as the fixtures load.
static void BM_OpenOnPatchPage(benchmark::State& state)
{
    ensureBenchApplication("bench_projectfilecommands");
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    Window& w = tilesWindow();
    w.window.activateAddressLayer();
    for (auto _ : state) {
        w.window.openProject(w.path);
        QCoreApplication::processEvents();
    }
    w.checkNoErrors();
}
BENCHMARK(BM_OpenOnPatchPage)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PatchPageAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(2);

namespace {

// The window with the project open and the address page shown, its cells built.
struct PatchPage
{
    Window& tiles = tilesWindow();
    Quillon& window = tiles.window;
    QString& path = tiles.path;
    DmxMapWidget* page = window.mapWidget()->addressLayer()->widget();

    PatchPage()
    {
        window.openProject(path);
        window.activateAddressLayer();
        QCoreApplication::processEvents();
    }

    // A fixture chosen as a click on its cells chooses it.
    Fixture* choose()
    {
        FixtureLayer* layer = window.mapWidget()->fixtureLayer();
        const auto& fixtures = layer->fixtures();
        Fixture* f = *std::next(fixtures.cbegin(), fixtures.size() / 2);
        layer->selection()->addFixture(f);
        return f;
    }
    // The page's own delete: the chosen cells of a fixture asked away.
    void deleteOne(Fixture* fixture)
    {
        QList<DmxMapChannel*> cells = page->itemForFixture(fixture)->channelList().mid(0, 1);
        page->removeChannelsFromScene(cells);
    }
    void checkNoErrors() { tiles.checkNoErrors(); }
};

} // namespace

static void BM_DeleteFixtureOnPatchPage(benchmark::State& state)
{
    ensureBenchApplication("bench_projectfilecommands");
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    PatchPage p;
    const qsizetype fixtures = p.window.mapWidget()->fixtureLayer()->fixtures().size();
    for (auto _ : state) {
        state.PauseTiming();
        Fixture* f = p.choose();
        state.ResumeTiming();
        p.deleteOne(f);
        state.PauseTiming();
        UndoManager::Instance()->undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    p.checkNoErrors();
    if (p.window.mapWidget()->fixtureLayer()->fixtures().size() != fixtures)
        state.SkipWithError("the undo did not bring the fixture back");
    state.counters["cells"] = p.page->scene()->cellCount();
}
BENCHMARK(BM_DeleteFixtureOnPatchPage)->Unit(benchmark::kMillisecond);

static void BM_UndoDeleteOnPatchPage(benchmark::State& state)
{
    ensureBenchApplication("bench_projectfilecommands");
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    PatchPage p;
    const qsizetype fixtures = p.window.mapWidget()->fixtureLayer()->fixtures().size();
    for (auto _ : state) {
        state.PauseTiming();
        p.deleteOne(p.choose());
        QCoreApplication::processEvents();
        state.ResumeTiming();
        UndoManager::Instance()->undo();
    }
    p.checkNoErrors();
    if (p.window.mapWidget()->fixtureLayer()->fixtures().size() != fixtures)
        state.SkipWithError("the undo did not bring the fixture back");
}
BENCHMARK(BM_UndoDeleteOnPatchPage)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
