/*
 * Gives the whole group one colour per frame: the base colour during a pulse, the background
 * colour before the offset and between pulses. colorAtFrame holds the timing, and the node
 * colours, the uniform colour and the map fill all take their answer from it. The timeline strip
 * instead lays the pulses out in pixels from the same settings, so a change to the timing concerns
 * both places. The setters store frame counts and emit propertiesChanged, which also brings the
 * offset back inside the duration.
 */
#include "effects/strobeeffect.h"

#include "effects/solidmapfill.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

using ZqColorPickerLib::ZqColorPickerUtils;

#include <QPainter>

#include <cmath>

StrobeEffect::StrobeEffect(QObject* parent, IPanAndScale* panAndScale) : FixedColorWithBGEffect(parent, panAndScale)
{
    setEffectTypeName(tr("Strobe Effect"));
    setEffectRepeat(5);
    setHasRepeat(true);
    // A change of other properties can leave the stored offset beyond the duration, so it is
    // checked again on every propertiesChanged.
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &StrobeEffect::ensureOffsetInsideDuration);
}

void StrobeEffect::setOnTime(quint64 frames)
{
    m_onTime = frames;
    emit propertiesChanged();
}

void StrobeEffect::setOffset(quint64 frames)
{
    // A refused offset leaves the old value in place and emits nothing; an offset equal to the
    // duration is accepted.
    if (frames > quint64(duration()))
        return;
    m_offset = frames;
    emit propertiesChanged();
}

void StrobeEffect::ensureOffsetInsideDuration()
{
    // Cuts the value silently: this slot runs on propertiesChanged, so emitting that signal here
    // would call it again.
    if (m_offset > quint64(duration()))
        m_offset = quint64(duration());
}

ZqColor StrobeEffect::colorAtFrame(qint64 frame)
{
    ZqColorLibrary* lib = ZqColorLibrary::Instance();
    const qint64 t = frame - startFrame();
    // The comparison is signed, so a frame before the start counts as waiting too. Past this line
    // t is at least the offset, and the unsigned subtraction below cannot wrap.
    if (t < qint64(m_offset) || m_onTime == 0)
        return lib->get(getBackgroundColor());
    const quint64 shifted = quint64(t) - m_offset;
    const qint64 d = duration();
    // At most one pulse per frame of the duration.
    const int n = qMin(effectRepeat(), int(d));
    qint64 period = 1;
    if (n > 0) {
        const quint64 span = quint64(endFrame() - startFrame() + 1) - m_offset;
        // The frames after the offset are shared equally and rounded down. With 100 frames, offset
        // 10 and 5 repeats the period is 18; with an on time of 10, phases 0 to 10 show the base
        // colour and 11 to 17 the background.
        period = qint64(std::floor(double(span) / double(n)));
    }
    // More pulses than frames after the offset give a period of 0, for example 5 pulses in 2
    // frames. The base colour then stays on, and the modulo below never divides by zero.
    if (period <= 0)
        return lib->get(getBaseColor());
    const quint64 phase = shifted % quint64(period);
    return phase <= m_onTime ? lib->get(getBaseColor()) : lib->get(getBackgroundColor());
}

ZqColor StrobeEffect::colorAtPoint_impl(qint64 frame, int, const QPointF&, const ZqColor&)
{
    return colorAtFrame(frame);
}

std::optional<ZqColor> StrobeEffect::uniformColor_impl(qint64 frame)
{
    return colorAtFrame(frame);
}

void StrobeEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                      QPainter* painter)
{
    if (!group())
        return;
    fillMapOutline(mapImage(), outline, offset, painter,
                   ZqColorPickerUtils::getScreenRepresentationColor(colorAtFrame(frame)));
}

void StrobeEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    ZqColorLibrary* lib = ZqColorLibrary::Instance();
    const QRectF r = effectRectangle(info);
    const double f = info.pixelsPerFrame;
    // No more pulses than whole pixels of width; a strip narrower than one pixel draws none.
    const int m = qMin(effectRepeat(), int(std::trunc(r.width())));
    const double x0 = double(m_offset) * f;
    const double spacing = m > 0 ? (r.width() - x0) / m : 0.0;
    // A pulse is cut to the spacing so that it cannot run into the next one. With a 200 pixel
    // strip, 2 pixels per frame, offset 10, on time 10 and 5 repeats, the spacing is 36 and the
    // pulse 20 pixels.
    const double pulse = qMin(spacing, double(m_onTime) * f);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(r, ZqColorPickerUtils::getScreenRepresentationColor(lib->get(getBackgroundColor())));
    painter.setBrush(ZqColorPickerUtils::getScreenRepresentationColor(lib->get(getBaseColor())));
    // Each pulse a spacing further; summed as a moving origin would be.
    double x = r.x() + x0;
    for (int i = 0; i < m; ++i) {
        painter.drawRect(QRectF(x, r.y(), pulse, r.height()));
        x += spacing;
    }
    painter.restore();
}

void StrobeEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    paintBaseColorSwatch(painter, rect);
    paintEditDecorationCenterPoint(painter, rect);
}

QList<EffectPropertyEditWidget::Property> StrobeEffect::propertyList_impl()
{
    EffectPropertyEditWidget::Property onTime;
    onTime.name = QStringLiteral("onTime");
    onTime.kind = 3;
    onTime.icon = QStringLiteral(":/effectIcons/changeStrobeOnTimeIcon.svg");
    onTime.label = tr("Strobe On Time");
    onTime.value = QVariant::fromValue<quint64>(m_onTime);
    EffectPropertyEditWidget::Property offset;
    offset.name = QStringLiteral("offset");
    offset.kind = 3;
    offset.icon = QStringLiteral(":/effectIcons/changeStrobeOffsetIcon.svg");
    offset.label = tr("Strobe Offset");
    offset.value = QVariant::fromValue<quint64>(m_offset);
    return {onTime, offset};
}

QString StrobeEffect::displayNameForProperty(const QString& name)
{
    if (name == QLatin1String("onTime"))
        return tr("On Time");
    if (name == QLatin1String("offset"))
        return tr("Offset");
    if (name == QLatin1String("backgroundColor"))
        return tr("Background Color");
    if (name == QLatin1String("baseColor"))
        return tr("Strobe Color");
    return FixedColorWithBGEffect::displayNameForProperty(name);
}

QString StrobeEffect::toolTipForProperty(const QString& name)
{
    if (name == QLatin1String("onTime"))
        return tr("The duration of each pulse, in seconds.");
    if (name == QLatin1String("offset"))
        return tr("How long to wait, in seconds, before starting the sequence of evenly spaced\npulses.");
    if (name == QLatin1String("baseColor"))
        return tr("The foreground color that pulses over the background color.");
    // Goes straight to Effect, past FixedColorWithBGEffect, unlike the display names and editors.
    return Effect::toolTipForProperty(name);
}

Effect::EditWidgetFactoryEnum StrobeEffect::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("onTime") || name == QLatin1String("offset"))
        return EditEffectTime;
    if (name == QLatin1String("backgroundColor") || name == QLatin1String("baseColor"))
        return EditColorPicker;
    return FixedColorWithBGEffect::widgetFactoryForProperty(name);
}
