#pragma once

#include "ipanandscale.h"
#include "layertype.h"

#include <QWidget>

class Command;

// The map canvas. It keeps the zoom (screen pixels per map unit) and offers
// the conversions of IPanAndScale to everything drawn on it, and knows which
// layer is active; switching layers through createSetActiveLayerCommand() is
// a step of the undo history.
class MapWidget : public QWidget, public IPanAndScale
{
    Q_OBJECT
public:
    explicit MapWidget(QWidget* parent = nullptr);

    LayerType activeLayer() const { return m_activeLayer; }
    // Direct switch, no undo step.
    void setActiveLayer(LayerType layer);
    Command* createSetActiveLayerCommand(QObject* parent, LayerType layer);

    double currentScale() const { return m_scale; }
    // Sets the zoom and tells the listeners; nothing else.
    void setScale(double scale);

    double scale(double x) override;
    QPointF scale(const QPointF& p) override;
    QSizeF scale(const QSizeF& size) override;
    double scaleInverse(double x) override;
    QPointF scaleInverse(const QPointF& p) override;
    QPointF toApparentCoords(const QPointF& p) override;
    QRectF toApparentCoords(const QRectF& r) override;
    double toApparentX(double x) override;
    double toApparentY(double y) override;
    QPointF toActualCoords(const QPointF& p) override;
    QRectF toActualCoords(const QRectF& r) override;
    int gridSize() const override;
    QPointF snapToGrid(const QPointF& p) const override;
    double snapToGridX(double x) const override;
    double snapToGridY(double y) const override;

signals:
    void activeLayerChanged(LayerType layer);
    void scaleChanged();

private:
    double snapped(double v) const;

    LayerType m_activeLayer = NoLayer;
    double m_scale = 1.0;
    QPointF m_origin; // subtracted after scaling; only printing moves it
};
