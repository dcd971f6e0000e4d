/*
 * Drives the Timelines panel through real clicks, key presses and menu triggers, then checks the
 * show model, the undo stack and the panel's widgets against each other. Most tests build a
 * ChooserRig, which puts the panel over a test bed with known rows and empties the undo stack, so
 * step counts start from zero. The show model, undo manager and preferences are singletons shared
 * by the tests, which is why their state is set up afresh. Modal dialogs block the code that opens
 * them, so their answer is armed beforehand with whenDialogOpens or answerNameDialog, while
 * message questions go to ScriptedPrompts. The last two tests exercise the tab bar and its context
 * menu on their own, without the panel.
 */
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "shell/custombutton.h"
#include "shell/preferences.h"
#include "shows/playtransport.h"
#include "shows/showchooserwidget.h"
#include "shows/showchoosertabbar.h"
#include "shows/showpopupbutton.h"
#include "shows/showtabcontextmenu.h"
#include "shows/timeedit.h"
#include "shows/timelinelocation.h"
#include "shows/timelinestripwidget.h"
#include "shows/timelinewidget.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <functional>

namespace {

// The panel shown over a fresh show model whose one show, Show1, has a row
// for group "A" and five without a group.
struct ChooserRig
{
    ChooserRig()
    {
        // The bed is a member and so is already built when this body runs. The group is made
        // before the panel, so the panel starts on a model that has it.
        group = bed.group(QStringLiteral("A"));
        panel = ShowChooserWidget::Instance();
        panel->resize(1100, 300);
        panel->show();
        // The tests click and check visibility, which need a window that is really on screen. A
        // constructor cannot report a failed check to Qt Test, so a missing window ends the whole
        // run.
        if (!QTest::qWaitForWindowExposed(panel))
            qFatal("panel not exposed");
        // Picking the first show at start-up is no user's step.
        UndoManager::Instance()->clear();
    }
    // The panel goes first: the members, and with them the bed it works on, are destroyed only
    // after this body.
    ~ChooserRig() { delete panel; }

    // Looks a part up by its object name and type. A miss ends the run instead of returning null,
    // so callers use the result without a check.
    template <typename T> T* child(const char* name) const
    {
        T* found = panel->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    ShowPopupButton* button() const { return panel->showMenuButton(); }
    Show* active() const { return ShowModel::Instance()->activeShow(); }
    // Gives an empty string when no show is active, so a comparison fails cleanly instead of
    // crashing.
    QString activeName() const { return active() ? active()->showName() : QString(); }
    // Show2 and Show3 after Show1.
    void threeShows()
    {
        // The undo stack is emptied once both shows exist, so a test that counts steps afterwards
        // counts only its own.
        ShowModel::Instance()->createNewShow();
        ShowModel::Instance()->createNewShow();
        UndoManager::Instance()->clear();
    }
    // Goes straight to the model, bypassing the menus, and so adds no undo step. A name that no
    // show has leaves the active show as it was.
    void activate(const QString& name)
    {
        for (Show* show : ShowModel::Instance()->listShows()) {
            if (show->showName() == name)
                ShowModel::Instance()->setShowActive(show->uid());
        }
    }
    // Matches the start of the text because the delete and rename entries carry the name of the
    // active show. The first match wins and the shows themselves come first in the menu, so the
    // text must not begin like a show's name.
    QAction* popupItem(const QString& textStart) const
    {
        for (QAction* action : button()->popupMenu()->actions()) {
            if (action->text().startsWith(textStart))
                return action;
        }
        qFatal("no menu item %s", qPrintable(textStart));
        return nullptr;
    }

    // Declared first so that it is built before the other members and destroyed after them.
    ShowTestBed bed;
    Group* group = nullptr;
    ShowChooserWidget* panel = nullptr;
    // Constructed before the constructor's body runs, so questions are already scripted when the
    // panel is created.
    ScriptedPrompts prompts;
};

// Acts on the next modal dialog once it is up, from inside its event loop.
void whenDialogOpens(std::function<void(QDialog*)> act)
{
    // Call this before the step that opens the dialog, since that step does not return until the
    // dialog is closed. The timer has no parent and keeps polling until a dialog appears, so arm
    // it once for each dialog expected.
    auto* poll = new QTimer;
    poll->setInterval(10);
    // The timer and the action are captured by copy, as this function has returned long before the
    // first tick.
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // No dialog yet, or one not shown yet: the timer stays on and looks again 10 ms later.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before acting, because the action may run events and a second tick would then
        // act twice. The timer is emitting its own signal here, so it is deleted later and not at
        // once.
        poll->stop();
        poll->deleteLater();
        act(dialog);
        // A failed check inside act leaves early: never leave the dialog up.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start();
}

// Types a name over the proposed one and presses OK, or Cancel when name is null.
void answerNameDialog(const QString& name, int rowChoice = -1, QString* shown = nullptr,
                      QStringList* choices = nullptr)
{
    // Copying turns the name, taken by reference, into a value that outlasts this call. The two
    // pointers are copied as pointers, so what they point to must live until the dialog has been
    // answered.
    whenDialogOpens([=](QDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("showName"));
        auto* rows = dialog->findChild<QComboBox*>(QStringLiteral("rowConfiguration"));
        // Read before anything is typed, so the caller gets the name the dialog proposed.
        if (shown)
            *shown = edit->text();
        // A dialog without the row choice leaves the list empty, which renameShow relies on. The
        // current entry is marked with a star, as in "Same as Show1 *".
        if (choices && rows) {
            for (int i = 0; i < rows->count(); ++i)
                *choices << rows->itemText(i) + (i == rows->currentIndex() ? QStringLiteral(" *") : QString());
        }
        auto* box = dialog->findChild<QDialogButtonBox*>();
        // Only a null string cancels. An empty string that is not null goes on to OK.
        if (name.isNull()) {
            QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return;
        }
        // A name equal to the proposal is not typed again, so the dialog is confirmed untouched.
        // The newShow rows need this, as the two ways leave different numbers of undo steps.
        if (name != edit->text()) {
            edit->selectAll();
            QTest::keyClicks(edit, name);
        }
        // The default of -1 keeps whatever entry the dialog has preselected.
        if (rows && rowChoice >= 0)
            rows->setCurrentIndex(rowChoice);
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

// Gives one entry for each canvas row, starting at row 0, so two lists are equal only when the
// rows agree in number and in order.
QStringList rowGroups(Show* show)
{
    QStringList names;
    for (int row = 0; row < show->canvasHeightInRows(); ++row)
        names << show->groupName(row);
    return names;
}

} // namespace

// The Timelines panel: its show menus and dialogs, its fields and buttons,
// its layout, and following the show model through a load.
class TestShowChooser : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void menusListTheShows();
    void panelStartsOnTheActiveShow();
    void fixedMenuItemsReportTheirChoice();
    void newShow_data();
    void newShow();
    void nameFieldRules();
    void rowConfiguration_data();
    void rowConfiguration();
    void deleteShow_data();
    void deleteShow();
    void renameShow();

    void sizesAndParts();
    void loopButtonFollowsThePreference_data();
    void loopButtonFollowsThePreference();
    void livePlayConnectsFirst();
    void shortcuts();
    void playheadField_data();
    void playheadField();
    void markFields();
    void markButtonsAndRulerFillTheFields();
    void playingLocksThePlayheadField();
    void timelineClickReported();
    void loadingAnotherModelWhileShown();

    void tabBarRightClickSelectsFirst();
    void tabContextMenu();
};

// Qt Test calls this before each test function and before each of its data rows. The preference
// outlives a single test, so looping turned on by one would otherwise carry over into the next.
void TestShowChooser::init()
{
    Preferences::Instance()->setLoopWhileSimulating(false);
}

// Checks that the button's popup and the main menu stay in step: same entries, same check marks
// and same texts, whichever of them, or the model, changes the active show.
void TestShowChooser::menusListTheShows()
{
    ChooserRig rig;
    ShowPopupButton* button = rig.button();
    QMenu* main = rig.panel->getShowsMenu();
    QCOMPARE(main->title(), QStringLiteral("&Shows"));
    QCOMPARE(button->showCount(), 1);
    QCOMPARE(button->text(), QStringLiteral("Show1"));
    // The last show cannot go.
    QVERIFY(!button->deleteAction(false)->isEnabled());
    QVERIFY(!button->deleteAction(true)->isEnabled());

    rig.threeShows();
    for (QMenu* menu : {button->popupMenu(), main}) {
        // Nine entries are the three shows followed by six fixed ones: a separator, Add, Delete,
        // Rename, another separator and the deletion of unused rows.
        QCOMPARE(menu->actions().size(), 9);
        QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("Show3"));
    }
    // Valid indexes run from 0 to showCount() - 1, here 0 to 2. An index outside gives an empty
    // uid.
    QVERIFY(button->isIndexValid(2));
    QVERIFY(!button->isIndexValid(3));
    QVERIFY(!button->isIndexValid(-1));
    QCOMPARE(button->uidAtIndex(3), QString());
    QCOMPARE(button->indexOfUid(ShowModel::Instance()->listShows().at(1)->uid()), 1);
    QVERIFY(button->deleteAction(false)->isEnabled());
    QVERIFY(button->deleteAction(true)->isEnabled());

    // Picking a show in a menu is a user's step and can be undone, unlike the activation through
    // the model further down, which leaves the count at 1.
    main->actions().at(1)->trigger();
    QCOMPARE(rig.activeName(), QStringLiteral("Show2"));
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(button->text(), QStringLiteral("Show2"));
    for (QMenu* menu : {button->popupMenu(), main}) {
        QList<bool> checked;
        for (int i = 0; i < 3; ++i)
            checked << menu->actions().at(i)->isChecked();
        // The whole list is compared, so a second check mark left on the show picked earlier would
        // fail too.
        QCOMPARE(checked, (QList<bool>{false, true, false}));
    }
    for (bool inMain : {false, true}) {
        QCOMPARE(button->deleteAction(inMain)->text(), QStringLiteral("Delete Show2"));
        QCOMPARE(button->renameAction(inMain)->text(), QStringLiteral("Rename Show2..."));
    }
    // The model's own activation checks the entry without another step.
    rig.activate(QStringLiteral("Show3"));
    QVERIFY(button->popupMenu()->actions().at(2)->isChecked());
    QVERIFY(!main->actions().at(1)->isChecked());
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
}

void TestShowChooser::panelStartsOnTheActiveShow()
{
    // Built without ChooserRig, because here the shows and the active one must exist before the
    // panel does.
    ShowTestBed bed;
    ShowModel* model = ShowModel::Instance();
    model->createNewShow();
    Show* third = model->createNewShow();
    model->setShowActive(third->uid());
    UndoManager::Instance()->clear();
    // Declared after the bed and therefore destroyed before it, the same order that ChooserRig
    // keeps.
    std::unique_ptr<ShowChooserWidget> panel(ShowChooserWidget::Instance());
    QCOMPARE(model->activeShow(), third);
    QCOMPARE(panel->showMenuButton()->currentIndex(), 2);
    QVERIFY(panel->getShowsMenu()->actions().at(2)->isChecked());
    QCOMPARE(panel->ruler()->show(), third);
    // Taking over a show that is already active is not a change, so starting the panel must leave
    // no undo step.
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

void TestShowChooser::fixedMenuItemsReportTheirChoice()
{
    ChooserRig rig;
    rig.threeShows();
    ShowPopupButton* button = rig.button();
    QSignalSpy add(button, &ShowPopupButton::add);
    QSignalSpy remove(button, &ShowPopupButton::remove);
    QSignalSpy rename(button, &ShowPopupButton::rename);
    QSignalSpy hide(rig.panel, &ShowChooserWidget::hideUnusedGroups);
    // Watches the button's signal for a picked show. The fixed entries share the menu with the
    // shows but must never count as a pick.
    QSignalSpy picked(button, &PopupButton::currentIdxChanged);
    // The order here gives the numbers used in the list below: 0 for add, 1 for remove, 2 for
    // rename and 3 for hide. A separator has -1, which matches no spy, so all four must stay
    // silent.
    const QList<QSignalSpy*> spies{&add, &remove, &rename, &hide};
    // Separator, Add, Delete, Rename, separator, Delete Unused Timeline Rows.
    const QList<int> expected{-1, 0, 1, 2, -1, 3};
    for (QMenu* menu : {button->popupMenu(), rig.panel->getShowsMenu()}) {
        for (int i = 0; i < 6; ++i) {
            // The spies keep counting through both menus, so each step compares with the counts
            // taken just before it.
            QList<int> before;
            for (QSignalSpy* spy : spies)
                before << spy->count();
            // Dialogs and questions are dismissed: the signals are what counts.
            if (expected.at(i) == 0)
                answerNameDialog(QString());
            // The question about deleting goes to the scripted prompts, so only Add and Rename
            // need a name dialog answered.
            if (expected.at(i) == 2)
                answerNameDialog(QString());
            // Sends the menu's own signal with the chosen action, which lets separators be tried
            // like any other entry. The three shows take the places 0 to 2, so the fixed entries
            // begin at 3.
            QMetaObject::invokeMethod(menu, "triggered", Q_ARG(QAction*, menu->actions().at(3 + i)));
            for (int s = 0; s < spies.size(); ++s)
                QCOMPARE(spies.at(s)->count() - before.at(s), s == expected.at(i) ? 1 : 0);
        }
    }
    QCOMPARE(picked.count(), 0);
    // With the dialogs and the question dismissed, no show may have been added or removed.
    QCOMPARE(ShowModel::Instance()->listShows().size(), 3);
}

void TestShowChooser::newShow_data()
{
    // A null string reaches answerNameDialog unchanged and makes it press Cancel.
    QTest::addColumn<QString>("typed"); // null: cancelled
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<int>("shows");
    QTest::addColumn<int>("undoSteps");
    QTest::addColumn<QString>("active");
    QTest::newRow("cancelled") << QString() << true << 1 << 0 << "Show1";
    // Accepting the proposed name leaves two undo steps; the row below expects a third when
    // another name is typed.
    QTest::newRow("the proposed name") << "Show2" << false << 2 << 2 << "Show2";
    QTest::newRow("a name of its own") << "Finale" << true << 2 << 3 << "Finale";
}

void TestShowChooser::newShow()
{
    QFETCH(QString, typed);
    QFETCH(bool, fromMenu);
    ChooserRig rig;
    QString proposed;
    // Armed before the menu or button is used, because either one blocks until the dialog is
    // answered.
    answerNameDialog(typed, -1, &proposed);
    // With one show in the menu, place 0 is the show, 1 the separator and 2 the Add entry.
    if (fromMenu)
        rig.panel->getShowsMenu()->actions().at(2)->trigger(); // "Add..."
    else
        QTest::mouseClick(rig.child<CustomButton>("newShowButton"), Qt::LeftButton);
    QCOMPARE(proposed, QStringLiteral("Show2"));
    QTEST(int(ShowModel::Instance()->listShows().size()), "shows");
    QTEST(UndoManager::Instance()->undoCount(), "undoSteps");
    QTEST(rig.activeName(), "active");
    QTEST(rig.button()->text(), "active");
    // A new show is appended and selected, so the current index is the last one. After a cancel
    // that is still 0, the only show.
    QCOMPARE(rig.button()->currentIndex(), ShowModel::Instance()->listShows().size() - 1);
}

void TestShowChooser::nameFieldRules()
{
    ChooserRig rig;
    QString afterDigit;
    QString afterNine;
    // A failed check in here leaves only this function, and whenDialogOpens then closes the
    // dialog. Capturing by reference works because addNewShow() returns only after the dialog has
    // closed, while the strings still exist.
    whenDialogOpens([&](QDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("showName"));
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("New Show"));
        QCOMPARE(edit->text(), QStringLiteral("Show2"));
        QCOMPARE(edit->selectedText(), QStringLiteral("Show2"));
        QCOMPARE(edit->maxLength(), 8);
        edit->selectAll();
        // Backspace removes the selected proposal, so the digit typed next would be the first
        // character. It is refused and "1abc" leaves "abc".
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("1abc"));
        afterDigit = edit->text();
        // A digit after the first character is accepted. The text would become "abcd5fghij", ten
        // characters, and stops at the eighth: "abcd5fgh".
        QTest::keyClicks(edit, QStringLiteral("d5fghij"));
        afterNine = edit->text();
        dialog->reject();
    });
    rig.panel->addNewShow();
    QCOMPARE(afterDigit, QStringLiteral("abc"));
    QCOMPARE(afterNine, QStringLiteral("abcd5fgh"));
    QCOMPARE(ShowModel::Instance()->listShows().size(), 1);
}

void TestShowChooser::rowConfiguration_data()
{
    // The index of the entry to pick in the dialog's row list: 0 is the default layout, 1 copies
    // Show1.
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("sameAsShow1");
    QTest::newRow("Default") << 0 << false;
    QTest::newRow("Same as Show1") << 1 << true;
}

void TestShowChooser::rowConfiguration()
{
    QFETCH(int, choice);
    QFETCH(bool, sameAsShow1);
    ChooserRig rig;
    Show* show1 = rig.active();
    // Show1 gets a second row for A; a default show has one.
    QVERIFY(show1->prependShowGroup(rig.group->uid()));
    const QStringList show1Rows = rowGroups(show1);
    // Makes "Same as Show1" the preselected entry, so the Default case has to change the selection
    // and the other one confirms it.
    ShowModel::Instance()->setTimelineRowConfigShowUid(show1->uid());
    QStringList choices;
    answerNameDialog(QStringLiteral("Show2"), choice, nullptr, &choices);
    rig.panel->addNewShow();
    QCOMPARE(choices, (QStringList{"Default", "Same as Show1 *"}));
    // The choice is stored back in the model: the uid of Show1 when its rows are copied, an empty
    // string after Default.
    QCOMPARE(ShowModel::Instance()->timelineRowConfigShowUid(), sameAsShow1 ? show1->uid() : QString());
    Show* created = rig.active();
    QVERIFY(created != show1);
    // Show1 has its row for A, five without a group and the one added above, seven in all. A copy
    // must match them row by row, while a default show has 7 - 1 = 6.
    if (sameAsShow1)
        QCOMPARE(rowGroups(created), show1Rows);
    else
        QCOMPARE(created->canvasHeightInRows(), show1Rows.size() - 1);
}

void TestShowChooser::deleteShow_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("active");
    // The show before the deleted one becomes active. The first has none before it, so the next
    // one takes over.
    QTest::newRow("first") << "Show1" << true << "Show2";
    QTest::newRow("second") << "Show2" << true << "Show1";
    QTest::newRow("third") << "Show3" << true << "Show2";
    // The third column is the show left active, so a refused deletion keeps Show2 open.
    QTest::newRow("not confirmed") << "Show2" << false << "Show2";
}

void TestShowChooser::deleteShow()
{
    QFETCH(QString, deleted);
    QFETCH(bool, confirmed);
    ChooserRig rig;
    rig.threeShows();
    rig.activate(deleted);
    // The question is asked while the menu entry is being triggered, so the answer has to be
    // queued first.
    rig.prompts.answerButton(confirmed ? QMessageBox::Ok : QMessageBox::Cancel);
    // The entry for unused rows also begins with "Delete ", but it stands further down, and
    // popupItem returns the first match.
    rig.popupItem(QStringLiteral("Delete "))->trigger();

    const PromptRequest question = rig.prompts.lastCall().request;
    QCOMPARE(question.title, QStringLiteral("Lumaplot 3"));
    QCOMPARE(question.text, QStringLiteral("Are you sure you want to delete %1?").arg(deleted));
    QCOMPARE(question.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(question.defaultButton, QMessageBox::NoButton);
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(ShowModel::Instance()->listShows().size(), confirmed ? 2 : 3);
    QTEST(rig.activeName(), "active");
    QTEST(rig.button()->text(), "active");
    if (!confirmed)
        return;
    // One step brings the show back, open.
    UndoManager::Instance()->undo();
    QCOMPARE(ShowModel::Instance()->listShows().size(), 3);
    QCOMPARE(rig.activeName(), deleted);
    QCOMPARE(rig.button()->text(), deleted);
}

void TestShowChooser::renameShow()
{
    ChooserRig rig;
    rig.threeShows();
    rig.activate(QStringLiteral("Show2"));
    QString shown;
    QStringList rowChoices;
    answerNameDialog(QStringLiteral("Finale"), -1, &shown, &rowChoices);
    // Places 0 to 2 are the shows, 3 is the separator, 4 Add, 5 Delete and 6 Rename.
    rig.panel->getShowsMenu()->actions().at(6)->trigger(); // "Rename Show2..."
    QCOMPARE(shown, QStringLiteral("Show2"));
    QVERIFY(rowChoices.isEmpty()); // no row choice when renaming
    QCOMPARE(rig.activeName(), QStringLiteral("Finale"));
    QCOMPARE(rig.button()->text(), QStringLiteral("Finale"));
    QCOMPARE(rig.button()->popupMenu()->actions().at(1)->text(), QStringLiteral("Finale"));
    // Activating Show2 through the model left no step, so the single one here is the rename.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);

    // The same name again changes nothing.
    answerNameDialog(QStringLiteral("Finale"));
    rig.panel->renameCurrentShow();
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
}

void TestShowChooser::sizesAndParts()
{
    ChooserRig rig;
    QCOMPARE(rig.panel->sizeHint(), QSize(500, 220));
    QCOMPARE(rig.panel->minimumSizeHint(), QSize(500, 220));
    // A minimum size set on a widget overrides its minimum size hint in Qt, so the two are checked
    // separately and may differ.
    QCOMPARE(rig.panel->minimumSize(), QSize(750, 150));
    QCOMPARE(rig.panel->ruler()->maximumSize(), QSize(20000, 15));
    // Focus given to the panel passes on to the timeline, which then receives the keys.
    QCOMPARE(rig.panel->focusProxy(), rig.panel->timelineWidget());
    // The cast converts to the interface type before comparing, as the interface part of an object
    // may lie at another address than the widget itself.
    QCOMPARE(static_cast<ITimelineWidgetCommand*>(rig.panel->timelineWidget()),
             rig.panel->timelineWidgetCommandInterface());
    QCOMPARE(rig.child<TimeEdit>("playheadField")->type(), TimeEdit::Large);
    QCOMPARE(rig.child<TimeEdit>("markInField")->type(), TimeEdit::Small);
    QCOMPARE(rig.child<TimeEdit>("markInField")->toolTip(), QStringLiteral("Mark-In Timecode"));
    QCOMPARE(rig.child<TimeEdit>("markOutField")->toolTip(), QStringLiteral("Mark-Out Timecode"));
    QCOMPARE(rig.child<CustomButton>("newShowButton")->toolTip(), QStringLiteral("New Show"));
    QVERIFY(rig.child<CustomButton>("playButton")->isCheckable());
    QVERIFY(rig.child<CustomButton>("loopButton")->isCheckable());
    // Every control sits inside the panel, beside one another.
    for (const char* name : {"showMenuButton", "playheadField", "markOutField", "livePlayButton", "zoomInButton"}) {
        QWidget* w = rig.panel->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(w && w->isVisible(), name);
        // The parts may sit in nested widgets, so their corner is mapped to the panel before the
        // rectangles are compared.
        QVERIFY2(rig.panel->rect().contains(QRect(w->mapTo(rig.panel, QPoint()), w->size())), name);
    }
    QVERIFY(rig.child<CustomButton>("zoomInButton")->mapTo(rig.panel, QPoint()).x()
            > rig.child<CustomButton>("livePlayButton")->mapTo(rig.panel, QPoint()).x());
    // The ruler lies over the canvas, as wide.
    QCOMPARE(rig.panel->ruler()->width(), rig.panel->timelineWidget()->width());
    // The point 15 pixels down the ruler, its maximum height, must be the canvas's top left
    // corner, so the two neither overlap nor leave a gap.
    QCOMPARE(rig.panel->ruler()->mapTo(rig.panel, QPoint(0, 15)),
             rig.panel->timelineWidget()->mapTo(rig.panel, QPoint()));
    QCOMPARE(rig.panel->ruler()->show(), rig.active());
}

void TestShowChooser::loopButtonFollowsThePreference_data()
{
    QTest::addColumn<bool>("loop");
    QTest::newRow("looping") << true;
    QTest::newRow("not looping") << false;
}

void TestShowChooser::loopButtonFollowsThePreference()
{
    QFETCH(bool, loop);
    // Set before the panel is built, to see that the button takes its first state from the
    // preference.
    Preferences::Instance()->setLoopWhileSimulating(loop);
    ChooserRig rig;
    auto* button = rig.child<CustomButton>("loopButton");
    QCOMPARE(button->isChecked(), loop);
    // Both directions are tried: the click changes the preference, and setting the preference back
    // changes the button.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(Preferences::Instance()->loopWhileSimulating(), !loop);
    QCOMPARE(button->isChecked(), !loop);
    Preferences::Instance()->setLoopWhileSimulating(loop);
    QCOMPARE(button->isChecked(), loop);
}

void TestShowChooser::livePlayConnectsFirst()
{
    ChooserRig rig;
    QStringList order;
    // Both handlers write to one list, which records the order of the two signals. Separate spies
    // would only count them.
    connect(rig.panel, &ShowChooserWidget::connectToController, this, [&] { order << "connect"; });
    connect(rig.panel, &ShowChooserWidget::livePlayToggled, this, [&] { order << "toggle"; });
    QTest::mouseClick(rig.child<CustomButton>("livePlayButton"), Qt::LeftButton);
    QCOMPARE(order, (QStringList{"connect", "toggle"}));
}

void TestShowChooser::shortcuts()
{
    ChooserRig rig;
    // Puts an effect of 400 frames on row 0 so that the show has something to play.
    ShowTestBed::place(rig.active(), 0, 0, 400);
    // Shortcuts work only in the active window, so the test waits for activation before sending
    // keys.
    rig.panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.panel));
    auto* play = rig.child<CustomButton>("playButton");
    // The key goes to the ruler and not to the play button, so only a shortcut of the panel can
    // start play. The button and the transport must then agree.
    QTest::keyClick(rig.panel->ruler(), Qt::Key_Space);
    QVERIFY(play->isChecked());
    QVERIFY(rig.panel->transport()->playing());
    QTest::keyClick(rig.panel->ruler(), Qt::Key_Space);
    QVERIFY(!play->isChecked());
    QVERIFY(!rig.panel->transport()->playing());
    QTest::keyClick(rig.panel->ruler(), Qt::Key_G, Qt::ControlModifier);
    QVERIFY(rig.child<TimeEdit>("playheadField")->hasFocus());
}

void TestShowChooser::playheadField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("playhead");
    QTest::addColumn<QString>("shown");
    // At 40 frames a second, 2 s are 2 * 40 = 80 frames and a minute is 60 * 40 = 2400.
    QTest::newRow("seconds") << "2s" << 40.0 << qint64(80) << "00:00:02.00";
    QTest::newRow("clock") << "1:00" << 40.0 << qint64(2400) << "00:01:00.00";
    // A trailing f means frames. Frame 45 lies at 45 / 40 = 1.125 s, and the display cuts that to
    // 1.12.
    QTest::newRow("frames") << "45f" << 40.0 << qint64(45) << "00:00:01.12";
    // Only a marker: the test replaces it with the text in the field. The playhead starts at frame
    // 10, which is 10 / 40 = 0.25 s, and must stay there.
    QTest::newRow("unchanged") << "0:00" << 40.0 << qint64(10) << "00:00:00.25";
    // Typed on a frame's start, though held a hair short of it.
    QTest::newRow("0:01.16 at 25") << "0:01.16" << 25.0 << qint64(29) << "00:00:01.16";
    // 0.58 * 50 is 29, but in floating point the product falls just below it, and cutting off the
    // fraction would land on frame 28.
    QTest::newRow("0:00.58 at 50") << "0:00.58" << 50.0 << qint64(29) << "00:00:00.58";
    QTest::newRow("0:04.10 at 30") << "0:04.10" << 30.0 << qint64(123) << "00:00:04.10";
}

void TestShowChooser::playheadField()
{
    QFETCH(QString, typed);
    QFETCH(double, rate);
    ChooserRig rig;
    rig.panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.panel));
    Show* show = rig.active();
    // The rate is set first, since the time shown for frame 10 depends on it.
    show->setFrameRate(rate);
    show->setPlayheadLocation(10, -1);
    auto* field = rig.child<TimeEdit>("playheadField");
    QCOMPARE(field->text(), show->playheadTimeString());
    // "unchanged" types the text the field already shows.
    if (typed == QLatin1String("0:00"))
        typed = field->text();
    // Focus and a full selection make the typed text replace the old one instead of being added to
    // it.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    QTEST(show->playheadLocation(), "playhead");
    QCOMPARE(field->text(), show->playheadTimeString());
    QTEST(field->text(), "shown");
    // Return commits the value and also gives up the focus.
    QVERIFY(!field->hasFocus());
}

void TestShowChooser::markFields()
{
    ChooserRig rig;
    rig.panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.panel));
    Show* show = rig.active();
    auto* markIn = rig.child<TimeEdit>("markInField");
    auto* markOut = rig.child<TimeEdit>("markOutField");
    // Enters a text the way a user would: select all, type, press Return. Typing an empty string
    // sends no keys, so clearing the field needs Backspace on the selection.
    auto type = [](TimeEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    type(markIn, QStringLiteral("2s"));
    QCOMPARE(show->markInFrame(), quint64(80));
    QCOMPARE(markIn->text(), show->framesToTime(80));
    // Mark-out never goes before mark-in, mark-in never after mark-out.
    type(markOut, QStringLiteral("1s"));
    // 1 s is frame 40, before the mark-in at 80, so the mark-out is held at 80.
    QCOMPARE(show->markOutFrame(), quint64(80));
    type(markOut, QStringLiteral("5s"));
    QCOMPARE(show->markOutFrame(), quint64(200));
    type(markIn, QStringLiteral("6s"));
    // 6 s is frame 240, past the mark-out at 200, so the mark-in stops at 200 and the field shows
    // that time and not the typed one.
    QCOMPARE(show->markInFrame(), quint64(200));
    QCOMPARE(markIn->text(), show->framesToTime(200));
    // Escape after typing keeps the mark and its text.
    markIn->setFocus();
    markIn->selectAll();
    QTest::keyClicks(markIn, QStringLiteral("1s"));
    QTest::keyClick(markIn, Qt::Key_Escape);
    QCOMPARE(markIn->text(), show->framesToTime(200));
    QCOMPARE(show->markInFrame(), quint64(200));
    // An emptied field clears its mark.
    type(markIn, QString());
    // The largest quint64 value, written as -1, stands for a mark that is not set. Clearing one
    // mark leaves the other alone.
    QCOMPARE(show->markInFrame(), quint64(-1));
    QCOMPARE(show->markOutFrame(), quint64(200));
    QVERIFY(!markIn->hasFocus());
    // A time typed on a frame's start is that frame, and shows as typed.
    show->setFrameRate(25.0);
    // At 25 frames a second, 1.16 s is frame 29, and 29 / 25 gives 1.16 again.
    type(markOut, QStringLiteral("0:01.16"));
    QCOMPARE(show->markOutFrame(), quint64(29));
    QCOMPARE(markOut->text(), QStringLiteral("00:00:01.16"));
}

void TestShowChooser::markButtonsAndRulerFillTheFields()
{
    ChooserRig rig;
    Show* show = rig.active();
    rig.child<QSlider>("zoomSlider")->setValue(100); // a few pixels a frame
    auto* markIn = rig.child<TimeEdit>("markInField");
    auto* markOut = rig.child<TimeEdit>("markOutField");
    show->setPlayheadLocation(80, -1);
    QTest::mouseClick(rig.child<CustomButton>("markOutButton"), Qt::LeftButton);
    QCOMPARE(show->markOutFrame(), quint64(80));
    QCOMPARE(markOut->text(), show->framesToTime(80));
    // Mark-in set after mark-out lands on it.
    show->setPlayheadLocation(120, -1);
    QTest::mouseClick(rig.child<CustomButton>("markInButton"), Qt::LeftButton);
    // The playhead stood at 120, but the mark-in may not pass the mark-out, so it becomes 80.
    QCOMPARE(show->markInFrame(), quint64(80));
    QCOMPARE(markIn->text(), show->framesToTime(80));

    // Dragging mark-out on the ruler shows its new time.
    show->setMarkInFrame(20);
    TimelineStripWidget* ruler = rig.panel->ruler();
    const ActiveLocation l = rig.panel->location()->activeLocation();
    // The offsets of one and two pixels below stay inside their frame only if a frame is wider
    // than that.
    QVERIFY(l.pixelsPerFrame > 2.0);
    // Frames begin 10 pixels from the ruler's left edge. With a first frame of 0 and 5 pixels a
    // frame, frame 80 starts at 10 + 400 = 410, so the press lands at 412. The target for frame
    // 100 is then 10 + 500 + 1 = 511.
    const int handle = int(10 + (80 - l.firstFrame) * l.pixelsPerFrame) + 2;
    const int target = int(10 + (100 - l.firstFrame) * l.pixelsPerFrame) + 1;
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(handle, 7));
    // Built by hand so that the move carries the left button as held down, which makes it a drag.
    // A move event itself has no button that caused it, hence NoButton.
    QMouseEvent move(QEvent::MouseMove, QPointF(target, 7), ruler->mapToGlobal(QPointF(target, 7)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ruler, &move);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(target, 7));
    QCOMPARE(show->markOutFrame(), quint64(100));
    QCOMPARE(markOut->text(), show->framesToTime(100));

    QTest::mouseClick(rig.child<CustomButton>("clearMarksButton"), Qt::LeftButton);
    QCOMPARE(show->markInFrame(), quint64(-1));
    QCOMPARE(show->markOutFrame(), quint64(-1));
    QCOMPARE(markIn->text(), QString());
    QCOMPARE(markOut->text(), QString());
}

void TestShowChooser::playingLocksThePlayheadField()
{
    ChooserRig rig;
    // Gives the show 400 frames to play, so that play does not end before the checks.
    ShowTestBed::place(rig.active(), 0, 0, 400);
    auto* play = rig.child<CustomButton>("playButton");
    auto* field = rig.child<TimeEdit>("playheadField");
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(play->isChecked());
    QVERIFY(field->isReadOnly());
    QVERIFY(rig.active()->simulating());
    // Another layer stops play.
    rig.panel->stopShowPlayback();
    // Stopping from outside must leave the button, the field, the transport and the show's own
    // flag in agreement, as if the button had been used.
    QVERIFY(!play->isChecked());
    QVERIFY(!field->isReadOnly());
    QVERIFY(!rig.panel->transport()->playing());
    QVERIFY(!rig.active()->simulating());
}

void TestShowChooser::timelineClickReported()
{
    ChooserRig rig;
    QSignalSpy clicked(rig.panel, &ShowChooserWidget::timelineClicked);
    QTest::mouseClick(rig.panel->timelineWidget(), Qt::LeftButton, {}, QPoint(200, 40));
    QCOMPARE(clicked.count(), 1);
}

void TestShowChooser::loadingAnotherModelWhileShown()
{
    ChooserRig rig;
    rig.threeShows();
    rig.activate(QStringLiteral("Show2"));
    Show* old = rig.active();
    old->setMarkInFrame(10);
    old->setPlayheadLocation(50, -1);
    QDomDocument doc;
    bool ok = false;
    // The model is written to a document in memory, which then serves as the project to load in
    // its own place.
    doc.appendChild(ShowModel::Instance()->createElement(doc, ok, QString()));
    QVERIFY(ok);
    // A QPointer turns null when its object is destroyed, which shows that the load replaced the
    // shows. The plain pointer to the old show must not be used after that.
    QPointer<Show> watched = old;

    QString error;
    QVERIFY2(ShowModel::Instance()->loadDocument(doc, error), qPrintable(error));
    QVERIFY(!watched); // the old shows are gone
    // repaint() paints at once instead of waiting for the event loop, so a part still holding a
    // destroyed show would be caught here.
    rig.panel->ruler()->repaint();
    rig.panel->repaint();
    QCOMPARE(rig.activeName(), QStringLiteral("Show2"));
    QCOMPARE(rig.panel->ruler()->show(), rig.active());
    QCOMPARE(rig.panel->transport()->show(), rig.active());
    QCOMPARE(rig.button()->text(), QStringLiteral("Show2"));
    QCOMPARE(rig.button()->showCount(), 3);
    // The fields and buttons work on the loaded show.
    QTest::mouseClick(rig.child<CustomButton>("clearMarksButton"), Qt::LeftButton);
    QCOMPARE(rig.active()->markInFrame(), quint64(-1));
    QTest::mousePress(rig.panel->ruler(), Qt::LeftButton, {}, QPoint(30, 7));
    QTest::mouseRelease(rig.panel->ruler(), Qt::LeftButton, {}, QPoint(30, 7));
    // A press and release without a move puts the playhead at the clicked place. The expected
    // frame comes from the panel's own conversion of x = 30, so the test does not depend on the
    // zoom.
    QCOMPARE(rig.active()->playheadLocation(), rig.panel->location()->convertPointToFrame(30));
}

void TestShowChooser::tabBarRightClickSelectsFirst()
{
    ShowChooserTabBar bar;
    bar.addTab(QStringLiteral("Show1"));
    bar.addTab(QStringLiteral("Show2"));
    bar.addTab(QStringLiteral("Show3"));
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Created after the tabs, because adding the first tab already changes the current one and
    // would be counted.
    QSignalSpy current(&bar, &QTabBar::currentChanged);
    // The first tab is current at this point. The right click must select the tab under the mouse,
    // so that a context menu acts on the tab the user pointed at.
    QTest::mouseClick(&bar, Qt::RightButton, {}, bar.tabRect(2).center());
    QCOMPARE(bar.currentIndex(), 2);
    QCOMPARE(current.count(), 1);
    QSignalSpy doubled(&bar, &ShowChooserTabBar::doubleClicked);
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, bar.tabRect(1).center());
    QCOMPARE(doubled.count(), 1);
}

void TestShowChooser::tabContextMenu()
{
    QWidget tabs;
    auto* menu = new ShowTabContextMenu(&tabs);
    // With this policy Qt builds the context menu from the widget's own actions, so the three
    // entries must be attached to the tabs themselves.
    QCOMPARE(tabs.contextMenuPolicy(), Qt::ActionsContextMenu);
    const QList<QAction*> actions = tabs.actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("&New Show"));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("&Delete"));
    QCOMPARE(actions.at(2)->text(), QStringLiteral("&Rename"));
    QSignalSpy add(menu, &ShowTabContextMenu::add);
    QSignalSpy remove(menu, &ShowTabContextMenu::remove);
    QSignalSpy rename(menu, &ShowTabContextMenu::rename);
    for (QAction* action : actions)
        action->trigger();
    // The sum shows that the three triggers sent three signals in all, and the next line that just
    // one of them was for removal.
    QCOMPARE(add.count() + remove.count() + rename.count(), 3);
    QCOMPARE(remove.count(), 1);
    // Switching deletion off must not touch the other entries, so New Show is checked as well.
    menu->setEnableDeleteAction(false);
    QVERIFY(!actions.at(1)->isEnabled());
    QVERIFY(actions.at(0)->isEnabled());
    menu->setEnableDeleteAction(true);
    QVERIFY(actions.at(1)->isEnabled());
}

// The test class is declared in a source file, so the generated moc code has to be included after
// it.
LP_TEST_MAIN(TestShowChooser)
#include "tst_showchooser.moc"
