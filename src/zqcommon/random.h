#pragma once

#include <QtGlobal>

namespace ZqCommonUtils {

// The program's one random number generator (xoshiro256** seeded through
// splitmix64). Its sequence depends only on the seed, never on the platform's
// rand(), so stored seeds replay the same effects everywhere.
class Random
{
public:
    explicit Random(quint64 seed = 0x853c49e6748fea9bULL);

    void seed(quint64 seed);
    quint64 next64();
    quint32 next32() { return static_cast<quint32>(next64() >> 32); }
    // Uniform in [0, bound); 0 when bound is 0.
    quint32 bounded(quint32 bound);
    // Uniform in [low, high] (inclusive); low when high < low.
    int range(int low, int high);
    // Uniform in [0, 1).
    double unit();

    // The shared generator for code with no stored seed of its own (new fixture
    // addresses, sparkles). Tests reseed it.
    static Random& global();

private:
    quint64 m_s[4];
};

} // namespace ZqCommonUtils
