/*
 * Checks the way of a time through the edit field: typed text is parsed to seconds, turned into
 * whole frames at the active show's rate, and shown again as clock text. The parsing and
 * conversion functions are tested directly, and the widget by typing into it. The tests share one
 * show, set to 40 frames a second at the start, and those that change the rate or the active show
 * put it back at their end, because nothing resets it in between.
 */
#include "selection/effecttimeeditwidget.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "support/testmain.h"

#include <QTest>

// Typed times follow one grammar (unit words, colon form, frames) and shown
// times one clock form, both at the active show's frame rate.
class TestEffectTimeEditWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Show* show = ShowModel::Instance()->createNewShow();
        // At this rate a frame lasts 0.025 s. The expected numbers below are worked out for it
        // unless a test sets its own rate.
        show->setFrameRate(40.0);
        ShowModel::Instance()->setShowActive(show->uid());
    }

    void parsesTheThreeForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("seconds");
        // Empty or blank text is a valid zero, not an error.
        QTest::newRow("empty") << "" << true << 0.0;
        QTest::newRow("blank") << "   " << true << 0.0;
        QTest::newRow("1m30s") << "1m30s" << true << 90.0;
        QTest::newRow("spaced words") << "1 min 30 sec" << true << 90.0;
        QTest::newRow("fraction of a unit") << "1.5m" << true << 90.0;
        QTest::newRow("upper case") << "90 SECONDS" << true << 90.0;
        QTest::newRow("hours spelt out") << "5 hours" << true << 18000.0;
        QTest::newRow("minutes spelt out") << "10 minutes" << true << 600.0;
        QTest::newRow("days") << "2 DAYS" << true << 172800.0;
        // The closing "d" of the word must not be read as the unit for days.
        QTest::newRow("one second is no day") << "1 second" << true << 1.0;
        // 86400 + 3600 + 60 + 1 = 90061.
        QTest::newRow("all four units") << "1d 1h 1m 1s" << true << 90061.0;
        QTest::newRow("plain number") << "90" << true << 90.0;
        QTest::newRow("minutes and seconds") << "1:30" << true << 90.0;
        QTest::newRow("an hour") << "1:00:00" << true << 3600.0;
        QTest::newRow("two days and an hour") << "2:1:00:00" << true << 176400.0;
        // Fields count from the right, and an empty one is zero: this is 5 × 60 + 0 = 300, and
        // "1::" is one hour.
        QTest::newRow("empty seconds") << "5:" << true << 300.0;
        QTest::newRow("empty minutes") << ":30" << true << 30.0;
        QTest::newRow("empty minutes and seconds") << "1::" << true << 3600.0;
        // 86400 + 2 × 3600 + 3 × 60 + 4 = 93784. Days are the largest field, so a fifth one is
        // refused.
        QTest::newRow("four fields") << "1:2:3:4" << true << 93784.0;
        QTest::newRow("frames") << "40f" << true << 1.0;
        QTest::newRow("frames spelt out") << "40 frames" << true << 1.0;
        QTest::newRow("five fields") << "1:2:3:4:5" << false << 0.0;
        // Once a unit is used, each number needs one; only a number standing alone is taken as
        // seconds.
        QTest::newRow("number without unit") << "1h30" << false << 0.0;
        QTest::newRow("unit without number") << "h" << false << 0.0;
        // Units have to go from large to small.
        QTest::newRow("units out of order") << "3s 2m" << false << 0.0;
        QTest::newRow("comma in the units form") << "1,5m" << false << 0.0;
        QTest::newRow("letters") << "soon" << false << 0.0;
        QTest::newRow("a lone point") << "." << false << 0.0;
    }
    void parsesTheThreeForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, seconds);
        // Starts as the opposite of the expected result, so a parser that forgot to set it would
        // fail the test.
        bool parsed = !ok;
        QCOMPARE(EffectTimeEditWidget::parseTimeString(text, parsed), seconds);
        QCOMPARE(parsed, ok);
    }

    // Seconds times 40 go up to whole frames: 0.01 × 40 = 0.4 becomes 1. The way back does not
    // round, so 100 / 40 stays 2.5.
    void convertsAtTheActiveRate()
    {
        // Rounded to single precision before the ceiling: exactly 2, not 3.
        QCOMPARE(EffectTimeEditWidget::secondsToFrames(0.05f), 2.0f);
        // Any fraction of a frame counts as a whole one.
        QCOMPARE(EffectTimeEditWidget::secondsToFrames(0.01f), 1.0f);
        QCOMPARE(EffectTimeEditWidget::framesToSeconds(100.0f), 2.5f);
    }

    void showsClockText_data()
    {
        QTest::addColumn<float>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0f << "0:00";
        QTest::newRow("half past five") << 5.5f << "0:05.50";
        // Hundredths are cut and not rounded, and a time that is not whole keeps its two digits
        // even when they are zero.
        QTest::newRow("below ten milliseconds") << 5.005f << "0:05.00";
        QTest::newRow("a minute") << 65.0f << "1:05";
        QTest::newRow("an hour") << 3600.0f << "1:00:00";
        QTest::newRow("a day") << 86400.0f << "1:00:00:00";
        // One day, hour, minute and second make 90061, and the .25 is left for the hundredths.
        QTest::newRow("a day and a bit") << 90061.25f << "1:01:01:01.25";
        // Held a hair below the hundredth they stand for.
        QTest::newRow("1.8 s") << 1.8f << "0:01.80";
        QTest::newRow("an hour and 1.8 s") << 3601.8f << "1:00:01.80";
        // As a float this literal is exactly 60, so it has to carry over into the minutes.
        QTest::newRow("59.999999 s") << 59.999999f << "1:00";
        QTest::newRow("negative reads as zero") << -3.0f << "0:00";
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << "0:00";
    }
    void showsClockText()
    {
        QFETCH(float, seconds);
        QFETCH(QString, text);
        QCOMPARE(EffectTimeEditWidget::secondsToString(seconds), text);
    }

    void oneFrameReadsBackAsOneFrame()
    {
        EffectTimeEditWidget edit(nullptr, 0.0);
        edit.setFrameCount(1.0);
        // A frame is 0.025 s and is shown cut to .02. Read again, 0.02 × 40 = 0.8 goes up to 1, so
        // the lost digit does no harm.
        QCOMPARE(edit.text(), QStringLiteral("0:00.02"));
        QCOMPARE(edit.readFrameCount(), 1.0);
        QCOMPARE(edit.property("frameCount").toDouble(), 1.0);
    }

    void readingKeepsTheMinimumAndTheLastValue()
    {
        // The second argument is the smallest count the field will give back.
        EffectTimeEditWidget positive(nullptr, 1.0);
        positive.setText(QString());
        // Empty text is a valid 0, which is raised to the minimum.
        QCOMPARE(positive.readFrameCount(), 1.0);
        positive.setFrameCount(80.0);
        QCOMPARE(positive.text(), QStringLiteral("0:02"));
        positive.setText(QStringLiteral("1h30"));
        // The text does not parse, so the last good count is returned and not the minimum.
        QCOMPARE(positive.readFrameCount(), 80.0);
        positive.setText(QStringLiteral("45f"));
        QCOMPARE(positive.readFrameCount(), 45.0);
    }

    void withoutActiveShowEverythingIsZero()
    {
        // Kept here because the model has no active show to ask for after the next line.
        Show* active = ShowModel::Instance()->activeShow();
        ShowModel::Instance()->setShowActive(QStringLiteral("none"));
        EffectTimeEditWidget edit(nullptr, 1.0);
        edit.setFrameCount(400.0);
        // Without a show there is no frame rate, so 400 frames cannot be turned into a time.
        // Reading gives zero raised to the minimum of 1.
        QCOMPARE(edit.text(), QStringLiteral("0:00"));
        QCOMPARE(edit.readFrameCount(), 1.0);
        ShowModel::Instance()->setShowActive(active->uid());
    }

    // A time typed in the editor reads as the frames it names and shows
    // again as typed, at the common frame rates.
    void typedTimesShowAsTyped_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("frames");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0:01.80 at 40") << 40.0 << "0:01.80" << 72.0 << "0:01.80";
        QTest::newRow("1.8s at 40") << 40.0 << "1.8s" << 72.0 << "0:01.80";
        QTest::newRow("an hour and 1.80 at 40") << 40.0 << "1:00:01.80" << 144072.0 << "1:00:01.80";
        QTest::newRow("0:00.60 at 25") << 25.0 << "0:00.60" << 15.0 << "0:00.60";
        // 1.16 × 25 is 29, but 1.16 has no exact binary form and the product can land a hair
        // above. A bare rounding up would then give 30.
        QTest::newRow("0:01.16 at 25") << 25.0 << "0:01.16" << 29.0 << "0:01.16";
        QTest::newRow("0:00.30 at 50") << 50.0 << "0:00.30" << 15.0 << "0:00.30";
        QTest::newRow("0:08.10 at 30") << 30.0 << "0:08.10" << 243.0 << "0:08.10";
        QTest::newRow("0:00.15 at 100") << 100.0 << "0:00.15" << 15.0 << "0:00.15";
        // Near 36000 s a float moves in steps of about 0.004 s, so the hundredths are only just
        // kept apart.
        QTest::newRow("ten hours and 0.30 at 100") << 100.0 << "10:00:00.30" << 3600030.0 << "10:00:00.30";
        // A time between frames still takes the next frame.
        QTest::newRow("0:01.81 at 40") << 40.0 << "0:01.81" << 73.0 << "0:01.82";
    }
    void typedTimesShowAsTyped()
    {
        QFETCH(double, rate);
        QFETCH(QString, typed);
        QFETCH(double, frames);
        QFETCH(QString, shown);
        Show* show = ShowModel::Instance()->activeShow();
        show->setFrameRate(rate);
        EffectTimeEditWidget edit(nullptr, 0.0);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // The typed keys replace the text that is there, and they pass the field's typing filter,
        // which setText() would not show.
        edit.selectAll();
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.readFrameCount(), frames);
        // Writes the count back so that the text is formed from the frames; otherwise the field
        // would still hold what was typed. "1.8s" turns into "0:01.80" this way.
        edit.setFrameCount(edit.readFrameCount());
        QCOMPARE(edit.text(), shown);
        QCOMPARE(EffectTimeEditWidget::framesToString(float(frames)), shown);
        // The following tests expect the rate from initTestCase.
        show->setFrameRate(40.0);
    }

    // What the playhead and mark fields take: the frame a typed time falls in.
    void frameAtATypedTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("frame");
        // Here the danger is the other way round: a product a hair below 29 would be cut to 28.
        QTest::newRow("0:01.16 at 25") << "0:01.16" << 25.0 << qint64(29);
        QTest::newRow("0:00.58 at 50") << "0:00.58" << 50.0 << qint64(29);
        QTest::newRow("0:04.10 at 30") << "0:04.10" << 30.0 << qint64(123);
        QTest::newRow("1:00:00.29 at 100") << "1:00:00.29" << 100.0 << qint64(360029);
        // 0.03 × 25 = 0.75 lies within frame 0. A position is rounded down, while a length read by
        // readFrameCount goes up to the next frame.
        QTest::newRow("between frames") << "0:00.03" << 25.0 << qint64(0);
        QTest::newRow("nothing") << "" << 40.0 << qint64(0);
    }
    void frameAtATypedTime()
    {
        QFETCH(QString, typed);
        QFETCH(double, rate);
        bool ok = false;
        const double seconds = EffectTimeEditWidget::parseTimeString(typed, ok);
        QVERIFY(ok);
        QTEST(EffectTimeEditWidget::frameAtTime(seconds, rate), "frame");
        // A rate of zero gives frame 0 for whatever time was typed.
        QCOMPARE(EffectTimeEditWidget::frameAtTime(seconds, 0.0), qint64(0));
    }

    void typingFilter()
    {
        EffectTimeEditWidget edit(nullptr, 0.0);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.clear();
        QTest::keyClicks(&edit, QStringLiteral("x"));
        // No valid time begins with this letter, so the key is refused at once.
        QCOMPARE(edit.text(), QString());
        QTest::keyClicks(&edit, QStringLiteral("1h3"));
        QCOMPARE(edit.text(), QStringLiteral("1h3"));
        // The field lets this stand because it can still become a time, but it is not acceptable
        // yet: the 3 has no unit.
        QVERIFY(!edit.hasAcceptableInput());
        QTest::keyClicks(&edit, QStringLiteral("0m"));
        QVERIFY(edit.hasAcceptableInput());
        // The text is now "1h30m", which is 5400 s at 40 frames each.
        QCOMPARE(edit.readFrameCount(), 5400.0 * 40.0);
        edit.clear();
        QTest::keyClicks(&edit, QStringLiteral("1:3q"));
        // The refused letter leaves the text typed before it untouched.
        QCOMPARE(edit.text(), QStringLiteral("1:3"));
    }
};

LP_TEST_MAIN(TestEffectTimeEditWidget)
#include "tst_effecttimeeditwidget.moc"
