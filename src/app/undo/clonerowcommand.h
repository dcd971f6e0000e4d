#pragma once

#include "undo/rowcommand.h"

// Adds an empty row for a group directly below a row; undo takes it out.
class CloneRowCommand : public RowCommand
{
    Q_OBJECT
public:
    CloneRowCommand(const QString& showUid, const QString& groupUid, int row, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;
    QString rowUid() const { return m_rowUid; }

private:
    QString m_groupUid;
    int m_row;
    QString m_rowUid;
};
