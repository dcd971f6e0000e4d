// Live output of the USB DMX interface: 512-slot frames a second through the
// driver's sendZqDMX, the chip driver and the simulated bus to the emulated
// interface. A live show needs 40.

#include "devicelib/rulodriverthread.h"
#include "support/fakeclock.h"
#include "support/ruloemulator.h"
#include "support/simusbbus.h"
#include "zqdmx/zqdmx_lightdata.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

using ZqDeviceLib::RuloDriverThread;

namespace {

void BM_RuloDmxFrame(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_rulodmx";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    static SimUsbBus bus; // the chip driver's backend for the whole process
    FakeClock clock; // the open's pauses cost nothing
    clock.install();
    auto rulo = std::make_unique<RuloEmulator>(bus);
    auto* driver = new RuloDriverThread;
    driver->associateWithSN(RuloDriverThread::SerialPrefix | rulo->spec().serialNumber);
    // The worker is idle: its link is used from here, one thread at a time.
    driver->commandUSBConnect(1);
    if (!driver->isOpen()) {
        state.SkipWithError("the emulated interface did not connect");
        driver->shutdown();
        return;
    }
    ZqDMX_LightData packet;
    unsigned char levels[512];
    for (int k = 0; k < 512; ++k)
        levels[k] = static_cast<unsigned char>(k * 7);
    packet.setLightData(levels, 512);
    const QVector<QVariant> arguments{1u, 0};
    int sent = 0;
    for (auto _ : state) {
        driver->sendZqDMX(arguments, &packet);
        if (++sent % 4096 == 0)
            rulo->clearFrames();
    }
    const int received = int(rulo->frames(6).size());
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (received != sent % 4096)
        state.SkipWithError("frames were lost on the way");
    driver->shutdown();
    rulo.reset();
    bus.clear();
}
BENCHMARK(BM_RuloDmxFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
