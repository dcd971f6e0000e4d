/*
 * Runs the group layer's command handlers directly and checks the group list, the shows, the
 * prompts and the undo stack afterwards. A test builds its groups on the test bed, selects them
 * through select(), queues the answers that the prompts will need and then calls the handler.
 * Where undo steps are counted, the history is cleared after the setup, so that the count covers
 * the tested command alone. Groups are compared by pointer, so an undo has to bring back the same
 * objects in the same order, not equal copies. The models and the undo manager are singletons
 * shared by the tests, which is why init() and cleanup() set up and reset the state around them.
 */
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/shownbox.h"
#include "support/testmain.h"

#include "map/grouplayer.h"
#include "selection/groupselection.h"
#include "shows/showgrouplist.h"
#include "undo/command.h"
#include "zqcommon/keyboardstate.h"

#include <QContextMenuEvent>

// The group menu's commands: delete with its warning about the shows that
// use a group, combine, rename and add to the timeline, each one undo step.
class TestGroupCommands : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this pair around every test function and again around each data row, so each
    // row starts with a new bed and an empty prompt script.
    void init();
    void cleanup();

    void unusedGroupGoesWithoutBox();
    void warningCountsTheShows_data();
    void warningCountsTheShows();
    void dontDeleteKeepsTheGroupCurrent();
    void deleteQuestionShowsTheNameAsTyped();
    void combineIsOneStepAndTakesTheEffects_data();
    void combineIsOneStepAndTakesTheEffects();
    void undoneCombineGivesBackEachGroupAtItsPlace_data();
    void undoneCombineGivesBackEachGroupAtItsPlace();
    void renameAsksForEachGroup_data();
    void renameAsksForEachGroup();
    void addToTimelinePutsTheLastSelectedOnTop();

private:
    // Selects the groups in this order, the last current.
    void select(const QList<Group*>& groups);
    // An effect on the group's row of the show.
    void addEffect(Show* show, Group* g);
    QString lastStep() const;
    int steps() const { return UndoManager::Instance()->undoCount(); }
    GroupLayer* layer() const { return m_bed->map.groupLayer(); }
    QList<Group*> groups() const { return GroupListModel::Instance()->groupList(); }

    // Both objects are owned here and live from init() to cleanup(); layer() goes through m_bed
    // and works only between the two.
    ShowTestBed* m_bed = nullptr;
    ScriptedPrompts* m_prompts = nullptr;
};

void TestGroupCommands::init()
{
    m_bed = new ShowTestBed;
    ShowModel::Instance()->setActiveShow(m_bed->show());
    m_prompts = new ScriptedPrompts;
}

void TestGroupCommands::cleanup()
{
    // Resets the override here too, so a simulated Shift can't reach the next test.
    ZqCommonUtils::KeyboardState::setOverride(false);
    delete m_prompts;
    m_prompts = nullptr;
    // The layer belongs to the bed's map, so the selection has to be cleared before the bed is
    // deleted.
    layer()->clearGroupSelection();
    delete m_bed;
    m_bed = nullptr;
}

void TestGroupCommands::select(const QList<Group*>& list)
{
    layer()->clearGroupSelection();
    // Shift makes each call extend the selection instead of replacing it. The override reports the
    // key as held without a real key event and ends right after the loop, so the command under
    // test runs without it.
    ZqCommonUtils::KeyboardState::setOverride(true, Qt::ShiftModifier);
    for (Group* g : list)
        layer()->prepare_SetCurrentGroup(g->uid());
    ZqCommonUtils::KeyboardState::setOverride(false);
}

void TestGroupCommands::addEffect(Show* show, Group* g)
{
    ShowModel* model = ShowModel::Instance();
    // The command factory takes no show and works on the active one, so the wanted show is made
    // active for the moment and the former one restored afterwards. Tests rely on that: the
    // warning's text depends on which show is active.
    Show* active = model->activeShow();
    model->setActiveShow(show);
    Command* add = model->createAddEffectToGroupCommand(nullptr, g->uid(), 0);
    QVERIFY(add && add->execute());
    model->setActiveShow(active);
}

QString TestGroupCommands::lastStep() const
{
    // The last command is null on an empty stack, which gives an empty string here.
    const Command* c = UndoManager::Instance()->lastCommand();
    return c ? c->description() : QString();
}

void TestGroupCommands::unusedGroupGoesWithoutBox()
{
    Group* a = m_bed->group("A");
    select({a});
    UndoManager::Instance()->clear();
    layer()->handleDeleteSelectedGroups();
    QVERIFY(m_prompts->calls.isEmpty());
    QVERIFY(groups().isEmpty());
    QCOMPARE(steps(), 1);
    QCOMPARE(lastStep(), QString("Delete Group"));
    UndoManager::Instance()->undo();
    QCOMPARE(groups(), QList<Group*>({a}));
}

void TestGroupCommands::warningCountsTheShows_data()
{
    QTest::addColumn<int>("shows");
    QTest::addColumn<bool>("active"); // the active show is one of them
    // Buttons count from 0: 0 is Don't Delete, 1 is Delete and 2 is Cancel.
    QTest::addColumn<int>("answer"); // the box's button, -1 for Escape
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("three shows, Delete") << 3 << true << 1
                                         << "A is being used by 3 shows. Are you sure you want to delete it?" << true;
    // With a single user the text has no number, and its wording depends on whether that show is
    // the active one; the count appears from two shows on.
    QTest::newRow("the active show, Delete") << 1 << true << 1
                                             << "A is being used. Are you sure you want to delete it?" << true;
    QTest::newRow("another show, Escape") << 1 << false << -1
                                          << "A is being used by another show. Are you sure you want to delete it?"
                                          << false;
    QTest::newRow("two shows, Cancel") << 2 << false << 2
                                       << "A is being used by 2 shows. Are you sure you want to delete it?" << false;
}

void TestGroupCommands::warningCountsTheShows()
{
    QFETCH(int, shows);
    QFETCH(bool, active);
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(bool, deleted);
    Group* a = m_bed->group("A");
    QList<Show*> users;
    if (active)
        users << m_bed->show();
    // Fills up with new, inactive shows. For three shows with the active one among them, the list
    // holds the bed's show and two new ones.
    while (users.size() < shows)
        users << ShowModel::Instance()->createNewShow(m_bed->map);
    for (Show* s : users)
        addEffect(s, a);
    select({a});
    UndoManager::Instance()->clear();
    // For -1 no answer is queued, and the row expects the box to count as dismissed and the group
    // to stay.
    if (answer >= 0)
        m_prompts->answerCustomButton(answer);
    layer()->handleDeleteSelectedGroups();
    QCOMPARE(m_prompts->calls.size(), 1);
    QCOMPARE(m_prompts->lastCall().text, text);
    const auto buttons = m_prompts->lastCall().request.customButtons;
    QCOMPARE(buttons.size(), 3);
    QCOMPARE(buttons.at(0).text, QString("Don't Delete"));
    QCOMPARE(buttons.at(1).text, QString("Delete"));
    QCOMPARE(buttons.at(2).text, QString("Cancel"));
    // A is the only group, so an empty list means that it was deleted.
    QCOMPARE(groups().isEmpty(), deleted);
    QCOMPARE(steps(), deleted ? 1 : 0);
    if (deleted) {
        // The group's effects went with it from every show; undo brings them all back.
        QCOMPARE(ShowModel::Instance()->showsUsingGroup(a->uid()), 0);
        for (Show* s : users)
            QCOMPARE(s->showGroupList()->effectCountForGroup(a->uid()), 0);
        UndoManager::Instance()->undo();
        QCOMPARE(ShowModel::Instance()->showsUsingGroup(a->uid()), shows);
    }
}

void TestGroupCommands::dontDeleteKeepsTheGroupCurrent()
{
    Group* a = m_bed->group("A");
    Group* b = m_bed->group("B", 300);
    // Only A is used, and by a show that isn't active; B has no effects and so needs no question.
    addEffect(ShowModel::Instance()->createNewShow(m_bed->map), a);
    select({a, b});
    UndoManager::Instance()->clear();
    // The one answer is for A. B is deleted all the same, so refusing one group doesn't stop the
    // rest of the command.
    m_prompts->answerCustomButton(0); // Don't Delete
    layer()->handleDeleteSelectedGroups();
    QCOMPARE(m_prompts->lastCall().text,
             QString("A is being used by another show. Are you sure you want to delete it?"));
    QCOMPARE(groups(), QList<Group*>({a}));
    QCOMPARE(steps(), 1);
    QCOMPARE(lastStep(), QString("Delete Groups"));
    // B was current, being selected last. With B gone the current group has to move to A, the one
    // that was kept.
    QCOMPARE(layer()->currentGroup(), a);
    QVERIFY(a->active());
    UndoManager::Instance()->undo();
    QCOMPARE(groups().size(), 2);
    QVERIFY(a->active());
}

void TestGroupCommands::deleteQuestionShowsTheNameAsTyped()
{
    // The name holds a tag and an entity, which would vanish or change if the box took its text as
    // rich text.
    Group* a = m_bed->group("A <b>&amp;");
    addEffect(ShowModel::Instance()->createNewShow(m_bed->map), a);
    select({a});
    UndoManager::Instance()->clear();
    // The real box, as the user sees it; closed with Escape.
    Prompts::setInstance(nullptr);
    QString shown;
    // Registered before the delete, because the handler doesn't return until the box is closed.
    ShownBox::whenOpen([&](QMessageBox* box) { shown = ShownBox::mainText(box); });
    layer()->handleDeleteSelectedGroups();
    // Put back before the checks: a failing QCOMPARE leaves the function at once, and the scripted
    // prompts would then stay uninstalled.
    Prompts::setInstance(m_prompts);
    QCOMPARE(shown, QString("A <b>&amp; is being used by another show. Are you sure you want to delete it?"));
    QCOMPARE(groups(), QList<Group*>({a}));
    QCOMPARE(steps(), 0);
}

void TestGroupCommands::combineIsOneStepAndTakesTheEffects_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("combined");
    // The empty name is passed over, so B from the second group wins although the first group was
    // selected earlier.
    QTest::newRow("first named in selection order") << QStringList{"", "B", "C"} << "B";
    QTest::newRow("all unnamed") << QStringList{"", "", ""} << "Combined Group";
}

void TestGroupCommands::combineIsOneStepAndTakesTheEffects()
{
    QFETCH(QStringList, names);
    QFETCH(QString, combined);
    Group* u = m_bed->group("U", 300, 50);
    Group* b = m_bed->group("B", 100, 400);
    Group* c = m_bed->group("C", 600, 200);
    const QList<Group*> members{u, b, c};
    for (int i = 0; i < 3; ++i)
        members.at(i)->setName(names.at(i));
    Show* other = ShowModel::Instance()->createNewShow(m_bed->map);
    // One effect in the active show and one in another, to prove that combining clears the
    // members' effects beyond the active show.
    addEffect(m_bed->show(), b);
    addEffect(other, c);
    select(members);
    UndoManager::Instance()->clear();

    layer()->on_combineGroupAction_triggered();
    QCOMPARE(steps(), 1);
    QCOMPARE(lastStep(), QString("Combine Groups"));
    QCOMPARE(groups().size(), 1);
    Group* g = groups().first();
    QCOMPARE(g->name(), combined);
    // The corner is the smallest x and the smallest y, taken separately: x 100 comes from the
    // second group and y 50 from the first.
    QCOMPARE(g->x(), 100.0);
    QCOMPARE(g->y(), 50.0);
    QVERIFY(g->isCombined());
    QCOMPARE(layer()->currentGroup(), g);
    QVERIFY(m_bed->show()->listEffects().isEmpty());
    QVERIFY(other->listEffects().isEmpty());

    UndoManager::Instance()->undo();
    QCOMPARE(groups().size(), 3);
    QCOMPARE(m_bed->show()->listEffects().size(), 1);
    QCOMPARE(other->listEffects().size(), 1);
}

void TestGroupCommands::undoneCombineGivesBackEachGroupAtItsPlace_data()
{
    QTest::addColumn<QList<int>>("combined"); // rows, selected in this order
    QTest::newRow("first and last") << QList<int>{0, 4};
    // Rows 0 to 4 become 0, 3, 4 and the combined group, whose members are 2, 1. Undo must give 0,
    // 1, 2, 3, 4 again, so the selection order can't be used as the list order.
    QTest::newRow("two in the middle, backwards") << QList<int>{2, 1};
    QTest::newRow("all but the second") << QList<int>{3, 0, 4, 2};
}

// Undoing a combine puts each group back at its place in the group list, and
// undoing the uncombine that follows it puts the combined group back at its
// own; redo takes them out again.
void TestGroupCommands::undoneCombineGivesBackEachGroupAtItsPlace()
{
    QFETCH(QList<int>, combined);
    for (int i = 0; i < 5; ++i)
        m_bed->group(QStringLiteral("G%1").arg(i), 150 * i, 0);
    const QList<Group*> before = groups();
    QList<Group*> members;
    for (int row : combined)
        members << before.at(row);
    select(members);
    UndoManager* undo = UndoManager::Instance();
    undo->clear();
    layer()->on_combineGroupAction_triggered();
    QCOMPARE(steps(), 1);
    // The combined group goes to the end of the list, not to the place of a member.
    Group* joined = groups().last();
    // Members keep the order of selection, even where it differs from the list.
    QCOMPARE(joined->combinedGroups(), members);
    QList<Group*> after = before;
    for (Group* g : std::as_const(members))
        after.removeAll(g);
    QCOMPARE(groups(), after + QList<Group*>{joined});
    undo->undo();
    QCOMPARE(groups(), before);
    undo->redo();
    QCOMPARE(groups(), after + QList<Group*>{joined});

    // One more group behind the combined one, then the combined group is
    // taken apart from its menu.
    Group* last = m_bed->group("Last", 900, 0);
    // The combined group is now second to last, so an undo that merely appended it would fail the
    // comparison with this list.
    const QList<Group*> whole = groups();
    select({joined});
    // Queued first, since the menu is opened and answered inside contextMenuEvent().
    m_prompts->answerMenuEntry("Uncombine");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    layer()->contextMenuEvent(&event);
    QCOMPARE(undo->lastCommand()->description(), QString("Uncombine Group"));
    // Uncombining appends the members behind Last in their selection order; it doesn't return them
    // to the places they had before the combine.
    QCOMPARE(groups(), after + QList<Group*>{last} + members);
    undo->undo();
    QCOMPARE(groups(), whole);
    undo->redo();
    QCOMPARE(groups(), after + QList<Group*>{last} + members);
}

void TestGroupCommands::renameAsksForEachGroup_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("steps");
    QTest::newRow("two new names") << QStringList{"Left", "Right"} << QStringList{"Left", "Right"} << 1;
    // A blank answer keeps A, and B is answered with its own name. Nothing changes, so no undo
    // step may appear.
    QTest::newRow("spaces only and the same name") << QStringList{"   ", "B"} << QStringList{"A", "B"} << 0;
}

void TestGroupCommands::renameAsksForEachGroup()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, names);
    QFETCH(int, steps);
    Group* a = m_bed->group("A");
    Group* b = m_bed->group("B", 300);
    select({a, b});
    UndoManager::Instance()->clear();
    // One answer per group, used up in selection order.
    for (const QString& answer : answers)
        m_prompts->answerText(answer);
    layer()->on_renameGroupAction_triggered();
    QCOMPARE(m_prompts->calls.size(), 2);
    QCOMPARE(m_prompts->calls.at(0).title, QString("Rename group"));
    QCOMPARE(m_prompts->calls.at(0).label, QString("Enter new group name:"));
    // The prompt starts out with the group's present name.
    QCOMPARE(m_prompts->calls.at(0).text, QString("A"));
    QCOMPARE(QStringList({a->name(), b->name()}), names);
    // The fetched column hides the method of the same name, hence this->.
    QCOMPARE(this->steps(), steps);
    if (steps) {
        QCOMPARE(lastStep(), QString("Rename Group"));
        // A single undo has to restore both names, as the two renames share one step.
        UndoManager::Instance()->undo();
        QCOMPARE(QStringList({a->name(), b->name()}), QStringList({"A", "B"}));
    }
}

void TestGroupCommands::addToTimelinePutsTheLastSelectedOnTop()
{
    Show* show = m_bed->show();
    Group* existing = m_bed->group("Existing");
    Group* a = m_bed->group("A", 300);
    Group* b = m_bed->group("B", 600);
    QVERIFY(show->prependShowGroup(existing->uid()));
    // Rows are compared with this baseline, so the check doesn't depend on what the bed's show
    // already contains.
    const int rowsBefore = show->canvasHeightInRows();
    select({a, b});

    // The selection stays in place while the show is switched off and on, so the second call works
    // on the same two groups.
    ShowModel::Instance()->setActiveShow(nullptr);
    layer()->on_addToTimelineAction_triggered(); // no show: nothing
    QCOMPARE(show->canvasHeightInRows(), rowsBefore);

    ShowModel::Instance()->setActiveShow(show);
    layer()->on_addToTimelineAction_triggered();
    QCOMPARE(show->canvasHeightInRows(), rowsBefore + 2);
    // Selected as A, B, the new rows read B, A from the top, and the existing group moves from row
    // 0 to row 2.
    QCOMPARE(show->showGroupAtRow(0)->groupUid(), b->uid());
    QCOMPARE(show->showGroupAtRow(1)->groupUid(), a->uid());
    QCOMPARE(show->showGroupAtRow(2)->groupUid(), existing->uid());
}

// The class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included here,
// after the full definition.
LP_TEST_MAIN(TestGroupCommands)
#include "tst_groupcommands.moc"
