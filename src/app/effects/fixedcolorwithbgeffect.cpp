/*
 * Adds an editable background colour to the fixed colour effect. A press goes to the base class
 * first, which takes it if it is on the base swatch; any other press inside the group opens the
 * background picker. A finished edit reaches onBgColorChanged, which restores the old colour and
 * then commits the new one as a property change.
 */
#include "effects/fixedcolorwithbgeffect.h"

#include "effects/effectcolorediting.h"

#include <QMouseEvent>

FixedColorWithBGEffect::FixedColorWithBGEffect(QObject* parent, IPanAndScale* panAndScale)
    : FixedColorEffect(parent, panAndScale)
{
    setEffectTypeName(QStringLiteral("Fixed Color With Background Effect"));
}

void FixedColorWithBGEffect::setBackgroundColor(const QString& color)
{
    // The same colour again sends no signals, so setting it back costs no repaint.
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    emit propertiesChanged();
    emit needsRepaint();
}

void FixedColorWithBGEffect::onSetBgColor(const QString& color) { setBackgroundColor(color); }

void FixedColorWithBGEffect::onBgColorChanged(const QString& oldColor, const QString& newColor)
{
    if (oldColor == newColor)
        return;
    // A preview through onSetBgColor may already have changed the colour, so the old one is put
    // back first, for the command to start from it.
    setBackgroundColor(oldColor);
    commitColorProperty(this, QStringLiteral("backgroundColor"), newColor);
}

QStringList FixedColorWithBGEffect::usedColors() { return FixedColorEffect::usedColors() << m_backgroundColor; }

QString FixedColorWithBGEffect::displayNameForProperty(const QString& name)
{
    if (name == QLatin1String("backgroundColor"))
        return tr("Background Color");
    return FixedColorEffect::displayNameForProperty(name);
}

QString FixedColorWithBGEffect::toolTipForProperty(const QString& name) { return Effect::toolTipForProperty(name); }

Effect::EditWidgetFactoryEnum FixedColorWithBGEffect::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("backgroundColor"))
        return EditColorPicker;
    return FixedColorEffect::widgetFactoryForProperty(name);
}

bool FixedColorWithBGEffect::handleMousePress(QMouseEvent* event)
{
    if (FixedColorEffect::handleMousePress(event))
        return true;
    // A press inside the group, right presses included, edits the background.
    if (!pointInsideGroup(*this, event->position()))
        return false;
    openBackgroundPicker(this, m_backgroundColor, event->position());
    return true;
}

bool FixedColorWithBGEffect::handleMouseMove(QMouseEvent* event) { return Effect::handleMouseMove(event); }

bool FixedColorWithBGEffect::handleMouseRelease(QMouseEvent* event)
{
    // After a press that opened the background picker the base class holds no swatch hit, so it
    // reports the release as not handled.
    return FixedColorEffect::handleMouseRelease(event);
}

void FixedColorWithBGEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    paintBaseColorSwatch(painter, rect);
}
