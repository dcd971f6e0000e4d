/*
 * Exercises the undo framework through small commands that log what is called on them, so that a
 * test can compare the exact order of execute, undo, redo and cleanup. A command is created,
 * executed, and pushes itself onto the undo stack through addToUndoManager(); from there the tests
 * drive it with undo() and redo(). UndoManager, Project and ShowModel are singletons shared by all
 * tests, so init() empties them before each one. The later tests look at what the steps do beyond
 * the stacks: the project's change counter, the modification times of shows, the map's active
 * layer and warnings to the user.
 */
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/project.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/displaywarningcommand.h"
#include "undo/fixturemacrocommand.h"
#include "undo/makeactiveshowdirtycommand.h"
#include "undo/makeallshowsdirtycommand.h"
#include "undo/setqobjectpropertycommand.h"
#include "undo/undomanager.h"

#include <QAction>
#include <QPointer>
#include <QSignalSpy>

namespace {
// Appends its name and the operation to a shared log; can be told to fail.
// A shared value lets children that touch one value show the rollback order.
class LogCommand : public Command
{
public:
    // The true passed to Command asks for the command to be pushed; adding it to a macro or
    // calling setAddToUndoManager(false) withdraws that. With value left null the command only
    // logs.
    LogCommand(QStringList* log, const QString& name, bool fail = false, int* value = nullptr, int newValue = 0)
        : Command(nullptr, true), m_log(log), m_name(name), m_fail(fail), m_value(value), m_new(newValue)
    {
        setDescription(name);
    }
    bool execute() override
    {
        // Logged before the failure check, so a failing command still shows its attempt in the
        // log.
        m_log->append(m_name + ":execute");
        // Fails before the value is touched and before the push, so a failed command leaves
        // nothing of its own to undo.
        if (m_fail) {
            setLastError(m_name + " failed");
            return false;
        }
        if (m_value) {
            // The old value is read when the command runs, not when it is built. A child therefore
            // remembers what the child before it wrote, and undoing in the wrong order gives a
            // wrong final value.
            m_old = *m_value;
            *m_value = m_new;
        }
        // Reached by macro children and kept commands too; for them the push flag is off and the
        // call adds nothing to the stack.
        addToUndoManager();
        return true;
    }
    void undo() override
    {
        m_log->append(m_name + ":undo");
        if (m_value)
            *m_value = m_old;
    }
    void redo() override
    {
        m_log->append(m_name + ":redo");
        if (m_value)
            *m_value = m_new;
    }
    void cleanup() override { m_log->append(m_name + ":cleanup"); }

private:
    // Points to a list local to the test. Commands still on a stack when the test ends outlive
    // that list, which works because the clear() in the next init() deletes them without calling
    // back into undo(), redo() or cleanup().
    QStringList* m_log;
    QString m_name;
    bool m_fail;
    int* m_value;
    int m_new;
    // Valid only after a successful execute() with a value; redo() leaves it alone, since it
    // restores the same starting point.
    int m_old = 0;
};

// A document edit: counts as a modification through the active-show base.
class DirtyCommand : public MakeActiveShowDirtyCommand
{
public:
    explicit DirtyCommand(const QString& name) : MakeActiveShowDirtyCommand(nullptr) { setDescription(name); }
    bool execute() override
    {
        addToUndoManager();
        return MakeActiveShowDirtyCommand::execute();
    }
};

// Counts as a modification like DirtyCommand, but through the base that stamps all shows instead
// of the active one.
class AllShowsCommand : public MakeAllShowsDirtyCommand
{
public:
    AllShowsCommand() : MakeAllShowsDirtyCommand(nullptr) {}
    bool execute() override
    {
        addToUndoManager();
        return MakeAllShowsDirtyCommand::execute();
    }
};
}

class TestUndoFramework : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void macroRollsBackNewestFirst();
    void macroFailureLeavesNothingPushed();
    void emptyMacroIsNeverPushed();
    void childNeverPushesItself();
    void hasDirtyCommandsLooksInsideMacros();

    void changeCounter();
    void plainCommandsLeaveTheCounter();
    void actionTextsFollowTheStacks();
    void pushCleansUpRedoStackLatestUndoneFirst();
    void clearDeletesWithoutCleanup();
    void disabledManagerIgnoresUndoRedo();
    // Commands an action made on the way (a copy, a palette) join the step
    // it records after them, or are undone and dropped when it records none.
    void keptCommandsGoWithTheStepAfterThem_data();
    void keptCommandsGoWithTheStepAfterThem();

    void activeShowStampFollowsTheActiveShow();
    void allShowsRedoWithMoreShowsStampsNow();
    void getShowByUidSkipsDeletedShows();

    void setActiveLayerIsAViewStep();
    void setPropertyCommand();
    void displayWarningShowsOnceAndIsNotPushed();
    void fixtureMacroWarnsTheLayer();

private:
    UndoManager* um() { return UndoManager::Instance(); }
};

void TestUndoFramework::init()
{
    // Qt Test calls this before each test function. Enabling comes first because one test switches
    // the manager off, and a failed check there would return before switching it on again.
    um()->enable(true);
    um()->clear();
    ShowModel::Instance()->clear();
}

void TestUndoFramework::macroRollsBackNewestFirst()
{
    QStringList log;
    int value = 0;
    auto* macro = new MacroCommand(nullptr, true);
    macro->addCommand(new LogCommand(&log, "a", false, &value, 1));
    macro->addCommand(new LogCommand(&log, "b", false, &value, 2));
    macro->addCommand(new LogCommand(&log, "c", true));
    // Children a and b save 0 and 1 and leave the value at 2, then c fails. Undoing b gives 1 and
    // undoing a gives 0; the other way round the value would end at 1.
    QVERIFY(!macro->execute());
    QCOMPARE(log, QStringList({"a:execute", "b:execute", "c:execute", "b:undo", "a:undo"}));
    QCOMPARE(value, 0); // both children touched the value; it is as it was
    // A macro that failed was not pushed, so it still belongs to the caller.
    delete macro;
}

void TestUndoFramework::macroFailureLeavesNothingPushed()
{
    QStringList log;
    auto* macro = new MacroCommand(nullptr, true);
    macro->addCommand(new LogCommand(&log, "one"));
    macro->addCommand(new LogCommand(&log, "two", true));
    macro->addCommand(new LogCommand(&log, "three"));
    QVERIFY(!macro->execute());
    // The failing child is not undone itself, and the child after it is not run at all.
    QCOMPARE(log, QStringList({"one:execute", "two:execute", "one:undo"}));
    // The macro passes on the error of the child that failed, so a caller need not look inside it.
    QCOMPARE(macro->getLastError(), QString("two failed"));
    QCOMPARE(um()->undoCount(), 0);
    QCOMPARE(Project::Instance()->changeCount(), 0);
    delete macro;
}

void TestUndoFramework::emptyMacroIsNeverPushed()
{
    auto* macro = new MacroCommand(nullptr, true);
    // Having no children counts as success, but not as a step: an entry on the stack would give
    // the user an Undo that does nothing.
    QVERIFY(macro->execute());
    QCOMPARE(um()->undoCount(), 0);
    QCOMPARE(um()->redoCount(), 0);
    QCOMPARE(Project::Instance()->changeCount(), 0);
    // No parent means the manager has not taken the macro over, so the test has to delete it.
    QVERIFY(macro->parent() == nullptr);
    delete macro;
}

void TestUndoFramework::childNeverPushesItself()
{
    QStringList log;
    auto* macro = new MacroCommand(nullptr, true);
    auto* child = new LogCommand(&log, "child");
    QVERIFY(child->willAddToUndoManager());
    macro->addCommand(child);
    // addCommand() both clears the push flag and makes the macro the parent. Without the first,
    // the child's own execute() would put a second entry on the stack.
    QVERIFY(!child->willAddToUndoManager());
    QCOMPARE(child->parent(), macro);
    QVERIFY(macro->execute());
    QCOMPARE(um()->undoCount(), 1);
    QCOMPARE(um()->lastCommand(), macro);
}

void TestUndoFramework::hasDirtyCommandsLooksInsideMacros()
{
    QStringList log;
    // Lives on the stack, which is possible because it is neither pushed nor executed here; its
    // children are deleted with it.
    MacroCommand outer(nullptr, false);
    auto* inner = new MacroCommand(nullptr, false);
    inner->addCommand(new AllShowsCommand);
    outer.addCommand(new LogCommand(&log, "plain"));
    outer.addCommand(inner);
    // The only counted command sits two levels down, so the outer macro has to ask the inner one
    // rather than just check its direct children.
    QVERIFY(outer.hasDirtyCommands());
    QVERIFY(outer.modifiesDocument());

    MacroCommand plain(nullptr, false);
    plain.addCommand(new LogCommand(&log, "p1"));
    plain.addCommand(new LogCommand(&log, "p2"));
    QVERIFY(!plain.hasDirtyCommands());
    QVERIFY(!plain.modifiesDocument());
}

void TestUndoFramework::changeCounter()
{
    Project* project = Project::Instance();
    QWidget window;
    project->setMainWindow(&window);
    QSignalSpy modified(project, &Project::modifiedChanged);

    // After a successful execute() the manager owns the command, which is why the tests do not
    // keep or delete it.
    QVERIFY((new DirtyCommand("edit"))->execute());
    QCOMPARE(project->changeCount(), 1);
    QVERIFY(window.isWindowModified());
    um()->undo();
    QCOMPARE(project->changeCount(), 0);
    QVERIFY(!window.isWindowModified());
    um()->redo();
    QCOMPARE(project->changeCount(), 1);

    project->resetChangeCount(); // what a save does
    QVERIFY(!window.isWindowModified());
    um()->undo();
    // The counter is the signed distance from the last save. One step behind the saved state
    // differs from it as much as one step ahead, so -1 also marks the window as modified.
    QCOMPARE(project->changeCount(), -1);
    QVERIFY(window.isWindowModified());
    um()->redo();
    QCOMPARE(project->changeCount(), 0);
    QVERIFY(!window.isWindowModified());

    // A macro holding counted commands moves the counter like a single one.
    auto* macro = new MacroCommand(nullptr, true);
    macro->addCommand(new DirtyCommand("a"));
    macro->addCommand(new DirtyCommand("b"));
    QVERIFY(macro->execute());
    // Two counted children still make one step: the counter moves by 1 for the whole macro, not by
    // 1 for each child.
    QCOMPARE(project->changeCount(), 1);
    um()->undo();
    QCOMPARE(project->changeCount(), 0);
    um()->redo();
    QCOMPARE(project->changeCount(), 1);

    // Saved, undone and another step in its place: the counter comes back to
    // 0, but no undo or redo reaches the saved state again until a save.
    project->resetChangeCount();
    // From 0 the undo goes to -1, and the new step brings the counter back to 0. It also discards
    // the redo entry that led to the saved state, so 0 no longer means unmodified and modified()
    // has to be tracked apart from the number.
    um()->undo();
    QVERIFY((new DirtyCommand("instead"))->execute());
    QCOMPARE(project->changeCount(), 0);
    QVERIFY(project->modified());
    QVERIFY(window.isWindowModified());
    // Passing through -1 and back to 0 must not make the project look saved.
    um()->undo();
    um()->redo();
    QVERIFY(project->modified());
    project->resetChangeCount();
    QVERIFY(!project->modified());
    QVERIFY(!window.isWindowModified());

    QStringList log;
    auto* undone = new LogCommand(&log, "undone");
    QVERIFY(undone->execute());
    um()->undo();
    um()->clear();
    QCOMPARE(project->changeCount(), 0);
    QVERIFY(!log.contains("undone:cleanup"));
    // A lower bound: the steps up to the first redo after the save already flip the state six
    // times (edit, undo, redo, save, undo, redo).
    QVERIFY(modified.count() >= 6);
    // The window is local while the project lives on, so the project has to let go of it before it
    // is destroyed.
    project->setMainWindow(nullptr);
}

void TestUndoFramework::plainCommandsLeaveTheCounter()
{
    QStringList log;
    // LogCommand does not derive from a dirty base, so it can be undone without marking the
    // document as modified.
    QVERIFY((new LogCommand(&log, "select"))->execute());
    QCOMPARE(Project::Instance()->changeCount(), 0);
    um()->undo();
    QCOMPARE(Project::Instance()->changeCount(), 0);
}

void TestUndoFramework::actionTextsFollowTheStacks()
{
    QAction* undo = um()->createUndoAction(nullptr);
    QAction* redo = um()->createRedoAction(nullptr);
    // There is one undo action for the whole manager; later calls return it whatever parent they
    // pass.
    QCOMPARE(undo, um()->createUndoAction(new QWidget));
    QCOMPARE(undo->text(), QString("Undo"));
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(redo->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    QStringList log;
    QVERIFY((new LogCommand(&log, "Move Fixture"))->execute());
    QVERIFY((new LogCommand(&log, "Rename Show"))->execute());
    QCOMPARE(undo->text(), QString("Undo Rename Show"));
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    // Triggering the action performs the undo, so texts, enabled state and stacks are checked
    // along the path a menu click takes.
    undo->trigger();
    QCOMPARE(undo->text(), QString("Undo Move Fixture"));
    QCOMPARE(redo->text(), QString("Redo Rename Show"));
    QVERIFY(redo->isEnabled());
    undo->trigger();
    QCOMPARE(undo->text(), QString("Undo"));
    QVERIFY(!undo->isEnabled());
    QCOMPARE(redo->text(), QString("Redo Move Fixture"));
    redo->trigger();
    QCOMPARE(redo->text(), QString("Redo Rename Show"));
    // Skips the two execute entries, leaving just what the three triggers caused.
    QCOMPARE(log.mid(2), QStringList({"Rename Show:undo", "Move Fixture:undo", "Move Fixture:redo"}));
}

void TestUndoFramework::pushCleansUpRedoStackLatestUndoneFirst()
{
    QStringList log;
    // QPointer turns null when its object is deleted, which lets the test see that the manager
    // destroyed the commands.
    QPointer<Command> first = new LogCommand(&log, "first");
    QPointer<Command> second = new LogCommand(&log, "second");
    QVERIFY(first->execute());
    QVERIFY(second->execute());
    um()->undo(); // second
    um()->undo(); // first: the latest undone
    log.clear();
    QVERIFY((new LogCommand(&log, "new"))->execute());
    // The redo stack holds second below first, and it is cleaned up from the top. The new command
    // logs its execute before that, since it pushes itself at the end of execute().
    QCOMPARE(log, QStringList({"new:execute", "first:cleanup", "second:cleanup"}));
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
    QAction* redo = um()->createRedoAction(nullptr);
    QVERIFY(!redo->isEnabled());
    QCOMPARE(redo->text(), QString("Redo"));
}

void TestUndoFramework::clearDeletesWithoutCleanup()
{
    QStringList log;
    QPointer<Command> a = new LogCommand(&log, "a");
    QPointer<Command> b = new DirtyCommand("b");
    QVERIFY(a->execute());
    QVERIFY(b->execute());
    // Puts b on the redo stack and leaves a on the undo stack, so that clear() has to empty both.
    um()->undo();
    um()->clear();
    QVERIFY(a.isNull());
    QVERIFY(b.isNull());
    QVERIFY(!log.contains("a:cleanup"));
    QCOMPARE(Project::Instance()->changeCount(), 0);
    QCOMPARE(um()->createUndoAction(nullptr)->text(), QString("Undo"));
    QCOMPARE(um()->createRedoAction(nullptr)->text(), QString("Redo"));
    QVERIFY(!um()->createUndoAction(nullptr)->isEnabled());
}

void TestUndoFramework::keptCommandsGoWithTheStepAfterThem_data()
{
    // B begins an action, E ends one, K<n> keeps command k<n> that already
    // ran, P records step p.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("dropped"); // logged as the outermost action ends
    QTest::addColumn<QStringList>("undone"); // logged by Undo afterwards
    // The kept commands ran before p, so they are undone after it, the latest of them first.
    QTest::newRow("a step after them") << "B K1 K2 P E" << QStringList()
                                       << QStringList{"p:undo", "k2:undo", "k1:undo"};
    // With no step to join, each kept command is undone and cleaned up before the next one is
    // dealt with, newest first.
    QTest::newRow("no step") << "B K1 K2 E" << QStringList{"k2:undo", "k2:cleanup", "k1:undo", "k1:cleanup"}
                             << QStringList();
    // A step recorded before the kept command does not take it in: k1 is dropped and p stays on
    // the stack alone.
    QTest::newRow("a step before them only") << "B P K1 E" << QStringList{"k1:undo", "k1:cleanup"}
                                             << QStringList{"p:undo"};
    // The inner E must leave k1 pending. Were it settled there, k1 would be gone before p is
    // recorded and the undo would log only p.
    QTest::newRow("nested, the outermost action settles") << "B B K1 E P E" << QStringList()
                                                          << QStringList{"p:undo", "k1:undo"};
}

void TestUndoFramework::keptCommandsGoWithTheStepAfterThem()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, undone);
    QStringList log;
    {
        // Outside an action nothing is kept.
        LogCommand alone(&log, "alone");
        // A refused command stays with the caller; here it is a local that ends with the block.
        QVERIFY(!um()->keepForStep(&alone));
    }
    QList<QPointer<Command>> kept;
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("B")) {
            um()->beginEdit();
        } else if (step == QLatin1String("E")) {
            // Cleared before every E, so the log compared below holds just what the last,
            // outermost E caused.
            log.clear();
            um()->endEdit();
        } else if (step == QLatin1String("P")) {
            QVERIFY((new LogCommand(&log, "p"))->execute());
        } else {
            auto* command = new LogCommand(&log, QStringLiteral("k") + step.mid(1));
            // A kept command has already run but must not become a step of its own, so its push is
            // switched off before execute().
            command->setAddToUndoManager(false);
            QVERIFY(command->execute());
            // On true the manager takes the command over: it either joins the next step or is
            // deleted as the action ends.
            QVERIFY(um()->keepForStep(command));
            kept.append(command);
        }
    }
    QCOMPARE(log, dropped);
    // In each row the kept commands share one fate, so a non-empty dropped list means all of them
    // are deleted and an empty one that all are alive.
    for (const QPointer<Command>& command : kept)
        QCOMPARE(command.isNull(), !dropped.isEmpty());
    // However many commands were kept, they and p make a single entry, and that entry carries the
    // description of p.
    QCOMPARE(um()->undoCount(), undone.isEmpty() ? 0 : 1);
    if (undone.isEmpty())
        return;
    QCOMPARE(um()->lastCommand()->description(), QStringLiteral("p"));
    log.clear();
    um()->undo();
    QCOMPARE(log, undone);
    log.clear();
    um()->redo();
    // Redo must replay in the opposite order of undo. For p, k2, k1 undone, the expected log is
    // k1:redo, k2:redo, p:redo.
    QStringList redone;
    for (auto it = undone.crbegin(); it != undone.crend(); ++it)
        redone.append(QString(*it).replace(QStringLiteral(":undo"), QStringLiteral(":redo")));
    QCOMPARE(log, redone);
}

void TestUndoFramework::disabledManagerIgnoresUndoRedo()
{
    QStringList log;
    QVERIFY((new LogCommand(&log, "a"))->execute());
    um()->enable(false);
    // Ignored while disabled, so the count stays at 1; only undo and redo are blocked, not the
    // pushing of new commands.
    um()->undo();
    QCOMPARE(um()->undoCount(), 1);
    // Commands still push while disabled (during a marquee drag).
    QVERIFY((new LogCommand(&log, "b"))->execute());
    QCOMPARE(um()->undoCount(), 2);
    um()->enable(true);
    um()->undo();
    QCOMPARE(um()->undoCount(), 1);
    um()->redo();
    QCOMPARE(um()->undoCount(), 2);
}

void TestUndoFramework::activeShowStampFollowsTheActiveShow()
{
    ShowModel* model = ShowModel::Instance();
    auto* a = new Show;
    auto* b = new Show;
    model->appendShow(a);
    model->appendShow(b);
    model->setActiveShow(a);
    QVERIFY((new DirtyCommand("edit"))->execute());
    QCOMPARE(a->modificationTimeDepth(), 2); // construction stamp and the edit
    model->setActiveShow(b);
    // Show b now has its construction stamp and 1234, a depth of 2, so the pop can be told apart
    // from the stamps on a.
    b->pushModificationTime(1234);
    um()->undo(); // pops the show that is active now
    QCOMPARE(b->modificationTimeDepth(), 1);
    QCOMPARE(a->modificationTimeDepth(), 2);
    um()->redo();
    // The undo remembers the time it popped and redo pushes that same time back, not the current
    // one.
    QCOMPARE(b->modificationTime(), quint32(1234));
}

void TestUndoFramework::allShowsRedoWithMoreShowsStampsNow()
{
    ShowModel* model = ShowModel::Instance();
    auto* a = new Show;
    model->appendShow(a);
    a->pushModificationTime(100);
    QVERIFY((new AllShowsCommand)->execute());
    // Takes the stamp of the command off again, which brings back the 100 below it, and saves that
    // one time for redo.
    um()->undo();
    QCOMPARE(a->modificationTime(), quint32(100));
    auto* b = new Show;
    model->appendShow(b);
    um()->redo(); // one saved time, two shows: both get "now"
    QVERIFY(a->modificationTime() > 100);
    // The construction stamp and the one from redo. Show b did not exist when the times were
    // saved, so there is none to give back to it.
    QCOMPARE(b->modificationTimeDepth(), 2);
}

void TestUndoFramework::getShowByUidSkipsDeletedShows()
{
    auto* show = new Show(nullptr, "{show}");
    ShowModel::Instance()->appendShow(show);
    QStringList log;
    LogCommand cmd(&log, "x");
    QCOMPARE(cmd.getShowByUid("{show}"), show);
    // The show stays in the model and is only marked, so the lookup has to check the mark and
    // report the uid as unknown.
    show->setDeleted(true);
    QVERIFY(!cmd.getShowByUid("{show}"));
    QCOMPARE(cmd.getLastError(), QString("Unknown show (uid = {show})"));
}

void TestUndoFramework::setActiveLayerIsAViewStep()
{
    MapWidget map;
    map.setActiveLayer(FixtureLayerType);
    QSignalSpy changed(&map, &MapWidget::activeLayerChanged);
    Command* cmd = map.createSetActiveLayerCommand(nullptr, FixtureLayerType);
    // Had the command read the previous layer when it was created, undo would return to
    // FixtureLayerType and the check after it would fail.
    map.setActiveLayer(NoLayer); // the previous layer is read at execute time
    QVERIFY(cmd->execute());
    QCOMPARE(map.activeLayer(), FixtureLayerType);
    QCOMPARE(um()->createUndoAction(nullptr)->text(), QString("Undo Set Active Layer"));
    QCOMPARE(Project::Instance()->changeCount(), 0);
    um()->undo();
    QCOMPARE(map.activeLayer(), NoLayer);
    QCOMPARE(Project::Instance()->changeCount(), 0);
    um()->redo();
    QCOMPARE(map.activeLayer(), FixtureLayerType);
    // The change to NoLayer, then execute, undo and redo. The first setActiveLayer() came before
    // the spy and is not counted.
    QCOMPARE(changed.count(), 4);
}

void TestUndoFramework::setPropertyCommand()
{
    // The command stamps the active show, so one has to be set for the modification time checks.
    auto* show = new Show;
    ShowModel::Instance()->appendShow(show);
    ShowModel::Instance()->setActiveShow(show);
    QObject target;
    target.setObjectName("old");
    auto* cmd = new SetQObjectPropertyCommand(&target, QString("new"), "objectName", nullptr);
    QVERIFY(cmd->execute());
    QCOMPARE(target.objectName(), QString("new"));
    QCOMPARE(um()->createUndoAction(nullptr)->text(), QString("Undo Change objectName"));
    QCOMPARE(Project::Instance()->changeCount(), 1);
    // The construction stamp plus one from the command; the undo takes the second one off together
    // with the property change.
    QCOMPARE(show->modificationTimeDepth(), 2);
    um()->undo();
    QCOMPARE(target.objectName(), QString("old"));
    QCOMPARE(show->modificationTimeDepth(), 1);

    // An invalid QVariant is the value to set here, and a description given by the caller replaces
    // the default built from the property name.
    auto* clear = new SetQObjectPropertyCommand(&target, QVariant(), "backgroundImage", nullptr);
    clear->setDescription("Clear Background Image");
    QVERIFY(clear->execute());
    QCOMPARE(um()->createUndoAction(nullptr)->text(), QString("Undo Clear Background Image"));
    // Drops the commands while the target they were given still exists.
    um()->clear();
}

void TestUndoFramework::displayWarningShowsOnceAndIsNotPushed()
{
    // Records each prompt, so the test can count the warnings and read their text.
    ScriptedPrompts prompts;
    QStringList log;
    auto* macro = new MacroCommand(nullptr, true);
    macro->addCommand(new LogCommand(&log, "a"));
    macro->addCommand(new DisplayWarningCommand(nullptr, "Cannot delete triggers"));
    QVERIFY(macro->execute());
    QCOMPARE(prompts.calls.size(), 1);
    QCOMPARE(prompts.lastCall().title, QString("Warning"));
    QCOMPARE(prompts.lastCall().text, QString("Cannot delete triggers"));
    QCOMPARE(prompts.lastCall().request.icon, QMessageBox::Warning);
    um()->undo();
    um()->redo();
    // Undo and redo run through the whole macro, yet the user sees the warning only from the first
    // execution.
    QCOMPARE(prompts.calls.size(), 1);

    DisplayWarningCommand alone(nullptr, "No");
    const int before = um()->undoCount();
    QVERIFY(alone.execute());
    // Run on its own, the command succeeds without leaving a step, since there is nothing to take
    // back.
    QCOMPARE(um()->undoCount(), before);
}

void TestUndoFramework::fixtureMacroWarnsTheLayer()
{
    MapWidget map;
    FixtureLayer& layer = *map.fixtureLayer();
    QSignalSpy warned(&layer, &FixtureLayer::aboutToAddOrDeleteMultipleFixturesSignal);
    QStringList log;
    auto* macro = new FixtureMacroCommand(nullptr, &layer, true);
    // This child does not touch any fixture, so the signals counted below come from the macro
    // itself.
    macro->addCommand(new LogCommand(&log, "add"));
    QVERIFY(macro->execute());
    um()->undo();
    um()->redo();
    // One each for execute, undo and redo: the layer has to be told before fixtures change in
    // either direction.
    QCOMPARE(warned.count(), 3);
}

LP_TEST_MAIN(TestUndoFramework)
#include "tst_undoframework.moc"
