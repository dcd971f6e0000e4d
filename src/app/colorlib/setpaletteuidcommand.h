#pragma once

#include "undo/makeactiveshowdirtycommand.h"

#include <QPointer>
#include <QString>

// Points an effect at another palette ("Set Palette"), refusing one whose
// colour count the effect cannot use.
class SetPaletteUidCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    SetPaletteUidCommand(Effect& effect, const QString& paletteUid, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Effect> m_effect;
    QString m_oldUid;
    QString m_newUid;
};
