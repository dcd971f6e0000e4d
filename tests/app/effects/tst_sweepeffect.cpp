/*
 * Checks SweepEffect by setting one up in a small scene and comparing what it reports with worked
 * figures, or with a second way of reaching the same result. SweepScene supplies the map, group,
 * effect and row, with a black background. Where a test reads the gradients or their length it
 * calls colorAtPoint first, after all settings are made, because the values it reads are those in
 * place after that call. Qt Test repeats a function for each row of its _data partner where it has
 * one. The last test needs no scene and compares ColorStops with plain gradient reads.
 */
#include "support/recordingeffect.h"
#include "support/testeffect.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/colorstops.h"
#include "effects/sweepeffect.h"
#include "groups/group.h"
#include "groups/path.h"
#include "groups/pathlibrary.h"
#include "groups/vector2.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <memory>

// The sweep across the map: its direction from the angle, the gradient stops
// its percentages make, and node colours that agree with its map picture.
class TestSweepEffect : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase();

    void wholeDegreesOfTheAngle_data();
    void wholeDegreesOfTheAngle();
    void gradientStops_data();
    void gradientStops();
    void percentagesStayWholeWithinRange_data();
    void percentagesStayWholeWithinRange();
    void translucentPaletteMixesOverBackgroundUnlessIgnored();
    void nodeColoursMatchThePicture_data();
    void nodeColoursMatchThePicture();
    void nodePathFollowsMapScale();
    void withoutPaletteBlackAndNothingPainted();
    void stopsReadAsTheGradient_data();
    void stopsReadAsTheGradient();
};

namespace {
// A 400 x 200 group at (50, 60) of a map without fixtures, bound to a show
// row for the sweep.
struct SweepScene
{
    // The path goes round the box corner by corner, and only then is the group moved away from the
    // origin, so a mix-up of map positions and positions inside the box would show. The row comes
    // last because it is made from a finished group and effect.
    SweepScene()
    {
        group = new Group(nullptr, map);
        Path* path = PathLibrary::Instance()->createNewPath();
        path->addPoint(0, 0);
        path->addPoint(400, 0);
        path->addPoint(400, 200);
        path->addPoint(0, 200);
        group->addPath(path);
        group->setX(50);
        group->setY(60);
        sweep = new SweepEffect(nullptr, &map);
        sweep->setStartFrame(0);
        sweep->setDuration(101); // progress = frame / 100
        sweep->setBackgroundColor(QStringLiteral("#000000"));
        row.reset(new EffectRow(group, sweep));
    }
    // The row was made from the group and the effect, so it goes before either of them. QVERIFY
    // and QCOMPARE return from the test function when they fail, and a destructor still runs then,
    // which a clean-up at the end of each test would not.
    ~SweepScene()
    {
        row.reset();
        delete sweep;
        delete group;
    }
    // Returned by value, so a caller can hold the path across later calls without relying on the
    // pointer that painterPath hands out.
    QPainterPath outline() const { return *group->outline()->painterPath(map.scale(1.0)); }

    // The effect is given the address of this member. Members are destroyed after the destructor
    // body, so the map is still there while the effect and group are deleted.
    FakePanAndScale map;
    Group* group = nullptr;
    SweepEffect* sweep = nullptr;
    std::unique_ptr<EffectRow> row;
};

using Stops = QList<QPair<double, int>>; // position, palette index (-1 the background)
} // namespace

// Qt Test runs this once after the last test. The palette library is one shared instance and
// belongs to no scene, so no scene's destructor can empty it.
void TestSweepEffect::cleanupTestCase() { PaletteLibrary::Instance()->clear(); }

// The expected degrees are 360 minus the angle, brought into 0 to 359 and cut to a whole number,
// while angle() keeps what was set. So 45 gives 315, -90 gives 450 and then 90, and 359.5 gives
// 0.5 and then 0.
void TestSweepEffect::wholeDegreesOfTheAngle_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("degrees");
    QTest::addColumn<double>("stored");
    QTest::newRow("right") << 0.0 << 0 << 0.0;
    QTest::newRow("up") << 90.0 << 270 << 90.0;
    QTest::newRow("down") << 270.0 << 90 << 270.0;
    QTest::newRow("up right") << 45.0 << 315 << 45.0;
    QTest::newRow("minus 90") << -90.0 << 90 << -90.0;
    QTest::newRow("half a degree short of round") << 359.5 << 0 << 359.5;
    QTest::newRow("twice round") << 720.0 << 0 << 720.0;
    // Beyond -360 .. 720 (a file, a script): taken round first.
    QTest::newRow("1000") << 1000.0 << 80 << 1000.0;
    QTest::newRow("-400") << -400.0 << 40 << -400.0;
    // Values that are not finite have no remainder to take, so these are the rows where the stored
    // angle changes too: it becomes 0.
    QTest::newRow("no number") << double(NAN) << 0 << 0.0;
    QTest::newRow("infinite") << double(INFINITY) << 0 << 0.0;
}

void TestSweepEffect::wholeDegreesOfTheAngle()
{
    QFETCH(double, angle);
    QFETCH(int, degrees);
    QFETCH(double, stored);
    SweepScene scene;
    scene.sweep->setPaletteColors({ZqColor(Qt::green)});
    scene.sweep->setAngle(angle);
    QCOMPARE(scene.sweep->angleDegrees(), degrees);
    QCOMPARE(scene.sweep->angle(), stored);
    // Every direction has its geometry: a gradient as long as the box is wide across it.
    scene.sweep->colorAtPoint(50, 0, QPointF(10, 10), ZqColor());
    const double theta = (360.0 - (std::isfinite(angle) ? angle : 0.0)) * Effect::PI / 180.0;
    // The box measures 400 * |cos| + 200 * |sin| along the direction, and the gradient is twice
    // that: 800 at 0 degrees, 400 at 90, about 848.5 at 45. For 359.5 the formula gives about
    // 803.5 against 800, which is why the check allows 5 units.
    const double across = 2.0 * (400.0 * std::fabs(std::cos(theta)) + 200.0 * std::fabs(std::sin(theta)));
    // (359.5 takes the axis geometry of 0 degrees, a few units shorter.)
    QVERIFY2(qAbs(scene.sweep->gradientLength() - across) < 5.0,
             qPrintable(QStringLiteral("%1 / %2").arg(scene.sweep->gradientLength()).arg(across)));
}

// The first half of the gradient is background and the palette shares the rest from 0.501 in equal
// bands. The background fade pulls the end of the plain background back by its share of 0.5, so 40
// percent gives 0.5 - 0.2 = 0.3, and 100 percent reaches 0.0, where only one stop can stand.
void TestSweepEffect::gradientStops_data()
{
    QTest::addColumn<int>("colors");
    QTest::addColumn<int>("bgFade");
    QTest::addColumn<int>("fade");
    QTest::addColumn<Stops>("stops");
    QTest::newRow("one colour") << 1 << 0 << 0 << Stops{{0.0, -1}, {0.5, -1}, {0.501, 0}, {1.0, 0}};
    QTest::newRow("background fade 40") << 1 << 40 << 0 << Stops{{0.0, -1}, {0.3, -1}, {0.501, 0}, {1.0, 0}};
    QTest::newRow("background fade 100 replaces the first stop")
        << 1 << 100 << 0 << Stops{{0.0, -1}, {0.501, 0}, {1.0, 0}};
    // Two colours meet at 0.501 + 0.25 = 0.751. Without a fade the stops lie 0.001 to either side,
    // at 0.75 and 0.752; a full fade spreads them by half a band, 0.125, to 0.626 and 0.876.
    QTest::newRow("no fade: edges of 0.001") << 2 << 0 << 0
                                             << Stops{{0.0, -1}, {0.5, -1}, {0.501, 0}, {0.75, 0}, {0.752, 1}, {1.0, 1}};
    QTest::newRow("full fade") << 2 << 0 << 100
                               << Stops{{0.0, -1}, {0.5, -1}, {0.501, 0}, {0.626, 0}, {0.876, 1}, {1.0, 1}};
    // Bands are 0.5 / 3 wide, so the colours meet at 0.667667 and 0.834333. Half a fade moves the
    // stops a quarter of a band, 0.041667, to each side, giving 0.626 and 0.709333, then 0.792667
    // and 0.876.
    QTest::newRow("three colours, half fade")
        << 3 << 20 << 50
        << Stops{{0.0, -1}, {0.4, -1}, {0.501, 0}, {0.626, 0}, {0.70933333, 1}, {0.79266667, 1}, {0.876, 2}, {1.0, 2}};
}

void TestSweepEffect::gradientStops()
{
    QFETCH(int, colors);
    QFETCH(int, bgFade);
    QFETCH(int, fade);
    QFETCH(Stops, stops);
    const QList<ZqColor> palette = {ZqColor(Qt::red), ZqColor(Qt::green), ZqColor(Qt::blue)};
    SweepScene scene;
    scene.sweep->setPaletteColors(palette.mid(0, colors));
    scene.sweep->setBGFadePercentage(bgFade);
    scene.sweep->setFadePercentage(fade);
    scene.sweep->colorAtPoint(50, 0, QPointF(10, 10), ZqColor());
    // Both gradients must carry the same stops. The count is compared first, and a mismatch leaves
    // the test there, so the loop cannot index past the expected list.
    for (const QLinearGradient* g : {&scene.sweep->colorGradient(), &scene.sweep->screenGradient()}) {
        const QGradientStops got = g->stops();
        QCOMPARE(got.size(), stops.size());
        for (int i = 0; i < got.size(); ++i) {
            QVERIFY2(qAbs(got.at(i).first - stops.at(i).first) < 1e-6,
                     qPrintable(QStringLiteral("stop %1 at %2").arg(i).arg(got.at(i).first)));
            const int c = stops.at(i).second;
            QCOMPARE(got.at(i).second, c < 0 ? QColor(Qt::black) : palette.at(c).getQColor(true));
        }
    }
}

void TestSweepEffect::percentagesStayWholeWithinRange_data()
{
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("saved");
    QTest::newRow("above 100") << QVariant(150) << 100.0 << "100";
    QTest::newRow("negative") << QVariant(-5) << 0.0 << "0";
    // 37.9 becomes 37, not 38: the fraction is cut off, and the text form is converted to a number
    // on the way.
    QTest::newRow("a stored real") << QVariant(QStringLiteral("37.9")) << 37.0 << "37";
}

void TestSweepEffect::percentagesStayWholeWithinRange()
{
    QFETCH(QVariant, written);
    QFETCH(double, stored);
    QFETCH(QString, saved);
    SweepScene scene;
    for (const char* name : {"bgFadePercentage", "fadePercentage"}) {
        // As the property table, a file or a script writes them.
        QVERIFY(scene.sweep->setProperty(name, written));
        QCOMPARE(scene.sweep->property(name).toDouble(), stored);
        QDomDocument doc;
        bool ok = false;
        const QDomElement element = scene.sweep->createElement(doc, ok, QString(), false);
        QVERIFY(ok);
        // The saved element bears the property's name and holds the corrected whole number, not
        // the value that was written.
        QCOMPARE(element.firstChildElement(QLatin1String(name)).text(), saved);
    }
}

void TestSweepEffect::translucentPaletteMixesOverBackgroundUnlessIgnored()
{
    SweepScene scene;
    scene.sweep->setBackgroundColor(QStringLiteral("#0000ff"));
    scene.sweep->setPaletteColors({ZqColor(QColor(255, 0, 0, 128))});
    scene.sweep->colorAtPoint(50, 0, QPointF(10, 10), ZqColor());
    // By default the palette colour keeps its own alpha in the gradient.
    QCOMPARE(scene.sweep->colorGradient().stops().last().second.alpha(), 128);
    scene.sweep->setTransparentFg(false);
    scene.sweep->colorAtPoint(50, 0, QPointF(10, 10), ZqColor());
    // With the alpha ignored, red at 128 of 255 over blue gives red 128 and blue 255 - 128 = 127,
    // fully opaque. One unit either way is left for rounding, and the first stop must still be the
    // plain background.
    for (const QLinearGradient* g : {&scene.sweep->colorGradient(), &scene.sweep->screenGradient()}) {
        const QColor mixed = g->stops().last().second;
        QCOMPARE(mixed.alpha(), 255);
        QVERIFY(qAbs(mixed.red() - 128) <= 1 && mixed.green() == 0 && qAbs(mixed.blue() - 127) <= 1);
        QCOMPARE(g->stops().first().second, QColor(Qt::blue));
    }
}

void TestSweepEffect::nodeColoursMatchThePicture_data()
{
    QTest::addColumn<double>("angle");
    for (double a : {0.0, 45.0, 90.0, 135.0, 180.0, 225.0, 270.0, 315.0, 359.5, -90.0})
        QTest::addRow("%g", a) << a;
}

void TestSweepEffect::nodeColoursMatchThePicture()
{
    QFETCH(double, angle);
    SweepScene scene;
    scene.sweep->setPaletteColors({ZqColor(Qt::red), ZqColor(Qt::green), ZqColor(Qt::blue)});
    scene.sweep->setAngle(angle);
    // Soft stops everywhere, so a pixel of rounding is a small difference.
    scene.sweep->setBGFadePercentage(100);
    scene.sweep->setFadePercentage(100);
    const QPainterPath outline = scene.outline();
    // From halfway on, no node position reaches past the doubled box, where
    // the node path holds it at the edge and the picture does not.
    for (qint64 frame : {50, 70, 85, 100}) {
        // The copy holds its own pixels, so the colorAtPoint calls below cannot alter the picture
        // they are compared with.
        const QImage image = scene.sweep->paintMapImage(frame, outline, nullptr, nullptr, nullptr).copy();
        QCOMPARE(image.size(), QSize(400, 200));
        int worst = 0;
        QString where;
        // Every seventh pixel from 3 on covers the box in both directions at a fraction of the
        // cost of reading all 80000.
        for (int y = 3; y < 200; y += 7) {
            for (int x = 3; x < 400; x += 7) {
                const QColor painted = image.pixelColor(x, y);
                // Positions count from the corner of the box, not of the map, just as the picture
                // does. The added half puts the node at the centre of the pixel.
                const QColor node = scene.sweep->colorAtPoint(frame, 0, QPointF(x + 0.5, y + 0.5), ZqColor())
                                        .getQColor(true);
                const int d = qMax(qAbs(painted.red() - node.red()),
                                   qMax(qAbs(painted.green() - node.green()), qAbs(painted.blue() - node.blue())));
                if (d > worst) {
                    worst = d;
                    where = QStringLiteral("frame %1 (%2, %3): painted %4, node %5")
                                .arg(frame)
                                .arg(x)
                                .arg(y)
                                .arg(painted.name(), node.name());
                }
            }
        }
        // The largest difference in a channel may be 8 of 255. Only the worst place is kept for
        // the message, so a failure names the point that is furthest off.
        QVERIFY2(worst <= 8, qPrintable(where));
    }
}

void TestSweepEffect::nodePathFollowsMapScale()
{
    SweepScene scene;
    scene.sweep->setPaletteColors({ZqColor(Qt::green)});
    scene.sweep->colorAtPoint(50, 0, QPointF(10, 10), ZqColor());
    // Reading the length here proves that a geometry for scale 1 already exists before the zoom
    // changes; a stale one would still say 800 at the end.
    QCOMPARE(scene.sweep->gradientLength(), 800.0);
    scene.map.zoom = 2.0;
    // The node at the left edge, halfway: on the palette side at either scale.
    QCOMPARE(scene.sweep->colorAtPoint(60, 0, QPointF(2, 2), ZqColor()).getQColor(true), QColor(Qt::green));
    QCOMPARE(scene.sweep->gradientLength(), 1600.0);
}

void TestSweepEffect::withoutPaletteBlackAndNothingPainted()
{
    SweepScene scene;
    QCOMPARE(scene.sweep->numColors(), 0);
    // White is passed in, so a black result cannot be the argument handed back.
    QCOMPARE(scene.sweep->colorAtPoint(50, 0, QPointF(10, 10), ZqColor(Qt::white)).getQColor(true),
             QColor(Qt::black));
    const QImage& image = scene.sweep->paintMapImage(50, scene.outline(), nullptr, nullptr, nullptr);
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
}

using ColourStopList = QVector<std::pair<double, QColor>>;

// The stops a sweep, a spiral or a chase reads for every node, found by
// halving: each read is the colour the gradient's own walk gives, at the
// stops, between them, outside them and at positions that are no number.
// ColourStopList at one position, which a gradient never keeps, read as the walk
// from the first stop reads them.
void TestSweepEffect::stopsReadAsTheGradient_data()
{
    QTest::addColumn<ColourStopList>("stops");
    const QColor red(255, 0, 0), green(0, 200, 0), blue(0, 0, 255), black(Qt::black);
    QTest::newRow("one") << ColourStopList{{0.4, red}};
    QTest::newRow("two") << ColourStopList{{0.0, red}, {1.0, blue}};
    QTest::newRow("inset") << ColourStopList{{0.2, red}, {0.7, blue}};
    // Six colours after the background, each 0.5 / 6 wide. The first border is at 0.584333, so red
    // ends at 0.574333 and green starts at 0.594333; the list comes to 14 stops, enough for
    // halving to take several steps.
    ColourStopList palette{{0.0, black}, {0.45, black}, {0.501, red}};
    const QColor colours[] = {red, green, blue, QColor(255, 255, 0, 128), QColor(0, 255, 255), red};
    for (int i = 1; i < 6; ++i) {
        const double b = 0.501 + i * 0.5 / 6;
        palette.append({b - 0.01, colours[i - 1]});
        palette.append({b + 0.01, colours[i]});
    }
    palette.append({1.0, red});
    QTest::newRow("palette with fades") << palette;
    QTest::newRow("same colour runs")
        << ColourStopList{{0.0, red}, {0.3, red}, {0.31, blue}, {0.6, blue}, {1.0, blue}};
    // The gradient keeps one stop per position and the last one set wins, so there 0.5 is black
    // only, while the list read through fromColours holds all three.
    QTest::newRow("two at one place")
        << ColourStopList{{0.0, red}, {0.5, green}, {0.5, blue}, {0.5, black}, {1.0, red}};
    // setColorAt sorts by position, so the gradient sees 0.2, 0.5, 0.8, but the list keeps the
    // order written here.
    QTest::newRow("falling") << ColourStopList{{0.8, red}, {0.2, blue}, {0.5, green}};
}

void TestSweepEffect::stopsReadAsTheGradient()
{
    QFETCH(ColourStopList, stops);
    QLinearGradient gradient;
    QVector<std::pair<double, ZqColor>> colours;
    for (const auto& stop : std::as_const(stops)) {
        gradient.setColorAt(stop.first, stop.second);
        ZqColor c;
        c = stop.second;
        colours.append(std::make_pair(stop.first, c));
    }
    const ColorStops fromGradient(gradient.stops());
    const ColorStops fromColours(colours);
    QVector<double> positions{-0.5, 0.0, 1.0, 1.5, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (int i = 0; i < stops.size(); ++i) {
        positions.append(stops.at(i).first);
        // The nearest doubles below and above each stop catch a search that picks the wrong
        // neighbour by a hair. At 0.0 and 1.0 they also fall just outside the range.
        positions.append(std::nextafter(stops.at(i).first, -1.0));
        positions.append(std::nextafter(stops.at(i).first, 2.0));
    }
    for (int k = 1; k < 100; ++k)
        positions.append(k / 100.0);
    // Compares the 16-bit channels and the colour spec exactly, without tolerance: both ways of
    // reading must agree to the last bit.
    auto words = [](const ZqColor& c) {
        unsigned int r = 0, g = 0, b = 0, a = 0;
        c.getRgb16(&r, &g, &b, &a);
        return QVector<unsigned int>{r, g, b, a, unsigned(c.spec())};
    };
    for (double p : std::as_const(positions)) {
        // Set back to 0 for each position, so the reference read starts at the first stop and does
        // not depend on the position before it.
        int hint = 0;
        const ZqColor walked = fromColours.at(p, hint);
        QCOMPARE(words(fromColours.at(p)), words(walked));
        QCOMPARE(words(fromGradient.at(p)), words(ZqColor::colorFromGradient(gradient, p)));
    }
}

// The class is declared in this source file, so the moc output has to be included below it for
// Q_OBJECT to link.
LP_TEST_MAIN(TestSweepEffect)
#include "tst_sweepeffect.moc"
