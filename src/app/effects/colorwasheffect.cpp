/*
 * Hands WashEffect its translated name and adds no code of its own.
 */
#include "effects/colorwasheffect.h"

ColorWashEffect::ColorWashEffect(QObject* parent, IPanAndScale* panAndScale)
    : WashEffect(parent, panAndScale, tr("Color Wash Effect"))
{
}
