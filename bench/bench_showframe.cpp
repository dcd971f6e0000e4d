// Rendering a show: one frame from clearing the port buffers to committed
// bytes, and a whole ten-minute show into the port buffers frame by frame.
// Fixtures of 8-bit RGB nodes, each fixture filling one 512-address supply
// port, under ten groups whose rows each hold effects.
#include "support/testeffect.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"

#include "support/benchapplication.h"

#include <benchmark/benchmark.h>


namespace {
// A colour effect that answers for the list of its group's node points at
// once, the optimised path the colour-producing effects take.
class ListEffect : public TestEffect
{
public:
    using TestEffect::TestEffect;
    bool supportsOptimizedRendering() override { return true; }
};

// nodes spread over as many one-port fixtures as it takes at 167 nodes a
// port, in rows of fixtures 20 map units apart; ten groups share the rows.
struct ShowRig
{
    MapWidget map;
    Show* show = nullptr;
    int patched = 0;
    int ports = 0;

    ShowRig(int nodes, qint64 frames, qint64 effectLength)
    {
        ControllerModel* model = ControllerModel::Instance();
        model->createFakeController();
        const int fixtures = (nodes + 166) / 167;
        while (model->fakeController()->portList().size() < fixtures)
            model->addPortToFakeController();
        FixtureLayer& layer = *map.fixtureLayer();
        int left = nodes;
        for (int f = 0; f < fixtures; ++f) {
            const int count = left / (fixtures - f);
            left -= count;
            auto* fixture = new Fixture(&layer, layer, -1, "RectangularFixture", 0);
            fixture->setLocation(0, f * 20.0);
            for (int n = 0; n < count; ++n)
                fixture->addNode(*new Node(map, fixture, 0, n * 10.0, 0, 8, 8, Node::Rectangle));
            fixture->setAllNodeAddresses(0);
            layer.addFixture(fixture);
            if (model->insertFixture(fixture))
                patched += count;
        }
        ports = fixtures;
        ShowModel::setMapWidget(&map);
        Show::setEffectCreator([](QObject* parent, IPanAndScale* pan, int, bool) -> Effect* {
            auto* e = new ListEffect(parent, pan);
            e->hookColor = ZqColor(QColor(255, 128, 0));
            e->listSupport = true;
            return e;
        });
        const double band = fixtures * 20.0 / 10.0;
        for (int g = 0; g < 10; ++g) {
            Group* group = GroupListModel::Instance()->addNewGroup(map, QStringLiteral("G%1").arg(g));
            group->setX(-5);
            group->setY(g * band - 5);
            group->setWidth(1700);
            group->setHeight(band);
        }
        ShowModel::Instance()->createDefaultConfiguration();
        show = ShowModel::Instance()->listShows().first();
        ShowModel::Instance()->setShowActive(show->uid());
        for (int row = 0; row < 10; ++row) {
            for (qint64 start = 0; start < frames; start += effectLength)
                show->addEffect(0, start, effectLength, row, false, false);
        }
    }
    ~ShowRig()
    {
        ShowModel::Instance()->clear();
        ShowModel::Instance()->deleteUnusedShows();
        ShowModel::setMapWidget(nullptr);
        GroupListModel::Instance()->clear();
        Show::setEffectCreator(nullptr);
        map.fixtureLayer()->clear();
    }
};

// Target: 400 frames a second or more (ten times real time at 40).
void BM_ShowFrame10000Nodes(benchmark::State& state)
{
    ensureBenchApplication("bench_showframe");
    ShowRig rig(10000, 400, 400);
    if (rig.patched != 10000 || rig.ports != 60) {
        state.SkipWithError("the nodes are not all patched into 60 ports");
        return;
    }
    qint64 frame = 0;
    for (auto _ : state) {
        rig.show->paintSimulation(nullptr, frame, true);
        frame = (frame + 1) % 400;
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["nodes"] = rig.patched;
}
BENCHMARK(BM_ShowFrame10000Nodes)->Unit(benchmark::kMillisecond);

// Target: under 20 s for the 24,000 frames.
void BM_RenderTenMinuteShow2000Nodes(benchmark::State& state)
{
    ensureBenchApplication("bench_showframe");
    ShowRig rig(2000, 24000, 1000);
    if (rig.patched != 2000) {
        state.SkipWithError("the nodes are not all patched");
        return;
    }
    for (auto _ : state) {
        for (qint64 frame = 0; frame < 24000; ++frame)
            rig.show->paintSimulation(nullptr, frame, true);
    }
    state.counters["nodes"] = rig.patched;
}
BENCHMARK(BM_RenderTenMinuteShow2000Nodes)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace

BENCHMARK_MAIN();
