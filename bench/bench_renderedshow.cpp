// What writing one frame of a rendered show costs the light-string
// controller: copying the 512-byte output buffer, clearing it, writing the
// frame to the render file and adding its checksum. Painting the frame is
// not part of it. The counter us_per_frame (printed with a trailing "s") is
// microseconds per frame.
#include "support/benchapplication.h"

#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/fenrowcontroller.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "shows/show.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_FrameWriteAndChecksum(benchmark::State& state)
{
    ensureBenchApplication("bench_renderedshow");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    ControllerModel::Instance()->createFakeController();
    Controller* project = ControllerModel::Instance()->fakeController();
    PowerSupplyPort* port = project->portList().at(0)->supplyList().at(0)->portList().at(0);
    port->setMaxBufferSize(512);
    port->setBufferSize(512, true);

    QTemporaryDir dir;
    QFile file(dir.filePath("bench.lp3"));
    file.open(QIODevice::ReadWrite);
    FenrowController controller(nullptr, ControllerType::Fenrow);
    Show show;
    Controller::DeviceInfo info(file.fileName(), file);
    const long long last = 1LL << 40;
    if (!controller.prepareToRenderShow(show, last, info) || port->bufferSize() != 512) {
        state.SkipWithError("preparation failed");
        return;
    }
    long long frame = 0;
    for (auto _ : state) {
        port->setBufferValue(int(frame % 509), reinterpret_cast<const unsigned char*>("\x10\x20\x30"), 3);
        if (!controller.renderShowNewFrameReady(frame, last, info)) {
            state.SkipWithError("frame write failed");
            break;
        }
        // Keep the file small: start over every 4096 frames.
        if (++frame % 4096 == 0)
            file.seek(60);
    }
    controller.finishRenderingShow(frame - 1, info, true);
    state.counters["us_per_frame"] = benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWriteAndChecksum);

BENCHMARK_MAIN();
