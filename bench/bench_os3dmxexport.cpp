// What exporting a saved show as DMX text costs: a 24,000-frame show (ten
// minutes at 40 frames a second) with two 512-byte outputs becomes two text
// files of one line per frame. The rate counted is the text written, in
// bytes per second of wall time (one core: pin with taskset).
#include "support/benchapplication.h"

#include "controllers/showhdr.h"
#include "player3/os3showfilereader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int Frames = 24000;
constexpr int Output = 512;

bool writeShow(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(show_hdr::make(Frames, Output, Output, 1, 1, QStringLiteral("Bench")).toBytes());
    QByteArray frame(2 * Output, '\0');
    for (int f = 0; f < Frames; ++f) {
        // Values of one, two and three digits, as real shows have.
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = char((f * 3 + i * 7) % 256);
        if (file.write(frame) != frame.size())
            return false;
    }
    return true;
}
} // namespace

static void BM_DmxTextExport(benchmark::State& state)
{
    ensureBenchApplication("bench_os3dmxexport");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    const QString show = dir.filePath("BENCH.SHO");
    if (!writeShow(show)) {
        state.SkipWithError("cannot write the show file");
        return;
    }
    qint64 text = 0;
    for (auto _ : state) {
        Os3ShowFileReader reader;
        if (!reader.setFile(show) || !reader.writeAsDmx(2)) {
            state.SkipWithError("export failed");
            break;
        }
        state.PauseTiming();
        for (int port = 1; port <= 2; ++port) {
            const QString dmx = Os3ShowFileReader::dmxPath(show, port);
            text += QFileInfo(dmx).size();
            QFile::remove(dmx);
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(text);
}
BENCHMARK(BM_DmxTextExport)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
