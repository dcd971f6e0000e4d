/*
 * Declares a rename that stores the show's uid and both names, the old one being filled in only by
 * execute.
 */
#pragma once

#include "undo/makeactiveshowdirtycommand.h"

// Renames a show through its naming rule.
class RenameShowCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    RenameShowCommand(const QString& showUid, const QString& name, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QString m_showUid;
    QString m_newName;
    QString m_oldName;
};
