#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <vector>

class QPainter;

// A line of text shaped once as a whole, as the painter shapes it: joined
// scripts, kerning and right-to-left runs come out as in one drawText of
// the line. It keeps the glyphs and where they stand, so that any stretch
// of the line is drawn on its own with only the glyphs that may reach it,
// each where the whole line puts it: pieces drawn apart meet without a seam.
class TextStrip
{
public:
    // The paragraph direction the line is laid out in: the painter's own,
    // found from the text, so that the line reads as drawText draws it.
    static constexpr Qt::LayoutDirection kDirection = Qt::LayoutDirectionAuto;

    // Lays text out in font.
    void setText(const QString& text, const QFont& font);

    // Whether the line draws nothing (empty, or blanks only).
    bool isBlank() const { return m_blank; }
    // The line's width: the pen's travel from its start to its end.
    double advance() const { return m_advance; }
    const QFont& font() const { return m_font; }

    // Draws, with the current pen, the glyphs whose ink may fall between
    // left and right (line coordinates: 0 is where the pen starts), the
    // line's origin at origin on the baseline.
    void draw(QPainter& painter, const QPointF& origin, double left, double right) const;

private:
    // The glyphs of one font, a stretch of the glyph lists.
    struct Run
    {
        QRawFont font;
        int begin = 0;
        int end = 0;
    };

    QFont m_font;
    std::vector<Run> m_runs;
    // Every glyph from the left to the right, its pen position from the
    // line's origin on the baseline.
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
    // The largest pen position up to each glyph and the smallest from it
    // on: marks and kerning may step back a little, so these, not the
    // positions, are in order to be searched.
    std::vector<double> m_mostUpTo;
    std::vector<double> m_leastFrom;
    // How far a glyph's ink may reach from its pen position, either side.
    double m_reach = 0.0;
    double m_advance = 0.0;
    bool m_blank = true;
};
