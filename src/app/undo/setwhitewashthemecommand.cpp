/*
 * Applies a theme in two ways: theme number and palette are written straight to the effect, while
 * the fade colors go through a child command run by the macro. Undo and redo therefore handle the
 * direct writes first and then call the macro for the rest.
 */
#include "undo/setwhitewashthemecommand.h"

#include "colorlib/palettelibrary.h"
#include "effects/whitewasheffect.h"
#include "undo/seteffectfadecommand.h"

SetWhiteWashThemeCommand::SetWhiteWashThemeCommand(WhiteWashEffect* effect, int theme, QObject* parent)
    : SetEffectThemeCommand(parent), m_effect(effect), m_theme(theme)
{
    setDescription(tr("Set White Wash Theme"));
}

bool SetWhiteWashThemeCommand::execute()
{
    if (!m_effect) {
        setLastError(tr("The effect no longer exists"));
        return false;
    }
    m_oldTheme = m_effect->getTheme();
    m_oldPaletteUid = m_effect->getPalette();
    m_effect->setTheme(m_theme);
    const WhiteWashEffect::ThemeAttributes theme = WhiteWashEffect::getThemeAttributes(m_theme);
    // The uid is kept so that redo writes this same palette without calling fromEdit again.
    m_newPaletteUid = PaletteLibrary::Instance()->fromEdit(theme.palette).toString();
    m_effect->setPaletteNotThroughPropertySetter(m_newPaletteUid);
    // An empty theme color means the effect keeps its own; fadeIn and fadeOut are passed on as
    // they stand.
    const QString in = theme.fadeInColor.isEmpty() ? m_effect->fadeInColor() : theme.fadeInColor;
    const QString out = theme.fadeOutColor.isEmpty() ? m_effect->fadeOutColor() : theme.fadeOutColor;
    addCommand(new SetEffectFadeCommand(m_effect, m_effect->fadeIn(), m_effect->fadeOut(), in, out, this));
    // The macro does not know of the direct writes, so a failure has to take them back here.
    if (!MacroCommand::execute()) {
        m_effect->setPaletteNotThroughPropertySetter(m_oldPaletteUid);
        m_effect->setTheme(m_oldTheme);
        return false;
    }
    return true;
}

void SetWhiteWashThemeCommand::undo()
{
    if (m_effect) {
        m_effect->setPaletteNotThroughPropertySetter(m_oldPaletteUid);
        m_effect->setTheme(m_oldTheme);
    }
    MacroCommand::undo();
}

void SetWhiteWashThemeCommand::redo()
{
    if (m_effect) {
        m_effect->setPaletteNotThroughPropertySetter(m_newPaletteUid);
        m_effect->setTheme(m_theme);
    }
    MacroCommand::redo();
}
