#pragma once

#include "zqcommon/random.h"

#include <memory>

namespace ZqCommonUtils {

// Where a simulated effect takes its random numbers from. Each effect owns one,
// so a run can be replayed from a seed and tests can script every draw.
class RandomSource
{
public:
    // The largest value next() returns.
    static constexpr int Max = 0x7fffffff;

    virtual ~RandomSource() = default;

    // One draw, uniform in 0 ... Max.
    virtual int next() = 0;

    // next() mod n; 0 when n is 0 or below, so an empty range never divides by zero.
    int below(int n) { return n > 0 ? next() % n : 0; }

    // The default source: a generator of its own, seeded from the shared one.
    static std::unique_ptr<RandomSource> create();
    // A generator of its own with the given seed: equal seeds give equal draws.
    static std::unique_ptr<RandomSource> seeded(quint64 seed);
};

// A RandomSource on the program's generator.
class GeneratorRandomSource : public RandomSource
{
public:
    explicit GeneratorRandomSource(quint64 seed) : m_random(seed) {}

    int next() override { return int(m_random.next32() & quint32(Max)); }

private:
    Random m_random;
};

} // namespace ZqCommonUtils
