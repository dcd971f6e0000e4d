/*
 * Adds a checked width to the colour wash. An unchanged width returns before the range check, and
 * one such as 171 is warned about and leaves the old width in place.
 */
#include "brxrainbowwasheffect.h"

#include "brxeffectranges.h"

BrxRainbowWashEffect::BrxRainbowWashEffect(QObject* parent)
    : BrxColorWashEffect(parent, RainbowWash)
{
}

void BrxRainbowWashEffect::setWidth(int width)
{
    if (width == m_width
        || !BrxEffectRanges::taken(width, BrxEffectRanges::MinWidth, BrxEffectRanges::MaxWidth,
                                   parameterName(QStringLiteral("width"))))
        return;
    m_width = width;
    emit widthChanged();
    emit effectParamsChanged();
}
