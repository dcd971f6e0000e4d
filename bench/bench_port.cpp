// One port's live frame: a 512-byte buffer stored in the port and sent as one
// light-data command with its packet, handed to a supply that releases it as
// a driver would after sending. The target is at least 200,000 frames per
// second on one core (items_per_second).
#include "devicelib/port.h"
#include "support/recordingsupply.h"

#include <benchmark/benchmark.h>

#include <QVector>

static void BM_PortSetDMXBuffer(benchmark::State& state)
{
    ZqDeviceLib::RecordingSupply supply;
    supply.setKeepCommands(false);
    auto* port = new ZqDeviceLib::Port(&supply, 1, 0);
    QVector<quint8> frame(512);
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = quint8(i);
    for (auto _ : state) {
        port->setDMXBuffer(frame, false, true, 0xFFFFFFFF);
    }
    state.SetItemsProcessed(state.iterations());
    if (supply.count() != int(state.iterations()))
        state.SkipWithError("a frame was not sent");
}
BENCHMARK(BM_PortSetDMXBuffer);

// The same frame only stored (send false): the copy alone.
static void BM_PortStoreDMXBuffer(benchmark::State& state)
{
    ZqDeviceLib::RecordingSupply supply;
    auto* port = new ZqDeviceLib::Port(&supply, 1, 0);
    QVector<quint8> frame(512, 0x80);
    for (auto _ : state) {
        port->setDMXBuffer(frame, false, false, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortStoreDMXBuffer);

BENCHMARK_MAIN();
