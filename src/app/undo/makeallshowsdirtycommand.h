#pragma once

#include "command.h"

#include <QList>

// Base of the commands that change every show (groups, fixtures, colours):
// they count as unsaved changes and stamp every show's modification time.
class MakeAllShowsDirtyCommand : public Command
{
    Q_OBJECT
public:
    explicit MakeAllShowsDirtyCommand(QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    QList<quint32> m_savedModificationTimes;
};
