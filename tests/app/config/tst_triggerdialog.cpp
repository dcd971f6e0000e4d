/*
 * Drives the trigger editor and the dialog around it through real widgets, then checks both what
 * they display and the objects they build. Rows from the _data slots feed the test slot of the
 * same name, and Qt Test runs init() and cleanup() around each row, so every row starts with empty
 * settings and a fresh player controller. A typical test prepares a ConfigTrigger or ConfigItem,
 * has it create its editor, works the editor with clicks and keys, and reads the result back
 * through createTrigger() or createConfigItem(). Dialog tests go through openDialog(), which keeps
 * the dialog in a member so that cleanup() can destroy it before the controller.
 */
#include "support/namedcontroller.h"
#include "support/testmain.h"
#include "support/widgetvalues.h"

#include "colorlib/paletteeditor.h"
#include "config/configitemeditwidget.h"
#include "config/defaulttriggereditwidget.h"
#include "config/fixedconfigactioneditwidget.h"
#include "config/randomconfigactioneditwidget.h"
#include "config/sparkleconfigactioneditwidget.h"
#include "controllers/configitem.h"
#include "controllers/configtrigger.h"
#include "controllers/fixedconfigaction.h"
#include "controllers/randomconfigaction.h"
#include "controllers/sparkleconfigaction.h"
#include "shell/clickableframe.h"
#include "zqcommon/apppaths.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// The three names stand for three levels of support. The first gets three transitions and nine
// action kinds, the second two transitions and two kinds, and the third no visible transition rows
// and no kinds. They are used both to build a NamedController and as the name passed straight to a
// widget.
const QString kOstrel3 = QStringLiteral("Ostrel3 Controller");
const QString kFenrow = QStringLiteral("Fenrow Controller");
const QString kBrisel = QStringLiteral("BriselController");

// Reads the number stored behind each entry, in list order. An entry without stored data would
// come out as 0, which is also a real kind, so the texts are compared separately.
QList<int> itemKinds(const QComboBox* box)
{
    QList<int> kinds;
    for (int i = 0; i < box->count(); ++i)
        kinds << box->itemData(i).toInt();
    return kinds;
}

// Picks an entry of a combo box the way the user does: opens its list and
// clicks the entry.
void choose(QComboBox* box, const QString& text)
{
    const int row = box->findText(text);
    // A failed check here returns only from this helper. The calling test is marked as failed but
    // still runs on.
    QVERIFY(row >= 0);
    box->showPopup();
    QAbstractItemView* view = box->view();
    // The row's rectangle is only dependable once the list has been laid out on screen, so the
    // click has to wait for the window.
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    // Polls until the list is gone, so the caller inspects the widgets after the choice has been
    // handled.
    QTRY_VERIFY(!view->isVisible());
}
} // namespace

// The trigger editor and the trigger item dialog around it: what they show
// of a slot, what they offer for each controller, and the slot they build.
class TestTriggerDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The trigger editor.
    void numberShowsFromOne_data();
    void numberShowsFromOne();
    void typedNumberStaysInRange_data();
    void typedNumberStaysInRange();
    void timeShowsWholeSeconds_data();
    void timeShowsWholeSeconds();
    void transitionsFollowTheController_data();
    void transitionsFollowTheController();
    void snapDisablesTheTimeButKeepsIt();
    void newTriggerIsTheDefaultTrigger();

    // The dialog.
    void kindsFollowTheController_data();
    void kindsFollowTheController();
    void titleAndWidth();
    void loadsTheSlotAndItsKind();
    void choosingTheShownKindStartsAfresh();
    void endings_data();
    void endings();
    void okBuildsTheEditedSlot();

private:
    ConfigItemEditWidget* openDialog(ConfigItem& item);

    // Temporary directory that lives as long as the test object and is removed with it.
    QTemporaryDir m_bundle;
    // Declared before the dialog, so that even plain member destruction, which runs in reverse
    // order, takes the dialog down first.
    std::unique_ptr<NamedController> m_controller;
    std::unique_ptr<ConfigItemEditWidget> m_dialog;
};

void TestTriggerDialog::initTestCase()
{
    // No preset colours beside the program.
    ZqCommonUtils::AppPaths::setApplicationDir(m_bundle.filePath(QStringLiteral("bin")));
}

void TestTriggerDialog::init()
{
    // The endings test treats the mere presence of a settings key as proof that the dialog saved
    // it, so nothing may survive from an earlier row.
    QSettings().clear();
    m_controller = std::make_unique<NamedController>(kOstrel3);
}

void TestTriggerDialog::cleanup()
{
    // The order matters: the dialog goes while the controller it was opened under still exists.
    m_dialog.reset();
    m_controller.reset();
}

// Creates the item's editor, fills it from the item and waits for it to become active, since key
// presses and focus changes need an active window. Returns null if that does not happen, which
// callers turn into a failure with QVERIFY. Set the item up before calling, because its values are
// loaded here. The dialog has no parent and belongs to m_dialog, so a second call destroys the
// previous one.
ConfigItemEditWidget* TestTriggerDialog::openDialog(ConfigItem& item)
{
    m_dialog.reset(item.createEditor(nullptr));
    item.initializeEditor(*m_dialog);
    m_dialog->show();
    if (!QTest::qWaitForWindowActive(m_dialog.get()))
        return nullptr;
    return m_dialog.get();
}

// ---------------------------------------------------------------- the trigger editor

void TestTriggerDialog::numberShowsFromOne_data()
{
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("shown");
    QTest::newRow("first") << 0 << 1;
    QTest::newRow("last") << 255 << 256;
    QTest::newRow("middle") << 41 << 42;
}

// Slots are numbered from 0 in the trigger and from 1 on screen. The test goes both ways: 41 is
// shown as 42, and the trigger built from the box is 41 again.
void TestTriggerDialog::numberShowsFromOne()
{
    QFETCH(int, num);
    QFETCH(int, shown);
    ConfigTrigger trigger(nullptr);
    trigger.setNum(num);
    std::unique_ptr<AbstractTriggerEditWidget> editor(trigger.createEditor(nullptr));
    auto* edit = qobject_cast<DefaultTriggerEditWidget*>(editor.get());
    QVERIFY(edit);
    QCOMPARE(edit->numberBox()->value(), shown);
    QCOMPARE(edit->numberBox()->text(), QString::number(shown));
    std::unique_ptr<ConfigTrigger> made(edit->createTrigger(nullptr));
    QCOMPARE(made->num(), num);
}

void TestTriggerDialog::typedNumberStaysInRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("trigger");
    QTest::newRow("the last slot") << "256" << 256 << 255;
    // The box takes no digit that would leave 1 to 256: the last 0 is refused.
    QTest::newRow("past the last slot") << "300" << 30 << 29;
    QTest::newRow("the first slot") << "1" << 1 << 0;
}

void TestTriggerDialog::typedNumberStaysInRange()
{
    QFETCH(QString, typed);
    QFETCH(int, shown);
    QFETCH(int, trigger);
    DefaultTriggerEditWidget editor(nullptr, kOstrel3);
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QSpinBox* number = editor.numberBox();
    number->setFocus();
    // Selects the old number so that the typed digits replace it instead of being added to it.
    QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(number, typed);
    // Leaving the box makes it commit the typed text as its value.
    QTest::keyClick(number, Qt::Key_Tab);
    QCOMPARE(number->value(), shown);
    std::unique_ptr<ConfigTrigger> made(editor.createTrigger(nullptr));
    QCOMPARE(made->num(), trigger);
    // Down from 1 stays at 1, trigger 0.
    number->setValue(1);
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Down);
    made.reset(editor.createTrigger(nullptr));
    QCOMPARE(made->num(), 0);
}

void TestTriggerDialog::timeShowsWholeSeconds_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("back");
    // Times are stored in frames, 40 to the second, and shown as minutes and seconds. 119 frames
    // are 2 whole seconds, which go back as 80. The largest 16-bit value, 65535, gives 1638
    // seconds, shown as 27:18, and goes back as 1638 * 40 = 65520.
    QTest::newRow("none") << 0 << "00:00" << 0;
    QTest::newRow("part of a second dropped") << 119 << "00:02" << 80;
    QTest::newRow("one minute") << 2400 << "01:00" << 2400;
    QTest::newRow("longest") << 65535 << "27:18" << 65520;
}

void TestTriggerDialog::timeShowsWholeSeconds()
{
    QFETCH(int, frames);
    QFETCH(QString, shown);
    QFETCH(int, back);
    ConfigTrigger trigger(nullptr);
    trigger.setTransitionType(ConfigTrigger::CrossFade);
    trigger.setTransitionTime(static_cast<unsigned short>(frames));
    std::unique_ptr<AbstractTriggerEditWidget> editor(trigger.createEditor(nullptr));
    auto* edit = static_cast<DefaultTriggerEditWidget*>(editor.get());
    QCOMPARE(edit->timeEdit()->text(), shown);
    // The dropped part of a second is lost for good: the editor gives back the shown time, not the
    // frames it was loaded with.
    QCOMPARE(int(edit->transitionTime()), back);
    std::unique_ptr<ConfigTrigger> made(edit->createTrigger(nullptr));
    QCOMPARE(int(made->transitionTime()), back);
}

void TestTriggerDialog::transitionsFollowTheController_data()
{
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<bool>("rowsShown");
    QTest::addColumn<int>("loadedType");
    QTest::addColumn<QString>("shownType");
    QTest::addColumn<int>("madeType");
    const QStringList three{"Snap", "Fade Out & In", "Cross Fade"};
    const QStringList two{"Snap", "Fade Out & In"};
    // The loaded type is what the slot holds, the made type what the editor returns. A type the
    // controller does not offer, such as 2 on the light string or 7 anywhere, falls back to "Snap"
    // and is returned as 0.
    QTest::newRow("player, cross fade") << kOstrel3 << three << true << 2 << "Cross Fade" << 2;
    QTest::newRow("light string, cross fade") << kFenrow << two << true << 2 << "Snap" << 0;
    QTest::newRow("light string, fade") << kFenrow << two << true << 1 << "Fade Out & In" << 1;
    QTest::newRow("unknown type") << kOstrel3 << three << true << 7 << "Snap" << 0;
    // Built but not shown: the editor still makes a sound trigger.
    QTest::newRow("no triggers") << kBrisel << two << false << 1 << "Fade Out & In" << 1;
    QTest::newRow("no controller") << QString() << two << false << 2 << "Snap" << 0;
}

void TestTriggerDialog::transitionsFollowTheController()
{
    QFETCH(QString, controller);
    QFETCH(QStringList, offered);
    QFETCH(bool, rowsShown);
    QFETCH(int, loadedType);
    QFETCH(QString, shownType);
    QFETCH(int, madeType);
    // Dropped first, because assigning the new controller directly would construct it while the
    // old one was still alive.
    m_controller.reset();
    if (!controller.isEmpty())
        m_controller = std::make_unique<NamedController>(controller);

    ConfigTrigger trigger(nullptr);
    trigger.setTransitionType(static_cast<unsigned char>(loadedType));
    trigger.setTransitionTime(400);
    // createEditor() is given no controller name, so the row's controller must already be in place
    // at this point.
    std::unique_ptr<AbstractTriggerEditWidget> editor(trigger.createEditor(nullptr));
    auto* edit = static_cast<DefaultTriggerEditWidget*>(editor.get());
    edit->show();
    // isVisible() is false for every child of a window that is not shown, so the row checks below
    // mean something only after this.
    QVERIFY(QTest::qWaitForWindowExposed(edit));
    QCOMPARE(itemTexts(edit->transitionChooser()), offered);
    QCOMPARE(edit->transitionChooser()->isVisible(), rowsShown);
    QCOMPARE(edit->timeEdit()->isVisible(), rowsShown);
    QCOMPARE(edit->transitionChooser()->currentText(), shownType);
    std::unique_ptr<ConfigTrigger> made(edit->createTrigger(nullptr));
    QCOMPARE(int(made->transitionType()), madeType);
    // 400 frames are 10 whole seconds, so the time survives unrounded, even where the type fell
    // back to "Snap" or the rows are hidden.
    QCOMPARE(int(made->transitionTime()), 400);
}

void TestTriggerDialog::snapDisablesTheTimeButKeepsIt()
{
    DefaultTriggerEditWidget editor(nullptr, kOstrel3);
    // "Snap" comes first, and the time row starts as it calls for.
    QVERIFY(!editor.timeEdit()->isEnabled());
    // 2800 frames are 70 seconds, which is the 01:10 expected below.
    editor.setTransitionTime(2400 + 400);
    editor.setTransitionType(ConfigTrigger::FadeOutAndIn);
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QVERIFY(editor.timeEdit()->isEnabled());

    choose(editor.transitionChooser(), QStringLiteral("Snap"));
    QVERIFY(!editor.timeEdit()->isEnabled());
    QCOMPARE(editor.timeEdit()->text(), QStringLiteral("01:10"));
    std::unique_ptr<ConfigTrigger> made(editor.createTrigger(nullptr));
    QCOMPARE(int(made->transitionType()), 0);
    // A disabled time field still counts: the trigger is built with the full time although "Snap"
    // is chosen.
    QCOMPARE(int(made->transitionTime()), 2800);

    choose(editor.transitionChooser(), QStringLiteral("Cross Fade"));
    QVERIFY(editor.timeEdit()->isEnabled());
    QCOMPARE(int(editor.transitionType()), 2);
}

void TestTriggerDialog::newTriggerIsTheDefaultTrigger()
{
    ConfigTrigger trigger(nullptr);
    trigger.setName(QStringLiteral("Front door"));
    trigger.setNum(12);
    std::unique_ptr<AbstractTriggerEditWidget> editor(trigger.createEditor(nullptr));
    // Takes ownership of the trigger made below and deletes it at the end of the test.
    QObject owner;
    ConfigTrigger* made = editor->createTrigger(&owner);
    QCOMPARE(made->parent(), &owner);
    // The number is carried over from the edited trigger, but the name is not: "Front door" gives
    // way to the default name.
    QCOMPARE(made->name(), QStringLiteral("Default Trigger"));
    QCOMPARE(made->num(), 12);
}

// ---------------------------------------------------------------- the dialog

void TestTriggerDialog::kindsFollowTheController_data()
{
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QList<int>>("types");
    // The types are the numbers stored with the entries. They do not follow the list order:
    // "Rendered Show..." comes first but carries 7, so code must go by the stored number, not by
    // the row.
    QTest::newRow("player") << kOstrel3
                            << QStringList{"Rendered Show...", "Fixed Color Effect", "Cross Fade Effect",
                                           "Rainbow Effect", "Random Color Effect", "Sparkle Effect",
                                           "Sweep Effect", "Streak Effect", "Nothing"}
                            << QList<int>{7, 0, 1, 2, 3, 4, 5, 6, 8};
    QTest::newRow("light string") << kFenrow << QStringList{"Rendered Show...", "Nothing"} << QList<int>{7, 8};
    QTest::newRow("other") << kBrisel << QStringList() << QList<int>();
}

void TestTriggerDialog::kindsFollowTheController()
{
    QFETCH(QString, controller);
    QFETCH(QStringList, kinds);
    QFETCH(QList<int>, types);
    ConfigItemEditWidget dialog(nullptr, controller);
    QCOMPARE(itemTexts(dialog.actionChooser()), kinds);
    QCOMPARE(itemKinds(dialog.actionChooser()), types);
    // A dialog that has not been ended reports -1, which keeps it apart from a cancelled one,
    // whose result is 0.
    QCOMPARE(dialog.result(), -1);
}

void TestTriggerDialog::titleAndWidth()
{
    ConfigItemEditWidget dialog(nullptr, kBrisel);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Color Picker"));
    QVERIFY(dialog.width() >= 302);

    // Slot 0 is titled "Trigger 1", counting from 1 like the number box. The dialog above, built
    // without a slot, has the general title instead.
    ConfigItem item(nullptr, 0, AbstractConfigAction::NoShow);
    QVERIFY(openDialog(item));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Trigger 1"));
    QVERIFY(m_dialog->width() >= 302);
    // The labels of the dialog line up with the trigger editor's.
    QCOMPARE(ConfigItemEditWidget::s_labelWidth, m_dialog->triggerEditWidget()->minimumLabelWidth());
}

void TestTriggerDialog::loadsTheSlotAndItsKind()
{
    ConfigItem item(nullptr, 4, AbstractConfigAction::Sparkle);
    // The cast relies on the kind passed to the constructor just above. The density has to be set
    // before openDialog(), which loads the editor.
    auto* sparkle = static_cast<SparkleConfigAction*>(item.action());
    sparkle->setDensity(33);
    QVERIFY(openDialog(item));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Trigger 5"));
    QCOMPARE(m_dialog->actionChooser()->currentText(), QStringLiteral("Sparkle Effect"));
    auto* editor = qobject_cast<SparkleConfigActionEditWidget*>(m_dialog->actionEditWidget());
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    // Only direct children are searched, so spin boxes nested deeper in the editor cannot be
    // picked up by mistake. The density box is the first of them.
    QCOMPARE(editor->findChildren<QSpinBox*>(QString(), Qt::FindDirectChildrenOnly).first()->value(), 33);
    QCOMPARE(static_cast<DefaultTriggerEditWidget*>(m_dialog->triggerEditWidget())->numberBox()->value(), 5);
    // The dialog shows the slot; it does not take it.
    QCOMPARE(item.action(), sparkle);
}

// Picking the entry that is already current leaves the combo box index unchanged, so Qt emits
// activated but not currentIndexChanged. The dialog must still replace the action editor with a
// new one holding default values.
void TestTriggerDialog::choosingTheShownKindStartsAfresh()
{
    ConfigItem item(nullptr, 3, AbstractConfigAction::Random);
    auto* random = static_cast<RandomConfigAction*>(item.action());
    random->setCount(100);
    QVERIFY(openDialog(item));
    auto* shown = m_dialog->actionEditWidget();
    QCOMPARE(shown->findChildren<QSpinBox*>(QString(), Qt::FindDirectChildrenOnly).last()->value(), 100);

    choose(m_dialog->actionChooser(), QStringLiteral("Random Color Effect"));
    auto* fresh = qobject_cast<RandomConfigActionEditWidget*>(m_dialog->actionEditWidget());
    QVERIFY(fresh);
    QVERIFY(fresh != shown);
    const RandomConfigAction defaults(nullptr);
    QCOMPARE(fresh->findChildren<QSpinBox*>(QString(), Qt::FindDirectChildrenOnly).last()->value(),
             int(defaults.count()));
    // Guards the comparison above: if the default were also 100, an editor that had kept the old
    // count would pass unnoticed.
    QVERIFY(defaults.count() != 100);
    // The edited action is left as it was.
    QCOMPARE(int(random->count()), 100);

    // A different kind swaps in the editor class that belongs to it, and the chooser stays on the
    // picked entry.
    choose(m_dialog->actionChooser(), QStringLiteral("Fixed Color Effect"));
    QVERIFY(qobject_cast<FixedConfigActionEditWidget*>(m_dialog->actionEditWidget()));
    QCOMPARE(m_dialog->actionChooser()->currentText(), QStringLiteral("Fixed Color Effect"));
}

void TestTriggerDialog::endings_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    // Whether the action editor was told: its open picker is closed.
    QTest::addColumn<bool>("pickerClosed");
    QTest::addColumn<bool>("settingsSaved");
    // OK and Cancel both close the picker, but only OK saves its state. Escape and closing the
    // window also count as a rejection, result 0, yet leave the picker as it was.
    QTest::newRow("ok") << "ok" << 1 << true << true;
    QTest::newRow("cancel") << "cancel" << 0 << true << false;
    QTest::newRow("escape") << "escape" << 0 << false << false;
    QTest::newRow("close") << "close" << 0 << false << false;
}

void TestTriggerDialog::endings()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(bool, pickerClosed);
    QFETCH(bool, settingsSaved);
    ConfigItem item(nullptr, 0, AbstractConfigAction::Fixed);
    QVERIFY(openDialog(item));
    auto* editor = static_cast<FixedConfigActionEditWidget*>(m_dialog->actionEditWidget());
    // Clicking a colour frame opens the picker inside the dialog, which widens it beyond its usual
    // minimum of 302.
    QTest::mouseClick(editor->colorFrame(0), Qt::LeftButton);
    QVERIFY(editor->picker()->isVisible());
    const int openWidth = m_dialog->width();
    QVERIFY(openWidth > 302);
    // Connected before the dialog is ended, so that the count below shows the signal came exactly
    // once on each path.
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);

    if (how == QLatin1String("ok")) {
        QTest::mouseClick(m_dialog->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    } else if (how == QLatin1String("cancel")) {
        QTest::mouseClick(m_dialog->buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    } else {
        m_dialog->close();
    }

    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), result);
    QCOMPARE(finished.count(), 1);
    // isHidden() is needed here, not isVisible(). Once the dialog is gone none of its children are
    // visible, but isHidden() is true only for a widget that was itself hidden, which tells a
    // closed picker from one left open.
    QCOMPARE(editor->picker()->isHidden(), pickerClosed);
    QCOMPARE(QSettings().contains(QStringLiteral("colorPickerRGBPickerDisplayed")), settingsSaved);
}

void TestTriggerDialog::okBuildsTheEditedSlot()
{
    ConfigItem item(nullptr, 9, AbstractConfigAction::Fixed);
    // Set before the dialog opens and not touched in it, so these values show that unedited fields
    // carry over to the new slot.
    item.trigger()->setTransitionType(ConfigTrigger::FadeOutAndIn);
    item.trigger()->setTransitionTime(800);
    QVERIFY(openDialog(item));
    auto* trigger = static_cast<DefaultTriggerEditWidget*>(m_dialog->triggerEditWidget());
    trigger->numberBox()->setFocus();
    // Slot 9 is shown as 10; one step up shows 11, which is slot 10 in the item built below.
    QTest::keyClick(trigger->numberBox(), Qt::Key_Up);
    choose(m_dialog->actionChooser(), QStringLiteral("Nothing"));
    QTest::mouseClick(m_dialog->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(m_dialog->result(), 1);

    QObject owner;
    // The item is built on request after the dialog has closed, so the dialog object must still
    // exist at this point. The caller passes the parent that will own the result.
    ConfigItem* made = m_dialog->createConfigItem(&owner);
    QCOMPARE(made->parent(), &owner);
    // The result is a separate item with an identity of its own, not the edited one changed in
    // place.
    QVERIFY(made->uid() != item.uid());
    QCOMPARE(made->trigNum(), 10);
    QCOMPARE(int(made->trigger()->transitionType()), 1);
    QCOMPARE(int(made->trigger()->transitionTime()), 800);
    QVERIFY(made->actionIsNoShow());
    // The action's own name differs from the list entry "Nothing" that selects it.
    QCOMPARE(made->action()->name(), QStringLiteral("No Show"));
    // The edited slot is untouched.
    QCOMPARE(item.trigNum(), 9);
    QCOMPARE(item.action()->type(), AbstractConfigAction::Fixed);
}

// Q_OBJECT is used in a source file here, so the generated moc code has to be included below,
// after the class definition.
LP_TEST_MAIN(TestTriggerDialog)
#include "tst_triggerdialog.moc"
