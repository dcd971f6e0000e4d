#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>

// Tracks one mouse drag: where it started, where the mouse is and how far it
// moved since the previous position. Positions are the caller's (map widget
// pixels on the map).
class DragPos : public QObject
{
    Q_OBJECT
public:
    DragPos(QObject* parent, double x, double y);

    virtual void start(double x, double y);
    virtual void setPos(double x, double y);
    virtual void stop();
    virtual QPointF deltaPos() const { return m_currentPos - m_startPos; }
    virtual QPointF pos() const { return m_currentPos; }

    QRectF rect() const { return QRectF(m_startPos, QSizeF(m_currentPos.x() - m_startPos.x(), m_currentPos.y() - m_startPos.y())); }
    bool dragging() const { return m_dragging; }
    void incrementStartPos(double dx, double dy) { m_startPos += QPointF(dx, dy); }
    double startX() const { return m_startPos.x(); }
    double startY() const { return m_startPos.y(); }
    double endX() const { return m_currentPos.x(); }
    double endY() const { return m_currentPos.y(); }

signals:
    void deltaPosChanged(qreal x, qreal y);
    void currentDeltaPosChanged(QPointF delta);
    void startDrag(QPointF pos);
    void drag(QRectF rect);
    void stopDrag(QPointF pos);

private:
    bool m_dragging = false;
    QPointF m_startPos;
    QPointF m_currentPos;
    QPointF m_lastPos;
    QPointF m_lastDelta;
};
