// Live frames through the supply module to a connected third-generation
// player: the module finds the port, the port stores the 512-byte frame and
// sends it as a light-data command, the supply's queue hands it out
// fire-and-forget and the player's driver (a counting one, given by the
// factory's driver maker) takes it on its own thread and frees it. Each
// batch waits until the driver has taken every frame, so its work is counted
// too. The target is at least 100,000 frames a second on one core
// (items_per_second; pin with taskset -c N).
#include "devicelib/dorvmodule.h"
#include "devicelib/os3factory.h"
#include "devicelib/usbdorvdevice.h"
#include "support/benchapplication.h"
#include "support/countingdriver.h"
#include "support/simusbbus.h"

#include <benchmark/benchmark.h>

#include <QVector>

static void BM_ModuleLightFrames(benchmark::State& state)
{
    ensureBenchApplication("bench_dorvmodule");
    SimUsbBus bus; // the discovery driver sees no hardware
    ZqDeviceLib::DorvModule module;
    CountingDriver* driver = nullptr;
    module.os3Factory()->setDriverMaker([&driver](quint64, QObject*) { return driver = new CountingDriver; });
    module.os3Factory()->handleDiscoveredDevice(0xFD220001, 0x00010035, QString());
    const quint32 uid = module.deviceUIDList().value(0);
    module.dorvConnect(uid, false);
    auto* player = qobject_cast<ZqDeviceLib::USBDorvDevice*>(module.getDorvDeviceByUID(uid));
    while (!player->connected())
        QCoreApplication::processEvents();

    QVector<quint8> frame(512);
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = quint8(i);
    constexpr int Batch = 1000;
    qint64 sent = 0;
    for (auto _ : state) {
        for (int n = 0; n < Batch; ++n)
            module.setPortDMXBuffer(uid, false, 0, frame, false, true, 0);
        sent += Batch;
        driver->waitFor(sent);
    }
    state.SetItemsProcessed(sent);
    if (driver->frames.load() != sent)
        state.SkipWithError("a frame did not reach the driver");
}
// Wall time: the driver thread shares the core.
BENCHMARK(BM_ModuleLightFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
