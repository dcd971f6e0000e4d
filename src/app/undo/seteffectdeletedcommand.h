#pragma once

#include "undo/makeactiveshowdirtycommand.h"

#include <QPointer>

// Flags an effect deleted or back. It holds the effect itself: a flagged
// effect stays in its row until the command that removed it is dropped.
class SetEffectDeletedCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    SetEffectDeletedCommand(Effect* effect, bool deleted, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Effect> m_effect;
    bool m_new;
    bool m_old = false;
};
