// The per-frame write of every node's bytes into its supply port's buffer:
// 10,000 8-bit RGB nodes spread over 60 supply ports. Reports the time per
// node and checks the write path neither allocates nor logs. The library
// prints the inverted-rate counter ns_per_node with a trailing "s": the
// number is nanoseconds per node.
#include "support/alloccounter.h"
#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/nodeprofile.h"

#include "support/alloccounter.h"

#include "support/benchapplication.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
std::atomic<long> g_messages{0};

void countMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++g_messages;
}

struct Patch
{
    Node* node;
    PowerSupplyPort* port;
};

// 60 ports, 1,000 fixtures of 10 nodes placed round-robin: 167 nodes a port at most.
struct Rig
{
    MapWidget map;
    FixtureLayer layer{nullptr, map, map};
    std::vector<std::unique_ptr<PowerSupplyPort>> ports;
    std::vector<std::unique_ptr<Fixture>> fixtures;
    std::vector<Patch> patches;

    Rig()
    {
        for (int p = 0; p < 60; ++p)
            ports.emplace_back(new PowerSupplyPort(nullptr, nullptr, false));
        for (int f = 0; f < 1000; ++f) {
            auto* fixture = new Fixture(nullptr, layer, -1, "RectangularFixture", 0);
            for (int n = 0; n < 10; ++n)
                fixture->addNode(*new Node(map, fixture, 0, 0, 0, 10, 10, Node::Rectangle));
            fixtures.emplace_back(fixture);
            PowerSupplyPort* port = ports[size_t(f % 60)].get();
            if (!port->insertFixture(fixture))
                std::abort();
            for (int n = 0; n < fixture->nodeCount(); ++n) {
                Node* node = fixture->node(n);
                // Some colour in the node's bytes, as its profile leaves them.
                unsigned char* bytes = node->profile()->bytes();
                bytes[0] = static_cast<unsigned char>(f);
                bytes[1] = static_cast<unsigned char>(n);
                bytes[2] = 0x80;
                patches.push_back({node, port});
            }
        }
    }
};

Rig& rig()
{
    ensureBenchApplication("bench_powersupplyport");
    static Rig instance;
    return instance;
}
} // namespace

static void BM_WriteNodeBytesIntoSupplyPorts(benchmark::State& state)
{
    Rig& r = rig();
    const QtMessageHandler previous = qInstallMessageHandler(countMessage);
    const long messagesBefore = g_messages;
    const long allocationsBefore = long(AllocCounter::count());
    for (auto _ : state) {
        for (const Patch& patch : r.patches) {
            const NodeProfile* profile = patch.node->profile();
            patch.port->setBufferValue(patch.node->address(), profile->bytes(), profile->nodeBytes());
        }
        benchmark::ClobberMemory();
    }
    const long allocations = long(AllocCounter::count()) - allocationsBefore;
    const long messages = g_messages - messagesBefore;
    qInstallMessageHandler(previous);
    const double nodes = double(r.patches.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(r.patches.size()));
    state.counters["ns_per_node"] = benchmark::Counter(nodes * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
    state.counters["allocations"] = double(allocations);
    state.counters["log_lines"] = double(messages);
}
BENCHMARK(BM_WriteNodeBytesIntoSupplyPorts);

// The write alone, from a flat list of (port, address, bytes): the floor
// under the node walk above.
static void BM_SetBufferValueOnly(benchmark::State& state)
{
    struct Write
    {
        PowerSupplyPort* port;
        int address;
        const unsigned char* bytes;
    };
    Rig& r = rig();
    std::vector<Write> writes;
    writes.reserve(r.patches.size());
    for (const Patch& patch : r.patches)
        writes.push_back({patch.port, patch.node->address(), patch.node->profile()->bytes()});
    const long allocationsBefore = long(AllocCounter::count());
    for (auto _ : state) {
        for (const Write& write : writes)
            write.port->setBufferValue(write.address, write.bytes, 3);
        benchmark::ClobberMemory();
    }
    const long allocations = long(AllocCounter::count()) - allocationsBefore;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(writes.size()));
    state.counters["ns_per_node"] = benchmark::Counter(double(writes.size()) * 1e-9,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["allocations"] = double(allocations);
}
BENCHMARK(BM_SetBufferValueOnly);

BENCHMARK_MAIN();
