#pragma once

#include "undo/makeallshowsdirtycommand.h"

#include <QPointer>

// Gives an effect another palette of the palette library. Refused, with an
// error box, when the palette's colour count does not suit the effect.
class SetPaletteUidCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetPaletteUidCommand(Effect& effect, const QString& paletteUid, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    bool releasesTheme() const;

    QPointer<Effect> m_effect;
    QString m_oldUid;
    QString m_newUid;
    int m_keptTheme = 0;
};
