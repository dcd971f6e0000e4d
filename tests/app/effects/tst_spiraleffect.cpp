/*
 * Checks a spiral pattern effect from its phase-to-table lookup up to the pixels it paints. The
 * lookup is tested as a static function with plain numbers. The other tests put an effect on a
 * line of nodes through spiral() and read it back as node colours, single points or a painted
 * image, so the output paths can be held against each other. The effect runs over 101 frames, so
 * frame numbers read as hundredths of progress. The palette library is shared between tests, and
 * cleanup() empties it.
 */
#include "support/colourcheck.h"
#include "support/nodeline.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/spiraleffect.h"

#include <QPainter>
#include <QSignalSpy>

#include <cmath>
#include <limits>

// Spiral arms round a centre: the table entry of a phase, the arms counted
// round the centre, a whole turn per repeat, the rows and columns the map
// computes and the limits of the stored values.
class TestSpiralEffect : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void phaseTakesItsTableEntry_data();
    void phaseTakesItsTableEntry();
    void armsRoundTheCentre_data();
    void armsRoundTheCentre();
    void centreDependsOnlyOnProgress();
    void repeatEndMatchesItsStart();
    void mapShowsTheNodeColours();
    void regionLimitsTheComputedPixels();
    void onePaletteColourEverywhere();
    void zeroRadiusPaintsAndColours();
    void armCountHeldAtAHundred();
};

namespace {
const QList<ZqColor> kTwo = {ZqColor(Qt::red), ZqColor(Qt::blue)};
// A turn in thousandths of a radian, about 6283.19. The expected entries divide by this but take
// the remainder with the whole number 6283, so the index stays below 1024: 6282 / 6283.19 × 1024
// is 1023.8.
const double kTurns = 1000.0 * 2.0 * 3.14159265;

// The effect runs frames 0 .. 100: progress = frame / 100.
SpiralEffect* spiral(NodeLine& line, const QList<ZqColor>& palette = kTwo)
{
    auto* e = line.put(new SpiralEffect(nullptr, &line.rig.map), 0, 101);
    e->setPaletteColors(palette);
    return e;
}

// The largest difference in one of the red, green and blue channels, on the scale of 0 to 255.
// Alpha is not compared.
int maxDifference(const QColor& a, const QColor& b)
{
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}
} // namespace

void TestSpiralEffect::cleanup() { PaletteLibrary::Instance()->clear(); }

void TestSpiralEffect::phaseTakesItsTableEntry_data()
{
    QTest::addColumn<double>("phase");
    QTest::addColumn<int>("entry");
    // Whole thousandths modulo 6283, out of 1024 entries per turn.
    auto entryOf = [](qint64 thousandths) { return int(double(thousandths % 6283) / kTurns * 1024); };
    QTest::newRow("start of the turn") << 0.0 << 0;
    // Cut to 3141 thousandths; 3141 / 6283.19 × 1024 = 511.9, so entry 511.
    QTest::newRow("within the first turn") << 3.1415 << entryOf(3141);
    // 20000 less three times 6283 leaves 1151, which comes to 187.6 and so entry 187.
    QTest::newRow("a later turn") << 20.0 << entryOf(20000);
    // 3.0e9 thousandths exceed the largest 32-bit int, 2147483647, so the cut needs a wider type.
    QTest::newRow("past the int range") << 3.0e6 << entryOf(qint64(3.0e9));
    QTest::newRow("far past it") << 1.0e12 << entryOf(qint64(1.0e15));
    // In C++ the remainder of a negative number is negative or zero: -1000 % 6283 is -1000, which
    // would index in front of the table.
    QTest::newRow("negative: below the table") << -1.0 << 0;
    // Converting infinity or NaN to an integer is undefined, so these phases need an answer before
    // the cut.
    QTest::newRow("endless") << std::numeric_limits<double>::infinity() << 0;
    QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << 0;
    // Finite as given, but times 1000 it passes the double limit of about 1.8e308 and becomes
    // infinite. A check of the phase alone would miss it.
    QTest::newRow("too large once multiplied") << 1.0e307 << 0;
}

void TestSpiralEffect::phaseTakesItsTableEntry()
{
    QFETCH(double, phase);
    QFETCH(int, entry);
    QCOMPARE(SpiralEffect::tableIndex(phase, kTurns), entry);
}

void TestSpiralEffect::armsRoundTheCentre_data()
{
    QTest::addColumn<int>("arms");
    QTest::addColumn<int>("bands");
    QTest::newRow("one arm per colour") << 1 << 2;
    QTest::newRow("three arms per colour") << 3 << 6;
}

void TestSpiralEffect::armsRoundTheCentre()
{
    QFETCH(int, arms);
    QFETCH(int, bands);
    NodeLine line(16, 4);
    SpiralEffect* e = spiral(line);
    e->setArmCount(arms);
    // Walk a circle of 15 pixels round the centre (24, 24): red and blue
    // take turns once per arm.
    int changes = 0;
    bool wasRed = false;
    // Steps of half a degree. Step 720 points the same way as step 0, so the walk closes and the
    // change back to the starting colour is counted too.
    for (int step = 0; step <= 720; ++step) {
        const double a = step * 2.0 * M_PI / 720;
        const ZqColor c = e->colorAtPoint(20, 0, QPointF(24 + 15 * std::cos(a), 24 + 15 * std::sin(a)), ZqColor());
        const bool red = c.getQColor().red() > c.getQColor().blue();
        // Step 0 has no colour before it to differ from.
        if (step > 0 && red != wasRed)
            ++changes;
        wasRed = red;
    }
    QCOMPARE(changes, bands);
}

void TestSpiralEffect::centreDependsOnlyOnProgress()
{
    NodeLine line(16, 4);
    SpiralEffect* e = spiral(line, {ZqColor(Qt::red), ZqColor(Qt::green), ZqColor(Qt::blue)});
    const QPointF centre(24, 24);
    const ZqColor c = e->colorAtPoint(30, 0, centre, ZqColor());
    // At distance 0 the radius has nothing to act on, so neither a small nor a large one may
    // change the colour.
    e->setRadius(7);
    QCOMPARE(e->colorAtPoint(30, 0, centre, ZqColor()), c);
    e->setRadius(900);
    QCOMPARE(e->colorAtPoint(30, 0, centre, ZqColor()), c);
    // Guards against a centre that simply never changes, which would pass the checks above.
    QVERIFY(!nearColour(e->colorAtPoint(60, 0, centre, ZqColor()), c, 0.05));
}

void TestSpiralEffect::repeatEndMatchesItsStart()
{
    NodeLine line(16, 4);
    spiral(line, {ZqColor(Qt::red), ZqColor(Qt::green), ZqColor(Qt::blue)});
    // Progress 0 against progress 1. Three colours over 1024 entries move a channel by about 3 /
    // 1024 per entry; the bound below is three times that, roughly 0.009.
    const QList<ZqColor> start = line.renderFromBlack(0);
    const QList<ZqColor> end = line.renderFromBlack(100);
    // A whole turn apart: at most one entry of 1024 between them.
    for (int i = 0; i < start.size(); ++i)
        QVERIFY2(nearColour(start.at(i), end.at(i), 3.0 * 3 / 1024 + 1e-9),
                 qPrintable(colourText(start.at(i)) + " " + colourText(end.at(i))));
    // Halfway the picture must differ, or a spiral standing still would pass.
    QVERIFY(start != line.renderFromBlack(50));
}

void TestSpiralEffect::mapShowsTheNodeColours()
{
    NodeLine line(16, 4);
    SpiralEffect* e = spiral(line, {ZqColor(Qt::red), ZqColor(Qt::green), ZqColor(Qt::blue)});
    e->setRadius(20);
    e->setCenterX(-5);
    for (qint64 frame : {0, 37, 90}) {
        const QImage image = e->paintMapImage(frame, line.group->getPainterPath(), nullptr, nullptr, nullptr);
        const QList<ZqColor> nodes = line.renderFromBlack(frame);
        for (int i = 0; i < nodes.size(); ++i) {
            // Node i lies in column i % 4 and row i / 4, 12 pixels apart: node 6 is read at pixel
            // (34, 22).
            const QColor pixel = image.pixelColor(10 + 12 * (i % 4), 10 + 12 * (i / 4));
            QVERIFY2(maxDifference(pixel, nodes.at(i).getQColor()) <= 3,
                     qPrintable(QStringLiteral("frame %1 node %2: %3 %4")
                                    .arg(frame)
                                    .arg(i)
                                    .arg(pixel.name(), colourText(nodes.at(i)))));
        }
    }
}

void TestSpiralEffect::regionLimitsTheComputedPixels()
{
    NodeLine line(16, 4); // a 48 x 48 group
    SpiralEffect* e = spiral(line);
    const QPainterPath outline = line.group->getPainterPath();
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QPointF origin(50, 60); // where the group sits on the canvas
    QRegion region(QRect(60, 70, 20, 10));
    // The counter adds up over paints, so the checks use the growth since this point.
    const qint64 before = e->pixelsComputed();
    e->paintMapImage(10, outline, &region, &origin, &painter);
    painter.end();
    QCOMPARE(e->pixelsComputed() - before, qint64(20 * 10));
    // Rows outside the region are never drawn.
    for (int x = 50; x < 98; ++x) {
        // Row 65 is inside the group, which spans rows 60 to 107 of the canvas, but above the
        // region's rows 70 to 79. Row 85 is below them.
        QCOMPARE(canvas.pixel(x, 65), qRgb(255, 255, 255));
        QCOMPARE(canvas.pixel(x, 85), qRgb(255, 255, 255));
    }
    QVERIFY(canvas.pixel(70, 75) != qRgb(255, 255, 255));

    // Without a region the outline's box.
    e->paintMapImage(10, outline, nullptr, nullptr, nullptr);
    QCOMPARE(e->pixelsComputed() - before, qint64(20 * 10 + 48 * 48));
}

void TestSpiralEffect::onePaletteColourEverywhere()
{
    NodeLine line(16, 4);
    SpiralEffect* e = spiral(line, {ZqColor(Qt::magenta)});
    for (const ZqColor& c : line.renderFromBlack(40))
        QVERIFY2(nearColour(c, ZqColor(Qt::magenta)), qPrintable(colourText(c)));
    const QImage image = e->paintMapImage(40, line.group->getPainterPath(), nullptr, nullptr, nullptr);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), QColor(Qt::magenta).rgba());
}

void TestSpiralEffect::zeroRadiusPaintsAndColours()
{
    NodeLine line(16, 4);
    SpiralEffect* e = spiral(line);
    e->setRadius(0);
    // Distances of no arm width: the first table entry, the first colour.
    for (const ZqColor& c : line.renderFromBlack(30))
        QVERIFY2(nearColour(c, ZqColor(Qt::red)), qPrintable(colourText(c)));
    const QImage image = e->paintMapImage(30, line.group->getPainterPath(), nullptr, nullptr, nullptr);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), QColor(Qt::red).rgba());
}

void TestSpiralEffect::armCountHeldAtAHundred()
{
    NodeLine line(4);
    SpiralEffect* e = spiral(line);
    QSignalSpy changed(e, qOverload<>(&Effect::propertiesChanged));
    e->setArmCount(250);
    QCOMPARE(e->armCount(), 100);
    QCOMPARE(changed.count(), 1);
    // 250 is held at 100, the value already stored, so neither call may signal a change.
    e->setArmCount(250);
    e->setArmCount(100);
    QCOMPARE(changed.count(), 1);
    e->setCenterX(50000);
    QCOMPARE(e->centerX(), 35000.0);
    e->setCenterX(35000);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(e->maxValueForProperty("armCount"), QVariant(100));
    // Still paints with a hundred arms per colour.
    QVERIFY(!line.renderFromBlack(5).isEmpty());
}

LP_TEST_MAIN(TestSpiralEffect)
#include "tst_spiraleffect.moc"
