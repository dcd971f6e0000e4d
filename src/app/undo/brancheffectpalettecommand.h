#pragma once

#include "undo/makeactiveshowdirtycommand.h"

#include <QPointer>

// Gives an effect a copy of its palette of its own, before the user edits
// on the map a palette that other effects share.
class BranchEffectPaletteCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    BranchEffectPaletteCommand(Effect& effect, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;
    QString newPaletteUid() const { return m_newUid; }

private:
    QPointer<Effect> m_effect;
    QString m_oldUid;
    QString m_newUid;
};
