#pragma once

#include "effects/effect.h"

#include <QObject>
#include <QString>

class Show;

// One undoable edit. A command carries what it needs to apply a change, take it
// back and apply it again. Makers construct it (nothing changes), then execute
// it directly or inside a MacroCommand; a successful execute() pushes it onto
// the undo manager when its push flag is set.
class Command : public QObject
{
    Q_OBJECT
public:
    Command(QObject* parent, bool addToUndoManager);

    QString description() const { return m_description; }
    void setDescription(const QString& description) { m_description = description; }

    QString getLastError() const { return m_lastError; }
    void setLastError(const QString& error) { m_lastError = error; }

    void setAddToUndoManager(bool add) { m_addToUndoManager = add; }
    bool willAddToUndoManager() const { return m_addToUndoManager; }
    // Hands the command to the undo manager when the push flag is set.
    void addToUndoManager();

    // The live (not deleted) show with that uid; null with the last error set.
    Show* getShowByUid(const QString& showUid);
    // The show's effect with that uid (deleted ones too); null with the last
    // error set when the show or the effect is missing.
    Effect* getEffectByUid(const QString& showUid, const QString& effectUid);
    // Scrolls the show's timeline to the part of the effect and its row.
    void ensureEffectPartVisible(const QString& showUid, const Effect& effect, Effect::Part part);

    virtual bool execute() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // Called once before the undo manager deletes this command from its redo
    // stack: commands that added objects destroy them here.
    virtual void cleanup() {}

    // Whether running this command changes what the project file stores, and so
    // moves the project's change counter. Edits of selection or view answer false.
    virtual bool modifiesDocument() const { return false; }

private:
    QString m_description;
    QString m_lastError;
    bool m_addToUndoManager;
};
