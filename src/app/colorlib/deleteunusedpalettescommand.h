#pragma once

#include "undo/makeallshowsdirtycommand.h"

#include <QStringList>

// Marks every palette that no effect uses deleted, remembering which, so that
// undo brings back exactly those. Counts as a change of the project but
// stamps no show.
class DeleteUnusedPalettesCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    explicit DeleteUnusedPalettesCommand(QObject* parent);
    bool execute() override;
    void undo() override;
    void redo() override;
    QStringList deletedPalettes() const { return m_deleted; }

private:
    QStringList m_deleted;
};
