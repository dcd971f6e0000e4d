#include "support/fakepanandscale.h"
#include "support/colourcheck.h"
#include "support/nodeline.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/chasingnodeeffect.h"
#include "project/orderednode.h"

#include <QPainter>

// The chase along the node order: the phase strip of the node places, how the
// colours travel along the order, the picture against the node colours, and
// groups whose order changes under the effect.
class TestChasingNodeEffect : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void phasesRepeatEveryColourWidth_data();
    void phasesRepeatEveryColourWidth();
    void colourListRunsThePaletteAndBack_data();
    void colourListRunsThePaletteAndBack();
    void coloursTravelAlongTheOrder_data();
    void coloursTravelAlongTheOrder();
    void sharedOrderNumbersOnePreviewColour();
    void nodeJoiningTheGroupGetsItsPlace();
    void noOrderNumbersInUseGiveBlack();
    void onePaletteColourEverywhere();
};

namespace {
const QList<ZqColor> kRgb = {ZqColor(Qt::red), ZqColor(Qt::green), ZqColor(Qt::blue)};

// The effect runs frames 0 .. 80 over the line: progress = frame / 80.
ChasingNodeEffect* chase(NodeLine& line, double repeat, const QList<ZqColor>& palette = kRgb)
{
    auto* e = line.put(new ChasingNodeEffect(nullptr, &line.rig.map), 0, 81);
    if (!palette.isEmpty())
        e->setPaletteColors(palette);
    e->setRepeat(repeat);
    return e;
}

QList<ZqColor> preview(ChasingNodeEffect* e, NodeLine& line, qint64 frame)
{
    QImage canvas(400, 100, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    QRegion region(canvas.rect());
    QPointF origin;
    e->paintMapImage(frame, line.group->getPainterPath(), &region, &origin, &painter);
    return e->nodeColors();
}
} // namespace

void TestChasingNodeEffect::cleanup() { PaletteLibrary::Instance()->clear(); }

void TestChasingNodeEffect::phasesRepeatEveryColourWidth_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("period");
    QTest::newRow("repeat 4 at zoom 1") << 1.0 << false << 4;
    QTest::newRow("repeat 4 at zoom 2") << 2.0 << false << 8;
    QTest::newRow("reversed at zoom 1") << 1.0 << true << 4;
}

void TestChasingNodeEffect::phasesRepeatEveryColourWidth()
{
    QFETCH(double, zoom);
    QFETCH(bool, reverse);
    QFETCH(int, period);
    FakePanAndScale map;
    map.zoom = zoom;
    ChasingNodeEffect e(nullptr, &map);
    e.setPaletteColors(kRgb);
    e.setRepeat(4);
    e.setReverseEffect(reverse);
    e.buildColorList(2 * period, 2 * period);
    for (int x = 0; x < period; ++x) {
        QCOMPARE(e.phaseAt(x + period), e.phaseAt(x));
        // Sampled at the middle of each place, within 8 bits.
        const double step = (x + 0.5) / period;
        QVERIFY2(qAbs(e.phaseAt(x) - (reverse ? step : 1.0 - step)) <= 1.0 / 255,
                 qPrintable(QString::number(e.phaseAt(x))));
    }
    QCOMPARE(e.phaseAt(-1), 0.0);
    QCOMPARE(e.phaseAt(2 * period), 0.0);
}

void TestChasingNodeEffect::colourListRunsThePaletteAndBack_data()
{
    QTest::addColumn<bool>("reverseColors");
    QTest::addColumn<QList<QColor>>("sequence"); // the colours a node shows over a repeat
    QTest::newRow("forwards") << false << QList<QColor>{Qt::red, Qt::green, Qt::blue, Qt::red};
    QTest::newRow("backwards") << true << QList<QColor>{Qt::blue, Qt::green, Qt::red, Qt::blue};
}

void TestChasingNodeEffect::colourListRunsThePaletteAndBack()
{
    QFETCH(bool, reverseColors);
    QFETCH(QList<QColor>, sequence);
    NodeLine line(4);
    // A place whose phase is 0: the node shows the list in order as the
    // progress runs 0, 1/3, 2/3, 1.
    ChasingNodeEffect* e = chase(line, 1000000);
    e->setReverseEffect(true);
    e->setReverseColors(reverseColors);
    e->setDuration(4);
    e->setEffectRepeat(1);
    line.renderFromBlack(0);
    QCOMPARE(e->phaseAt(0), 0.0);
    for (int f = 0; f < 4; ++f)
        QVERIFY2(nearColour(line.renderFromBlack(f).at(0), ZqColor(sequence.at(f))),
                 qPrintable(QString::number(f) + " " + colourText(line.renderFromBlack(f).at(0))));
}

void TestChasingNodeEffect::coloursTravelAlongTheOrder_data()
{
    QTest::addColumn<bool>("reverseEffect");
    QTest::addColumn<int>("step"); // where a colour is one place later
    QTest::newRow("toward the last order number") << false << 1;
    QTest::newRow("toward order number 1") << true << -1;
}

void TestChasingNodeEffect::coloursTravelAlongTheOrder()
{
    QFETCH(bool, reverseEffect);
    QFETCH(int, step);
    NodeLine line(12);
    ChasingNodeEffect* e = chase(line, 8);
    e->setReverseEffect(reverseEffect);
    // Ten frames move the chase on by an eighth of its width: one place.
    const QList<ZqColor> before = line.renderFromBlack(20);
    const QList<ZqColor> after = line.renderFromBlack(30);
    for (int i = 2; i < 10; ++i)
        QVERIFY2(nearColour(after.at(i + step), before.at(i), 0.02),
                 qPrintable(QString::number(i) + " " + colourText(after.at(i + step)) + " " + colourText(before.at(i))));
    QVERIFY(!nearColour(after.at(4), before.at(4), 0.1));
}

void TestChasingNodeEffect::sharedOrderNumbersOnePreviewColour()
{
    NodeLine line(8);
    ChasingNodeEffect* e = chase(line, 8);
    const QList<OrderedNode*>& covered = line.group->coveredNodes();
    QCOMPARE(covered.size(), 8);
    // Row and column orders number several nodes alike.
    for (int i = 0; i < 8; ++i)
        covered.at(i)->setOrderNumber(i / 2 + 1);

    const QList<ZqColor> shown = preview(e, line, 12);
    QCOMPARE(shown.size(), 8);
    for (int i = 0; i < 8; i += 2)
        QCOMPARE(shown.at(i), shown.at(i + 1));
    QVERIFY(shown.at(0) != shown.at(2));

    // The nodes themselves take their places in the covered-node list.
    const QList<ZqColor> nodes = line.renderFromBlack(12);
    QVERIFY(!nearColour(nodes.at(0), nodes.at(1), 0.01));
    NodeLine plain(8);
    chase(plain, 8);
    const QList<ZqColor> byPlace = plain.renderFromBlack(12);
    for (int i = 0; i < 8; ++i)
        QVERIFY2(nearColour(nodes.at(i), byPlace.at(i)), qPrintable(QString::number(i)));
}

void TestChasingNodeEffect::nodeJoiningTheGroupGetsItsPlace()
{
    NodeLine line(7, 4); // a free place at the end of the second row
    ChasingNodeEffect* e = chase(line, 4);
    line.renderFromBlack(16);
    line.nodes << line.rig.place(QStringLiteral("7"), 10 + 36, 22);
    line.group->setDirty();
    QCOMPARE(line.group->numberOfNodes(), 8);

    // Only the node colours are asked for, as in a show: no picture first.
    const QList<ZqColor> colours = line.renderFromBlack(16);
    // Places 3 and 7 lie one colour width apart.
    QVERIFY2(nearColour(colours.at(7), colours.at(3)),
             qPrintable(colourText(colours.at(7)) + " " + colourText(colours.at(3))));
    QVERIFY(e->phaseAt(7) > 0.0);
}

void TestChasingNodeEffect::noOrderNumbersInUseGiveBlack()
{
    NodeLine line(6);
    ChasingNodeEffect* e = chase(line, 4);
    // Switched to a row order (as a script may) that is not counted yet:
    // nodes covered, no order numbers in use.
    QVERIFY(line.group->numberOfNodes() > 0);
    line.group->setMode(4);
    QCOMPARE(line.group->orderNumberOfActiveNodes(), 0);
    for (const ZqColor& c : line.renderFromBlack(10))
        QVERIFY2(nearColour(c, ZqColor(Qt::black)) && c.alphaF() == 1.0, qPrintable(colourText(c)));
    const QList<ZqColor> shown = preview(e, line, 10);
    for (const ZqColor& c : shown)
        QVERIFY(nearColour(c, ZqColor(Qt::black)));
}

void TestChasingNodeEffect::onePaletteColourEverywhere()
{
    NodeLine line(10);
    ChasingNodeEffect* e = chase(line, 3, {ZqColor(Qt::cyan)});
    for (const ZqColor& c : line.renderFromBlack(33))
        QVERIFY(nearColour(c, ZqColor(Qt::cyan)));
    for (const ZqColor& c : preview(e, line, 33))
        QVERIFY(nearColour(c, ZqColor(Qt::cyan)));
}

LP_TEST_MAIN(TestChasingNodeEffect)
#include "tst_chasingnodeeffect.moc"
