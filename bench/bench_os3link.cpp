// The third-generation player's live frames: building one request, and
// frames acknowledged per second by the player emulator through the chip driver.

#include "devicelib/os3usbinterface.h"
#include "support/os3rig.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <memory>
#include <vector>

using ZqDeviceLib::COs3USBInterface;

namespace {

// Channel levels of a lit show: every value, 0xBC among them.
std::vector<unsigned char> liveLevels(bool allStuffBytes)
{
    std::vector<unsigned char> frame(512);
    QRandomGenerator random(40);
    for (unsigned char& c : frame)
        c = allStuffBytes ? 0xBC : static_cast<unsigned char>(random.bounded(256));
    return frame;
}

// One 512-byte live frame built, checksummed and stuffed, as livePlay sends it.
void BM_LiveFrameRequest(benchmark::State& state)
{
    const std::vector<unsigned char> frame = liveLevels(state.range(0) != 0);
    std::vector<unsigned char> packet(COs3USBInterface::StuffedBufferSize);
    const unsigned char head[4] = {0, 0, 0, 0};
    quint32 sequence = 0;
    for (auto _ : state) {
        const int length = COs3USBInterface::buildRequest(packet.data(), 7, sequence++, head, 4, frame.data(),
                                                          int(frame.size()), true);
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LiveFrameRequest)->ArgName("allBC")->Arg(0)->Arg(1);

// 512-byte DMX frames sent and acknowledged, one after another.
void BM_DmxFrameAcknowledged(benchmark::State& state)
{
    static SimUsbBus bus; // the chip driver's backend for the whole process
    auto rig = std::make_unique<Os3Rig>(bus);
    if (!rig->connect()) {
        state.SkipWithError("the emulated player did not connect");
        return;
    }
    const std::vector<unsigned char> frame = liveLevels(false);
    for (auto _ : state) {
        if (rig->link()->dmxFrame(0, 0, frame.data(), int(frame.size())) != COs3USBInterface::Success) {
            state.SkipWithError("a frame was not acknowledged");
            break;
        }
    }
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    rig.reset();
    bus.clear();
}
BENCHMARK(BM_DmxFrameAcknowledged)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
