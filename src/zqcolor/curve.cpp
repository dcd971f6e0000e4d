/*
 * Expands 256 base points into the 16-bit and 8-bit lookup tables of a curve, once per curve, and
 * frees them with it.
 */
#include "curve.h"

#include <QtGlobal>

Curve::~Curve()
{
    delete[] m_lut8;
    delete[] m_lut16;
}

void Curve::buildTables(const unsigned short* base)
{
    if (m_lut16)
        return;
    m_lut16 = new unsigned short[65536];
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j) {
            // Each step is split into 256 parts: between 0 and 16, j = 128 gives 8. The last point
            // has no successor and stays flat.
            m_lut16[256 * i + j] = i == 255
                ? base[i]
                : static_cast<unsigned short>((base[i + 1] - base[i]) * (j * 0.00390625) + base[i]);
        }
    }
    m_lut8 = new unsigned char[256];
    for (int i = 0; i < 256; ++i) {
        int high = base[i] >> 8;
        // Rounds to the nearest high byte: 0x12A0 gives 0x13, while 0xFF80 stays 0xFF instead of
        // wrapping to 0.
        if ((base[i] & 0x80) && high < 255)
            ++high;
        m_lut8[i] = static_cast<unsigned char>(high);
    }
}
