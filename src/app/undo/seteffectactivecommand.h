#pragma once

#include "undo/command.h"

// Selects or deselects an effect; a view edit that changes no stored data.
class SetEffectActiveCommand : public Command
{
    Q_OBJECT
public:
    SetEffectActiveCommand(Effect* effect, bool active, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QString m_effectUid;
    QString m_showUid;
    bool m_new;
    bool m_old = false;
};
