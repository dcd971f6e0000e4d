#pragma once

#include "undo/effectcommand.h"

// Moves an effect to a start frame and row without checking placement: the
// callers commit gestures whose validity they checked live.
class SetEffectLocationCommand : public EffectCommand
{
    Q_OBJECT
public:
    SetEffectLocationCommand(Effect* effect, qint64 startFrame, int row, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    qint64 m_newStart;
    qint64 m_oldStart = 0;
    int m_newRow;
    int m_oldRow = 0;
};
