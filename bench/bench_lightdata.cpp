// One live frame of one port: a 512-byte buffer packed into a light-data
// packet on a send command, then released as the driver does after sending.
#include "devicelib/zqcommand.h"
#include "zqdmx/zqdmx_lightdata.h"

#include <benchmark/benchmark.h>

#include <QVector>

static void BM_LightDataCommandPerFrame(benchmark::State& state)
{
    QVector<unsigned char> frame(512);
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>(i);
    for (auto _ : state) {
        auto* cmd = new ZqCommand;
        cmd->setCommand(ASYNCCMD::SendZqDMX);
        cmd->arguments()[0] = 1u;
        cmd->arguments()[1] = 0;
        auto* packet = new ZqDMX_LightData;
        packet->setLightData(frame, 512);
        cmd->setZqDMXPacket(packet);
        benchmark::DoNotOptimize(packet->constData());
        delete cmd;
    }
}
BENCHMARK(BM_LightDataCommandPerFrame);

BENCHMARK_MAIN();
