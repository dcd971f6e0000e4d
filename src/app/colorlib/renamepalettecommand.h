#pragma once

#include "undo/command.h"

// Asks for a palette's new name and gives it; an unchanged or cancelled answer
// fails and leaves no undo entry.
class RenamePaletteCommand : public Command
{
    Q_OBJECT
public:
    RenamePaletteCommand(QObject* parent, const QString& uid);
    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    QString m_uid;
    QString m_newName;
    QString m_oldName;
};
