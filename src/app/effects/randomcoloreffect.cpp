/*
 * Gives a whole frame one colour that changes from repeat to repeat. A seeded list of colours is
 * built ahead in reloadColors and rebuilt whenever a property changes; node colours, the uniform
 * colour and the map picture all ask colorAtFrame, which picks the entry for the current repeat
 * and blends it into the next. The timeline draws the same list directly, one segment per colour.
 * Painting therefore relies on the list being current and never empty.
 */
#include "effects/randomcoloreffect.h"

#include "effects/solidmapfill.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcommon/random.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

using ZqColorPickerLib::ZqColorPickerUtils;

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace {
// A draw in the range the seeds and hues have always used: 0 .. 2^31 - 1.
int draw(ZqCommonUtils::Random& random) { return int(random.next32() & 0x7fffffffu); }
} // namespace

struct RandomColorEffect::Impl
{
    // Runs while the owner is still being constructed and m_pimpl is not yet set, so reloadColors
    // may call only base class methods on owner, none that go through m_pimpl.
    explicit Impl(RandomColorEffect* owner) : owner(owner), seed(draw(ZqCommonUtils::Random::global()))
    {
        reloadColors();
    }

    void reloadColors();
    ZqColor colorAtFrame(qint64 frame);
    int numColors() const { return randomColors.size(); }

    RandomColorEffect* owner;
    quint64 fadeTime = 0;
    int seed;
    // Holds at least the base colour once constructed; the modulo in colorAtFrame and the assert
    // in paintTimeline_impl depend on that.
    QList<ZqColor> randomColors;
};

void RandomColorEffect::Impl::reloadColors()
{
    randomColors.clear();
    const ZqColor base = ZqColorLibrary::Instance()->get(owner->getBaseColor());
    const int h0 = base.hue16();
    const double s = base.saturationF();
    const double v = base.valueF();
    const double a = base.alphaF();
    // The project's own generator, seeded from the stored seed: the series
    // is the same on every platform.
    ZqCommonUtils::Random random{quint64(quint32(seed))};
    randomColors.append(base);
    int prev = base.hue16();
    // No more colours than frames: a duration of 2 with 5 repeats gives 2. At 1 or below, the base
    // colour stands alone.
    const qint64 n = qMin<qint64>(owner->duration(), owner->effectRepeat());
    for (qint64 i = 1; i < n; ++i) {
        int h = 0;
        do {
            // Hues are compared around the circle, so a difference above 310 is also too close:
            // after 20, a draw of 340 differs by 320 but lies only 40 degrees away and is drawn
            // again, while 70 is accepted.
            h = std::abs((h0 + draw(random)) % 360);
        } while (std::abs(prev - h) < 50 || std::abs(prev - h) > 310);
        // A grey base has no hue, marked by -1. Keeping its saturation would make every later
        // colour grey too, so those get full saturation and value.
        const bool grey = h0 == -1;
        randomColors.append(ZqColor::fromHsvF(h / 360.0, grey ? 1.0 : s, grey ? 1.0 : v, a,
                                              ColorUtils::HuelockProfileID(0)));
        prev = h;
    }
}

ZqColor RandomColorEffect::Impl::colorAtFrame(qint64 frame)
{
    const int n = numColors();
    if (n == 1)
        return ZqColorLibrary::Instance()->get(owner->getBaseColor());
    const qint64 s = owner->startFrame();
    const qint64 e = owner->endFrame();
    const double span = double(e - s);
    // The share of a repeat spent fading, at most all of it: fadeTime 6 with 3 colours over a
    // duration of 90 gives 0.2.
    const double f = qMin(1.0, double(fadeTime) * n / double(owner->duration()));
    // Both c, where the fade starts, and pos below are measured on the whole effect's span, not in
    // frames of one repeat.
    const qint64 c = qint64((f > 0.0 ? 1.0 - f : 1.0) * span);
    const int k = owner->repeatNumber(frame);
    // The list can be shorter than the repeat count, so a repeat beyond it shows magenta instead
    // of reading out of range.
    const ZqColor c1 = k < n ? randomColors.at(k) : ZqColor(Qt::magenta);
    const qint64 pos = qint64(span * owner->progress(frame));
    if (pos < c)
        return c1;
    // The last colour wraps round and fades back to the base colour.
    const ZqColor& c2 = randomColors.at((k + 1) % n);
    // With span 100 and c 80, pos 90 gives 0.5. Without a fade c equals span, and the check avoids
    // dividing by zero when pos reaches the end.
    const double w = span == double(c) ? 0.0 : double(pos - c) / (span - double(c));
    ZqColor result(Qt::black);
    result.setRgbF(c1.redF() + (c2.redF() - c1.redF()) * w, c1.greenF() + (c2.greenF() - c1.greenF()) * w,
                   c1.blueF() + (c2.blueF() - c1.blueF()) * w, c1.alphaF() + (c2.alphaF() - c1.alphaF()) * w);
    return result;
}

RandomColorEffect::RandomColorEffect(QObject* parent, IPanAndScale* panAndScale)
    : FixedColorEffect(parent, panAndScale), m_pimpl(new Impl(this))
{
    setHasRepeat(true);
    setEffectTypeName(tr("Random Color Effect"));
    setEffectRepeat(3);
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &RandomColorEffect::on_this_propertiesChanged);
}

RandomColorEffect::~RandomColorEffect() = default;

quint64 RandomColorEffect::getFadeTime() const { return m_pimpl->fadeTime; }

void RandomColorEffect::setFadeTime(quint64 frames)
{
    m_pimpl->fadeTime = frames;
    emit propertiesChanged();
}

int RandomColorEffect::getSeed() const { return m_pimpl->seed; }

void RandomColorEffect::setSeed(int seed)
{
    m_pimpl->seed = seed;
    // Rebuilt before the signal, so the series matches the seed even while signals are blocked.
    // The connected slot repeats the work with the same result.
    m_pimpl->reloadColors();
    emit propertiesChanged();
}

QList<ZqColor> RandomColorEffect::randomColors() const { return m_pimpl->randomColors; }
ZqColor RandomColorEffect::colorAtFrame(qint64 frame) { return m_pimpl->colorAtFrame(frame); }
// The base colour, duration and repeat count all shape the list. With the seed and base colour
// unchanged, a higher repeat count only extends the series.
void RandomColorEffect::on_this_propertiesChanged() { m_pimpl->reloadColors(); }

ZqColor RandomColorEffect::colorAtPoint_impl(qint64 frame, int, const QPointF&, const ZqColor&)
{
    return m_pimpl->colorAtFrame(frame);
}

// The colour does not depend on the point, so one value holds for every node in the frame.
std::optional<ZqColor> RandomColorEffect::uniformColor_impl(qint64 frame)
{
    return m_pimpl->colorAtFrame(frame);
}

void RandomColorEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                           QPainter* painter)
{
    if (!group())
        return;
    fillMapOutline(mapImage(), outline, offset, painter,
                   ZqColorPickerUtils::getScreenRepresentationColor(m_pimpl->colorAtFrame(frame)));
}

void RandomColorEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    painter.save();
    const QRectF r = effectRectangle(info);
    const int n = m_pimpl->numColors();
    Q_ASSERT_X(0 != n, "RandomColorEffect", "0 != m_pimpl->numColors()");
    // At most one segment per whole pixel of width, so a narrow rectangle shows only the first
    // colours, and one under a pixel wide shows none.
    const int m = int(qMin<double>(std::trunc(r.width()), double(n)));
    if (m <= 0) {
        painter.restore();
        return;
    }
    const double w = r.width() / m;
    painter.setPen(Qt::NoPen);
    // The fading share of each segment: fadeTime 10 with 3 segments over a duration of 100 gives
    // 0.3, so the colour holds for the first 0.7.
    const double t = qBound(0.0, double(m_pimpl->fadeTime) * m / double(duration()), 1.0);
    auto screen = [&](int i) {
        const ZqColor c = i >= 0 && i < n ? m_pimpl->randomColors.at(i) : ZqColor(Qt::magenta);
        return ZqColorPickerUtils::getScreenRepresentationColor(c);
    };
    double x = r.x();
    for (int i = 0; i < m; ++i) {
        const QRectF segment(x, r.y(), w, r.height());
        if (t != 0.0) {
            QLinearGradient gradient(x, r.y(), x + w, r.y());
            gradient.setColorAt(0.0, screen(i));
            gradient.setColorAt(1.0 - t, screen(i));
            gradient.setColorAt(1.0, screen(i == m - 1 ? 0 : i + 1));
            painter.fillRect(segment, QBrush(gradient));
        } else {
            // Without a fade each colour is solid: a plain fill paints the
            // same pixels as a gradient of one colour, far cheaper.
            painter.fillRect(segment, screen(i));
        }
        x += w;
    }
    painter.restore();
}

QString RandomColorEffect::displayNameForProperty(const QString& name)
{
    if (name == QLatin1String("fadeTime"))
        return tr("Fade Time");
    if (name == QLatin1String("seed"))
        return tr("Seed");
    return FixedColorEffect::displayNameForProperty(name);
}

QString RandomColorEffect::toolTipForProperty(const QString& name)
{
    if (name == QLatin1String("fadeTime"))
        return tr("The relative length of time for the colors in the random sequence to fade \ninto one another.");
    if (name == QLatin1String("seed"))
        return tr("An automatically generated series of numbers that generates the random color\nsequence, "
                  "beginning with the base color.");
    return Effect::toolTipForProperty(name);
}

// Only the two properties added by this class are answered here; other names go on to the base
// class.
Effect::EditWidgetFactoryEnum RandomColorEffect::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("fadeTime"))
        return EditEffectTime;
    if (name == QLatin1String("seed"))
        return EditDefault;
    return FixedColorEffect::widgetFactoryForProperty(name);
}
