// Groups on a busy map: refreshing which of 5,000 nodes an outline covers,
// one frame of a list effect rendered onto 10 groups of 1,000 nodes, and the
// selected look of a 2,000-node group with its node numbers (target: under
// 16 ms, one frame at 60 Hz).
#include "support/maprig.h"
#include "support/recordingeffect.h"

#include "effects/effect.h"
#include "groups/group.h"
#include "groups/path.h"
#include "groups/pathlibrary.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "support/benchapplication.h"
#include "support/framecounters.h"

namespace {

// A wash whose colour depends on the node's position, answered for the whole
// list at once as list-rendering effects do.
class GradientEffect : public Effect
{
public:
    using Effect::Effect;
    bool supportsOptimizedRendering() override { return true; }
    bool supportsColorAtPointList() override { return true; }

protected:
    QVector<ZqColor> colorAtPointList_impl(qint64 frame, const QVector<QPointF>& points,
                                           const QVector<ZqColor>&) override
    {
        QVector<ZqColor> out;
        out.reserve(points.size());
        for (const QPointF& p : points)
            out.append(ZqColor::fromRgbF(std::fmod(p.x() / 500.0 + frame * 0.01, 1.0), 0.5,
                                         std::fmod(p.y() / 500.0, 1.0), 1.0));
        return out;
    }
};

Group* rectangleGroup(MapRig& rig, double x, double y, double w, double h)
{
    auto* g = new Group(&rig.map, rig.map);
    Path* path = PathLibrary::Instance()->createNewPath();
    path->addPoint(0, 0);
    path->addPoint(w, 0);
    path->addPoint(w, h);
    path->addPoint(0, h);
    g->addPath(path);
    g->setX(x);
    g->setY(y);
    return g;
}

} // namespace

static void BM_CoveredNodeRefresh5000(benchmark::State& state)
{
    ensureBenchApplication("bench_groups");
    MapRig rig;
    for (int i = 0; i < 5000; ++i)
        rig.place(QString::number(i), 10.0 + 12.0 * (i % 100), 10.0 + 12.0 * (i / 100));
    Group* g = rectangleGroup(rig, 5, 5, 1210, 610);
    for (auto _ : state) {
        g->clearCache();
        benchmark::DoNotOptimize(g->coveredNodes().size());
    }
    if (g->numberOfNodes() != 5000)
        state.SkipWithError("the outline does not cover every node");
}
BENCHMARK(BM_CoveredNodeRefresh5000)->Unit(benchmark::kMillisecond);

static void BM_ListEffectFrame10Groups1000Nodes(benchmark::State& state)
{
    ensureBenchApplication("bench_groups");
    MapRig rig;
    QList<Group*> groups;
    // Two columns of five groups, each 40 x 25 nodes, inside the default map.
    for (int gi = 0; gi < 10; ++gi) {
        const double left = 10.0 + (gi % 2) * 500.0;
        const double top = 10.0 + (gi / 2) * 400.0;
        for (int i = 0; i < 1000; ++i)
            rig.place(QString("%1-%2").arg(gi).arg(i), left + 12.0 * (i % 40), top + 12.0 * (i / 40));
        groups << rectangleGroup(rig, left - 5, top - 5, 490, 310);
    }
    GradientEffect effect(nullptr, &rig.map);
    effect.setStartFrame(0);
    effect.setDuration(1000000);
    EffectRow row(groups.first(), &effect);
    for (Group* g : groups) {
        if (g->numberOfNodes() != 1000)
            state.SkipWithError("a group does not cover its 1,000 nodes");
    }
    qint64 frame = 0;
    FrameCounters counters;
    for (auto _ : state) {
        FrameStatistics statistics;
        for (Group* g : groups)
            g->paintSimulation(nullptr, &effect, frame, &statistics);
        counters.add(statistics);
        ++frame;
    }
    counters.report(state);
}
BENCHMARK(BM_ListEffectFrame10Groups1000Nodes)->Unit(benchmark::kMillisecond);

static void BM_SelectedLookWithNumbers2000(benchmark::State& state)
{
    ensureBenchApplication("bench_groups");
    MapRig rig;
    for (int i = 0; i < 2000; ++i)
        rig.place(QString::number(i), 10.0 + 12.0 * (i % 50), 10.0 + 12.0 * (i / 50));
    Group* g = rectangleGroup(rig, 5, 5, 610, 490);
    g->orderNodes(0, true, 2);
    g->setActive(true); // the selected look, numbers on: 26 map units are 26 pixels
    if (g->numberOfNodes() != 2000)
        state.SkipWithError("the outline does not cover every node");
    QImage image(700, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        g->paint(painter, true);
    }
}
BENCHMARK(BM_SelectedLookWithNumbers2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
