/*
 * Writes one named Qt property of an effect and records what else changed with it. Execute takes
 * one of two paths: the theme property is handed to a child command built by the effect, while
 * other properties are checked, written and compared through snapshots of the remaining stored
 * properties. Undo and redo follow the same split by testing m_themeCommand. The effect is looked
 * up by uid on the property path, and successful runs end in MakeActiveShowDirtyCommand.
 */
#include "undo/seteffectpropertycommand.h"

#include "effects/effect.h"

#include <QMetaProperty>

namespace {
// The stored, writable properties of an effect other than the named one.
QList<QPair<QByteArray, QVariant>> otherStoredValues(const QObject& effect, const QByteArray& except)
{
    // Values are listed in meta-object order, so two calls for the same effect line up index by
    // index, which the pairwise comparison in execute relies on. Dynamic properties are not part
    // of the meta-object and do not appear.
    QList<QPair<QByteArray, QVariant>> values;
    const QMetaObject* meta = effect.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isStored() || !property.isWritable() || except == property.name())
            continue;
        values.append({QByteArray(property.name()), property.read(&effect)});
    }
    return values;
}
} // namespace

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

// Asked by undo and redo after the value is written, so their theme writes reach only
// WhiteWashEffect and its subclasses.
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
    // Branches off before acceptsPropertyValue and the snapshots, so neither applies to a theme;
    // executeThemeCommand has its own checks.
    if (m_propertyName == QLatin1String("theme"))
        return executeThemeCommand(effect);
    if (!effect->acceptsPropertyValue(m_propertyName, m_newValue)) {
        setLastError(tr("%1 refused the value of %2")
                         .arg(effect->effectTypeName(), effect->displayNameForProperty(m_propertyName)));
        return false;
    }
    if (releasesTheme()) {
        m_keptTheme = effect->getTheme();
        effect->setTheme(-1);
    }
    // Taken after the theme was released, so that setTheme call does not show up as a side change;
    // m_keptTheme covers it.
    const QList<QPair<QByteArray, QVariant>> before = otherStoredValues(*effect, name);
    effect->setProperty(name.constData(), m_newValue);
    const QList<QPair<QByteArray, QVariant>> after = otherStoredValues(*effect, name);
    m_sideChanges.clear();
    for (int i = 0; i < before.size() && i < after.size(); ++i) {
        // If the writer moves another stored property from 50 to 80 while a third stays at 10,
        // only the first is kept, with 50 as before and 80 as after.
        if (before.at(i).second != after.at(i).second)
            m_sideChanges.append({before.at(i).first, before.at(i).second, after.at(i).second});
    }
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
    // Without this the child could record a step besides the one added below.
    m_themeCommand->setAddToUndoManager(false);
    if (!m_themeCommand->execute()) {
        setLastError(m_themeCommand->getLastError());
        // The pointer must be cleared along with the failed child, since undo and redo take a
        // non-null m_themeCommand as the sign that the theme path was used.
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
    write(effect, m_oldValue, false);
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
    write(effect, m_newValue, true);
    if (restoresTheme(effect))
        effect->setTheme(-1);
    MakeActiveShowDirtyCommand::redo();
}

void SetEffectPropertyCommand::write(Effect* effect, const QVariant& value, bool after)
{
    // The main value goes first because its writer may change the side properties again; the
    // recorded values written afterwards then have the last word.
    effect->setProperty(m_propertyName.toLatin1().constData(), value);
    for (const SideChange& change : m_sideChanges)
        effect->setProperty(change.name.constData(), after ? change.after : change.before);
}
