/*
 * Sets the fade lengths and fade colours of an effect as one undo step. Execute writes the values
 * one at a time to work out which part of the effect to scroll to, while undo and redo write all
 * four through apply and reuse that part. A colour change made outside a theme command also sets
 * the theme to -1, with the former theme kept for undo.
 */
#include "undo/seteffectfadecommand.h"

#include "effects/effect.h"

SetEffectFadeCommand::SetEffectFadeCommand(Effect* effect, qint64 fadeIn, qint64 fadeOut,
                                           const QString& fadeInColor, const QString& fadeOutColor, QObject* parent)
    : EffectCommand(effect, parent),
      m_newIn(fadeIn),
      m_newOut(fadeOut),
      m_newInColor(fadeInColor),
      m_newOutColor(fadeOutColor)
{
    setDescription(tr("Set Effect Fade"));
}

// Meaningful only after execute has stored the old colours, which it compares with the new ones.
// The inherits test matches by class name and covers subclasses, so a fade command parented to any
// kind of SetEffectThemeCommand leaves the theme alone.
bool SetEffectFadeCommand::releasesTheme() const
{
    const bool colorChanged = m_oldInColor != m_newInColor || m_oldOutColor != m_newOutColor;
    return colorChanged && !(parent() && parent()->inherits("SetEffectThemeCommand"));
}

void SetEffectFadeCommand::apply(Effect* effect, qint64 in, qint64 out, const QString& inColor,
                                 const QString& outColor)
{
    effect->setFadeIn(in);
    effect->setFadeOut(out);
    effect->setFadeInColor(inColor);
    effect->setFadeOutColor(outColor);
}

bool SetEffectFadeCommand::execute()
{
    Effect* e = effect();
    if (!e)
        return false;
    // Later differences overwrite earlier ones: if both the fade-in length and the fade-out colour
    // change, the view goes to FadeOutStart. With no difference it stays at WholeEffect.
    m_part = Effect::WholeEffect;
    m_oldIn = e->fadeIn();
    e->setFadeIn(m_newIn);
    if (m_oldIn != m_newIn)
        m_part = Effect::FadeInEnd;
    m_oldOut = e->fadeOut();
    e->setFadeOut(m_newOut);
    if (m_oldOut != m_newOut)
        m_part = Effect::FadeOutStart;
    m_oldInColor = e->fadeInColor();
    e->setFadeInColor(m_newInColor);
    if (m_oldInColor != m_newInColor)
        m_part = Effect::FadeInEnd;
    m_oldOutColor = e->fadeOutColor();
    e->setFadeOutColor(m_newOutColor);
    if (m_oldOutColor != m_newOutColor)
        m_part = Effect::FadeOutStart;
    scrollTo(*e, m_part);
    setDescription(tr("Set Effect Fade"));
    addToUndoManager();
    if (releasesTheme()) {
        m_keptTheme = e->getTheme();
        e->setTheme(-1);
    }
    return MakeActiveShowDirtyCommand::execute();
}

void SetEffectFadeCommand::undo()
{
    Effect* e = effect();
    if (!e)
        return;
    apply(e, m_oldIn, m_oldOut, m_oldInColor, m_oldOutColor);
    scrollTo(*e, m_part);
    // Compares the stored colours, not the effect's present ones, so the answer is the same as in
    // execute.
    if (releasesTheme())
        e->setTheme(m_keptTheme);
    MakeActiveShowDirtyCommand::undo();
}

void SetEffectFadeCommand::redo()
{
    Effect* e = effect();
    if (!e)
        return;
    apply(e, m_newIn, m_newOut, m_newInColor, m_newOutColor);
    scrollTo(*e, m_part);
    if (releasesTheme())
        e->setTheme(-1);
    MakeActiveShowDirtyCommand::redo();
}
