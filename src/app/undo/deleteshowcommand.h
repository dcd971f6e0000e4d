#pragma once

#include "undo/makeallshowsdirtycommand.h"

// Flags a show deleted; the last live show cannot be deleted.
class DeleteShowCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    DeleteShowCommand(const QString& showUid, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QString m_showUid;
};
