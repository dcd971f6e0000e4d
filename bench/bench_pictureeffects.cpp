// The image fade and the text effect: the node colours of one frame for a
// group of 10,000 nodes (each iteration a new frame, the pictures built, as
// while a show plays), and the blurs of a 4000 x 3000 picture, which run when
// a picture or its softness changes.
#include "support/benchapplication.h"
#include "support/nodeline.h"

#include "effects/effectfactory.h"
#include "effects/imagefadeeffect.h"
#include "effects/texteffect.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

static constexpr int kNodes = 10000;

static NodeLine& line()
{
    ensureBenchApplication("bench_pictureeffects");
    static NodeLine* instance = new NodeLine(kNodes, 100);
    return *instance;
}

static void nodeColoursOfAFrame(benchmark::State& state, Effect* effect)
{
    NodeLine& l = line();
    Effect* e = l.put(effect, 0, 100000);
    if (l.group->numberOfNodes() != kNodes) {
        state.SkipWithError("the group does not cover every node");
        return;
    }
    // The points the group hands over: node centres from its corner, in map units.
    QVector<QPointF> points;
    for (Node* node : l.nodes)
        points << QPointF(node->x() + node->width() / 2 - 5, node->y() + node->height() / 2 - 5);
    const ZqColor under(Qt::black);
    // The pictures are built by the first frame asked for, as when a show starts.
    for (int i = 0; i < kNodes; ++i)
        benchmark::DoNotOptimize(e->colorAtPoint(999, i, points.at(i), under));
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

static void BM_ImageFadeNodeColours(benchmark::State& state)
{
    NodeLine& l = line();
    auto* e = new ImageFadeEffect(nullptr, &l.rig.map);
    // A cross-fade into a moving, shrinking frame.
    e->setEndImage(ImageFadeEffect::kDefaultImage);
    e->setEndX(300);
    e->setEndWidth(600);
    e->setEndHeight(400);
    nodeColoursOfAFrame(state, e);
}
BENCHMARK(BM_ImageFadeNodeColours)->Unit(benchmark::kMicrosecond);

static void BM_TextNodeColours(benchmark::State& state)
{
    Effect* e = EffectFactory::CreateEffectWithDefaultPalette(nullptr, &line().rig.map, 15);
    e->setProperty("fontFamily", QStringLiteral("DejaVu Sans"));
    e->setProperty("text", QStringLiteral("Lumaplot lights the night"));
    nodeColoursOfAFrame(state, e);
}
BENCHMARK(BM_TextNodeColours)->Unit(benchmark::kMicrosecond);

// A photograph-like picture: noise, so no pass can skip work.
static const QImage& bigPicture()
{
    static const QImage picture = [] {
        QImage image(4000, 3000, QImage::Format_ARGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        return image;
    }();
    return picture;
}

// One blur of the picture per iteration, on a fresh copy.
template <typename Blur>
static void blurOfABigPicture(benchmark::State& state, Blur blur)
{
    ensureBenchApplication("bench_pictureeffects");
    for (auto _ : state) {
        state.PauseTiming();
        QImage picture = bigPicture().copy();
        state.ResumeTiming();
        blur(picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

static void BM_ImageFadeBlur4000x3000(benchmark::State& state)
{
    blurOfABigPicture(state, [](QImage& picture) { ImageFadeEffect::blur(picture, 0.5f); });
}
BENCHMARK(BM_ImageFadeBlur4000x3000)->Unit(benchmark::kMillisecond);

static void BM_TextBlur4000x3000(benchmark::State& state)
{
    // The largest radius the softness and detail allow.
    blurOfABigPicture(state, [](QImage& picture) { TextEffect::blur(picture, 12); });
}
BENCHMARK(BM_TextBlur4000x3000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
