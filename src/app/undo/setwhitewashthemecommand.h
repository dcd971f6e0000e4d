#pragma once

#include "undo/seteffectthemecommand.h"

#include <QPointer>
#include <QString>

class WhiteWashEffect;

// Chooses a white wash theme: its palette and fade colours as one step
// ("Set White Wash Theme").
class SetWhiteWashThemeCommand : public SetEffectThemeCommand
{
    Q_OBJECT
public:
    SetWhiteWashThemeCommand(WhiteWashEffect* effect, int theme, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<WhiteWashEffect> m_effect;
    int m_theme;
    int m_oldTheme = 0;
    QString m_oldPaletteUid;
    QString m_newPaletteUid;
};
