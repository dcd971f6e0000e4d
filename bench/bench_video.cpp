// The video effect and its FFmpeg decoder, on a 10-second 640 x 360 H.264
// movie made at start by the ffmpeg program: the node colours of one frame
// for 10,000 nodes once its frame is decoded, stepping through the whole
// movie at 40 frames a second as a playing show does, and random seeks.
// Targets: under 1 ms for the node colours; the stepping at least ten times
// faster than the movie's 10 s; a random seek under 50 ms on average.
#include "support/benchapplication.h"
#include "support/nodeline.h"
#include "support/testmovies.h"

#include "effects/videoeffect.h"
#include "videodecoder/ffmpegvideodecoder.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static constexpr int kNodes = 10000;

// The movie, made once; empty when ffmpeg failed.
static const QString& movie()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        ensureBenchApplication("bench_video");
        TestMovies::Spec spec;
        spec.seconds = 10;
        spec.width = 640;
        spec.height = 360;
        spec.fps = 25;
        spec.codec = QStringLiteral("libx264");
        spec.pattern = true;
        // A keyframe every 2 s, as cameras and editors commonly write.
        spec.keyframeInterval = 50;
        const QString file = dir.filePath("movie.mp4");
        return TestMovies::make(file, spec) ? file : QString();
    }();
    return path;
}

static void BM_VideoNodeColours(benchmark::State& state)
{
    if (movie().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    static NodeLine* line = new NodeLine(kNodes, 100);
    auto* e = line->put(new VideoEffect(nullptr, &line->rig.map), 0, 100000);
    e->setVideoPath(movie());
    e->setStartWidth(1200);
    e->setStartHeight(1200);
    QVector<QPointF> points;
    for (Node* node : std::as_const(line->nodes))
        points << QPointF(node->x() + node->width() / 2 - 5, node->y() + node->height() / 2 - 5);
    const ZqColor under(Qt::black);
    // The frame's one decode, before the clock runs.
    benchmark::DoNotOptimize(e->colorAtPoint(999, 0, points.at(0), under));
    qint64 frame = 1000;
    for (auto _ : state) {
        for (int i = 0; i < kNodes; ++i) {
            ZqColor c = e->colorAtPoint(frame, i, points.at(i), under);
            benchmark::DoNotOptimize(c);
        }
        frame = frame == 1000 ? 1001 : 1000;
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_VideoNodeColours)->Unit(benchmark::kMicrosecond);

// The decoder with the test movie loaded; false (the benchmark skipped, with
// the reason) when there is no movie or it does not load.
static bool loadMovie(benchmark::State& state, FfmpegVideoDecoder& decoder)
{
    if (movie().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return false;
    }
    QString error;
    if (!decoder.loadFile(movie(), error)) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    return true;
}

// One iteration plays the whole movie: 400 frames of a 40 frames a second show.
static void BM_VideoStepThrough10s(benchmark::State& state)
{
    FfmpegVideoDecoder decoder(nullptr);
    if (!loadMovie(state, decoder))
        return;
    QImage image;
    for (auto _ : state) {
        for (int f = 0; f < 400; ++f)
            decoder.getFrame(float(f) / 40.0f, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["times_real_time"] =
        benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoStepThrough10s)->Unit(benchmark::kMillisecond)->UseRealTime();

// One random time per iteration, anywhere in the movie.
static void BM_VideoRandomSeek(benchmark::State& state)
{
    FfmpegVideoDecoder decoder(nullptr);
    if (!loadMovie(state, decoder))
        return;
    QRandomGenerator random(61);
    QImage image;
    for (auto _ : state) {
        decoder.getFrame(float(random.bounded(10.0)), image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_VideoRandomSeek)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
