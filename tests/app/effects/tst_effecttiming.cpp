/*
 * Checks how an Effect reports its timing: start, duration, repeats, progress and fades, both at
 * rest and in the middle of a gesture. A gesture flag such as setDragging() or setLeftResizing()
 * makes the getters add a delta to the stored values, so most gesture tests set the flag first,
 * then the delta, then read. Tests that need only one effect build it without a parent on a fake
 * map, while those about rows, canvas growth or pasting use an EffectScene with a real show. Two
 * tests are table driven, and the last two check that frames stay bounded whether they come from
 * XML, a paste or a setter.
 */
#include "support/testmain.h"
#include "support/testeffect.h"
#include "support/messagecatcher.h"

#include "effects/effectfactory.h"
#include "project/xmltree.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"

#include <QDomDocument>
#include <QSignalSpy>

// Start, duration, repeats and progress, with the live drag and resize deltas.
class TestEffectTiming : public QObject
{
    Q_OBJECT
private slots:
    // Fixes the values that the other tests build on, such as start 0, 30 frames and one repeat.
    void newEffectDefaults();
    // Qt Test runs the function of the same name without _data once for each row added here, and
    // the row's values must match the columns in order and type.
    void progressAndRepeat_data();
    void progressAndRepeat();
    // Checks that drag deltas are added on top of the stored place and vanish when the gesture
    // ends.
    void dragDeltasMoveStartEndAndRow();
    void leftResizeKeepsEnd();
    void rightResizeAndFadeDeltas();
    // Counts signals to show that writing a value already held is silent, with the repeat count as
    // the exception.
    void settersSignalOnlyOnChange();
    void repeatCountBelowOneIsClamped();
    // The show's canvas is expected to follow an effect that is moved to or past its end.
    void startPastCanvasGrowsIt();
    void setRowMovesBetweenRows();
    void setRowWithoutRowDoesNothing();
    void marqueeFoldsFlags();
    // Runs each set of attributes through both ways in, a project load and a paste, and expects
    // the same limits and the same number of warnings.
    void framesFromOutsideAreClamped_data();
    void framesFromOutsideAreClamped();
    // The setters keep start and duration within plus or minus kMaxFrames, but fades within 0 and
    // kMaxFrames.
    void editsKeepFramesInRange();
};

void TestEffectTiming::newEffectDefaults()
{
    // The map is declared before the effect that points to it, so it is destroyed after it.
    FakePanAndScale map;
    Effect e(nullptr, &map);
    QCOMPARE(e.startFrame(), qint64(0));
    QCOMPARE(e.duration(), qint64(30));
    // endFrame() is the last frame inside the effect and durationEnd() is the first one after it:
    // 0 + 30 - 1 = 29 against 0 + 30 = 30.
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
    // With no palette set, the list holds two blacks, the same values as the two default fade
    // colours.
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

    // Progress runs from 0 on the first frame to 1 on the last, so 30 frames have 29 steps and
    // frame 15 gives 15/29.
    QTest::newRow("one pass, first") << qint64(0) << qint64(30) << 1 << qint64(0) << 0 << 0.0;
    QTest::newRow("one pass, middle") << qint64(0) << qint64(30) << 1 << qint64(15) << 0 << 15.0 / 29.0;
    QTest::newRow("one pass, last") << qint64(0) << qint64(30) << 1 << qint64(29) << 0 << 1.0;
    // Three repeats of 30 frames take 10 frames each, so each has 9 steps. Frame 9 ends the first
    // repeat at 9/9, and frame 10 opens repeat number 1 at 0; repeat numbers count from zero.
    QTest::newRow("repeat 3, frame 9") << qint64(0) << qint64(30) << 3 << qint64(9) << 0 << 1.0;
    QTest::newRow("repeat 3, frame 10") << qint64(0) << qint64(30) << 3 << qint64(10) << 1 << 0.0;
    QTest::newRow("repeat 3, frame 29") << qint64(0) << qint64(30) << 3 << qint64(29) << 2 << 1.0;
    // A repeat lasts 31/3 = 10.33 frames and has 9.33 steps. Frame 10 still belongs to repeat 0,
    // where 10/9.33 would exceed 1, so the result is held at 1.
    QTest::newRow("31/3, frame 10 held at 1") << qint64(0) << qint64(31) << 3 << qint64(10) << 0 << 1.0;
    // Repeat 1 begins at 10.33, so frame 11 lies 0.67 into it, and 0.67/9.33 = 1/14.
    QTest::newRow("31/3, frame 11") << qint64(0) << qint64(31) << 3 << qint64(11) << 1 << 1.0 / 14.0;
    // Each repeat is only half a frame long, so frame 3 falls in repeat 3/0.5 = 6. With no full
    // step inside a repeat, progress is expected to be 0 instead of the result of a division by
    // zero or less.
    QTest::newRow("5 frames, repeat 10") << qint64(0) << qint64(5) << 10 << qint64(3) << 6 << 0.0;
    QTest::newRow("repeat equals duration") << qint64(0) << qint64(4) << 4 << qint64(2) << 2 << 0.0;
    // One frame leaves no steps and zero frames leave no length at all; both must still give
    // repeat 0 and progress 0.
    QTest::newRow("duration 1") << qint64(7) << qint64(1) << 1 << qint64(7) << 0 << 0.0;
    QTest::newRow("duration 0") << qint64(7) << qint64(0) << 1 << qint64(7) << 0 << 0.0;
    // Frames are absolute, so the start comes off first: 115 - 100 = 15, which is 5 frames into
    // repeat 1.
    QTest::newRow("offset start") << qint64(100) << qint64(30) << 3 << qint64(115) << 1 << 5.0 / 9.0;
    // Nothing stops the count at the last repeat: 45/10 gives repeat 4 although only 0 to 2 exist,
    // and the progress is the usual 5/9.
    QTest::newRow("past the end keeps counting") << qint64(0) << qint64(30) << 3 << qint64(45) << 4 << 0.5 / 9.0 * 10.0;
    // One frame per repeat makes the true repeat number as large as the frame, far beyond an int,
    // so INT_MAX is expected.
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
    // currentDataTag() returns a plain char pointer; the QByteArray makes this compare the text
    // and not the addresses.
    if (QTest::currentDataTag() == QByteArray("far past the end stays an int"))
        return; // only the repeat number matters there
    // An absolute tolerance also works for the rows that expect exactly 0. On failure, 17
    // significant digits are enough to tell any two doubles apart.
    QVERIFY2(qAbs(e.progress(frame) - progress) < 1e-12,
             qPrintable(QString::number(e.progress(frame), 'g', 17)));
}

void TestEffectTiming::dragDeltasMoveStartEndAndRow()
{
    EffectScene scene;
    // The second row gives the row delta of 1 used below somewhere to land.
    scene.show->showGroupList()->appendRow(nullptr);
    TestEffect* e = scene.addEffect(10, 20);
    e->setDraggingDelta(3, 4); // stale values from an earlier drag
    // Starting a drag must reset both deltas, or the effect would jump by 3 frames and 4 rows
    // before the mouse moves.
    e->setDragging(true);
    QCOMPARE(e->dragFrameDelta(), qint64(0));
    QCOMPARE(e->dragRowDelta(), 0);
    QVERIFY(e->validDragLocation());
    e->setDraggingDelta(5, 1);
    // Start 10 + 5 = 15 and the last frame 15 + 20 - 1 = 34; the length stays at 20.
    QCOMPARE(e->startFrame(), qint64(15));
    QCOMPARE(e->endFrame(), qint64(34));
    QCOMPARE(e->durationEnd(), qint64(35));
    QCOMPARE(e->row(), 1);
    QCOMPARE(e->currentDuration(), qint64(20));
    e->setDragging(false);
    // No new delta is set here, so start 15 shows that beginning a push, unlike beginning a drag,
    // keeps the deltas already there.
    e->setPushing(true); // pushing uses the same deltas
    QCOMPARE(e->startFrame(), qint64(15));
    e->setPushing(false);
    // The deltas were never written into the stored values, so the effect is back at frame 10 in
    // row 0 once both flags are off.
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
    // The delta is added to the start and taken from the duration: 10 + 4 = 14 and 20 - 4 = 16, so
    // the last frame stays 14 + 16 - 1 = 29.
    e.setLeftResizeDelta(4);
    QCOMPARE(e.startFrame(), qint64(14));
    QCOMPARE(e.duration(), qint64(16));
    QCOMPARE(e.endFrame(), qint64(29));
    // A delta replaces the previous one and does not add to it: 10 - 6 = 4, not 14 - 6 = 8.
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
    // currentDuration() returns the stored length without the live resize delta, while duration()
    // includes it.
    QCOMPARE(e.currentDuration(), qint64(20));
    e.setFadeIn(4);
    e.setFadeOut(6);
    e.setChangingFadeIn(true);
    e.setFadeInDelta(3);
    // 4 + 3 = 7. The fade-out has its own flag and delta and is not affected.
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
    // propertiesChanged is overloaded, and the empty qOverload picks the form without arguments.
    QSignalSpy changed(&e, qOverload<>(&Effect::propertiesChanged));
    QSignalSpy repaint(&e, &Effect::needsRepaint);
    // These four calls pass the defaults of a new effect, so neither signal may fire.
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
    // The clamped count behaves like an ordinary single pass over the default 30 frames.
    QCOMPARE(e.progress(15), 15.0 / 29.0);
}

void TestEffectTiming::startPastCanvasGrowsIt()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    // The spy is attached after the effect is added, so only resizes caused by moving it are
    // counted.
    QSignalSpy resized(scene.show, &Show::showResized);
    QCOMPARE(scene.show->canvasLengthInFrames(), qint64(12000));
    e->setStartFrame(11000); // end 11029: still inside
    QCOMPARE(resized.count(), 0);
    // The last frame is 11971 + 30 - 1 = 12000, which equals the length and so already lies
    // outside frames 0 to 11999. The canvas grows by half, to 18000.
    e->setStartFrame(11971); // end 12000 reaches the canvas length
    QCOMPARE(resized.count(), 1);
    QCOMPARE(scene.show->canvasLengthInFrames(), qint64(18000));
    // Growing by half would give only 27000, too short for last frame 30029, so the length becomes
    // that frame plus 40.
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
    // The move must also take the effect out of its old row's list, or two rows would hold the
    // same effect.
    QVERIFY(scene.row->listEffects().isEmpty());
    QCOMPARE(changed.count(), 1);
    // Moving to another row leaves the effect without a group.
    QVERIFY(!e->group());
    // A row that does not exist leaves the effect where it is.
    QTest::ignoreMessage(QtDebugMsg, "ShowGroup::moveEffect - didn't find effect in our list");
    e->setRow(7);
    QCOMPARE(e->showGroup(), second);
}

void TestEffectTiming::setRowWithoutRowDoesNothing()
{
    // Without a parent the effect belongs to no row, so setRow() has nothing to move it from and
    // must neither change anything nor signal.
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
    // While marqueeing, the getters hide the flags set above instead of clearing them; editable
    // and idle read true again once the marquee ends.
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

void TestEffectTiming::framesFromOutsideAreClamped_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QList<qint64>>("frames"); // start, duration, fade in, fade out
    QTest::addColumn<QString>("clamped");

    // The largest frame accepted, 2^31 - 1. Two of them add up to 4294967294, which fits easily in
    // a qint64.
    const qint64 top = 2147483647;
    auto attributes = [](const char* start, const char* duration, const char* in, const char* out) {
        return QStringLiteral(R"(startFrame="%1" duration="%2" fadeIn="%3" fadeOut="%4")")
            .arg(QLatin1String(start), QLatin1String(duration), QLatin1String(in), QLatin1String(out));
    };
    QTest::newRow("in range") << attributes("10", "20", "3", "4") << QList<qint64>{10, 20, 3, 4} << QString();
    QTest::newRow("at the top") << attributes("2147483647", "2147483647", "2147483647", "0")
                                << QList<qint64>{top, top, top, 0} << QString();
    QTest::newRow("start near 2^63") << attributes("9223372036854775800", "20", "0", "0")
                                     << QList<qint64>{top, 20, 0, 0} << "startFrame";
    QTest::newRow("duration at 2^63 - 1") << attributes("5", "9223372036854775807", "0", "0")
                                          << QList<qint64>{5, top, 0, 0} << "duration";
    QTest::newRow("one past the top") << attributes("2147483648", "2147483648", "1", "1")
                                      << QList<qint64>{top, top, 1, 1} << "startFrame, duration";
    // Here a negative start or duration becomes 0, unlike in the setters, which keep it down to
    // -kMaxFrames.
    QTest::newRow("below zero") << attributes("-1", "-9223372036854775808", "-5", "-2")
                                << QList<qint64>{0, 0, 0, 0} << "startFrame, duration, fadeIn, fadeOut";
    // These numbers do not even fit in 64 bits, so their sign decides: the positive one goes to
    // the top and the negative one to 0.
    QTest::newRow("beyond 64 bits") << attributes("99999999999999999999", "7", "0", "-99999999999999999999")
                                    << QList<qint64>{top, 7, 0, 0} << "startFrame, fadeOut";
    // Text that is not a whole number reads as 0 and is not reported as clamped; "1e9" counts as
    // such text too.
    QTest::newRow("no number at all") << attributes("soon", "1e9", "", "x")
                                      << QList<qint64>{0, 0, 0, 0} << QString();
}

void TestEffectTiming::framesFromOutsideAreClamped()
{
    QFETCH(QString, attributes);
    QFETCH(QList<qint64>, frames);
    QFETCH(QString, clamped);
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral(R"(<Effect uid="{e1}" effectType="Test Effect" %1/>)").arg(attributes)));
    QDomElement element = doc.documentElement();

    // From a project file.
    FakePanAndScale map;
    Effect read(nullptr, &map);
    MessageCatcher catcher;
    QString error;
    QVERIFY(read.loadElement(element, error));
    QCOMPARE(QList<qint64>({read.startFrame(), read.duration(), read.fadeIn(), read.fadeOut()}), frames);
    // No sum of them overflows.
    QCOMPARE(read.durationEnd(), frames.at(0) + frames.at(1));
    // A duration of 0 would put the last frame one before the start, so the end is held at the
    // start: 0 + 0 - 1 becomes 0.
    QCOMPARE(read.endFrame(), std::max(frames.at(0), frames.at(0) + frames.at(1) - 1));
    if (clamped.isEmpty()) {
        QVERIFY2(catcher.warnings().isEmpty(), qPrintable(catcher.warnings().join('\n')));
    } else {
        // One warning naming the effect and what was clamped.
        QCOMPARE(catcher.warnings().size(), 1);
        QVERIFY2(catcher.warnings().first().contains(QStringLiteral("{e1}"))
                     && catcher.warnings().first().contains(clamped),
                 qPrintable(catcher.warnings().first()));
    }

    // From the clipboard: the same frames and the same one warning, and the
    // paste's shift past the row's last effect stays in range too.
    EffectScene scene;
    // This effect fills the row up to frame 2147483100, only 547 short of the top, so a paste
    // placed behind it comes close to the limit.
    scene.addEffect(100, 2147483000);
    element.setAttribute(QStringLiteral("row"), QStringLiteral("0"));
    element.setAttribute(QStringLiteral("effectType"), QStringLiteral("Fixed Color Effect"));
    const QList<XmlElement> list{XmlElement(element)};
    // Drops the warning from the load above, so that the count at the end covers the paste alone.
    catcher.clear();
    int first = -1;
    // The scene's show has no map of its own; its pasted effects take the scene's.
    Show::setEffectCreator([&scene](QObject* parent, IPanAndScale*, int type, bool) {
        return EffectFactory::CreateEffect(parent, &scene.map, type);
    });
    const QList<Effect*> pasted = scene.show->pasteEffects(list, first);
    // The creator is static and refers to the local scene, so it must go before the scene does. It
    // is removed ahead of the checks because a failing QCOMPARE returns at once.
    Show::setEffectCreator(nullptr);
    QCOMPARE(pasted.size(), 1);
    Effect* copy = pasted.first();
    // The start is left out here, since pasting may shift it; it is only checked against its
    // range.
    QCOMPARE(QList<qint64>({copy->duration(), copy->fadeIn(), copy->fadeOut()}),
             QList<qint64>({frames.at(1), frames.at(2), frames.at(3)}));
    QVERIFY(copy->startFrame() >= 0 && copy->startFrame() <= Effect::kMaxFrames);
    QCOMPARE(catcher.warnings().size(), clamped.isEmpty() ? 0 : 1);
}

void TestEffectTiming::editsKeepFramesInRange()
{
    FakePanAndScale map;
    Effect e(nullptr, &map);
    e.setStartFrame(std::numeric_limits<qint64>::max());
    QCOMPARE(e.startFrame(), Effect::kMaxFrames);
    e.setDuration(std::numeric_limits<qint64>::max());
    QCOMPARE(e.duration(), Effect::kMaxFrames);
    QCOMPARE(e.durationEnd(), 2 * Effect::kMaxFrames);
    // The start is already at the maximum, and the huge unsigned end must not wrap into a negative
    // duration.
    e.setDurationEnd(std::numeric_limits<quint64>::max());
    QCOMPARE(e.duration(), Effect::kMaxFrames);
    // Negative ones are kept within the bound for the placement rules to refuse.
    e.setStartFrame(std::numeric_limits<qint64>::min());
    QCOMPARE(e.startFrame(), -Effect::kMaxFrames);
    e.setDuration(std::numeric_limits<qint64>::min());
    QCOMPARE(e.duration(), -Effect::kMaxFrames);
    QCOMPARE(e.durationEnd(), -2 * Effect::kMaxFrames);
    // A fade has no use for a negative length, so its lower limit is 0.
    e.setFadeIn(std::numeric_limits<qint64>::min());
    e.setFadeOut(std::numeric_limits<qint64>::max());
    QCOMPARE(e.fadeIn(), qint64(0));
    QCOMPARE(e.fadeOut(), Effect::kMaxFrames);
}

LP_TEST_MAIN(TestEffectTiming)
#include "tst_effecttiming.moc"
