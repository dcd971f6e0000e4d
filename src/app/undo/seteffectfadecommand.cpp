#include "undo/seteffectfadecommand.h"

SetEffectFadeCommand::SetEffectFadeCommand(Effect* effect, qint64 fadeIn, qint64 fadeOut,
                                           const QString& fadeInColor, const QString& fadeOutColor, QObject* parent)
    : MakeActiveShowDirtyCommand(parent), m_effect(effect), m_new{fadeIn, fadeOut, fadeInColor, fadeOutColor}
{
    setDescription(tr("Set Effect Fade"));
}

void SetEffectFadeCommand::apply(const Fade& fade)
{
    m_effect->setFadeIn(fade.in);
    m_effect->setFadeOut(fade.out);
    m_effect->setFadeInColor(fade.inColor);
    m_effect->setFadeOutColor(fade.outColor);
}

bool SetEffectFadeCommand::releasesTheme() const
{
    const bool insideTheme = parent() && parent()->inherits("SetEffectThemeCommand");
    return !insideTheme && (m_old.inColor != m_new.inColor || m_old.outColor != m_new.outColor);
}

bool SetEffectFadeCommand::execute()
{
    if (!m_effect) {
        setLastError(tr("The effect no longer exists"));
        return false;
    }
    m_old = Fade{m_effect->fadeIn(), m_effect->fadeOut(), m_effect->fadeInColor(), m_effect->fadeOutColor()};
    apply(m_new);
    if (releasesTheme()) {
        m_keptTheme = m_effect->getTheme();
        m_effect->setTheme(-1);
    }
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void SetEffectFadeCommand::undo()
{
    if (m_effect) {
        apply(m_old);
        if (releasesTheme())
            m_effect->setTheme(m_keptTheme);
    }
    MakeActiveShowDirtyCommand::undo();
}

void SetEffectFadeCommand::redo()
{
    if (m_effect) {
        apply(m_new);
        if (releasesTheme())
            m_effect->setTheme(-1);
    }
    MakeActiveShowDirtyCommand::redo();
}
