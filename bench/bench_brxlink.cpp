// Live frames to the USB show player: wrapping one 512-slot frame into its
// request and packet, and whole frames acknowledged by the player emulator
// through a pseudo-terminal.
#include "support/benchapplication.h"
#include "devicelib/cbrxusbinterface.h"
#include "support/brxplayeremulator.h"
#include "support/fakeserialportlister.h"

#include <benchmark/benchmark.h>

#include <QVector>

using ZqDeviceLib::CBrxUSBInterface;

namespace {
QVector<quint8> testFrame()
{
    // 7 shares no factor with 256, so the wrapped bytes take each value once per 256 slots and
    // twice in the frame: slot 36 holds 252, slot 37 holds 259 - 256 = 3.
    QVector<quint8> frame(512);
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = quint8(i * 7);
    return frame;
}
}

static void BM_BrxWrapLiveFrame(benchmark::State& state)
{
    ensureBenchApplication("bench_brxlink");
    // connect() is not called on this link: the loop only builds bytes in memory and needs no
    // player.
    const CBrxUSBInterface link(ZqDeviceLib::SerialPortInfo(), QString(), QString(), 1024, QString(), QString());
    const QVector<quint8> frame = testFrame();
    const QString path = QStringLiteral("/v1/passthrough.bin");
    ZqDeviceLib::packetUnion packet;
    for (auto _ : state) {
        // Body and request are rebuilt in each pass, so their allocations count in the time; only
        // the packet buffer is reused.
        const QByteArray body = CBrxUSBInterface::dmxFrameBody(0, frame.constData(), 512);
        const QByteArray request = CBrxUSBInterface::wrapInHTTP(CBrxUSBInterface::Post, path, body);
        benchmark::DoNotOptimize(link.generateZqDPPacket(request, 0, packet, false));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BrxWrapLiveFrame);

static void BM_BrxLiveFramesThroughEmulator(benchmark::State& state)
{
    ensureBenchApplication("bench_brxlink");
    BrxPlayerEmulator player;
    // Declared after the player, so it is destroyed first, while the emulator still exists.
    CBrxUSBInterface link(FakeSerialPortLister::playerPort(player.portName()), QString(), QString(), 1024,
                          QString(), QString());
    if (link.connect() != CBrxUSBInterface::Success) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    const QVector<quint8> frame = testFrame();
    for (auto _ : state) {
        if (link.dmxFrame(0, 0, frame.constData(), 512) != CBrxUSBInterface::Success) {
            state.SkipWithError("frame not acknowledged");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["acknowledged"] = player.frameCount();
}
// Wall time, because a frame's time includes waiting on the emulator, which the CPU time of this
// thread would leave out.
BENCHMARK(BM_BrxLiveFramesThroughEmulator)->UseRealTime();

BENCHMARK_MAIN();
