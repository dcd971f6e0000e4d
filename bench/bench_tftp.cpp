// The light-string controller's file protocol over loopback: 1 MB written to
// the emulated device and read back, block by block in lock-step, each
// operation on its own worker thread as the application runs them.
#include "support/benchapplication.h"
#include "devicelib/qtftp2.h"
#include "support/tftpdeviceemulator.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QEventLoop>
#include <QTimer>

using ZqDeviceLib::QTFTP2;

namespace {
constexpr int Size = 1024 * 1024;

QByteArray content()
{
    // Uninitialized is fine here because the loop below writes every byte.
    QByteArray bytes(Size, Qt::Uninitialized);
    // As 7 is odd, each run of 256 bytes holds every byte value once; i = 37 gives 259 & 0xFF = 3.
    for (int i = 0; i < Size; ++i)
        bytes[i] = char((i * 7) & 0xFF);
    return bytes;
}

// Runs one operation of the client to its end; false on an error or after 60 s.
bool finish(QTFTP2& client, int id)
{
    bool ok = false;
    QEventLoop loop;
    // The caller has already started the operation when this connects, so an end signalled earlier
    // would be missed and the wait would last the full 60 s. With the loop as context, the
    // connection goes before the captured locals do.
    QObject::connect(&client, &QTFTP2::commandFinished, &loop, [&](int ended, bool error) {
        if (ended == id) {
            ok = !error;
            loop.quit();
        }
    });
    // On a timeout ok is still false. If the operation ends first, the pending timer finds its
    // loop gone and does nothing.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return ok;
}
} // namespace

static void BM_TftpWrite1MB(benchmark::State& state)
{
    ensureBenchApplication("bench_tftp");
    TftpDeviceEmulator device;
    QTFTP2 client;
    client.setSettings({device.port(), 1000, 5000});
    if (!finish(client, client.connectToHost(TftpDeviceEmulator::host(), false))) {
        state.SkipWithError("no connection");
        return;
    }
    QByteArray bytes = content();
    for (auto _ : state) {
        // A fresh buffer starts at position 0, and it reads bytes in place without a copy.
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        if (!finish(client, client.put(&source, QStringLiteral("BENCH.BIN")))) {
            state.SkipWithError("write failed");
            break;
        }
    }
    if (device.file(QStringLiteral("BENCH.BIN")) != bytes)
        state.SkipWithError("the device holds other bytes");
    state.SetBytesProcessed(state.iterations() * Size);
}
// Real time, because this thread mostly waits in the event loop and its CPU time would miss the
// transfer.
BENCHMARK(BM_TftpWrite1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_TftpRead1MB(benchmark::State& state)
{
    ensureBenchApplication("bench_tftp");
    TftpDeviceEmulator device;
    const QByteArray bytes = content();
    device.setFile(QStringLiteral("BENCH.BIN"), bytes);
    QTFTP2 client;
    client.setSettings({device.port(), 1000, 5000});
    if (!finish(client, client.connectToHost(TftpDeviceEmulator::host(), false))) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        // The comparison runs only after a successful read and is part of the measured time.
        if (!finish(client, client.get(QStringLiteral("BENCH.BIN"), &target)) || target.data() != bytes) {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * Size);
}
BENCHMARK(BM_TftpRead1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
