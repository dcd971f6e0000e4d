/*
 * Checks an effect that paints a palette as rings travelling between a focal point and a circle
 * while the progress runs from 0 to 1. A helper puts the effect on a block of nodes and a test
 * sets the geometry, then reads the colours from the rendered nodes, from the map image of the
 * same frame, or from a single point. The gradient stops and the limits of the setters are checked
 * directly, without rendering.
 */
#include "support/colourcheck.h"
#include "support/nodeline.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/bursteffect.h"

#include <QSignalSpy>

// Rings of the palette from a focal point: the stops the map paints with,
// the nodes against the map, the direction of travel and the limits of the
// stored values.
class TestBurstEffect : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void stopsMoveWithTheProgress_data();
    void stopsMoveWithTheProgress();
    void bandsTravelFromOrToTheFocalPoint_data();
    void bandsTravelFromOrToTheFocalPoint();
    void nodesReadTheMapsRings();
    void nodeOutsideTheGroupReadsTheCircle_data();
    void nodeOutsideTheGroupReadsTheCircle();
    void onePaletteColourEverywhere();
    void zeroRadiusPaintsAndColours();
    void settersLimitAndReport();
};

namespace {
const QList<ZqColor> kRgb = {ZqColor(Qt::red), ZqColor(Qt::green), ZqColor(Qt::blue)};

// The effect runs frames 0 .. 100: progress = frame / 100.
BurstEffect* burst(NodeLine& line, const QList<ZqColor>& palette = kRgb)
{
    auto* e = line.put(new BurstEffect(nullptr, &line.rig.map), 0, 101);
    e->setPaletteColors(palette);
    return e;
}

QString describeStops(const QGradientStops& stops)
{
    QStringList out;
    for (const QGradientStop& s : stops)
        out << QStringLiteral("%1 %2").arg(s.first).arg(s.second.name());
    return out.join(QStringLiteral(", "));
}
} // namespace

// The palette library is one instance for the whole program, so palettes left by one test would
// reach the next.
void TestBurstEffect::cleanup() { PaletteLibrary::Instance()->clear(); }

void TestBurstEffect::stopsMoveWithTheProgress_data()
{
    QTest::addColumn<QList<QColor>>("palette");
    QTest::addColumn<double>("p");
    QTest::addColumn<QGradientStops>("stops");
    const QColor red(Qt::red), green(Qt::green), blue(Qt::blue);
    QTest::newRow("p 0: i / n, no seam")
        << QList<QColor>{red, green, blue} << 0.0
        << QGradientStops{{0.0, red}, {1.0 / 3, green}, {2.0 / 3, blue}, {1.0, red}};
    QTest::newRow("p 1: back in place, the seam the first colour")
        << QList<QColor>{red, green, blue} << 1.0
        << QGradientStops{{0.0, red}, {1.0 / 3, green}, {2.0 / 3, blue}, {1.0, red}};
    // Red and blue a quarter on: the seam is halfway from blue to red.
    QTest::newRow("p 1/4 of two colours")
        << QList<QColor>{red, blue} << 0.25
        << QGradientStops{{0.0, QColor(128, 0, 128)}, {0.25, red}, {0.75, blue}, {1.0, QColor(128, 0, 128)}};
}

void TestBurstEffect::stopsMoveWithTheProgress()
{
    QFETCH(QList<QColor>, palette);
    QFETCH(double, p);
    QFETCH(QGradientStops, stops);
    const QGradientStops got = BurstEffect::shiftedStops(palette, p);
    bool same = got.size() == stops.size();
    for (int i = 0; same && i < got.size(); ++i) {
        const QColor a = got.at(i).second, b = stops.at(i).second;
        // Halfway between 0 and 255 is 127.5, which may land on 127 or 128, so each colour channel
        // may be one step off.
        same = qAbs(got.at(i).first - stops.at(i).first) < 1e-12 && qAbs(a.red() - b.red()) <= 1
               && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1 && a.alpha() == b.alpha();
    }
    QVERIFY2(same, qPrintable(describeStops(got)));
}

void TestBurstEffect::bandsTravelFromOrToTheFocalPoint_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("step"); // where a colour is ten frames later
    QTest::newRow("outwards") << false << 1;
    QTest::newRow("reversed: inwards") << true << -1;
}

void TestBurstEffect::bandsTravelFromOrToTheFocalPoint()
{
    QFETCH(bool, reverse);
    QFETCH(int, step);
    NodeLine line(10); // node centres 10 + 12 i along y = 10 of a 120 x 12 group
    BurstEffect* e = burst(line, {ZqColor(Qt::red), ZqColor(Qt::blue)});
    // Rings round (0, 10), 120 wide: ten frames move them one node.
    e->setFocalPointX(-60);
    // The offsets count from the group's centre, here (60, 6), so -60 and 4 give (0, 10), level
    // with the node centres. The centre is set to the same place, which keeps the rings
    // concentric.
    e->setFocalPointY(4);
    e->setCenterX(-60);
    e->setCenterY(4);
    e->setRadius(120);
    e->setReverse(reverse);
    const QList<ZqColor> before = line.renderFromBlack(30);
    const QList<ZqColor> after = line.renderFromBlack(40);
    // From 2 to 7 the neighbour at i + step stays within 1 to 8, so the index is valid in both
    // directions.
    for (int i = 2; i < 8; ++i)
        QVERIFY2(nearColour(after.at(i + step), before.at(i), 0.03),
                 qPrintable(QString::number(i) + " " + colourText(after.at(i + step)) + " " + colourText(before.at(i))));
    // An effect standing still in one colour would pass the loop above.
    QVERIFY(!nearColour(after.at(4), before.at(4), 0.1));
}

void TestBurstEffect::nodesReadTheMapsRings()
{
    NodeLine line(16, 4);
    BurstEffect* e = burst(line);
    e->setRadius(30);
    // The centre moves down by 6 below, so unlike in the travel test the focal point and the
    // centre differ and the rings are not concentric.
    e->setFocalPointX(-10);
    e->setCenterY(6);
    for (qint64 frame : {0, 45, 80}) {
        const QImage image = e->paintMapImage(frame, line.group->getPainterPath(), nullptr, nullptr, nullptr);
        const QList<ZqColor> nodes = line.renderFromBlack(frame);
        for (int i = 0; i < nodes.size(); ++i) {
            const QColor pixel = image.pixelColor(10 + 12 * (i % 4), 10 + 12 * (i / 4));
            const QColor node = nodes.at(i).getQColor();
            const int diff = qMax(qAbs(pixel.red() - node.red()),
                                  qMax(qAbs(pixel.green() - node.green()), qAbs(pixel.blue() - node.blue())));
            QVERIFY2(diff <= 12, qPrintable(QStringLiteral("frame %1 node %2: %3 %4")
                                                .arg(frame)
                                                .arg(i)
                                                .arg(pixel.name(), node.name())));
        }
    }
}

void TestBurstEffect::nodeOutsideTheGroupReadsTheCircle_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("outside");
    // The point is rounded to a whole pixel before it is tested against the group: -0.6 becomes -1
    // and is outside, -0.5 becomes 0, the first column. 48.5 is past the last column, 47,
    // whichever way it rounds.
    QTest::newRow("left of the group") << QPointF(-0.6, 6) << true;
    QTest::newRow("a half rounds up into it") << QPointF(-0.5, 6) << false;
    QTest::newRow("beyond its right edge") << QPointF(48.5, 6) << true;
    QTest::newRow("below it") << QPointF(6, 60) << true;
}

void TestBurstEffect::nodeOutsideTheGroupReadsTheCircle()
{
    QFETCH(QPointF, point);
    QFETCH(bool, outside);
    NodeLine line(16, 4); // a 48 x 48 group; its centre is the focal point
    BurstEffect* e = burst(line);
    // The farthest of the points is about 40 units from the centre, well within this circle, so
    // the group's bounds and not the radius decide which rows read the circle's colour.
    e->setRadius(1000);
    // At p = 0.3 the circle's grey (v = 0) reads 0.3 along c0, c2, c1, c0.
    const ZqColor c = e->colorAtPoint(30, 0, point, ZqColor(Qt::black));
    // 0.3 / (1/3) = 0.9, nine tenths of the way from red to blue. The inside row at (0, 6) is 30
    // units from the centre, 0.03 of the radius, and reads about 0.81 instead, far more than 1e-6
    // away.
    const ZqColor circle = ZqColor::blend(ZqColor(Qt::red), ZqColor(Qt::blue), 0.3 / (1.0 / 3));
    QCOMPARE(nearColour(c, circle, 1e-6), outside);
}

void TestBurstEffect::onePaletteColourEverywhere()
{
    NodeLine line(16, 4);
    BurstEffect* e = burst(line, {ZqColor(Qt::yellow)});
    e->setFocalPointX(7);
    for (const ZqColor& c : line.renderFromBlack(64))
        QVERIFY2(nearColour(c, ZqColor(Qt::yellow)), qPrintable(colourText(c)));
    const QImage image = e->paintMapImage(64, line.group->getPainterPath(), nullptr, nullptr, nullptr);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), QColor(Qt::yellow).rgba());
}

void TestBurstEffect::zeroRadiusPaintsAndColours()
{
    NodeLine line(16, 4);
    BurstEffect* e = burst(line);
    e->setRadius(0);
    // No rings: every node and pixel shows the colour on the circle.
    const QList<ZqColor> nodes = line.renderFromBlack(30);
    // Frame 30 is progress 0.3, and 0.3 / (1/3) gives the 0.9.
    const ZqColor circle = ZqColor::blend(ZqColor(Qt::red), ZqColor(Qt::blue), 0.9);
    for (const ZqColor& c : nodes)
        QVERIFY2(nearColour(c, circle, 1e-6), qPrintable(colourText(c)));
    const QImage image = e->paintMapImage(30, line.group->getPainterPath(), nullptr, nullptr, nullptr);
    const QColor first = image.pixelColor(0, 0);
    QVERIFY(qAbs(first.red() - circle.getQColor().red()) <= 1 && qAbs(first.blue() - circle.getQColor().blue()) <= 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixelColor(x, y), first);
    // A negative radius is within the range, whose minimum is -35000. Rendering has to get through
    // it; no colour is compared.
    e->setRadius(-40);
    line.renderFromBlack(31);
}

void TestBurstEffect::settersLimitAndReport()
{
    NodeLine line(4);
    BurstEffect* e = burst(line);
    // Created after burst() has set the palette, so only the setters below are counted. The empty
    // qOverload picks the signal without arguments.
    QSignalSpy changed(e, qOverload<>(&Effect::propertiesChanged));
    e->setRadius(50000);
    QCOMPARE(e->radius(), 35000.0);
    e->setRadius(35000);
    QCOMPARE(changed.count(), 2); // the radius always reports
    // Both values start at 0, so these calls change nothing and stay silent.
    e->setCenterX(0);
    e->setFocalPointY(0);
    QCOMPARE(changed.count(), 2); // already there
    e->setCenterX(90000);
    QCOMPARE(e->centerX(), 35000.0);
    e->setFocalPointY(-90000);
    QCOMPARE(e->focalPointY(), -35000.0); // held within the map's reach either way
    // Two reports from the radius and one from each limited value: 90000 held at 35000 is still a
    // change from 0.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(e->maxValueForProperty("focalPointX"), QVariant(35000));
    QCOMPARE(e->minValueForProperty("radius"), QVariant(-35000));
}

LP_TEST_MAIN(TestBurstEffect)
#include "tst_bursteffect.moc"
