// The fixture list for spreadsheets, written and read back: 10,000 fixtures
// patched over 60 outputs, every name quoted, with a comma, quotes and a line
// break in it; the same number of rows that all name one output and one
// address (a row copied down a spreadsheet), each import and its undo; and
// the peak memory of a 100 MB list whose every row is refused.
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "shell/preferences.h"
#include "undo/undomanager.h"

#include "support/benchapplication.h"
#include "support/peakmemory.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int kFixtures = 10000;
const int kOutputs = 60;

// The map with its fixtures; false when not every fixture was patched.
bool fillMap(MapWidget& map)
{
    Preferences::Instance()->setMapWidth(10000);
    Preferences::Instance()->setMapHeight(10000);
    ControllerModel* model = ControllerModel::Instance();
    model->clear(true);
    while (model->fakeController()->portList().size() < kOutputs)
        model->addPortToFakeController();
    UndoManager::Instance()->clear();

    FixtureLayer& layer = *map.fixtureLayer();
    Controller* own = model->fakeController();
    for (int i = 0; i < kFixtures; ++i) {
        Fixture* f = FixtureFactory::CreateFixture(&layer, layer, 0, -1);
        f->setName(QStringLiteral("Wash \"%1\", left\nrow %2").arg(i % 100).arg(i / 100));
        f->setLocation(40.0 * (i % 200), 40.0 * (i / 200));
        ControllerPort* port = own->portList().at(i % kOutputs);
        own->setLastModifiedControllerPort(port);
        PowerSupply* supply = port->supplyList().first();
        supply->setLastModifiedPort(supply->portList().first());
        model->insertFixture(f);
        layer.addFixture(f);
        if (f->portUid().isEmpty())
            return false;
    }
    return true;
}

void emptyMap(MapWidget& map)
{
    UndoManager::Instance()->clear();
    map.fixtureLayer()->clear();
    ControllerModel::Instance()->clear(true);
}

} // namespace

static void BM_ExportFixtureList(benchmark::State& state)
{
    ensureBenchApplication("bench_fixturelistcsv");
    MapWidget map;
    if (!fillMap(map)) {
        state.SkipWithError("not every fixture is patched");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        if (!map.fixtureLayer()->exportFixtureInfo(out)) {
            state.SkipWithError("the export failed");
            break;
        }
        bytes = out.size();
        benchmark::DoNotOptimize(out.data().data());
    }
    state.counters["fixtures"] = kFixtures;
    state.counters["bytes"] = double(bytes);
    emptyMap(map);
}
BENCHMARK(BM_ExportFixtureList)->Unit(benchmark::kMillisecond);

namespace {

// The list of the filled map, or (crowded) as many rows copied down from
// one: every one on output 1 at the same address.
QByteArray listFor(FixtureLayer& layer, bool crowded)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    layer.exportFixtureInfo(out);
    const QByteArray list = out.data();
    if (!crowded)
        return list;
    QByteArray crowdedList = "Fixture,Fixture Name,Supply,PortName,DMX Address,NodeDMXAddresses,X,Y\n";
    for (int i = 0; i < kFixtures; ++i)
        crowdedList += "\"Rectangular Fixture\",\"Copied down\",Supply on Output 1,1,1,1:1;,40,40\n";
    return crowdedList;
}

bool importList(FixtureLayer& layer, const QByteArray& list)
{
    QBuffer in;
    in.setData(list);
    in.open(QIODevice::ReadOnly);
    FixtureLayer::ImportNotes notes;
    return layer.importFixtureInfo(in, nullptr, &notes) && notes.skippedRows == 0 && notes.notInProject == 0
        && layer.fixtures().size() == kFixtures;
}

void forgetImport(FixtureLayer& layer)
{
    UndoManager::Instance()->clear();
    layer.clear();
}

// Fills the map, takes its list (argument 0) or the copied-down one (1) and
// empties the map again; false, the benchmark skipped, when the map did not fill.
bool listToImport(benchmark::State& state, MapWidget& map, QByteArray& list)
{
    if (!fillMap(map)) {
        state.SkipWithError("not every fixture is patched");
        return false;
    }
    list = listFor(*map.fixtureLayer(), state.range(0) == 1);
    forgetImport(*map.fixtureLayer());
    const char* const labels[2] = {"over 60 outputs", "one output, one address"};
    state.SetLabel(labels[state.range(0)]);
    state.counters["fixtures"] = kFixtures;
    state.counters["bytes"] = double(list.size());
    return true;
}

} // namespace

namespace {

// Each import of the list, or (undo) the undo of each.
void measureImport(benchmark::State& state, bool undo)
{
    ensureBenchApplication("bench_fixturelistcsv");
    MapWidget map;
    QByteArray list;
    if (!listToImport(state, map, list))
        return;
    FixtureLayer& layer = *map.fixtureLayer();

    for (auto _ : state) {
        if (undo)
            state.PauseTiming();
        if (!importList(layer, list)) {
            state.SkipWithError("the list did not come back whole");
            break;
        }
        if (undo) {
            state.ResumeTiming();
            UndoManager::Instance()->undo();
        }
        state.PauseTiming();
        if (!layer.fixtures().isEmpty() && undo) {
            state.SkipWithError("the undo left fixtures");
            break;
        }
        forgetImport(layer);
        state.ResumeTiming();
    }
    emptyMap(map);
}

} // namespace

// Argument 0: rows over 60 outputs; 1: every row on one output and address.
static void BM_ImportFixtureList(benchmark::State& state)
{
    measureImport(state, false);
}
BENCHMARK(BM_ImportFixtureList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_UndoImportFixtureList(benchmark::State& state)
{
    measureImport(state, true);
}
BENCHMARK(BM_UndoImportFixtureList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 100 MB list whose every row names a model no catalogue has, read from a
// file as the window reads it: the peak resident memory of the process while
// it imports, and the time it takes.
static void BM_ImportRefusedRows(benchmark::State& state)
{
    ensureBenchApplication("bench_fixturelistcsv");
    MapWidget map;
    QTemporaryDir dir;
    const QString path = dir.filePath("refused.csv");
    const qint64 target = 100LL * 1000 * 1000;
    qint64 rows = 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the list cannot be written");
            return;
        }
        file.write("Fixture,X,Y\n");
        const QByteArray row = "Lamp,1,2\n";
        QByteArray block;
        for (int i = 0; i < 100000; ++i)
            block += row;
        for (qint64 written = 0; written < target; written += block.size()) {
            file.write(block);
            rows += 100000;
        }
    }
    double peak = 0;
    double before = 0;
    for (auto _ : state) {
        QFile in(path);
        in.open(QIODevice::ReadOnly | QIODevice::Text);
        FixtureLayer::ImportNotes notes;
        before = residentMemoryMB();
        resetPeakMemory();
        const bool read = map.fixtureLayer()->importFixtureInfo(in, nullptr, &notes);
        peak = std::max(peak, stepPeakMemoryMB());
        if (!read || notes.skippedRows != rows || notes.imported != 0) {
            state.SkipWithError("the rows were not all refused");
            break;
        }
    }
    state.counters["rows"] = double(rows);
    state.counters["bytes"] = double(QFileInfo(path).size());
    state.counters["peak_MB"] = peak;
    state.counters["before_MB"] = before;
}
BENCHMARK(BM_ImportRefusedRows)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
