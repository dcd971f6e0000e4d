#pragma once

#include "undo/rowcommand.h"

// Takes a row out of the show; it stays in the list of all rows for undo.
class DeleteRowCommand : public RowCommand
{
    Q_OBJECT
public:
    DeleteRowCommand(const QString& showUid, const QString& rowUid, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QString m_rowUid;
};
