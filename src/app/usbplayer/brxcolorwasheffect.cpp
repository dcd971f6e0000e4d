/*
 * Keeps the colour wash's settings and announces their changes. A new duration, saturation or
 * intensity first passes the range check, and a refused one leaves the old value without a signal.
 * The direction is a single bool with two faces: reverseEffect for the user interface and a
 * forward/reverse string for the player, both ending in setReverseEffect().
 */
#include "brxcolorwasheffect.h"

#include "brxeffectranges.h"

BrxColorWashEffect::BrxColorWashEffect(QObject* parent)
    : BrxColorWashEffect(parent, ColorWash)
{
}

BrxColorWashEffect::BrxColorWashEffect(QObject* parent, BrxEffectType type)
    : BrxEffect(parent, type)
{
}

QStringList BrxColorWashEffect::uiOnlyProperties() const
{
    return {QStringLiteral("reverseEffect"), QStringLiteral("objectName")};
}

QStringList BrxColorWashEffect::hiddenProperties() const
{
    return {QStringLiteral("direction")};
}

QString BrxColorWashEffect::getDirection() const
{
    return m_reverse ? QStringLiteral("reverse") : QStringLiteral("forward");
}

void BrxColorWashEffect::setDuration(int seconds)
{
    // An unchanged value returns before the range check, so setting it back from a slot of
    // durationChanged cannot loop.
    if (seconds == m_duration
        || !BrxEffectRanges::taken(seconds, BrxEffectRanges::MinDuration, BrxEffectRanges::MaxDuration,
                                   parameterName(QStringLiteral("duration"))))
        return;
    m_duration = seconds;
    emit durationChanged(seconds);
    emit effectParamsChanged();
}

void BrxColorWashEffect::setReverseEffect(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    emit reverseEffectChanged(reverse);
    emit effectParamsChanged();
}

void BrxColorWashEffect::setSaturation(int saturation)
{
    if (!BrxEffectRanges::taken(saturation, 0, BrxEffectRanges::MaxLevel, parameterName(QStringLiteral("saturation"))))
        return;
    m_saturation = saturation;
    emit saturationChanged(saturation);
}

void BrxColorWashEffect::setIntensity(int intensity)
{
    if (!BrxEffectRanges::taken(intensity, 0, BrxEffectRanges::MaxLevel, parameterName(QStringLiteral("intensity"))))
        return;
    m_intensity = intensity;
    emit intensityChanged(intensity);
}

void BrxColorWashEffect::setDirection(const QString& direction)
{
    // Only the exact word "forward" means forward; any other string, an empty or upper-case one
    // included, sets reverse.
    setReverseEffect(direction != QLatin1String("forward"));
}
