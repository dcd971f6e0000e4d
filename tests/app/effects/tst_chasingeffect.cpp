/*
 * Checks an effect that lays palette bands across a group along an angle and slides them by one
 * repeat width over the effect's run. Small helpers create the effect, read the colour at one
 * point and paint the map image, so a test can compare a point, the rendered nodes and the picture
 * at the same frame. The stored limit of the repeat, the reuse of the gradient between frames and
 * the case of no palette are covered as well.
 */
#include "support/colourcheck.h"
#include "support/nodeline.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/chasingeffect.h"

#include <cmath>
#include <limits>

// The chase across the group: bands of the palette along a direction that
// slide one palette width per repeat, in the nodes and on the map.
class TestChasingEffect : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void onePaletteColourEverywhere();
    void paletteWrapsToTheFirstColour_data();
    void paletteWrapsToTheFirstColour();
    void bandsMoveAlongTheAngle_data();
    void bandsMoveAlongTheAngle();
    void mapShowsTheNodeColours_data();
    void mapShowsTheNodeColours();
    void repeatNeverBelowTen_data();
    void repeatNeverBelowTen();
    void zoomKeepsColoursAndRebuildsOnce();
    void withoutPaletteBlackAndNothingPainted();
};

namespace {
const QList<ZqColor> kRgb = {ZqColor(Qt::red), ZqColor(Qt::green), ZqColor(Qt::blue)};

// A 4 x 4 block of nodes in a 48 x 48 group; the effect runs frames 0 .. 100,
// so its progress is the frame / 100.
ChasingEffect* chase(NodeLine& line, const QList<ZqColor>& palette = kRgb)
{
    auto* e = line.put(new ChasingEffect(nullptr, &line.rig.map), 0, 101);
    // An empty list leaves the effect as constructed, which is how the last test gets one without
    // a palette.
    if (!palette.isEmpty())
        e->setPaletteColors(palette);
    return e;
}

ZqColor at(Effect* e, qint64 frame, const QPointF& point)
{
    return e->colorAtPoint(frame, 0, point, ZqColor(Qt::white));
}

QImage mapImage(Effect* e, NodeLine& line, qint64 frame)
{
    return e->paintMapImage(frame, line.group->getPainterPath(), nullptr, nullptr, nullptr);
}
} // namespace

void TestChasingEffect::cleanup() { PaletteLibrary::Instance()->clear(); }

void TestChasingEffect::onePaletteColourEverywhere()
{
    NodeLine line(16, 4);
    ChasingEffect* e = chase(line, {ZqColor(Qt::magenta)});
    e->setAngle(30);
    line.render(37);
    for (const ZqColor& c : line.currentColors())
        QVERIFY2(nearColour(c, ZqColor(Qt::magenta)), qPrintable(colourText(c)));
    const QImage image = mapImage(e, line, 37);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), QColor(Qt::magenta).rgba());
}

void TestChasingEffect::paletteWrapsToTheFirstColour_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<bool>("firstColour");
    // Angle 0 and repeat 100: t = (100 - x) / 100.
    QTest::newRow("t 1, p 0") << 0.0 << qint64(0) << true;
    // The position read from the palette is t + p. Here 0.5 + 0.5 = 1, the closing stop, which is
    // the first colour again.
    QTest::newRow("t 0.5, p 0.5") << 50.0 << qint64(50) << true;
    QTest::newRow("t 1, p 1: 2 ends at 1") << 0.0 << qint64(100) << true;
    // 50.9 is cut to 50, not rounded to 51: t is then exactly 0.5 and the sum 1. With 51 the sum
    // would be 0.99, just short of red.
    QTest::newRow("whole numbers only: t 0.5, p 0.5") << 50.9 << qint64(50) << true;
    QTest::newRow("t 0.5, p 0") << 50.0 << qint64(0) << false;
}

void TestChasingEffect::paletteWrapsToTheFirstColour()
{
    QFETCH(double, x);
    QFETCH(qint64, frame);
    QFETCH(bool, firstColour);
    NodeLine line(16, 4);
    ChasingEffect* e = chase(line);
    e->setRepeat(100);
    const ZqColor c = at(e, frame, QPointF(x, 20));
    QCOMPARE(nearColour(c, ZqColor(Qt::red)), firstColour);
    if (!firstColour) // halfway between green (1/3) and blue (2/3)
        QVERIFY2(nearColour(c, ZqColor::blend(ZqColor(Qt::green), ZqColor(Qt::blue), 0.5), 1e-9), qPrintable(colourText(c)));
}

void TestChasingEffect::bandsMoveAlongTheAngle_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to"); // 10 map units along the direction
    QTest::newRow("0: right") << 0.0 << QPointF(10, 20) << QPointF(20, 20);
    // Map y grows downwards, so moving up takes y from 30 to 20.
    QTest::newRow("90: up") << 90.0 << QPointF(20, 30) << QPointF(20, 20);
    QTest::newRow("180: left") << 180.0 << QPointF(30, 20) << QPointF(20, 20);
}

void TestChasingEffect::bandsMoveAlongTheAngle()
{
    QFETCH(double, angle);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    NodeLine line(16, 4);
    ChasingEffect* e = chase(line);
    e->setRepeat(100);
    e->setAngle(angle);
    // Ten frames are a tenth of the palette width: ten map units.
    const ZqColor shown = at(e, 20, from);
    // The two points must differ at the same frame, or the next check would also pass for bands
    // that never move. For angle 0 the second point reads 0.8 + 0.2 = 1, plain red.
    QVERIFY(!nearColour(shown, at(e, 20, to), 0.01));
    QVERIFY2(nearColour(at(e, 30, to), shown, 1e-6), qPrintable(colourText(at(e, 30, to)) + " " + colourText(shown)));
}

void TestChasingEffect::mapShowsTheNodeColours_data()
{
    QTest::addColumn<double>("angle");
    QTest::newRow("0") << 0.0;
    QTest::newRow("90") << 90.0;
    QTest::newRow("135") << 135.0;
    QTest::newRow("180") << 180.0;
}

void TestChasingEffect::mapShowsTheNodeColours()
{
    QFETCH(double, angle);
    NodeLine line(16, 4);
    ChasingEffect* e = chase(line);
    // Three colours over 120 units lie 40 apart, so along the direction a channel changes by about
    // 6 of 255 per unit.
    e->setRepeat(120);
    e->setAngle(angle);
    for (qint64 frame : {0, 33, 71}) {
        const QImage image = mapImage(e, line, frame);
        // The nodes hold the colours of the latest render, so this has to run for the same frame
        // as the image before they are read.
        line.render(frame);
        for (int i = 0; i < line.nodes.size(); ++i) {
            // The node's centre from the group's corner, in pixels.
            const QPoint p(10 + 12 * (i % 4), 10 + 12 * (i / 4));
            const QColor pixel = image.pixelColor(p);
            const QColor node8 = line.nodes.at(i)->currentColor().getQColor();
            const int diff = qMax(qAbs(pixel.red() - node8.red()),
                                  qMax(qAbs(pixel.green() - node8.green()), qAbs(pixel.blue() - node8.blue())));
            // About a pixel of rounding at a 120-unit palette of three colours.
            QVERIFY2(diff <= 20, qPrintable(QStringLiteral("frame %1 at %2,%3: %4 %5")
                                                .arg(frame)
                                                .arg(p.x())
                                                .arg(p.y())
                                                .arg(pixel.name(), node8.name())));
        }
    }
}

void TestChasingEffect::repeatNeverBelowTen_data()
{
    QTest::addColumn<double>("written");
    QTest::addColumn<int>("stored");
    QTest::newRow("below") << 5.0 << 10;
    QTest::newRow("at") << 10.0 << 10;
    QTest::newRow("whole numbers") << 12.7 << 12;
    // NaN compares false with every number, so a plain test for less than 10 would let it through,
    // and converting it to int is undefined in C++. It has to end at the minimum.
    QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << 10;
}

void TestChasingEffect::repeatNeverBelowTen()
{
    QFETCH(double, written);
    QFETCH(int, stored);
    NodeLine line(4);
    ChasingEffect* e = chase(line);
    e->setRepeat(written);
    QCOMPARE(e->repeat(), stored);
    // The value read by property name must agree with the getter.
    QCOMPARE(e->property("repeat").toInt(), stored);
    QCOMPARE(e->minValueForProperty("repeat"), QVariant(10));
}

void TestChasingEffect::zoomKeepsColoursAndRebuildsOnce()
{
    NodeLine line(16, 4);
    ChasingEffect* e = chase(line);
    e->setRepeat(30);
    e->setAngle(20);
    QList<QList<ZqColor>> atOne;
    for (qint64 frame : {10, 55}) {
        line.render(frame);
        atOne << line.currentColors();
    }
    // Taken after both frames at zoom 1, so builds caused by the setters and the first renders are
    // already in the count.
    const int builds = e->gradientBuilds();

    line.rig.map.setScale(2.0);
    QList<QList<ZqColor>> atTwo;
    for (qint64 frame : {10, 55}) {
        line.render(frame);
        atTwo << line.currentColors();
    }
    // The new zoom costs one build at the first frame; the second frame has to reuse it. A build
    // per frame would give builds + 2.
    QCOMPARE(e->gradientBuilds(), builds + 1);
    // Node centres fall on whole pixels at both zooms: nothing to round.
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < 16; ++i)
            QVERIFY2(nearColour(atOne.at(f).at(i), atTwo.at(f).at(i), 1e-9), qPrintable(QString::number(i)));
}

void TestChasingEffect::withoutPaletteBlackAndNothingPainted()
{
    NodeLine line(16, 4);
    ChasingEffect* e = chase(line, {});
    line.render(20);
    for (const ZqColor& c : line.currentColors())
        QVERIFY(nearColour(c, ZqColor(Qt::black)));
    const QImage image = mapImage(e, line, 20);
    // Pixel value 0 has alpha 0 as well, so the picture is transparent at the first node's centre,
    // while the node itself is set to black.
    QCOMPARE(image.pixel(10, 10), 0u);
}

LP_TEST_MAIN(TestChasingEffect)
#include "tst_chasingeffect.moc"
