/*
 * Fades the hue, saturation or brightness of the colour beneath it between a minimum and a maximum
 * level over the effect's frames. The setters keep the two levels in order and signal the change,
 * and colorAtPoint_impl() turns frame and mode into a factor that scales the chosen component. The
 * timeline and map painters draw their ramps from the same levels and mode, and the property
 * functions describe these fields to the editor.
 */
#include "effects/fadeinoutmodifier.h"

#include "effects/modifierutils.h"

#include <QPainter>

#include <algorithm>

namespace {
using ModifierUtils::PropertyText;

// The texts are just marked for translation here. The label, tooltip and editor lookups at the end
// share this table, so one row serves all three.
const PropertyText kProperties[] = {
    {"fadeMode", QT_TRANSLATE_NOOP("FadeInOutModifier", "In/Out Mode"),
     QT_TRANSLATE_NOOP("FadeInOutModifier",
                       "For brightness and saturation, Fade In gradually fades from the Min\nValue to the Max "
                       "Value, and Fade Out gradually fades from the Max Value to the Min\nValue."),
     Effect::EditFadeInFadeOut},
    {"hsvMode", QT_TRANSLATE_NOOP("FadeInOutModifier", "HSV Mode"),
     QT_TRANSLATE_NOOP("FadeInOutModifier",
                       "Sets the Fade In Out Modifi er effect to modify Hue, Saturation, or\nBrightness."),
     Effect::EditHueSaturationBrightness},
    {"min", QT_TRANSLATE_NOOP("FadeInOutModifier", "Min Value"),
     QT_TRANSLATE_NOOP("FadeInOutModifier",
                       "Minimum percentage of the effect color\u2019s brightness or saturation."),
     Effect::EditPercentageValue},
    {"max", QT_TRANSLATE_NOOP("FadeInOutModifier", "Max Value"),
     QT_TRANSLATE_NOOP("FadeInOutModifier",
                       "Maximum percentage of the effect color\u2019s brightness or saturation."),
     Effect::EditPercentageValue},
};
} // namespace

FadeInOutModifier::FadeInOutModifier(QObject* parent, IPanAndScale* panAndScale) : Effect(parent, panAndScale)
{
    setIsModifierEffect(true);
    setEffectTypeName(tr("Fade In Out Modifier Effect"));
}

void FadeInOutModifier::setFadeMode(int mode)
{
    m_fadeMode = notedChoice(mode, FadeIn, FadeOut, "fadeMode");
    emit propertiesChanged();
    emit needsRepaint();
}

void FadeInOutModifier::setHSVMode(int mode)
{
    m_hsvMode = notedChoice(mode, 0, 2, "hsvMode");
    emit propertiesChanged();
}

void FadeInOutModifier::setMin(qreal x)
{
    // The minimum is capped at the current maximum: with m_max at 0.6, a request for 0.8 stores
    // 0.6. To move the range from 0.2-0.4 up to 0.6-0.8, set the maximum first, or the minimum
    // stops at 0.4.
    m_min = std::min(ModifierUtils::unitClamp(x), m_max);
    emit propertiesChanged();
    emit needsRepaint();
}

void FadeInOutModifier::setMax(qreal x)
{
    // The mirror of setMin(): with m_min at 0.3, a request for 0.1 stores 0.3. To move the range
    // down, set the minimum first.
    m_max = std::max(ModifierUtils::unitClamp(x), m_min);
    emit propertiesChanged();
    emit needsRepaint();
}

ZqColor FadeInOutModifier::colorAtPoint_impl(qint64 frame, int, const QPointF&, const ZqColor& under)
{
    if (under.isBlack())
        return under;
    // Any mode other than 0 (hue) and 1 (saturation) counts as brightness. Yxy colours are scaled
    // in Y for that mode alone; the other two work on hue and saturation.
    const bool brightness = m_hsvMode != 0 && m_hsvMode != 1;
    const bool yxy = ModifierUtils::isYxy(under) && brightness;
    double h = under.hueF();
    double s = under.saturationF();
    const double a = under.alphaF();
    double v = yxy ? under.getY() : under.valueF();
    const double start = double(startFrame());
    const double end = double(endFrame());
    // The added 1 counts the end frame as part of the span and avoids a division by zero when
    // start and end are equal. With frames 0 to 99, frame 25 gives 0.25 and frame 99 gives 0.99.
    const double t = float((double(frame) - start) / (1.0 + (end - start)));
    const double d = (m_max - m_min) * t;
    // With levels 0.2 and 1.0 and t at 0.25, d is 0.2, so fading in gives 0.4 and fading out 0.8.
    const double k = float(fadingIn() ? m_min + d : m_max - d);
    if (m_hsvMode == 0) {
        if (fadingIn())
            h = ((h == 0.0 || h == -1.0) ? 1.0 : h) * k;
        else if (h != -1.0)
            h *= k; // a grey has no hue to fade out and stays grey
    } else if (m_hsvMode == 1) {
        s *= k;
    } else {
        v *= k;
    }
    return ModifierUtils::hsvOrYxyResult(yxy, h, s, v, a, under);
}

QPainterPath FadeInOutModifier::effectPath(const QRectF& r) const
{
    const double right = r.x() + r.width();
    const double bottom = r.y() + r.height();
    QPainterPath path;
    // The extra point halfway down the right edge lies on that edge, so the shape is still the
    // full rectangle.
    path.addPolygon(QPolygonF({QPointF(r.x(), r.y()), QPointF(right, r.y()), QPointF(right, r.y() + r.height() / 2),
                               QPointF(right, bottom), QPointF(r.x(), bottom)}));
    return path;
}

QPainterPath FadeInOutModifier::fadeInTimeLine(PainterInfo& info, const QRectF& r) const
{
    // The ramp's length comes from the frame count, not from the rectangle: 100 frames at 2 pixels
    // each give 200. Its left edge is inset for the minimum and its right edge for the maximum.
    const double span = double(endFrame() - startFrame()) * info.pixelsPerFrame;
    const double bottom = r.y() + r.height();
    QPainterPath path;
    path.addPolygon(QPolygonF({QPointF(r.x() + span, r.y() + halfGap(r, m_max)),
                               QPointF(r.x(), r.y() + halfGap(r, m_min)), QPointF(r.x(), bottom - halfGap(r, m_min)),
                               QPointF(r.x() + span, bottom - halfGap(r, m_max))}));
    return path;
}

QPainterPath FadeInOutModifier::fadeOutTimeLine(PainterInfo& info, const QRectF& r) const
{
    const double span = double(endFrame() - startFrame()) * info.pixelsPerFrame;
    const double right = r.x() + r.width();
    const double bottom = r.y() + r.height();
    QPainterPath path;
    // Measured back from the right edge, with the maximum on the left and the minimum on the
    // right.
    path.addPolygon(QPolygonF({QPointF(right - span, r.y() + halfGap(r, m_max)),
                               QPointF(right, r.y() + halfGap(r, m_min)), QPointF(right, bottom - halfGap(r, m_min)),
                               QPointF(right - span, bottom - halfGap(r, m_max))}));
    return path;
}

void FadeInOutModifier::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    const QRectF r = effectRectangle(info);
    painter.save();
    // Replaces whatever clip the painter had, so a ramp longer than the rectangle is cut off; the
    // restore below brings the old clip back.
    painter.setClipRect(r, Qt::ReplaceClip);
    if (fadingIn()) {
        painter.fillPath(fadeInTimeLine(info, r), Qt::black);
    } else {
        painter.fillPath(effectPath(r), Qt::black);
        painter.fillPath(fadeOutTimeLine(info, r), Qt::white);
    }
    painter.restore();
}

void FadeInOutModifier::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                           QPainter* painter)
{
    const double p = progress(frame);
    // Same ramp as in colorAtPoint_impl(), but driven by progress(). The HSV mode plays no part,
    // so the grey preview looks the same in all three modes.
    m_previewLevel = float(fadingIn() ? m_min + (m_max - m_min) * p : m_max - (m_max - m_min) * p);
    ModifierUtils::paintGreyPreview(*this, outline, offset, painter, m_previewLevel, false);
}

void FadeInOutModifier::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    paintEditDecorationCenterPoint(painter, rect);
}

QList<EffectPropertyEditWidget::Property> FadeInOutModifier::propertyList_impl()
{
    using ModifierUtils::editEntry;
    EffectPropertyEditWidget::Property mode =
        editEntry(*this, "fadeMode", 12, fadingIn() ? ":/effectIcons/fadeInMode.svg" : ":/effectIcons/fadeOutMode.svg",
                  m_fadeMode);
    // The on icon stands for fading out and the off icon for fading in; the entry above picks its
    // first icon from the same pair, so change them together.
    mode.iconOn = QStringLiteral(":/effectIcons/fadeOutMode.svg");
    mode.iconOff = QStringLiteral(":/effectIcons/fadeInMode.svg");
    return {mode, editEntry(*this, "min", 6, ":/effectIcons/minimumValue.svg", m_min),
            editEntry(*this, "max", 6, ":/effectIcons/maximumValue.svg", m_max)};
}

QString FadeInOutModifier::displayNameForProperty(const QString& name)
{
    return ModifierUtils::displayName(*this, kProperties, name);
}

QString FadeInOutModifier::toolTipForProperty(const QString& name)
{
    return ModifierUtils::toolTip(*this, kProperties, name);
}

Effect::EditWidgetFactoryEnum FadeInOutModifier::widgetFactoryForProperty(const QString& name)
{
    return ModifierUtils::editor(*this, kProperties, name);
}
