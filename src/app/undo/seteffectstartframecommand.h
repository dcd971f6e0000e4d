#pragma once

#include "undo/effectcommand.h"

// Moves an effect in time; refused when the show would break the placement rule.
class SetEffectStartFrameCommand : public EffectCommand
{
    Q_OBJECT
public:
    SetEffectStartFrameCommand(Effect* effect, qint64 startFrame, QObject* parent);
    // Off for the children of a whole-show retiming, whose in-between states overlap.
    virtual void setPreventOverlap(bool on) { m_preventOverlap = on; }

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    qint64 m_new;
    qint64 m_old = 0;
    bool m_preventOverlap = true;
};
