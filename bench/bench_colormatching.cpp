// Per-call cost of the colour model's hot paths on one core.
#include "support/alloccounter.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/tristimulusfactory.h"
#include "zqcolor/zqcolor.h"

#include <benchmark/benchmark.h>

using C = ColorUtils;

namespace {

void reportAllocations(benchmark::State& state, std::size_t before)
{
    state.counters["allocs/call"] =
        benchmark::Counter(double(AllocCounter::count() - before) / double(state.iterations()));
}

// An Rgb colour's own channel values shaped into 8-bit bytes through the curve table.
void BM_RgbPassThrough8(benchmark::State& state)
{
    ZqColor color = ZqColor::fromRgb16(0x8000, 0x4000, 0xC000);
    unsigned char out[3];
    C::applyCurve(0, 1, nullptr, out, 1, 1); // build the curve tables before timing
    const std::size_t before = AllocCounter::count();
    for (auto _ : state) {
        double levels[3];
        color.getRgbF(&levels[0], &levels[1], &levels[2]);
        C::applyCurve(3, 1, levels, out, 1, 1);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_RgbPassThrough8);

// An Rgb colour matched onto a fixture: to Yxy, solved, blended, pre-compensated.
void matched(benchmark::State& state, C::HuelockProfileID profile, C::ChannelConfiguration config,
             int bytesPerChannel)
{
    TristimulusFactory::getInstance();
    const ZqColor color = ZqColor::fromRgb16(0xE000, 0x9000, 0x3000);
    const int n = C::configChannelCount(config);
    unsigned char out[2 * C::MaxChannels];
    const std::size_t before = AllocCounter::count();
    for (auto _ : state) {
        double yxy[3];
        double levels[C::MaxChannels] = {};
        C::convertZqColorToYxy(color, yxy);
        C::convertYxyToNChannel(yxy, levels, config, profile, true, 0);
        C::saturationBlending(yxy, levels, n, config);
        C::applyCurve(n, bytesPerChannel, levels, out, 1, 3);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before);
}

void BM_MatchedRgbw16(benchmark::State& state)
{
    matched(state, C::TESMOR_MV4_RGBW, C::RGBW, 2);
}
BENCHMARK(BM_MatchedRgbw16);

void BM_Matched5Channel16(benchmark::State& state)
{
    matched(state, C::FENROW_FLARE_ZRT, C::RGBAW, 2);
}
BENCHMARK(BM_Matched5Channel16);

} // namespace

BENCHMARK_MAIN();
