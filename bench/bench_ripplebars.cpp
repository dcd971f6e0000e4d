// The ripple and coloured bars effects with eight palette colours (eight
// ripples, eight bars): the node colours of one frame for a group of 10,000
// nodes, asked as a show's frame asks for them, one node at a time. Each
// iteration is the next frame, so the ripples grow and restart and the bars
// expire and jump as they do while a show plays.
#include "support/benchapplication.h"
#include "support/nodecolourframes.h"
#include "support/nodeline.h"

#include "effects/coloredbarseffect.h"
#include "effects/effectfactory.h"
#include "effects/rippleeffect.h"
#include "zqcommon/randomsource.h"

#include <benchmark/benchmark.h>

static constexpr int kNodes = 10000;

static NodeLine& line()
{
    ensureBenchApplication("bench_ripplebars");
    static NodeLine* instance = new NodeLine(kNodes, 100);
    return *instance;
}

static void nodeColoursOfAFrame(benchmark::State& state, int typeId)
{
    NodeLine& l = line();
    Effect* e = l.put(EffectFactory::CreateEffect(nullptr, &l.rig.map, typeId), 0, 100000000);
    QMetaObject::invokeMethod(e, "setPaletteColors", Qt::DirectConnection,
                              Q_ARG(QList<ZqColor>, (QList<ZqColor>{ZqColor(Qt::red), ZqColor(Qt::green),
                                                                     ZqColor(Qt::blue), ZqColor(Qt::yellow),
                                                                     ZqColor(Qt::cyan), ZqColor(Qt::magenta),
                                                                     ZqColor(Qt::white), ZqColor(0xff7f00u)})));
    if (auto* r = qobject_cast<RippleEffect*>(e))
        r->setRandomSource(ZqCommonUtils::RandomSource::seeded(1));
    else if (auto* b = qobject_cast<ColoredBarsEffect*>(e))
        b->setRandomSource(ZqCommonUtils::RandomSource::seeded(1));
    if (l.group->numberOfNodes() != kNodes) {
        state.SkipWithError("the group does not cover every node");
        return;
    }
    // What the group hands over: its outline's box, and node centres from
    // its corner.
    e->setRenderBounds(l.group->outline()->painterPath(l.rig.map.scale(1.0))->boundingRect());
    measureNodeColourFrames(state, *e, l, 1);
}

static void BM_RippleNodeColours(benchmark::State& state) { nodeColoursOfAFrame(state, 6); }
BENCHMARK(BM_RippleNodeColours)->Unit(benchmark::kMicrosecond);

static void BM_ColoredBarsNodeColours(benchmark::State& state) { nodeColoursOfAFrame(state, 5); }
BENCHMARK(BM_ColoredBarsNodeColours)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
