/*
 * Compares one component of the colour beneath (hue, saturation or value) with two thresholds and
 * recolours by the result. Both colorAtPoint_impl forms split the colour into components and pass
 * them to side together with their full scales; its answer picks the colour named by m_maxColor or
 * m_minColor, or lets the input through at full opacity. The setters clamp both thresholds to 0..1
 * and against each other.
 */
#include "effects/thresholdmodifier.h"

#include "effects/modifierutils.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QPainter>

#include <algorithm>

namespace {
using ModifierUtils::PropertyText;

// The first strings must match the Q_PROPERTY names, because the lookups below go by them. The
// null third column leaves these properties without tool tip text.
const PropertyText kThresholdProperties[] = {
    {"minColor", QT_TRANSLATE_NOOP("ThresholdModifier", "Min Color"), nullptr, Effect::EditColorPicker},
    {"maxColor", QT_TRANSLATE_NOOP("ThresholdModifier", "Max Color"), nullptr, Effect::EditColorPicker},
    {"hsvMode", QT_TRANSLATE_NOOP("ThresholdModifier", "HSV Mode"), nullptr, Effect::EditHueSaturationBrightness},
    {"min", QT_TRANSLATE_NOOP("ThresholdModifier", "Min Values"), nullptr, Effect::EditDefault},
    {"max", QT_TRANSLATE_NOOP("ThresholdModifier", "Max Values"), nullptr, Effect::EditDefault},
};
} // namespace

ThresholdModifier::ThresholdModifier(QObject* parent, IPanAndScale* panAndScale) : Effect(parent, panAndScale)
{
    setIsModifierEffect(true);
    setEffectTypeName(tr("Green Screen Modifier Effect"));
}

void ThresholdModifier::setHSVMode(int mode)
{
    m_hsvMode = notedChoice(mode, 0, 2, "hsvMode");
}

void ThresholdModifier::setMin(float x)
{
    // A lower threshold set beyond the upper one stops there: with m_max at 0.4, setMin(0.7)
    // stores 0.4. To move both up, set the upper one first.
    m_min = std::min(std::clamp(x, 0.0f, 1.0f), m_max);
}

void ThresholdModifier::setMax(float x)
{
    m_max = std::max(std::clamp(x, 0.0f, 1.0f), m_min);
}

int ThresholdModifier::side(double h, double s, double v, double hueScale, double scale) const
{
    double c = 0.0;
    double full = scale;
    switch (m_hsvMode) {
    case 0:
        c = h;
        full = hueScale;
        break;
    case 1:
        c = s;
        break;
    case 2:
        c = v;
        break;
    default:
        return 0;
    }
    // Both tests are strict, so a component equal to a threshold passes. In mode 2 with m_max 0.5
    // and scale 255, a value of 128 exceeds 127.5 and gives 1, while 127 does not.
    if (float(c) > m_max * float(full))
        return 1;
    if (m_min * float(full) > float(c))
        return -1;
    return 0;
}

QColor ThresholdModifier::colorAtPoint_impl(qint64, int, const QPointF&, const QColor& under)
{
    const int h = under.hue();
    const int s = under.saturation();
    const int v = under.value();
    switch (side(h, s, v, 360.0, 255.0)) {
    case 1:
        return ZqColorLibrary::Instance()->getQColor(m_maxColor);
    case -1:
        return ZqColorLibrary::Instance()->getQColor(m_minColor);
    default:
        // A grey's hue of -1 is valid input to fromHsv, so greys that pass come out as greys.
        return QColor::fromHsv(h, s, v, 255);
    }
}

// Shows render in this form: the same thresholds on the full-precision
// components (a grey's hue of -1 lies below every lower threshold).
ZqColor ThresholdModifier::colorAtPoint_impl(qint64, int, const QPointF&, const ZqColor& under)
{
    switch (side(under.hueF(), under.saturationF(), under.valueF(), 1.0, 1.0)) {
    case 1:
        return ZqColorLibrary::Instance()->get(m_maxColor);
    case -1:
        return ZqColorLibrary::Instance()->get(m_minColor);
    default: {
        ZqColor pass = under;
        pass.setAlphaF(1.0);
        return pass;
    }
    }
}

void ThresholdModifier::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    painter.fillRect(effectRectangle(info), QColor::fromHsvF(0.0f, 0.0f, 0.5f, 1.0f));
}

void ThresholdModifier::paintMapImage_impl(qint64, const QPainterPath& outline, QRegion*, QPointF* offset,
                                           QPainter* painter)
{
    ModifierUtils::paintGreyPreview(*this, outline, offset, painter, 0.5, false);
}

QString ThresholdModifier::displayNameForProperty(const QString& name)
{
    return ModifierUtils::displayName(*this, kThresholdProperties, name);
}

Effect::EditWidgetFactoryEnum ThresholdModifier::widgetFactoryForProperty(const QString& name)
{
    return ModifierUtils::editor(*this, kThresholdProperties, name);
}
