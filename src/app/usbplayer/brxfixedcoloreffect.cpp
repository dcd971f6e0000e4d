/*
 * Keeps one colour reference and converts it to and from the player's hue, saturation and
 * intensity. The getters compute the player's numbers from the reference on each call. The setters
 * only park their values, and setColorFromHSV turns them into a colour once the third has arrived,
 * in whatever order they came.
 */
#include "brxfixedcoloreffect.h"

#include "brxeffectranges.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QColor>

namespace {
const int HUE_STEPS = BrxEffectRanges::MaxHue;
const int LEVEL_STEPS = BrxEffectRanges::MaxLevel;

// Hue in degrees (negative without hue), saturation and value as fractions.
void hsvOf(const QString& reference, double& hue, double& saturation, double& value)
{
    const ZqColor color = ZqColorLibrary::Instance()->get(reference);
    double h = 0.0;
    color.getHsvF(&h, &saturation, &value);
    // Greys have no hue; -1 marks that for getHue, which sends 0.
    hue = h < 0.0 ? -1.0 : color.hue8();
}

// Expects a fraction that is not negative; 1.0 gives 65535, and rounding errors above it are held
// there.
unsigned int level16(float fraction)
{
    return fraction > 1.0f ? 65535u : static_cast<unsigned int>(fraction * 65535.0f);
}
} // namespace

BrxFixedColorEffect::BrxFixedColorEffect(QObject* parent)
    : BrxEffect(parent, FixedColor)
{
}

QStringList BrxFixedColorEffect::uiOnlyProperties() const
{
    // objectName is sent: the player names the effect by it.
    return {QStringLiteral("color")};
}

// Leaving these out of files and copies keeps the colour reference intact, as setting all three
// would overwrite it.
QStringList BrxFixedColorEffect::hiddenProperties() const
{
    return {QStringLiteral("hue"), QStringLiteral("saturation"), QStringLiteral("intensity")};
}

QStringList BrxFixedColorEffect::getAllColors() const
{
    return {m_color};
}

int BrxFixedColorEffect::getHue() const
{
    double hue = 0.0, saturation = 0.0, value = 0.0;
    hsvOf(m_color, hue, saturation, value);
    // Adding 0.5 rounds to the nearest step: 120 degrees is 511.67 steps and becomes 512, which
    // setColorFromHSV turns back into 120.
    return hue < 0.0 ? 0 : int(hue * HUE_STEPS / 360.0 + 0.5);
}

int BrxFixedColorEffect::getSaturation() const
{
    double hue = 0.0, saturation = 0.0, value = 0.0;
    hsvOf(m_color, hue, saturation, value);
    return int(saturation * LEVEL_STEPS + 0.5);
}

int BrxFixedColorEffect::getIntensity() const
{
    double hue = 0.0, saturation = 0.0, value = 0.0;
    hsvOf(m_color, hue, saturation, value);
    return int(value * LEVEL_STEPS + 0.5);
}

// Clamps rather than refuses, here and in the next two setters: a refused value would leave its
// slot at -1 and the colour would never be completed.
void BrxFixedColorEffect::setHue(int hue)
{
    m_pendingHue = BrxEffectRanges::clamped(hue, 0, HUE_STEPS, parameterName(QStringLiteral("hue")));
    setColorFromHSV();
}

void BrxFixedColorEffect::setSaturation(int saturation)
{
    m_pendingSaturation = BrxEffectRanges::clamped(saturation, 0, LEVEL_STEPS, parameterName(QStringLiteral("saturation")));
    setColorFromHSV();
}

void BrxFixedColorEffect::setIntensity(int intensity)
{
    m_pendingIntensity = BrxEffectRanges::clamped(intensity, 0, LEVEL_STEPS, parameterName(QStringLiteral("intensity")));
    setColorFromHSV();
}

void BrxFixedColorEffect::setColor(const QString& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged(color);
    emit effectParamsChanged();
}

void BrxFixedColorEffect::setColorFromHSV()
{
    // -1 means not yet received; clamped values are at least 0, so no real value can be mistaken
    // for it.
    if (m_pendingHue == -1 || m_pendingSaturation == -1 || m_pendingIntensity == -1)
        return;
    const float h = float(m_pendingHue) / float(HUE_STEPS);
    const float s = float(m_pendingSaturation) / float(LEVEL_STEPS);
    const float v = float(m_pendingIntensity) / float(LEVEL_STEPS);
    // The top of the scale is the full turn: 1535 is red again, as 0 is.
    const int degrees = int(h * 360.0f + 0.5f) % 360;
    const ZqColor color = ZqColor::fromHsv16(degrees, level16(s), level16(v), 0xFFFF);
    // Emptying the slots makes the next read-back wait for three new values instead of mixing in
    // old ones.
    m_pendingHue = m_pendingSaturation = m_pendingIntensity = -1;
    // Written back quietly: the read-back that sets these is no user edit.
    m_color = color.getQColor().name();
}
