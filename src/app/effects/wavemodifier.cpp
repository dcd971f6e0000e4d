/*
 * Turns a show frame into a wave factor and applies it to the colours beneath. waveValue takes a
 * sine from the position in the whole effect, and a square or sawtooth from the phase within a
 * period of whole frames; updateHSVMultiplier then scales the chosen component and trims it. The
 * setters emit propertiesChanged, which comes back to handlePropertiesChanged, where the wave
 * count is limited again and the timeline cache is marked stale. The timeline and the grey map
 * preview are drawn from the same properties by code of their own.
 */
#include "effects/wavemodifier.h"

#include "effects/modifierutils.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
using ModifierUtils::PropertyText;

constexpr double kTwoPi = 6.2831853;

// One row for each property serves the three lookups at the end: display name, tool tip and
// editor. The keys must match the Q_PROPERTY names. The macro only marks the texts for
// translation, so the table holds the source texts.
const PropertyText kWaveProperties[] = {
    {"mode", QT_TRANSLATE_NOOP("WaveModifier", "Wave Mode"),
     QT_TRANSLATE_NOOP("WaveModifier",
                       "Select sine, square, or sawtooth wave shapes to achieve different\nvariation profiles."),
     Effect::EditSineSquareSawtooth},
    {"hsvMode", QT_TRANSLATE_NOOP("WaveModifier", "HSV Mode"),
     QT_TRANSLATE_NOOP("WaveModifier", "Sets the effect to vary Hue, Saturation, or Brightness."),
     Effect::EditHueSaturationBrightness},
    {"repeatWave", QT_TRANSLATE_NOOP("WaveModifier", "Repeat Wave"),
     QT_TRANSLATE_NOOP("WaveModifier", "The number of times the wave repeats within the specifi ed duration."),
     Effect::EditDefault},
    {"min", QT_TRANSLATE_NOOP("WaveModifier", "Minimum Value"),
     QT_TRANSLATE_NOOP("WaveModifier", "Minimum value of the wave."), Effect::EditPercentageValue},
    {"max", QT_TRANSLATE_NOOP("WaveModifier", "Maximum Value"),
     QT_TRANSLATE_NOOP("WaveModifier", "Maximum value of the wave."), Effect::EditPercentageValue},
    {"zeroOffset", QT_TRANSLATE_NOOP("WaveModifier", "Y Axis Offset"),
     QT_TRANSLATE_NOOP("WaveModifier", "Y offset of the wave."), Effect::EditPositiveNegativeOneFloat},
    {"amplitude", QT_TRANSLATE_NOOP("WaveModifier", "Wave Amplitude"),
     QT_TRANSLATE_NOOP("WaveModifier", "Amplitude of the wave."), Effect::EditPositiveFloatAndZero},
};

// The height on the block of a component value: 1 at the top, 0 at the bottom.
double heightOf(const QRectF& r, double y)
{
    // On a block at y 10 with height 40, the value 1 lands at 10 and 0.25 at 40. Values outside 0
    // to 1 fall outside the block, where the clip set in paintTimeline_impl cuts them off.
    return r.y() + (1.0 - y) * r.height();
}
} // namespace

WaveModifier::WaveModifier(QObject* parent, IPanAndScale* panAndScale) : Effect(parent, panAndScale)
{
    setIsModifierEffect(true);
    setEffectTypeName(tr("Wave Modifier Effect"));
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &WaveModifier::handlePropertiesChanged);
}

double WaveModifier::limitedWaves(double x) const
{
    // A wave needs at least two frames: over 30 frames a request for 40 waves gives 15. The lower
    // end is 0.1, so the count can be used as a divisor. The result passes through float to equal
    // what the float property reports; 0.1f is slightly more than 0.1 as a double, so a second
    // pass returns it unchanged.
    const double m = std::min(double(duration()) * 0.5, x);
    return m > 0.1 ? double(float(m)) : double(0.1f);
}

void WaveModifier::setRepeatWave(float waves)
{
    m_repeatWave = limitedWaves(waves);
    emit propertiesChanged();
    emit needsRepaint();
}

void WaveModifier::setMode(int mode)
{
    m_mode = notedChoice(mode, Sine, Sawtooth, "mode");
    emit propertiesChanged();
    emit needsRepaint();
}

void WaveModifier::setHSVMode(int mode)
{
    m_hsvMode = notedChoice(mode, 0, 3, "hsvMode");
    emit propertiesChanged();
}

void WaveModifier::setAmplitude(qreal a)
{
    m_amplitude = std::max(a, 0.0);
    emit propertiesChanged();
}

void WaveModifier::setMin(qreal x)
{
    // The setters for min and max keep 0 <= min <= max <= 1, which trim relies on. Each is bounded
    // by the other's present value, so order matters: going from 0..0.3 to 0.6..0.9 needs max
    // first, as setMin(0.6) would otherwise store 0.3.
    m_min = std::max(0.0, std::min(x, m_max));
    emit propertiesChanged();
}

void WaveModifier::setMax(qreal x)
{
    // The mirror of setMin: with min at 0.4, a request for 0.2 stores 0.4.
    m_max = std::max(m_min, std::min(x, 1.0));
    emit propertiesChanged();
}

void WaveModifier::setZeroOffset(qreal x)
{
    m_zeroOffset = std::max(-1.0, std::min(x, 1.0));
    emit propertiesChanged();
}

void WaveModifier::handlePropertiesChanged()
{
    // A shorter effect holds fewer waves; the limit is idempotent, so the
    // signal sent again finds nothing more to change.
    const double limited = limitedWaves(m_repeatWave);
    if (limited != m_repeatWave) {
        m_repeatWave = limited;
        emit propertiesChanged();
        emit needsRepaint();
    }
    // The cached pictures are keyed by geometry alone, so a change of mode, offset, amplitude or
    // wave count reaches them only through this flag.
    m_timelineCacheStale = true;
}

double WaveModifier::trim(double y) const
{
    // NaN compares false with every number and would pass through the clamp below unchanged.
    if (std::isnan(y))
        return m_min;
    return std::max(std::min(y, m_max), m_min);
}

double WaveModifier::periodPhase(qint64 frame) const
{
    // The period is cut to whole frames. 100 frames with 3 waves give a period of 33, so frame 40
    // is 7 frames into the second one, at phase 0.21.
    const int n = int(std::trunc(double(currentDuration()) / m_repeatWave));
    // Without a whole-frame period (only while a resize is under way) the
    // wave stands at its start.
    if (n == 0)
        return 0.0;
    return double(frame % n) / double(n);
}

double WaveModifier::shapeValue(double x) const
{
    const double a = m_amplitude;
    const double z = m_zeroOffset;
    switch (m_mode) {
    case Square:
        // The first half, its middle point included, is the high level and the rest the low one.
        return x <= 0.5 ? z + a : z - a;
    case Sawtooth:
        // Climbs from the offset to the crest at the middle, drops to the trough and climbs back
        // to the offset. With offset and amplitude both 0.5, phase 0.25 gives 0.75, 0.5 gives 1
        // and 0.75 gives 0.25.
        return x <= 0.5 ? z + 2.0 * a * x : z - 2.0 * a * (1.0 - x);
    default:
        // Sine does not come through here, as both callers work it out themselves.
        return 1.0;
    }
}

double WaveModifier::waveValue(qint64 frame) const
{
    if (m_mode == Sine) {
        const double s = double(startFrame());
        const double e = double(endFrame());
        // The length counts both end frames, so the frame after the last would begin the next
        // wave. Over frames 0 to 99 with one wave and offset and amplitude at 0.5, frame 25 gives
        // 1 and frame 75 gives 0.
        return m_amplitude * std::sin(kTwoPi * m_repeatWave * (double(frame) - s) / (e - s + 1.0)) + m_zeroOffset;
    }
    return shapeValue(periodPhase(frame));
}

ZqColor WaveModifier::updateHSVMultiplier(double w, const ZqColor& c) const
{
    // Only the brightness mode treats a Yxy colour in its own terms: its Y then takes the place of
    // the HSV value, and the flag tells hsvOrYxyResult which kind to build.
    const bool yxy = ModifierUtils::isYxy(c) && m_hsvMode == 2;
    // Hue, saturation and value from one conversion of the colour.
    double h = 0.0, s = 0.0, v = 0.0;
    c.getHsvF(&h, &s, &v);
    double a = c.alphaF();
    if (yxy)
        v = c.getY();
    switch (m_hsvMode) {
    case 0: {
        // A hue of 0 would stay 0 under any factor, so 1 stands in for it.
        const double h0 = h == 0.0 ? 1.0 : h;
        h = std::fmod(h0 * w, 360.0);
        if (h < 0.0)
            h += 1.0;
        h = trim(h);
        break;
    }
    case 1:
        s = trim(w * s);
        break;
    case 2:
        // The limits apply to the product, not to the wave. A value of 0.8 at factor 0.5 gives
        // 0.4, and a minimum of 0.5 raises that to 0.5.
        v = trim(w * v);
        break;
    case 3:
        a = trim(w * a);
        break;
    default:
        break;
    }
    return ModifierUtils::hsvOrYxyResult(yxy, h, s, v, a, c);
}

ZqColor WaveModifier::colorAtPoint_impl(qint64 frame, int, const QPointF&, const ZqColor& under)
{
    return updateHSVMultiplier(waveValue(frame), under);
}

void WaveModifier::colorsAtPoints_impl(qint64 frame, const QPointF*, const int*, const ZqColor* under, int count,
                                       ZqColor* out)
{
    // The wave's level once for the frame.
    const double w = waveValue(frame);
    // With no colours beneath, each point starts from a default colour; the result is the same for
    // all, so it is computed once and copied.
    if (!under) {
        std::fill(out, out + count, updateHSVMultiplier(w, ZqColor()));
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = updateHSVMultiplier(w, under[i]);
}

void WaveModifier::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    const QRectF r = effectRectangle(info);
    painter.save();
    // ReplaceClip drops the clip the painter came with; the restore at the end brings it back.
    painter.setClipRect(r, Qt::ReplaceClip);
    // Only whole waves are drawn and they share the full width: 2.7 waves show as 2, each half the
    // bar wide. Below one wave the bar stays unpainted.
    const int n = int(std::trunc(m_repeatWave));
    if (n > 0) {
        const double w = r.width() / n;
        if (m_mode == Sawtooth) {
            painter.fillPath(sawtoothTimeline(painter, r, n, w), Qt::black);
        } else if (m_mode == Square) {
            // The index counts half waves, so each wave is a white pulse followed by a black one.
            for (int i = 0; i < 2 * n; ++i)
                paintPulseTimeline(painter, r, i, w / 2.0, i % 2 == 0 ? Qt::white : Qt::black);
        } else {
            updateSineImage(painter, r, w);
            const QRect vp = painter.viewport();
            const int x0 = r.x() > vp.x() ? int(vp.x() + r.x()) : vp.x();
            if (!m_sineImage.isNull()) {
                // The image holds a single wave, rendered once and drawn side by side for each
                // repeat.
                for (int k = 0; k < n; ++k)
                    painter.drawImage(QPoint(int(w * k + x0), int(r.y())), m_sineImage);
            }
        }
    }
    painter.restore();
}

QPainterPath WaveModifier::sawtoothTimeline(QPainter& painter, const QRectF& r, int waves, double waveWidth)
{
    const QRect vp = painter.viewport();
    const int width = int(r.width());
    const int offset = vp.x() - int(r.x());
    const int y = int(r.y());
    // The wave count and the wave width need no key of their own: the first marks the cache stale
    // when it changes, and the second follows from the count and the bar's width.
    if (!m_timelineCacheStale && width == m_sawtoothWidth && offset == m_sawtoothOffset && y == m_sawtoothY)
        return m_sawtoothPath;
    m_timelineCacheStale = false;
    m_sawtoothWidth = width;
    m_sawtoothOffset = offset;
    m_sawtoothY = y;
    const double x0 = int(r.x());
    QPolygonF points;
    for (int i = 0; i < waves; ++i) {
        const double xs = x0 + i * waveWidth;
        const double xe = x0 + (i + 1) * waveWidth;
        if (xs > vp.width() || xe < vp.x())
            continue;
        const double mid = xs + (xe - xs) / 2.0;
        // Four points make a wave: start on the offset line, crest at the middle, straight drop to
        // the trough at the same x, then back to the line. With offset and amplitude at 0.5 on a
        // block 40 high, they lie 20, 0, 40 and 20 below its top.
        points << QPointF(xs, heightOf(r, m_zeroOffset)) << QPointF(mid, heightOf(r, m_zeroOffset + m_amplitude))
               << QPointF(mid, heightOf(r, m_zeroOffset - m_amplitude)) << QPointF(xe, heightOf(r, m_zeroOffset));
    }
    m_sawtoothPath = QPainterPath();
    // The path is left open. Filling closes it with a straight line back to its first point, which
    // runs along the offset line, so the area between that line and the wave is painted.
    m_sawtoothPath.addPolygon(points);
    return m_sawtoothPath;
}

void WaveModifier::paintPulseTimeline(QPainter& painter, const QRectF& r, int index, double halfWaveWidth,
                                      const QColor& color)
{
    const QRect vp = painter.viewport();
    const double xs = int(r.x()) + index * halfWaveWidth;
    const double xe = int(r.x()) + (index + 1) * halfWaveWidth;
    if (xs > vp.width() || xe < vp.x())
        return;
    // The width is the difference of the two truncated edges, so neighbouring pulses meet without
    // gap or overlap. With half waves of 10.5 from 0, the first covers 0 to 10 and the second 10
    // to 21.
    painter.fillRect(QRect(int(xs), int(r.y()), int(xe) - int(xs), int(r.height())), color);
}

void WaveModifier::updateSineImage(QPainter& painter, const QRectF& r, double waveWidth)
{
    const QRect vp = painter.viewport();
    const int width = int(r.width());
    const int offset = vp.x() - int(r.x());
    if (!m_timelineCacheStale && width == m_sineWidth && offset == m_sineOffset)
        return;
    m_sineWidth = width;
    m_sineOffset = offset;
    const int h = int(r.height());
    const int w = int(std::min(waveWidth, double(vp.width())));
    m_sineImage = QImage(w, h, QImage::Format_Mono);
    m_timelineCacheStale = false;
    // A wave less than a pixel wide gives a null image, which paintTimeline_impl tests for before
    // drawing.
    if (m_sineImage.isNull())
        return;
    // Index 0 is black and 1 is white: the fill makes the ground white, and the loop sets the
    // curve's pixels to 0.
    m_sineImage.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    m_sineImage.fill(1);
    const int o = vp.x() >= int(r.x()) ? int(r.x()) : 0;
    for (int px = 0; px < w; ++px) {
        // Rows count downwards, so the sine is subtracted. For 41 rows with offset and amplitude
        // at 0.5, the curve is centred on row 20 and its crest reaches row 0.
        const int y = int((1.0 - m_zeroOffset) * (h - 1) - m_amplitude * std::sin((px - o) * 6.28 / waveWidth) * (h - 1));
        // Offset and amplitude can carry the curve past the image, and setPixel accepts only
        // positions inside it.
        if (y >= 0 && y < h)
            m_sineImage.setPixel(px, y, 0);
    }
}

void WaveModifier::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                      QPainter* painter)
{
    const double x = periodPhase(frame);
    if (m_mode == Sine)
        m_previewLevel = float(trim(m_amplitude * std::sin(x * kTwoPi * m_repeatWave) + m_zeroOffset));
    else if (m_mode == Square || m_mode == Sawtooth)
        m_previewLevel = float(trim(shapeValue(x)));
    // The preview shows the wave's level alone as a grey, since there is no colour beneath to
    // multiply here.
    ModifierUtils::paintGreyPreview(*this, outline, offset, painter, m_previewLevel, false);
}

void WaveModifier::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    paintEditDecorationCenterPoint(painter, rect);
}

QList<EffectPropertyEditWidget::Property> WaveModifier::propertyList_impl()
{
    using ModifierUtils::editEntry;
    // Four of the seven properties in the table are listed; the wave mode, the HSV mode and the
    // wave count have no entry.
    return {editEntry(*this, "min", 6, ":/effectIcons/minimumValue.svg", m_min),
            editEntry(*this, "max", 6, ":/effectIcons/maximumValue.svg", m_max),
            editEntry(*this, "zeroOffset", 7, ":/effectIcons/yAxisOffset.svg", m_zeroOffset),
            editEntry(*this, "amplitude", 5, ":/effectIcons/changeAmplitude.svg", m_amplitude)};
}

QString WaveModifier::displayNameForProperty(const QString& name)
{
    return ModifierUtils::displayName(*this, kWaveProperties, name);
}

QString WaveModifier::toolTipForProperty(const QString& name)
{
    return ModifierUtils::toolTip(*this, kWaveProperties, name);
}

Effect::EditWidgetFactoryEnum WaveModifier::widgetFactoryForProperty(const QString& name)
{
    return ModifierUtils::editor(*this, kWaveProperties, name);
}
