// One rendered frame's last step for every node: reset to black, composite a
// colour, commit it through its profile into its supply port. 1,000 fixtures
// of 10 nodes (8-bit RGB, or 16-bit RGBW), as many to a 512-address port as
// fit. Reports nanoseconds per node
// (ns_per_node, printed with a trailing "s") and heap allocations per frame.
#include "support/alloccounter.h"

#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "zqcolor/zqcolor.h"

#include "support/benchapplication.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {
struct Rig
{
    MapWidget map;
    FixtureLayer layer{nullptr, map, map};
    std::vector<std::unique_ptr<PowerSupplyPort>> ports;
    std::vector<std::unique_ptr<Fixture>> fixtures;
    std::vector<Node*> nodes;

    explicit Rig(int nodeType)
    {
        for (int f = 0; f < 1000; ++f) {
            auto* fixture = new Fixture(nullptr, layer, -1, "RectangularFixture", nodeType);
            for (int n = 0; n < 10; ++n)
                fixture->addNode(*new Node(map, fixture, 0, 0, 0, 10, 10, Node::Rectangle));
            fixtures.emplace_back(fixture);
            if (ports.empty() || !ports.back()->insertFixture(fixture)) {
                ports.emplace_back(new PowerSupplyPort(nullptr, nullptr, false));
                if (!ports.back()->insertFixture(fixture))
                    std::abort();
            }
            for (int n = 0; n < fixture->nodeCount(); ++n)
                nodes.push_back(fixture->node(n));
        }
    }
};

void commitFrame(benchmark::State& state, int nodeType, const ZqColor& colour)
{
    ensureBenchApplication("bench_nodecommit");
    Rig rig(nodeType);
    const std::size_t before = AllocCounter::count();
    for (auto _ : state) {
        for (Node* node : rig.nodes) {
            node->reset();
            ZqColor c = colour;
            node->setCurrentColor(c);
            node->commit(nullptr);
        }
        benchmark::ClobberMemory();
    }
    const double frames = double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rig.nodes.size()));
    state.counters["ns_per_node"] = benchmark::Counter(double(rig.nodes.size()) * 1e-9,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = double(AllocCounter::count() - before) / frames;
}
} // namespace

static void BM_CommitRgb8(benchmark::State& state)
{
    commitFrame(state, 0, ZqColor::fromRgb8(200, 40, 90));
}
BENCHMARK(BM_CommitRgb8)->Unit(benchmark::kMillisecond);

static void BM_CommitRgbw16(benchmark::State& state)
{
    commitFrame(state, 9, ZqColor::fromRgb8(200, 40, 90));
}
BENCHMARK(BM_CommitRgbw16)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
