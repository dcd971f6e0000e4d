/*
 * Drives a panel of DMX level columns, each a slider paired with a spin box, with real key and
 * mouse events and checks levels, signals and focus. Free helpers find a column's inner controls
 * by object name, so both controls can be compared with the column's own value. Tests that depend
 * on focus, keys or visibility build a Window and wait for ready() before sending events, while
 * the setter tests use a bare panel that is not shown. A slot ending in _data supplies rows to the
 * slot of the same name.
 */
#include "support/channelinput.h"
#include "support/testmain.h"

#include "zqcolorpicker/dmxsliderswidget.h"
#include "zqcolorpicker/dmxsliderwidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

using ZqColorPickerLib::DmxSlidersWidget;
using ZqColorPickerLib::DmxSliderWidget;

namespace {

// The object name ties the test to the widget: findChild matches it exactly and returns null when
// no child has it.
QSlider* sliderOf(DmxSliderWidget* column)
{
    return column->findChild<QSlider*>(QStringLiteral("dmxSlider"));
}

QSpinBox* spinBoxOf(DmxSliderWidget* column)
{
    return column->findChild<QSpinBox*>(QStringLiteral("dmxSpinBox"));
}

// The result of findChild is used at once, so the column must have its label child by now.
QString labelOf(DmxSliderWidget* column)
{
    return column->findChild<QLabel*>(QStringLiteral("dmxSliderLabel"))->text();
}

// A line edit before the panel in the tab order, in an active window.
struct Window
{
    // The creation order is part of the setup: Qt's default tab order follows it, so Tab leads
    // from the line edit into the panel.
    Window()
    {
        auto* layout = new QVBoxLayout(&top);
        before = new QLineEdit(&top);
        layout->addWidget(before);
        panel = new DmxSlidersWidget(&top);
        // StrongFocus makes the panel itself a possible stop for Tab, so the tab test can tell
        // whether focus is passed on to a spin box.
        panel->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(panel);
        top.show();
        top.activateWindow();
    }
    // QApplication::focusWidget() is null unless the window is active. A wait that times out gives
    // false, which callers turn into a failure before any key is sent.
    bool ready() { return QTest::qWaitForWindowActive(&top); }
    DmxSliderWidget* column(int i) const { return panel->slider(i); }
    // The Qt parent of the two widgets below, so its destructor deletes them; the raw pointers own
    // nothing.
    QWidget top;
    QLineEdit* before = nullptr;
    DmxSlidersWidget* panel = nullptr;
};

} // namespace

class TestDmxSliders : public QObject
{
    Q_OBJECT
private slots:
    void fiveNumberedColumns();
    void namesChooseTheShownColumns();
    void sliderAndSpinBoxMirrorEachOther_data();
    void sliderAndSpinBoxMirrorEachOther();
    void settersAreSilentAndClamp_data();
    void settersAreSilentAndClamp();
    void setSliderValuesLeavesTheRest();
    void tabLandsOnTheFirstSpinBox();
};

// With no names set, a label is the column's index counted from zero, so the first reads "0".
void TestDmxSliders::fiveNumberedColumns()
{
    DmxSlidersWidget panel;
    for (int i = 0; i < DmxSlidersWidget::SLIDER_COUNT; ++i) {
        QVERIFY(panel.slider(i));
        QCOMPARE(labelOf(panel.slider(i)), QString::number(i));
        QCOMPARE(panel.slider(i)->getValue(), 0);
        QCOMPARE(spinBoxOf(panel.slider(i))->maximum(), 255);
        QCOMPARE(sliderOf(panel.slider(i))->maximum(), 255);
        QCOMPARE(sliderOf(panel.slider(i))->focusPolicy(), Qt::ClickFocus);
    }
    // One past the last index gives null, so a caller can test the result instead of the index.
    QVERIFY(!panel.slider(DmxSlidersWidget::SLIDER_COUNT));
}

void TestDmxSliders::namesChooseTheShownColumns()
{
    // isVisible() needs shown ancestors as well, so a bare panel would not do here.
    Window w;
    QVERIFY(w.ready());
    w.panel->setSliderNames({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
    for (int i = 0; i < 3; ++i)
        QVERIFY(w.column(i)->isVisible());
    QCOMPARE(labelOf(w.column(2)), QStringLiteral("Blue"));
    QVERIFY(!w.column(3)->isVisible());
    QVERIFY(!w.column(4)->isVisible());

    QSignalSpy dmx(w.panel, &DmxSlidersWidget::dmxChanged);
    // The click gives the slider focus without moving it, which leaves End as the single change,
    // from 0 to 255.
    ChannelInput::clickSliderHandle(sliderOf(w.column(1)));
    QTest::keyClick(sliderOf(w.column(1)), Qt::Key_End);
    QCOMPARE(dmx.count(), 1);
    // The signal carries one level for each shown column: three names, three entries.
    QCOMPARE(dmx.first().at(0).value<QVector<int>>(), (QVector<int>{0, 255, 0}));

    // A hidden column keeps its level and comes back with it; names past the fifth are ignored.
    w.panel->setSliderValues({1, 2, 3, 4, 5});
    w.panel->setSliderNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                             QStringLiteral("e"), QStringLiteral("f")});
    for (int i = 0; i < 5; ++i)
        QVERIFY(w.column(i)->isVisible());
    QCOMPARE(labelOf(w.column(4)), QStringLiteral("e"));
    // Down takes column 1 from 2 to 1. The payload has five entries again, with the 4 and 5 that
    // were set while their columns were hidden.
    QTest::keyClick(sliderOf(w.column(1)), Qt::Key_Down);
    QCOMPARE(dmx.count(), 2);
    QCOMPARE(dmx.last().at(0).value<QVector<int>>(), (QVector<int>{1, 1, 3, 4, 5}));

    w.panel->setSliderNames({QStringLiteral("White")});
    // Focus given to a column moves on to its spin box. Up then takes 1 to 2, and with one name
    // the payload is a single level.
    w.column(0)->setFocus();
    QTest::keyClick(spinBoxOf(w.column(0)), Qt::Key_Up);
    QCOMPARE(dmx.count(), 3);
    QCOMPARE(dmx.last().at(0).value<QVector<int>>(), QVector<int>{2});
}

// Page keys move both controls by 10: the slider from 10 to 20, the spin box from 30 to 20.
void TestDmxSliders::sliderAndSpinBoxMirrorEachOther_data()
{
    QTest::addColumn<bool>("onSlider");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");

    QTest::newRow("slider up") << true << int(Qt::Key_Up) << 10 << 11;
    QTest::newRow("slider page up") << true << int(Qt::Key_PageUp) << 10 << 20;
    QTest::newRow("slider home") << true << int(Qt::Key_Home) << 200 << 0;
    QTest::newRow("spin box up") << false << int(Qt::Key_Up) << 10 << 11;
    QTest::newRow("spin box page down") << false << int(Qt::Key_PageDown) << 30 << 20;
    // The digit replaces the selected text, so 30 becomes 7; appended it would read 307, past the
    // maximum of 255.
    QTest::newRow("spin box typed digit") << false << int(Qt::Key_7) << 30 << 7;
}

void TestDmxSliders::sliderAndSpinBoxMirrorEachOther()
{
    QFETCH(bool, onSlider);
    QFETCH(int, key);
    QFETCH(int, start);
    QFETCH(int, expected);

    Window w;
    QVERIFY(w.ready());
    DmxSliderWidget* column = w.column(0);
    // Set before the spies exist, so the counts below hold the user's input alone.
    column->setSliderValue(start);
    QSignalSpy changed(column, &DmxSliderWidget::valueChanged);
    QSignalSpy sliderChanged(sliderOf(column), &QSlider::valueChanged);
    QSignalSpy spinChanged(spinBoxOf(column), QOverload<int>::of(&QSpinBox::valueChanged));

    if (onSlider) {
        ChannelInput::clickSliderHandle(sliderOf(column));
        // A click that moved the handle would add a signal of its own and spoil the counts after
        // the key.
        QCOMPARE(changed.count(), 0);
        QTest::keyClick(sliderOf(column), Qt::Key(key));
    } else {
        column->setFocus();
        QCOMPARE(QApplication::focusWidget(), spinBoxOf(column));
        if (key >= Qt::Key_0 && key <= Qt::Key_9) // typed over the whole text
            QTest::keyClick(spinBoxOf(column), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(spinBoxOf(column), Qt::Key(key));
    }
    const int changes = expected == start ? 0 : 1;
    QCOMPARE(changed.count(), changes);
    if (changes)
        QCOMPARE(changed.first().at(0).toInt(), expected);
    // The control the user moved reports once; the mirrored one is set silently.
    QCOMPARE(sliderChanged.count(), onSlider ? changes : 0);
    // For Up on the slider at 10, the slider and the column each signal once and the spin box not
    // at all, yet all three end at 11.
    QCOMPARE(spinChanged.count(), onSlider ? 0 : changes);
    QCOMPARE(sliderOf(column)->value(), expected);
    QCOMPARE(spinBoxOf(column)->value(), expected);
    QCOMPARE(column->getValue(), expected);
}

void TestDmxSliders::settersAreSilentAndClamp_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    QTest::newRow("in range") << 77 << 77;
    QTest::newRow("above") << 300 << 255;
    QTest::newRow("below") << -5 << 0;
    QTest::newRow("top") << 255 << 255;
}

void TestDmxSliders::settersAreSilentAndClamp()
{
    QFETCH(int, value);
    QFETCH(int, shown);
    DmxSlidersWidget panel;
    QSignalSpy dmx(&panel, &DmxSlidersWidget::dmxChanged);
    // This spy watches the first column itself and the one above the whole panel, so a signal at
    // either level would show.
    QSignalSpy changed(panel.slider(0), &DmxSliderWidget::valueChanged);

    panel.slider(0)->setSliderValue(value);
    QCOMPARE(panel.slider(0)->getValue(), shown);
    QCOMPARE(sliderOf(panel.slider(0))->value(), shown);
    // The first column goes from the row's value back to 0, also without a signal, while the
    // second takes the value through the panel's setter.
    panel.setSliderValues({0, value});
    QCOMPARE(panel.slider(0)->getValue(), 0);
    QCOMPARE(spinBoxOf(panel.slider(1))->value(), shown);
    QCOMPARE(sliderOf(panel.slider(1))->value(), shown);
    QCOMPARE(dmx.count(), 0);
    QCOMPARE(changed.count(), 0);
}

void TestDmxSliders::setSliderValuesLeavesTheRest()
{
    DmxSlidersWidget panel;
    panel.setSliderValues({9, 8, 7, 6, 5});
    panel.setSliderValues({1, 2});
    // Gathered into one list so that a single comparison checks values and order: 1 and 2 replace
    // 9 and 8, and 7, 6, 5 stay.
    QList<int> levels;
    for (int i = 0; i < DmxSlidersWidget::SLIDER_COUNT; ++i)
        levels.append(panel.slider(i)->getValue());
    QCOMPARE(levels, (QList<int>{1, 2, 7, 6, 5}));
    // More levels than columns: the extra ones have nowhere to go.
    panel.setSliderValues({1, 1, 1, 1, 1, 1, 1});
    // The fifth of the seven levels replaced the 5 set earlier.
    QCOMPARE(panel.slider(4)->getValue(), 1);
}

void TestDmxSliders::tabLandsOnTheFirstSpinBox()
{
    Window w;
    QVERIFY(w.ready());
    // Starts from a known widget, so one Tab must cross into the panel.
    w.before->setFocus();
    QCOMPARE(QApplication::focusWidget(), w.before);
    QTest::keyClick(w.before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), spinBoxOf(w.column(0)));
    // Then column by column, past the sliders, which take focus only by click.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), spinBoxOf(w.column(1)));
    // Focus given to the panel goes to the first column's spin box too.
    w.panel->setFocus();
    QCOMPARE(QApplication::focusWidget(), spinBoxOf(w.column(0)));
}

// The moc output is included below because a Q_OBJECT class is declared in this .cpp; without it
// the meta-object code would be missing at link time.
LP_TEST_MAIN(TestDmxSliders)
#include "tst_dmxsliders.moc"
