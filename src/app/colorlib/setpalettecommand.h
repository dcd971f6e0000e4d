#pragma once

#include "undo/makeallshowsdirtycommand.h"

#include <QPointer>
#include <QStringList>

// Replaces a palette's colours ("Modify Palette"). Made by an effect for its
// own palette, a real change also releases the effect from its theme.
class SetPaletteCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetPaletteCommand(const QString& uid, const QStringList& colors, QObject* parent);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    // The effect that made the command, when the colours really change.
    Effect* themedEffect() const;

    // The maker, kept apart from the parent, which the undo manager takes over.
    QPointer<Effect> m_effect;
    QString m_uid;
    QStringList m_oldColors;
    QStringList m_newColors;
    int m_replacedTheme = 0;
};
