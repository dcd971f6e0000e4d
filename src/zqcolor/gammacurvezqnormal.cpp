#include "gammacurvezqnormal.h"

#include <cmath>

GammaCurveZqNormal::GammaCurveZqNormal()
{
    createLut();
}

void GammaCurveZqNormal::createLut()
{
    unsigned short base[256];
    for (int i = 0; i < 256; ++i)
        base[i] = static_cast<unsigned short>(4 * std::floor((0.9412 * i * i + 16.936 * i) / 4 + 0.5));
    base[253] = 64528; // measured; the fit is a step off there
    buildTables(base);
}
