/*
 * Stores the random colour effect's parameters and lets each setter check its range before
 * anything changes or a signal goes out. The fade switch is one bool with two faces: UIfade for
 * editing and saving, and fade as the player's "enable" or "disable".
 */
#include "brxrandomcoloreffect.h"

#include "brxeffectranges.h"

BrxRandomColorEffect::BrxRandomColorEffect(QObject* parent)
    : BrxEffect(parent, RandomColor)
{
}

QStringList BrxRandomColorEffect::uiOnlyProperties() const
{
    return {QStringLiteral("objectName"), QStringLiteral("UIfade")};
}

// Files and copies carry UIfade instead, which holds the same state.
QStringList BrxRandomColorEffect::hiddenProperties() const
{
    return {QStringLiteral("fade")};
}

QString BrxRandomColorEffect::getFade() const
{
    return m_fade ? QStringLiteral("enable") : QStringLiteral("disable");
}

void BrxRandomColorEffect::setDuration(int seconds)
{
    // Testing for an unchanged value first avoids needless signals; 0 or 86401 is refused with a
    // warning.
    if (seconds == m_duration
        || !BrxEffectRanges::taken(seconds, BrxEffectRanges::MinDuration, BrxEffectRanges::MaxDuration,
                                   parameterName(QStringLiteral("duration"))))
        return;
    m_duration = seconds;
    emit durationChanged(seconds);
    emit effectParamsChanged();
}

// Only the exact text "enable" switches fading on; other text switches it off. Going through
// setUIfade keeps the signals in one place.
void BrxRandomColorEffect::setFade(const QString& fade)
{
    setUIfade(fade == QLatin1String("enable"));
}

void BrxRandomColorEffect::setUIfade(bool fade)
{
    if (fade == m_fade)
        return;
    m_fade = fade;
    emit fadeChanged(fade);
    emit effectParamsChanged();
}

void BrxRandomColorEffect::setSaturation(int saturation)
{
    if (!BrxEffectRanges::taken(saturation, 0, BrxEffectRanges::MaxLevel, parameterName(QStringLiteral("saturation"))))
        return;
    m_saturation = saturation;
    emit saturationChanged(saturation);
}

void BrxRandomColorEffect::setIntensity(int intensity)
{
    if (!BrxEffectRanges::taken(intensity, 0, BrxEffectRanges::MaxLevel, parameterName(QStringLiteral("intensity"))))
        return;
    m_intensity = intensity;
    emit intensityChanged(intensity);
}
