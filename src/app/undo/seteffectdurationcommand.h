#pragma once

#include "undo/effectcommand.h"

// Changes how long an effect lasts. A zero duration is always refused; the
// placement check is skipped while the effect is being right-resized.
class SetEffectDurationCommand : public EffectCommand
{
    Q_OBJECT
public:
    SetEffectDurationCommand(Effect* effect, qint64 frames, QObject* parent);
    virtual void setPreventOverlap(bool on) { m_preventOverlap = on; }

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    bool m_rightResizing;
    qint64 m_new;
    qint64 m_old = 0;
    bool m_preventOverlap = true;
};
