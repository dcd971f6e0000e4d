#include "effect.h"

#include "groups/group.h"
#include "project/orderednode.h"
#include "undo/uidgenerator.h"
#include "zqcommon/clock.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>

Effect::Effect(QObject* parent, IPanAndScale& panAndScale)
    : QObject(parent), m_panAndScale(panAndScale), m_uid(UidGenerator::Instance()->createUid())
{
}

Group* Effect::group() const
{
    return m_group;
}

void Effect::setGroup(Group* group)
{
    m_group = group;
}

bool Effect::frameIsValid(qint64 frame, const char* where) const
{
    const qint64 s = startFrame();
    const qint64 e = endFrame();
    if (s <= frame && frame <= e && s != e)
        return true;
    qDebug().noquote() << tr("%1: invalid frame %2 (%3 - %4)").arg(QLatin1String(where)).arg(frame).arg(s).arg(e);
    return false;
}

bool Effect::fadeAt(qint64 frame, ZqColor& fadeColor, double& weight) const
{
    const qint64 t = frame - startFrame();
    if (t < fadeIn()) {
        fadeColor = ZqColor(fadeInColor());
        weight = double(t) / double(fadeIn());
        return true;
    }
    const qint64 u = endFrame() - frame;
    if (u < fadeOut()) {
        fadeColor = ZqColor(fadeOutColor());
        weight = double(u) / double(fadeOut());
        return true;
    }
    return false;
}

ZqColor Effect::colorAtPoint(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    if (!m_group)
        return ZqColor(Qt::black);
    if (!frameIsValid(frame, "colorAtPoint"))
        return ZqColor(Qt::black);
    const ZqColor c = colorAtPoint_impl(frame, ordinal, point, under);
    ZqColor fade;
    double w = 0;
    if (!fadeAt(frame, fade, w))
        return c;
    return ZqColor::unpremultiply(ZqColor::blend(ZqColor::premultiply(fade), c, w));
}

QVector<ZqColor> Effect::colorAtPointList(qint64 frame, const QVector<QPointF>& points, const QVector<ZqColor>& under,
                                          QList<OrderedNode*> nodes)
{
    if (!supportsColorAtPointList()) {
        QVector<ZqColor> result;
        result.reserve(points.size());
        const bool byNumber = m_group && (m_group->rowColumnMode() || m_group->reuseExistingOrder())
            && !m_ordinalFromListIndex;
        for (int i = 0; i < points.size(); ++i) {
            const int ordinal = byNumber ? nodes.at(i)->getOrderNumber() - 1 : i;
            result.append(colorAtPoint(frame, ordinal, points.at(i), under.at(i)));
        }
        return result;
    }
    if (!m_group)
        return QVector<ZqColor>(points.size(), ZqColor(Qt::black));
    if (!frameIsValid(frame, "colorAtPointList"))
        return QVector<ZqColor>(points.size(), ZqColor(Qt::black));
    QVector<ZqColor> list = colorAtPointList_impl(frame, points, under);
    ZqColor fade;
    double w = 0;
    if (fadeAt(frame, fade, w)) {
        // Looked up and premultiplied once per call, not per node.
        const ZqColor f = ZqColor::premultiply(fade);
        for (ZqColor& x : list)
            x = ZqColor::unpremultiply(ZqColor::blend(f, x, w));
    }
    return list;
}

QImage& Effect::paintMapImage(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                              QPainter* painter)
{
    if (!region || !offset || !painter)
        ensureImageSize(outline.controlPointRect());
    if (!frameIsValid(frame, "paintMapImage_impl"))
        return m_mapImage;
    paintMapImage_impl(frame, outline, region, offset, painter);

    const QPainterPath p = offset ? outline.translated(offset->x(), offset->y()) : outline;
    qint64 d = frame - startFrame();
    qint64 D = fadeIn();
    QString reference = fadeInColor();
    if (!(d < D)) {
        d = endFrame() - frame;
        D = fadeOut();
        reference = fadeOutColor();
        if (!(d < D))
            return m_mapImage;
    }
    QPainter own;
    QPainter* fadePainter = painter;
    if (!fadePainter) {
        if (m_mapImage.isNull())
            return m_mapImage;
        own.begin(&m_mapImage);
        fadePainter = &own;
    }
    const QColor screen = ZqColor(reference).getQColor(true);
    const qint64 a = screen.alpha();
    const qint64 a1 = a - (d * a) / D;
    fadePainter->fillPath(p, QColor(screen.red(), screen.green(), screen.blue(), int(a1)));
    fadePainter->setCompositionMode(QPainter::CompositionMode_DestinationAtop);
    const qint64 a2 = qMin<qint64>(255, a + (d * (255 - a)) / D);
    fadePainter->fillPath(p, QColor(0, 0, 0, int(a2)));
    return m_mapImage;
}

QImage& Effect::paintMapActiveEffect(const QPainterPath& outline, QRegion* region, QPointF* offset, QPainter* painter)
{
    emit gotPaintMapActiveEffect();
    return paintMapImage(mapFrameToPaint(), outline, region, offset, painter);
}

qint64 Effect::mapFrameToPaint()
{
    const qint64 now = ZqCommonUtils::Clock::instance()->elapsedMs();
    if (m_animationStartMs < 0)
        m_animationStartMs = now;
    const double frameMs = 1000.0 / m_frameRate;
    qint64 frame = startFrame() + qint64((now - m_animationStartMs) / frameMs);
    if (frame > endFrame()) {
        m_animationStartMs = now;
        frame = startFrame();
    }
    return frame;
}

void Effect::paintEditDecoration(QPainter& painter, const QRectF& rect)
{
    Q_UNUSED(painter)
    Q_UNUSED(rect)
}

void Effect::ensureImageSize(const QRectF& rect)
{
    const QSize size(int(rect.width()), int(rect.height()));
    if (m_mapImage.size() != size)
        m_mapImage = QImage(size, QImage::Format_ARGB32);
    m_mapImage.fill(0);
}

ZqColor Effect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    Q_UNUSED(frame)
    Q_UNUSED(ordinal)
    Q_UNUSED(point)
    Q_UNUSED(under)
    return ZqColor(Qt::black);
}

QVector<ZqColor> Effect::colorAtPointList_impl(qint64 frame, const QVector<QPointF>& points,
                                               const QVector<ZqColor>& under)
{
    Q_UNUSED(frame)
    Q_UNUSED(under)
    return QVector<ZqColor>(points.size(), ZqColor(Qt::black));
}

void Effect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                                QPainter* painter)
{
    Q_UNUSED(frame)
    Q_UNUSED(region)
    Q_UNUSED(offset)
    ensureImageSize(outline.controlPointRect());
    if (painter) {
        painter->fillPath(outline, QBrush(Qt::green));
        return;
    }
    if (m_mapImage.isNull())
        return;
    QPainter own(&m_mapImage);
    own.fillPath(outline, QBrush(Qt::green));
}
