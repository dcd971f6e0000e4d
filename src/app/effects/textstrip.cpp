#include "effects/textstrip.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <limits>

void TextStrip::setText(const QString& text, const QFont& font)
{
    m_font = font;
    m_runs.clear();
    m_glyphs.clear();
    m_positions.clear();
    m_mostUpTo.clear();
    m_leastFrom.clear();
    m_advance = 0.0;
    m_blank = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
    const QFontMetricsF metrics(font);
    // Ink reaches at most about a glyph's height and its widest advance past
    // its pen position, even in slanted or swashed faces.
    m_reach = metrics.height() + metrics.maxWidth();
    if (m_blank)
        return;

    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(kDirection);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    // The glyphs shaped for the layout are the ones read back below.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    // A line separator ends a line even unwrapped; drawText runs on past it,
    // so the lines stand one after the other.
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0);
        line.setPosition(QPointF(m_advance, 0));
        m_advance += line.horizontalAdvance();
        lines.push_back(line);
    }
    layout.endLayout();

    m_glyphs.reserve(text.size());
    m_positions.reserve(text.size());
    for (const QTextLine& line : lines) {
        const double baseline = line.y() + line.ascent();
        const QList<QGlyphRun> glyphRuns = line.glyphRuns();
        for (const QGlyphRun& glyphRun : glyphRuns) {
            const QList<quint32> glyphs = glyphRun.glyphIndexes();
            const QList<QPointF> positions = glyphRun.positions();
            const qsizetype n = std::min(glyphs.size(), positions.size());
            if (n == 0)
                continue;
            Run run;
            run.font = glyphRun.rawFont();
            run.begin = int(m_glyphs.size());
            // A right-to-left run lists its glyphs from the right; kept from
            // the left, so that the positions are (nearly) in order.
            const bool fromTheRight = positions.first().x() > positions.at(n - 1).x();
            for (qsizetype k = 0; k < n; ++k) {
                const qsizetype i = fromTheRight ? n - 1 - k : k;
                m_glyphs.append(glyphs.at(i));
                m_positions.append(QPointF(positions.at(i).x(), positions.at(i).y() - baseline));
            }
            run.end = int(m_glyphs.size());
            m_runs.push_back(run);
        }
    }

    const size_t count = size_t(m_positions.size());
    m_mostUpTo.resize(count);
    m_leastFrom.resize(count);
    double most = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < count; ++i) {
        most = std::max(most, m_positions.at(qsizetype(i)).x());
        m_mostUpTo[i] = most;
    }
    double least = std::numeric_limits<double>::infinity();
    for (size_t i = count; i-- > 0;) {
        least = std::min(least, m_positions.at(qsizetype(i)).x());
        m_leastFrom[i] = least;
    }
}

void TextStrip::draw(QPainter& painter, const QPointF& origin, double left, double right) const
{
    if (m_runs.empty() || !(right > left))
        return;
    // Every glyph before first stands too far left to reach left, every one
    // from last on too far right to reach right.
    const size_t first =
        size_t(std::lower_bound(m_mostUpTo.begin(), m_mostUpTo.end(), left - m_reach) - m_mostUpTo.begin());
    const size_t last = size_t(std::lower_bound(m_leastFrom.begin() + long(first), m_leastFrom.end(), right + m_reach)
                               - m_leastFrom.begin());
    if (first >= last)
        return;
    auto run = std::upper_bound(m_runs.begin(), m_runs.end(), int(first),
                                [](int glyph, const Run& r) { return glyph < r.begin; });
    if (run != m_runs.begin())
        --run;
    for (; run != m_runs.end() && run->begin < int(last); ++run) {
        const int from = std::max(int(first), run->begin);
        const int to = std::min(int(last), run->end);
        if (from >= to)
            continue;
        QGlyphRun glyphs;
        glyphs.setRawFont(run->font);
        glyphs.setGlyphIndexes(m_glyphs.mid(from, to - from));
        glyphs.setPositions(m_positions.mid(from, to - from));
        painter.drawGlyphRun(origin, glyphs);
    }
}
