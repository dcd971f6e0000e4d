#include "effects/textstrip.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>

void TextStrip::setText(const QString& text, const QFont& font)
{
    m_text = text;
    m_font = font;
    m_starts.clear();
    m_x.clear();
    m_blank = true;
    const QFontMetricsF metrics(font);
    // Ink reaches at most about a glyph's height past its box, even in
    // slanted or swashed faces.
    m_overhang = metrics.height();
    QHash<char32_t, double> advances;
    m_starts.reserve(size_t(text.size()) + 1);
    m_x.reserve(size_t(text.size()) + 1);
    double x = 0.0;
    for (int i = 0; i < text.size();) {
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                               ? 2
                               : 1;
        const char32_t code = length == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        auto found = advances.constFind(code);
        if (found == advances.constEnd())
            found = advances.insert(code, metrics.horizontalAdvance(text.mid(i, length)));
        m_starts.push_back(i);
        m_x.push_back(x);
        x += *found;
        if (m_blank && !QChar::isSpace(code))
            m_blank = false;
        i += length;
    }
    m_starts.push_back(int(text.size()));
    m_x.push_back(x);
}

void TextStrip::draw(QPainter& painter, const QPointF& origin, double left, double right) const
{
    if (m_x.size() < 2 || !(right > left))
        return;
    const size_t count = m_x.size() - 1;
    // The first character whose ink may reach left, and the first past right.
    const auto begin = std::upper_bound(m_x.begin(), m_x.begin() + long(count), left - m_overhang);
    size_t first = size_t(begin - m_x.begin());
    first = first > 0 ? first - 1 : 0;
    const auto end = std::lower_bound(m_x.begin() + long(first), m_x.begin() + long(count), right + m_overhang);
    const size_t last = size_t(end - m_x.begin());
    for (size_t i = first; i < last; ++i) {
        const QString character = m_text.mid(m_starts[i], m_starts[i + 1] - m_starts[i]);
        painter.drawText(QPointF(origin.x() + m_x[i], origin.y()), character);
    }
}
