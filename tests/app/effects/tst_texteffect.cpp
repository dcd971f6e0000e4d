#include "support/placeeffect.h"
#include "support/testeffect.h"
#include "support/messagecatcher.h"
#include "support/testmain.h"

#include "effects/effectfactory.h"
#include "effects/painterinfo.h"
#include "effects/texteffect.h"
#include "groups/group.h"
#include "undo/undomanager.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QDomDocument>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>

// The scrolling text: its values, the picture it samples, the blur, where a
// node falls on the moving picture, and the frozen frame.
class TestTextEffect : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void setterRules_data();
    void setterRules();
    void pixelSizeAndBlurRadius_data();
    void pixelSizeAndBlurRadius();
    void blur_data();
    void blur();
    void whereANodeFallsOnThePicture_data();
    void whereANodeFallsOnThePicture();
    void nothingToDrawShowsTheBackground_data();
    void nothingToDrawShowsTheBackground();
    void glyphsKeepTheirAlphaOverTheBackground_data();
    void glyphsKeepTheirAlphaOverTheBackground();
    void centreChangesKeepThePicture();
    void tallTextAtHighZoomIsBounded_data();
    void tallTextAtHighZoomIsBounded();
    void staticFreezesTheFrameShown();
    void textChangeIsOneUndoStep();
    void centrePointHotspot();
    void longTextIsMadeWhereItIsSeen();
    void piecesOfALongTextMeetWithoutSeams();
    void linesReadAsQtDrawsThem_data();
    void linesReadAsQtDrawsThem();
    void aTallGroupHoldsLittle_data();
    void aTallGroupHoldsLittle();
    void centreFromAFileIsHeld_data();
    void centreFromAFileIsHeld();
    void timelineLabelKeepsToItsRow();

private:
    TextEffect* place(qint64 duration = 101);
    // Red text on blue.
    TextEffect* placeRedOnBlue(qint64 duration);

    EffectScene* m_scene = nullptr;
};

void TestTextEffect::init()
{
    m_scene = new EffectScene;
}

void TestTextEffect::cleanup()
{
    delete m_scene;
    m_scene = nullptr;
}

TextEffect* TestTextEffect::place(qint64 duration)
{
    auto* e = static_cast<TextEffect*>(
        EffectFactory::CreateEffectWithDefaultPalette(m_scene->show, &m_scene->map, 15));
    e->setFontFamily(QStringLiteral("DejaVu Sans"));
    return placeEffect(*m_scene, e, 0, duration);
}

TextEffect* TestTextEffect::placeRedOnBlue(qint64 duration)
{
    TextEffect* e = place(duration);
    e->setBackgroundColor(QStringLiteral("#0000ff"));
    e->setPaletteColors({ZqColor(QColor(255, 0, 0))});
    return e;
}

void TestTextEffect::setterRules_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("changes");
    QTest::newRow("height held at 100") << "textHeight" << QVariant(250.0) << QVariant(100.0) << 1;
    QTest::newRow("unchanged height") << "textHeight" << QVariant(0.9) << QVariant(0.9) << 0;
    QTest::newRow("detail above 1") << "textDetail" << QVariant(3.0) << QVariant(1.0) << 1;
    QTest::newRow("detail below 0") << "textDetail" << QVariant(-1.0) << QVariant(0.0) << 1;
    QTest::newRow("softness above 1") << "softenRadius" << QVariant(40.0) << QVariant(1.0) << 1;
    QTest::newRow("static frame past the end") << "staticFrame" << QVariant(45.0) << QVariant(29.0) << 1;
    QTest::newRow("static frame before the start") << "staticFrame" << QVariant(-3.0) << QVariant(0.0) << 1;
    QTest::newRow("static frame cut") << "staticFrame" << QVariant(12.7) << QVariant(12.0) << 1;
}

void TestTextEffect::setterRules()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QFETCH(int, changes);
    TextEffect* e = place(30);
    QSignalSpy spy(e, qOverload<>(&Effect::propertiesChanged));
    QVERIFY(e->setProperty(property.toLatin1().constData(), value));
    QCOMPARE(e->property(property.toLatin1().constData()).toDouble(), stored.toDouble());
    QCOMPARE(spy.size(), changes);
    QCOMPARE(e->maxValueForProperty("textHeight"), QVariant(100.0));
}

void TestTextEffect::pixelSizeAndBlurRadius_data()
{
    QTest::addColumn<double>("softness");
    QTest::addColumn<double>("detail");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("radius");
    QTest::newRow("defaults") << 0.15 << 0.75 << 45 << 1;
    QTest::newRow("no softness") << 0.0 << 0.75 << 45 << 0;
    QTest::newRow("all of both") << 1.0 << 1.0 << 60 << 12;
    QTest::newRow("no detail") << 0.5 << 0.0 << 1 << 0;
}

void TestTextEffect::pixelSizeAndBlurRadius()
{
    QFETCH(double, softness);
    QFETCH(double, detail);
    QFETCH(int, pixelSize);
    QFETCH(int, radius);
    TextEffect* e = place();
    e->setSoftenRadius(softness);
    e->setTextDetail(detail);
    QCOMPARE(e->pixelSize(), pixelSize);
    QCOMPARE(e->blurRadius(), radius);
}

void TestTextEffect::blur_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<QList<int>>("expected");
    // Each pixel the mean of the window from r - 1 before it to r after it,
    // cut to the picture, rounded down; worked by hand on 17 x (0 .. 15).
    QTest::newRow("r = 1") << 1
                           << QList<int>{42, 59, 76, 85, 110, 127, 144, 153, 178, 195, 212, 221, 212, 229, 246, 255};
    QTest::newRow("r = 2") << 2
                           << QList<int>{85, 93, 102, 110, 119, 127, 136, 144, 153, 161, 170, 178, 187, 195, 204, 212};
    QList<int> same;
    for (int i = 0; i < 16; ++i)
        same << 17 * i;
    QTest::newRow("r = 0") << 0 << same;
}

void TestTextEffect::blur()
{
    QFETCH(int, r);
    QFETCH(QList<int>, expected);
    QImage picture(4, 4, QImage::Format_ARGB32);
    for (int i = 0; i < 16; ++i)
        picture.setPixel(i % 4, i / 4, qRgba(17 * i, 0, 0, 255));
    TextEffect::blur(picture, r);
    for (int i = 0; i < 16; ++i) {
        const QRgb p = picture.pixel(i % 4, i / 4);
        QCOMPARE(qRed(p), expected[i]);
        QCOMPARE(qAlpha(p), 255);
        QCOMPARE(qGreen(p), 0);
    }
}

void TestTextEffect::whereANodeFallsOnThePicture_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("column");
    // A group 50 wide, a picture 100 wide: -1 for no column.
    QTest::newRow("just in, cut toward zero") << 49.5 << 0.0 << 0;
    QTest::newRow("not yet in") << 48.0 << 0.0 << -1;
    QTest::newRow("halfway") << 0.0 << 0.5 << 25;
    QTest::newRow("gone at the left edge") << 0.0 << 1.0 << -1;
    QTest::newRow("gone at the right edge") << 50.0 << 1.0 << -1;
}

void TestTextEffect::whereANodeFallsOnThePicture()
{
    QFETCH(double, x);
    QFETCH(double, t);
    QFETCH(int, column);
    QPoint cell(-1, -1);
    const bool inside = TextEffect::pictureCell(QPointF(x, 25), QSizeF(50, 40), QSize(100, 20), t, &cell);
    QCOMPARE(inside, column >= 0);
    if (inside) {
        QCOMPARE(cell.x(), column);
        QCOMPARE(cell.y(), 15); // centred on the group: 25 + (20 - 40) / 2
    }
}

void TestTextEffect::nothingToDrawShowsTheBackground_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("height");
    QTest::newRow("empty text") << QString() << 0.9;
    QTest::newRow("blanks") << QStringLiteral("   ") << 0.9;
    QTest::newRow("no height") << QStringLiteral("Hello") << 0.0;
}

void TestTextEffect::nothingToDrawShowsTheBackground()
{
    QFETCH(QString, text);
    QFETCH(double, height);
    TextEffect* e = place();
    e->setBackgroundColor(QStringLiteral("#0000ff"));
    e->setText(text);
    e->setTextHeight(height);
    // Every frame, every node: the background.
    for (qint64 frame : {0, 30, 60, 100}) {
        for (double x : {0.0, 25.0, 50.0, 99.0}) {
            const ZqColor c = e->colorAtPoint(frame, 0, QPointF(x, 25), ZqColor(Qt::black));
            QCOMPARE(c.rgba(), qRgb(0, 0, 255));
        }
    }
    // The map shows the background only.
    QImage map(100, 50, QImage::Format_ARGB32);
    map.fill(Qt::transparent);
    QPainter painter(&map);
    QPointF offset(0, 0);
    e->paintMapImage(50, m_scene->group->getPainterPath(), nullptr, &offset, &painter);
    painter.end();
    QCOMPARE(map.pixel(50, 25), qRgb(0, 0, 255));
    QCOMPARE(map.pixel(10, 40), qRgb(0, 0, 255));
}

void TestTextEffect::glyphsKeepTheirAlphaOverTheBackground_data()
{
    QTest::addColumn<bool>("transparentFg");
    QTest::addColumn<bool>("partlyClear");
    QTest::newRow("foreground ignores the background") << true << true;
    QTest::newRow("foreground over the background") << false << false;
}

void TestTextEffect::glyphsKeepTheirAlphaOverTheBackground()
{
    QFETCH(bool, transparentFg);
    QFETCH(bool, partlyClear);
    TextEffect* e = place();
    e->setTransparentFg(transparentFg);
    e->setText(QStringLiteral("Wow"));
    e->updateTextPicture(QRectF(0, 0, 100, 50));
    const QImage& picture = e->textPicture();
    QCOMPARE(picture.height(), 45); // 50 x 0.9
    const QColor background = ZqColorLibrary::Instance()->getQColor(e->getBackgroundColor());
    // Smooth scaling may leave a flat area one step off.
    auto isBackground = [&background](QRgb p) {
        return qAbs(qRed(p) - background.red()) <= 1 && qAbs(qGreen(p) - background.green()) <= 1
               && qAbs(qBlue(p) - background.blue()) <= 1;
    };
    int clear = 0, backgroundPixels = 0, opaqueForeground = 0;
    // The last column is only partly covered when the scaled width has a fraction.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x + 1 < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qAlpha(p) < 250)
                ++clear;
            else if (qAlpha(p) == 255 && isBackground(p))
                ++backgroundPixels;
            else
                ++opaqueForeground;
        }
    }
    QVERIFY(backgroundPixels > 0);
    QVERIFY(opaqueForeground > 0);
    QCOMPARE(clear > 0, partlyClear);
}

void TestTextEffect::centreChangesKeepThePicture()
{
    TextEffect* e = place();
    e->updateTextPicture(QRectF(0, 0, 100, 50));
    QVERIFY(!e->textPictureOutOfDate());
    emit e->propertiesChanged(QStringList{"centerX", "centerY"}, QList<QVariant>{1.0, 2.0});
    QVERIFY(!e->textPictureOutOfDate());
    emit e->propertiesChanged(QStringList{"centerX", "textDetail"}, QList<QVariant>{1.0, 0.5});
    QVERIFY(e->textPictureOutOfDate());
    e->updateTextPicture(QRectF(0, 0, 100, 50));
    QVERIFY(!e->textPictureOutOfDate());
    // Every setter marks it, the centre's included.
    e->setCenterX(4);
    QVERIFY(e->textPictureOutOfDate());
}

void TestTextEffect::tallTextAtHighZoomIsBounded_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("textInView");
    // The nodes' own picture stays small: the group is 100 x 50 map units.
    // The text block is the outline's height times the text height, centred
    // on it: 20000 and 4000 pixels tall over the visible rows, 9000 at zoom
    // 200, where it starts 500 pixels below them.
    QTest::newRow("height 10 at zoom 40") << 40.0 << 10.0 << true;
    QTest::newRow("height 10 at zoom 8") << 8.0 << 10.0 << true;
    QTest::newRow("height 0.9 at zoom 200") << 200.0 << 0.9 << false;
}

void TestTextEffect::tallTextAtHighZoomIsBounded()
{
    QFETCH(double, zoom);
    QFETCH(double, height);
    QFETCH(bool, textInView);
    TextEffect* e = place();
    e->setText(QStringLiteral("Welcome"));
    e->setBackgroundColor(QStringLiteral("#0000ff"));
    e->setTextHeight(height);
    auto nodes = [e] {
        QList<QRgb> colours;
        for (qint64 frame : {0, 20, 50, 80})
            for (double x : {5.0, 50.0, 95.0})
                colours << e->colorAtPoint(frame, 0, QPointF(x, 25), ZqColor(Qt::black)).rgba();
        return colours;
    };
    const QList<QRgb> before = nodes();
    const QSize nodePicture = e->textPicture().size();

    // The map zoomed in far: the outline is thousands of pixels, the text
    // height times it more; the visible part of the map is 400 x 300.
    m_scene->map.zoom = zoom;
    QImage map(400, 300, QImage::Format_ARGB32);
    map.fill(Qt::transparent);
    MessageCatcher catcher;
    for (qint64 frame : {20, 50}) {
        QPainter painter(&map);
        QPointF offset(0, 0);
        e->paintMapImage(frame, m_scene->group->getPainterPath(), nullptr, &offset, &painter);
    }
    QVERIFY2(catcher.warnings().isEmpty(), qPrintable(catcher.warnings().join('\n')));
    // No picture larger than the map's visible part was made: the text
    // picture is still the nodes' own.
    QCOMPARE(e->textPicture().size(), nodePicture);
    // The map shows the effect: its background, and where the text falls, the text.
    QSet<QRgb> shown;
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 7)
            shown.insert(map.pixel(x, y));
    if (textInView)
        QVERIFY2(shown.size() > 1, "the scaled text shows");
    else
        QCOMPARE(shown, QSet<QRgb>{qRgb(0, 0, 255)});
    QVERIFY(!shown.contains(qRgba(0, 0, 0, 0)));

    // The nodes see what they saw.
    m_scene->map.zoom = 1.0;
    QCOMPARE(nodes(), before);
}

void TestTextEffect::staticFreezesTheFrameShown()
{
    TextEffect* e = place(101);
    e->setText(QStringLiteral("Moving"));
    auto row = [e](qint64 frame) {
        QList<QRgb> colours;
        for (int x = 0; x < 100; x += 3)
            colours << e->colorAtPoint(frame, 0, QPointF(x, 25), ZqColor(Qt::black)).rgba();
        return colours;
    };
    QVERIFY(row(40) != row(60)); // it scrolls
    e->setStaticEffect(true);
    const QList<QRgb> shown = row(40);
    QCOMPARE(e->staticFrame(), 40.0);
    QCOMPARE(row(60), shown);
    // Off, then on again elsewhere: the new frame is kept.
    e->setStaticEffect(false);
    row(70);
    e->setStaticEffect(true);
    row(60);
    QCOMPARE(e->staticFrame(), 60.0);
}

void TestTextEffect::textChangeIsOneUndoStep()
{
    TextEffect* e = place();
    UndoManager::Instance()->clear();
    e->setText(QStringLiteral("typed live"));
    QVERIFY(e->handleTextChanged(QStringLiteral("before"), QStringLiteral("after")));
    QCOMPARE(e->text(), QStringLiteral("after"));
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    UndoManager::Instance()->undo();
    QCOMPARE(e->text(), QStringLiteral("before"));
}

void TestTextEffect::centrePointHotspot()
{
    TextEffect* e = place();
    e->setCenterX(20);
    e->setCenterY(-10);
    // Group at (100, 100), 100 x 50: centre (150, 125) moved by (20, -10).
    QVERIFY(e->overEditWidgetHotspot(QPoint(155, 100)));
    QVERIFY(e->overEditWidgetHotspot(QPoint(184, 129)));
    QVERIFY(!e->overEditWidgetHotspot(QPoint(185, 115)));
    QVERIFY(!e->overEditWidgetHotspot(QPoint(150, 125)));
    QCOMPARE(e->editWidgetHotspot(), QPointF(170, 115));
}

void TestTextEffect::longTextIsMadeWhereItIsSeen()
{
    TextEffect* e = placeRedOnBlue(101);
    e->setText(QString(20000, QChar(0x2588))); // full blocks: solid wherever the text is
    // The glyphs meet at fractions of a pixel: nearly the palette's red.
    auto red = [](QRgb c) { return qRed(c) > 240 && qGreen(c) < 15 && qBlue(c) < 15 && qAlpha(c) > 240; };
    // The nodes on the group's middle line see the text from the moment it
    // has come in to the moment it is going.
    for (qint64 frame : {10, 50, 90}) {
        for (double x : {1.0, 50.0, 99.0}) {
            const QRgb c = e->colorAtPoint(frame, 0, QPointF(x, 25), ZqColor(Qt::black)).rgba();
            QVERIFY2(red(c), qPrintable(QString::number(c, 16)));
        }
    }
    // The picture of the whole text, half a million pixels wide, is not made.
    QVERIFY(e->textPicture().isNull());

    // The map shows the part in view, from the nodes' own picture or not.
    QImage map(400, 300, QImage::Format_ARGB32);
    map.fill(Qt::transparent);
    {
        QPainter painter(&map);
        QPointF offset(0, 0);
        e->paintMapImage(50, m_scene->group->getPainterPath(), nullptr, &offset, &painter);
    }
    QVERIFY(red(map.pixel(50, 25))); // the middle of the group's outline
    QCOMPARE(map.pixel(50, 1), qRgb(0, 0, 255)); // above the text: the background
    QVERIFY(e->textPicture().isNull());
}

void TestTextEffect::piecesOfALongTextMeetWithoutSeams()
{
    TextEffect* e = placeRedOnBlue(1001);
    e->setSoftenRadius(0.0);
    e->setTextHeight(0.3);
    // Two blocks and a gap in turn, far too long for one picture: each frame
    // shows a stretch of it, in pieces made as the frames ask.
    QString text;
    while (text.size() < 40000)
        text += QStringLiteral("\u2588\u2588 ");
    e->setText(text);
    QList<int> blocks;
    QList<int> gaps;
    for (qint64 frame = 100; frame < 900; frame += 37) {
        QString seen;
        for (int x = 0; x < 100; ++x) {
            const QRgb c = e->colorAtPoint(frame, 0, QPointF(x, 25), ZqColor(Qt::black)).rgba();
            seen += qRed(c) > qBlue(c) ? QLatin1Char('#') : QLatin1Char('.');
        }
        // The runs between the first and the last, which the group's edges cut.
        QList<int> runs;
        QString kinds;
        for (int x = 0; x < seen.size(); ++x) {
            if (x == 0 || seen.at(x) != seen.at(x - 1)) {
                runs << 0;
                kinds += seen.at(x);
            }
            ++runs.last();
        }
        for (int i = 1; i + 1 < runs.size(); ++i)
            (kinds.at(i) == QLatin1Char('#') ? blocks : gaps) << runs.at(i);
    }
    QVERIFY(!blocks.isEmpty() && !gaps.isEmpty());
    // A column left out or doubled where two pieces meet would show as a
    // run of another length.
    auto spread = [](const QList<int>& runs) {
        return *std::max_element(runs.begin(), runs.end()) - *std::min_element(runs.begin(), runs.end());
    };
    QVERIFY2(spread(blocks) <= 2, qPrintable(QString::number(spread(blocks))));
    QVERIFY2(spread(gaps) <= 2, qPrintable(QString::number(spread(gaps))));
}

void TestTextEffect::linesReadAsQtDrawsThem_data()
{
    QTest::addColumn<QString>("unit");
    QTest::newRow("right to left") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ");
    QTest::newRow("joined") << QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 ");
    QTest::newRow("kerned") << QStringLiteral("AVATAR To Wave. ");
}

void TestTextEffect::linesReadAsQtDrawsThem()
{
    QFETCH(QString, unit);
    TextEffect* e = placeRedOnBlue(101);
    // Opaque and unblurred, so that the pictures compare pixel for pixel.
    e->setTransparentFg(false);
    e->setSoftenRadius(0.0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(e->pixelSize());
    font.setWeight(QFont::Bold);
    const QFontMetrics metrics(font);
    const double unitWidth = QFontMetricsF(font).horizontalAdvance(unit);
    // A few words, made in one picture, then the line grown past what one
    // picture takes: made in stretches, it must still read the same.
    const int longCount = int(std::ceil(4.2 * 1024 * 1024 / metrics.height() / unitWidth));
    for (const int count : {4, longCount}) {
        const QString text = unit.repeated(count);
        const bool whole = count == 4;
        // Made whole, the picture is as large as the line's box; made in
        // stretches, as the pen's travel and the font's height.
        const QRect box = metrics.boundingRect(text);
        const double advance = QFontMetricsF(font).horizontalAdvance(text);
        const int height = whole ? box.height() : metrics.height();
        // The nodes' picture as tall as the line's, on the group 50 tall: one
        // of its pixels to one of the line's.
        e->setTextHeight((height + 0.5) / 50.0);
        e->setText(text);
        QImage line(qMax(int(std::ceil(advance)), box.width()) + 1, height, QImage::Format_ARGB32);
        line.fill(QColor(0, 0, 255));
        {
            QPainter painter(&line);
            painter.setFont(font);
            painter.setPen(QColor(255, 0, 0));
            painter.drawText(QPointF(0, height - metrics.descent()), text);
        }
        int mismatches = 0;
        QString first;
        for (qint64 frame : {5, 30, 55, 80, 95}) {
            const QList<QRgb> nodes = [&] {
                QList<QRgb> colours;
                for (double y : {12.0, 25.0, 38.0})
                    for (int x = 0; x < 100; ++x)
                        colours << e->colorAtPoint(frame, 0, QPointF(x, y), ZqColor(Qt::black)).rgba();
                return colours;
            }();
            QCOMPARE(e->textPicture().isNull(), !whole);
            const QSize picture = whole ? e->textPicture().size() : QSize(int(std::ceil(advance)), height);
            QCOMPARE(picture.height(), height);
            const double t = e->progress(frame);
            int i = 0;
            for (double y : {12.0, 25.0, 38.0}) {
                for (int x = 0; x < 100; ++x, ++i) {
                    QPoint cell;
                    const QRgb expected = TextEffect::pictureCell(QPointF(x, y), QSizeF(100, 50), picture, t, &cell)
                                              ? line.pixel(cell)
                                              : qRgb(0, 0, 255);
                    const QRgb seen = nodes.at(i);
                    if (qAbs(qRed(seen) - qRed(expected)) > 2 || qAbs(qBlue(seen) - qBlue(expected)) > 2
                        || qAbs(qGreen(seen) - qGreen(expected)) > 2) {
                        if (mismatches++ == 0)
                            first = QStringLiteral("%1 characters, frame %2, node (%3, %4): %5, the line has %6")
                                        .arg(text.size())
                                        .arg(frame)
                                        .arg(x)
                                        .arg(y)
                                        .arg(seen, 0, 16)
                                        .arg(expected, 0, 16);
                    }
                }
            }
        }
        QVERIFY2(mismatches == 0, qPrintable(QStringLiteral("%1 nodes differ; first %2").arg(mismatches).arg(first)));
    }
}

void TestTextEffect::aTallGroupHoldsLittle_data()
{
    QTest::addColumn<double>("groupHeight");
    QTest::addColumn<int>("blocks");
    // The text a hundred times the group's height: a picture 10,000 pixels
    // tall; and one 10,000,000 tall, some billions wide.
    QTest::newRow("100 tall") << 100.0 << 1;
    QTest::newRow("100,000 tall, a long line") << 100000.0 << 500;
}

void TestTextEffect::aTallGroupHoldsLittle()
{
    QFETCH(double, groupHeight);
    QFETCH(int, blocks);
    TextEffect* e = placeRedOnBlue(101);
    e->setText(QString(blocks, QChar(0x2588))); // full blocks: solid wherever the text is
    m_scene->group->setHeight(groupHeight);
    QCOMPARE(m_scene->group->height(), groupHeight);
    e->setTextHeight(100);
    qsizetype most = 0;
    for (qint64 frame = 0; frame <= 100; frame += 4) {
        for (double x : {1.0, 50.0, 99.0})
            for (double y : {1.0, 50.0, 99.0})
                e->colorAtPoint(frame, 0, QPointF(x, y * groupHeight / 100.0), ZqColor(Qt::black));
        most = qMax(most, e->pictureBytes());
    }
    QVERIFY2(most < 16 * 1024 * 1024, qPrintable(QString::number(most)));
    // Not come in yet; then the middle of the text, where blocks meet at
    // most a little blue; then gone.
    QCOMPARE(e->colorAtPoint(0, 0, QPointF(50, 50), ZqColor(Qt::black)).rgba(), qRgb(0, 0, 255));
    for (double y : {1.0, 50.0, 99.0}) {
        const QRgb c = e->colorAtPoint(50, 0, QPointF(50, y * groupHeight / 100.0), ZqColor(Qt::black)).rgba();
        QVERIFY2(qRed(c) >= 180 && qBlue(c) <= 75 && qGreen(c) < 15, qPrintable(QString::number(c, 16)));
    }
    QCOMPARE(e->colorAtPoint(100, 0, QPointF(50, 50), ZqColor(Qt::black)).rgba(), qRgb(0, 0, 255));
}

void TestTextEffect::centreFromAFileIsHeld_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("read");
    QTest::newRow("in range") << "1234.5" << 1234.5;
    QTest::newRow("far right") << "1e300" << 35000.0;
    QTest::newRow("far left") << "-1e300" << -35000.0;
    QTest::newRow("infinite") << "inf" << 35000.0;
    QTest::newRow("minus infinite") << "-inf" << -35000.0;
    QTest::newRow("no number") << "nan" << 0.0;
}

void TestTextEffect::centreFromAFileIsHeld()
{
    QFETCH(QString, stored);
    QFETCH(double, read);
    TextEffect* e = place(101);
    e->setText(QStringLiteral("Hello"));
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<Effect uid=\"{t}\" startFrame=\"0\" duration=\"101\">"
                                          "<centerX>%1</centerX><centerY>%1</centerY></Effect>")
                               .arg(stored)));
    MessageCatcher catcher;
    QString error;
    QVERIFY(e->loadElement(doc.documentElement(), error));
    QCOMPARE(e->centerX(), read);
    QCOMPARE(e->centerY(), read);
    const QStringList warnings = catcher.warnings();
    QCOMPARE(warnings.size(), read == stored.toDouble() ? 0 : 2);
    if (!warnings.isEmpty()) {
        QVERIFY2(warnings.first().contains(QLatin1String("centerX")), qPrintable(warnings.first()));
        QVERIFY2(warnings.first().contains(QLatin1String("clamped")), qPrintable(warnings.first()));
    }

    // Drawn and edited where it was put. Group at (100, 100), 100 x 50.
    QImage map(400, 300, QImage::Format_ARGB32);
    map.fill(Qt::transparent);
    {
        QPainter painter(&map);
        QPointF offset(0, 0);
        e->paintMapImage(50, m_scene->group->getPainterPath(), nullptr, &offset, &painter);
    }
    QVERIFY(e->overEditWidgetHotspot(QPoint(int(150 + read), int(125 + read))));
    QCOMPARE(e->editWidgetHotspot(), QPointF(150 + read, 125 + read));
    // Zoomed in so far that the centre lies past the int range: its hot spot
    // is not found anywhere else.
    m_scene->map.zoom = 1e6;
    if (std::fabs(read) > 1000.0) {
        QVERIFY(!e->overEditWidgetHotspot(QPoint(INT_MIN + 5, INT_MIN + 5)));
    }
    QVERIFY(!e->overEditWidgetHotspot(QPoint(0, 0)));
    m_scene->map.zoom = 1.0;
}

void TestTextEffect::timelineLabelKeepsToItsRow()
{
    TextEffect* e = place(101);
    // Lines of solid blocks: a label that ran past its bar would show below it.
    e->setText(QStringLiteral("\u2588\u2588\u2588\n\u2588\u2588\u2588\n\u2588\u2588\u2588"));
    PainterInfo info;
    info.pixelsPerFrame = 1.0;
    info.pixelsPerRow = 21.0;
    QImage timeline(200, 63, QImage::Format_ARGB32);
    timeline.fill(Qt::white);
    {
        QPainter painter(&timeline);
        painter.setPen(Qt::black);
        e->paintTimeline(painter, info, false);
    }
    int bottom = -1;
    for (int y = 0; y < timeline.height(); ++y)
        for (int x = 0; x < timeline.width(); ++x)
            if (timeline.pixel(x, y) != qRgb(255, 255, 255))
                bottom = y;
    QVERIFY(bottom >= 0);
    QVERIFY2(bottom < 21, qPrintable(QString::number(bottom)));
}

LP_TEST_MAIN(TestTextEffect)
#include "tst_texteffect.moc"
