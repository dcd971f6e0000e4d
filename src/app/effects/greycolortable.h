#pragma once

#include "zqcolor/zqcolor.h"

#include <array>
#include <bitset>

// The colours of the 256 greys a node can read from an effect's 8-bit
// phase picture, for the progress of the frame being rendered: each is
// worked out when first asked for, and all are dropped when the progress
// changes or the effect rebuilds what they come from.
class GreyColorTable
{
public:
    void clear() { m_ready.reset(); }

    template <typename Compute>
    const ZqColor& at(int grey, double progress, Compute compute)
    {
        if (progress != m_progress) {
            m_progress = progress;
            m_ready.reset();
        }
        if (!m_ready.test(size_t(grey))) {
            m_colors[size_t(grey)] = compute(grey / 255.0);
            m_ready.set(size_t(grey));
        }
        return m_colors[size_t(grey)];
    }

private:
    double m_progress = -1.0;
    std::array<ZqColor, 256> m_colors;
    std::bitset<256> m_ready;
};
