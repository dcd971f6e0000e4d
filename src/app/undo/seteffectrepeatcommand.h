#pragma once

#include "undo/effectcommand.h"

// Changes how often an effect repeats within its span.
class SetEffectRepeatCommand : public EffectCommand
{
    Q_OBJECT
public:
    SetEffectRepeatCommand(Effect* effect, int count, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    int m_old = 1;
    int m_new;
};
