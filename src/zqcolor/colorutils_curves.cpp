// Output curves, the inverses of the fixtures' onboard curves, and the dim ratios.
#include "colorutils.h"

#include "zqcolor/curve.h"
#include "zqcolor/curvefactory.h"

#include <cmath>

namespace {

// Channel value x for which a fixture's onboard curve a*x^2 + b*x + c gives the
// PWM value v. Constants are the single-precision values of the fit.
struct Inverse
{
    // The parts of the quadratic formula worked out beforehand: C is c, M is -4a, B is b squared,
    // K1 is -b and K2 is 2a. They depend on each other, so a new fit must replace them together.
    // Max is the largest channel value.
    float C, M, B, K1, K2, Max;
};

float invert(const Inverse& k, unsigned short v)
{
    // This is the discriminant b^2 - 4a(c - v). It turns negative where the fit never reaches v,
    // and the square root is then NaN.
    const float R = (k.C - float(v)) * k.M + k.B;
    const double s = std::sqrt(double(R));
    float x = float((s + double(k.K1)) / double(k.K2));
    // Written as a negated test so that NaN fails it as well: both roots are then rejected and the
    // result is 0.
    if (!(x > 0.0f)) {
        x = float((double(k.K1) - s) / double(k.K2));
        if (!(x > 0.0f))
            x = 0.0f;
    }
    // The fit can overshoot at the top: kNorm16 gives about 65543 for PWM 65535, which would not
    // fit the unsigned short the caller casts to.
    x = std::min(x, k.Max);
    return std::floor(x + 0.5f);
}

const Inverse kNorm8{-0.065865f, -3.764812f, 286.82813f, -16.936f, 1.882406f, 255.0f};
// The 16-bit sets are the 8-bit fits with x stretched by 257, so K1 shrinks by about 257 and K2 by
// about 257 squared, while C stays, as it is in PWM units. Change both widths together.
const Inverse kNorm16{-0.065865f, -5.7e-5f, 0.0043425467f, -0.065898f, 2.85e-5f, 65535.0f};
const Inverse kTungstenLow8{4.339f, -0.887316f, 1.004004f, 1.002f, 0.443658f, 255.0f};
const Inverse kTungstenHigh8{1573.0f, -5.24f, 6989.461f, 83.603f, 2.62f, 255.0f};
const Inverse kTungstenLow16{4.339f, -1.3436e-5f, 1.5209999e-5f, 0.0039f, 6.718e-6f, 65535.0f};
const Inverse kTungstenHigh16{1573.0f, -7.9316e-5f, 0.105822034f, 0.325303f, 3.9658e-5f, 65535.0f};

// Levels are meant to lie in 0..1; anything beyond is held at the nearest end.
double level(double v)
{
    // NaN fails both comparisons and so becomes 0, which keeps the later integer casts defined.
    return v > 1.0 ? 1.0 : (v >= 0.0 ? v : 0.0);
}

// std::lround for 0 <= x: halves away from zero. The difference from the
// whole part is exact for every double, so no rounding of its own creeps in,
// and it costs no library call per channel.
long roundHalfUp(double x)
{
    const long whole = long(x);
    // Adding 0.5 first would round the sum itself: the largest double below 0.5 would then come
    // out as 1 instead of 0.
    return x - double(whole) >= 0.5 ? whole + 1 : whole;
}

unsigned short toPWM(double v)
{
    // Rounds to the nearest step: 0.5 gives 32767.5 and so 32768. The clamp in level keeps the
    // result within 65535.
    return static_cast<unsigned short>(std::floor(level(v) * 65535.0 + 0.5));
}

void put16(unsigned char* out, unsigned short v)
{
    // High byte first, whatever the byte order of the machine: 0x1234 is sent as 0x12, 0x34.
    out[0] = static_cast<unsigned char>(v >> 8);
    out[1] = static_cast<unsigned char>(v & 0xFF);
}

} // namespace

unsigned char ColorUtils::pwm16ToMNormDLinearRes8(unsigned short pwm)
{
    // 257 is 65535 / 255, so full scale maps to full scale. PWM 128 still gives 0 and 129 is the
    // first to give 1.
    return static_cast<unsigned char>(std::floor(pwm / 257.0 + 0.5));
}

unsigned char ColorUtils::pwm16ToMNormDNormRes8(unsigned short pwm)
{
    return pwm == 0 ? 0 : static_cast<unsigned char>(invert(kNorm8, pwm));
}

unsigned short ColorUtils::pwm16ToMNormDNormRes16(unsigned short pwm)
{
    // Zero is handled apart because the fit gives about 1 there, and black has to stay black.
    return pwm == 0 ? 0 : static_cast<unsigned short>(invert(kNorm16, pwm));
}

unsigned char ColorUtils::pwm16ToMNormDTungstenRes8(unsigned short pwm)
{
    // The low fit has no real root for 1 to 3 and would turn them into 0, so these smallest values
    // pass straight through.
    if (pwm < 5)
        return static_cast<unsigned char>(pwm);
    // Two fits cover the range, since the high one has no real root at 239 and below. They meet at
    // the split: 321 gives 40.1 from the low fit and 322 gives 39.9 from the high one, both
    // rounded to 40.
    return static_cast<unsigned char>(invert(pwm <= 321 ? kTungstenLow8 : kTungstenHigh8, pwm));
}

unsigned short ColorUtils::pwm16ToMNormDTungstenRes16(unsigned short pwm)
{
    if (pwm < 5)
        return pwm;
    return static_cast<unsigned short>(invert(pwm <= 321 ? kTungstenLow16 : kTungstenHigh16, pwm));
}

void ColorUtils::pwmToMNormDLinearRes8(unsigned short* in, unsigned char* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = pwm16ToMNormDLinearRes8(in[i]);
}

void ColorUtils::pwmToMNormDLinearRes16(unsigned short* in, unsigned short* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = in[i];
}

void ColorUtils::pwmToMNormDNormRes8(unsigned short* in, unsigned char* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = pwm16ToMNormDNormRes8(in[i]);
}

void ColorUtils::pwmToMNormDNormRes16(unsigned short* in, unsigned short* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = pwm16ToMNormDNormRes16(in[i]);
}

void ColorUtils::pwmToMNormDTungstenRes8(unsigned short* in, unsigned char* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = pwm16ToMNormDTungstenRes8(in[i]);
}

void ColorUtils::pwmToMNormDTungstenRes16(unsigned short* in, unsigned short* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = pwm16ToMNormDTungstenRes16(in[i]);
}

void ColorUtils::nChannelFToPWM(double* levels, unsigned short* out, int count)
{
    for (int k = 0; k < count; ++k)
        out[k] = toPWM(levels[k]);
}

void ColorUtils::applyCurve(int count, int bytesPerChannel, double* levels, unsigned char* out,
                            int curveType, int mode)
{
    // In mode 3 any width other than 2 is written as single bytes; in the other modes a width
    // other than 1 or 2 writes nothing. Two-byte output needs room for 2 * count bytes.
    const bool wide = bytesPerChannel == 2;
    // Here curveType names the onboard curve to be undone; in other modes it selects a curve from
    // CurveFactory to be applied.
    if (mode == 3) {
        for (int k = 0; k < count; ++k) {
            // Goes through 16 bits even for byte output, because the inverses are steep near
            // black: level 0.005 is PWM 328, which the tungsten inverse turns into 40, while 8
            // bits would have left only 1.
            const unsigned short pwm = toPWM(levels[k]);
            switch (curveType) {
            case 0:
                if (wide)
                    put16(out + 2 * k, pwm);
                else
                    out[k] = pwm16ToMNormDLinearRes8(pwm);
                break;
            case 1:
                if (wide)
                    put16(out + 2 * k, pwm16ToMNormDNormRes16(pwm));
                else
                    out[k] = pwm16ToMNormDNormRes8(pwm);
                break;
            case 2:
                if (wide)
                    put16(out + 2 * k, pwm16ToMNormDTungstenRes16(pwm));
                else
                    out[k] = pwm16ToMNormDTungstenRes8(pwm);
                break;
            default:
                break; // no inverse known: the output keeps what it held
            }
        }
        return;
    }
    const Curve* curve = CurveFactory::Instance()->getCurve(curveType);
    // The assertion is compiled out of release builds, so curveType must be one the factory knows.
    Q_ASSERT_X(curve, "ColorUtils::applyCurve", "curve");
    if (wide) {
        for (int k = 0; k < count; ++k) {
            unsigned short v;
            // Takes the whole part, so 0.5 enters the curve as 32767, where toPWM would give
            // 32768.
            curve->applyCurve(static_cast<unsigned short>(level(levels[k]) * 65535.0), &v);
            put16(out + 2 * k, v);
        }
    } else if (bytesPerChannel == 1) {
        // For byte output the curve's input runs over 0..255 instead of 0..65535: 0.5 becomes
        // 127.5 and enters as 128.
        for (int k = 0; k < count; ++k)
            curve->applyCurve(static_cast<unsigned short>(roundHalfUp(level(levels[k]) * 255.0)), out + k);
    }
}

void ColorUtils::applyCurve16(int count, double* levels, unsigned short* out, int curveType, int mode)
{
    // Same choice as in applyCurve, but the results stay whole 16-bit words and are not split into
    // bytes. An unlisted curveType leaves out untouched.
    if (mode == 3) {
        for (int k = 0; k < count; ++k) {
            const unsigned short pwm = toPWM(levels[k]);
            switch (curveType) {
            case 0: out[k] = pwm; break;
            case 1: out[k] = pwm16ToMNormDNormRes16(pwm); break;
            case 2: out[k] = pwm16ToMNormDTungstenRes16(pwm); break;
            default: break;
            }
        }
        return;
    }
    const Curve* curve = CurveFactory::Instance()->getCurve(curveType);
    Q_ASSERT_X(curve, "ColorUtils::applyCurve16", "curve");
    for (int k = 0; k < count; ++k)
        curve->applyCurve(static_cast<unsigned short>(level(levels[k]) * 65535.0), out + k);
}

void ColorUtils::convertYxyToNChannelAndApplyCurve(double* Yxy, unsigned short* out,
                                                   ChannelConfiguration config,
                                                   HuelockProfileID profile, int curveType,
                                                   bool clipToGamut, int variant)
{
    const int n = configChannelCount(config);
    // Sized for the largest configuration and zeroed, so a channel the conversion leaves unset
    // stays dark.
    double levels[MaxChannels] = {};
    convertYxyToNChannel(Yxy, levels, config, profile, clipToGamut, variant);
    // Mode 3 is fixed here, so curveType is the fixture's onboard curve. With n at 0 nothing is
    // written.
    applyCurve16(n, levels, out, curveType, 3);
}

float ColorUtils::quadraticSolver(float a, float b, float c, float value, float maximum)
{
    // Solves a*x^2 + b*x + c = value, so a must not be 0. With a = 1, b = c = 0 and value 9 the
    // radicand is 36 and x is 3. Without a real or positive root the result is 0.
    const float radicand = -4.0f * a * (c - value) + b * b;
    const double s = std::sqrt(double(radicand));
    double x = (-b + s) / (a + a);
    if (!(x > 0.0)) {
        x = (-b - s) / (a + a);
        if (!(x > 0.0))
            x = 0.0;
    }
    return float(std::floor(std::min(double(maximum), x) + 0.5));
}

unsigned char ColorUtils::lut16BitToBit(unsigned short value)
{
    const double s = std::sqrt(value * 3.7648 + 286.861969);
    double x = (s - 16.937) / 1.8824;
    if (!(x > 0.0)) {
        x = (-16.937 - s) / 1.8824;
        if (!(x > 0.0))
            x = 0.0;
    }
    // Drops the fraction, unlike pwm16ToMNormDNormRes8: 32768 works out at 177.8, giving 177 here
    // and 178 there.
    return x > 255.0 ? 255 : static_cast<unsigned char>(x);
}

double ColorUtils::dmx16ToSquareLawDimRatio(unsigned short value)
{
    const double b = value;
    float r = float(1.674e-18 * std::pow(b, 4) - 2.11838e-13 * std::pow(b, 3) + 1.4257e-5 * b * b
                    + 0.065828 * b - 4.8488e-5);
    // The constant term makes the polynomial slightly negative at 0.
    if (r < 0.0f)
        r = 0.0f;
    // The fit ends near 65516.8 for input 65535, so dividing by 65516 and capping at 1.0 lets full
    // input reach full output.
    return r > 65516.0f ? 1.0 : double(r) / 65516.0;
}

double ColorUtils::dmx16ToTungstenDimRatio(unsigned short value)
{
    const double b = value;
    float r = float(3.7684e-29 * std::pow(b, 7) - 9.555e-24 * std::pow(b, 6) + 1.045e-18 * std::pow(b, 5)
                    - 6.1689e-14 * std::pow(b, 4) + 2.031e-9 * std::pow(b, 3) - 1.6217e-5 * b * b
                    - 9.38789e-10 * b - 4.64192e-16);
    // The fit dips below zero near the bottom, about -14 at input 1000, so small inputs give a
    // ratio of 0.
    if (r < 0.0f)
        r = 0.0f;
    return r > 65535.0f ? 1.0 : double(r) / 65535.0;
}
