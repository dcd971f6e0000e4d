#pragma once

#include "undo/makeactiveshowdirtycommand.h"

// Flags one effect deleted; it stays in its row for undo.
class DeleteEffectCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    DeleteEffectCommand(const QString& showUid, const QString& effectUid, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QString m_effectUid;
    QString m_showUid;
};
