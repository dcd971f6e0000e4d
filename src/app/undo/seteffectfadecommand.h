#pragma once

#include "undo/effectcommand.h"

// Sets both fades of an effect with their colours. Changing a fade colour by
// hand releases a white-wash effect from its theme.
class SetEffectFadeCommand : public EffectCommand
{
    Q_OBJECT
public:
    SetEffectFadeCommand(Effect* effect, qint64 fadeIn, qint64 fadeOut, const QString& fadeInColor,
                         const QString& fadeOutColor, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    bool releasesTheme() const;
    void apply(Effect* effect, qint64 in, qint64 out, const QString& inColor, const QString& outColor);

    qint64 m_oldIn = 0, m_newIn;
    qint64 m_oldOut = 0, m_newOut;
    QString m_oldInColor, m_newInColor;
    QString m_oldOutColor, m_newOutColor;
    int m_keptTheme = 0;
    int m_part = 0;
};
