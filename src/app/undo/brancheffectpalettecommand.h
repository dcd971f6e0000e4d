#pragma once

#include "undo/command.h"

#include <QPointer>
#include <QString>

// Gives an effect its own copy of the palette it shares, so that editing it
// leaves the other users alone. Live palette editing runs it directly and
// undoes it on cancel; it is never recorded as a step of its own.
class BranchEffectPaletteCommand : public Command
{
    Q_OBJECT
public:
    BranchEffectPaletteCommand(Effect& effect, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

    QString newPaletteUid() const { return m_newUid; }

private:
    QPointer<Effect> m_effect;
    QString m_oldUid;
    QString m_newUid;
};
