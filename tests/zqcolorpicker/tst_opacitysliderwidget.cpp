/*
 * Drives an opacity widget from code and through its slider and spin box, and checks that both
 * controls and the percent label agree. init builds and shows a fresh widget before a test row and
 * cleanup destroys it, so no row inherits a value from another. Changes from code must stay
 * silent, while user changes must be reported through opacityChanged once the controls already
 * show them.
 */
#include "support/testmain.h"

#include "zqcolorpicker/opacitysliderwidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

using ZqColorPickerLib::OpacitySliderWidget;

class TestOpacitySliderWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void percentLabel_data();
    void percentLabel();
    void settingFromCodeIsSilentAndKeepsControlsTogether();
    void userMovesAreReportedOnceAfterBothControlsShowThem_data();
    void userMovesAreReportedOnceAfterBothControlsShowThem();

private:
    // Owns the widget; the three raw pointers below are its children, so they dangle from
    // cleanup's reset until init looks them up again.
    std::unique_ptr<OpacitySliderWidget> widget;
    QSlider* slider = nullptr;
    QSpinBox* spinBox = nullptr;
    QLabel* label = nullptr;
};

void TestOpacitySliderWidget::init()
{
    widget = std::make_unique<OpacitySliderWidget>();
    slider = widget->findChild<QSlider*>(QStringLiteral("opacitySlider"));
    spinBox = widget->findChild<QSpinBox*>(QStringLiteral("opacitySpinBox"));
    label = widget->findChild<QLabel*>(QStringLiteral("opacityPercentLabel"));
    // findChild gives null when the object name or type does not match; a failure here keeps the
    // test body from using a null pointer.
    QVERIFY(slider && spinBox && label);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
}

void TestOpacitySliderWidget::cleanup()
{
    widget.reset();
}

void TestOpacitySliderWidget::percentLabel_data()
{
    QTest::addColumn<int>("opacity");
    QTest::addColumn<QString>("text");
    QTest::newRow("opaque") << 255 << "100.0%";
    // 128 / 255 is 50.196 percent, shown with one decimal.
    QTest::newRow("half") << 128 << "50.2%";
    QTest::newRow("clear") << 0 << "0.0%";
    QTest::newRow("one step rounds down") << 1 << "0.4%";
}

void TestOpacitySliderWidget::percentLabel()
{
    QFETCH(int, opacity);
    QFETCH(QString, text);
    // The static formatter is checked before the label, so a failure tells wrong text from a label
    // that was not updated.
    QCOMPARE(OpacitySliderWidget::getPercentString(opacity), text);
    widget->setOpacity(opacity);
    QCOMPARE(label->text(), text);
}

void TestOpacitySliderWidget::settingFromCodeIsSilentAndKeepsControlsTogether()
{
    QCOMPARE(widget->getOpacity(), 255);
    QCOMPARE(label->text(), QStringLiteral("100.0%"));
    QSignalSpy changes(widget.get(), &OpacitySliderWidget::opacityChanged);
    widget->setOpacity(77);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(widget->getOpacity(), 77);
    QCOMPARE(slider->value(), 77);
    QCOMPARE(spinBox->value(), 77);
    QCOMPARE(label->text(), OpacitySliderWidget::getPercentString(77));
}

void TestOpacitySliderWidget::userMovesAreReportedOnceAfterBothControlsShowThem_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("slider: Home key") << "sliderHome" << 0;
    // -1 means no exact value is expected, since where a click leads depends on the style; the
    // test then asks only for a value below the initial 255.
    QTest::newRow("slider: click on the left end") << "sliderClick" << -1;
    QTest::newRow("spin box: typed value") << "spinTyped" << 128;
    QTest::newRow("spin box: arrow down") << "spinDown" << 254;
}

void TestOpacitySliderWidget::userMovesAreReportedOnceAfterBothControlsShowThem()
{
    QFETCH(QString, how);
    QFETCH(int, expected);
    QList<int> reported;
    bool inStep = true;
    connect(widget.get(), &OpacitySliderWidget::opacityChanged, this, [&](int v) {
        reported << v;
        // Runs while the signal is being emitted, so it sees the controls as a listener would. One
        // mismatch keeps inStep false for good.
        inStep = inStep && slider->value() == v && spinBox->value() == v && widget->getOpacity() == v
            && label->text() == OpacitySliderWidget::getPercentString(v);
    });
    if (how == "sliderHome") {
        QTest::keyClick(slider, Qt::Key_Home);
    } else if (how == "sliderClick") {
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(1, slider->height() / 2));
    } else if (how == "spinTyped") {
        spinBox->setFocus();
        // With the old text selected, the first typed digit replaces 255 instead of joining it.
        spinBox->selectAll();
        QTest::keyClicks(spinBox, QStringLiteral("128"));
    } else {
        QTest::keyClick(spinBox, Qt::Key_Down);
    }
    // last() below needs a list that is not empty.
    QVERIFY(!reported.isEmpty());
    QVERIFY(inStep);
    if (expected >= 0)
        QCOMPARE(reported.last(), expected);
    else
        QVERIFY(reported.last() < 255);
    // Typing "128" passes through 1 and 12: one report per value shown.
    for (int i = 1; i < reported.size(); ++i)
        QVERIFY(reported.at(i) != reported.at(i - 1));
}

LP_TEST_MAIN(TestOpacitySliderWidget)
#include "tst_opacitysliderwidget.moc"
