#include "curve.h"

#include <QtGlobal>

Curve::~Curve()
{
    delete[] m_lut8;
    delete[] m_lut16;
}

void Curve::applyCurve(int index, unsigned char* out) const
{
    Q_CHECK_PTR(out);
    if (m_lut8)
        *out = m_lut8[qBound(0, index, 255)];
    else
        *out = static_cast<unsigned char>(index);
}

void Curve::applyCurve(int index, unsigned short* out) const
{
    Q_CHECK_PTR(out);
    if (m_lut16)
        *out = m_lut16[qBound(0, index, 65535)];
    else
        *out = static_cast<unsigned short>(index);
}

void Curve::buildTables(const unsigned short* base)
{
    if (m_lut16)
        return;
    m_lut16 = new unsigned short[65536];
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j) {
            m_lut16[256 * i + j] = i == 255
                ? base[i]
                : static_cast<unsigned short>((base[i + 1] - base[i]) * (j * 0.00390625) + base[i]);
        }
    }
    m_lut8 = new unsigned char[256];
    for (int i = 0; i < 256; ++i) {
        int high = base[i] >> 8;
        if ((base[i] & 0x80) && high < 255)
            ++high;
        m_lut8[i] = static_cast<unsigned char>(high);
    }
}
