/*
 * Works out where a frame falls between two neighbouring palette colours and blends them.
 * segmentAt does this timing for both the node colours and the map picture. Node colours pass
 * through colorAtFrame, which holds one computed colour until the frame, the timing or a property
 * changes; the map picture blends the screen versions of the colours and is worked out at each
 * call. The timeline bar does not use segmentAt but draws the palette as gradients.
 */
#include "effects/washeffect.h"

#include "effects/solidmapfill.h"
#include "groups/group.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

using ZqColorPickerLib::ZqColorPickerUtils;

#include <QDebug>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

WashEffect::WashEffect(QObject* parent, IPanAndScale* panAndScale, const QString& typeName)
    : ColorListEffect(parent, panAndScale, typeName)
{
    // Palette edits, loop and timing all come through here; the cached colour
    // would otherwise outlive the edit until another frame is asked.
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &WashEffect::dropCache);
}

WashEffect::~WashEffect() = default;

void WashEffect::setLoop(bool loop)
{
    m_loop = loop;
    // The signal also reaches dropCache, so the cached colour needs no clearing here.
    emit propertiesChanged();
}

// Resetting the frame alone is enough, since colorAtFrame computes anew when any one of its four
// keys differs.
void WashEffect::dropCache() { m_cache.frame = -1; }

QString WashEffect::displayNameForProperty(const QString& name)
{
    if (name == QLatin1String("loop"))
        return tr("Loop");
    return ColorListEffect::displayNameForProperty(name);
}

QString WashEffect::toolTipForProperty(const QString& name) { return Effect::toolTipForProperty(name); }

int WashEffect::getStartIndex(double offset, double segment) const
{
    const int index = int(std::floor(offset / segment));
    // An index past the palette is logged and falls back to the first colour, so getColor is not
    // asked for an entry beyond the end.
    if (index >= numColors()) {
        qDebug() << "WashEffect: start index out of range:" << index << "at offset" << offset;
        return 0;
    }
    return index;
}

bool WashEffect::segmentAt(qint64 frame, Segment* segment)
{
    const int n = numColors();
    const qint64 s = startFrame();
    const qint64 e = endFrame();
    // Both end frames count as inside. A single colour has nothing to blend with, and the callers
    // then show colour 0.
    if (frame < s || frame > e || n <= 1)
        return false;
    const double offset = progress(frame) * double(e - s);
    // With loop on there are as many blends as colours, otherwise one fewer. For four colours over
    // 100 frames, offset 80 with loop gives segments of 25, index 3, a blend from colour 3 to 0
    // and weight 0.2. Without loop the segments are 33.3 long, and the same offset gives index 2,
    // a blend from 2 to 3 and weight 0.4.
    const int k = m_loop ? n : n - 1;
    const double length = double(duration()) / double(k);
    // The length is a divisor below, so an effect without duration gets no segment.
    if (!(length > 0.0))
        return false;
    const int i = getStartIndex(offset, length);
    segment->from = i;
    segment->to = i + 1 < n ? i + 1 : 0;
    // Only rounding takes the index out of range; the weight then stays in the
    // range the blend accepts.
    segment->weight = qBound(0.0, (offset - i * length) / length, 1.0);
    return true;
}

ZqColor WashEffect::getLatestColor(qint64 frame)
{
    ZqColorLibrary* lib = ZqColorLibrary::Instance();
    Segment seg;
    // The fallback reads colour 0, so the palette must not be empty; colorAtFrame checks that
    // before calling.
    if (!segmentAt(frame, &seg))
        return lib->get(getColor(0));
    return ZqColor::blend(lib->get(getColor(seg.from)), lib->get(getColor(seg.to)), seg.weight);
}

ZqColor WashEffect::colorAtFrame(qint64 frame)
{
    const qint64 s = startFrame();
    const qint64 e = endFrame();
    const int repeat = effectRepeat();
    if (frame != m_cache.frame || s != m_cache.start || e != m_cache.end || repeat != m_cache.repeat) {
        // An empty palette is black; kept in the cache too, so the nodes of a
        // frame after the first cost no palette look-up at all.
        m_cache.color = numColors() == 0 ? ZqColor(Qt::black) : getLatestColor(frame);
        m_cache.frame = frame;
        m_cache.start = s;
        m_cache.end = e;
        m_cache.repeat = repeat;
    }
    return m_cache.color;
}

ZqColor WashEffect::getBaseColor(qint64 frame) { return colorAtFrame(frame); }

ZqColor WashEffect::colorAtPoint_impl(qint64 frame, int, const QPointF&, const ZqColor&)
{
    return getBaseColor(frame);
}

std::optional<ZqColor> WashEffect::uniformColor_impl(qint64 frame)
{
    return getBaseColor(frame);
}

QColor WashEffect::getDisplayColorAtFrame(qint64 frame)
{
    ZqColorLibrary* lib = ZqColorLibrary::Instance();
    // Outside the effect, or with a single colour, the first colour stands.
    ZqColor x = lib->get(getColor(0));
    Segment seg;
    if (segmentAt(frame, &seg)) {
        // The map shows the blend of what the screen can show of each colour.
        const ZqColor a(ZqColorPickerUtils::getScreenRepresentationColor(lib->get(getColor(seg.from))));
        const ZqColor b(ZqColorPickerUtils::getScreenRepresentationColor(lib->get(getColor(seg.to))));
        x = ZqColor::blend(a, b, seg.weight);
    }
    return ZqColorPickerUtils::getScreenRepresentationColor(x);
}

void WashEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                    QPainter* painter)
{
    // getDisplayColorAtFrame reads colour 0 without a check, so an empty palette has to stop here.
    if (numColors() < 1 || !group())
        return;
    fillMapOutline(mapImage(), outline, offset, painter, getDisplayColorAtFrame(frame));
}

void WashEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListEffect::paintEditDecoration_impl(painter, rect);
}

void WashEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    const int n = numColors();
    // Without the closing blend, or with fewer than two colours, the inherited gradient painting
    // does the work.
    if (!m_loop || n <= 1) {
        paintTimeLineGradients(painter, info, effectRectangle(info));
        return;
    }
    painter.save();
    Q_ASSERT_X(effectRepeat() != 0, "WashEffect", "effectRepeat() != 0");
    const QRectF r = effectRectangle(info);
    // One tile is drawn for each repeat, but no more than the bar has whole pixels: 100 repeats on
    // a bar 40.7 wide give 40 tiles. A bar narrower than one pixel gives 0 and is skipped, which
    // also avoids a division by zero.
    const int m = int(qMin<double>(std::trunc(r.width()), double(effectRepeat())));
    if (m > 0) {
        const double w = r.width() / m;
        QLinearGradient gradient(r.x(), r.y(), r.x() + w, r.y());
        gradient.setSpread(QGradient::PadSpread);
        ZqColorLibrary* lib = ZqColorLibrary::Instance();
        // One stop more than there are colours: the last repeats colour 0 at position 1. Three
        // colours sit at 0, 1/3 and 2/3, and the first returns at 1.
        for (int q = 0; q <= n; ++q) {
            const QString c = getColor(q == n ? 0 : q);
            gradient.setColorAt(double(q) / double(n), ZqColorPickerUtils::getScreenRepresentationColor(lib->get(c)));
        }
        double x = r.x();
        for (int i = 0; i < m; ++i) {
            painter.fillRect(QRectF(x, r.y(), w, r.height()), QBrush(gradient));
            x += w;
            // The gradient's ends are positions on the bar, not in the tile, so they must move
            // along with each tile.
            gradient.setStart(x, r.y());
            gradient.setFinalStop(x + w, r.y());
        }
    }
    painter.restore();
}
