// The two per-frame steps of the fixture layer around a show frame: every node
// to black, then every node committed into its port's live buffer. 10,000
// 8-bit RGB nodes: 100 fixtures of 100 nodes, one fixture per output port.
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "support/testfixtures.h"

#include "support/benchapplication.h"

#include <benchmark/benchmark.h>


static void BM_AllNodesToBlackAndCommit(benchmark::State& state)
{
    ensureBenchApplication("bench_fixturelayerframe");
    ControllerModel* model = ControllerModel::Instance();
    model->createFakeController();
    const int fixtures = 100;
    const int nodesPerFixture = 100;
    while (model->fakeController()->portList().size() < fixtures)
        model->addPortToFakeController();

    MapWidget map;
    FixtureLayer& layer = *map.fixtureLayer();
    int patched = 0;
    for (int i = 0; i < fixtures; ++i) {
        Fixture* f = makeTestFixture(layer, nodesPerFixture, 0, &layer);
        model->insertFixture(f);
        layer.addFixture(f);
        if (!f->portUid().isEmpty())
            patched += f->nodeCount();
    }
    if (patched != fixtures * nodesPerFixture) {
        state.SkipWithError("not every node is patched");
        return;
    }
    for (auto _ : state) {
        layer.allNodesToBlack();
        layer.commitNodes(nullptr);
    }
    state.counters["nodes"] = patched;
    layer.clear();
}
BENCHMARK(BM_AllNodesToBlackAndCommit)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
