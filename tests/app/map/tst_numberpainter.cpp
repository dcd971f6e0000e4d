/*
 * Checks the size, pixels and caching of the number images made by NumberPainter. A test calls
 * setParams with a font, a reference size, a pixel size and a pen width, then reads images from
 * renderNumber. Expected sizes come from single-digit images or from outlines measured by
 * glyphBox, and comparing the returned pointers tells a reused image from a new one.
 */
#include "map/numberpainter.h"

#include "support/testmain.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>

#include <limits>

// Outlined number images composed from cached glyphs.
class TestNumberPainter : public QObject
{
    Q_OBJECT
private slots:
    void numbersAreGlyphsSideBySide();
    void negativeNumbersBeginWithTheMinus();
    void padFollowsPenAndSizes_data();
    void padFollowsPenAndSizes();
    void oneKeyPerWholePixelSize();
    void sameSizesKeepTheFirstFont();

private:
    // The image of n, copied: the painter's own images are compared by pointer elsewhere.
    static QImage number(NumberPainter& p, int n) { return *p.renderNumber(n); }
    static QImage part(const QImage& image, int x, int width)
    {
        return image.copy(x, 0, width, image.height());
    }
    // Measures the bare outline of one character in the painter's own label font, without pen or
    // padding. Tests add the expected pad to it, so they hold for whatever default font the
    // platform supplies.
    static QRectF glyphBox(QChar c, double pixelSize)
    {
        QPainterPath path;
        path.addText(QPointF(0, 0), NumberPainter::labelFont(QFont(), pixelSize), QString(c));
        return path.boundingRect();
    }
};

void TestNumberPainter::numbersAreGlyphsSideBySide()
{
    NumberPainter p;
    p.setParams(QFont(), 15, 15, 1);
    const QImage five = number(p, 5);
    const QImage one = number(p, 1);
    const QImage two = number(p, 2);
    const QImage n = number(p, 512);
    QCOMPARE(n.width(), five.width() + one.width() + two.width());
    QCOMPARE(n.height(), std::max({five.height(), one.height(), two.height()}));
    QCOMPARE(n.format(), QImage::Format_ARGB32_Premultiplied);
    // Each glyph at the top, edge to edge.
    QCOMPARE(n.copy(0, 0, five.width(), five.height()), five);
    QCOMPARE(n.copy(five.width(), 0, one.width(), one.height()), one);
    QCOMPARE(n.copy(five.width() + one.width(), 0, two.width(), two.height()), two);
    // White glyphs with a black outline on a transparent ground.
    QVERIFY(five.pixelColor(0, 0).alpha() == 0);
    // The thresholds skip half-transparent edge pixels; one nearly opaque light pixel and one dark
    // one are enough.
    bool white = false, black = false;
    for (int y = 0; y < five.height(); ++y) {
        for (int x = 0; x < five.width(); ++x) {
            const QColor c = five.pixelColor(x, y);
            white |= c.alpha() > 200 && c.red() > 200;
            black |= c.alpha() > 200 && c.red() < 60;
        }
    }
    QVERIFY(white && black);
    // A number is composed once per size.
    QCOMPARE(p.renderNumber(512), p.renderNumber(512));
}

// The last check is about negation: the magnitude of the smallest int does not fit in an int, so
// it cannot be had by plain int negation.
void TestNumberPainter::negativeNumbersBeginWithTheMinus()
{
    NumberPainter p;
    p.setParams(QFont(), 15, 15, 1);
    const QImage seven = number(p, 7);
    const QImage minusSeven = number(p, -7);
    const QImage minusOne = number(p, -1);
    // The width of the minus is found as the difference from plain 7, and must come out the same
    // with 1.
    const int minus = minusSeven.width() - seven.width();
    QVERIFY(minus > 0);
    QCOMPARE(minusOne.width() - number(p, 1).width(), minus);
    QCOMPARE(part(minusSeven, minus, seven.width()).copy(0, 0, seven.width(), seven.height()), seven);
    QCOMPARE(part(minusSeven, 0, minus), part(minusOne, 0, minus));
    // The smallest int has a magnitude too.
    QVERIFY(p.renderNumber(std::numeric_limits<int>::min())->width() > minus * 2);
}

void TestNumberPainter::padFollowsPenAndSizes_data()
{
    QTest::addColumn<double>("reference");
    QTest::addColumn<double>("pixelSize");
    QTest::addColumn<double>("pen");
    QTest::addColumn<int>("pad");

    // The rows fit 4 * pen * pixelSize / reference, cut to a whole number: 4 * 1 * 30 / 15 = 8,
    // and 4 * 0.5 * 12 / 15 = 1.6 gives 1. A reference of 0 gives no pad instead of a division by
    // zero.
    QTest::newRow("15, 15, pen 1") << 15.0 << 15.0 << 1.0 << 4;
    QTest::newRow("15, 30, pen 1") << 15.0 << 30.0 << 1.0 << 8;
    QTest::newRow("15, 12, pen 0.5") << 15.0 << 12.0 << 0.5 << 1;
    QTest::newRow("reference 0") << 0.0 << 15.0 << 1.0 << 0;
}

void TestNumberPainter::padFollowsPenAndSizes()
{
    QFETCH(double, reference);
    QFETCH(double, pixelSize);
    QFETCH(double, pen);
    QFETCH(int, pad);

    NumberPainter p;
    p.setParams(QFont(), reference, pixelSize, pen);
    for (int digit : {0, 8}) {
        const QRectF box = glyphBox(QChar('0' + digit), pixelSize);
        const QImage image = number(p, digit);
        QCOMPARE(image.width(), qRound(box.width()) + pad);
        QCOMPARE(image.height(), qRound(box.height()) + pad);
    }
}

void TestNumberPainter::oneKeyPerWholePixelSize()
{
    NumberPainter p;
    p.setParams(QFont(), 15, 12.2, 1);
    QImage* made = p.renderNumber(42);
    const int sevenWidth = p.renderNumber(7)->width();
    // 12.9 shares the key 12, so a thicker pen makes no new glyphs either.
    p.setParams(QFont(), 15, 12.9, 3);
    QCOMPARE(p.renderNumber(42), made);
    // 9 was not rendered before the second setParams, yet it comes out at size 12 with the first
    // pen: 4 * 1 * 12 / 15 = 3.2, cut to 3. Pen 3 would have given 9.
    QCOMPARE(p.renderNumber(9)->width(), qRound(glyphBox('9', 12).width()) + 3); // the pad of pen 1
    QCOMPARE(p.renderNumber(7)->width(), sevenWidth);
    // A new key renders its own.
    p.setParams(QFont(), 15, 13, 3);
    QVERIFY(p.renderNumber(42) != made);
    QVERIFY(p.renderNumber(7)->width() > sevenWidth);
}

void TestNumberPainter::sameSizesKeepTheFirstFont()
{
    NumberPainter first;
    first.setParams(QFont(), 15, 15, 1);
    QImage* eight = first.renderNumber(8);

    QFont other(QStringLiteral("Courier"));
    other.setItalic(true);
    other.setPixelSize(40);
    first.setParams(other, 15, 15, 1);
    QCOMPARE(first.renderNumber(8), eight);

    NumberPainter fresh;
    fresh.setParams(QFont(), 15, 15, 1);
    // 9 and 6 are first rendered after the italic font was passed in, so equality with a fresh
    // painter shows that the font itself was ignored, not just that an old image was reused.
    QCOMPARE(number(first, 96), number(fresh, 96));
}

LP_TEST_MAIN(TestNumberPainter)
#include "tst_numberpainter.moc"
