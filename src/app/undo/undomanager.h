#pragma once

#include <QList>
#include <QObject>

class Command;
class Project;
class QAction;
class QWidget;

// The one undo history of the application, with its Undo and Redo actions.
// It also drives the project's change counter: commands that modify the
// document move it by +1 on push and redo and -1 on undo; a push that throws
// undone steps away tells the project, whose saved state may go with them.
class UndoManager : public QObject
{
    Q_OBJECT
public:
    static UndoManager* Instance();

    // Every caller receives the manager's one action.
    QAction* createUndoAction(QWidget* parent) const;
    QAction* createRedoAction(QWidget* parent) const;

    // Called by Command::addToUndoManager() after a successful execute().
    void push(Command* command);
    // While disabled (during a marquee drag) undo() and redo() do nothing.
    void enable(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void updateActions();

    int undoCount() const { return m_undoStack.size(); }
    int redoCount() const { return m_redoStack.size(); }
    const Command* lastCommand() const { return m_undoStack.isEmpty() ? nullptr : m_undoStack.last(); }

    // One user action that records its step at the end, after things it
    // needs were made on the way: the copy of a colour it takes, the palette
    // of the colours it chooses. Actions nest; the outermost one settles.
    void beginEdit();
    void endEdit();
    // Inside an action, takes over a command that already ran and that only
    // the action's step needs. When the action ends, the commands join the
    // step recorded after them (undone after it, redone before it), or, when
    // none was (a refused or empty edit), are undone and dropped. False,
    // taking nothing, outside an action.
    bool keepForStep(Command* ranBefore);

    // Holds one action open while it lives.
    class Edit
    {
    public:
        Edit() { UndoManager::Instance()->beginEdit(); }
        ~Edit() { UndoManager::Instance()->endEdit(); }
        Edit(const Edit&) = delete;
        Edit& operator=(const Edit&) = delete;
    };

public slots:
    void undo();
    void redo();
    // Deletes every command without cleanup() and resets the change counter.
    void clear();

private:
    explicit UndoManager(QObject* parent = nullptr);
    // Makes the commands part of the last step; false, taking nothing, when
    // there is none.
    bool joinToLastStep(const QList<Command*>& ranBefore);

    QAction* m_undoAction;
    QAction* m_redoAction;
    QList<Command*> m_undoStack;
    QList<Command*> m_redoStack; // top is last
    Project* m_project;
    bool m_enabled = true;
    // Counts every push: tells an action whether its step was recorded.
    quint64 m_pushCount = 0;
    int m_editDepth = 0;
    QList<Command*> m_kept;
    quint64 m_pushesAtLastKept = 0;
};
