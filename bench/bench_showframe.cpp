// Rendering a show: one frame from clearing the port buffers to committed
// bytes at 1,000 to 1,000,000 nodes, a whole ten-minute show into the port
// buffers frame by frame, patching the rig's nodes into their ports, and
// adding output ports one by one to a patched project.
// Fixtures of 8-bit RGB nodes, each fixture filling one 512-address supply
// port, under ten groups whose rows each hold effects; every group covers its
// share of the nodes at every size, and the map grows to hold them.
// BM_ShowFrame's effects paint each group in one colour; BM_ShowFrameVarying
// plays chases, sweeps and coloured bars, which give every node its own.
// Both count the nodes painted one by one and those painted in their
// group's single colour.
#include "support/testeffect.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "shell/preferences.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"

#include "support/benchapplication.h"
#include "support/framecounters.h"
#include "support/peakmemory.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

namespace {
// A colour effect that answers for the list of its group's node points at
// once, the optimised path the colour-producing effects take.
class ListEffect : public TestEffect
{
public:
    using TestEffect::TestEffect;
    bool supportsOptimizedRendering() override { return true; }
};

constexpr int kNodesPerFixture = 167;
constexpr double kFixtureSpacing = 20.0;

// The fixtures of the rig, unpatched: up to 167 nodes each in a row 10 map
// units apart, one fixture every 20 map units down the map. The map has the
// window's Patch and configuration pages unless asked for its drawing layers
// only.
struct FixtureRig
{
    MapWidget map;
    QList<Fixture*> fixtures;
    int nodes = 0;

    explicit FixtureRig(int nodeCount, MapWidget::Pages pages = MapWidget::Pages::All) : map(nullptr, pages)
    {
        // At least one fixture for each of the ten groups.
        const int count = qMax(10, (nodeCount + kNodesPerFixture - 1) / kNodesPerFixture);
        // The map grows to hold every fixture: a position beyond it is held at its edge.
        Preferences* prefs = Preferences::Instance();
        prefs->setMapWidth(qMax(prefs->mapWidth(), 2000));
        prefs->setMapHeight(qMax(prefs->mapHeight(), int(count * kFixtureSpacing) + 100));
        ControllerModel* model = ControllerModel::Instance();
        model->createFakeController();
        while (model->fakeController()->portList().size() < count)
            model->addPortToFakeController();
        FixtureLayer& layer = *map.fixtureLayer();
        int left = nodeCount;
        for (int f = 0; f < count; ++f) {
            const int n = left / (count - f);
            left -= n;
            auto* fixture = new Fixture(&layer, layer, -1, "RectangularFixture", 0);
            fixture->setLocation(0, f * kFixtureSpacing);
            for (int i = 0; i < n; ++i)
                fixture->addNode(*new Node(map, fixture, 0, i * 10.0, 0, 8, 8, Node::Rectangle));
            fixture->setAllNodeAddresses(0);
            layer.addFixture(fixture);
            fixtures.append(fixture);
            nodes += n;
        }
    }
    ~FixtureRig() { map.fixtureLayer()->clear(); }

    // Patches every fixture; the number of nodes that found a port.
    int patch()
    {
        int patched = 0;
        for (Fixture* fixture : std::as_const(fixtures)) {
            if (ControllerModel::Instance()->insertFixture(fixture))
                patched += fixture->nodeCount();
        }
        return patched;
    }
};

// The effects of the varying rig, row by row: chase, sweep, coloured bars.
constexpr int kVaryingTypes[] = {3, 13, 5};

// The patched fixtures under ten groups, one row each, the rows full of
// effects of the given length. Playing a show needs no page of the window.
// The effects paint their group in one colour unless varying, where the
// rows hold the real chase, sweep and coloured bars effects with the
// palettes a new effect gets.
struct ShowRig : FixtureRig
{
    Show* show = nullptr;
    int patched = 0;

    ShowRig(int nodeCount, qint64 frames, qint64 effectLength, bool varying = false)
        : FixtureRig(nodeCount, MapWidget::Pages::DrawingOnly)
    {
        patched = patch();
        ShowModel::setMapWidget(&map);
        if (varying) {
            Show::setEffectCreator(nullptr);
        } else {
            Show::setEffectCreator([](QObject* parent, IPanAndScale* pan, int, bool) -> Effect* {
                auto* e = new ListEffect(parent, pan);
                e->hookColor = ZqColor(QColor(255, 128, 0));
                e->listSupport = true;
                return e;
            });
        }
        const double band = fixtures.size() * kFixtureSpacing / 10.0;
        for (int g = 0; g < 10; ++g) {
            Group* group = GroupListModel::Instance()->addNewGroup(map, QStringLiteral("G%1").arg(g));
            group->setX(-5);
            group->setY(g * band - 5);
            group->setWidth(kNodesPerFixture * 10.0 + 30);
            group->setHeight(band);
        }
        ShowModel::Instance()->createDefaultConfiguration();
        show = ShowModel::Instance()->listShows().first();
        ShowModel::Instance()->setShowActive(show->uid());
        for (int row = 0; row < 10; ++row) {
            const int type = varying ? kVaryingTypes[row % 3] : 0;
            for (qint64 start = 0; start < frames; start += effectLength)
                show->addEffect(type, start, effectLength, row, varying, false);
        }
    }
    ~ShowRig()
    {
        ShowModel::Instance()->clear();
        ShowModel::Instance()->deleteUnusedShows();
        ShowModel::setMapWidget(nullptr);
        GroupListModel::Instance()->clear();
        Show::setEffectCreator(nullptr);
    }

    // Whether each of the ten groups covers its tenth of the nodes.
    bool everyGroupFilled() const
    {
        int covered = 0;
        for (Group* g : GroupListModel::Instance()->groupList()) {
            const int n = g->numberOfNodes();
            if (n < patched / 20)
                return false;
            covered += n;
        }
        return covered == patched;
    }
};

// One frame of the rig, again and again, stepping through the show's 400 frames.
void showFrames(benchmark::State& state, bool varying)
{
    ensureBenchApplication("bench_showframe");
    const int nodes = int(state.range(0));
    ShowRig rig(nodes, 400, 400, varying);
    if (rig.patched != nodes || !rig.everyGroupFilled()) {
        state.SkipWithError("the nodes are not all patched and covered");
        return;
    }
    // The first frame makes each group's list of its records (about a tenth
    // of a second at a million nodes); a show pays that once, not every
    // frame, so it stays out of the time a frame takes. Without it the
    // figure at a million nodes, where few frames are timed, would depend on
    // how many.
    rig.show->paintSimulation(nullptr, 0, true);
    FrameCounters counters;
    qint64 frame = 0;
    for (auto _ : state) {
        rig.show->paintSimulation(nullptr, frame, true);
        counters.add(rig.show->frameStatistics());
        frame = (frame + 1) % 400;
    }
    counters.report(state);
    state.counters["ns_per_node"] = benchmark::Counter(
        double(nodes) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Targets: 10,000 nodes under 0.35 ms; the time per node at 1,000,000 no
// more than 1.5 times that at 10,000. The set-up (a port a fixture, 5,989
// at a million nodes) must take seconds, not minutes.
void BM_ShowFrame(benchmark::State& state) { showFrames(state, false); }
BENCHMARK(BM_ShowFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same targets with every node in a colour of its own.
void BM_ShowFrameVarying(benchmark::State& state) { showFrames(state, true); }
BENCHMARK(BM_ShowFrameVarying)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Targets: under 1.2 s for the 24,000 frames (500 times real time), peak
// memory no higher than 50 MB when run alone.
void BM_RenderTenMinuteShow2000Nodes(benchmark::State& state)
{
    ensureBenchApplication("bench_showframe");
    ShowRig rig(2000, 24000, 1000);
    if (rig.patched != 2000 || !rig.everyGroupFilled()) {
        state.SkipWithError("the nodes are not all patched and covered");
        return;
    }
    FrameCounters counters;
    for (auto _ : state) {
        for (qint64 frame = 0; frame < 24000; ++frame) {
            rig.show->paintSimulation(nullptr, frame, true);
            counters.add(rig.show->frameStatistics());
        }
    }
    counters.report(state, 24000);
    state.counters["nodes"] = rig.patched;
    state.counters["peak_MB"] = peakMemoryMB();
}
BENCHMARK(BM_RenderTenMinuteShow2000Nodes)->Unit(benchmark::kSecond)->Iterations(1);

// Target: 100,000 nodes patched in under 1 s; a million in ten times that.
void BM_PatchNodes(benchmark::State& state)
{
    ensureBenchApplication("bench_showframe");
    const int nodes = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* rig = new FixtureRig(nodes);
        state.ResumeTiming();
        const int patched = rig->patch();
        state.PauseTiming();
        delete rig;
        if (patched != nodes)
            state.SkipWithError("the nodes are not all patched");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PatchNodes)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Output ports added one at a time, as the configuration page adds them, to
// a patched 10,000-node project (60 ports) whose map and address page are
// built. Target: linear, 60 ports within 3 times the cost of 6 ports times 10.
void BM_AddPorts(benchmark::State& state)
{
    ensureBenchApplication("bench_showframe");
    const int ports = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* rig = new FixtureRig(10000);
        const bool patched = rig->patch() == rig->nodes;
        ControllerModel* model = ControllerModel::Instance();
        const qsizetype before = model->fakeController()->portList().size();
        state.ResumeTiming();
        for (int i = 0; i < ports; ++i)
            model->addPortToFakeController();
        state.PauseTiming();
        const bool added = model->fakeController()->portList().size() == before + ports;
        delete rig;
        if (!patched || !added)
            state.SkipWithError("the rig is not patched or the ports were not added");
        state.ResumeTiming();
    }
    state.counters["per_port_ms"] = benchmark::Counter(
        double(ports) * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddPorts)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

BENCHMARK_MAIN();
