#pragma once

#include "undo/command.h"

// Makes a show the active one; a view edit that changes no stored data.
class SetShowActiveCommand : public Command
{
    Q_OBJECT
public:
    SetShowActiveCommand(const QString& showUid, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QString m_showUid;
    QString m_previousUid;
};
