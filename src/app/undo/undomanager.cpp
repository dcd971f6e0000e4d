/*
 * Records commands that have already run on an undo stack, newest last, and moves them to and from
 * a redo stack as the user steps back and forth. Commands that modify the document also move the
 * project's change count: up on push and redo, down on undo. Between beginEdit and endEdit,
 * preparatory commands can be set aside with keepForStep; endEdit folds them into the step pushed
 * after them, or undoes them if none came.
 */
#include "undomanager.h"

#include "command.h"
#include "macrocommand.h"
#include "project/project.h"

#include <QAction>

#include <utility>

UndoManager* UndoManager::Instance()
{
    static UndoManager* instance = new UndoManager;
    return instance;
}

UndoManager::UndoManager(QObject* parent)
    : QObject(parent),
      m_undoAction(new QAction(tr("Undo"), this)),
      m_redoAction(new QAction(tr("Redo"), this)),
      m_project(Project::Instance())
{
    m_undoAction->setToolTip(tr("Undo an action"));
    m_undoAction->setStatusTip(tr("Undo the last action performed"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_undoAction->setEnabled(false);
    connect(m_undoAction, &QAction::triggered, this, &UndoManager::undo);

    m_redoAction->setToolTip(tr("Redo an action"));
    m_redoAction->setStatusTip(tr("Redo the last undone action"));
    m_redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    m_redoAction->setEnabled(false);
    connect(m_redoAction, &QAction::triggered, this, &UndoManager::redo);
}

// The widget is ignored: each caller gets the same action, which the manager owns and keeps up to
// date.
QAction* UndoManager::createUndoAction(QWidget*) const
{
    return m_undoAction;
}

QAction* UndoManager::createRedoAction(QWidget*) const
{
    return m_redoAction;
}

void UndoManager::push(Command* command)
{
    Q_ASSERT(command);
    // The manager takes ownership; push does not run the command.
    command->setParent(this);
    m_undoStack.append(command);
    ++m_pushCount;
    // A new edit ends the redo history; the latest-undone command goes first.
    // The saved state may go with it, for good.
    if (!m_redoStack.isEmpty())
        m_project->undoneStepsDiscarded();
    while (!m_redoStack.isEmpty()) {
        Command* dropped = m_redoStack.takeLast();
        dropped->cleanup();
        delete dropped;
    }
    if (command->modifiesDocument())
        m_project->incrementChangeCount();
    updateActions();
}

// Replaces the newest step with a macro holding the earlier commands followed by that step, so one
// undo covers them all. Returns false on an empty stack and then leaves the commands with the
// caller.
bool UndoManager::joinToLastStep(const QList<Command*>& ranBefore)
{
    if (m_undoStack.isEmpty())
        return false;
    Command* last = m_undoStack.takeLast();
    // Read before wrapping, because push has already counted this command. The count rises only if
    // the old step did not modify the document and the macro does.
    const bool counted = last->modifiesDocument();
    auto* step = new MacroCommand(this, false);
    for (Command* command : ranBefore)
        step->addCommand(command);
    step->addCommand(last);
    // The user sees the step as the edit it was.
    step->setDescription(last->description());
    m_undoStack.append(step);
    if (!counted && step->modifiesDocument())
        m_project->incrementChangeCount();
    updateActions();
    return true;
}

void UndoManager::beginEdit()
{
    ++m_editDepth;
}

void UndoManager::endEdit()
{
    // Edits nest: only the outermost end settles the kept commands, and an end without a begin is
    // ignored.
    if (m_editDepth == 0 || --m_editDepth > 0)
        return;
    const QList<Command*> kept = std::exchange(m_kept, {});
    if (kept.isEmpty())
        return;
    // A push must have come after the last kept command. With commands kept at push counts 7 and 8
    // and no push since, 8 > 8 fails and both are undone.
    if (m_pushCount > m_pushesAtLastKept && joinToLastStep(kept))
        return;
    // Nothing took what was made for it: the project gets none of it.
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        (*it)->undo();
        (*it)->cleanup();
        delete *it;
    }
}

// Takes ownership only inside an edit; on false the command still belongs to the caller.
bool UndoManager::keepForStep(Command* ranBefore)
{
    if (m_editDepth == 0)
        return false;
    ranBefore->setParent(this);
    m_kept.append(ranBefore);
    m_pushesAtLastKept = m_pushCount;
    return true;
}

void UndoManager::undo()
{
    if (m_undoStack.isEmpty() || !m_enabled)
        return;
    Command* command = m_undoStack.takeLast();
    command->undo();
    m_redoStack.append(command);
    if (command->modifiesDocument())
        m_project->decrementChangeCount();
    updateActions();
}

void UndoManager::redo()
{
    if (m_redoStack.isEmpty() || !m_enabled)
        return;
    Command* command = m_redoStack.takeLast();
    command->redo();
    m_undoStack.append(command);
    if (command->modifiesDocument())
        m_project->incrementChangeCount();
    updateActions();
}

// Each stack is emptied before its commands are deleted, so the member list never holds a deleted
// command.
void UndoManager::clear()
{
    // Oldest first on both stacks, without cleanup(): nothing is undone here.
    const QList<Command*> undoStack = std::exchange(m_undoStack, {});
    qDeleteAll(undoStack);
    const QList<Command*> redoStack = std::exchange(m_redoStack, {});
    qDeleteAll(redoStack);
    m_project->resetChangeCount();
    updateActions();
}

// Blocks undo and redo only; push still records while disabled.
void UndoManager::enable(bool enabled)
{
    m_enabled = enabled;
}

void UndoManager::updateActions()
{
    if (!m_undoStack.isEmpty()) {
        m_undoAction->setEnabled(true);
        m_undoAction->setText(tr("Undo %1").arg(m_undoStack.last()->description()));
    } else {
        m_undoAction->setEnabled(false);
        m_undoAction->setText(tr("Undo"));
    }
    if (!m_redoStack.isEmpty()) {
        m_redoAction->setEnabled(true);
        m_redoAction->setText(tr("Redo %1").arg(m_redoStack.last()->description()));
    } else {
        m_redoAction->setEnabled(false);
        m_redoAction->setText(tr("Redo"));
    }
}
