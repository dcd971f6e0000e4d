// The full per-node output path: a node's colour to its DMX bytes.
#include "support/alloccounter.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/tristimulusfactory.h"
#include "zqcolor/zqcolor.h"

#include <benchmark/benchmark.h>

#include <vector>

using C = ColorUtils;

namespace {

struct Node
{
    ZqColor color;
    bool huelock;
    int channels;
    int bytesPerChannel;
    C::HuelockProfileID profile;
    C::IOModeID ioMode;
};

void convertNode(Node& node, unsigned char* out)
{
    C::convertZqColorToDMX(node.color, node.huelock, node.channels, node.bytesPerChannel, out, 1, 1, node.profile,
                           node.ioMode);
}

void perNode(benchmark::State& state, Node node)
{
    TristimulusFactory::getInstance();
    unsigned char out[2 * C::MaxChannels];
    convertNode(node, out); // first use builds the tables
    const std::size_t before = AllocCounter::count();
    for (auto _ : state) {
        convertNode(node, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.counters["allocs/call"] =
        benchmark::Counter(double(AllocCounter::count() - before) / double(state.iterations()));
}

// 8-bit RGB node: the colour's own values through the curve table.
void BM_Node8BitRgbPassThrough(benchmark::State& state)
{
    perNode(state, {ZqColor::fromRgb16(0x8000, 0x4000, 0xC000), true, 3, 1, C::GENERIC_RGB, C::IO_RGB});
}
BENCHMARK(BM_Node8BitRgbPassThrough);

// 16-bit RGBW node with Huelock off on its N-to-N mode: matched.
void BM_Node16BitRgbwMatched(benchmark::State& state)
{
    perNode(state, {ZqColor::fromRgb16(0xE000, 0x9000, 0x3000), false, 4, 2, C::TESMOR_MV4_RGBW, C::IO_RGBW});
}
BENCHMARK(BM_Node16BitRgbwMatched);

// 16-bit five-channel node: an RGB colour matched onto RGBAW.
void BM_Node5ChannelMatched(benchmark::State& state)
{
    perNode(state, {ZqColor::fromRgb16(0xE000, 0x9000, 0x3000), false, 5, 2, C::FENROW_FLARE_ZRT, C::IO_RGBAW});
}
BENCHMARK(BM_Node5ChannelMatched);

// One frame of 10,000 matched 16-bit RGBW nodes, each with its own colour.
void BM_Frame10000MatchedRgbw16(benchmark::State& state)
{
    TristimulusFactory::getInstance();
    std::vector<Node> nodes;
    nodes.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        const unsigned r = (i * 2654435761u) >> 16, g = (i * 40503u) & 0xFFFF, b = (i * 977u) & 0xFFFF;
        nodes.push_back({ZqColor::fromRgb16(r, g, b), false, 4, 2, C::TESMOR_MV4_RGBW, C::IO_RGBW});
    }
    std::vector<unsigned char> frame(nodes.size() * 8);
    for (auto _ : state) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            convertNode(nodes[i], frame.data() + 8 * i);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(nodes.size()));
}
BENCHMARK(BM_Frame10000MatchedRgbw16)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
