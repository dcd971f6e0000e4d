/*
 * Holds the fixed white's temperature, intensity and mode. The mode is stored in the table's form,
 * "0" or "1", and translated to and from the player's "rgb" and "wc" at the property boundary.
 */
#include "brxwhiteeffect.h"

#include "brxeffectranges.h"

BrxWhiteEffect::BrxWhiteEffect(QObject* parent)
    : BrxEffect(parent, FixedWhite)
{
}

QStringList BrxWhiteEffect::uiOnlyProperties() const
{
    return {QStringLiteral("objectName"), QStringLiteral("UImode")};
}

// Whatever is not "0" goes out as "wc".
QString BrxWhiteEffect::getMode() const
{
    return m_mode == QLatin1String("0") ? QStringLiteral("rgb") : QStringLiteral("wc");
}

void BrxWhiteEffect::setTemperature(int temperature)
{
    if (temperature == m_temperature)
        return;
    m_temperature = temperature;
    emit temperatureChanged();
    emit effectParamsChanged();
}

void BrxWhiteEffect::setIntensity(int intensity)
{
    if (intensity == m_intensity
        || !BrxEffectRanges::taken(intensity, 0, BrxEffectRanges::MaxLevel, parameterName(QStringLiteral("intensity"))))
        return;
    m_intensity = intensity;
    emit intensityChanged();
    emit effectParamsChanged();
}

// The reverse of getMode: only "rgb" gives "0", and other text gives "1".
void BrxWhiteEffect::setMode(const QString& mode)
{
    m_mode = mode == QLatin1String("rgb") ? QStringLiteral("0") : QStringLiteral("1");
}

void BrxWhiteEffect::setUIMode(const QString& mode)
{
    m_mode = mode;
}
