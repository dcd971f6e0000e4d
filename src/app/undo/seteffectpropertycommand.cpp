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
    if (releasesTheme()) {
        m_keptTheme = effect->getTheme();
        effect->setTheme(-1);
    }
    effect->setProperty(name.constData(), m_newValue);
    setDescription(tr("Set Effect Property: %1").arg(effect->displayNameForProperty(m_propertyName)));
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void SetEffectPropertyCommand::undo()
{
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
    Effect* effect = getEffectByUid(m_showUid, m_effectUid);
    if (!effect)
        return;
    effect->setProperty(m_propertyName.toLatin1().constData(), m_newValue);
    if (restoresTheme(effect))
        effect->setTheme(-1);
    MakeActiveShowDirtyCommand::redo();
}
