// Live frames to an Ethernet supply: each 512-byte frame becomes a light-data
// command at its port, the supply's receivePortCommand accepts it, the port
// hook makes it fire-and-forget and the executor hands it over the queued
// link to a VexNET driver on its own thread, which deletes it once "sent".
// Each iteration sends a batch and waits until the driver has taken all of
// it, so the figure is end to end. The target is at least 100,000 frames per
// second on one core (items_per_second; pin with taskset).
#include "devicelib/port.h"
#include "devicelib/vexnetdorvdevice.h"
#include "support/benchapplication.h"
#include "support/scriptedvexnetdriver.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>
#include <QVector>

static void BM_VexNETLightFrames(benchmark::State& state)
{
    ensureBenchApplication("bench_vexnetlightdata");
    const int batch = int(state.range(0));
    ZqDeviceLib::VexNETDorvDevice supply;
    supply.setDiscovered(true);
    supply.addPort(ZqDeviceLib::Port::PortTypeDmx, 0);
    auto* driver = new ZqDeviceLib::ScriptedVexNETDriver;
    driver->setRecordFrames(false);
    supply.setDriverThread(driver);
    ZqDeviceLib::Port* port = supply.getPort(0);

    QVector<quint8> frame(512);
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = quint8(i);
    qint64 sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            port->setDMXBuffer(frame, false, true, 0);
        sent += batch;
        while (driver->frames() < sent)
            QThread::yieldCurrentThread();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    if (!supply.portQueue(0).isEmpty())
        state.SkipWithError("a frame stayed in its port queue");
}
BENCHMARK(BM_VexNETLightFrames)->Arg(1000)->UseRealTime();

BENCHMARK_MAIN();
