#include "support/testmain.h"
#include "support/testeffect.h"

#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"

#include <QSignalSpy>

// Start, duration, repeats and progress, with the live drag and resize deltas.
class TestEffectTiming : public QObject
{
    Q_OBJECT
private slots:
    void newEffectDefaults();
    void progressAndRepeat_data();
    void progressAndRepeat();
    void dragDeltasMoveStartEndAndRow();
    void leftResizeKeepsEnd();
    void rightResizeAndFadeDeltas();
    void settersSignalOnlyOnChange();
    void repeatCountBelowOneIsClamped();
    void startPastCanvasGrowsIt();
    void setRowMovesBetweenRows();
    void setRowWithoutRowDoesNothing();
    void marqueeFoldsFlags();
};

void TestEffectTiming::newEffectDefaults()
{
    FakePanAndScale map;
    Effect e(nullptr, &map);
    QCOMPARE(e.startFrame(), qint64(0));
    QCOMPARE(e.duration(), qint64(30));
    QCOMPARE(e.endFrame(), qint64(29));
    QCOMPARE(e.durationEnd(), qint64(30));
    QCOMPARE(e.effectRepeat(), 1);
    QCOMPARE(e.fadeIn(), qint64(0));
    QCOMPARE(e.fadeOut(), qint64(0));
    QCOMPARE(e.fadeInColor(), QStringLiteral("#000000"));
    QCOMPARE(e.fadeOutColor(), QStringLiteral("#000000"));
    QCOMPARE(e.effectTypeName(), QStringLiteral("Generic Effect (ERROR - not set)"));
    QCOMPARE(e.showUid(), QStringLiteral("Not set"));
    QCOMPARE(e.row(), 0);
    QCOMPARE(e.maxColors(), 65535);
    QCOMPARE(e.minColors(), 1);
    QVERIFY(e.hasRepeat());
    QVERIFY(!e.isModifierEffect());
    QVERIFY(e.hasPaletteProperty());
    QCOMPARE(e.usedColors(), QStringList({"#000000", "#000000"}));
    QCOMPARE(e.editWidgetState(), int(Effect::Open));
}

void TestEffectTiming::progressAndRepeat_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<int>("repeatNumber");
    QTest::addColumn<double>("progress");

    QTest::newRow("one pass, first") << qint64(0) << qint64(30) << 1 << qint64(0) << 0 << 0.0;
    QTest::newRow("one pass, middle") << qint64(0) << qint64(30) << 1 << qint64(15) << 0 << 15.0 / 29.0;
    QTest::newRow("one pass, last") << qint64(0) << qint64(30) << 1 << qint64(29) << 0 << 1.0;
    QTest::newRow("repeat 3, frame 9") << qint64(0) << qint64(30) << 3 << qint64(9) << 0 << 1.0;
    QTest::newRow("repeat 3, frame 10") << qint64(0) << qint64(30) << 3 << qint64(10) << 1 << 0.0;
    QTest::newRow("repeat 3, frame 29") << qint64(0) << qint64(30) << 3 << qint64(29) << 2 << 1.0;
    QTest::newRow("31/3, frame 10 held at 1") << qint64(0) << qint64(31) << 3 << qint64(10) << 0 << 1.0;
    QTest::newRow("31/3, frame 11") << qint64(0) << qint64(31) << 3 << qint64(11) << 1 << 1.0 / 14.0;
    QTest::newRow("5 frames, repeat 10") << qint64(0) << qint64(5) << 10 << qint64(3) << 6 << 0.0;
    QTest::newRow("repeat equals duration") << qint64(0) << qint64(4) << 4 << qint64(2) << 2 << 0.0;
    QTest::newRow("duration 1") << qint64(7) << qint64(1) << 1 << qint64(7) << 0 << 0.0;
    QTest::newRow("duration 0") << qint64(7) << qint64(0) << 1 << qint64(7) << 0 << 0.0;
    QTest::newRow("offset start") << qint64(100) << qint64(30) << 3 << qint64(115) << 1 << 5.0 / 9.0;
    QTest::newRow("past the end keeps counting") << qint64(0) << qint64(30) << 3 << qint64(45) << 4 << 0.5 / 9.0 * 10.0;
    QTest::newRow("far past the end stays an int")
        << qint64(0) << qint64(4) << 4 << std::numeric_limits<qint64>::max() << INT_MAX << 0.0;
}

void TestEffectTiming::progressAndRepeat()
{
    QFETCH(qint64, start);
    QFETCH(qint64, duration);
    QFETCH(int, repeat);
    QFETCH(qint64, frame);
    QFETCH(int, repeatNumber);
    QFETCH(double, progress);

    FakePanAndScale map;
    Effect e(nullptr, &map);
    e.setStartFrame(start);
    e.setDuration(duration);
    e.setEffectRepeat(repeat);
    QCOMPARE(e.repeatNumber(frame), repeatNumber);
    if (QTest::currentDataTag() == QByteArray("far past the end stays an int"))
        return; // only the repeat number matters there
    QVERIFY2(qAbs(e.progress(frame) - progress) < 1e-12,
             qPrintable(QString::number(e.progress(frame), 'g', 17)));
}

void TestEffectTiming::dragDeltasMoveStartEndAndRow()
{
    EffectScene scene;
    scene.show->showGroupList()->appendRow(nullptr);
    TestEffect* e = scene.addEffect(10, 20);
    e->setDraggingDelta(3, 4); // stale values from an earlier drag
    e->setDragging(true);
    QCOMPARE(e->dragFrameDelta(), qint64(0));
    QCOMPARE(e->dragRowDelta(), 0);
    QVERIFY(e->validDragLocation());
    e->setDraggingDelta(5, 1);
    QCOMPARE(e->startFrame(), qint64(15));
    QCOMPARE(e->endFrame(), qint64(34));
    QCOMPARE(e->durationEnd(), qint64(35));
    QCOMPARE(e->row(), 1);
    QCOMPARE(e->currentDuration(), qint64(20));
    e->setDragging(false);
    e->setPushing(true); // pushing uses the same deltas
    QCOMPARE(e->startFrame(), qint64(15));
    e->setPushing(false);
    QCOMPARE(e->startFrame(), qint64(10));
    QCOMPARE(e->row(), 0);
}

void TestEffectTiming::leftResizeKeepsEnd()
{
    FakePanAndScale map;
    Effect e(nullptr, &map);
    e.setStartFrame(10);
    e.setDuration(20);
    e.setLeftResizing(true);
    e.setLeftResizeDelta(4);
    QCOMPARE(e.startFrame(), qint64(14));
    QCOMPARE(e.duration(), qint64(16));
    QCOMPARE(e.endFrame(), qint64(29));
    e.setLeftResizeDelta(-6);
    QCOMPARE(e.startFrame(), qint64(4));
    QCOMPARE(e.endFrame(), qint64(29));
}

void TestEffectTiming::rightResizeAndFadeDeltas()
{
    FakePanAndScale map;
    Effect e(nullptr, &map);
    e.setDuration(20);
    e.setRightResizing(true);
    e.setRightResizeDelta(7);
    QCOMPARE(e.duration(), qint64(27));
    QCOMPARE(e.currentDuration(), qint64(20));
    e.setFadeIn(4);
    e.setFadeOut(6);
    e.setChangingFadeIn(true);
    e.setFadeInDelta(3);
    QCOMPARE(e.fadeIn(), qint64(7));
    QCOMPARE(e.fadeOut(), qint64(6));
    e.setChangingFadeIn(false);
    e.setChangingFadeOut(true);
    QCOMPARE(e.fadeOut(), qint64(6)); // a new fade gesture starts without a delta
    e.setFadeOutDelta(3);
    QCOMPARE(e.fadeOut(), qint64(3)); // a positive delta moves the fade-out handle right
}

void TestEffectTiming::settersSignalOnlyOnChange()
{
    FakePanAndScale map;
    Effect e(nullptr, &map);
    QSignalSpy changed(&e, qOverload<>(&Effect::propertiesChanged));
    QSignalSpy repaint(&e, &Effect::needsRepaint);
    e.setStartFrame(0);
    e.setDuration(30);
    e.setFadeIn(0);
    e.setFadeInColor(QStringLiteral("#000000"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(repaint.count(), 0);
    e.setEffectRepeat(1); // the repeat count signals every time
    QCOMPARE(changed.count(), 1);
    QCOMPARE(repaint.count(), 1);
    e.setStartFrame(5);
    QCOMPARE(changed.count(), 2);
    e.setDurationEnd(40); // duration = 40 - 5
    QCOMPARE(e.currentDuration(), qint64(35));
    QCOMPARE(changed.count(), 3);
}

void TestEffectTiming::repeatCountBelowOneIsClamped()
{
    FakePanAndScale map;
    Effect e(nullptr, &map);
    e.setEffectRepeat(0);
    QCOMPARE(e.effectRepeat(), 1);
    e.setEffectRepeat(-4);
    QCOMPARE(e.effectRepeat(), 1);
    QCOMPARE(e.progress(15), 15.0 / 29.0);
}

void TestEffectTiming::startPastCanvasGrowsIt()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    QSignalSpy resized(scene.show, &Show::showResized);
    QCOMPARE(scene.show->canvasLengthInFrames(), qint64(12000));
    e->setStartFrame(11000); // end 11029: still inside
    QCOMPARE(resized.count(), 0);
    e->setStartFrame(11971); // end 12000 reaches the canvas length
    QCOMPARE(resized.count(), 1);
    QCOMPARE(scene.show->canvasLengthInFrames(), qint64(18000));
    e->setStartFrame(30000); // end 30029, beyond one and a half canvases
    QCOMPARE(scene.show->canvasLengthInFrames(), qint64(30069));
}

void TestEffectTiming::setRowMovesBetweenRows()
{
    EffectScene scene;
    ShowGroup* second = scene.show->showGroupList()->appendRow(nullptr);
    TestEffect* e = scene.addEffect(0, 30);
    QSignalSpy changed(e, qOverload<>(&Effect::propertiesChanged));
    e->setRow(1);
    QCOMPARE(e->showGroup(), second);
    QCOMPARE(e->row(), 1);
    QVERIFY(scene.row->listEffects().isEmpty());
    QCOMPARE(changed.count(), 1);
    QVERIFY(!e->group());
    // A row that does not exist leaves the effect where it is.
    QTest::ignoreMessage(QtDebugMsg, "ShowGroup::moveEffect - didn't find effect in our list");
    e->setRow(7);
    QCOMPARE(e->showGroup(), second);
}

void TestEffectTiming::setRowWithoutRowDoesNothing()
{
    FakePanAndScale map;
    Effect e(nullptr, &map);
    QSignalSpy changed(&e, qOverload<>(&Effect::propertiesChanged));
    e.setRow(3);
    QCOMPARE(e.row(), 0);
    QCOMPARE(changed.count(), 0);
}

void TestEffectTiming::marqueeFoldsFlags()
{
    FakePanAndScale map;
    Effect e(nullptr, &map);
    QSignalSpy activation(&e, &Effect::activationChanged);
    e.setActive(true);
    QCOMPARE(activation.count(), 1);
    e.setEditable(true);
    e.setIdle(true);
    e.setMarqueeSelected(true);
    e.setMarqueeing(true); // clears the marquee flag
    QVERIFY(!e.active());
    QVERIFY(!e.editable());
    QVERIFY(!e.idle());
    e.setMarqueeSelected(true);
    QVERIFY(e.active());
    e.setMarqueeing(false);
    QVERIFY(e.active());
    QVERIFY(e.editable());
    QVERIFY(e.idle());
}

LP_TEST_MAIN(TestEffectTiming)
#include "tst_effecttiming.moc"
