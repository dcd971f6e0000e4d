/*
 * Runs a list of child commands as one step: forwards for execute and redo, backwards for undo.
 * execute hands the macro to the undo manager only once every child has succeeded. The dirty and
 * document queries are answered by the children, so a macro of harmless ones counts as no edit.
 */
#include "macrocommand.h"

#include "makeactiveshowdirtycommand.h"
#include "makeallshowsdirtycommand.h"

MacroCommand::MacroCommand(QObject* parent, bool addToUndoManager) : Command(parent, addToUndoManager)
{
    setDescription(tr("Macro command"));
}

void MacroCommand::addCommand(Command* command)
{
    Q_ASSERT(command);
    // A child that pushed itself would be undone once alone and again through the macro.
    command->setAddToUndoManager(false);
    command->setParent(this);
    m_children.append(command);
}

bool MacroCommand::hasDirtyCommands() const
{
    for (Command* child : m_children) {
        if (qobject_cast<MakeActiveShowDirtyCommand*>(child) || qobject_cast<MakeAllShowsDirtyCommand*>(child))
            return true;
        // A nested macro derives from neither base, so its own children are searched.
        auto* macro = qobject_cast<MacroCommand*>(child);
        if (macro && macro->hasDirtyCommands())
            return true;
    }
    return false;
}

bool MacroCommand::modifiesDocument() const
{
    for (Command* child : m_children) {
        if (child->modifiesDocument())
            return true;
    }
    return false;
}

bool MacroCommand::execute()
{
    if (m_children.isEmpty())
        return true; // nothing to do, and nothing to push
    if (!executeChildren())
        return false;
    addToUndoManager();
    return true;
}

bool MacroCommand::executeChildren()
{
    // The failing child never enters this list, so it is not undone and must leave nothing changed
    // itself.
    QList<Command*> ran;
    for (Command* child : m_children) {
        if (!child->execute()) {
            setLastError(child->getLastError());
            // Take back what ran, newest first, so children that touch one
            // value leave it as it was before the macro.
            for (int i = ran.size() - 1; i >= 0; --i)
                ran.at(i)->undo();
            return false;
        }
        ran.append(child);
    }
    return true;
}

void MacroCommand::undo()
{
    // Children A, B, C are undone as C, B, A, so each meets the state it left.
    for (int i = m_children.size() - 1; i >= 0; --i)
        m_children.at(i)->undo();
}

void MacroCommand::redo()
{
    for (Command* child : m_children)
        child->redo();
}

void MacroCommand::cleanup()
{
    for (Command* child : m_children)
        child->cleanup();
}
