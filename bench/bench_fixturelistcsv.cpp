// The fixture list for spreadsheets, written and read back: 10,000 fixtures
// patched over 60 outputs, every name quoted, with a comma, quotes and a line
// break in it.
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

#include <QBuffer>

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

static void BM_ImportFixtureList(benchmark::State& state)
{
    ensureBenchApplication("bench_fixturelistcsv");
    MapWidget map;
    if (!fillMap(map)) {
        state.SkipWithError("not every fixture is patched");
        return;
    }
    FixtureLayer& layer = *map.fixtureLayer();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    layer.exportFixtureInfo(out);
    const QByteArray list = out.data();
    UndoManager::Instance()->clear();
    layer.clear();

    for (auto _ : state) {
        QBuffer in;
        in.setData(list);
        in.open(QIODevice::ReadOnly);
        QStringList skipped;
        if (!layer.importFixtureInfo(in, nullptr, &skipped) || !skipped.isEmpty()
            || layer.fixtures().size() != kFixtures) {
            state.SkipWithError("the list did not come back whole");
            break;
        }
        state.PauseTiming();
        UndoManager::Instance()->clear();
        layer.clear();
        state.ResumeTiming();
    }
    state.counters["fixtures"] = kFixtures;
    state.counters["bytes"] = double(list.size());
    emptyMap(map);
}
BENCHMARK(BM_ImportFixtureList)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
