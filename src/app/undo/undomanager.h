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
    // Counts every push: tells a caller whether a step was recorded meanwhile.
    quint64 pushCount() const { return m_pushCount; }
    // Makes commands that already ran before the last step, and that only
    // it needs, part of that step: undone after it, redone before it. The
    // manager takes them over. False, with nothing taken, when there is no
    // step.
    bool joinToLastStep(const QList<Command*>& ranBefore);

public slots:
    void undo();
    void redo();
    // Deletes every command without cleanup() and resets the change counter.
    void clear();

private:
    explicit UndoManager(QObject* parent = nullptr);

    QAction* m_undoAction;
    QAction* m_redoAction;
    QList<Command*> m_undoStack;
    QList<Command*> m_redoStack; // top is last
    Project* m_project;
    bool m_enabled = true;
    quint64 m_pushCount = 0;
};
