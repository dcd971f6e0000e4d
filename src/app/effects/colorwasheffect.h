#pragma once

#include "effects/washeffect.h"

// The plain wash; the factory also makes cross fades from it.
class ColorWashEffect : public WashEffect
{
    Q_OBJECT
public:
    ColorWashEffect(QObject* parent, IPanAndScale* panAndScale);
};
