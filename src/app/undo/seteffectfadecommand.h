#pragma once

#include "undo/makeactiveshowdirtycommand.h"

#include <QPointer>
#include <QString>

// Sets an effect's fade lengths and colours ("Set Effect Fade"). A fade colour
// changed by hand, outside a theme command, releases the effect's theme.
class SetEffectFadeCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    SetEffectFadeCommand(Effect* effect, qint64 fadeIn, qint64 fadeOut, const QString& fadeInColor,
                         const QString& fadeOutColor, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    struct Fade
    {
        qint64 in = 0;
        qint64 out = 0;
        QString inColor;
        QString outColor;
    };
    void apply(const Fade& fade);
    bool releasesTheme() const;

    QPointer<Effect> m_effect;
    Fade m_old;
    Fade m_new;
    int m_keptTheme = 0;
};
