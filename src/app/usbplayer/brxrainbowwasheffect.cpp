#include "brxrainbowwasheffect.h"

#include "brxeffectranges.h"

BrxRainbowWashEffect::BrxRainbowWashEffect(QObject* parent)
    : BrxColorWashEffect(parent, RainbowWash)
{
}

void BrxRainbowWashEffect::setWidth(int width)
{
    if (!BrxEffectRanges::widthOk(width) || width == m_width)
        return;
    m_width = width;
    emit widthChanged();
    emit effectParamsChanged();
}
