/*
 * Checks that a ZqColorPickerButtonsWidget and a ZqColorPicker keep each other in step: clicks
 * choose the picker's page, colours given to the picker move the checked buttons, and the checks
 * survive in QSettings. init() builds a fresh window for each test, and a test links the two with
 * setColorPicker(), before which a click changes the button but not the picker. Order matters
 * because the stored settings outlive a window: the first test needs them unset, and the last one
 * writes them and then clears them.
 */
#include "support/pickerwindow.h"
#include "support/testmain.h"
#include "support/whites.h"

#include "zqcolorpicker/nchannelpickerwidget.h"
#include "zqcolorpicker/zqcolorpicker.h"
#include "zqcolorpicker/zqcolorpickerbuttonswidget.h"
#include "zqcolorpicker/zqcolorpickerwidget.h"

#include <QFrame>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

using ZqColorPickerLib::NChannelPickerWidget;
using ZqColorPickerLib::ZqColorPicker;
using ZqColorPickerLib::ZqColorPickerButtonsWidget;

class TestZqColorPickerButtonsWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Runs first: nothing has been stored in the settings yet.
    void withoutSettingsTheRgbPageShows();
    void enabledButtons_data();
    void enabledButtons();
    void pageChosenByThePickerMovesTheButtons_data();
    void pageChosenByThePickerMovesTheButtons();
    void setButtonsForColorOnlyWhileThePickersSignalsAreBlocked();
    void pageButtonsSwitchThePage();
    void favouritesButton();
    void checkedButtonsAreKeptInTheSettings();

private:
    // The name must match an object name inside the widget: findChild() gives null otherwise, and
    // the callers use the result directly.
    QToolButton* button(const char* name) const
    {
        return buttons->findChild<QToolButton*>(QLatin1String(name));
    }
    // Index 0 is the RGB page and 1 the white page.
    int page() const
    {
        return picker->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentIndex();
    }
    // isHidden() reads a panel's own flag, so a panel counts as shown even while an ancestor is
    // hidden, as a stacked page is when it is not current. One hidden panel is enough for false.
    bool panelsShown() const
    {
        return !picker->findChild<NChannelPickerWidget*>(QStringLiteral("rgbNChannelPickerWidget"))->isHidden()
            && !picker->findChild<NChannelPickerWidget*>(QStringLiteral("whiteNChannelPickerWidget"))->isHidden();
    }

    std::unique_ptr<PickerWindow> window;
    // Both pointers are taken from window in init() and are valid until cleanup() destroys it.
    ZqColorPicker* picker = nullptr;
    ZqColorPickerButtonsWidget* buttons = nullptr;
};

void TestZqColorPickerButtonsWidget::init()
{
    window = std::make_unique<PickerWindow>(true);
    picker = window->picker;
    buttons = window->buttons;
    // enabledButtons() relies on this wait: isVisible() is true only once the window itself is on
    // screen.
    QVERIFY(window->waitUntilActive());
}

void TestZqColorPickerButtonsWidget::cleanup()
{
    // Qt Test calls this after a failed test too, so one test's window is gone before the next
    // init().
    window.reset();
}

void TestZqColorPickerButtonsWidget::withoutSettingsTheRgbPageShows()
{
    QVERIFY(button("showRgbPickerButton")->isChecked());
    QVERIFY(!button("showWhitePickerButton")->isChecked());
    QVERIFY(!button("showNChannelPickerButton")->isChecked());

    // Puts the picker out of step with the buttons. Binding must then push the buttons' state into
    // the picker: page 1 goes back to 0 and both panels hide.
    picker->activateWhitePicker();
    QVERIFY(panelsShown());
    // Created before the binding, because the one signal counted below is sent by setColorPicker()
    // itself.
    QSignalSpy clear(buttons, &ZqColorPickerButtonsWidget::clearPreviousSelection);
    buttons->setColorPicker(picker);
    QCOMPARE(page(), 0);
    QVERIFY(!panelsShown());
    QCOMPARE(clear.count(), 1);
}

void TestZqColorPickerButtonsWidget::enabledButtons_data()
{
    // As the rows show, 1 stands for the RGB button, 2 for white and 8 for favourites, so 11 = 8 +
    // 2 + 1 shows all three. The n-channel button is not part of the mask and keeps its earlier
    // state.
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("nChannelOff");
    QTest::addColumn<QList<bool>>("shown"); // RGB, white, n-channel, favourites, divider
    QTest::newRow("11") << 11 << false << QList<bool>{true, true, true, true, true};
    QTest::newRow("11, n-channel off before") << 11 << true << QList<bool>{true, true, false, true, true};
    QTest::newRow("1") << 1 << false << QList<bool>{true, false, true, false, false};
    QTest::newRow("4 is not read") << 4 << true << QList<bool>{false, false, false, false, false};
    // The divider needs the favourites button and at least two page buttons. Here RGB stands
    // alone, so it stays hidden; in the next row n-channel is the second one and it shows. Row "1"
    // has two page buttons but no favourites, hence no divider.
    QTest::newRow("9, one page button") << 9 << true << QList<bool>{true, false, false, true, false};
    QTest::newRow("9, two page buttons") << 9 << false << QList<bool>{true, false, true, true, true};
}

void TestZqColorPickerButtonsWidget::enabledButtons()
{
    QFETCH(int, mask);
    QFETCH(bool, nChannelOff);
    QFETCH(QList<bool>, shown);
    // Comes before the mask, so that the row proves setEnabledButtons() does not bring the button
    // back.
    if (nChannelOff)
        buttons->setButtonEnabled(ZqColorPickerLib::NChannelPickerButton, false);
    buttons->setEnabledButtons(mask);
    const QList<QWidget*> widgets = {button("showRgbPickerButton"), button("showWhitePickerButton"),
                                     button("showNChannelPickerButton"), button("addToFavoritesButton"),
                                     buttons->findChild<QFrame*>(QStringLiteral("buttonDivider"))};
    // Compared as one list, so a failure reports the index of the first widget that differs, in
    // the order of the data column.
    QList<bool> actual;
    for (QWidget* w : widgets)
        actual << w->isVisible();
    QCOMPARE(actual, shown);
}

void TestZqColorPickerButtonsWidget::pageChosenByThePickerMovesTheButtons_data()
{
    QTest::addColumn<ZqColor>("colour");
    QTest::addColumn<bool>("white");
    QTest::addColumn<bool>("nChannel");
    QTest::newRow("Yxy") << yxyWhite(3000, 0, 1.0) << true << false;
    // An n-channel colour goes to the page of the colour it was made from: xy to white, RGB to
    // RGB. Either way the n-channel button is checked as well.
    QTest::newRow("n-channel from xy") << nChannelColour(ZqColor::FromXy) << true << true;
    QTest::newRow("n-channel from RGB") << nChannelColour(ZqColor::FromRgb) << false << true;
    QTest::newRow("Rgb") << ZqColor::fromRgb8(1, 2, 3) << false << false;
}

void TestZqColorPickerButtonsWidget::pageChosenByThePickerMovesTheButtons()
{
    QFETCH(ZqColor, colour);
    QFETCH(bool, white);
    QFETCH(bool, nChannel);
    buttons->setColorPicker(picker);
    // Binding has put the picker on the RGB page, so rows that expect that page leave it first and
    // give setColor() a page to switch to.
    if (!white)
        picker->activateWhitePicker();
    picker->setColor(colour, QString());
    QCOMPARE(button("showWhitePickerButton")->isChecked(), white);
    QCOMPARE(button("showRgbPickerButton")->isChecked(), !white);
    QCOMPARE(button("showNChannelPickerButton")->isChecked(), nChannel);
    QCOMPARE(panelsShown(), nChannel);
}

void TestZqColorPickerButtonsWidget::setButtonsForColorOnlyWhileThePickersSignalsAreBlocked()
{
    const ZqColor xyPanel = nChannelColour(ZqColor::FromXy);
    // Without a picker bound, the call leaves the buttons alone.
    buttons->setButtonsForColor(xyPanel);
    QVERIFY(button("showRgbPickerButton")->isChecked());

    buttons->setColorPicker(picker);
    // Bound but with the picker's signals live, the call still changes nothing.
    buttons->setButtonsForColor(xyPanel);
    QVERIFY(button("showRgbPickerButton")->isChecked());
    QVERIFY(!button("showNChannelPickerButton")->isChecked());

    // With signals blocked, the picker's own page report cannot reach the buttons, so it is
    // setButtonsForColor() that has to move them.
    picker->blockSignals(true);
    picker->setColor(xyPanel, QString());
    buttons->setButtonsForColor(xyPanel);
    picker->blockSignals(false);
    QVERIFY(button("showWhitePickerButton")->isChecked());
    QVERIFY(!button("showRgbPickerButton")->isChecked());
    QVERIFY(button("showNChannelPickerButton")->isChecked());
    QVERIFY(panelsShown());
}

void TestZqColorPickerButtonsWidget::pageButtonsSwitchThePage()
{
    // Unbound, a click only checks the button.
    QTest::mouseClick(button("showWhitePickerButton"), Qt::LeftButton);
    QVERIFY(button("showWhitePickerButton")->isChecked());
    QVERIFY(!button("showRgbPickerButton")->isChecked());
    QCOMPARE(page(), 0);

    // Back to RGB before binding, since binding shows the page of the checked button and the white
    // click below would otherwise switch nothing.
    QTest::mouseClick(button("showRgbPickerButton"), Qt::LeftButton);
    buttons->setColorPicker(picker);
    QStringList order;
    // Connected after the binding, which sends a clearPreviousSelection of its own.
    connect(buttons, &ZqColorPickerButtonsWidget::clearPreviousSelection, this, [&] { order << "clear"; });
    connect(picker, &ZqColorPicker::mainColorChanged, this, [&] { order << "main"; });

    QTest::mouseClick(button("showWhitePickerButton"), Qt::LeftButton);
    QCOMPARE(page(), 1);
    // The colour stays as it was: nothing to report but the cleared selection.
    QCOMPARE(order, QStringList{"clear"});

    // This button is a toggle: the first click shows both panels, the second hides them.
    QTest::mouseClick(button("showNChannelPickerButton"), Qt::LeftButton);
    QVERIFY(panelsShown());
    QTest::mouseClick(button("showNChannelPickerButton"), Qt::LeftButton);
    QVERIFY(!panelsShown());

    QTest::mouseClick(button("showRgbPickerButton"), Qt::LeftButton);
    QCOMPARE(page(), 0);
}

void TestZqColorPickerButtonsWidget::favouritesButton()
{
    QSignalSpy favourites(picker, &ZqColorPicker::colorAddedToFavorites);
    // Unbound, the click has no picker to act on, so the spy stays at zero.
    QTest::mouseClick(button("addToFavoritesButton"), Qt::LeftButton);
    QCOMPARE(favourites.count(), 0);

    buttons->setColorPicker(picker);
    picker->setColor(ZqColor::fromRgb8(10, 20, 30), QString());
    QTest::mouseClick(button("addToFavoritesButton"), Qt::LeftButton);
    QCOMPARE(favourites.count(), 1);
    QCOMPARE(favourites.at(0).at(0).value<ZqColor>().aName(), ZqColor::fromRgb8(10, 20, 30).aName());
}

void TestZqColorPickerButtonsWidget::checkedButtonsAreKeptInTheSettings()
{
    buttons->setColorPicker(picker);
    QTest::mouseClick(button("showWhitePickerButton"), Qt::LeftButton);
    QTest::mouseClick(button("showNChannelPickerButton"), Qt::LeftButton);
    buttons->saveSettings();
    QSettings settings;
    QCOMPARE(settings.value(ZqColorPickerButtonsWidget::WHITE_PICKER_DISPLAYED_SETTING).toBool(), true);
    QCOMPARE(settings.value(ZqColorPickerButtonsWidget::RGB_PICKER_DISPLAYED_SETTING).toBool(), false);

    // A reset reads them back and shows the page they name.
    QTest::mouseClick(button("showRgbPickerButton"), Qt::LeftButton);
    // Toggles n-channel off, so both checks now differ from what was stored and reset() has
    // something to restore.
    QTest::mouseClick(button("showNChannelPickerButton"), Qt::LeftButton);
    QCOMPARE(page(), 0);
    buttons->reset();
    QVERIFY(button("showWhitePickerButton")->isChecked());
    QCOMPARE(page(), 1);
    QVERIFY(panelsShown());

    // A new widget reads the settings in its constructor, with no picker bound and no reset()
    // call.
    ZqColorPickerButtonsWidget another;
    QVERIFY(another.findChild<QToolButton*>(QStringLiteral("showWhitePickerButton"))->isChecked());
    QVERIFY(another.findChild<QToolButton*>(QStringLiteral("showNChannelPickerButton"))->isChecked());
    // Leaves nothing stored, as the first test needs on the next run.
    settings.clear();
}

// The .moc include below is required because the Q_OBJECT class is declared in a .cpp file.
LP_TEST_MAIN(TestZqColorPickerButtonsWidget)
#include "tst_zqcolorpickerbuttonswidget.moc"
