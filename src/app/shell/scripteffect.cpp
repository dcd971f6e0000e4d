/*
 * Wraps one effect for scripts, passing on its signals and guarding access to it. A getter first
 * asks usable(), which reports an effect that has left the project, and then falls back to a
 * neutral value such as 0 or an empty string. A setter validates its value, builds a command, in
 * most cases through the effect itself, and hands it to ScriptObjects::run. The fade deltas are
 * the exception: they go straight to the effect. The effect is held through a QPointer, so it may
 * vanish while the wrapper lives on.
 */
#include "scripteffect.h"

#include "scriptobjects.h"

#include "effects/effect.h"
#include "selection/effectselection.h"
#include "selection/widgetfactory.h"
#include "shows/show.h"
#include "undo/seteffectactivecommand.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QColor>

ScriptEffect::ScriptEffect(Effect* effect, ScriptObjects& objects)
    : QObject(&objects), m_effect(effect), m_objects(objects)
{
    connect(effect, &Effect::needsRepaint, this, &ScriptEffect::needsRepaint);
    connect(effect, &Effect::gotPaintMapActiveEffect, this, &ScriptEffect::gotPaintMapActiveEffect);
    connect(effect, &Effect::activationChanged, this, &ScriptEffect::activationChanged);
    connect(effect, qOverload<>(&Effect::propertiesChanged), this, qOverload<>(&ScriptEffect::propertiesChanged));
    // propertiesChanged is overloaded on both sides, so qOverload names the version to connect.
    // The lambda leaves the choice of the two-argument signal to the arguments of the emit.
    connect(effect, qOverload<const QStringList&, const QList<QVariant>&>(&Effect::propertiesChanged), this,
            [this](const QStringList& names, const QList<QVariant>& values) { emit propertiesChanged(names, values); });
    connect(effect, &Effect::doubleCheckSelection, this, &ScriptEffect::doubleCheckSelection);
    connect(effect, &Effect::reloadFavoriteColors, this, &ScriptEffect::reloadFavoriteColors);
}

Effect* ScriptEffect::effect() const
{
    return m_effect;
}

bool ScriptEffect::present() const
{
    // The QPointer turns null once the effect is destroyed, so a null can arrive here, and the
    // callers count on the answer being false for it. An effect that still exists but is outside
    // the project must fail too.
    return ScriptObjects::inProject(m_effect.data());
}

bool ScriptEffect::usable() const
{
    if (present())
        return true;
    ScriptObjects::gone(tr("The effect no longer exists."));
    return false;
}

bool ScriptEffect::checked(bool accepted, const QString& property, const QString& why) const
{
    // Presence comes before the verdict on the value: a script that sets a bad value on a vanished
    // effect hears that the effect is gone, not that the value is wrong. A true result therefore
    // also tells the setter that m_effect may be dereferenced.
    if (!usable())
        return false;
    if (!accepted)
        ScriptObjects::refuse(tr("The effect cannot take this %1: %2").arg(property, why));
    return accepted;
}

bool ScriptEffect::framesChecked(qint64 frames, const QString& property) const
{
    QString why;
    // The factory writes its reason into why while the arguments are being evaluated. Since
    // checked() takes why by reference, it reads the finished text whatever order the compiler
    // evaluates the arguments in.
    return checked(EffectTimeWidgetFactory().accepts(frames, {}, {}, &why), property, why);
}

bool ScriptEffect::colorChecked(const QString& color, const QString& property) const
{
    // The table's picker gives a colour or a library colour's uid.
    const bool known = QColor::isValidColorName(color) || ZqColorLibrary::Instance()->containsUid(color);
    return checked(known, property, tr("\"%1\" names no colour.").arg(color));
}

QString ScriptEffect::uid() const { return usable() ? m_effect->uid() : QString(); }
QString ScriptEffect::showUid() const { return usable() ? m_effect->showUid() : QString(); }
QString ScriptEffect::effectTypeName() const { return usable() ? m_effect->effectTypeName() : QString(); }
bool ScriptEffect::active() const { return usable() && m_effect->active(); }

void ScriptEffect::setActive(bool active)
{
    // Both values of a bool are acceptable, so presence is the whole check.
    if (usable())
        m_objects.run(new SetEffectActiveCommand(m_effect, active, &m_objects), QString());
}

qint64 ScriptEffect::getFadeDelta() const { return usable() ? m_effect->getFadeDelta() : 0; }

void ScriptEffect::setFadeInDelta(qint64 frames)
{
    // A delta is passed on without a range check and without a command, so this call puts nothing
    // through ScriptObjects::run. The fade itself is changed by setFadeIn.
    if (usable())
        m_effect->setFadeInDelta(frames);
}

void ScriptEffect::setFadeOutDelta(qint64 frames)
{
    if (usable())
        m_effect->setFadeOutDelta(frames);
}

qint64 ScriptEffect::startFrame() const { return usable() ? m_effect->startFrame() : 0; }

void ScriptEffect::setStartFrame(qint64 frame)
{
    // The check has to stay ahead of the command: it is what proves m_effect non-null before
    // createSetEffectStartFrameCommand is called on it. The other setters that build their command
    // through the effect rely on the same order.
    if (framesChecked(frame, tr("start")))
        m_objects.run(m_effect->createSetEffectStartFrameCommand(&m_objects, frame), QString());
}

qint64 ScriptEffect::endFrame() const { return usable() ? m_effect->endFrame() : 0; }
qint64 ScriptEffect::durationEnd() const { return usable() ? m_effect->durationEnd() : 0; }

void ScriptEffect::setDurationEnd(qint64 frame)
{
    if (framesChecked(frame, tr("end")))
        m_objects.run(m_effect->createSetEffectDurationEndCommand(&m_objects, frame), QString());
}

qint64 ScriptEffect::duration() const { return usable() ? m_effect->duration() : 0; }
qint64 ScriptEffect::currentDuration() const { return usable() ? m_effect->currentDuration() : 0; }

void ScriptEffect::setDuration(qint64 frames)
{
    if (framesChecked(frames, tr("duration")))
        m_objects.run(m_effect->createSetEffectDurationCommand(&m_objects, frames), QString());
}

int ScriptEffect::effectRepeat() const { return usable() ? m_effect->effectRepeat() : 0; }

void ScriptEffect::setEffectRepeat(int repeat)
{
    QString why;
    if (checked(PositiveIntegerWidgetFactory().accepts(repeat, {}, {}, &why), tr("repeat count"), why))
        m_objects.run(m_effect->createSetEffectRepeatCommand(&m_objects, repeat), QString());
}

qint64 ScriptEffect::fadeIn() const { return usable() ? m_effect->fadeIn() : 0; }

void ScriptEffect::setFadeIn(qint64 frames)
{
    if (framesChecked(frames, tr("fade in")))
        m_objects.run(m_effect->createSetEffectFadeInCommand(&m_objects, frames), QString());
}

QString ScriptEffect::fadeInColor() const { return usable() ? m_effect->fadeInColor() : QString(); }

void ScriptEffect::setFadeInColor(const QString& color)
{
    if (colorChecked(color, tr("fade in colour")))
        m_objects.run(m_effect->createSetEffectFadeInColorCommand(&m_objects, color), QString());
}

qint64 ScriptEffect::fadeOut() const { return usable() ? m_effect->fadeOut() : 0; }

void ScriptEffect::setFadeOut(qint64 frames)
{
    if (framesChecked(frames, tr("fade out")))
        m_objects.run(m_effect->createSetEffectFadeOutCommand(&m_objects, frames), QString());
}

QString ScriptEffect::fadeOutColor() const { return usable() ? m_effect->fadeOutColor() : QString(); }

void ScriptEffect::setFadeOutColor(const QString& color)
{
    if (colorChecked(color, tr("fade out colour")))
        m_objects.run(m_effect->createSetEffectFadeOutColorCommand(&m_objects, color), QString());
}

int ScriptEffect::row() const { return usable() ? m_effect->row() : 0; }

void ScriptEffect::setRow(int row)
{
    // The table shows rows from 1 and offers those the show has.
    QString why;
    // present() is used here rather than usable() because checked() below reports a missing
    // effect; asking usable() twice would report it twice. A missing effect or show leaves rows at
    // 0.
    const Show* show = present() ? m_effect->show() : nullptr;
    const int rows = show ? show->canvasHeightInRows() : 0;
    // Scripts count rows from 0 and the factory from 1, so row 0 is tested as 1 and, in a show of
    // 4 rows, row 3 as 4, while row 4 becomes 5 and falls outside. Adding a qint64 keeps the
    // largest int from overflowing.
    const bool accepted =
        OneBasedWidgetFactory().accepts(row + qint64(1), EffectSelection::kFirstRow, rows, &why);
    if (checked(accepted, tr("row"), tr("the show has no row %1.").arg(row)))
        m_objects.run(m_effect->createSetEffectRowCommand(&m_objects, row), QString());
}

QObject* ScriptEffect::group() const
{
    // A missing effect and an effect without a group both reach toScript as a null pointer.
    return m_objects.toScript(usable() ? m_effect->group() : nullptr);
}
