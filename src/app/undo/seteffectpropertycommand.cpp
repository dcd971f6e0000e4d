#include "undo/seteffectpropertycommand.h"

#include "effects/effect.h"

SetEffectPropertyCommand::SetEffectPropertyCommand(Effect* effect, const QVariant& value,
                                                   const QString& propertyName, QObject* parent)
    : MakeActiveShowDirtyCommand(parent),
      m_effectUid(effect->uid()),
      m_showUid(effect->showUid()),
      m_newValue(value),
      m_propertyName(propertyName)
{
    setDescription(tr("Set Effect Property: %1").arg(effect->displayNameForProperty(propertyName)));
}

bool SetEffectPropertyCommand::releasesTheme() const
{
    // A theme command sets the palette itself and keeps the theme.
    return m_propertyName == QLatin1String("palette")
           && !(parent() && parent()->inherits("SetEffectThemeCommand"));
}

bool SetEffectPropertyCommand::restoresTheme(Effect* effect) const
{
    return releasesTheme() && effect->inherits("WhiteWashEffect");
}

bool SetEffectPropertyCommand::execute()
{
    Effect* effect = getEffectByUid(m_showUid, m_effectUid);
    if (!effect)
        return false;
    const QByteArray name = m_propertyName.toLatin1();
    m_oldValue = effect->property(name.constData());
    if (m_propertyName == QLatin1String("theme"))
        return executeThemeCommand(effect);
    if (releasesTheme()) {
        m_keptTheme = effect->getTheme();
        effect->setTheme(-1);
    }
    effect->setProperty(name.constData(), m_newValue);
    setDescription(tr("Set Effect Property: %1").arg(effect->displayNameForProperty(m_propertyName)));
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

bool SetEffectPropertyCommand::executeThemeCommand(Effect* effect)
{
    const int theme = m_newValue.toInt();
    // "Modified" is a state, not a theme one can choose.
    if (theme < 0) {
        setLastError(tr("There is no theme %1").arg(theme));
        return false;
    }
    m_themeCommand = effect->createSetEffectThemeCommand(this, theme);
    if (!m_themeCommand) {
        setLastError(tr("%1 has no themes").arg(effect->effectTypeName()));
        return false;
    }
    m_themeCommand->setAddToUndoManager(false);
    if (!m_themeCommand->execute()) {
        setLastError(m_themeCommand->getLastError());
        delete m_themeCommand;
        m_themeCommand = nullptr;
        return false;
    }
    setDescription(tr("Set Effect Property: %1").arg(effect->displayNameForProperty(m_propertyName)));
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void SetEffectPropertyCommand::undo()
{
    if (m_themeCommand) {
        m_themeCommand->undo();
        MakeActiveShowDirtyCommand::undo();
        return;
    }
    Effect* effect = getEffectByUid(m_showUid, m_effectUid);
    if (!effect)
        return;
    effect->setProperty(m_propertyName.toLatin1().constData(), m_oldValue);
    if (restoresTheme(effect))
        effect->setTheme(m_keptTheme);
    MakeActiveShowDirtyCommand::undo();
}

void SetEffectPropertyCommand::redo()
{
    if (m_themeCommand) {
        m_themeCommand->redo();
        MakeActiveShowDirtyCommand::redo();
        return;
    }
    Effect* effect = getEffectByUid(m_showUid, m_effectUid);
    if (!effect)
        return;
    effect->setProperty(m_propertyName.toLatin1().constData(), m_newValue);
    if (restoresTheme(effect))
        effect->setTheme(-1);
    MakeActiveShowDirtyCommand::redo();
}
