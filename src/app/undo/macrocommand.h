#pragma once

#include "command.h"

#include <QList>

// Several commands run, undone and redone as one step.
class MacroCommand : public Command
{
    Q_OBJECT
public:
    MacroCommand(QObject* parent, bool addToUndoManager);

    // Takes the child over: clears its push flag and becomes its parent.
    virtual void addCommand(Command* command);
    int commandCount() const { return m_children.size(); }
    QList<Command*> commandList() const { return m_children; }

    // True when a child (at any depth) is one of the two show-stamping bases.
    bool hasDirtyCommands() const;

    bool execute() override;
    void undo() override;
    void redo() override;
    void cleanup() override;
    bool modifiesDocument() const override;

protected:
    // Runs the children as execute() does (a failing one takes back those
    // that ran), without handing the macro to the undo manager: for macros
    // whose step is whole only once they have done more after the children.
    bool executeChildren();

private:
    QList<Command*> m_children;
};
