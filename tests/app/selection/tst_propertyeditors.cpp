/*
 * Exercises the editors used for single property values, the factories that create them and
 * convert stored values for display or editing, and the pictures chosen for property keys. Slots
 * ending in _data fill a table, and Qt Test runs the slot of the same name once per row, reading
 * the columns with QFETCH. The setup slot makes a 40 frames per second show active, and the time
 * conversions depend on that rate. Several tests drive real windows, so they wait for exposure
 * first and then poll for what the event loop delivers later. Application settings, the show list
 * and the registered main widget outlive a single test and are shared between them.
 */
#include "project/svgloader.h"
#include "selection/effectpropertypixmapfactory.h"
#include "selection/colortemperatureeditor.h"
#include "selection/comboboxpropertyeditor.h"
#include "selection/densitywidget.h"
#include "selection/effecttimeeditwidget.h"
#include "selection/propertyeditorwidgets.h"
#include "selection/widgetfactory.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "shell/quillon.h"
#include "support/arrives.h"
#include "support/testmain.h"
#include "zqcolorpicker/profileselector.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMetaProperty>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <memory>

// The small editors, the editor factories with their value conversions, and
// the pictures beside property values.
class TestPropertyEditors : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. The rate of 40 is what the expected times are
    // worked out from: 60 frames show as 1.5 seconds, and 2.5 seconds are edited as 100 frames.
    // Changing it means changing those rows too.
    void initTestCase()
    {
        Show* show = ShowModel::Instance()->createNewShow();
        show->setFrameRate(40.0);
        ShowModel::Instance()->setShowActive(show->uid());
    }

    // Position edits: limits make out-of-range text unacceptable, and the
    // fix-up brings it back to the nearer limit.
    void screenPositionTyping_data()
    {
        // The keys column is what gets typed, text is what the edit holds afterwards, and fixedUp
        // is what the validator's fix-up makes of that text. An invalid variant as a limit stands
        // for no limit.
        QTest::addColumn<QVariant>("minimum");
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        QTest::addColumn<QString>("fixedUp");
        const QVariant none;
        QTest::newRow("above the maximum") << QVariant(-100) << QVariant(100) << "150" << "150" << false << "100";
        QTest::newRow("below the minimum") << QVariant(-100) << QVariant(100) << "-250" << "-250" << false << "-100";
        QTest::newRow("inside") << QVariant(-100) << QVariant(100) << "-12.34" << "-12.34" << true << "-12.34";
        // Keys arrive one at a time, so a refused character is simply missing from the result:
        // after 1.23 the 4 is dropped and the rest stays.
        QTest::newRow("third decimal refused") << none << none << "1.234" << "1.23" << true << "1.23";
        // Here it is the point that is refused, not the sixth digit. Six digits in a row are fine
        // by themselves, but a point may not follow them.
        QTest::newRow("sixth digit before a point") << none << none << "123456." << "123456" << true << "123456";
        // Without a point seven digits fit, and the eighth is dropped.
        QTest::newRow("eighth digit in a row") << none << none << "12345678" << "1234567" << true << "1234567";
        QTest::newRow("letters") << none << none << "1a" << "1" << true << "1";
        // A single limit has no effect: -50 is acceptable although the minimum is 0, because the
        // maximum is missing.
        QTest::newRow("one limit is none") << QVariant(0) << none << "-50" << "-50" << true << "-50";
        // Formulas are worked out per object: no limits apply to them.
        QTest::newRow("formula") << QVariant(-100) << QVariant(100) << "=+150" << "=+150" << true << "=+150";
        QTest::newRow("formula without operator") << none << none << "=12.5" << "=12.5" << true << "=12.5";
        // An operator with no number after it may stand while typing but is not acceptable input,
        // and the fix-up leaves it as it is.
        QTest::newRow("formula still to finish") << none << none << "=*" << "=*" << false << "=*";
        QTest::newRow("formula of letters") << none << none << "=+1x" << "=+1" << true << "=+1";
        // Only the refused star is lost. The 2 typed after it still lands, giving =+2.
        QTest::newRow("no second operator") << none << none << "=+*2" << "=+2" << true << "=+2";
    }
    void screenPositionTyping()
    {
        QFETCH(QVariant, minimum);
        QFETCH(QVariant, maximum);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        QFETCH(QString, fixedUp);
        ScreenPosEditWidget edit(nullptr, minimum, maximum);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTest::keyClicks(&edit, keys);
        QCOMPARE(edit.text(), text);
        // The value property carries the text as typed, even when it is out of range, so 150 is
        // reported as 150 and not as the limit 100.
        QCOMPARE(edit.property("value").toString(), text);
        QCOMPARE(edit.hasAcceptableInput(), acceptable);
        QString fixed = edit.text();
        // The fix-up changes the string passed to it, so it works on a copy and the edit's own
        // text stays as typed.
        edit.validator()->fixup(fixed);
        QCOMPARE(fixed, fixedUp);
    }

    void booleanEditorOpensItsListAndClosesOnAChoice()
    {
        QWidget host;
        host.resize(200, 100);
        // The host owns the editor as its parent, and the editor may also delete itself earlier on
        // closing. That is why it is a plain pointer, which must not be used after the final wait.
        auto* editor = new BooleanWidget(&host);
        editor->setValue(true);
        QCOMPARE(editor->currentText(), QStringLiteral("true"));
        QVERIFY(editor->property("value").toBool());
        editor->setValue(false);
        QSignalSpy closed(editor, &QObject::destroyed);
        // With this attribute a close leads to deletion, so the destroyed signal caught by the spy
        // proves that the editor closed. The deletion is deferred to the event loop, hence the
        // polling check at the end.
        editor->setAttribute(Qt::WA_DeleteOnClose);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Loading a value is no choice: the editor is still there.
        QVERIFY(editor->isVisible());
        QVERIFY(!editor->view()->isVisible());
        // The list opens by itself some time after the editor is shown, not during the show, so
        // the test first sees it closed and then polls for it.
        QTRY_VERIFY_WITH_TIMEOUT(editor->view()->isVisible(), ArrivesMs);
        editor->setCurrentIndex(1);
        QTRY_COMPARE(closed.count(), 1);
    }

    void autoCloseWidgetClosesOnItsFirstPaint()
    {
        QWidget host;
        host.resize(100, 100);
        auto* carrier = new AutoCloseWidget(QStringLiteral("/pictures/a.png"), &host);
        QCOMPARE(carrier->property("val").toString(), QStringLiteral("/pictures/a.png"));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The host stays visible, so an invisible carrier means that the carrier itself was
        // closed. Polling allows for a paint that comes later than the exposure.
        QTRY_VERIFY(!carrier->isVisible());
    }

    void spinBoxTextProperty()
    {
        SpinBoxWithTextProperty spin;
        spin.setRange(-10, 100);
        spin.setValue(42);
        QCOMPARE(spin.property("text").toString(), QStringLiteral("42"));
        // Text that is no number counts as 0 and replaces the 42. Zero lies inside the range of
        // -10 to 100, so the spin box does not clamp it to something else.
        spin.setProperty("text", QStringLiteral("abc"));
        QCOMPARE(spin.value(), 0);
        spin.setProperty("text", QStringLiteral("-7"));
        QCOMPARE(spin.value(), -7);
    }

    // Each number factory's editor and its range, given the row's limits.
    void numberEditorRanges_data()
    {
        // The bounds and the step are doubles so that one table serves whole-number and real spin
        // boxes alike. The largest int, 2147483647, fits into a double exactly.
        QTest::addColumn<QString>("factory");
        QTest::addColumn<QVariant>("minimum");
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("step");
        const QVariant none;
        QTest::newRow("integer without limits") << "integer" << none << none << 0.0 << 2147483647.0 << 1.0;
        QTest::newRow("integer with limits") << "integer" << QVariant(-5) << QVariant(9) << -5.0 << 9.0 << 1.0;
        // The variant's integer conversion rounds.
        QTest::newRow("float limits are whole") << "float" << QVariant(0.4) << QVariant(2.6) << 0.0 << 3.0 << 1.0;
        QTest::newRow("float without limits") << "float" << none << none << 0.0 << 2147483647.0 << 1.0;
        // This factory ignores the minimum of 1 and starts at 0, and it cuts the maximum of 2.7
        // down to 2 where the float factory above would round it to 3.
        QTest::newRow("positive float cut") << "positiveFloat" << QVariant(1) << QVariant(2.7) << 0.0 << 2.0 << 0.05;
        // Without limits this range starts at 1, unlike the plain integer editor, which starts at
        // 0.
        QTest::newRow("positive integer from one") << "positiveInteger" << none << none << 1.0 << 2147483647.0
                                                   << 1.0;
        // Only the maximum is taken from the row: the minimum of 5 gives way to 0, while 50 is
        // kept.
        QTest::newRow("positive integer and zero") << "positiveIntegerAndZero" << QVariant(5) << QVariant(50) << 0.0
                                                   << 50.0 << 1.0;
        QTest::newRow("angle ignores limits") << "angle" << QVariant(0) << QVariant(1) << -360.0 << 360.0 << 1.0;
        QTest::newRow("positive angle") << "positiveAngle" << none << none << 0.0 << 360.0 << 1.0;
        QTest::newRow("hsv") << "hsv" << none << none << 0.0 << 255.0 << 1.0;
        QTest::newRow("minus one to one") << "unit" << none << none << -1.0 << 1.0 << 0.05;
        // The range is fixed at 0 to 1 whatever the limits say, so 3 and 9 have no effect.
        QTest::newRow("percentage") << "percentage" << QVariant(3) << QVariant(9) << 0.0 << 1.0 << 0.05;
        QTest::newRow("image dimension") << "imageDimension" << none << none << -1.0 << 10000.0 << 1.0;
        QTest::newRow("one based") << "oneBased" << QVariant(1) << QVariant(8) << 1.0 << 8.0 << 1.0;
    }
    void numberEditorRanges()
    {
        QFETCH(QString, factory);
        QFETCH(QVariant, minimum);
        QFETCH(QVariant, maximum);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, step);
        // Maps the factory column to a function that makes a new factory for the row. A name in
        // the table that has no entry here yields an empty function, and calling that throws.
        const QHash<QString, std::function<IWidgetFactory*()>> makers = {
            {"integer", [] { return new IntegerWidgetFactory; }},
            {"float", [] { return new FloatWidgetFactory; }},
            {"positiveFloat", [] { return new PositiveFloatAndZeroWidgetFactory; }},
            {"positiveInteger", [] { return new PositiveIntegerWidgetFactory; }},
            {"positiveIntegerAndZero", [] { return new PositiveIntegerAndZeroWidgetFactory; }},
            {"angle", [] { return new AngleValueWidgetFactory; }},
            {"positiveAngle", [] { return new PositiveAngleWidgetFactory; }},
            {"hsv", [] { return new HsvValuesWidgetFactory; }},
            {"unit", [] { return new PositiveNegativeOneFloatWidgetFactory; }},
            {"percentage", [] { return new PercentageValueWidgetFactory; }},
            {"imageDimension", [] { return new ImageDimensionWidgetFactory; }},
            {"oneBased", [] { return new OneBasedWidgetFactory; }},
        };
        std::unique_ptr<IWidgetFactory> maker(makers.value(factory)());
        std::unique_ptr<QWidget> editor(maker->createWidget(nullptr, minimum, maximum));
        // QSpinBox and QDoubleSpinBox do not derive from each other, so this cast tells the two
        // kinds of editor apart. Whole-number editors must also be the subclass with the text
        // property.
        if (auto* spin = qobject_cast<QSpinBox*>(editor.get())) {
            QVERIFY(qobject_cast<SpinBoxWithTextProperty*>(spin));
            QCOMPARE(double(spin->minimum()), low);
            QCOMPARE(double(spin->maximum()), high);
            QCOMPARE(double(spin->singleStep()), step);
        } else {
            auto* real = qobject_cast<QDoubleSpinBox*>(editor.get());
            QVERIFY(real);
            QCOMPARE(real->minimum(), low);
            QCOMPARE(real->maximum(), high);
            QCOMPARE(real->singleStep(), step);
            // Two decimals are needed for the 0.05 step; with fewer, the spin box would round it
            // away.
            QCOMPARE(real->decimals(), 2);
        }
    }

    void translatorsShowTheStoredValue_data()
    {
        QTest::addColumn<QString>("factory");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("shown");
        QTest::newRow("combo 0") << "combo" << QVariant(0) << QVariant("Red");
        QTest::newRow("combo 2") << "combo" << QVariant(2) << QVariant("Blue");
        // The list has indexes 0 to 2. An index of -1 has a text of its own, while 3 lies past the
        // end and counts as unknown.
        QTest::newRow("combo -1") << "combo" << QVariant(-1) << QVariant("modified");
        QTest::newRow("combo 3") << "combo" << QVariant(3) << QVariant("unknown");
        // Text that is no number must not pass as index 0, which would show Red.
        QTest::newRow("combo text") << "combo" << QVariant("abc") << QVariant("unknown");
        // The stored index counts from 0 and the display from 1, and the result is text, not a
        // number.
        QTest::newRow("one based 0") << "oneBased" << QVariant(0) << QVariant("1");
        // Only -1 is replaced by a word. In the next row 640 comes through as the same number.
        QTest::newRow("dimension -1") << "imageDimension" << QVariant(-1) << QVariant("default");
        QTest::newRow("dimension 640") << "imageDimension" << QVariant(640) << QVariant(640);
        QTest::newRow("position 3") << "screenPos" << QVariant(3) << QVariant("3.00");
        QTest::newRow("position 12.5") << "screenPos" << QVariant(12.5) << QVariant("12.50");
        // Frames are turned into time at the active show's rate: 60 / 40 = 1.5 seconds. The time
        // row below starts from seconds, so 65 becomes 1:05 without the rate.
        QTest::newRow("frames") << "effectTime" << QVariant(qint64(60)) << QVariant("0:01.50");
        QTest::newRow("seconds") << "time" << QVariant(65.0f) << QVariant("1:05");
        QTest::newRow("font") << "font" << QVariant("Serif") << QVariant("Serif");
        // The stored path is shortened to its file name for display.
        QTest::newRow("file") << "file" << QVariant("/pictures/sun.png") << QVariant("sun.png");
        QTest::newRow("profile text") << "profile" << QVariant("x") << QVariant("unknown");
        // The expected name comes from ColorUtils itself, so the row checks that the factory looks
        // up the right profile and does not fix the wording.
        QTest::newRow("profile") << "profile" << QVariant(0)
                                 << QVariant(ColorUtils::huelockProfileIDName(ColorUtils::HuelockProfileID(0)));
    }
    void translatorsShowTheStoredValue()
    {
        QFETCH(QString, factory);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, shown);
        const QHash<QString, std::function<ITranslater*()>> makers = {
            {"combo", [] { return new ComboBoxWidgetFactory({"Red", "Green", "Blue"}); }},
            {"oneBased", [] { return new OneBasedWidgetFactory; }},
            {"imageDimension", [] { return new ImageDimensionWidgetFactory; }},
            {"screenPos", [] { return new ScreenPosWidgetFactory; }},
            {"effectTime", [] { return new EffectTimeWidgetFactory(0.0); }},
            {"time", [] { return new TimeWidgetFactory; }},
            {"font", [] { return new FontWidgetFactory; }},
            {"file", [] { return new ImageFileDialogWidgetFactory; }},
            {"profile", [] { return new ProfileWidgetFactory({}); }},
        };
        std::unique_ptr<ITranslater> translater(makers.value(factory)());
        QCOMPARE(translater->toDisplay(stored), shown);
    }

    void editConversions()
    {
        OneBasedWidgetFactory oneBased;
        // Editing adds one and storing takes it off again, so stored 0 is edited as 1 and an
        // edited 5 is stored as 4.
        QCOMPARE(oneBased.toEdit(0).toInt(), 1);
        QCOMPARE(oneBased.fromEdit(5).toInt(), 4);

        // Seconds are edited as frames at the active show's rate.
        TimeWidgetFactory time;
        // 2.5 seconds * 40 frames per second = 100 frames, and the next line divides by the same
        // rate on the way back.
        QCOMPARE(time.toEdit(2.5).toFloat(), 100.0f);
        QCOMPARE(time.fromEdit(100.0).toFloat(), 2.5f);

        // The minimum of 5 passed in is not used: this editor's lowest count is one frame.
        std::unique_ptr<QWidget> positive(PositiveEffectTimeWidgetFactory().createWidget(nullptr, 5, 10));
        QCOMPARE(qobject_cast<EffectTimeEditWidget*>(positive.get())->minimumFrameCount(), 1.0);

        ComboBoxWidgetFactory combo({"a"});
        // The new list replaces the one given to the constructor. Index 1 exists only in the new
        // list, so the check fails if the old one is still in use.
        combo.setItems({"a", "b"});
        QCOMPARE(combo.toDisplay(1), QVariant("b"));
    }

    void colourTemperatureSwatch()
    {
        ColorTemperatureWidgetFactory factory;
        const QImage warm = factory.toDisplay(0).value<QImage>();
        // The picture has a transparent corner, a dark grey outline and a filled inside, so the
        // pixels below each probe one of these parts.
        QCOMPARE(warm.size(), QSize(51, 21));
        QCOMPARE(warm.pixelColor(0, 0).alpha(), 0);
        // The outline, then the colour of the scale's first row inside it.
        QCOMPARE(warm.pixelColor(5, 2), QColor(Qt::darkGray));
        QCOMPARE(warm.pixelColor(20, 10), QColor(253, 231, 115));
        const QImage cool = factory.toDisplay(255).value<QImage>();
        QCOMPARE(cool.pixelColor(20, 10), QColor(203, 252, 254));
        // Stored indexes off the scale stay on its ends.
        QCOMPARE(factory.toDisplay(9999).value<QImage>().pixelColor(20, 10), QColor(203, 252, 254));
    }

    // The list and colour-temperature factories make the real editors; the
    // palette editor plugs in through its maker, and without one there is none.
    void factoriesMakeTheirEditors()
    {
        ComboBoxWidgetFactory combo({"one", "two"});
        std::unique_ptr<QWidget> editor(combo.createWidget(nullptr, {}, {}));
        auto* list = qobject_cast<ComboBoxPropertyEditor*>(editor.get());
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(1), QString("two"));

        ShowModel::Instance()->createNewShow();
        // The factory starts with an empty list and takes the show names from the ShowModel when
        // it creates an editor, so its items are compared only after createWidget.
        ShowListWidgetFactory shows{QStringList()};
        std::unique_ptr<QWidget> showEditor(shows.createWidget(nullptr));
        auto* showList = qobject_cast<ComboBoxPropertyEditor*>(showEditor.get());
        QVERIFY(showList);
        QCOMPARE(showList->count(), ShowModel::Instance()->listShows().size());
        QCOMPARE(showList->itemText(0), ShowModel::Instance()->listShows().first()->showName());
        QCOMPARE(shows.items().size(), showList->count());

        ColorTemperatureWidgetFactory temperature;
        QWidget parent;
        std::unique_ptr<QWidget> window(temperature.createWidget(&parent, {}, {}));
        QVERIFY(qobject_cast<ColorTemperatureEditor*>(window.get()));
        // Although a parent is passed in, the editor comes back without one. The unique pointer is
        // therefore its only owner.
        QVERIFY(!window->parentWidget());

        QVERIFY(!ColorPickerWidgetFactory().createWidget(&parent, {}, {}));
    }

    void colourTemperatureSliderCommitsOnlyOnOk()
    {
        ColorTemperatureEditor editor;
        // Qt's item delegates read and write an editor through its user property, so this name
        // decides which value is loaded and stored.
        QCOMPARE(editor.metaObject()->userProperty().name(), "temperatureIndex");
        editor.setTemperatureIndex(40);
        auto* slider = editor.findChild<QSlider*>("temperatureSlider");
        QCOMPARE(slider->value(), 40);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // End moves the slider to its maximum. The index stays at 40 in the check below, because
        // the slider's position is only a preview until OK is clicked.
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(slider->value(), 255);
        QCOMPARE(editor.temperatureIndex(), 40);
        auto* buttons = editor.findChild<QDialogButtonBox*>("buttonBox");
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(editor.temperatureIndex(), 255);
        QVERIFY(editor.userHitOkOrCancel());
        QVERIFY(!editor.userCanceled());
        QVERIFY(!editor.isVisible());
    }

    void colourTemperatureEndings_data()
    {
        // Each row starts with index 7 and a slider moved to 99, so the final index tells whether
        // the ending committed the slider. The pressed column is compared with userHitOkOrCancel.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<int>("index");
        QTest::newRow("Escape") << "escape" << true << true << 7;
        QTest::newRow("Cancel") << "cancel" << true << true << 7;
        // Closing the window counts as cancelled but not as a press of OK or Cancel. The two flags
        // are separate, and this row is where they differ from the Escape and Cancel rows.
        QTest::newRow("the close control") << "close" << true << false << 7;
        QTest::newRow("Return") << "return" << false << true << 99;
        QTest::newRow("Enter") << "enter" << false << true << 99;
    }
    void colourTemperatureEndings()
    {
        QFETCH(QString, how);
        QFETCH(bool, cancelled);
        QFETCH(bool, pressed);
        QFETCH(int, index);
        QWidget mainWindow;
        // The registered window is a local variable, so the registration must not outlast this
        // function.
        Quillon::setMainWidget(&mainWindow);
        ColorTemperatureEditor editor;
        editor.setTemperatureIndex(7);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.findChild<QSlider*>("temperatureSlider")->setValue(99);
        if (how == "escape")
            QTest::keyClick(&editor, Qt::Key_Escape);
        else if (how == "return")
            QTest::keyClick(&editor, Qt::Key_Return);
        else if (how == "enter")
            QTest::keyClick(&editor, Qt::Key_Enter);
        else if (how == "cancel")
            QTest::mouseClick(editor.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        else
            editor.close();
        // The main widget is cleared before the checks below, since a failed check returns from
        // the function at once and would skip a reset placed after them.
        Quillon::setMainWidget(nullptr);
        QVERIFY(!editor.isVisible());
        QCOMPARE(editor.userCanceled(), cancelled);
        QCOMPARE(editor.userHitOkOrCancel(), pressed);
        QCOMPARE(editor.temperatureIndex(), index);
    }

    // Every key other than the four endings stays with the editor.
    void colourTemperatureKeepsOtherKeys()
    {
        ColorTemperatureEditor editor;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(&editor, &key);
        // A new key event starts out accepted, and QWidget's default handler ignores keys it has
        // no use for, which passes them on to the parent. Still being accepted means that the
        // editor kept the key.
        QVERIFY(key.isAccepted());
        QVERIFY(!editor.userHitOkOrCancel());
    }

    // The scale from warm to cool, as the swatch beside the slider shows it.
    void colourTemperatureSwatchFollowsTheSlider_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("warm") << 0 << QColor(253, 231, 115);
        QTest::newRow("64") << 64 << QColor(254, 251, 176);
        // The two middle indexes share one colour, so the scale has no visible step at its centre.
        QTest::newRow("neutral 127") << 127 << QColor(234, 251, 223);
        QTest::newRow("neutral 128") << 128 << QColor(234, 251, 223);
        QTest::newRow("192") << 192 << QColor(222, 253, 254);
        QTest::newRow("cool") << 255 << QColor(203, 252, 254);
    }
    void colourTemperatureSwatchFollowsTheSlider()
    {
        QFETCH(int, index);
        QFETCH(QColor, colour);
        const QImage scale(":/misc/TempScale.png");
        // The scale is one pixel wide with a row for each index from 0 to 255.
        QCOMPARE(scale.size(), QSize(1, 256));
        ColorTemperatureEditor editor;
        // A slider signals only a real change, so setting it to a value it already has would not
        // redraw the swatch. The mirrored value always differs, because the two add up to the odd
        // number 255: for 127 it is 128 first.
        editor.findChild<QSlider*>("temperatureSlider")->setValue(255 - index);
        editor.findChild<QSlider*>("temperatureSlider")->setValue(index);
        const QImage swatch = editor.findChild<QLabel*>("swatchLabel")->pixmap().toImage();
        QCOMPARE(swatch.size(), QSize(51, 21));
        QCOMPARE(swatch.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(swatch.pixelColor(5, 2), QColor(Qt::darkGray));
        QCOMPARE(swatch.pixelColor(25, 10), colour);
    }

    void colourTemperaturePosition_data()
    {
        QTest::addColumn<QPoint>("stored");
        // The kept column tells whether the stored position is used. A position that is on no
        // screen is dropped in favour of the default one, so the window cannot open out of reach.
        QTest::addColumn<bool>("kept");
        QTest::newRow("on the screen") << QPoint(150, 120) << true;
        QTest::newRow("on no screen") << QPoint(-30000, -30000) << false;
    }
    void colourTemperaturePosition()
    {
        QFETCH(QPoint, stored);
        QFETCH(bool, kept);
        // A plain widget's position serves as the default, so no platform value is written into
        // the test.
        const QPoint initial = QWidget().pos();
        // The position must be stored before the editor is constructed, because the check reads it
        // back from an editor that was never shown.
        QSettings().setValue("colorTempPickerPos", stored);
        {
            ColorTemperatureEditor editor;
            QCOMPARE(editor.pos(), kept ? stored : initial);
            // The move and the close replace the stored position in both rows. The settings are
            // read after the scope has ended, and a further editor must then start at the same
            // point.
            editor.move(60, 70);
            editor.close();
        }
        QCOMPARE(QSettings().value("colorTempPickerPos").toPoint(), QPoint(60, 70));
        QCOMPARE(ColorTemperatureEditor().pos(), QPoint(60, 70));
    }

    void comboEditorOpensItsListThenClosesOnAChoice()
    {
        QWidget host;
        host.resize(200, 100);
        auto* editor = new ComboBoxPropertyEditor({"one", "two", "three"}, &host);
        QCOMPARE(editor->metaObject()->userProperty().name(), "currentValue");
        editor->setValue(0);
        host.show();
        QVERIFY(editor->isVisible());
        // Right after showing, the list is still closed. It opens once the event loop runs, which
        // the polling check below makes happen.
        QVERIFY(!editor->view()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(editor->view()->isVisible(), ArrivesMs);
        // The choice the list makes when the second entry is picked.
        editor->setCurrentIndex(1);
        // This editor does not have the delete-on-close attribute set here, so it is only hidden
        // and its value can still be read afterwards.
        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(editor->property("currentValue").toInt(), 1);
        QCOMPARE(editor->getValue(), 1);
    }

    // Loading a value is no choice: the editor stays open.
    void comboEditorStaysOpenWhenLoaded()
    {
        ComboBoxPropertyEditor editor({"one", "two", "three"}, nullptr);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The value is loaded after the window is on screen, so the index changes while the editor
        // is visible. That change must not be taken for the user's choice, which would close it.
        editor.setValue(2);
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.getValue(), 2);
    }

    void densityWidget()
    {
        DensityWidget density;
        QCOMPARE(density.objectName(), QString("densityWidget"));
        QVERIFY(density.windowFlags() & Qt::Popup);
        QVERIFY(!density.isVisible());
        // Loading 0.25 before the spies exist keeps this change out of their counts. It is also
        // the starting value that the accepted signal reports later.
        density.setValue(0.25);
        QCOMPARE(density.value(), 0.25);
        QSignalSpy changed(&density, &DensityWidget::valueChanged);
        QSignalSpy accepted(&density, &DensityWidget::accepted);
        // The slider works in thousandths, so position 500 stands for 0.5. One move gives exactly
        // one valueChanged.
        density.findChild<QSlider*>()->setValue(500);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toDouble(), 0.5);
        density.show();
        density.close();
        // Closing reports the change as a whole: first the value that was loaded, 0.25, then the
        // one reached with the slider, 0.5.
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(accepted.first().at(0).toDouble(), 0.25);
        QCOMPARE(accepted.first().at(1).toDouble(), 0.5);
        // Values off the slider's range stay on it.
        density.setValue(std::nan(""));
        QCOMPARE(density.value(), 0.0);
        density.setValue(7.0);
        QCOMPARE(density.value(), 1.0);
    }

    void profileEditorOpensInPopupMode()
    {
        ProfileWidgetFactory factory({});
        std::unique_ptr<QWidget> editor(factory.createWidget(nullptr, {}, {}));
        auto* selector = qobject_cast<ZqColorPickerLib::ProfileSelector*>(editor.get());
        QVERIFY(selector);
        QVERIFY(selector->isPopupMode());
    }

    void pictures_data()
    {
        // An empty resource marks a key that must give no picture. For the other rows it names the
        // file that the picture is drawn from.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QSize>("size");
        const QSize square(27, 27);
        // The angle picture is the one row that is not square, which is why it is missing from the
        // list of 27 by 27 keys further down.
        QTest::newRow("angle") << "angle" << QVariant() << ":/images/src/rotateArrow.svg" << QSize(20, 12);
        // The picture depends on the value: off shows the pause icon and on shows the unpause
        // icon.
        QTest::newRow("static off") << "staticEffect" << QVariant(false) << ":/effectIcons/pauseEffect.svg"
                                    << square;
        QTest::newRow("static on") << "staticEffect" << QVariant(true) << ":/effectIcons/unpauseEffect.svg"
                                   << square;
        QTest::newRow("fade out") << "fadeMode" << QVariant(true) << ":/effectIcons/fadeOutMode.svg" << square;
        QTest::newRow("fade in") << "fadeMode" << QVariant(false) << ":/effectIcons/fadeInMode.svg" << square;
        QTest::newRow("frequency") << "frequency" << QVariant() << ":/effectIcons/changeParticleDensityIcon.svg"
                                   << square;
        QTest::newRow("duration") << "duration" << QVariant() << ":/effectIcons/changeParticleVelocityIcon.svg"
                                  << square;
        QTest::newRow("brightness") << "brightness" << QVariant() << ":/effectIcons/changeBrightnessValue.svg"
                                    << square;
        // Keys are case sensitive: radius has a picture, Radius has none.
        QTest::newRow("capital R") << "Radius" << QVariant() << "" << QSize();
        QTest::newRow("empty key") << "" << QVariant() << "" << QSize();
    }
    void pictures()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, resource);
        QFETCH(QSize, size);
        IPixmapFactory* factory = EffectPropertyPixmapFactory::Instance();
        const QPixmap picture = factory->createPixmap(key, value);
        if (resource.isEmpty()) {
            QVERIFY(picture.isNull());
            return;
        }
        // Without this check a missing file could go unnoticed, as both sides of the comparison
        // below might then be the same blank picture.
        QVERIFY(QFile::exists(resource));
        QCOMPARE(picture.size(), size);
        // The expected picture is rendered from the file at the same size, so the comparison
        // covers every pixel.
        QCOMPARE(picture.toImage(), SvgLoader::pixmap(resource, size.width(), size.height()).toImage());
    }

    // Every listed key has a picture of its own size; without a value the
    // on/off keys show their picture for true.
    void everyKeyHasAPicture()
    {
        const QStringList keys = {
            "streakWidth", "width", "streakCount", "repeat", "staticEffect", "wrap", "transparentFg", "reverse",
            "smoothTransform", "reverseEffect", "reverseColors", "density", "velocity", "size", "jitter", "decay",
            "fade", "UIfade", "height", "radius", "onTime", "offset", "fadeLine", "armCount", "textHeight",
            "textDetail", "softenRadius", "bgFadePercentage", "fadePercentage", "hueValue", "satValue", "vValue",
            "brightness", "redValue", "greenValue", "blueValue", "fadeMode", "min", "max", "zeroOffset",
            "amplitude", "scale", "frequency", "speed", "duration", "minRed", "maxRed", "minGreen", "maxGreen",
            "minBlue", "maxBlue"};
        IPixmapFactory* factory = EffectPropertyPixmapFactory::Instance();
        for (const QString& key : keys) {
            const QPixmap picture = factory->createPixmap(key);
            QVERIFY2(!picture.isNull(), qPrintable(key));
            QCOMPARE(picture.size(), QSize(27, 27));
            // Passing true must change nothing for any key: on/off keys fall back to their picture
            // for true, and the others have a single picture.
            QCOMPARE(picture.toImage(), factory->createPixmap(key, true).toImage());
        }
        // Two different keys may share a picture, and speed and velocity do.
        QCOMPARE(factory->createPixmap(QStringLiteral("speed")).toImage(),
                 factory->createPixmap(QStringLiteral("velocity")).toImage());
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so the moc output has
// to be included after the class for its meta-object code to be compiled.
LP_TEST_MAIN(TestPropertyEditors)
#include "tst_propertyeditors.moc"
