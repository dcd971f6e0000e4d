/*
 * Runs the action editors in a round trip: an action is filled with values, its editor is created
 * and its widgets are read, then createAction builds a new action from what the editor holds.
 * Differences between the two actions show what the editor rounds, limits or replaces. The stored
 * show editor also draws on the controller's files and the project's shows, which are set up
 * afresh before each test. The last test takes the same trip through the whole dialog of a
 * ConfigItem, confirmed with a click on OK.
 */
#include "support/namedcontroller.h"
#include "support/showtestbed.h"
#include "support/testmain.h"
#include "support/widgetvalues.h"

#include "config/configitemeditwidget.h"
#include "config/noshowconfigactioneditwidget.h"
#include "config/rainbowconfigactioneditwidget.h"
#include "config/randomconfigactioneditwidget.h"
#include "config/storedshowconfigactioneditwidget.h"
#include "controllers/configitem.h"
#include "controllers/noshowconfigaction.h"
#include "controllers/rainbowconfigaction.h"
#include "controllers/randomconfigaction.h"
#include "controllers/storedshowconfigaction.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "shows/storedshowchooser.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

// The action editors without colours: rainbow, random colours, a show stored
// on the player, and nothing.
class TestParameterActionEditors : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rainbowShowsAndBuilds();
    void randomShowsAndBuilds_data();
    void randomShowsAndBuilds();
    void noShowIsNamed();

    void storedShowOffersTheControllersShows();
    void jumpNumberShowsOnlyForJumps();
    void showNames_data();
    void showNames();
    void missingShowSurvivesOk();

private:
    std::unique_ptr<ShowTestBed> m_bed;
    std::unique_ptr<NamedController> m_controller;
};

// Each test starts with two files on the controller and an empty ShowModel. The expected chooser
// contents and counts below rest on exactly this: a project show left over from another test would
// add an entry.
void TestParameterActionEditors::init()
{
    m_bed = std::make_unique<ShowTestBed>();
    m_controller = std::make_unique<NamedController>(QStringLiteral("Ostrel3 Controller"));
    m_controller->files = QStringList{QStringLiteral("INTRO.SHO"), QStringLiteral("FINALE.SHO")};
    // No project shows unless a test names some.
    ShowModel::Instance()->clear();
    ShowModel::Instance()->deleteUnusedShows();
}

// Releases in the reverse order of init, so the controller is gone before the test bed it was
// created in.
void TestParameterActionEditors::cleanup()
{
    m_controller.reset();
    m_bed.reset();
}

void TestParameterActionEditors::rainbowShowsAndBuilds()
{
    RainbowConfigAction action(nullptr);
    action.setName(QStringLiteral("Mine"));
    // This makes 7519 units, at 40 to the second and 2400 to the minute: 3 minutes, 7 seconds and
    // 39 units over. The boxes have no place for the last 39, so the built action gets 7480.
    action.setTime(2400 * 3 + 40 * 7 + 39);
    action.setOffset(321);
    action.setDir(3);
    std::unique_ptr<AbstractActionEditWidget> editor(action.createEditor(nullptr));
    QVERIFY(qobject_cast<RainbowConfigActionEditWidget*>(editor.get()));
    // The boxes are minutes, seconds and offset, in that order.
    QCOMPARE(boxValues(editor.get()), (QList<int>{3, 7, 321}));
    auto* direction = editor->findChild<QComboBox*>();
    QCOMPARE(itemTexts(direction), (QStringList{"RGB Up", "RGB Down", "RBG Up", "RBG Down"}));
    // The direction number is the index of the entry: 3 selects the fourth one.
    QCOMPARE(direction->currentText(), QStringLiteral("RBG Down"));

    std::unique_ptr<AbstractConfigAction> made(editor->createAction(nullptr));
    auto* rainbow = qobject_cast<RainbowConfigAction*>(made.get());
    QVERIFY(rainbow);
    // The editor gives the new action a fixed name; "Mine" from the original is not carried over.
    QCOMPARE(rainbow->name(), QStringLiteral("Rainbow Action"));
    QCOMPARE(rainbow->time(), quint32(2400 * 3 + 40 * 7));
    QCOMPARE(int(rainbow->offset()), 321);
    QCOMPARE(int(rainbow->dir()), 3);
}

void TestParameterActionEditors::randomShowsAndBuilds_data()
{
    QTest::addColumn<int>("hold");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<int>("madeHold");
    QTest::addColumn<int>("madeCount");
    // 2399 is one unit short of a minute. It shows as 0 minutes and 59 seconds, and 59 * 40 gives
    // 2360, so the odd 39 units are lost. The boxes hold minutes and seconds of the hold, minutes
    // and seconds of the fade, the offset and the count.
    QTest::newRow("under a minute") << 2399 << 5 << QList<int>{0, 59, 0, 2, 10, 5} << 2360 << 5;
    // 2400 units fill the minute exactly and come back unchanged, while the count of 500 is
    // limited to 127 both in the box and in the built action.
    QTest::newRow("count above 127") << 2400 << 500 << QList<int>{1, 0, 0, 2, 10, 127} << 2400 << 127;
}

void TestParameterActionEditors::randomShowsAndBuilds()
{
    QFETCH(int, hold);
    QFETCH(int, count);
    QFETCH(QList<int>, shown);
    QFETCH(int, madeHold);
    QFETCH(int, madeCount);
    RandomConfigAction action(nullptr);
    action.setHold(hold);
    // 80 units are 2 seconds, a whole number, so the fade returns unchanged in both rows.
    action.setFade(80);
    action.setOffset(10);
    action.setCount(short(count));
    std::unique_ptr<AbstractActionEditWidget> editor(action.createEditor(nullptr));
    QCOMPARE(boxValues(editor.get()), shown);
    std::unique_ptr<AbstractConfigAction> made(editor->createAction(nullptr));
    auto* random = qobject_cast<RandomConfigAction*>(made.get());
    QVERIFY(random);
    QCOMPARE(random->name(), QStringLiteral("Random Action"));
    QCOMPARE(int(random->hold()), madeHold);
    QCOMPARE(int(random->fade()), 80);
    QCOMPARE(int(random->offset()), 10);
    QCOMPARE(int(random->count()), madeCount);
}

void TestParameterActionEditors::noShowIsNamed()
{
    NoShowConfigAction action(nullptr);
    action.setName(QStringLiteral("Silence"));
    std::unique_ptr<AbstractActionEditWidget> editor(action.createEditor(nullptr));
    QVERIFY(qobject_cast<NoShowConfigActionEditWidget*>(editor.get()));
    std::unique_ptr<AbstractConfigAction> made(editor->createAction(nullptr));
    QCOMPARE(made->type(), AbstractConfigAction::NoShow);
    // As with the other editors, the name "Silence" is replaced by a fixed one.
    QCOMPARE(made->name(), QStringLiteral("No Show"));
}

void TestParameterActionEditors::storedShowOffersTheControllersShows()
{
    ShowModel::Instance()->createNewShow();
    // The chooser offers this show under a file name derived from its name, in capitals with .SHO
    // appended. first() is the show just created, because init emptied the model.
    ShowModel::Instance()->listShows().first()->setName(QStringLiteral("Garden"));
    StoredShowConfigAction action(nullptr);
    std::unique_ptr<AbstractActionEditWidget> editor(action.createEditor(nullptr));
    auto* stored = qobject_cast<StoredShowConfigActionEditWidget*>(editor.get());
    QVERIFY(stored);
    // The player's files first, then the project's show not stored there yet.
    QCOMPARE(itemTexts(stored->showChooser()),
             (QStringList{"INTRO.SHO", "FINALE.SHO", "GARDEN.SHO"}));
    QCOMPARE(itemTexts(stored->endBehaviorChooser()), (QStringList{"Repeat", "Fade to Black", "Jump to Trigger"}));
    QCOMPARE(stored->jumpNumberBox()->maximum(), 256);
}

void TestParameterActionEditors::jumpNumberShowsOnlyForJumps()
{
    StoredShowConfigAction action(nullptr);
    action.setEndBehavior(StoredShowConfigAction::Repeat);
    // A stored 0 appears as 1 in the box, as checked below once the box is visible.
    action.setJumpShowNum(0);
    std::unique_ptr<AbstractActionEditWidget> editor(action.createEditor(nullptr));
    auto* stored = static_cast<StoredShowConfigActionEditWidget*>(editor.get());
    stored->show();
    // The key clicks below depend on keyboard focus, which a widget receives only while its window
    // is active.
    QVERIFY(QTest::qWaitForWindowActive(stored));
    QVERIFY(!stored->jumpNumberBox()->isVisible());

    // The user picks "Jump to Trigger" with the keyboard.
    QComboBox* end = stored->endBehaviorChooser();
    end->setFocus();
    // Two steps down: from "Repeat" past "Fade to Black" to "Jump to Trigger".
    QTest::keyClick(end, Qt::Key_Down);
    QTest::keyClick(end, Qt::Key_Down);
    QCOMPARE(end->currentText(), QStringLiteral("Jump to Trigger"));
    QVERIFY(stored->jumpNumberBox()->isVisible());
    QCOMPARE(stored->jumpNumberBox()->value(), 1);
    stored->jumpNumberBox()->setFocus();
    // Steps the box from 1 to 2. The built action then holds 2 as well, so the number goes over as
    // shown, without a shift by one.
    QTest::keyClick(stored->jumpNumberBox(), Qt::Key_Up);

    std::unique_ptr<AbstractConfigAction> made(stored->createAction(nullptr));
    auto* show = static_cast<StoredShowConfigAction*>(made.get());
    QCOMPARE(show->name(), QStringLiteral("Rendered Show"));
    QCOMPARE(show->endBehavior(), StoredShowConfigAction::JumpToTrigger);
    QCOMPARE(show->jumpShowNum(), 2u);

    // One step back to "Fade to Black" hides the box but leaves its value in place.
    QTest::keyClick(end, Qt::Key_Up);
    QVERIFY(!stored->jumpNumberBox()->isVisible());
    made.reset(stored->createAction(nullptr));
    // The number goes over whatever the end.
    QCOMPARE(static_cast<StoredShowConfigAction*>(made.get())->jumpShowNum(), 2u);
}

void TestParameterActionEditors::showNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("count");
    QTest::newRow("listed") << "FINALE.SHO" << "FINALE.SHO" << 2;
    // With no name to look for, the chooser rests on its first entry, and the built action takes
    // that name. An empty name therefore does not survive the trip: it comes back as INTRO.SHO.
    QTest::newRow("empty keeps the chooser as built") << "" << "INTRO.SHO" << 2;
    // The lower case name does not match FINALE.SHO, so it is added as a third entry and returned
    // as written.
    QTest::newRow("case counts") << "finale.sho" << "finale.sho" << 3;
    QTest::newRow("not listed") << "GONE.SHO" << "GONE.SHO" << 3;
}

void TestParameterActionEditors::showNames()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(int, count);
    StoredShowConfigAction action(nullptr);
    action.setShowName(name);
    std::unique_ptr<AbstractActionEditWidget> editor(action.createEditor(nullptr));
    auto* stored = static_cast<StoredShowConfigActionEditWidget*>(editor.get());
    QCOMPARE(stored->showChooser()->currentText(), shown);
    QCOMPARE(stored->showChooser()->count(), count);
    std::unique_ptr<AbstractConfigAction> made(stored->createAction(nullptr));
    QCOMPARE(static_cast<StoredShowConfigAction*>(made.get())->showName(), shown);
}

// A trigger playing a show the player no longer lists keeps it when the user
// opens the slot and confirms without touching the show.
void TestParameterActionEditors::missingShowSurvivesOk()
{
    ConfigItem item(nullptr, 2, AbstractConfigAction::StoredShow);
    // The item creates its action from the type passed above, which is what makes this static_cast
    // valid.
    auto* action = static_cast<StoredShowConfigAction*>(item.action());
    action->setShowName(QStringLiteral("OLDSHOW.SHO"));
    action->setEndBehavior(StoredShowConfigAction::FadeToBlack);
    std::unique_ptr<ConfigItemEditWidget> dialog(item.createEditor(nullptr));
    // Creating the dialog and filling it are separate steps; the item's values must be in place
    // before OK is clicked, since the new item is built from the dialog.
    item.initializeEditor(*dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QCOMPARE(dialog->actionChooser()->currentText(), QStringLiteral("Rendered Show..."));
    QTest::mouseClick(dialog->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // 1 is QDialog::Accepted, so the click really closed the dialog with OK.
    QCOMPARE(dialog->result(), 1);

    std::unique_ptr<ConfigItem> made(dialog->createConfigItem(nullptr));
    auto* madeAction = static_cast<StoredShowConfigAction*>(made->action());
    QCOMPARE(madeAction->showName(), QStringLiteral("OLDSHOW.SHO"));
    QCOMPARE(madeAction->endBehavior(), StoredShowConfigAction::FadeToBlack);
    // The expected text comes from a second item set up by hand with the same number, show and end
    // behavior. Comparing the two renderings covers the whole item without fixing the wording of
    // the text here.
    QCOMPARE(made->renderText(true), [&] {
        ConfigItem expected(nullptr, 2, AbstractConfigAction::StoredShow);
        auto* show = static_cast<StoredShowConfigAction*>(expected.action());
        show->setShowName(QStringLiteral("OLDSHOW.SHO"));
        show->setEndBehavior(StoredShowConfigAction::FadeToBlack);
        return expected.renderText(true);
    }());
}

LP_TEST_MAIN(TestParameterActionEditors)
#include "tst_parameteractioneditors.moc"
