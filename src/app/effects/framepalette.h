#pragma once

#include "effects/colorlistwithbgeffect.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QList>

// The library colours of a palette effect's palette and background, read
// once for all the nodes of a frame: again at another frame and after any
// change the effect reports, never per node.
class FramePalette
{
public:
    void invalidate() { m_valid = false; }

    void refresh(const ColorListWithBGEffect& effect, qint64 frame)
    {
        if (m_valid && frame == m_frame)
            return;
        ZqColorLibrary* lib = ZqColorLibrary::Instance();
        m_colors.clear();
        for (const QString& c : effect.getColors())
            m_colors.append(lib->get(c));
        m_background = lib->get(effect.getBackgroundColor());
        m_missing = lib->get(QStringLiteral("#00000000"));
        m_valid = true;
        m_frame = frame;
        ++m_generation;
    }

    int count() const { return int(m_colors.size()); }
    // Palette colour i; a colour the palette no longer has is transparent black.
    const ZqColor& color(int i) const { return i >= 0 && i < m_colors.size() ? m_colors.at(i) : m_missing; }
    const ZqColor& background() const { return m_background; }
    // Changes with every refresh, for values worked out from the colours.
    quint64 generation() const { return m_generation; }

private:
    bool m_valid = false;
    qint64 m_frame = 0;
    quint64 m_generation = 0;
    QList<ZqColor> m_colors;
    ZqColor m_background;
    ZqColor m_missing;
};
