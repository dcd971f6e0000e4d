/*
 * Computes looping 3D gradient noise over a group's box, applies it to one component of a node's
 * colour, and draws the same field as grey pictures for the timeline and the map. Positions are
 * fractions of the box's width and height and time is a fraction of a loop, so nodes and pictures
 * share loopedNoise. Its lattice hashes come from m_noiseTable, which must be refilled after a
 * seed change before anything is drawn. The setters end in propertiesChanged, which marks the
 * cached timeline picture stale until the next timeline paint; the map picture is computed afresh
 * on each call.
 */
#include "effects/perlinnoisemodifiereffect.h"

#include "effects/modifierutils.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "zqcommon/random.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>
#include <memory>

namespace {
using ModifierUtils::PropertyText;

// Each row holds a property's name, label, tool tip and editor. The names must match the
// Q_PROPERTY names of the class. QT_TRANSLATE_NOOP only marks the texts for extraction and leaves
// them untranslated here, so translation has to happen at look-up.
const PropertyText kProperties[] = {
    {"seed", QT_TRANSLATE_NOOP("PerlinNoiseModifierEffect", "Random Seed"),
     QT_TRANSLATE_NOOP("PerlinNoiseModifierEffect",
                       "Value used to automatically generated a series of numbers to create the\n"
                       "random noise pattern."),
     Effect::EditDefault},
    {"scale", QT_TRANSLATE_NOOP("PerlinNoiseModifierEffect", "Value Multiplier"),
     QT_TRANSLATE_NOOP("PerlinNoiseModifierEffect", "The height of the peaks in the Perlin noise pattern."),
     Effect::EditPositiveFloatAndZero},
    {"frequency", QT_TRANSLATE_NOOP("PerlinNoiseModifierEffect", "Frequency"),
     QT_TRANSLATE_NOOP("PerlinNoiseModifierEffect",
                       "The apparent \u201croughness\u201d of the Perlin noise pattern."),
     Effect::EditPositiveFloatAndZero},
    {"speed", QT_TRANSLATE_NOOP("PerlinNoiseModifierEffect", "Speed"),
     QT_TRANSLATE_NOOP("PerlinNoiseModifierEffect", "The speed at which the Perlin noise pattern changes"),
     Effect::EditPositiveFloatAndZero},
    {"mode", QT_TRANSLATE_NOOP("PerlinNoiseModifierEffect", "Mode"),
     QT_TRANSLATE_NOOP("PerlinNoiseModifierEffect",
                       "Sets the Perlin Noise Modifi er effect to modify Hue, Saturation, or Brightness."),
     Effect::EditHueSaturationBrightness},
    {"modeAction", QT_TRANSLATE_NOOP("PerlinNoiseModifierEffect", "Action"),
     QT_TRANSLATE_NOOP("PerlinNoiseModifierEffect",
                       "To modify the hue, saturation, or brightness of the effects underneath the\n"
                       "Perlin Noise Modifier effect in a group\u2019s effect stack, select Scale, Replace, or "
                       "Offset."),
     Effect::EditNoneScaleReplaceOffset},
};

// The lattice cell of a coordinate, reduced to the table's 8 bits; huge or
// non-finite coordinates stay defined (an int conversion of them would not).
int latticeCell(double floored)
{
    if (!std::isfinite(floored))
        return 0;
    // fmod keeps the sign, and the mask then wraps negatives upwards: -1 becomes 255, the cell
    // just before 0.
    return int(std::fmod(floored, 256.0)) & 255;
}

// A hue folded by whole turns into (0, 1] from above and [0, 1) from below.
double wrapHue(double r)
{
    if (!std::isfinite(r))
        return 0.0;
    // 1.25 gives 0.25, while exactly 2.0 gives 1.0 and not 0.
    if (r > 1.0)
        return r - (std::ceil(r) - 1.0);
    // -0.25 gives 0.75.
    if (r < 0.0)
        return r - std::floor(r);
    return r;
}
} // namespace

PerlinNoiseModifierEffect::PerlinNoiseModifierEffect(QObject* parent, IPanAndScale* panAndScale)
    : Effect(parent, panAndScale)
{
    setIsModifierEffect(true);
    setEffectTypeName(tr("Perlin Noise Modifier Effect"));
    // Until this runs the table is all zeros and every lattice corner would get the same gradient.
    buildPermutations();
    connect(this, qOverload<>(&Effect::propertiesChanged), this,
            &PerlinNoiseModifierEffect::handlePropertiesChanged);
}

void PerlinNoiseModifierEffect::buildPermutations()
{
    // Our own seedable generator, not the platform's: equal seeds give equal
    // fields on every machine. Entries repeat and are never 0.
    ZqCommonUtils::Random random{quint64(quint32(m_seed))};
    // The second copy serves indices past 255. With entries of at most 255, noise() reaches at
    // most 255 + 255 + 1 = 511, the last slot.
    for (int i = 0; i < 256; ++i) {
        const int v = int(random.bounded(255)) + 1;
        m_noiseTable[i] = v;
        m_noiseTable[i + 256] = v;
    }
}

void PerlinNoiseModifierEffect::setSeed(int seed)
{
    // This does not use store(), because the table has to be rebuilt between storing the seed and
    // emitting: a listener that repaints at once would otherwise see the old field.
    m_seed = seed;
    buildPermutations();
    emit propertiesChanged();
}

void PerlinNoiseModifierEffect::setScale(double scale) { store(m_scale, scale); }

void PerlinNoiseModifierEffect::setFrequency(double frequency) { store(m_frequency, frequency); }

void PerlinNoiseModifierEffect::setSpeed(double speed) { store(m_speed, speed); }

void PerlinNoiseModifierEffect::setMode(int mode) { store(m_mode, notedChoice(mode, 0, 3, "mode")); }

void PerlinNoiseModifierEffect::setModeAction(int action)
{
    store(m_modeAction, checkedChoice(action, None, Offset, Scale, "modeAction"));
}

void PerlinNoiseModifierEffect::handlePropertiesChanged()
{
    // Only a flag is set, so several changes in a row cost one redraw, at the next timeline paint.
    m_noiseImageStale = true;
}

double PerlinNoiseModifierEffect::grad(int hash, double x, double y, double z)
{
    // Gives the dot product of the offset (x, y, z) with a gradient picked by the low four bits,
    // without multiplying. Bits 0 and 1 set the signs: hash 0 gives x + y, hash 13 gives z - y.
    // The 16 cases cover 12 directions, with 12 to 15 repeating earlier ones.
    const int k = hash & 15;
    const double a = k < 8 ? x : y;
    const double b = k < 4 ? y : (k == 12 || k == 14 ? x : z);
    return ((hash & 1) == 0 ? a : -a) + ((hash & 2) == 0 ? b : -b);
}

double PerlinNoiseModifierEffect::noise(double x, double y, double z) const
{
    // The floors are kept because they serve twice: for the cell, and to reduce each coordinate to
    // its offset within that cell. At whole x, y and z all offsets are 0, and so is the noise. An
    // infinite coordinate turns into NaN at the subtraction, which updateValue() later replaces by
    // 0.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const double fz = std::floor(z);
    const int X = latticeCell(fx);
    const int Y = latticeCell(fy);
    const int Z = latticeCell(fz);
    x -= fx;
    y -= fy;
    z -= fz;
    const double u = fade(x);
    const double v = fade(y);
    const double w = fade(z);
    const int* p = m_noiseTable;
    // Hashes the cell's eight corners by chained look-ups: x first, then y, then z. An index that
    // runs past 255 reads the mirrored copy, so cell 255 and cell 0 share their common corners and
    // the field has no seam there.
    const int A = p[X] + Y;
    const int AA = p[A] + Z;
    const int AB = p[A + 1] + Z;
    const int B = p[X + 1] + Y;
    const int BA = p[B] + Z;
    const int BB = p[B + 1] + Z;
    // Blends the corners along x, then y, then z. Each gradient is given the offset from its own
    // corner, hence the -1 for the far ones.
    return lerp(w,
                lerp(v, lerp(u, grad(p[AA], x, y, z), grad(p[BA], x - 1, y, z)),
                     lerp(u, grad(p[AB], x, y - 1, z), grad(p[BB], x - 1, y - 1, z))),
                lerp(v, lerp(u, grad(p[AA + 1], x, y, z - 1), grad(p[BA + 1], x - 1, y, z - 1)),
                     lerp(u, grad(p[AB + 1], x, y - 1, z - 1), grad(p[BB + 1], x - 1, y - 1, z - 1))));
}

double PerlinNoiseModifierEffect::loopTime(double frame) const
{
    const double length = double(endFrame() - startFrame());
    // A one-frame effect has no loop length; its picture stands at the start.
    if (length == 0.0)
        return 0.0;
    // At speed 2, frame 75 of 100 gives 1.5 and so 0.5, halfway through the second loop. Speed 0
    // keeps every frame at 0.
    return std::fmod(frame / length * m_speed, 1.0);
}

// At t = 0.25 the result is 0.75 of the field at 0.25 plus 0.25 of the field at -0.75. As t nears
// 1 the second term takes over and approaches the field at 0, where the loop began.
double PerlinNoiseModifierEffect::loopedNoise(double x, double y, double t) const
{
    const double X = x * m_frequency;
    const double Y = y * m_frequency;
    // Blending the field at t with the one a loop earlier makes both ends of
    // the loop the same field, so the animation never jumps.
    const double n = (1.0 - t) * noise(X, Y, t) + t * noise(X, Y, t - 1.0);
    return n * m_scale;
}

double PerlinNoiseModifierEffect::modifiedNoise(double x, double y, qint64 frame) const
{
    return loopedNoise(x, y, loopTime(double(frame)));
}

double PerlinNoiseModifierEffect::updateValue(double c, double n) const
{
    double r = c;
    switch (m_modeAction) {
    case Scale:
        // Hue 0 is the same as hue 1 but would stay 0 under any factor, so it is scaled as 1: n =
        // -0.25 gives 0.75.
        r = (1.0 + n) * ((m_mode == 0 && c == 0.0) ? 1.0 : c);
        break;
    case Replace:
        r = n;
        break;
    case Offset:
        // Unlike Scale, this also moves a component of 0, which becomes n; 0.5 with n = 0.2 gives
        // 0.6 + 0.2 = 0.8.
        r = (1.0 + n) * c + n;
        break;
    default:
        // With no action the component returns as it came, without being folded or clamped.
        return c;
    }
    // Hue is an angle and wraps round; the other components stop at the ends of their range.
    if (m_mode == 0)
        return wrapHue(r);
    return std::isnan(r) ? 0.0 : ModifierUtils::unitClamp(r);
}

ZqColor PerlinNoiseModifierEffect::colorAtPoint_impl(qint64 frame, int, const QPointF& point, const ZqColor& under)
{
    Group* g = group();
    if (!g)
        return ZqColor(Qt::transparent);
    const double gw = panAndScale()->scale(g->width());
    const double gh = panAndScale()->scale(g->height());
    // A group without extent has every node at its origin.
    const double x = gw != 0.0 ? point.x() / gw : 0.0;
    const double y = gh != 0.0 ? point.y() / gh : 0.0;
    const double n = modifiedNoise(x, y, frame);

    // Only the brightness mode works on a Yxy colour's own Y; the other modes go by hue,
    // saturation and value. The flag must reach hsvOrYxyResult so that v is read back the same
    // way.
    const bool yxy = ModifierUtils::isYxy(under) && m_mode == 2;
    double h = under.hueF();
    double s = under.saturationF();
    double a = under.alphaF();
    double v = yxy ? under.getY() : under.valueF();
    switch (m_mode) {
    case 0:
        h = updateValue(h, n);
        break;
    case 1:
        s = updateValue(s, n);
        break;
    case 2:
        v = updateValue(v, n);
        break;
    case 3:
        a = updateValue(a, n);
        break;
    default:
        break;
    }
    return ModifierUtils::hsvOrYxyResult(yxy, h, s, v, a, under);
}

float PerlinNoiseModifierEffect::pictureGrey(double x, double y, double t) const
{
    if (m_modeAction == None)
        return 0.5f;
    // Maps noise of -1 to 1 onto black to white, so no change shows as mid-grey, the same grey as
    // for None. Larger values, as with a scale above 1, are cut off.
    return float(ModifierUtils::unitClamp((loopedNoise(x, y, t) + 1.0) * 0.5));
}

void PerlinNoiseModifierEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    const QRectF r = effectRectangle(info);
    const QRect vp = painter.viewport();
    const int wd = std::min(int(r.width()), vp.width());
    const int ht = int(r.height());
    // The viewport's place relative to the effect; scrolling changes it and so forces a redraw.
    const double key = vp.x() - r.x();
    if (m_noiseImageStale || m_noiseImage.width() != wd || key != m_noiseImageKey) {
        m_noiseImageStale = false;
        m_noiseImageKey = key;
        m_noiseImage = QImage(std::max(wd, 0), std::max(ht, 0), QImage::Format_ARGB32);
        const qint64 length = endFrame() - startFrame();
        // The timeline shows one still, taken at the middle of the effect.
        const double t = loopTime(double(length / 2));
        for (int py = 0; py < m_noiseImage.height(); ++py) {
            auto* line = reinterpret_cast<QRgb*>(m_noiseImage.scanLine(py));
            for (int px = 0; px < m_noiseImage.width(); ++px)
                line[px] = QColor::fromHsvF(0.0f, 0.0f, pictureGrey(double(px) / wd, double(py) / ht, t), 1.0f).rgba();
        }
    }
    // A width or height of 0 leaves a null image with nothing to draw.
    if (m_noiseImage.isNull())
        return;
    painter.save();
    // This replaces the caller's clip, which the surrounding save and restore bring back.
    painter.setClipRect(r, Qt::ReplaceClip);
    const int x0 = r.x() > vp.x() ? int(vp.x() + r.x()) : vp.x();
    painter.drawImage(QPointF(x0, r.y()), m_noiseImage);
    painter.restore();
}

void PerlinNoiseModifierEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region,
                                                   QPointF* offset, QPainter* painter)
{
    QImage& buffer = mapImage();
    if (!group())
        return;
    std::unique_ptr<QPainter> own;
    QPainter* p = painter;
    const QPainterPath path = offset ? outline.translated(offset->x(), offset->y()) : outline;
    const QRectF bounds = path.controlPointRect();
    const int wd = int(std::floor(bounds.width()));
    const int ht = int(std::floor(bounds.height()));
    // The map image serves as a buffer of one picture row.
    if (buffer.width() != wd) {
        buffer = QImage(std::max(wd, 0), 1, QImage::Format_ARGB32_Premultiplied);
        // Columns outside the repainted region are drawn too: keep them clear.
        buffer.fill(Qt::transparent);
    }
    if (buffer.isNull())
        return;
    if (!p) {
        own.reset(new QPainter(&buffer));
        p = own.get();
    }
    const int ox = offset ? int(offset->x()) : 0;
    const int oy = offset ? int(offset->y()) : 0;
    int x0 = 0;
    int x1 = wd;
    int y0 = 0;
    int y1 = ht;
    if (region) {
        // Turns the region into columns and rows of the picture, limited to its size. QRect's
        // right and bottom are inclusive, hence the + 1: with ox = 100, pixels 120 to 139 become
        // columns 20 up to but not including 40.
        const QRect e = region->boundingRect();
        x0 = e.left() > ox ? e.left() - ox : 0;
        x1 = e.right() + 1 - ox < wd ? e.right() + 1 - ox : wd;
        y0 = e.top() > oy ? e.top() - oy : 0;
        y1 = e.bottom() + 1 - oy < ht ? e.bottom() + 1 - oy : ht;
        p->save();
        p->setClipPath(path, Qt::ReplaceClip);
    }
    const double t = loopTime(double(frame));
    auto* line = reinterpret_cast<QRgb*>(buffer.scanLine(0));
    const double dy = offset ? offset->y() : 0.0;
    for (int y = y0; y < y1; ++y) {
        // The greys are fully opaque, so rgba() already has the values a premultiplied image
        // needs.
        for (int x = x0; x < x1; ++x)
            line[x] = QColor::fromHsvF(0.0f, 0.0f, pictureGrey(double(x) / wd, double(y) / ht, t), 1.0f).rgba();
        // A painter on the buffer itself has nothing to draw the row onto.
        if (!own)
            p->drawImage(QPoint(ox, int(y + dy)), buffer);
    }
    if (region)
        p->restore();
}

void PerlinNoiseModifierEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    paintEditDecorationCenterPoint(painter, rect);
}

QList<EffectPropertyEditWidget::Property> PerlinNoiseModifierEffect::propertyList_impl()
{
    using ModifierUtils::editEntry;
    // Only the numeric factors are listed here; seed, mode and modeAction have just their rows in
    // kProperties.
    return {editEntry(*this, "scale", 5, ":/effectIcons/changeMultiplier.svg", m_scale),
            editEntry(*this, "frequency", 5, ":/effectIcons/changeParticleDensityIcon.svg", m_frequency),
            editEntry(*this, "speed", 5, ":/effectIcons/changeParticleVelocityIcon.svg", m_speed)};
}

QString PerlinNoiseModifierEffect::displayNameForProperty(const QString& name)
{
    // This and the two look-ups below read the same table, so one new row serves all three.
    return ModifierUtils::displayName(*this, kProperties, name);
}

QString PerlinNoiseModifierEffect::toolTipForProperty(const QString& name)
{
    return ModifierUtils::toolTip(*this, kProperties, name);
}

Effect::EditWidgetFactoryEnum PerlinNoiseModifierEffect::widgetFactoryForProperty(const QString& name)
{
    return ModifierUtils::editor(*this, kProperties, name);
}
