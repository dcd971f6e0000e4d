// A simulated chip streams a counter sequence at a fixed rate through the
// driver's reader and processor threads into FT_Read; a gap in the sequence
// is a dropped packet.

#include "support/simusbbus.h"

#include "ftd2xx/ftd2xx.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

SimUsbBus& bus()
{
    static SimUsbBus* b = new SimUsbBus; // lives for the process, like the driver's poll thread
    return *b;
}

void BM_StreamIntoRead(benchmark::State& state)
{
    const qint64 rate = state.range(0);
    SimChipSpec spec;
    spec.maxPacket = uint16_t(state.range(1));
    SimChip* chip = bus().addChip(spec);
    FT_HANDLE handle = nullptr;
    if (FT_Open(0, &handle) != Ftd2xx::StatusOk) {
        state.SkipWithError("open failed");
        return;
    }
    FT_SetTimeouts(handle, 100, 0);
    std::vector<unsigned char> buffer(4096);
    uint64_t total = 0, gaps = 0;
    unsigned char expected = 0;
    chip->setStream(0, rate);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Half a second of streaming per iteration.
        const uint64_t target = total + uint64_t(rate / 2);
        while (total < target) {
            uint32_t got = 0;
            if (FT_Read(handle, buffer.data(), uint32_t(buffer.size()), &got) != Ftd2xx::StatusOk) {
                state.SkipWithError("read failed");
                break;
            }
            for (uint32_t k = 0; k < got; ++k) {
                if (buffer[k] != expected)
                    ++gaps;
                expected = uint8_t(buffer[k] + 1);
            }
            total += got;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    chip->setStream(0, 0);
    FT_Close(handle);
    bus().clear();
    state.counters["MB_per_s"] = double(total) / seconds / 1e6;
    state.counters["dropped"] = double(gaps);
    state.SetBytesProcessed(int64_t(total));
}

} // namespace

BENCHMARK(BM_StreamIntoRead)
    ->Args({ 1000000, 64 })
    ->Args({ 4000000, 64 })
    ->Args({ 8000000, 512 })
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
