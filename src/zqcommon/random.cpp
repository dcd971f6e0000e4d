/*
 * Generates repeatable pseudo-random numbers from four 64-bit state words. seed fills them from
 * one value, next64 advances them, and the other draws are derived from its output.
 */
#include "random.h"

namespace ZqCommonUtils {

namespace {
inline quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }

inline quint64 splitmix64(quint64& x)
{
    quint64 z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
}

Random::Random(quint64 s)
{
    seed(s);
}

void Random::seed(quint64 s)
{
    // splitmix64 advances s by reference, so each word differs.
    for (quint64& word : m_s)
        word = splitmix64(s);
}

quint64 Random::next64()
{
    const quint64 result = rotl(m_s[1] * 5, 7) * 9;
    const quint64 t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = rotl(m_s[3], 45);
    return result;
}

quint32 Random::bounded(quint32 bound)
{
    if (bound == 0)
        return 0;
    // Lemire's multiply-shift with rejection: unbiased and platform independent.
    quint64 m = quint64(next32()) * bound;
    quint32 low = static_cast<quint32>(m);
    if (low < bound) {
        // This is 2^32 mod bound, 4 for a bound of 6; redrawing low words beneath it removes the
        // bias.
        const quint32 threshold = static_cast<quint32>(-bound) % bound;
        while (low < threshold) {
            m = quint64(next32()) * bound;
            low = static_cast<quint32>(m);
        }
    }
    return static_cast<quint32>(m >> 32);
}

int Random::range(int low, int high)
{
    if (high <= low)
        return low;
    // Widened so the subtraction cannot overflow; range(-2, 3) has span 6.
    const quint32 span = static_cast<quint32>(qint64(high) - qint64(low) + 1);
    if (span == 0) // the full 32-bit range
        return static_cast<int>(next32());
    return static_cast<int>(qint64(low) + bounded(span));
}

double Random::unit()
{
    // The top 53 bits fit a double exactly; scaled by 2^-53 they stay below 1.
    return double(next64() >> 11) * (1.0 / 9007199254740992.0);
}

Random& Random::global()
{
    static Random generator;
    return generator;
}

} // namespace ZqCommonUtils
