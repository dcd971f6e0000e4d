/*
 * Checks the colour temperature strip and the tint strip as value pickers. Each test gets both
 * strips in a fresh active window, sets ranges and values, then drives them with synthetic clicks,
 * drags, keys and wheel turns. What a strip reports is read from a signal spy created after the
 * setup, so that the list of reported values can be compared whole. The last test grabs the
 * widgets as images and compares single pixels, which ties it to the sizes given in the setup.
 */
#include "support/surfacetesting.h"
#include "support/testmain.h"

#include "zqcolorpicker/cctpickerwidget.h"
#include "zqcolorpicker/tintpickerwidget.h"

#include <QSignalSpy>
#include <QWheelEvent>

#include <memory>

using namespace ZqColorPickerLib;

namespace {
// Sends one vertical wheel turn to the middle of the widget. The event is delivered before the
// call returns, so it can live on the stack and the caller can check the result at once.
void sendWheel(QWidget* target, int delta)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    // The pixel delta stays empty and only the angle delta is set, as with a plain mouse wheel,
    // where 120 units make one notch.
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestWhiteStrips : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stripsStartOnTheSmallRange();
    void positionsOnTheTrack_data();
    void positionsOnTheTrack();
    void clickAndDragPastTheEnds();
    void settersClampSilently();
    void keysStepAndClamp_data();
    void keysStepAndClamp();
    void wheelNotches_data();
    void wheelNotches();
    void dragAfterARefusedPressStillPicks();
    void pictures();

private:
    // Owns both strips as its children; the two plain pointers below are valid only while it
    // lives.
    std::unique_ptr<SurfaceWindow> window;
    CCTPickerWidget* cct = nullptr;
    TintPickerWidget* tint = nullptr;
};

void TestWhiteStrips::init()
{
    window = std::make_unique<SurfaceWindow>();
    window->resize(300, 280);
    cct = new CCTPickerWidget(window.get());
    cct->setGeometry(20, 20, 222, 45);
    tint = new TintPickerWidget(window.get());
    tint->setGeometry(20, 70, 35, 200);
    // Strong focus covers both clicking and tabbing, which the key tests and the refused press
    // rely on.
    for (QWidget* w : {static_cast<QWidget*>(cct), static_cast<QWidget*>(tint)})
        w->setFocusPolicy(Qt::StrongFocus);
    // Key events need an active window; a failure here keeps the test function itself from
    // running.
    QVERIFY(window->showActive());
}

void TestWhiteStrips::cleanup()
{
    // Deletes the strips along with the window, so no range, value or focus carries over to the
    // next test.
    window.reset();
}

void TestWhiteStrips::stripsStartOnTheSmallRange()
{
    for (ValueStripWidget* strip : {static_cast<ValueStripWidget*>(cct), static_cast<ValueStripWidget*>(tint)}) {
        QCOMPARE(strip->getMinimum(), -10);
        QCOMPARE(strip->getMaximum(), 10);
        QCOMPARE(strip->getValue(), 0);
    }
    QCOMPARE(cct->getStep(), 10);
    // The track keeps 11 pixels free at each end: with a height of 200 it runs from 11 to 189,
    // with the maximum at the top.
    QCOMPARE(tint->positionOfValue(10), 11);
    QCOMPARE(tint->positionOfValue(-10), 189);
}

void TestWhiteStrips::positionsOnTheTrack_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("pickedBack");
    // The strip is 222 wide, so its track runs from 11 to 211, and 8000 K over 200 pixels gives 40
    // K per pixel, falling to the right.
    QTest::newRow("10000 K at the left end") << 10000 << 11 << 10000;
    QTest::newRow("6000 K halfway") << 6000 << 111 << 6000;
    QTest::newRow("2000 K at the right end") << 2000 << 211 << 2000;
    // Truncations: the tick of 2700 K picks 2720 K; values are not rounded to the step.
    QTest::newRow("2700 K tick") << 2700 << 193 << 2720;
    // (10000 - 5000) / 40 is exactly 125 pixels, so nothing is lost on the way back. For 2700 K it
    // is 182.5, cut to 182, and 10000 - 182 * 40 gives 2720.
    QTest::newRow("5000 K tick") << 5000 << 136 << 5000;
}

void TestWhiteStrips::positionsOnTheTrack()
{
    QFETCH(int, value);
    QFETCH(int, position);
    QFETCH(int, pickedBack);
    cct->setRange(2000, 10000);
    QCOMPARE(cct->positionOfValue(value), position);
    // The value is still the initial 0, since setting a range does not move it. Whatever position
    // is clicked is therefore a change and gives exactly one report.
    QSignalSpy changes(cct, &CCTPickerWidget::cctChanged);
    QTest::mouseClick(cct, Qt::LeftButton, Qt::NoModifier, QPoint(position, 30));
    QCOMPARE(intArguments(changes), QList<int>{pickedBack});
    QCOMPARE(cct->getCCT(), pickedBack);
}

void TestWhiteStrips::clickAndDragPastTheEnds()
{
    cct->setRange(2000, 10000);
    // Starts between the ends, so that both the press and the drag change the value.
    cct->setCCT(5000);
    QSignalSpy changes(cct, &CCTPickerWidget::cctChanged);
    QTest::mousePress(cct, Qt::LeftButton, Qt::NoModifier, QPoint(0, 30));
    QCOMPARE(cct->getCCT(), 10000);
    QTest::mouseMove(cct, QPoint(300, 30));
    QTest::mouseRelease(cct, Qt::LeftButton, Qt::NoModifier, QPoint(300, 30));
    // Positions off the track are held to its ends, and the release at the same place adds no
    // third report.
    QCOMPARE(intArguments(changes), (QList<int>{10000, 2000}));

    tint->setRange(-50, 50);
    QSignalSpy tints(tint, &TintPickerWidget::tintChanged);
    QTest::mousePress(tint, Qt::LeftButton, Qt::NoModifier, QPoint(17, 0));
    QTest::mouseMove(tint, QPoint(17, 100));
    QTest::mouseMove(tint, QPoint(17, 500));
    QTest::mouseRelease(tint, Qt::LeftButton, Qt::NoModifier, QPoint(17, 500));
    // Pixel 100 is (100 - 11) / 178, exactly half the track, which is 0 in a range of -50 to 50.
    QCOMPARE(intArguments(tints), (QList<int>{50, 0, -50}));
}

void TestWhiteStrips::settersClampSilently()
{
    cct->setRange(2000, 10000);
    QSignalSpy changes(cct, &CCTPickerWidget::cctChanged);
    cct->setCCT(1500);
    QCOMPARE(cct->getCCT(), 2000);
    cct->setCCT(12000);
    QCOMPARE(cct->getCCT(), 10000);
    QCOMPARE(changes.size(), 0);
    // A new range alone does not move the value; the next change is held to it.
    cct->setRange(3000, 6000);
    QCOMPARE(cct->getCCT(), 10000);
    // Unlike the setter, this call reports, and what it reports is the value after clamping.
    cct->eventCCTChanged(7000);
    QCOMPARE(intArguments(changes), QList<int>{6000});
}

void TestWhiteStrips::keysStepAndClamp_data()
{
    QTest::addColumn<bool>("onTint");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("after");

    // Left and Down both step up here because larger values lie to the left; on the tint strip Up
    // and Right do so.
    QTest::newRow("CCT, Left steps up") << false << 5000 << int(Qt::Key_Left) << 5010;
    QTest::newRow("CCT, Down steps up") << false << 5000 << int(Qt::Key_Down) << 5010;
    QTest::newRow("CCT, Right steps down") << false << 5000 << int(Qt::Key_Right) << 4990;
    QTest::newRow("CCT, Up steps down") << false << 5000 << int(Qt::Key_Up) << 4990;
    // A key press at the end of the range leaves the value alone but still sends the signal.
    QTest::newRow("CCT, at the maximum still reports") << false << 10000 << int(Qt::Key_Left) << 10000;
    QTest::newRow("CCT, at the minimum still reports") << false << 2000 << int(Qt::Key_Right) << 2000;
    QTest::newRow("tint, Up steps up") << true << 0 << int(Qt::Key_Up) << 1;
    QTest::newRow("tint, Right steps up") << true << 0 << int(Qt::Key_Right) << 1;
    QTest::newRow("tint, Down steps down") << true << 0 << int(Qt::Key_Down) << -1;
    QTest::newRow("tint, Left steps down") << true << 0 << int(Qt::Key_Left) << -1;
    QTest::newRow("tint, at the maximum") << true << 50 << int(Qt::Key_Up) << 50;
}

void TestWhiteStrips::keysStepAndClamp()
{
    QFETCH(bool, onTint);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, after);
    cct->setRange(2000, 10000);
    tint->setRange(-50, 50);
    ValueStripWidget* strip = onTint ? static_cast<ValueStripWidget*>(tint) : static_cast<ValueStripWidget*>(cct);
    if (onTint)
        tint->setTint(start);
    else
        cct->setCCT(start);
    // The signal is chosen at run time and belongs to the derived classes, so the spy takes it by
    // its text signature rather than by a member pointer.
    QSignalSpy changes(strip, onTint ? SIGNAL(tintChanged(int)) : SIGNAL(cctChanged(int)));
    strip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(strip, Qt::Key(key));
    QCOMPARE(intArguments(changes), QList<int>{after});
    QCOMPARE(strip->getValue(), after);
    QTest::keyClick(strip, Qt::Key_Space);
    // Only Space reaches the window: the strip kept the arrow key for itself and passed on the key
    // it has no use for.
    QCOMPARE(window->keysReceived, QList<int>{Qt::Key_Space});
    QCOMPARE(changes.size(), 1);
}

void TestWhiteStrips::wheelNotches_data()
{
    QTest::addColumn<bool>("onTint");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QList<int>>("reported");
    QTest::newRow("CCT, less than a notch") << false << 60 << QList<int>{};
    // Part notches are cut towards zero, so -119 gives none and the -170 below gives one.
    QTest::newRow("CCT, less than a notch back") << false << -119 << QList<int>{};
    // Each notch is reported on its own, 50 K at a time, which is five steps of 10.
    QTest::newRow("CCT, two notches up") << false << 240 << QList<int>{6050, 6100};
    QTest::newRow("CCT, one notch down") << false << -170 << QList<int>{5950};
    QTest::newRow("tint, two notches up") << true << 240 << QList<int>{5, 10};
    // The tint range is left at -10 to 10 here, so the third notch is held at -10, yet reported.
    QTest::newRow("tint, three notches down, held at the end") << true << -360 << QList<int>{-5, -10, -10};
}

void TestWhiteStrips::wheelNotches()
{
    QFETCH(bool, onTint);
    QFETCH(int, delta);
    QFETCH(QList<int>, reported);
    cct->setRange(2000, 10000);
    cct->setCCT(6000);
    ValueStripWidget* strip = onTint ? static_cast<ValueStripWidget*>(tint) : static_cast<ValueStripWidget*>(cct);
    QSignalSpy changes(strip, onTint ? SIGNAL(tintChanged(int)) : SIGNAL(cctChanged(int)));
    sendWheel(strip, delta);
    QCOMPARE(intArguments(changes), reported);
}

void TestWhiteStrips::dragAfterARefusedPressStillPicks()
{
    cct->setRange(2000, 10000);
    cct->setCCT(5000);
    QSignalSpy changes(cct, &CCTPickerWidget::cctChanged);
    // A Command click only gives focus...
    QTest::mousePress(cct, Qt::LeftButton, Qt::ControlModifier, QPoint(111, 30));
    QVERIFY(cct->hasFocus());
    // Editing stays off from the refused press until the button is released, although the drag in
    // between picks values.
    QVERIFY(!cct->getEditingEnabled());
    QCOMPARE(changes.size(), 0);
    // ... but the drag that follows picks: moves do not ask.
    QTest::mouseMove(cct, QPoint(211, 30));
    QCOMPARE(intArguments(changes), QList<int>{2000});
    QTest::mouseRelease(cct, Qt::LeftButton, Qt::ControlModifier, QPoint(211, 30));
    QVERIFY(cct->getEditingEnabled());
}

void TestWhiteStrips::pictures()
{
    // Stretched to the device, the gradient runs over the full 222 pixels of the widget, not only
    // over the track.
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::StretchToDeviceMode);
    gradient.setColorAt(0, QColor(0, 0, 255));
    gradient.setColorAt(1, QColor(255, 0, 0));
    cct->setRange(2000, 10000);
    cct->setCCT(2000);
    cct->setGradient(gradient);
    QImage shown = cct->grab().toImage();
    // Below the texts, off the guide line and the marker at the right end.
    const int y = 40;
    for (int x : {30, 111, 160}) {
        // Samples at the pixel centre: x = 111 gives 111.5 / 222, about 0.502, so red 128 and blue
        // 126, with 4 levels of tolerance.
        const double t = (x + 0.5) / 222.0;
        LP_COMPARE_COLOUR(shown.pixelColor(x, y), QColor(int(255 * t), 0, int(255 * (1 - t))), 4);
    }
    // Guide line and ticks in dark grey, the frame around.
    QCOMPARE(shown.pixelColor(60, int(45 * 0.75)), QColor(Qt::darkGray));
    // The tick of 4000 K sits at 11 + 6000 / 40 = 161; two pixels above the guide line only the
    // tick itself can be dark grey.
    QCOMPARE(shown.pixelColor(cct->positionOfValue(4000), int(45 * 0.75) - 2), QColor(Qt::darkGray));
    QCOMPARE(shown.pixelColor(0, 20), QColor(Qt::darkGray));
    // The marker: a white circle at the value.
    LP_COMPARE_COLOUR(shown.pixelColor(211, int(45 * 0.75) - 3), QColor(255, 200, 200), 60);

    QLinearGradient vertical(0, 0, 0, 1);
    vertical.setCoordinateMode(QGradient::StretchToDeviceMode);
    vertical.setColorAt(0, Qt::red);
    vertical.setColorAt(0.5, Qt::white);
    vertical.setColorAt(1, Qt::blue);
    tint->setGradient(vertical);
    tint->setTint(10); // the marker at the top
    shown = tint->grab().toImage();
    // Column 11 lies between the frame at 5 and the guide line at 17, and row 100 is the white
    // middle of the gradient.
    LP_COMPARE_COLOUR(shown.pixelColor(11, 100), QColor(Qt::white), 3);
    QCOMPARE(shown.pixelColor(17, 100), QColor(Qt::darkGray));
    QCOMPARE(shown.pixelColor(5, 100), QColor(Qt::darkGray));
    QCOMPARE(shown.pixelColor(28, 100), QColor(Qt::darkGray));

    // Disabled: a black veil of alpha 100 over everything.
    tint->setEnabled(false);
    // Black at alpha 100 over white leaves 255 - 100 = 155 in each channel.
    shown = tint->grab().toImage();
    LP_COMPARE_COLOUR(shown.pixelColor(11, 100), QColor(155, 155, 155), 3);
}

LP_TEST_MAIN(TestWhiteStrips)
#include "tst_whitestrips.moc"
