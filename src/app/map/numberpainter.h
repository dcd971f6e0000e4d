#pragma once

#include <QChar>
#include <QFont>
#include <QMap>

class QImage;

// Images of outlined numbers for the map: white digits with a black outline on
// a transparent background. Glyphs are rendered once per text size and each
// number composed once per size, so painting node addresses is a lookup.
class NumberPainter
{
public:
    NumberPainter();
    ~NumberPainter();
    NumberPainter(const NumberPainter&) = delete;
    NumberPainter& operator=(const NumberPainter&) = delete;

    void setParams(const QFont& font, double referenceSize, double pixelSize, double penWidth);
    // The bold Verdana of the map's labels, at pixelSize (truncated).
    static QFont labelFont(const QFont& font, double pixelSize);
    // Owned by the painter; setParams must have been called for the size wanted.
    QImage* renderNumber(int n);

private:
    void reloadNumbers();

    QMap<int, QMap<QChar, QImage*>> m_digitImages;
    QMap<int, QMap<int, QImage*>> m_numberImages;
    double m_referenceSize = 0.0;
    double m_pixelSize = 0.0;
    double m_penWidth = 0.0;
    QFont m_digitFont;
};
