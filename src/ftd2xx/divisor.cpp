// Baud rate divisors: a 14-bit integer part with a fractional code in bits 14-15
// and, on chips with the fractional feature, an index bit that widens the fractions.

#include "ftd2xx/ftinternal.h"

namespace Ftd2xx {

namespace {

constexpr uint32_t kBaseClock = 3000000;
constexpr uint32_t kHighClock = 12000000;

// Fraction (hundredths) to code and index bit; next-integer when the fraction is too big.
int fractionCode(uint32_t f, bool widened, uint16_t* code, uint16_t* indexBit)
{
    *indexBit = 0;
    // Without the index bit only one, two and four eighths exist, so f = 60 still rounds down to a
    // half. From 76 on the result is 0, which tells the caller to raise the integer part.
    if (!widened) {
        if (f <= 6) *code = 0;
        else if (f <= 18) *code = 0xC000;
        else if (f <= 37) *code = 0x8000;
        else if (f <= 75) *code = 0x4000;
        else { *code = 0; return 0; }
        return 1;
    }
    // Here every eighth exists, and the codes are reused under the index bit: 0x4000 is a half
    // without it and five eighths with it.
    if (f <= 6) *code = 0;
    else if (f <= 18) *code = 0xC000;
    else if (f <= 31) *code = 0x8000;
    else if (f <= 43) { *code = 0; *indexBit = 1; }
    else if (f <= 56) *code = 0x4000;
    else if (f <= 68) { *code = 0x4000; *indexBit = 1; }
    else if (f <= 81) { *code = 0x8000; *indexBit = 1; }
    else if (f <= 93) { *code = 0xC000; *indexBit = 1; }
    else { *code = 0; return 0; }
    return 1;
}

int calcDivisor(uint32_t base, uint32_t baud, uint16_t* divisor, uint16_t* index, bool widened)
{
    // The zero test must come first because the quotient divides by baud. A quotient of 16384 or
    // more no longer fits the 14 integer bits.
    if (baud == 0 || base / baud >= 16384)
        return -1;
    uint32_t n = base / baud;
    const uint32_t f = uint32_t(uint64_t(base % baud) * 100 / baud);
    // A ratio below 1.04 is treated as the full clock, as is a baud above base, where n is already
    // 0.
    if (n == 1 && f <= 3)
        n = 0;
    if (n == 0) {
        *divisor = 0;
        return 1;
    }
    uint16_t code = 0, indexBit = 0;
    // For base 3000000 and baud 9600, n is 312 and f is 50, giving code 0x4000 and divisor 0x4138.
    // When r is 0 the integer part is still n, so the caller has to add 1.
    const int r = fractionCode(f, widened, &code, &indexBit);
    *divisor = uint16_t(n | code);
    *index = uint16_t(*index | indexBit);
    return r;
}

uint32_t fractionHundredths(uint16_t divisor, bool widened)
{
    const uint16_t code = divisor & 0xC000;
    if (!widened) {
        switch (code) {
        case 0xC000: return 12;
        case 0x8000: return 25;
        case 0x4000: return 50;
        default: return 0;
        }
    }
    // The index bit is known to be set here, so code 0 means three eighths and not a whole
    // divisor.
    switch (code) {
    case 0x4000: return 62;
    case 0x8000: return 75;
    case 0xC000: return 87;
    default: return 37;
    }
}

// Shared tail of both GetDivisor forms: actual rate, error and the verdict.
int judge(uint32_t wanted, uint32_t actual, uint32_t* actualOut, uint16_t* errorPercent, int* direction)
{
    uint64_t error, remainder;
    int dir;
    if (actual == 0)
        return 0;
    if (actual < wanted) {
        error = uint64_t(wanted) * 100 / actual - 100;
        remainder = (uint64_t(wanted % actual) * 100) % actual;
        dir = 0;
    } else {
        // wanted cannot be 0 here: both callers return early when the divisor calculation refuses
        // baud 0.
        error = uint64_t(actual) * 100 / wanted - 100;
        remainder = (uint64_t(actual % wanted) * 100) % wanted;
        dir = 1;
    }
    if (actualOut)
        *actualOut = actual;
    if (errorPercent)
        *errorPercent = uint16_t(error);
    if (direction)
        *direction = dir;
    // error is a truncated percentage, so 3 covers anything up to just below 4; the zero remainder
    // narrows it to exactly 3.
    return (error <= 2 || (error == 3 && remainder == 0)) ? 1 : 0;
}

} // namespace

int FT_CalcDivisor(uint32_t baud, uint16_t* divisor, uint16_t* index, int featureSet)
{
    *index = 0;
    return calcDivisor(kBaseClock, baud, divisor, index, featureSet != 0);
}

uint32_t FT_CalcBaudRate(uint16_t divisor, uint16_t index, int featureSet)
{
    if (divisor == 0)
        return kBaseClock;
    const bool widened = featureSet && index != 0;
    // 0x4138 gives 31200 + 50 = 31250, and 300000000 / 31250 is 9600 again.
    const uint32_t d = uint32_t(divisor & 0x3FFF) * 100 + fractionHundredths(divisor, widened);
    return d ? 300000000u / d : 0;
}

int FT_GetDivisor(uint32_t baud, uint16_t* divisor, uint16_t* index, uint32_t* actual, uint16_t* errorPercent,
                  int* direction, int featureSet)
{
    if (!divisor || !index)
        return 0;
    const int r = FT_CalcDivisor(baud, divisor, index, featureSet);
    if (r < 0)
        return r;
    // Rounding up drops the fraction: without the feature, 28900 baud has f = 80, so divisor 103
    // becomes 104 and the rate 28846.
    if (r == 0)
        *divisor = uint16_t((*divisor & 0x3FFF) + 1);
    return judge(baud, FT_CalcBaudRate(*divisor, *index, featureSet), actual, errorPercent, direction);
}

int FT_CalcDivisorHi(uint32_t baud, uint16_t* divisor, uint16_t* index)
{
    *index = 2;
    if (baud == 0 || kHighClock / baud >= 16384)
        return -1;
    // The limits lie 3 percent either side of 12000000; the next pair does the same around
    // 8000000, which has divisor 1 to itself.
    if (baud >= 11640000 && baud <= 12360000) {
        *divisor = 0;
        return 1;
    }
    if (baud >= 7760000 && baud <= 8240000) {
        *divisor = 1;
        return 1;
    }
    return calcDivisor(kHighClock, baud, divisor, index, true);
}

uint32_t FT_CalcBaudRateHi(uint16_t divisor, uint16_t index)
{
    if (divisor == 0)
        return kHighClock;
    if (divisor == 1)
        return 8000000;
    // FT_CalcDivisorHi sets bit 1 on every result, so it says nothing about the fraction and is
    // masked out.
    const bool widened = (index & ~2u) != 0;
    const uint32_t d = uint32_t(divisor & 0x3FFF) * 100 + fractionHundredths(divisor, widened);
    return d ? 1200000000u / d : 0;
}

int FT_GetDivisorHi(uint32_t baud, uint16_t* divisor, uint16_t* index, uint32_t* actual, uint16_t* errorPercent,
                    int* direction)
{
    if (!divisor || !index)
        return 0;
    const int r = FT_CalcDivisorHi(baud, divisor, index);
    if (r < 0)
        return r;
    if (r == 0)
        *divisor = uint16_t((*divisor & 0x3FFF) + 1);
    return judge(baud, FT_CalcBaudRateHi(*divisor, *index), actual, errorPercent, direction);
}

} // namespace Ftd2xx
