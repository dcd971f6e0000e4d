// How an effect paints its block on the timeline canvas.
#include "effects/effect.h"

#include "effects/effectfactory.h"
#include "project/svgloader.h"
#include "shows/showgroup.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QCache>
#include <QImage>
#include <QPair>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
const QString kFadeHandle = QStringLiteral(":/timeline/changeFadeHandle.svg");
const QString kResizeHandle = QStringLiteral(":/timeline/resizeHandle.svg");
const QString kRepeatMarker = QStringLiteral(":/timeline/repeatMarker.svg");

// Rendered once, at the height of the first block that needs it.
const QPixmap& repeatMarkerPixmap(int height)
{
    // A local static puts off the rendering until the first paint, when the application object
    // that QPixmap needs already exists. Later calls get this same pixmap whatever height they
    // pass.
    static const QPixmap pixmap = SvgLoader::pixmap(kRepeatMarker, 11, height);
    return pixmap;
}

// These are the four states in which a block's place is provisional and may be invalid. Both the
// early exit in paintTimeline and the red overlay depend on this test.
bool inLiveMove(const Effect& e)
{
    return e.dragging() || e.pushing() || e.rightResizing() || e.leftResizing();
}

// Filling an antialiased shape costs far more than copying its pixels, and
// the blocks of a show share a few fade shapes: each is filled once into a
// sprite at its sub-pixel offset (to 1/64 pixel) and then copied. Only small
// shapes are kept, and only so many.
void fillFadeShape(QPainter& painter, const QPainterPath& path, const QColor& color)
{
    const QRectF box = path.boundingRect();
    if (box.width() <= 0.0 || box.height() <= 0.0)
        return; // a fade without length covers nothing
    // A sprite is copied pixel for pixel, so it is right only for a painter without any transform;
    // even a plain translation takes the direct path.
    if (box.width() > 64.0 || box.height() > 64.0 || !painter.deviceTransform().isIdentity()) {
        painter.fillPath(path, color);
        return;
    }
    // Each entry has the default cost of 1, so the limit is 512 sprites; beyond that the cache
    // deletes the least recently used ones.
    static QCache<QByteArray, QImage> sprites(512);
    // The position is split into a whole pixel, where the sprite is drawn, and a fraction, which
    // is part of the shape. For x = 12.3 the origin is 12 and the offset is 19/64, about 0.297.
    // Equal shapes at the same fraction can then share a sprite anywhere on the canvas.
    const QPoint origin(int(std::floor(box.x())), int(std::floor(box.y())));
    const QPointF offset(std::round((box.x() - origin.x()) * 64.0) / 64.0,
                         std::round((box.y() - origin.y()) * 64.0) / 64.0);
    // The shape relative to its box, at the quantised offset; the key is its
    // outline to 1/1024 pixel and the colour.
    const QPainterPath local = path.translated(offset - box.topLeft());
    QByteArray key;
    // Four bytes for the colour, then nine for each path element: one for its type and two 4-byte
    // coordinates.
    key.reserve(4 + local.elementCount() * 9);
    const QRgb rgba = color.rgba();
    key.append(reinterpret_cast<const char*>(&rgba), sizeof(rgba));
    for (int i = 0; i < local.elementCount(); ++i) {
        const QPainterPath::Element e = local.elementAt(i);
        const qint32 xy[2] = {qint32(std::lround(e.x * 1024.0)), qint32(std::lround(e.y * 1024.0))};
        key.append(char(e.type));
        key.append(reinterpret_cast<const char*>(xy), sizeof(xy));
    }
    QImage* sprite = sprites.object(key);
    if (!sprite) {
        // The extra pixel leaves room for the antialiased edge and for an offset that rounds up to
        // a full 1.0. An offset of 0.297 and a width of 20 give 21 + 1 = 22 pixels.
        sprite = new QImage(int(std::ceil(offset.x() + box.width())) + 1, int(std::ceil(offset.y() + box.height())) + 1,
                            QImage::Format_ARGB32_Premultiplied);
        sprite->fill(Qt::transparent);
        QPainter p(sprite);
        p.setRenderHint(QPainter::Antialiasing, painter.testRenderHint(QPainter::Antialiasing));
        p.fillPath(local, color);
        // The painter has to finish before the image is stored and drawn from.
        p.end();
        // The cache owns the sprite from here on. Its cost of 1 is below the limit, so the insert
        // can't drop it at once and the pointer stays valid for the draw below.
        sprites.insert(key, sprite);
    }
    painter.drawImage(origin, *sprite);
}
} // namespace

QRectF Effect::effectRectangle(PainterInfo& info) const
{
    // The canvas has a left margin of 10 pixels, and each block is a pixel short of its full width
    // and height so that neighbours stay apart. With firstFrame 100 and 2 pixels per frame, a
    // block of 50 frames starting at 110 gets x = 30 and a width of 99.
    return QRectF(10.0 + double(startFrame() - info.firstFrame) * info.pixelsPerFrame,
                  1.0 + double(row() - info.firstRow) * info.pixelsPerRow + info.firstRowY,
                  double(duration()) * info.pixelsPerFrame - 1.0, info.pixelsPerRow - 1.0);
}

// The order of the calls is the stacking order: each layer covers the ones before it, so the
// handles end up on top. A block at an invalid place gets only the red overlay and none of the
// other layers.
void Effect::paintTimeline(QPainter& painter, PainterInfo& info, bool simulating)
{
    const QRectF r = effectRectangle(info);
    if (inLiveMove(*this) && !validDragLocation()) {
        paintInvalidDragOverlay(painter, info, r);
        return;
    }
    paintTimeline_impl(painter, info);
    if (!simulating)
        paintActiveOverlay(painter, info, r);
    paintRepeatMarkers(painter, info, r);
    paintFade(painter, info, r);
    paintEffectIcon(painter, info, r);
    paintOutline(painter, info, r);
    if (mayChangeFade())
        paintFadeHandles(painter, info, r);
    if (mayResize())
        paintResizeHandles(painter, info, r);
}

void Effect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    const QRectF r = effectRectangle(info);
    painter.fillRect(r, Qt::gray);
    QFont font(QStringLiteral("Arial"), 14);
    // Qt accepts only pixel sizes above zero, so a very low block still asks for a size of 1.
    font.setPixelSize(qMax(1, int(r.height() * 0.5)));
    painter.save();
    painter.setFont(font);
    painter.drawText(r, Qt::AlignCenter | Qt::TextWrapAnywhere, effectTypeName() + QStringLiteral("'s Timeline Widget"));
    painter.restore();
}

void Effect::paintInvalidDragOverlay(QPainter& painter, PainterInfo&, const QRectF& rect)
{
    // Repeats the caller's test, so a direct call for a block at a valid place paints nothing.
    if (inLiveMove(*this) && !validDragLocation())
        painter.fillRect(rect, QColor(255, 0, 0, 200));
}

void Effect::paintActiveOverlay(QPainter& painter, PainterInfo& info, const QRectF& rect)
{
    if (marqueeing() || !editable() || dragging() || pushing() || !group())
        return;
    const qint64 f = mapFrameToPaint();
    // The shade runs from the block's start to the frame now being painted and darkens towards it,
    // up to about a quarter black. With 2 pixels per frame, frame 130 of a block starting at 110
    // gives a shade 40 pixels wide.
    const double x1 = rect.x() + info.pixelsPerFrame * double(f - startFrame());
    QLinearGradient gradient(rect.x(), rect.y(), x1, rect.y());
    gradient.setColorAt(0.0, QColor(0, 0, 0, 0));
    gradient.setColorAt(1.0, QColor(0, 0, 0, 64));
    painter.fillRect(QRectF(rect.x(), rect.y(), x1 - rect.x(), info.pixelsPerRow), gradient);
}

void Effect::paintRepeatMarkers(QPainter& painter, PainterInfo&, const QRectF& rect)
{
    // Capping the count at the width keeps each segment at least a pixel wide and bounds the
    // number of markers drawn. A count of 1 or less has no inner boundary to mark.
    const double m = qMin(double(effectRepeat()), rect.width());
    if (m <= 1.0)
        return;
    painter.save();
    painter.translate(rect.topLeft());
    const QPixmap& marker = repeatMarkerPixmap(int(rect.height()));
    // Markers go on the boundaries between repeats, and the 5 pixels taken off centre the 11-pixel
    // marker on each. A width of 300 with 3 repeats gives segments of 100 and markers at 95 and
    // 195.
    const double segment = rect.width() / m;
    for (int i = 1; i < m; ++i)
        painter.drawPixmap(int(i * segment - 5), 0, marker);
    painter.restore();
}

QPainterPath Effect::fadeInPath(PainterInfo& info, const QRectF& r) const
{
    // The outline forms one triangle along the top edge and one along the bottom, which leaves an
    // open wedge that starts at the middle of the left side and reaches full height at a. With no
    // fade-in, a equals the left edge and the shape has no width.
    const double a = r.x() + info.pixelsPerFrame * double(fadeIn());
    QPainterPath path;
    path.moveTo(r.x(), r.y());
    path.lineTo(a, r.y());
    path.lineTo(r.x(), r.y() + r.height() * 0.5);
    path.lineTo(a, r.y() + r.height());
    path.lineTo(r.x(), r.y() + r.height());
    path.closeSubpath();
    return path;
}

QPainterPath Effect::fadeOutPath(PainterInfo& info, const QRectF& r) const
{
    // The frames left once the fade-in has taken its share; a fade-out longer than this is cut off
    // where the fade-in ends.
    const qint64 avail = endFrame() - startFrame() + 1 - fadeIn();
    const qint64 out = fadeOut();
    double v = 0.0;
    double ratio = 0.0;
    if (avail < 0) {
        v = 0.0;
    } else if (avail >= out) {
        v = double(out);
    } else {
        v = double(avail);
        // The cut fade keeps its slope, so its wedge is already partly closed where it begins. A
        // duration of 100 with a fade-in of 70 and a fade-out of 40 leaves 30 frames and a ratio
        // of 0.25; in a block 40 pixels high the wedge then opens at 5 and 35. The divisor can't
        // be 0, because out is larger than avail, which is at least 0 here.
        ratio = 1.0 - double(avail) / double(out);
    }
    const double right = r.x() + r.width();
    const double b = right - info.pixelsPerFrame * v;
    QPainterPath path;
    path.moveTo(right, r.y());
    path.lineTo(b, r.y());
    path.lineTo(b, r.y() + ratio * r.height() / 2.0);
    path.lineTo(right, r.y() + r.height() / 2.0);
    path.lineTo(b, r.y() + r.height() - ratio * r.height() / 2.0);
    path.lineTo(b, r.y() + r.height());
    path.lineTo(right, r.y() + r.height());
    path.closeSubpath();
    return path;
}

void Effect::paintFade(QPainter& painter, PainterInfo& info, const QRectF& rect)
{
    painter.save();
    // Keeps a fade longer than its block from spilling over the neighbours.
    painter.setClipRect(rect);
    painter.setPen(Qt::darkGray);
    // The dark gray pen matters only in the faint case, since the filled shapes are drawn without
    // an outline.
    auto paintOne = [&](const QString& color, const QPainterPath& path) {
        const QColor c = ZqColorPickerUtils::getScreenRepresentationColor(color);
        if (c.alphaF() < 0.1) {
            // Nearly invisible: the outline shows the fade's shape.
            painter.setBrush(c);
            painter.drawPath(path);
        } else {
            fillFadeShape(painter, path, c);
        }
    };
    paintOne(fadeInColor(), fadeInPath(info, rect));
    paintOne(fadeOutColor(), fadeOutPath(info, rect));
    painter.restore();
}

void Effect::paintEffectIcon(QPainter& painter, PainterInfo& info, const QRectF& rect)
{
    const QRect q(int(std::round(rect.x())), int(std::round(rect.y())), int(std::round(rect.width())),
                  int(std::round(rect.height())));
    const double centre = q.x() + q.width() * 0.5;
    // The icon sits at the middle of the block, so a block whose middle is out of view skips it
    // altogether, even if the icon's edge would still show.
    if (!(centre > 0.0 && centre < info.viewportWidth))
        return;
    // The box is 7 pixels lower than the block and the icon 3 smaller than the box: a block 39
    // pixels high gets a box of 32 and an icon of 29.
    const int m = int(rect.height() - 7);
    // A type without an icon (the green-screen modifier) gets no empty box.
    const QPixmap* icon = EffectFactory::effectTypeName2Pixmap(effectTypeName(), m - 3, -1);
    if (!icon || icon->isNull())
        return;
    // Left edge of the box that centres it in the block: a width of 200 and a box of 32 give 100 -
    // 16 = 84. It turns negative when the block is narrower than the box, which rules out the
    // cached path.
    const int o = int(q.width() * 0.5 - m / 2);
    // The box with its icon, composed once per icon and size: one copy per
    // block instead of a translucent box and an icon. It needs no clip when
    // it fits the block.
    if (m > 0 && o >= 0 && o + m + 1 <= q.width() && m + 4 <= q.height() && painter.deviceTransform().isIdentity()) {
        static QCache<QPair<qint64, int>, QImage> boxes(64);
        // The pixmap's cache key stands for its contents, so a different icon gets its own entry,
        // and m separates the sizes.
        const QPair<qint64, int> key(icon->cacheKey(), m);
        QImage* box = boxes.object(key);
        if (!box) {
            // One pixel more than m, because drawRect with a one-pixel pen covers m + 1 pixels
            // each way.
            box = new QImage(m + 1, m + 1, QImage::Format_ARGB32_Premultiplied);
            box->fill(Qt::transparent);
            QPainter p(box);
            p.setPen(Qt::gray);
            p.setBrush(QColor(255, 255, 255, 192));
            p.drawRect(0, 0, m, m);
            p.drawPixmap(2, 2, *icon);
            p.end();
            boxes.insert(key, box);
        }
        painter.drawImage(QPoint(q.x() + o, q.y() + 3), *box);
        return;
    }
    // Blocks too small for the whole box, and painters with a transform, get the same picture
    // drawn directly and clipped to the block.
    painter.save();
    painter.setClipRect(q);
    painter.translate(q.x(), q.y());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::gray);
    painter.setBrush(QColor(255, 255, 255, 192));
    painter.drawRect(o, 3, m, m);
    painter.drawPixmap(o + 2, 5, *icon);
    painter.restore();
}

void Effect::paintOutline(QPainter& painter, PainterInfo& info, const QRectF& rect)
{
    painter.save();
    painter.setPen(QPen(QBrush(Qt::gray), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // Very long blocks are drawn with lines that end just past the viewport.
    auto limit = [&info](double x) { return int(x > 0.0 ? qMin(x, double(info.viewportWidth + 3)) : x); };
    // Only the far side is limited: with a viewport 800 wide, a right edge at 5000 becomes 803,
    // out of sight, while a negative left edge stays as it is.
    const int left = limit(rect.x());
    const int right = limit(rect.x() + rect.width());
    const int top = int(std::floor(rect.y()));
    // The last pixel row inside the block: with y = 81 and a height of 39 this is 119. The right
    // line, in contrast, lies in the one-pixel gap after the block.
    const int bottom = int(std::floor(rect.y() + rect.height() - 1));
    if (!active()) {
        // The two ends of a block at rest, filled as the one-pixel lines they are.
        painter.fillRect(QRect(QPoint(left, qMin(top, bottom)), QPoint(left, qMax(top, bottom))), Qt::gray);
        painter.fillRect(QRect(QPoint(right, qMin(top, bottom)), QPoint(right, qMax(top, bottom))), Qt::gray);
        painter.restore();
        return;
    }
    // The first state that applies decides: blue while marqueeing, then green for idle, red for
    // editable, and blue for the rest.
    QColor colour = Qt::blue;
    if (!marqueeing())
        colour = idle() ? Qt::green : editable() ? Qt::red : Qt::blue;
    auto frame = [&painter](int l, int t, int r, int b) {
        painter.drawLine(l, t, r, t);
        painter.drawLine(r, t, r, b);
        painter.drawLine(r, b, l, b);
        painter.drawLine(l, b, l, t);
    };
    painter.setPen(QPen(QBrush(colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Two coloured frames, one inside the other, make a border two pixels thick; the white frame
    // inside them sets it off from the block's content.
    frame(left, top, right, bottom);
    frame(left + 1, top + 1, right - 1, bottom - 1);
    painter.setPen(QPen(QBrush(Qt::white), 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    frame(left + 2, top + 2, right - 2, bottom - 2);
    painter.restore();
}

void Effect::paintFadeHandles(QPainter& painter, PainterInfo& info, const QRectF& rect)
{
    painter.save();
    // With a fade of 0 the handle is centred about a pixel inside the block's edge, and the clip
    // cuts off the half that would lie outside.
    painter.setClipRect(rect);
    const QPixmap handle = SvgLoader::pixmap(kFadeHandle, -1, int(rect.height() - 2));
    const int half = handle.width() / 2;
    painter.drawPixmap(int(rect.x() + rect.width() - info.pixelsPerFrame * double(fadeOut()) - half - 1),
                       int(rect.y() + 1), handle);
    // Drawn second, so the fade-in handle lies on top where the two meet.
    painter.drawPixmap(int(rect.x() + info.pixelsPerFrame * double(fadeIn()) - half + 1), int(rect.y() + 1), handle);
    painter.restore();
}

void Effect::paintResizeHandles(QPainter& painter, PainterInfo& info, const QRectF& rect)
{
    // A block of 20 pixels or less has no room for two handles and a middle. The width is
    // truncated first, so 20.9 pixels still counts as 20. The resize hit tests apply a similar
    // limit but count in whole frames, so the two can differ slightly near the threshold.
    if (std::trunc(double(duration()) * info.pixelsPerFrame) <= 20.0)
        return;
    painter.save();
    const QPixmap handle = SvgLoader::pixmap(kResizeHandle, -1, int(rect.height() - 2));
    painter.drawPixmap(int(rect.x() + rect.width() - handle.width() - 1), int(rect.y() + 1), handle);
    painter.drawPixmap(int(rect.x() + 2), int(rect.y() + 1), handle);
    painter.restore();
}

QRectF Effect::leftResizeRect(PainterInfo&, const QRectF& r) const
{
    // The width stays at 10 pixels however narrow the block is, so the left and right rectangles
    // overlap in a block under 20 pixels wide.
    return QRectF(r.x(), r.y(), 10, r.height());
}

QRectF Effect::rightResizeRect(PainterInfo&, const QRectF& r) const
{
    return QRectF(r.x() + r.width() - 10, r.y(), 10, r.height());
}

// paintOutline picks its colours itself and does not use these brushes, so a change here does not
// reach the outline.
QBrush Effect::activeBrush() { return QBrush(Qt::red); }
QBrush Effect::editableBrush() { return QBrush(Qt::green); }
QBrush Effect::draggingBrush() { return QBrush(Qt::blue); }
QBrush Effect::rightResizeBrush() { return QBrush(Qt::cyan); }
QBrush Effect::leftResizeBrush() { return QBrush(Qt::green); }
