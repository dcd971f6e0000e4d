#pragma once

#include "command.h"

// Base of the commands that change the active show: they count as unsaved
// changes and stamp the active show's modification time. Subclasses call the
// base operation at the end of their own.
class MakeActiveShowDirtyCommand : public Command
{
    Q_OBJECT
public:
    explicit MakeActiveShowDirtyCommand(QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    quint32 m_savedModificationTime = 0;
};
