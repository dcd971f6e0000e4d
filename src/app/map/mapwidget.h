#pragma once

#include "ipanandscale.h"
#include "layertype.h"

#include <QCursor>
#include <QList>
#include <QWidget>

class Command;
class FixtureLayer;
class GroupLayer;

// The map canvas. It knows which layer is active; switching layers through
// createSetActiveLayerCommand() is a step of the undo history. It keeps the
// zoom and offers every map object the conversion to its pixels.
class MapWidget : public QWidget, public IPanAndScale
{
    Q_OBJECT
public:
    explicit MapWidget(QWidget* parent = nullptr);

    LayerType activeLayer() const { return m_activeLayer; }
    // Direct switch, no undo step.
    void setActiveLayer(LayerType layer);
    Command* createSetActiveLayerCommand(QObject* parent, LayerType layer);

    FixtureLayer* fixtureLayer() const { return m_fixtureLayer; }
    GroupLayer* groupLayer() const { return m_groupLayer; }

    // Screen pixels per map unit; never 0.
    double zoom() const { return m_scale; }
    void setZoom(double scale);
    // Subtracted after scaling; (0, 0) except while the map is printed.
    QPointF origin() const { return m_origin; }
    void setOrigin(const QPointF& origin) { m_origin = origin; }

    double scale(double x) const override;
    QPointF scale(const QPointF& p) const override;
    QSizeF scale(const QSizeF& size) const override;
    double scaleInverse(double x) const override;
    QPointF scaleInverse(const QPointF& p) const override;
    QPointF toApparentCoords(const QPointF& p) const override;
    QRectF toApparentCoords(const QRectF& r) const override;
    double toApparentX(double x) const override;
    double toApparentY(double y) const override;
    QPointF toActualCoords(const QPointF& p) const override;
    QRectF toActualCoords(const QRectF& r) const override;

    // A stack of override cursors; a pop without a push is harmless.
    void pushCursor(const QCursor& cursor);
    void popCursor();
    int cursorDepth() const { return m_cursorStack.size(); }

public slots:
    void requestPaint();

signals:
    void activeLayerChanged(LayerType layer);
    void scaleChanged();

private:
    LayerType m_activeLayer = NoLayer;
    FixtureLayer* m_fixtureLayer;
    GroupLayer* m_groupLayer;
    double m_scale = 1.0;
    QPointF m_origin;
    QList<QCursor> m_cursorStack;
};
