// Live frames through the device library facade, as the USB show player's
// controller sends them: the facade checks the port, the supply module finds
// it, the port stores the 512-byte frame and sends it as a light-data
// command, and the connected player's queue hands it to its driver (a
// counting one, given by the player factory's driver maker), which takes it
// on its own thread and frees it. Each batch waits until the driver has
// taken every frame. The target is at least 50,000 frames a second on one
// core (items_per_second; pin with taskset -c N).
#include "devicelib/brxfactory.h"
#include "devicelib/devicelib2.h"
#include "devicelib/dorvmodule.h"
#include "devicelib/playerdevice.h"
#include "support/benchapplication.h"
#include "support/countingdriver.h"

#include <benchmark/benchmark.h>

#include <QVector>

static void BM_FacadeLightFrames(benchmark::State& state)
{
    ensureBenchApplication("bench_devicelib2");
    ZqDeviceLib::DeviceLib2* lib = ZqDeviceLib::DeviceLib2::instance();
    // The library is one per process: the player is found and connected on
    // the first run and kept for the following ones.
    static CountingDriver* driver = nullptr;
    static ZqDeviceLib::PlayerDevice* player = nullptr;
    if (!player) {
        lib->setLogLevel(600); // the per-command trace lines are not what is measured
        ZqDeviceLib::BrxFactory* players = lib->dorvModule()->brxFactory();
        players->setDriverMaker([](quint64, QObject*) { return driver = new CountingDriver; });
        players->handleDiscoveredDevice(0x9A0B0C0D, 0x00010200, QString());
        player = players->deviceBySerialNumber(0x9A0B0C0D);
        lib->dorvConnect(player->uid(), false);
        while (!player->connected())
            QCoreApplication::processEvents();
    }

    QVector<quint8> frame(512);
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = quint8(i);
    constexpr int Batch = 1000;
    const qint64 before = driver->frames.load();
    qint64 sent = 0;
    bool refused = false;
    for (auto _ : state) {
        for (int n = 0; n < Batch; ++n)
            refused |= !lib->setPortDMXBuffer(player->uid(), false, 0, frame, false, true, 0xFFFFFFFF);
        sent += Batch;
        driver->waitFor(before + sent);
    }
    state.SetItemsProcessed(sent);
    if (refused || driver->frames.load() != before + sent)
        state.SkipWithError("a frame did not reach the driver");
}
// Wall time: the driver thread shares the core.
BENCHMARK(BM_FacadeLightFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
