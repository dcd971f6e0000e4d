/*
 * Checks SweepNodeEffect, which colours nodes by their place in the group's order, against entries
 * and colours worked out by hand. updateColorList builds a list of background, optional fade and
 * palette bands for a given number of active nodes, and each node reads an entry further along as
 * progress grows. Two tests call updateColorList directly on an effect without a group. The others
 * place the effect in a scene and go through colorAtPoint, paintMapImage or paintTimeline. They
 * share the palette, the comparison and the set-up in the unnamed namespace.
 */
#include "support/modifierscene.h"
#include "support/nodeline.h"
#include "support/placeeffect.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/sweepnodeeffect.h"

#include <cmath>

// The sweep along the node order: the list it builds along its axis, where
// each node reads it as the sweep travels, and the picture it paints.
class TestSweepNodeEffect : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase();

    void listLengthFollowsTheBackgroundFade_data();
    void listLengthFollowsTheBackgroundFade();
    void listHoldsBackgroundFadeAndBands_data();
    void listHoldsBackgroundFadeAndBands();
    void startsOnBackgroundAndEndsOnThePalette();
    void directionAndColourOrder_data();
    void directionAndColourOrder();
    void roundsUpFromNinetyFivePercent();
    void pictureShowsTheNodeColours_data();
    void pictureShowsTheNodeColours();
    void nodesNumberedOutsideTheOrderReadTheListEnds();
    void withoutPaletteBlackAndNothingPainted();
    void withoutActiveNodesBlack();
    void timelineBlockShowsColoursInSweepOrder();
};

namespace {
// The order matters: the data rows name these colours by index, and the reversal tests expect blue
// where red was.
const QList<ZqColor> kRgb = {ZqColor(Qt::red), ZqColor(Qt::green), ZqColor(Qt::blue)};

// Compares as floating point with a tiny margin, since blends reach the same colour by different
// sums. Alpha counts as well.
bool near(const ZqColor& a, const ZqColor& b)
{
    double r1, g1, b1, a1, r2, g2, b2, a2;
    a.getRgbF(&r1, &g1, &b1, &a1);
    b.getRgbF(&r2, &g2, &b2, &a2);
    return qAbs(r1 - r2) < 1e-9 && qAbs(g1 - g2) < 1e-9 && qAbs(b1 - b2) < 1e-9 && qAbs(a1 - a2) < 1e-9;
}

QString describe(const ZqColor& c) { return c.getQColor().name(QColor::HexArgb); }

// An empty palette is not passed on, so the effect stays as constructed, with no colours at all.
SweepNodeEffect* sweep(NodeLine& line, qint64 duration, const QList<ZqColor>& palette = kRgb)
{
    auto* e = line.put(new SweepNodeEffect(nullptr, &line.rig.map), 0, duration);
    if (!palette.isEmpty())
        e->setPaletteColors(palette);
    e->setBackgroundColor(QStringLiteral("#000000"));
    return e;
}

// Each node is asked with the same empty position, so differences can come only from its index.
// White goes in as the last argument to tell a computed black from an argument handed back.
ZqColor at(Effect* e, qint64 frame, int node) { return e->colorAtPoint(frame, node, QPointF(), ZqColor(Qt::white)); }
} // namespace

void TestSweepNodeEffect::cleanupTestCase() { PaletteLibrary::Instance()->clear(); }

// The list holds twice the active count, plus the background fade's share of that count, rounded
// up. For 7 nodes at 50 percent that is 14 + 3.5, so 18; with no active nodes it is empty.
void TestSweepNodeEffect::listLengthFollowsTheBackgroundFade_data()
{
    QTest::addColumn<int>("bgFade");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("length");
    QTest::newRow("no fade: background and bands") << 0 << 30 << 60;
    QTest::newRow("full fade: nA more") << 100 << 30 << 90;
    QTest::newRow("half fade rounds up") << 50 << 7 << 18;
    QTest::newRow("no active nodes") << 40 << 0 << 0;
}

void TestSweepNodeEffect::listLengthFollowsTheBackgroundFade()
{
    QFETCH(int, bgFade);
    QFETCH(int, active);
    QFETCH(int, length);
    FakePanAndScale map;
    SweepNodeEffect e(nullptr, &map);
    e.setPaletteColors(kRgb);
    e.setBGFadePercentage(bgFade);
    // The count is passed in directly, so the length can be tested for any number of nodes without
    // building a group.
    e.updateColorList(bgFade / 100.0, active);
    QCOMPARE(e.sweepColors().size(), length);
    QCOMPARE(e.sweepScreenColors().size(), length);
}

// Without a background fade, entries 0 to 29 are background and the bands start at 30, 40 and 50.
// A full fade adds 30 entries from 30 on, so entry 45 is 15 / 30 = 0.5 of the way to red and the
// bands start at 60.
void TestSweepNodeEffect::listHoldsBackgroundFadeAndBands_data()
{
    QTest::addColumn<int>("bgFade");
    QTest::addColumn<int>("fade");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("from");   // colour index, -1 the background
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("weight");
    // nA = 30, three colours: bands of 10 entries.
    QTest::newRow("background zone") << 0 << 0 << 29 << -1 << -1 << 0.0;
    QTest::newRow("first band starts hard") << 0 << 0 << 30 << 0 << 0 << 0.0;
    QTest::newRow("second band") << 0 << 0 << 45 << 1 << 1 << 0.0;
    QTest::newRow("last band") << 0 << 0 << 59 << 2 << 2 << 0.0;
    QTest::newRow("fade into the first colour") << 100 << 0 << 45 << -1 << 0 << 0.5;
    QTest::newRow("fade zone ends on it") << 100 << 0 << 60 << 0 << 0 << 0.0;
    QTest::newRow("wide fades meet halfway") << 0 << 100 << 40 << 0 << 1 << 0.5;
    QTest::newRow("plain only at the middle") << 0 << 100 << 45 << 1 << 1 << 0.0;
    // With full fades a colour is plain only at the middle of its band, here 45, and the next
    // middle is 55. Entry 47 is therefore 2 / 10 = 0.2 on the way from green to blue.
    QTest::newRow("quarter into the next") << 0 << 100 << 47 << 1 << 2 << 0.2;
    QTest::newRow("no fade at the first start") << 0 << 100 << 31 << 0 << 0 << 0.0;
    QTest::newRow("no fade at the last end") << 0 << 100 << 59 << 2 << 2 << 0.0;
}

void TestSweepNodeEffect::listHoldsBackgroundFadeAndBands()
{
    QFETCH(int, bgFade);
    QFETCH(int, fade);
    QFETCH(int, entry);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, weight);
    FakePanAndScale map;
    SweepNodeEffect e(nullptr, &map);
    e.setPaletteColors(kRgb);
    e.setBackgroundColor(QStringLiteral("#000000"));
    e.setBGFadePercentage(bgFade);
    e.setFadePercentage(fade);
    e.updateColorList(bgFade / 100.0, 30);
    // Index -1 stands for the background and must match the black set on the effect above.
    auto color = [](int i) { return i < 0 ? ZqColor(Qt::black) : kRgb.at(i); };
    const ZqColor expected = ZqColor::blend(color(from), color(to), weight);
    const ZqColor got = e.sweepColors().at(entry);
    QVERIFY2(near(got, expected), qPrintable(describe(got) + QStringLiteral(" / ") + describe(expected)));
    QCOMPARE(e.sweepScreenColors().at(entry), expected.getQColor(true));
}

// The expected colours fit a reading place of 31 * progress + 29 - i for node i. At frame 0 even
// node 0 is at 29, the last background entry. At frame 100 node 29 is at 31 in the red band, node
// 15 at 45 in the green one, and node 0 at 60, just past the final entry, where it shows the last
// colour.
void TestSweepNodeEffect::startsOnBackgroundAndEndsOnThePalette()
{
    NodeLine line(30);
    SweepNodeEffect* e = sweep(line, 101); // progress = frame / 100
    for (int i = 0; i < 30; ++i)
        QVERIFY2(near(at(e, 0, i), ZqColor(Qt::black)), qPrintable(QString::number(i)));
    // At the end the first node of the order is on the last band, the last
    // node just inside the first.
    QVERIFY(near(at(e, 100, 0), ZqColor(Qt::blue)));
    QVERIFY(near(at(e, 100, 29), ZqColor(Qt::red)));
    QVERIFY(near(at(e, 100, 15), ZqColor(Qt::green)));
}

void TestSweepNodeEffect::directionAndColourOrder_data()
{
    QTest::addColumn<bool>("reverseEffect");
    QTest::addColumn<bool>("reverseColors");
    QTest::addColumn<int>("leading");  // the node the band has just reached
    QTest::addColumn<int>("step");     // towards the background
    QTest::addColumn<QColor>("leadingColor");
    QTest::newRow("first to last") << false << false << 14 << 1 << QColor(Qt::red);
    QTest::newRow("last to first") << true << false << 15 << -1 << QColor(Qt::red);
    QTest::newRow("reversed colours") << false << true << 14 << 1 << QColor(Qt::blue);
    QTest::newRow("both reversed: last colour from the last node") << true << true << 15 << -1 << QColor(Qt::blue);
}

// At half progress node 14 reads at 15.5 + 15 = 30.5, inside the first band, and node 15 at 29.5,
// still background. Reversing the effect mirrors the nodes, so 15 leads and the background lies
// towards node 0; reversing the colours changes only which one comes first.
void TestSweepNodeEffect::directionAndColourOrder()
{
    QFETCH(bool, reverseEffect);
    QFETCH(bool, reverseColors);
    QFETCH(int, leading);
    QFETCH(int, step);
    QFETCH(QColor, leadingColor);
    NodeLine line(30);
    SweepNodeEffect* e = sweep(line, 101);
    e->setReverseEffect(reverseEffect);
    e->setReverseColors(reverseColors);
    // Halfway the band has covered half the order.
    QVERIFY(near(at(e, 50, leading), ZqColor(leadingColor)));
    for (int i = leading + step; i >= 0 && i < 30; i += step)
        QVERIFY2(near(at(e, 50, i), ZqColor(Qt::black)), qPrintable(QString::number(i)));
    // Eleven nodes behind the leading one is more than a band of 10, so this node has moved on to
    // the second colour and must not have fallen back to background.
    QVERIFY(!at(e, 50, leading - 11 * step).isBlack());
}

// Below 95 percent the fraction of the place is dropped, so 29.14 reads entry 29. From 95 percent
// on it is rounded up, so 29.45 reads entry 30, the first red one.
void TestSweepNodeEffect::roundsUpFromNinetyFivePercent()
{
    NodeLine line(30);
    SweepNodeEffect* e = sweep(line, 101);
    // The last node sits at 29.14 and then 29.45 along the list, just
    // before the first band at 30.
    QVERIFY(near(at(e, 94, 29), ZqColor(Qt::black)));
    QVERIFY(near(at(e, 95, 29), ZqColor(Qt::red)));
}

void TestSweepNodeEffect::pictureShowsTheNodeColours_data()
{
    QTest::addColumn<bool>("reverseEffect");
    QTest::addColumn<bool>("reverseColors");
    QTest::newRow("forward") << false << false;
    QTest::newRow("reversed") << true << true;
}

void TestSweepNodeEffect::pictureShowsTheNodeColours()
{
    QFETCH(bool, reverseEffect);
    QFETCH(bool, reverseColors);
    NodeLine line(30);
    SweepNodeEffect* e = sweep(line, 32); // whole list steps: (nA + 1) * progress = frame
    e->setReverseEffect(reverseEffect);
    e->setReverseColors(reverseColors);
    const QPainterPath path = *line.group->outline()->painterPath(line.rig.map.scale(1.0));
    // Frames 0 to 28 stay below 95 percent, as 28 / 31 is about 0.903, so the rounding up near the
    // end takes no part here.
    for (qint64 f = 0; f < 29; ++f) {
        e->paintMapImage(f, path, nullptr, nullptr, nullptr);
        for (int i = 0; i < 30; ++i) {
            const QColor expected = at(e, f, i).getQColor(true);
            // displayColor is what painting left on the node, so it is read after paintMapImage
            // for the same frame.
            QCOMPARE(line.nodes.at(i)->displayColor(), expected);
        }
    }
}

void TestSweepNodeEffect::nodesNumberedOutsideTheOrderReadTheListEnds()
{
    NodeLine line(6);
    SweepNodeEffect* e = sweep(line, 11, {ZqColor(Qt::red)});
    // In the reversed direction low order numbers lie towards the background end, which puts -40
    // before the start of the list and not past its end.
    e->setReverseEffect(true);
    line.group->setReuseExistingOrder(true);
    line.group->clearCache();
    // The count is confirmed before the numbers are set, so that the six numbers below match six
    // nodes one to one.
    QCOMPARE(line.group->numberOfNodes(), 6);
    // A kept order whose numbers a script set, one of them below 1.
    line.group->setNodeOrderNumbers({1, 2, -40, 3, 4, 5});
    QCOMPARE(line.group->numberOfNodes(), 6);
    // A number below 1 does not count as active, so the list is built for 5 nodes although the
    // group holds 6.
    QCOMPARE(line.group->orderNumberOfActiveNodes(), 5);
    for (qint64 f = 0; f <= 10; ++f) {
        // Far before the list: its first entry, the background.
        QVERIFY(near(at(e, f, 2), ZqColor(Qt::black)));
        line.render(f);
    }
    const QPainterPath path = *line.group->outline()->painterPath(line.rig.map.scale(1.0));
    e->paintMapImage(10, path, nullptr, nullptr, nullptr);
    // Every other node still shows its own entry: all the palette by now.
    for (int i : {0, 1, 3, 4, 5})
        QCOMPARE(line.nodes.at(i)->displayColor(), QColor(Qt::red));
    QCOMPARE(line.nodes.at(2)->displayColor(), QColor(Qt::black));
}

void TestSweepNodeEffect::withoutPaletteBlackAndNothingPainted()
{
    NodeLine line(5);
    SweepNodeEffect* e = sweep(line, 20, {});
    QCOMPARE(e->numColors(), 0);
    QVERIFY(near(at(e, 10, 2), ZqColor(Qt::black)));
    const QPainterPath path = *line.group->outline()->painterPath(line.rig.map.scale(1.0));
    // Gives every node a known colour first; if painting without a palette touched a node, it
    // would no longer be white.
    for (Node* node : line.nodes)
        node->paint(nullptr, QColor(Qt::white));
    const QImage& image = e->paintMapImage(10, path, nullptr, nullptr, nullptr);
    for (Node* node : line.nodes)
        QCOMPARE(node->displayColor(), QColor(Qt::white));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
}

void TestSweepNodeEffect::withoutActiveNodesBlack()
{
    EffectScene scene; // its group covers no node: an empty list
    auto* e = placeEffect(scene, new SweepNodeEffect(nullptr, &scene.map), 0, 20);
    e->setPaletteColors(kRgb);
    // With an empty list even index 0 has no entry to read, so the answer has to be black before
    // any lookup.
    for (int index : {0, 3})
        QVERIFY(near(at(e, 10, index), ZqColor(Qt::black)));
    QVERIFY(e->sweepColors().isEmpty());
}

void TestSweepNodeEffect::timelineBlockShowsColoursInSweepOrder()
{
    NodeLine line(5);
    SweepNodeEffect* e = sweep(line, 300);
    for (bool reversed : {false, true}) {
        e->setReverseColors(reversed);
        // A white image makes a block that was not painted fail every colour check, as none of the
        // swatches is white.
        PainterInfo info = timelineWindow(400, 400);
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        e->paintTimeline(painter, info, false);
        // Ends drawing on the image before its pixels are read.
        painter.end();
        const QRectF r = e->effectRectangle(info);
        // Leaves 3 pixels free at each side and splits the rest among the three colours. A block
        // 306 wide has swatches of 100, probed a quarter of the way in, at 28, 128 and 228 from
        // its left edge.
        const int swatch = (int(r.width()) - 6) / 3;
        // Near the top, clear of the icon drawn over the block.
        const int y = int(r.y()) + 6;
        auto swatchColor = [&](int i) { return image.pixelColor(int(r.x()) + 3 + i * swatch + swatch / 4, y); };
        QCOMPARE(swatchColor(0), QColor(reversed ? Qt::blue : Qt::red));
        // Green is in the middle either way, so only the outer two swatches show the reversal.
        QCOMPARE(swatchColor(1), QColor(Qt::green));
        QCOMPARE(swatchColor(2), QColor(reversed ? Qt::red : Qt::blue));
    }
}

LP_TEST_MAIN(TestSweepNodeEffect)
#include "tst_sweepnodeeffect.moc"
