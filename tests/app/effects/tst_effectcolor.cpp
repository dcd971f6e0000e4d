#include "support/maprig.h"
#include "support/testmain.h"

#include "effects/effect.h"
#include "groups/group.h"

#include <QPainterPath>

// The effect side of rendering: frame validity and the fades laid over the
// concrete effect's colour.
namespace {
class BlueEffect : public Effect
{
public:
    using Effect::Effect;
    bool list = false;
    bool supportsColorAtPointList() const override { return list; }

protected:
    ZqColor colorAtPoint_impl(qint64, int, const QPointF&, const ZqColor&) override { return ZqColor(Qt::blue); }
    QVector<ZqColor> colorAtPointList_impl(qint64, const QVector<QPointF>& p, const QVector<ZqColor>&) override
    {
        return QVector<ZqColor>(p.size(), ZqColor(Qt::blue));
    }
};
} // namespace

class TestEffectColor : public QObject
{
    Q_OBJECT
private slots:
    void fades_data();
    void fades();
    void overlappingFadesPreferFadeIn();
    void durationOneHasNoValidFrame();
    void noGroupGivesBlack();
    void listWithFades();
    void imagePathFillsOutline();
};

void TestEffectColor::fades_data()
{
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<QColor>("color");
    // Start 10, duration 20 (end 29), fades of 5: red in, green out, blue effect.
    QTest::newRow("9 is before the start") << qint64(9) << QColor(Qt::black);
    QTest::newRow("10 pure fade-in colour") << qint64(10) << QColor(255, 0, 0);
    QTest::newRow("12 two fifths effect") << qint64(12) << QColor(153, 0, 102);
    QTest::newRow("15 effect") << qint64(15) << QColor(0, 0, 255);
    QTest::newRow("24 effect") << qint64(24) << QColor(0, 0, 255);
    QTest::newRow("27 two fifths effect") << qint64(27) << QColor(0, 153, 102);
    QTest::newRow("29 pure fade-out colour") << qint64(29) << QColor(0, 255, 0);
    QTest::newRow("30 is after the end") << qint64(30) << QColor(Qt::black);
}

void TestEffectColor::fades()
{
    QFETCH(qint64, frame);
    QFETCH(QColor, color);
    MapRig rig;
    Group group(nullptr, rig.map);
    BlueEffect e(nullptr, rig.map);
    e.setGroup(&group);
    e.setStartFrame(10);
    e.setDuration(20);
    e.setFadeIn(5);
    e.setFadeOut(5);
    e.setFadeInColor("#ff0000");
    e.setFadeOutColor("#00ff00");
    QCOMPARE(e.colorAtPoint(frame, 0, QPointF(), ZqColor(Qt::black)).getQColor(), color);
}

void TestEffectColor::overlappingFadesPreferFadeIn()
{
    MapRig rig;
    Group group(nullptr, rig.map);
    BlueEffect e(nullptr, rig.map);
    e.setGroup(&group);
    e.setStartFrame(0);
    e.setDuration(30);
    e.setFadeIn(20);
    e.setFadeOut(20);
    e.setFadeInColor("#ff0000");
    e.setFadeOutColor("#00ff00");
    QCOMPARE(e.colorAtPoint(19, 0, QPointF(), ZqColor()).getQColor().green(), 0);
    QVERIFY(e.colorAtPoint(20, 0, QPointF(), ZqColor()).getQColor().green() > 0);
}

void TestEffectColor::durationOneHasNoValidFrame()
{
    MapRig rig;
    Group group(nullptr, rig.map);
    BlueEffect e(nullptr, rig.map);
    e.setGroup(&group);
    e.setStartFrame(5);
    e.setDuration(1);
    QTest::ignoreMessage(QtDebugMsg, "colorAtPoint: invalid frame 5 (5 - 5)");
    QCOMPARE(e.colorAtPoint(5, 0, QPointF(), ZqColor()).getQColor(), QColor(Qt::black));
}

void TestEffectColor::noGroupGivesBlack()
{
    MapRig rig;
    BlueEffect e(nullptr, rig.map);
    QCOMPARE(e.colorAtPoint(5, 0, QPointF(), ZqColor()).getQColor(), QColor(Qt::black));
}

void TestEffectColor::listWithFades()
{
    MapRig rig;
    Group group(nullptr, rig.map);
    for (bool list : {false, true}) {
        BlueEffect e(nullptr, rig.map);
        e.list = list;
        e.setGroup(&group);
        e.setStartFrame(0);
        e.setDuration(10);
        e.setFadeIn(5);
        e.setFadeInColor("#ff0000");
        const QVector<ZqColor> got = e.colorAtPointList(2, {QPointF(), QPointF(1, 1)}, {ZqColor(), ZqColor()}, {});
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(1).getQColor(), QColor(153, 0, 102));
    }
}

void TestEffectColor::imagePathFillsOutline()
{
    MapRig rig;
    Group group(nullptr, rig.map);
    BlueEffect e(nullptr, rig.map);
    e.setGroup(&group);
    QPainterPath outline;
    outline.addRect(0, 0, 20, 10);
    QImage& image = e.paintMapImage(5, outline, nullptr, nullptr, nullptr);
    QCOMPARE(image.size(), QSize(20, 10));
    QCOMPARE(QColor(image.pixel(5, 5)), QColor(Qt::green));
}

LP_TEST_MAIN(TestEffectColor)
#include "tst_effectcolor.moc"
