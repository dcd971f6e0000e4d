/*
 * Exercises the undoable edits of a show: creating, renaming and deleting shows, changing the
 * duration, moving and cloning rows, timing, adding and pasting effects, combining groups and
 * changing palettes. Before each test init() builds a fresh ShowTestBed with one active show and a
 * ScriptedPrompts that records message boxes, and cleanup() deletes both. Tests place effects
 * directly through the bed, execute commands, then undo and redo through the shared UndoManager.
 * Refusals are recognised by a false result, an unchanged undo count, a recorded prompt or the
 * command's last error, depending on the command.
 */
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "map/grouplayer.h"
#include "undo/addeffectcommand.h"
#include "undo/brancheffectpalettecommand.h"
#include "undo/changeshowdurationcommand.h"
#include "undo/clonerowcommand.h"
#include "undo/combinegroupscommand.h"
#include "undo/deleteeffectcommand.h"
#include "undo/deleterowcommand.h"
#include "undo/moverowcommand.h"
#include "undo/pasteeffectscommand.h"
#include "undo/seteffectdeletedcommand.h"
#include "undo/seteffectdurationcommand.h"
#include "undo/seteffectdurationendcommand.h"
#include "undo/seteffectfadecommand.h"
#include "undo/seteffectlocationcommand.h"
#include "undo/seteffectrowcommand.h"
#include "undo/seteffectstartframecommand.h"
#include "undo/setpaletteuidcommand.h"
#include "undo/uncombinegroupscommand.h"
#include "undo/undomanager.h"

#include <QSignalSpy>
#include <QTest>

// The show, row, effect timing, effect add/delete/paste and group combine
// commands: what they change, what their undo puts back, what they refuse.
class TestShowCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showCommands();
    void durationScalesEffects();
    void durationRefusals_data();
    void durationRefusals();
    void refusedEffectEdits_data();
    void refusedEffectEdits();
    void checksLookAtTheWholeShow();
    void fadeScrollsToTheChangedPart_data();
    void fadeScrollsToTheChangedPart();
    void rowCommands();
    void addEffectToGroupPrependsRow();
    void addEffectRefusedWhileMisplaced();
    void undoneAddIsDestroyedWhenDropped();
    void deleteAndPaste();
    void pasteRefusesRowsOutsideTheShow_data();
    void pasteRefusesRowsOutsideTheShow();
    void combineAndUncombine();
    void paletteCommands();

private:
    UndoManager* um() { return UndoManager::Instance(); }
    // Created in init() and deleted in cleanup(), so no test sees effects or groups placed by
    // another one.
    ShowTestBed* m_bed = nullptr;
    // Obtained from m_bed and not deleted here. It is valid only between init() and cleanup().
    Show* m_show = nullptr;
    ScriptedPrompts* m_prompts = nullptr;
};

void TestShowCommands::init()
{
    m_bed = new ShowTestBed;
    // Present for the whole test, so prompts raised while a command runs are recorded and can be
    // answered by script.
    m_prompts = new ScriptedPrompts;
    m_show = m_bed->show();
    // Some ShowModel factories take no show argument. showCommands() also counts on this show
    // being the active one when the selection is undone.
    ShowModel::Instance()->setShowActive(m_show->uid());
}

void TestShowCommands::cleanup()
{
    // Reverse order of creation in init().
    delete m_prompts;
    delete m_bed;
}

void TestShowCommands::showCommands()
{
    ShowModel* model = ShowModel::Instance();
    QVERIFY(model->getCreateShowCommand()->execute());
    QCOMPARE(model->listShows().size(), 2);
    Show* second = model->listShows().last();
    // The new show gets a generated name, which the undone rename has to bring back later.
    QCOMPARE(second->name(), QString("Show2"));
    Command* rename = model->getRenameShowCommand(second->uid(), "Finale");
    QVERIFY(rename->execute());
    // Renaming to the present name and renaming to an empty name both fail. Neither leaves an undo
    // step, which the exact sequence of undos below depends on.
    QVERIFY(!model->getRenameShowCommand(second->uid(), "Finale")->execute());
    QVERIFY(!model->getRenameShowCommand(second->uid(), "")->execute());
    Command* select = model->getSetShowActiveCommand(second->uid());
    QVERIFY(select->execute());
    // Selecting a show can be undone but does not mark the document as changed.
    QVERIFY(!select->modifiesDocument());
    QVERIFY(model->getDeleteShowCommand(second->uid())->execute());
    // Deleting the active show leaves no show active. The remaining one is not picked in its
    // place.
    QVERIFY(!model->activeShow());
    // m_show is now the only show left, and the last show cannot be deleted.
    Command* last = model->getDeleteShowCommand(m_show->uid());
    QVERIFY(!last->execute());
    QCOMPARE(last->getLastError(), QString("Unable to delete show"));
    um()->undo(); // the deletion: back, not active
    QVERIFY(model->getShowByUid(second->uid()));
    // Undoing the deletion brings the show back but not its active state, so there is still no
    // active show here.
    QVERIFY(!model->activeShow());
    um()->undo(); // select
    // The selection command remembers the show that was active before it, which is the one set in
    // init().
    QCOMPARE(model->activeShow(), m_show);
    um()->undo(); // rename
    QCOMPARE(second->name(), QString("Show2"));
    um()->undo(); // create
    QCOMPARE(model->listShows().size(), 1);
}

void TestShowCommands::durationScalesEffects()
{
    // The show needs a group to have a length. Without one the duration change is refused, as the
    // ungrouped rows of durationRefusals_data() show.
    m_bed->group("A");
    Effect* a = ShowTestBed::place(m_show, 0, 100, 100);
    Effect* b = ShowTestBed::place(m_show, 0, 300, 100);
    QCOMPARE(m_show->showLengthInFrames(true), qint64(400));
    // From 400 to 200 frames is a factor of one half. Start frames and durations are both scaled:
    // 100 and 300 become 50 and 150, and the durations of 100 become 50.
    Command* change = m_show->createChangeShowDurationCommand(nullptr, 200);
    QVERIFY(change->execute());
    QCOMPARE(a->startFrame(), qint64(50));
    QCOMPARE(a->duration(), qint64(50));
    QCOMPARE(b->startFrame(), qint64(150));
    QCOMPARE(b->duration(), qint64(50));
    QCOMPARE(m_show->showLengthInFrames(true), qint64(200));
    QCOMPARE(um()->lastCommand()->description(), QString("Change Show Duration"));
    um()->undo();
    QCOMPARE(a->startFrame(), qint64(100));
    QCOMPARE(b->startFrame(), qint64(300));
    QCOMPARE(b->duration(), qint64(100));
    QVERIFY(m_prompts->calls.isEmpty());
}

void TestShowCommands::durationRefusals_data()
{
    QTest::addColumn<bool>("grouped");
    // A negative start means that no effect is placed, and a negative newLength is replaced by 100
    // in the test.
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("newLength");
    QTest::addColumn<bool>("boxShown");
    // The show is 400 frames long, so a length of 100 scales by one quarter and an effect of a
    // single frame would have no whole frame left.
    QTest::newRow("collapses an effect") << true << qint64(0) << qint64(1) << qint64(-1) << true;
    QTest::newRow("zero length") << true << qint64(0) << qint64(400) << qint64(0) << true;
    // Nothing to change, so this is dropped without a message, unlike the two rows above.
    QTest::newRow("same length") << true << qint64(0) << qint64(400) << qint64(400) << false;
    // Without a group the show has no length to scale from, yet there is an effect that would have
    // to be scaled, so the box appears. In the next row there is no effect and no box.
    QTest::newRow("show without length, with effect") << false << qint64(10) << qint64(100) << qint64(300) << true;
    QTest::newRow("show without effects") << false << qint64(-1) << qint64(0) << qint64(300) << false;
}

void TestShowCommands::durationRefusals()
{
    QFETCH(bool, grouped);
    QFETCH(qint64, start);
    QFETCH(qint64, duration);
    QFETCH(qint64, newLength);
    if (grouped) {
        m_bed->group("A");
        ShowTestBed::place(m_show, 0, 100, 300); // length 400
    }
    // With a group the effect shares row 0 with the one placed above, otherwise it goes to row 2.
    Effect* e = start >= 0 ? ShowTestBed::place(m_show, grouped ? 0 : 2, start, duration) : nullptr;
    if (newLength < 0)
        newLength = 100;
    // Remembered after the setup, so the comparison below covers the duration change alone.
    const int steps = um()->undoCount();
    auto* change = static_cast<ChangeShowDurationCommand*>(m_show->createChangeShowDurationCommand(nullptr, newLength));
    // The refusal already shows in the command as built: it contains no parts. execute() then
    // reports success but records nothing, so a true result does not mean that the duration
    // changed.
    QCOMPARE(change->commandCount(), 0);
    QVERIFY(change->execute());
    QCOMPARE(um()->undoCount(), steps);
    if (e) {
        QCOMPARE(e->startFrame(), start);
        QCOMPARE(e->duration(), duration);
    }
    QFETCH(bool, boxShown);
    QCOMPARE(m_prompts->calls.size(), boxShown ? 1 : 0);
    if (boxShown) {
        // The padding spaces at the end belong to the text and are compared as well.
        QCOMPARE(m_prompts->lastCall().request.text, QString("Invalid show duration.             "));
        QCOMPARE(m_prompts->lastCall().request.informativeText,
                 QString("Setting the show time to this duration causes one or more of the effects to have invalid "
                         "durations."));
    }
    // An empty change is not put on the undo stack, so the test still owns it.
    delete change;
}

void TestShowCommands::refusedEffectEdits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("info");
    // The test places the edited effect at 0 to 100 and another at 200 to 300 in row 0. Starting
    // at 150 would make it last until 250, into the second one.
    QTest::newRow("start overlaps") << "start" << qint64(150) << "Invalid effect start time.           "
                                    << "The entered start time causes this effect to overlap another effect's time "
                                       "frame. Please enter a different value.";
    // A start before frame 0 is reported with the same text as an overlap.
    QTest::newRow("negative start") << "start" << qint64(-5) << "Invalid effect start time.           "
                                    << "The entered start time causes this effect to overlap another effect's time "
                                       "frame. Please enter a different value.";
    QTest::newRow("zero duration") << "duration" << qint64(0) << "Invalid duration value.          "
                                   << "The duration cannot be 0. Please enter a different value.";
    // From frame 0 a duration of 250 reaches past 200, where the next effect begins.
    QTest::newRow("duration overlaps") << "duration" << qint64(250) << "Invalid effect duration.          "
                                       << "The entered duration causes this effect to overlap another effect's time "
                                          "frame. Please enter a different value.";
    // The end has to be greater than the start. Here both are 0, the smallest case that breaks the
    // rule.
    QTest::newRow("end at start") << "end" << qint64(0) << "Invalid effect end time.             "
                                  << "The end time should be larger than the start time. Please enter a different "
                                     "end value.";
    QTest::newRow("end overlaps") << "end" << qint64(250) << "Invalid effect end time.          "
                                  << "The entered end time causes this effect to overlap another effect's time "
                                     "frame. Please enter a different end value.";
    // Row 1 holds an effect over the same frames, 0 to 100.
    QTest::newRow("row overlaps") << "row" << qint64(1) << "Invalid effect row.          "
                                  << "The entered row causes this effect to overlap another effect's time frame. "
                                     "Please enter a different value.";
}

void TestShowCommands::refusedEffectEdits()
{
    QFETCH(QString, kind);
    QFETCH(qint64, value);
    // This effect is the one being edited. The two placed next are the obstacles, one later in the
    // same row and one in row 1 at the same time.
    Effect* e = ShowTestBed::place(m_show, 0, 0, 100);
    ShowTestBed::place(m_show, 0, 200, 100);
    ShowTestBed::place(m_show, 1, 0, 100);
    Command* command = nullptr;
    if (kind == "start")
        command = new SetEffectStartFrameCommand(e, value, nullptr);
    else if (kind == "duration")
        command = new SetEffectDurationCommand(e, value, nullptr);
    else if (kind == "end")
        command = new SetEffectDurationEndCommand(e, value, nullptr);
    else
        command = new SetEffectRowCommand(e, value, nullptr);
    QVERIFY(!command->execute());
    // These refusals are told to the user through a prompt and do not set the command's last
    // error. DeleteRowCommand in rowCommands() does it the other way and sets an error text.
    QCOMPARE(command->getLastError(), QString("No Error"));
    // QTEST compares with the named column of the current data row.
    QTEST(m_prompts->lastCall().request.text, "text");
    QTEST(m_prompts->lastCall().request.informativeText, "info");
    QCOMPARE(e->startFrame(), qint64(0));
    QCOMPARE(e->duration(), qint64(100));
    QCOMPARE(e->row(), 0);
    QCOMPARE(um()->undoCount(), 0);
    delete command;
}

void TestShowCommands::checksLookAtTheWholeShow()
{
    Effect* e = ShowTestBed::place(m_show, 0, 0, 100);
    ShowTestBed::place(m_show, 2, 0, 100);
    ShowTestBed::place(m_show, 2, 50, 100); // two others overlap
    auto* start = new SetEffectStartFrameCommand(e, 10, nullptr);
    // Row 0 is free at frame 10, yet the move is refused, because the check fails on the overlap
    // between the two effects in row 2.
    QVERIFY(!start->execute());
    // Switches the check off for this one command. The same object can be executed again after its
    // refusal.
    start->setPreventOverlap(false);
    QVERIFY(start->execute());
    QCOMPARE(e->startFrame(), qint64(10));
    // A move without checks, and its undo.
    QVERIFY((new SetEffectLocationCommand(e, 500, 3, nullptr))->execute());
    // SetEffectLocationCommand went through although the overlap in row 2 is still there.
    QCOMPARE(e->row(), 3);
    um()->undo();
    QCOMPARE(e->row(), 0);
    // Undo restores the start frame along with the row. It returns to 10, set by the previous
    // command, and not to the original 0.
    QCOMPARE(e->startFrame(), qint64(10));
}

void TestShowCommands::fadeScrollsToTheChangedPart_data()
{
    QTest::addColumn<qint64>("fadeIn");
    QTest::addColumn<qint64>("fadeOut");
    QTest::addColumn<QString>("inColor");
    QTest::addColumn<QString>("outColor");
    // The number of the Effect::Part that the show is asked to scroll to.
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("theme");
    QTest::newRow("nothing") << qint64(0) << qint64(0) << "#000000" << "#000000" << 0 << 1;
    // Changing a fade colour sets the theme to -1. Changing lengths alone keeps the theme at 1, as
    // the last row shows.
    QTest::newRow("fade-out colour") << qint64(0) << qint64(0) << "#000000" << "#ff0000" << 4 << -1;
    // Both ends change here: the length at the fade-out and the colour at the fade-in. The
    // expected part is 3, so the colour decides over the length.
    QTest::newRow("out length, in colour") << qint64(0) << qint64(9) << "#00ff00" << "#000000" << 3 << -1;
    QTest::newRow("lengths only") << qint64(5) << qint64(0) << "#000000" << "#000000" << 3 << 1;
}

void TestShowCommands::fadeScrollsToTheChangedPart()
{
    TestEffect* e = ShowTestBed::place(m_show, 0, 100, 100);
    // Both fades start at 0, so a 0 in the data rows means that the length stays as it is.
    e->setFadeIn(0);
    e->setFadeOut(0);
    // A value other than -1, so a theme reset by the command can be seen, and its return on undo
    // too.
    e->setTheme(1);
    QSignalSpy scrolled(m_show, &Show::ensureEffectPartVisible);
    QFETCH(qint64, fadeIn);
    QFETCH(qint64, fadeOut);
    QFETCH(QString, inColor);
    QFETCH(QString, outColor);
    QVERIFY((new SetEffectFadeCommand(e, fadeIn, fadeOut, inColor, outColor, nullptr))->execute());
    // The second argument of the signal carries the part. The last emission is read, in case there
    // was more than one.
    QTEST(int(scrolled.last().at(1).value<Effect::Part>()), "part");
    QTEST(e->getTheme(), "theme");
    QCOMPARE(um()->lastCommand()->description(), QString("Set Effect Fade"));
    um()->undo();
    // The theme is part of what the command puts back, along with the fade colour.
    QCOMPARE(e->getTheme(), 1);
    QCOMPARE(e->fadeOutColor(), QString("#000000"));
}

void TestShowCommands::rowCommands()
{
    Group* a = m_bed->group("A");
    ShowGroupList* rows = m_show->showGroupList();
    // Records which row the show asks to have scrolled into view.
    QSignalSpy rowShown(m_show, &Show::ensureRowVisible);
    auto* clone = new CloneRowCommand(m_show->uid(), a->uid(), 0, nullptr);
    QVERIFY(clone->execute());
    // The clone of row 0 goes directly below it and shows the same group.
    QCOMPARE(rows->showGroupAtRow(1)->group(), a);
    // Row numbers shift as rows come and go, so the clone is followed by its UID from here on.
    const QString cloneUid = clone->rowUid();
    QVERIFY(m_show->prependShowGroup(a->uid()));
    // Two more rows than at the start: one from the clone and one prepended. The prepended row
    // also pushes the clone from row 1 to row 2.
    QCOMPARE(rows->rows(), 8);
    // With 8 rows there is no row 42 to clone.
    QVERIFY(!(new CloneRowCommand(m_show->uid(), a->uid(), 42, nullptr))->execute());
    auto* move = new MoveRowCommand(m_show->uid(), cloneUid, 2, 2, nullptr);
    QVERIFY(move->execute()); // already there: still a step
    QCOMPARE(um()->lastCommand()->description(), QString("Move Timeline Row"));
    // A real move from 2 to 5, the position that the undo of the deletion has to find again.
    QVERIFY((new MoveRowCommand(m_show->uid(), cloneUid, 2, 5, nullptr))->execute());
    QCOMPARE(rows->rowForShowGroup(cloneUid), 5);
    QVERIFY((new DeleteRowCommand(m_show->uid(), cloneUid, nullptr))->execute());
    QCOMPARE(rows->rows(), 7);
    um()->undo();
    QCOMPARE(rows->rows(), 8);
    // Undoing the deletion also scrolls to the restored row, which is back at 5.
    QCOMPARE(rowShown.last().first().toInt(), 5);
    um()->undo();
    // The second undo takes back the move from 2 to 5. The earlier move from 2 to 2 is still on
    // the stack below it.
    QCOMPARE(rows->rowForShowGroup(cloneUid), 2);
    Command* missing = new DeleteRowCommand("{gone}", cloneUid, nullptr);
    QVERIFY(!missing->execute());
    // An unknown show is reported in the last error, with the UID that was looked for.
    QCOMPARE(missing->getLastError(), QString("Unknown show (uid = {gone})"));
}

void TestShowCommands::addEffectToGroupPrependsRow()
{
    Group* a = m_bed->group("A");
    GroupListModel::Instance()->removeGroup(a);
    GroupListModel::Instance()->addGroup(a);
    Group* b = m_bed->group("B");
    ShowGroupList* rows = m_show->showGroupList();
    rows->setShowGroupPresent(rows->showGroupAtRow(0)->uid(), false); // B's row out
    ShowTestBed::place(m_show, 0, 0, 500); // on A
    // Together with the effect above this leaves row 0 free from 500 to 700, exactly the 200
    // frames that a new effect takes.
    ShowTestBed::place(m_show, 0, 700, 201);
    const int steps = um()->undoCount();
    auto* onA = static_cast<AddEffectCommand*>(
        ShowModel::Instance()->createAddEffectToGroupCommand(nullptr, a->uid(), 0));
    QVERIFY(onA->execute());
    // The new effect goes into the first gap that is long enough. A gap of exactly its length is
    // enough, with both neighbours touching it.
    QCOMPARE(onA->addedEffect()->startFrame(), qint64(500));
    // Group B has no row in the show at this point, so the command has to create one before it can
    // place the effect.
    auto* onB = static_cast<AddEffectCommand*>(
        ShowModel::Instance()->createAddEffectToGroupCommand(nullptr, b->uid(), 0));
    QVERIFY(onB->execute());
    QCOMPARE(um()->undoCount(), steps + 3); // add, prepend row, add
    QCOMPARE(um()->lastCommand()->description(), QString("Add Effect"));
    QCOMPARE(rows->showGroupAtRow(0)->group(), b);
    // The effect sits in the row that was just prepended.
    QCOMPARE(onB->addedEffect()->row(), 0);
    QCOMPARE(onB->addedEffect()->duration(), qint64(200));
    um()->undo();
    // Undo marks the effect as deleted but keeps the object, so the pointer can still be used
    // here.
    QVERIFY(onB->addedEffect()->deleted());
    QCOMPARE(rows->showGroupAtRow(0)->group(), b); // the new row stays
}

void TestShowCommands::addEffectRefusedWhileMisplaced()
{
    // These two overlap between frames 100 and 200, although the effect to be added would not
    // touch either of them.
    ShowTestBed::place(m_show, 0, 0, 200);
    ShowTestBed::place(m_show, 0, 100, 200);
    auto* add = new AddEffectCommand(m_show->uid(), 0, 1000, 1, 200, nullptr);
    // The answer has to be set before execute(), which asks the question. With No the addition is
    // given up.
    m_prompts->answerButton(QMessageBox::No);
    QVERIFY(!add->execute());
    // No effect was created at all, so there is nothing left behind that is merely marked as
    // deleted.
    QVERIFY(!add->addedEffect());
    QCOMPARE(um()->undoCount(), 0);
    QCOMPARE(m_show->listEffects().size(), 2);
    QVERIFY(m_prompts->lastCall().request.text.contains("Overlapping effects detected"));
    delete add;
}

void TestShowCommands::undoneAddIsDestroyedWhenDropped()
{
    Command* add = ShowModel::Instance()->createAddEffectCommand(nullptr, 0);
    QVERIFY(add->execute());
    Effect* e = static_cast<AddEffectCommand*>(add)->addedEffect();
    // QPointer turns null when the object is destroyed, which a plain pointer would not reveal.
    QPointer<Effect> guard(e);
    QCOMPARE(e->startFrame(), qint64(0));
    um()->undo();
    um()->redo();
    // Redo brings back the same object and does not build a second one, so pointers held elsewhere
    // stay valid.
    QCOMPARE(static_cast<AddEffectCommand*>(add)->addedEffect(), e);
    um()->undo();
    // An undone effect stays alive as long as its command can still be redone.
    QVERIFY(guard);
    // Recording a new command discards the undone one, which can no longer be redone. That command
    // destroys its effect with it.
    QVERIFY((new SetEffectDeletedCommand(ShowTestBed::place(m_show, 2, 0, 10), true, nullptr))->execute());
    QVERIFY(!guard); // cleanup of the dropped add
}

void TestShowCommands::deleteAndPaste()
{
    Effect* e = ShowTestBed::place(m_show, 2, 0, 200);
    QVERIFY((new DeleteEffectCommand(m_show->uid(), e->uid(), nullptr))->execute());
    // Deleting only marks the effect, which is how undo can bring back the same object.
    QVERIFY(e->deleted());
    um()->undo();
    QVERIFY(!e->deleted());

    QDomDocument doc;
    // Two usable effects, in rows 2 and 3 with starts 50 frames apart, and a third one in row 40,
    // which this show does not have.
    doc.setContent(QStringLiteral("<CopiedEffects><Effect effectType=\"Fixed Color Effect\" row=\"2\" startFrame=\"0\" "
                                  "duration=\"200\"/><Effect effectType=\"Fixed Color Effect\" row=\"3\" startFrame=\"50\" "
                                  "duration=\"10\"/><Effect effectType=\"Fixed Color Effect\" row=\"40\"/></CopiedEffects>"));
    QDomElement root = doc.documentElement();
    auto* paste = new PasteEffectsCommand(m_show, root, nullptr);
    QCOMPARE(paste->description(), QString("Paste Effects"));
    const QList<Effect*> pasted = paste->effects();
    QCOMPARE(pasted.size(), 2); // the element naming no row is left out
    // The constructor already creates the effects, but marked as deleted. They become part of the
    // show when the command is executed.
    QVERIFY(pasted.first()->deleted());
    QVERIFY(paste->execute());
    // Frames 0 to 200 of row 2 are taken, so the paste moves to 200. Row 3 was free, but its
    // effect moves by the same 200 frames, from 50 to 250, so their distance is kept.
    QCOMPARE(pasted.first()->startFrame(), qint64(200));
    QCOMPARE(pasted.last()->startFrame(), qint64(250));
    QVERIFY(!pasted.first()->deleted());
    auto* again = new PasteEffectsCommand(m_show, root, nullptr);
    QVERIFY(again->execute());
    // Row 2 is now taken up to 400, so the second paste lands right behind the first.
    QCOMPARE(again->effects().first()->startFrame(), qint64(400));
    QVERIFY(m_show->effectsInValidLocations());
}

void TestShowCommands::pasteRefusesRowsOutsideTheShow_data()
{
    // Kept as text, because some of the values do not fit in an integer or are not numbers.
    QTest::addColumn<QString>("row");
    QTest::newRow("largest int") << "2147483647";
    QTest::newRow("minus one") << "-1";
    QTest::newRow("smallest int") << "-2147483648";
    // A placeholder that the test replaces with the show's row count, the first index past the
    // end.
    QTest::newRow("one past the last") << "rows";
    // Numbers too large for an int must be refused, and not cut down to one that happens to name a
    // real row.
    QTest::newRow("largest 64-bit") << "9223372036854775807";
    QTest::newRow("beyond 64 bits") << "99999999999999999999";
    QTest::newRow("not a number") << "two";
}

void TestShowCommands::pasteRefusesRowsOutsideTheShow()
{
    QFETCH(QString, row);
    if (row == QLatin1String("rows"))
        row = QString::number(m_show->canvasHeightInRows());
    // Runs with two different answers for the clicked row, since neither may turn an invalid row
    // into an acceptable one.
    for (int clicked : {-1, 3}) {
        Show::setClickedRowSource([clicked]() { return clicked; });
        // Counts the effect objects below the show. Effects merely marked as deleted might not
        // appear in listEffects(), so the objects are counted as well.
        const int made = m_show->findChildren<Effect*>().size();
        QDomDocument doc;
        QVERIFY(doc.setContent(QStringLiteral("<CopiedEffects><Effect effectType=\"Fixed Color Effect\" row=\"%1\" "
                                              "startFrame=\"0\" duration=\"200\"/></CopiedEffects>")
                                   .arg(row)));
        auto* paste = new PasteEffectsCommand(m_show, doc.documentElement(), nullptr);
        QVERIFY(paste->effects().isEmpty());
        // With no effect left to paste the command fails instead of recording an empty step.
        QVERIFY(!paste->execute());
        delete paste;
        QCOMPARE(um()->undoCount(), 0);
        QVERIFY(m_show->listEffects().isEmpty());
        QCOMPARE(m_show->findChildren<Effect*>().size(), made); // nothing half-made
    }
    // The source is set through a static function, so it outlives this test's show and has to be
    // taken out again.
    Show::setClickedRowSource(nullptr);
}

void TestShowCommands::combineAndUncombine()
{
    // Left without a name on purpose, to see which name the combined group takes.
    Group* a = m_bed->group("", 0, 0, 50, 40);
    Group* b = m_bed->group("Second", 20, 10, 50, 40);
    // Row 1 belongs to group a, as the check after the undo confirms.
    TestEffect* onA = ShowTestBed::place(m_show, 1, 0, 100);
    GroupLayer* layer = m_bed->map.groupLayer();
    QList<Group*> groups{a, b};
    // Combining and deleting the effects are put into one macro, so that a single undo takes back
    // both.
    auto* macro = new MacroCommand(nullptr, true);
    macro->setDescription("Combine Groups");
    auto* combine = new CombineGroupsCommand(groups, macro, layer);
    macro->addCommand(combine);
    auto* deletions = new MacroCommand(nullptr, false);
    deletions->addCommand(new SetEffectDeletedCommand(onA, true, nullptr));
    macro->addCommand(deletions);
    QVERIFY(macro->execute());
    Group* combined = combine->combinedGroup();
    QVERIFY(combined);
    // The first group has no name, so the name comes from the second.
    QCOMPARE(combined->name(), QString("Second"));
    // The combined group starts at the upper left corner of the two: the smaller x of 0 and 20,
    // and the smaller y of 0 and 10.
    QCOMPARE(combined->x(), 0.0);
    QCOMPARE(combined->y(), 0.0);
    QCOMPARE(combined->combinedGroups(), groups);
    // The two originals leave the group list but live on inside the combined group.
    QCOMPARE(GroupListModel::Instance()->groupList(), QList<Group*>({combined}));
    QCOMPARE(m_show->showGroupAtRow(0)->group(), combined);
    // The rows of the two groups are replaced by one, so 7 rows become 6.
    QCOMPARE(m_show->canvasHeightInRows(), 6);
    QVERIFY(onA->deleted());
    um()->undo();
    QVERIFY(!onA->deleted());
    QCOMPARE(m_show->canvasHeightInRows(), 7);
    // Undo also restores the order of the rows, with a back in row 1.
    QCOMPARE(m_show->showGroupAtRow(1)->group(), a);
    um()->redo();
    QCOMPARE(layer->currentGroup(), combined);

    auto* uncombine = new UncombineGroupsCommand(combined, nullptr, *layer);
    QVERIFY(uncombine->execute());
    // The two original groups are listed again in place of the combined one.
    QCOMPARE(GroupListModel::Instance()->groupList().size(), 2);
    QVERIFY(onA->deleted()); // only undoing the combine brings effects back
    um()->undo();
    QCOMPARE(GroupListModel::Instance()->groupList(), QList<Group*>({combined}));
    um()->redo();
    // After the groups are separated, the first of them becomes the current group of the layer.
    QCOMPARE(layer->currentGroup(), a);
    QList<Group*> none;
    // Can live on the stack because it is not handed to the undo manager, which would otherwise
    // keep a pointer to it.
    CombineGroupsCommand empty(none, nullptr, layer);
    QVERIFY(empty.execute()); // nothing to combine: succeeds, pushes nothing
}

void TestShowCommands::paletteCommands()
{
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    const QString one = palettes->createPalette({"#ff0000"});
    const QString two = palettes->createPalette({"#ff0000", "#00ff00"});
    TestEffect* e = ShowTestBed::place(m_show, 0, 0, 100);
    e->setPalette(one);
    e->setTheme(1);
    // One colour at most, so palette one is acceptable and palette two is not.
    e->setMaxColors(1);
    auto* refused = new SetPaletteUidCommand(*e, two, nullptr);
    QVERIFY(!refused->execute());
    QCOMPARE(m_prompts->lastCall().request.text, QString("Fixed Color Effect cannot use a palette with 2 colors."));
    // The refusal leaves the effect with the palette it had.
    QCOMPARE(e->palette(), one);
    delete refused;
    QVERIFY((new SetPaletteUidCommand(*e, one, nullptr))->execute()); // the same palette: theme kept
    QCOMPARE(e->getTheme(), 1);
    QCOMPARE(um()->lastCommand()->description(), QString("Set Palette"));

    // Branching gives the effect a new palette of its own. Doing it twice must give two different
    // ones, each with its own UID.
    auto* first = new BranchEffectPaletteCommand(*e, nullptr);
    QVERIFY(first->execute());
    auto* second = new BranchEffectPaletteCommand(*e, nullptr);
    QVERIFY(second->execute());
    QVERIFY(first->newPaletteUid() != second->newPaletteUid());
    // The colours are copied, through two generations here, from palette one.
    QCOMPARE(palettes->get(second->newPaletteUid()), QStringList({"#ff0000"}));
    um()->undo();
    QCOMPARE(e->palette(), first->newPaletteUid());
    // Undo removes the palette that the second branch created. The first branch is still in
    // effect, so its palette has to stay.
    QVERIFY(!palettes->list().contains(second->newPaletteUid()));
    QVERIFY(palettes->list().contains(first->newPaletteUid()));
}

LP_TEST_MAIN(TestShowCommands)
#include "tst_showcommands.moc"
