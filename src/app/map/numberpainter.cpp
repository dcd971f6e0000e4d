/*
 * Keeps two caches keyed by whole pixel size: glyph images for the minus sign and the digits, and
 * finished numbers joined from them. setParams selects the size and has its glyphs made;
 * renderNumber then looks a number up or composes it once. Finished numbers live as long as the
 * painter, so returned pointers stay valid until then.
 */
#include "numberpainter.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>

NumberPainter::NumberPainter() = default;

NumberPainter::~NumberPainter()
{
    for (auto& digits : m_digitImages)
        qDeleteAll(digits);
    for (auto& numbers : m_numberImages)
        qDeleteAll(numbers);
}

void NumberPainter::setParams(const QFont& font, double referenceSize, double pixelSize, double penWidth)
{
    if (referenceSize == m_referenceSize && pixelSize == m_pixelSize && penWidth == m_penWidth)
        return;
    m_digitFont = labelFont(font, pixelSize);
    m_referenceSize = referenceSize;
    m_pixelSize = pixelSize;
    m_penWidth = penWidth;
    reloadNumbers();
}

QFont NumberPainter::labelFont(const QFont& font, double pixelSize)
{
    QFont label = font;
    // A font of no pixels is refused by Qt; the smallest it takes is 1.
    label.setPixelSize(qMax(1, int(pixelSize)));
    label.setFamily(QStringLiteral("Verdana"));
    label.setWeight(QFont::Bold);
    return label;
}

void NumberPainter::reloadNumbers()
{
    // Sizes are cut to whole pixels, so 12.2 and 12.9 share one set of images.
    const int key = int(m_pixelSize);
    // Once numbers of a size exist, its glyphs stay as first made.
    if (!m_numberImages.value(key).isEmpty())
        return;
    // Room for the outline, scaled with the text: pen 1, size 20 and reference 10 give 8. Half of
    // it goes above the glyph; a zero reference gives none.
    const int pad = m_referenceSize != 0.0 ? int(m_penWidth * 4.0 * m_pixelSize / m_referenceSize) : 0;
    const QString characters = QStringLiteral("-0123456789");
    for (const QChar c : characters) {
        QPainterPath path;
        path.addText(QPointF(0, 0), m_digitFont, QString(c));
        const QRectF box = path.boundingRect();
        QImage* image = new QImage(qRound(box.width()) + pad, qRound(box.height()) + pad,
                                   QImage::Format_ARGB32_Premultiplied);
        image->fill(0);
        if (!image->isNull()) {
            QPainter painter(image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QBrush(Qt::black), m_penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.setBrush(Qt::white);
            painter.translate(0, pad / 2 + box.height());
            painter.drawPath(path);
        }
        // The size may have glyphs from an earlier pen width but no number yet; the old image is
        // freed before it is replaced.
        delete m_digitImages[key].value(c, nullptr);
        m_digitImages[key].insert(c, image);
    }
}

QImage* NumberPainter::renderNumber(int n)
{
    const int key = int(m_pixelSize);
    // Creates an empty map for a new size, so reloadNumbers has to test for emptiness, not for
    // presence.
    QMap<int, QImage*>& numbers = m_numberImages[key];
    if (QImage* cached = numbers.value(n, nullptr))
        return cached;
    if (m_digitImages.value(key).isEmpty())
        reloadNumbers();

    const QMap<QChar, QImage*>& digits = m_digitImages[key];
    QList<QImage*> glyphs;
    int width = 0;
    int height = 0;
    auto take = [&](QChar c) {
        QImage* glyph = digits.value(c, nullptr);
        glyphs.prepend(glyph);
        width += glyph->width();
        height = qMax(height, glyph->height());
    };
    // Widened so that the smallest int has a magnitude too.
    long long v = std::llabs(static_cast<long long>(n));
    // Digits come off the right end and are prepended: 305 yields 5, 0, 3 and reads 305. Testing
    // after the digit is taken gives zero its one glyph.
    for (;;) {
        take(QChar(char('0' + int(v % 10))));
        if (v <= 9)
            break;
        v /= 10;
    }
    if (n < 0)
        take(QLatin1Char('-'));

    // At least one pixel each way, since QPainter cannot paint on a null image.
    QImage* image = new QImage(qMax(1, width), qMax(1, height), QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::transparent);
    QPainter painter(image);
    int x = 0;
    for (QImage* glyph : glyphs) {
        painter.drawImage(x, 0, *glyph);
        x += glyph->width();
    }
    painter.end();
    numbers.insert(n, image);
    return image;
}
