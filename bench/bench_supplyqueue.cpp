// Live frames through a supply's queues: the port stores each 512-byte frame
// and sends it as a light-data command, the supply's receivePortCommand
// accepts it, the executor hands it out fire-and-forget, and the driver end
// (here a direct receiver) deletes it after "sending". The target is at
// least 100,000 frames per second on one core (items_per_second).
#include "devicelib/port.h"
#include "support/testsupply.h"

#include <benchmark/benchmark.h>

#include <QVector>

namespace {

// Deletes every command as a driver does once a frame is on the wire.
struct DirectDriver
{
    explicit DirectDriver(ZqDeviceLib::DorvDevice* supply)
    {
        QObject::connect(supply, &ZqDeviceLib::DorvDevice::sendCommand, [this](ZqCommand* cmd) {
            ++sent;
            delete cmd;
        });
    }
    qint64 sent = 0;
};

} // namespace

static void BM_SupplyLightFrames(benchmark::State& state)
{
    ZqDeviceLib::TestSupply supply(int(state.range(0)));
    supply.setFireAndForget(ASYNCCMD::SendZqDMX);
    DirectDriver driver(&supply);
    QVector<quint8> frame(512);
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = quint8(i);
    const int ports = supply.portCount();
    int next = 0;
    for (auto _ : state) {
        supply.getPort(quint8(next))->setDMXBuffer(frame, false, true, 0);
        next = (next + 1) % ports;
    }
    state.SetItemsProcessed(state.iterations());
    if (driver.sent != qint64(state.iterations()))
        state.SkipWithError("a frame did not reach the driver");
}
BENCHMARK(BM_SupplyLightFrames)->Arg(1)->Arg(4);

// The queue alone: a ready-made light-data command per frame, no port.
static void BM_SupplyReceiveLightCommand(benchmark::State& state)
{
    ZqDeviceLib::TestSupply supply(1);
    supply.setFireAndForget(ASYNCCMD::SendZqDMX);
    DirectDriver driver(&supply);
    for (auto _ : state) {
        auto* cmd = ZqDeviceLib::TestSupply::portCommand(ASYNCCMD::SendZqDMX, supply.uid(), 0);
        supply.receivePortCommand(0, cmd);
    }
    state.SetItemsProcessed(state.iterations());
    if (driver.sent != qint64(state.iterations()))
        state.SkipWithError("a frame did not reach the driver");
}
BENCHMARK(BM_SupplyReceiveLightCommand);

BENCHMARK_MAIN();
