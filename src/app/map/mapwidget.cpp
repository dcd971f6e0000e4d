#include "mapwidget.h"

#include "fixturelayer.h"
#include "grouplayer.h"
#include "undo/setactivelayercommand.h"

MapWidget::MapWidget(QWidget* parent)
    : QWidget(parent), m_fixtureLayer(new FixtureLayer(this)), m_groupLayer(new GroupLayer(this, *this))
{
}

void MapWidget::setActiveLayer(LayerType layer)
{
    if (layer == m_activeLayer)
        return;
    m_activeLayer = layer;
    emit activeLayerChanged(layer);
}

Command* MapWidget::createSetActiveLayerCommand(QObject* parent, LayerType layer)
{
    return new SetActiveLayerCommand(parent, this, layer);
}

void MapWidget::setZoom(double scale)
{
    Q_ASSERT_X(scale != 0.0, "MapWidget::setZoom", "m_scale != 0.0");
    m_scale = scale;
    emit scaleChanged();
}

double MapWidget::scale(double x) const
{
    return m_scale * x;
}

QPointF MapWidget::scale(const QPointF& p) const
{
    return m_scale * p;
}

QSizeF MapWidget::scale(const QSizeF& size) const
{
    return m_scale * size;
}

double MapWidget::scaleInverse(double x) const
{
    Q_ASSERT_X(m_scale != 0.0, "MapWidget::scaleInverse", "m_scale != 0.0");
    return x / m_scale;
}

QPointF MapWidget::scaleInverse(const QPointF& p) const
{
    Q_ASSERT_X(m_scale != 0.0, "MapWidget::scaleInverse", "m_scale != 0.0");
    return p / m_scale;
}

QPointF MapWidget::toApparentCoords(const QPointF& p) const
{
    return m_scale * p - m_origin;
}

QRectF MapWidget::toApparentCoords(const QRectF& r) const
{
    return QRectF(m_scale * r.topLeft() - m_origin, m_scale * r.size());
}

double MapWidget::toApparentX(double x) const
{
    return m_scale * x - m_origin.x();
}

double MapWidget::toApparentY(double y) const
{
    return m_scale * y - m_origin.y();
}

QPointF MapWidget::toActualCoords(const QPointF& p) const
{
    Q_ASSERT_X(m_scale != 0.0, "MapWidget::toActualCoords", "m_scale != 0.0");
    return (p + m_origin) / m_scale;
}

QRectF MapWidget::toActualCoords(const QRectF& r) const
{
    Q_ASSERT_X(m_scale != 0.0, "MapWidget::toActualCoords", "m_scale != 0.0");
    return QRectF((r.topLeft() + m_origin) / m_scale, r.size() / m_scale);
}

void MapWidget::pushCursor(const QCursor& cursor)
{
    m_cursorStack.append(cursor);
    setCursor(cursor);
}

void MapWidget::popCursor()
{
    if (m_cursorStack.isEmpty())
        return;
    m_cursorStack.removeLast();
    if (m_cursorStack.isEmpty())
        unsetCursor();
    else
        setCursor(m_cursorStack.last());
}

void MapWidget::requestPaint()
{
    update();
}
