#pragma once

#include "undo/rowcommand.h"

// Adds an empty row for a group above all rows; undo takes it out.
class PrependRowCommand : public RowCommand
{
    Q_OBJECT
public:
    PrependRowCommand(const QString& showUid, const QString& groupUid, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;
    QString rowUid() const { return m_rowUid; }

private:
    QString m_groupUid;
    QString m_rowUid;
};
