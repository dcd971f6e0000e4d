#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>

// Follows one mouse drag at a time: where it started, where the mouse is and
// how far it moved since the previous position. The owner reuses it for every
// drag (start on press, setPos on each move, stop on release).
class DragPos : public QObject
{
    Q_OBJECT
public:
    DragPos(QObject* parent, double x, double y);

    virtual void start(double x, double y);
    // Positions follow even when no drag runs; signals only during a drag.
    virtual void setPos(double x, double y);
    virtual void stop();
    virtual QPointF deltaPos();
    virtual QPointF pos();

    // Not normalised: negative width or height when the mouse went left or up.
    QRectF rect() const;
    bool dragging() const { return m_dragging; }
    void incrementStartPos(double dx, double dy);
    double startX() const { return m_startPos.x(); }
    double startY() const { return m_startPos.y(); }
    double endX() const { return m_currentPos.x(); }
    double endY() const { return m_currentPos.y(); }
    QPointF lastDelta() const { return m_lastDelta; }

signals:
    void deltaPosChanged(qreal x, qreal y);
    void currentDeltaPosChanged(QPointF delta);
    void startDrag(QPointF pos);
    void drag(QRectF rect);
    void stopDrag(QPointF pos);

private:
    bool m_dragging = false;
    QPointF m_startPos;
    // Before the first start or setPos both sit at the construction point.
    QPointF m_currentPos;
    QPointF m_lastPos;
    QPointF m_lastDelta;
};
