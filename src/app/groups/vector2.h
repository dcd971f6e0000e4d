#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QRectF>

class Hotspot;
class MacroCommand;
class PaintablePath;
class Point;
class QPainter;
class QPainterPath;
class QPixmap;

// The editable outline of a group: paintable paths drawn as one painter path.
// Caches its painter path and bitmap per scale until a path reports a change;
// selects, drags and resizes points and returns every permanent change as a
// command. Positions are map units relative to the group's origin.
class Vector2 : public QObject
{
    Q_OBJECT
public:
    Vector2();
    ~Vector2() override;

    // Not owned: one paintable path can sit in several outlines.
    void addPaintablePath(PaintablePath* path);
    QList<PaintablePath*> paintablePaths() const { return m_paths; }

    // Smallest anchor x and y (with drag offsets); x and y keep their values
    // when the first path has no point.
    void topLeft(double& x, double& y);
    // Smallest anchor x and y of the selected points (with drag offsets);
    // none when no point is selected.
    QPointF selectedTopLeft(const QPointF& none) const;
    // Of the bounding rectangle of painterPath(1.0), curve bulges included.
    double width();
    double height();
    QPainterPath* painterPath(double scale);
    QPixmap* render(double scale);

    void addPoint(Point* point);
    void removePoint(Point* point);
    void paintEditDecoration(QPainter& painter, double scale);
    Point* overPoint(const QPointF& pos);

    void click(const QPointF& pos);
    void shiftClick(const QPointF& pos);
    void controlClick(const QPointF& pos);
    MacroCommand* createDeselectAllPointsCommand(QObject* parent);

    void drag(const QPointF& delta);
    void stopDrag(MacroCommand* macro, const QPointF& pos);
    MacroCommand* createRezeroPointsCommand(QPointF& offset);

    // Proportional resize about the group's origin through every hotspot.
    // False when the outline has no width or no height to scale from.
    bool calculateScalingFactors();
    bool startResize(double x, double y);
    void resize(double dw, double dh);
    void doResize(double dw, double dh);
    void stopResize(MacroCommand* macro, double dw, double dh);

public slots:
    void handlePathDirty();
    void handleStartMarquee(QPointF pos);
    void handleMarquee(QRectF rect);
    void handleStopMarquee(QPointF pos);

private:
    QList<Point*> allPoints() const;
    QList<Hotspot*> allHotspots() const;
    // The share of a size change that falls on one hotspot.
    QPointF shareOf(int index, double dw, double dh) const;
    bool selectedPointContains(const QPointF& pos) const;
    void clickPoints(const QPointF& pos);
    void executeDeselectAll();
    void clearCaches();

    QList<PaintablePath*> m_paths;
    QMap<double, QPixmap*> m_pixmapCache;
    QMap<double, QPainterPath*> m_painterPathCache;
    QMap<int, double> m_xFactors;
    QMap<int, double> m_yFactors;
};
