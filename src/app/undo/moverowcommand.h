/*
 * Keeps a row's uid and its numbers before and after, so undo and redo can place it again.
 */
#pragma once

#include "undo/rowcommand.h"

// Moves a row to another row number.
class MoveRowCommand : public RowCommand
{
    Q_OBJECT
public:
    MoveRowCommand(const QString& showUid, const QString& rowUid, int before, int after, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QString m_rowUid;
    int m_before;
    int m_after;
};
