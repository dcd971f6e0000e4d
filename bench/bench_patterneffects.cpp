// The chasing, chasing node, burst and spiral effects with their default
// palettes: the node colours of one frame for a group of 10,000 nodes, and,
// for the burst and the spiral, which paint their map picture for every
// frame a show renders, that picture for a group of 1,000 x 1,000 pixels.
// Each iteration is a new frame; the effects' caches stay built, as they do
// while a show plays.
#include "support/benchapplication.h"
#include "support/nodeline.h"

#include "effects/effectfactory.h"

#include <benchmark/benchmark.h>

static constexpr int kNodes = 10000;

static NodeLine& line()
{
    ensureBenchApplication("bench_patterneffects");
    static NodeLine* instance = new NodeLine(kNodes, 100);
    return *instance;
}

static void nodeColoursOfAFrame(benchmark::State& state, int typeId)
{
    NodeLine& l = line();
    Effect* e = l.put(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &l.rig.map, typeId), 0, 100000);
    if (l.group->numberOfNodes() != kNodes) {
        state.SkipWithError("the group does not cover every node");
        return;
    }
    // The points the group hands over: node centres from the group's corner.
    QVector<QPointF> points;
    for (Node* node : l.nodes)
        points << QPointF(node->x() + node->width() / 2 - 5, node->y() + node->height() / 2 - 5);
    const ZqColor under(Qt::black);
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

static void BM_ChasingNodeColours(benchmark::State& state) { nodeColoursOfAFrame(state, 3); }
BENCHMARK(BM_ChasingNodeColours)->Unit(benchmark::kMicrosecond);

static void BM_ChasingNodeEffectNodeColours(benchmark::State& state) { nodeColoursOfAFrame(state, 20); }
BENCHMARK(BM_ChasingNodeEffectNodeColours)->Unit(benchmark::kMicrosecond);

static void BM_BurstNodeColours(benchmark::State& state) { nodeColoursOfAFrame(state, 9); }
BENCHMARK(BM_BurstNodeColours)->Unit(benchmark::kMicrosecond);

static void BM_SpiralNodeColours(benchmark::State& state) { nodeColoursOfAFrame(state, 14); }
BENCHMARK(BM_SpiralNodeColours)->Unit(benchmark::kMicrosecond);

// A square group of 1,000 map units at zoom 1 on its own show row.
struct SquareGroup
{
    SquareGroup()
    {
        group = new Group(&rig.map, rig.map);
        Path* path = PathLibrary::Instance()->createNewPath();
        path->addPoint(0, 0);
        path->addPoint(1000, 0);
        path->addPoint(1000, 1000);
        path->addPoint(0, 1000);
        group->addPath(path);
    }
    MapRig rig;
    Group* group = nullptr;
};

static void mapPictureOfAFrame(benchmark::State& state, int typeId)
{
    ensureBenchApplication("bench_patterneffects");
    static SquareGroup* square = new SquareGroup;
    std::unique_ptr<Effect> e(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &square->rig.map, typeId));
    e->setStartFrame(0);
    e->setDuration(100000);
    EffectRow row(square->group, e.get());
    const QPainterPath outline = square->group->getPainterPath();
    if (int(outline.controlPointRect().width()) != 1000) {
        state.SkipWithError("the group is not 1,000 pixels wide");
        return;
    }
    qint64 frame = 1000;
    for (auto _ : state) {
        // As a show's frame asks for it: sized to the outline, painted on its own.
        QImage& image = e->paintMapImage(frame, outline, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(image.constBits());
        ++frame;
    }
}

static void BM_BurstMapPicture(benchmark::State& state) { mapPictureOfAFrame(state, 9); }
BENCHMARK(BM_BurstMapPicture)->Unit(benchmark::kMillisecond);

static void BM_SpiralMapPicture(benchmark::State& state) { mapPictureOfAFrame(state, 14); }
BENCHMARK(BM_SpiralMapPicture)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
