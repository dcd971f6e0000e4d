#include "mapwidget.h"

#include "shell/preferences.h"
#include "undo/setactivelayercommand.h"

MapWidget::MapWidget(QWidget* parent) : QWidget(parent) {}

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

void MapWidget::setScale(double scale)
{
    Q_ASSERT_X(scale != 0.0, "MapWidget::setScale", "m_scale != 0.0");
    m_scale = scale;
    emit scaleChanged();
}

double MapWidget::scale(double x)
{
    return m_scale * x;
}

QPointF MapWidget::scale(const QPointF& p)
{
    return m_scale * p;
}

QSizeF MapWidget::scale(const QSizeF& size)
{
    return m_scale * size;
}

double MapWidget::scaleInverse(double x)
{
    Q_ASSERT_X(m_scale != 0.0, "MapWidget::scaleInverse", "m_scale != 0.0");
    return x / m_scale;
}

QPointF MapWidget::scaleInverse(const QPointF& p)
{
    Q_ASSERT_X(m_scale != 0.0, "MapWidget::scaleInverse", "m_scale != 0.0");
    return p / m_scale;
}

QPointF MapWidget::toApparentCoords(const QPointF& p)
{
    return m_scale * p - m_origin;
}

QRectF MapWidget::toApparentCoords(const QRectF& r)
{
    return QRectF(m_scale * r.topLeft() - m_origin, m_scale * r.size());
}

double MapWidget::toApparentX(double x)
{
    return m_scale * x - m_origin.x();
}

double MapWidget::toApparentY(double y)
{
    return m_scale * y - m_origin.y();
}

QPointF MapWidget::toActualCoords(const QPointF& p)
{
    Q_ASSERT_X(m_scale != 0.0, "MapWidget::toActualCoords", "m_scale != 0.0");
    return (p + m_origin) / m_scale;
}

QRectF MapWidget::toActualCoords(const QRectF& r)
{
    Q_ASSERT_X(m_scale != 0.0, "MapWidget::toActualCoords", "m_scale != 0.0");
    return QRectF((r.topLeft() + m_origin) / m_scale, r.size() / m_scale);
}

int MapWidget::gridSize() const
{
    return Preferences::Instance()->gridSize();
}

double MapWidget::snapped(double v) const
{
    if (!Preferences::Instance()->snapToGrid())
        return v;
    const int grid = gridSize();
    const int n = int(v);
    // A grid of 0 or less cannot be snapped to.
    return grid > 0 ? double(n - n % grid) : double(n);
}

QPointF MapWidget::snapToGrid(const QPointF& p) const
{
    return QPointF(snapped(p.x()), snapped(p.y()));
}

double MapWidget::snapToGridX(double x) const
{
    return snapped(x);
}

double MapWidget::snapToGridY(double y) const
{
    return snapped(y);
}
