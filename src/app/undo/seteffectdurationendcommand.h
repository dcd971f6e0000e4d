#pragma once

#include "undo/effectcommand.h"

// Moves the end of an effect (the frame after its last one).
class SetEffectDurationEndCommand : public EffectCommand
{
    Q_OBJECT
public:
    SetEffectDurationEndCommand(Effect* effect, qint64 end, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    bool m_rightResizing;
    qint64 m_new;
    qint64 m_old = 0;
};
