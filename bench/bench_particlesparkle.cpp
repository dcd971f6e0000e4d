// The node colours of one frame for a group of 10,000 nodes from the particle
// effect at density 1 (every node tests 500 particles) and the sparkle effect
// with its default share. Each iteration is a new frame, so both simulations
// take their step inside it, as a playing show does.
#include "support/benchapplication.h"
#include "support/nodecolourframes.h"
#include "support/nodeline.h"

#include "effects/effectfactory.h"
#include "effects/particleeffect.h"
#include "effects/sparkleeffect.h"
#include "zqcommon/randomsource.h"

#include <benchmark/benchmark.h>

static constexpr int kNodes = 10000;

static NodeLine& line()
{
    ensureBenchApplication("bench_particlesparkle");
    static NodeLine* instance = new NodeLine(kNodes, 100);
    return *instance;
}

static void nodeColoursOfAFrame(benchmark::State& state, int typeId, double density)
{
    NodeLine& l = line();
    Effect* e = l.put(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &l.rig.map, typeId), 0, 1000000);
    if (l.group->numberOfNodes() != kNodes) {
        state.SkipWithError("the group does not cover every node");
        return;
    }
    e->setProperty("density", density);
    if (auto* particles = qobject_cast<ParticleEffect*>(e))
        particles->setRandomSource(ZqCommonUtils::RandomSource::seeded(1));
    if (auto* sparkles = qobject_cast<SparkleEffect*>(e))
        sparkles->setRandomSource(ZqCommonUtils::RandomSource::seeded(1));
    measureNodeColourFrames(state, *e, l, 0);
}

static void BM_ParticleNodeColoursDensity1(benchmark::State& state) { nodeColoursOfAFrame(state, 7, 1.0); }
BENCHMARK(BM_ParticleNodeColoursDensity1)->Unit(benchmark::kMillisecond);

static void BM_SparkleNodeColours(benchmark::State& state) { nodeColoursOfAFrame(state, 8, 0.25); }
BENCHMARK(BM_SparkleNodeColours)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
