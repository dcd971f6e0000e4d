/*
 * Holds the red, green and blue of the colour beneath to a range of levels each, regardless of
 * frame and position. Settings arrive through setRangeMode and setLimit, which announce them with
 * propertiesChanged; colorAtPoint_impl applies them to colours and paintTimeline_impl draws them
 * as three rows of bars. Limits are kept as 8-bit levels and widened to 16 bits only when a colour
 * is worked out. The property functions at the end share one table of texts and editors.
 */
#include "effects/blackwhitemodifier.h"

#include "effects/modifierutils.h"

#include <QPainter>

#include <algorithm>

namespace {
using ModifierUtils::PropertyText;

// The first string of a row has to match the Q_PROPERTY name, as the lookups below go by it.
// QT_TRANSLATE_NOOP only marks a text for translation and leaves it untranslated in the table.
const PropertyText kBlackWhiteProperties[] = {
    {"rangeMode", QT_TRANSLATE_NOOP("BlackWhiteModifier", "Range Mode"),
     QT_TRANSLATE_NOOP("BlackWhiteModifier", "Sets the effect to clip or expand RGB values."), Effect::EditClipExpand},
    {"minRed", QT_TRANSLATE_NOOP("BlackWhiteModifier", "Min Red"),
     QT_TRANSLATE_NOOP("BlackWhiteModifier", "The minimum value for the red channel (0 \u2013 255)."),
     Effect::EditHsvValues},
    {"minGreen", QT_TRANSLATE_NOOP("BlackWhiteModifier", "Min Green"),
     QT_TRANSLATE_NOOP("BlackWhiteModifier", "The minimum value for the green channel (0 \u2013 255)."),
     Effect::EditHsvValues},
    {"minBlue", QT_TRANSLATE_NOOP("BlackWhiteModifier", "Min Blue"),
     QT_TRANSLATE_NOOP("BlackWhiteModifier", "The minimum value for the blue channel (0 \u2013 255)."),
     Effect::EditHsvValues},
    {"maxRed", QT_TRANSLATE_NOOP("BlackWhiteModifier", "Max Red"),
     QT_TRANSLATE_NOOP("BlackWhiteModifier", "The maximum value for the red channel (0 \u2013 255)."),
     Effect::EditHsvValues},
    {"maxGreen", QT_TRANSLATE_NOOP("BlackWhiteModifier", "Max Green"),
     QT_TRANSLATE_NOOP("BlackWhiteModifier", "The maximum value for the green channel (0 \u2013 255)."),
     Effect::EditHsvValues},
    {"maxBlue", QT_TRANSLATE_NOOP("BlackWhiteModifier", "Max Blue"),
     QT_TRANSLATE_NOOP("BlackWhiteModifier", "The maximum value for the blue channel (0 \u2013 255)."),
     Effect::EditHsvValues},
};
} // namespace

BlackWhiteModifier::BlackWhiteModifier(QObject* parent, IPanAndScale* panAndScale) : Effect(parent, panAndScale)
{
    setIsModifierEffect(true);
    setEffectTypeName(tr("RGB Range Modifier Effect"));
}

void BlackWhiteModifier::setRangeMode(int mode)
{
    // The stored mode has to be one of the two: colorAtPoint_impl tests for Expand and
    // paintTimeline_impl for Clip, so a third value would be computed one way and drawn the other.
    m_rangeMode = checkedChoice(mode, Clip, Expand, Clip, "rangeMode");
    emit propertiesChanged();
}

// Keeps lower <= upper by stopping the limit being set at the other one, which never moves. With a
// range of 0 to 50, a new minimum of 200 ends at 50; to move the range up to 200 to 220, set the
// maximum first.
void BlackWhiteModifier::setLimit(int channel, bool upper, quint32 v)
{
    // Read as a signed level, so what would be negative becomes 0.
    const int level = std::clamp(qint32(v), 0, 255);
    if (upper)
        m_hi[channel] = quint32(std::max(level, int(m_lo[channel])));
    else
        m_lo[channel] = quint32(std::min(level, int(m_hi[channel])));
    // The preview follows the channel set last, not all three: a minimum of 51 under a maximum of
    // 255 gives 204 / 255 = 0.8. The unsigned subtraction cannot wrap because lower <= upper.
    m_previewLevel = float((m_hi[channel] - m_lo[channel]) / 255.0);
    emit propertiesChanged();
}

ZqColor BlackWhiteModifier::colorAtPoint_impl(qint64, int, const QPointF&, const ZqColor& under)
{
    ZqColor result = under;
    unsigned int c[3];
    under.getRgb16(&c[0], &c[1], &c[2]);
    void (ZqColor::*setters[3])(unsigned int) = {&ZqColor::setRed16, &ZqColor::setGreen16, &ZqColor::setBlue16};
    const bool expand = m_rangeMode == Expand;
    for (int i = 0; i < 3; ++i) {
        // 257 maps 8 bits exactly onto 16, as 255 x 257 = 65535. Above a maximum of 128, that is
        // above 32896, Clip writes 32896 and Expand 65535. A channel exactly on a limit is kept.
        if (c[i] > m_hi[i] * 257)
            (result.*setters[i])(expand ? 65535 : m_hi[i] * 257);
        else if (c[i] < m_lo[i] * 257)
            (result.*setters[i])(expand ? 0 : m_lo[i] * 257);
    }
    return result;
}

void BlackWhiteModifier::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    const QRectF r = effectRectangle(info);
    const int x = int(r.x());
    const int y = int(r.y());
    const int w = int(r.width());
    const int h = int(r.height());
    // Whole-number division can leave a pixel free: a height of 20 gives rows 6 high at 0, 6 and
    // 13.
    const int rowHeight = h / 3;
    const int rowY[3] = {y, y + h / 3, y + (2 * h) / 3};
    const QColor colors[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    auto f = [w](double q) { return q / 255.0 * w; };
    for (int i = 0; i < 3; ++i) {
        const double lo = m_lo[i];
        const double hi = m_hi[i];
        // Clip fills the levels that are kept, Expand the two ends that are pushed to zero or
        // full. For limits 50 and 200 that is 50 to 200, or 0 to 50 and 200 to 255.
        if (m_rangeMode == Clip) {
            painter.fillRect(QRectF(x + f(lo), rowY[i], f(hi - lo), rowHeight), colors[i]);
        } else {
            painter.fillRect(QRectF(x, rowY[i], f(lo), rowHeight), colors[i]);
            painter.fillRect(QRectF(x + f(hi), rowY[i], f(255.0 - hi), rowHeight), colors[i]);
        }
    }
}

void BlackWhiteModifier::paintMapImage_impl(qint64, const QPainterPath& outline, QRegion*, QPointF* offset,
                                            QPainter* painter)
{
    ModifierUtils::paintGreyPreview(*this, outline, offset, painter, m_previewLevel, false);
}

void BlackWhiteModifier::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    paintEditDecorationCenterPoint(painter, rect);
}

// The range mode has a row in the text table but no entry in this list.
QList<EffectPropertyEditWidget::Property> BlackWhiteModifier::propertyList_impl()
{
    using ModifierUtils::editEntry;
    return {editEntry(*this, "minRed", 10, ":/effectIcons/minRedValue.svg", m_lo[0]),
            editEntry(*this, "maxRed", 10, ":/effectIcons/maxRedValue.svg", m_hi[0]),
            editEntry(*this, "minGreen", 10, ":/effectIcons/minGreenValue.svg", m_lo[1]),
            editEntry(*this, "maxGreen", 10, ":/effectIcons/maxGreenValue.svg", m_hi[1]),
            editEntry(*this, "minBlue", 10, ":/effectIcons/minBlueValue.svg", m_lo[2]),
            editEntry(*this, "maxBlue", 10, ":/effectIcons/maxBlueValue.svg", m_hi[2])};
}

QString BlackWhiteModifier::displayNameForProperty(const QString& name)
{
    return ModifierUtils::displayName(*this, kBlackWhiteProperties, name);
}

QString BlackWhiteModifier::toolTipForProperty(const QString& name)
{
    return ModifierUtils::toolTip(*this, kBlackWhiteProperties, name);
}

Effect::EditWidgetFactoryEnum BlackWhiteModifier::widgetFactoryForProperty(const QString& name)
{
    return ModifierUtils::editor(*this, kBlackWhiteProperties, name);
}
