#pragma once

#include "undo/effectcommand.h"

// Moves an effect to another row of its show.
class SetEffectRowCommand : public EffectCommand
{
    Q_OBJECT
public:
    SetEffectRowCommand(Effect* effect, qint64 row, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    int m_new;
    int m_old = 0;
};
