#include "os3controller.h"

#include "zqcolor/zqcolor.h"

#include <cmath>

namespace {
// One sixth of the turn exactly as the players' own arithmetic has it.
constexpr double kSixth = 0.16666666666666666;

engine_hsb encode(int hueDegrees, double hueF, double saturationF, double valueF)
{
    engine_hsb hsb;
    const int sector = ((hueDegrees + 30) / 60) % 6;
    hsb.sector = qint16(sector);
    hsb.fraction = qint16(std::trunc((hueF - sector * kSixth) / kSixth * 255.0));
    hsb.saturation = qint16(std::trunc(saturationF * 100.0));
    hsb.brightness = qint16(std::trunc(valueF * 100.0));
    return hsb;
}
} // namespace

engine_hsb Os3Controller::color2Hsb(const QColor& color)
{
    int h = 0;
    int s = 0;
    int v = 0;
    color.getHsv(&h, &s, &v);
    float hF = 0;
    float sF = 0;
    float vF = 0;
    color.getHsvF(&hF, &sF, &vF);
    return encode(h, double(hF), double(sF), double(vF));
}

engine_hsb Os3Controller::color2Hsb(const ZqColor& color)
{
    double hF = 0;
    double sF = 0;
    double vF = 0;
    color.getHsvF(&hF, &sF, &vF);
    return encode(color.hue16(), hF, sF, vF);
}

QColor Os3Controller::hsb2Color(const engine_hsb& hsb)
{
    const double hue = hsb.fraction / 255.0 * kSixth + hsb.sector * kSixth;
    return QColor::fromHsvF(float(hue), float(hsb.saturation / 100.0), float(hsb.brightness / 100.0), 1.0f);
}

unsigned int Os3Controller::maxNumShows()
{
    return 256;
}
