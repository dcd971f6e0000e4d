/*
 * Tests how a pattern effect switched to static picks one frame and holds it. The first tests
 * drive a bare StaticFrameCapture: setOn() sets the state, and the next update() or
 * progressFrame() takes a frame or lets it go, so the switch alone does neither. The later ones
 * drive whole effects through their static settings and compare the nodes with pictures taken
 * while the effect was running. The order of switching and rendering therefore matters: a frame
 * rendered while off is what makes room for a new one.
 */
#include "support/fakepanandscale.h"
#include "support/colourcheck.h"
#include "support/nodeline.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/chasingnodeeffect.h"
#include "effects/effectfactory.h"
#include "effects/staticframecapture.h"

#include <QPainter>
#include <QSignalSpy>

#include <cmath>
#include <limits>

// The frame a pattern effect freezes at: the rule itself, and the same rule
// seen through the nodes of the four effects that freeze this way.
class TestStaticFrameCapture : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void keptFrameLiesWithinTheEffect_data();
    void keptFrameLiesWithinTheEffect();
    void takenAtTheFirstFrameAfterSwitchingOn_data();
    void takenAtTheFirstFrameAfterSwitchingOn();
    void progressFrameReportsATakenFrameOnce();

    void effectsFreezeTheFrameShown_data();
    void effectsFreezeTheFrameShown();
    void loadedStaticFrameIsShownAsItIs_data();
    void loadedStaticFrameIsShownAsItIs();
    void chasingNodeFreezesWhicheverPathRunsFirst_data();
    void chasingNodeFreezesWhicheverPathRunsFirst();
};

namespace {
// The colours an effect of the type shows at each frame while not static.
QList<QList<ZqColor>> referenceFrames(int id, const QList<qint64>& frames)
{
    // A line and effect of its own, so that nothing frozen in the effect under test can leak into
    // the expected pictures.
    NodeLine line(16, 4);
    line.put(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &line.rig.map, id), 0, 100);
    QList<QList<ZqColor>> out;
    for (qint64 f : frames)
        out << line.renderFromBlack(f);
    return out;
}

// Rows shared by the tests that run over the effect types; the numbers are the ids EffectFactory
// takes.
void addEffectRows()
{
    QTest::addColumn<int>("id");
    QTest::newRow("chasing") << 3;
    QTest::newRow("chasing node") << 20;
    QTest::newRow("burst") << 9;
    QTest::newRow("spiral") << 14;
}
} // namespace

void TestStaticFrameCapture::cleanup() { PaletteLibrary::Instance()->clear(); }

void TestStaticFrameCapture::keptFrameLiesWithinTheEffect_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("kept");
    // The kept frame is cut to a whole number and held within 0 to duration - 1. With a duration
    // of 0 that upper end would be -1, and the answer is still 0. NaN also gives 0, while infinity
    // counts as past the end.
    QTest::newRow("inside") << 40.0 << qint64(100) << qint64(40);
    QTest::newRow("cut to a whole frame") << 12.9 << qint64(100) << qint64(12);
    QTest::newRow("the last frame") << 99.0 << qint64(100) << qint64(99);
    QTest::newRow("past the end") << 150.0 << qint64(100) << qint64(99);
    QTest::newRow("past the end, not whole") << 99.5 << qint64(100) << qint64(99);
    QTest::newRow("before the start") << -5.0 << qint64(100) << qint64(0);
    QTest::newRow("no frames at all") << 5.0 << qint64(0) << qint64(0);
    QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << qint64(100) << qint64(0);
    QTest::newRow("endless") << std::numeric_limits<double>::infinity() << qint64(100) << qint64(99);
}

void TestStaticFrameCapture::keptFrameLiesWithinTheEffect()
{
    QFETCH(double, offset);
    QFETCH(qint64, duration);
    QFETCH(qint64, kept);
    // The same bounds are checked on both ways in. setFrame() stores a frame even while the
    // capture is off; update() takes one only after setOn(true), and returns true when it does.
    StaticFrameCapture typed(false);
    typed.setFrame(offset, duration);
    QCOMPARE(typed.frame(), kept);
    QVERIFY(typed.frameTaken());

    StaticFrameCapture captured(false);
    captured.setOn(true);
    QVERIFY(captured.update(offset, duration));
    QCOMPARE(captured.frame(), kept);
}

void TestStaticFrameCapture::takenAtTheFirstFrameAfterSwitchingOn_data()
{
    QTest::addColumn<bool>("takenAtStart");
    QTest::addColumn<qint64>("firstFrozen");
    // Frame 0 kept from the start holds until a frame is seen while off.
    QTest::newRow("frame 0 kept from the start") << true << qint64(0);
    QTest::newRow("no frame kept at the start") << false << qint64(40);
}

void TestStaticFrameCapture::takenAtTheFirstFrameAfterSwitchingOn()
{
    QFETCH(bool, takenAtStart);
    QFETCH(qint64, firstFrozen);
    StaticFrameCapture c(takenAtStart);
    c.setOn(true);
    // update() answers whether this very call took a frame. With frame 0 kept from the start there
    // is nothing to take, so it returns false and frame 40 is ignored.
    QCOMPARE(c.update(40, 100), !takenAtStart);
    QCOMPARE(c.frame(), firstFrozen);

    c.setOn(false);
    QVERIFY(!c.update(45, 100)); // seen while off: let go
    QVERIFY(!c.frameTaken());
    c.setOn(true);
    QVERIFY(c.update(40, 100));
    // Already holding frame 40, so a later frame is neither taken nor reported.
    QVERIFY(!c.update(60, 100));
    QCOMPARE(c.frame(), qint64(40));

    // Off and on again with no frame between keeps it.
    c.setOn(false);
    // setOn() by itself leaves the kept frame alone; letting go needs an update() while off.
    c.setOn(true);
    QVERIFY(!c.update(70, 100));
    QCOMPARE(c.frame(), qint64(40));
}

void TestStaticFrameCapture::progressFrameReportsATakenFrameOnce()
{
    // Declared before the effect that is given its address, so it is destroyed after it.
    FakePanAndScale map;
    ChasingNodeEffect e(nullptr, &map);
    e.setStartFrame(100);
    e.setDuration(100);
    QSignalSpy changed(&e, qOverload<>(&Effect::propertiesChanged));
    StaticFrameCapture c(false);
    // While off, the frame passes through unchanged and nothing is signalled.
    QCOMPARE(c.progressFrame(e, 130), qint64(130));
    QCOMPARE(changed.count(), 0);
    c.setOn(true);
    QCOMPARE(c.progressFrame(e, 140), qint64(140));
    QCOMPARE(changed.count(), 1);
    // Frames go in and come out on the show's scale, not counted from the effect's start at 100:
    // 170 comes back as the held 140, without a second signal.
    QCOMPARE(c.progressFrame(e, 170), qint64(140));
    QCOMPARE(changed.count(), 1);
}

void TestStaticFrameCapture::effectsFreezeTheFrameShown_data() { addEffectRows(); }

void TestStaticFrameCapture::effectsFreezeTheFrameShown()
{
    QFETCH(int, id);
    const QList<QList<ZqColor>> ref = referenceFrames(id, {40, 70, 90, 99});
    // The pictures must differ, or a frozen effect could not be told from a running one.
    QVERIFY(ref.at(0) != ref.at(2));
    QVERIFY(ref.at(1) != ref.at(2));

    NodeLine line(16, 4);
    Effect* e = line.put(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &line.rig.map, id), 0, 100);
    line.renderFromBlack(10); // played while not static
    // setProperty() returns true only for a declared property, so this also fails if an effect
    // type lacks staticEffect.
    QVERIFY(e->setProperty("staticEffect", true));
    QCOMPARE(line.renderFromBlack(40), ref.at(0));
    QCOMPARE(e->property("staticFrame").toInt(), 40);
    QCOMPARE(line.renderFromBlack(41), ref.at(0));
    QCOMPARE(line.renderFromBlack(90), ref.at(0));

    // Off and on with no frame between: still frame 40.
    e->setProperty("staticEffect", false);
    e->setProperty("staticEffect", true);
    QCOMPARE(line.renderFromBlack(90), ref.at(0));

    // Off, a frame shown, on again at 70: frame 70.
    e->setProperty("staticEffect", false);
    QCOMPARE(line.renderFromBlack(90), ref.at(2));
    e->setProperty("staticEffect", true);
    QCOMPARE(line.renderFromBlack(70), ref.at(1));
    QCOMPARE(line.renderFromBlack(90), ref.at(1));
    QCOMPARE(e->property("staticFrame").toInt(), 70);

    // Taken at the effect's last frame: duration - 1.
    e->setProperty("staticEffect", false);
    // Rendering while off lets go of frame 70; without it the effect would still show 70 below.
    line.renderFromBlack(20);
    e->setProperty("staticEffect", true);
    QCOMPARE(line.renderFromBlack(99), ref.at(3));
    QCOMPARE(e->property("staticFrame").toInt(), 99);
}

void TestStaticFrameCapture::loadedStaticFrameIsShownAsItIs_data() { addEffectRows(); }

void TestStaticFrameCapture::loadedStaticFrameIsShownAsItIs()
{
    QFETCH(int, id);
    const QList<QList<ZqColor>> ref = referenceFrames(id, {12, 50});
    QVERIFY(ref.at(0) != ref.at(1));

    // Declared outside the block so that the saved element outlives the effect and the map it came
    // from.
    QDomDocument doc;
    QDomElement element;
    {
        FakePanAndScale map;
        std::unique_ptr<Effect> saved(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, id));
        saved->setDuration(100);
        saved->setProperty("staticEffect", true);
        saved->setProperty("staticFrame", 12);
        bool ok = false;
        element = saved->createElement(doc, ok, QString(), false);
        QVERIFY(ok);
        QCOMPARE(element.firstChildElement("staticFrame").text(), QStringLiteral("12"));
    }
    NodeLine line(16, 4);
    // Created without the default palette: the colours have to come from the element as well, or
    // the comparison with the reference would fail.
    Effect* e = line.put(EffectFactory::CreateEffect(nullptr, &line.rig.map, id), 0, 100);
    QString error;
    QVERIFY(e->loadElement(element, error));
    // The first frame rendered is 50, yet the loaded 12 must win. A capture that started out empty
    // would take 50 here.
    QCOMPARE(line.renderFromBlack(50), ref.at(0));
    QCOMPARE(e->property("staticFrame").toInt(), 12);
}

void TestStaticFrameCapture::chasingNodeFreezesWhicheverPathRunsFirst_data()
{
    QTest::addColumn<bool>("previewFirst");
    QTest::newRow("preview first") << true;
    QTest::newRow("nodes first") << false;
}

void TestStaticFrameCapture::chasingNodeFreezesWhicheverPathRunsFirst()
{
    QFETCH(bool, previewFirst);
    NodeLine line(16, 4);
    // The cast is unchecked, so id 20 must stay the chasing node effect.
    auto* e = line.put(static_cast<ChasingNodeEffect*>(
                           EffectFactory::CreateEffectWithDefaultPalette(nullptr, &line.rig.map, 20)),
                       0, 100);
    // Six even repeats of 100 frames last about 16.7 each: frame 15 is in the first and frame 60
    // in the fourth, so the frozen picture is held across repeats.
    e->setRepeat(6);
    const QPainterPath outline = line.group->getPainterPath();
    auto preview = [&](qint64 frame) {
        QImage canvas(300, 300, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        QRegion region(canvas.rect());
        QPointF origin;
        e->paintMapImage(frame, outline, &region, &origin, &painter);
        return e->nodeColors();
    };
    // Both expected pictures are taken while the effect still runs, one for each path.
    const QList<ZqColor> nodes15 = line.renderFromBlack(15);
    const QList<ZqColor> preview15 = preview(15);
    line.renderFromBlack(5);
    e->setStaticEffect(true);
    if (previewFirst)
        preview(15);
    else
        line.renderFromBlack(15);
    // Whichever path came first has set the frame for both; the other must not take 60 for itself.
    QCOMPARE(e->staticFrame(), 15.0);
    QCOMPARE(line.renderFromBlack(60), nodes15);
    QCOMPARE(preview(60), preview15);
}

LP_TEST_MAIN(TestStaticFrameCapture)
#include "tst_staticframecapture.moc"
