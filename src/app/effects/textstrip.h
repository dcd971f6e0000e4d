#pragma once

#include <QFont>
#include <QString>

#include <vector>

class QPainter;
class QPointF;

// A line of text measured one character at a time, from a table of the
// font's advances rather than by shaping the whole line: a line of any
// length is measured in a moment, and any stretch of it is drawn on its own,
// each character where the measure puts it, so that pieces drawn apart meet
// without a seam.
class TextStrip
{
public:
    // Measures text in font.
    void setText(const QString& text, const QFont& font);

    // Whether the line draws nothing (empty, or blanks only).
    bool isBlank() const { return m_blank; }
    // The line's width: the sum of its characters' advances.
    double advance() const { return m_x.empty() ? 0.0 : m_x.back(); }
    const QFont& font() const { return m_font; }

    // Draws, with the current pen and brush, the characters whose ink may
    // fall between left and right (line coordinates: 0 is the left edge of
    // the first character), the line's origin at origin on the baseline.
    void draw(QPainter& painter, const QPointF& origin, double left, double right) const;

private:
    QString m_text;
    QFont m_font;
    // Where each character (a code point) begins in the text, and its left
    // edge on the line; both end with one entry past the last character.
    std::vector<int> m_starts;
    std::vector<double> m_x;
    // How far a glyph's ink may reach beyond its advance, either side.
    double m_overhang = 0.0;
    bool m_blank = true;
};
