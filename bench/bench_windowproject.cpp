// The 500-tile project (72,000 nodes, twenty groups, two shows; see
// support/tileproject) through the whole main window, shown at 1600 x 1000,
// as a designer meets it: opened through the File menu's path (after the
// file dialog) from a new project, the window painted once after it, then
// File > New. Resident memory is taken at a fresh start (the window built,
// before the project was ever made), after the open and after the New.
// Beside it, the loaders alone on the same project, as bench_projectload
// measures them: a bare map, every model reading its element.
// Targets, on one core: the open within twice the loaders alone, a progress
// dialog shown while it runs, New at most 1 s; at most 800 MB resident after
// the open and within 1.2 times the fresh start after the New.
#include "map/mapwidget.h"
#include "shell/hugepageheap.h"
#include "shell/quillon.h"
#include "shows/show.h"
#include "shows/showmodel.h"

#include "support/benchapplication.h"
#include "support/fakevisualizer.h"
#include "support/peakmemory.h"
#include "support/scriptedprompts.h"
#include "support/tileproject.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <ctime>

namespace {

constexpr int kTiles = 500;
constexpr int kShows = 2;

// Counts the progress dialogs shown anywhere in the application.
class DialogWatch : public QObject
{
public:
    int shown = 0;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(object))
            ++shown;
        return false;
    }
};

// Processor time of the whole process, every thread's included.
double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor time (of this thread, and of the whole process: work handed to
// other threads counts too) and clock time of one step.
struct Span
{
    double cpu = 0;
    double process = 0;
    double wall = 0;
};

template <typename Step>
Span measure(Step step)
{
    QElapsedTimer clock;
    clock.start();
    const double start = TileProject::threadSeconds();
    const double processStart = processSeconds();
    step();
    return Span{TileProject::threadSeconds() - start, processSeconds() - processStart,
                double(clock.nsecsElapsed()) * 1e-9};
}

void BM_OpenAndNewThroughWindow(benchmark::State& state)
{
    ensureBenchApplication("bench_windowproject");
    // The window's visualizer links stay on loopback, off the standard ports.
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    QTemporaryDir dir;
    ScriptedPrompts prompts; // an error box would show up as a call
    DialogWatch dialogs;
    Quillon window(nullptr, Qt::WindowFlags());
    window.resize(1600, 1000);
    window.show();
    QCoreApplication::processEvents();
    const double fresh = residentMemoryMB();

    const QString path = dir.filePath(QStringLiteral("tiles.proj"));
    {
        const QByteArray text = TileProject::make(*window.mapWidget(), kTiles, kShows);
        QFile file(path);
        if (text.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            state.SkipWithError("the project was not written");
            return;
        }
    }
    window.doNewProject();
    QCoreApplication::processEvents();

    Span open, renew;
    double opened = 0, renewed = 0;
    long openFaults = 0;
    bool whole = true;
    qApp->installEventFilter(&dialogs);
    for (auto _ : state) {
        const long faults = minorPageFaults();
        open = measure([&] {
            window.openProject(path);
            QCoreApplication::processEvents();
        });
        openFaults = minorPageFaults() - faults;
        whole = whole && TileProject::loadedWhole(*window.mapWidget(), kTiles, kShows);
        opened = residentMemoryMB();
        renew = measure([&] {
            window.handleNewProjectAction();
            QCoreApplication::processEvents();
        });
        renewed = residentMemoryMB();
        state.SetIterationTime(open.cpu);
    }
    qApp->removeEventFilter(&dialogs);
    if (!whole || !prompts.calls.isEmpty())
        state.SkipWithError("the project did not open whole, or the window showed a box");
    state.counters["open_s"] = open.cpu;
    state.counters["open_wall_s"] = open.wall;
    state.counters["open_process_s"] = open.process;
    state.counters["open_faults"] = double(openFaults);
    state.counters["new_s"] = renew.cpu;
    state.counters["new_process_s"] = renew.process;
    state.counters["new_wall_s"] = renew.wall;
    state.counters["progress_dialogs"] = dialogs.shown;
    state.counters["fresh_MB"] = fresh;
    state.counters["open_MB"] = opened;
    state.counters["new_MB"] = renewed;
    state.counters["new_vs_fresh"] = fresh > 0 ? renewed / fresh : 0;
    state.counters["peak_MB"] = peakMemoryMB();
}
BENCHMARK(BM_OpenAndNewThroughWindow)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The loaders alone on the same project, in processor time.
void BM_LoadersAlone(benchmark::State& state)
{
    ensureBenchApplication("bench_windowproject");
    MapWidget map;
    ShowModel::setMapWidget(&map);
    Show::setEffectCreator(nullptr); // the real effect classes
    const QByteArray text = TileProject::make(map, kTiles, kShows);
    TileProject::load(map, text); // the first load also pays for the memory of the build
    bool whole = true;
    for (auto _ : state) {
        const TileProject::Load load = TileProject::load(map, text);
        state.SetIterationTime(load.loaders());
        whole = whole && load.ok && TileProject::loadedWhole(map, kTiles, kShows);
    }
    if (!whole)
        state.SkipWithError("the project did not load whole");
    TileProject::clear(map);
    ShowModel::setMapWidget(nullptr);
}
BENCHMARK(BM_LoadersAlone)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

// Started as the program starts, its heap on huge pages.
int main(int argc, char** argv)
{
    HugePageHeap::enable(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
