/*
 * Adds a background colour to a palette effect, with its editing on the map and its place in the
 * timeline block. Mouse presses go to the palette strip first, and one that the strip does not
 * claim opens the background picker if it lies inside the group. Live previews set the colour
 * directly, while the final choice goes through a property command. The timeline block is filled
 * with the background and then gets one outlined swatch per palette colour.
 */
#include "effects/colorlistwithbgeffect.h"

#include "effects/effectcolorediting.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
QColor screenColor(const QString& reference)
{
    return ZqColorPickerUtils::getScreenRepresentationColor(ZqColorLibrary::Instance()->get(reference));
}

// Half away from zero, as the block's edges are rounded.
double roundAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }
} // namespace

ColorListWithBGEffect::ColorListWithBGEffect(QObject* parent, IPanAndScale* panAndScale, const QString& typeName)
    : ColorListEffect(parent, panAndScale, typeName)
{
}

void ColorListWithBGEffect::setBackgroundColor(const QString& color)
{
    // Live previews can repeat a colour; stopping here spares the property update and the repaint.
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    emit propertiesChanged();
    emit needsRepaint();
}

void ColorListWithBGEffect::onSetBgColor(const QString& color) { setBackgroundColor(color); }

void ColorListWithBGEffect::onBgColorChanged(const QString& oldColor, const QString& newColor)
{
    if (oldColor == newColor)
        return;
    // Back to the colour before the live preview, so the command records it.
    setBackgroundColor(oldColor);
    // The old colour has to be in place by now, as it is what an undo of this command should
    // return to.
    commitColorProperty(this, QStringLiteral("backgroundColor"), newColor);
    emit propertiesChanged();
    emit needsRepaint();
}

QStringList ColorListWithBGEffect::usedColors() { return ColorListEffect::usedColors() << m_backgroundColor; }

QString ColorListWithBGEffect::displayNameForProperty(const QString& name)
{
    if (name == QLatin1String("backgroundColor"))
        return tr("Background Color");
    return ColorListEffect::displayNameForProperty(name);
}

QString ColorListWithBGEffect::toolTipForProperty(const QString& name) { return Effect::toolTipForProperty(name); }

Effect::EditWidgetFactoryEnum ColorListWithBGEffect::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("backgroundColor"))
        return EditColorPicker;
    return ColorListEffect::widgetFactoryForProperty(name);
}

bool ColorListWithBGEffect::handleMousePress(QMouseEvent* event)
{
    // The strip lies inside the group, so it has to be asked first or its swatches would open the
    // background picker.
    if (ColorListEffect::handleMousePress(event))
        return true;
    // A press inside the group, right presses included, edits the background.
    if (!pointInsideGroup(*this, event->position()))
        return false;
    openBackgroundPicker(this, m_backgroundColor, event->position());
    return true;
}

bool ColorListWithBGEffect::handleMouseMove(QMouseEvent* event) { return ColorListEffect::handleMouseMove(event); }

bool ColorListWithBGEffect::handleMouseRelease(QMouseEvent* event)
{
    return ColorListEffect::handleMouseRelease(event);
}

void ColorListWithBGEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListEffect::paintEditDecoration_impl(painter, rect);
}

void ColorListWithBGEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    paintSwatchBlock(painter, info, false);
}

void ColorListWithBGEffect::paintSwatchBlock(QPainter& painter, PainterInfo& info, bool reversed)
{
    QStringList colors = getColors();
    if (reversed)
        std::reverse(colors.begin(), colors.end());
    const int c = colors.size();
    // An empty palette draws nothing, not even the background, and the division by c below is
    // never reached.
    if (c == 0)
        return;
    painter.save();
    const QRectF e = effectRectangle(info);
    const QRect r(int(roundAway(e.x())), int(roundAway(e.y())), int(roundAway(e.width())),
                  int(roundAway(e.height())));
    Q_ASSERT_X(0 != effectRepeat(), "ColorListWithBGEffect", "0 != effectRepeat()");
    // Whole pixels, after a margin of 3 on each side. A block 106 wide with three colours gives
    // swatches of 33, and the pixel left over shows as background on the right.
    const int s = (r.width() - 6) / c;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(r, screenColor(m_backgroundColor));
    painter.translate(r.x() + 3, r.y() + 3);
    painter.setPen(QPen(Qt::gray, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int i = 0; i < c; ++i) {
        painter.setBrush(screenColor(colors.at(i)));
        // A one-pixel outline makes the drawn shape a pixel larger than the rectangle, so height -
        // 7 leaves 3 pixels free at the bottom as at the top. For the same reason neighbouring
        // swatches share an outline.
        painter.drawRect(QRect(i * s, 0, s, r.height() - 7));
    }
    painter.restore();
}
