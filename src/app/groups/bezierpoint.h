#pragma once

#include "point.h"

// An outline anchor with a left and a right control handle. The handles are
// absolute positions in the group's frame; moving the anchor leaves them.
class BezierPoint : public Point
{
    Q_OBJECT
public:
    explicit BezierPoint(QObject* parent);
    BezierPoint(QObject* parent, double x, double y, double clx, double cly, double crx, double cry);
    BezierPoint(QObject* parent, const BezierPoint& src, const QPointF& offset, double sx, double sy);

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(const XmlElement& element, QString& error) override;
    Point* copy(QObject* parent, const QPointF& offset, double sx, double sy) const override;
    void paint(QPainter& painter, double scale) const override;
    bool click(double x, double y) override;
    void startDragging() override;
    void dragBy(const QPointF& delta) override;
    void dragTo(const QPointF& offset) override;
    void stopDragging() override;
    QPointF cl() const override;
    QPointF cr() const override;
    int numHotspots() const override;
    Hotspot* hotspotAt(int index) override;
    void setSelected(bool selected) override;
    bool selected() const override;

    // How far a running drag of the point carries each handle.
    QPointF leftHandleDrag() const { return m_grabLeft ? m_handleDragOffset : QPointF(); }
    QPointF rightHandleDrag() const { return m_grabRight ? m_handleDragOffset : QPointF(); }
    QPointF leftHandle() const { return m_left; }
    QPointF rightHandle() const { return m_right; }
    // The handle helpers never emit dirty(): callers repaint on their own terms.
    void clMoveBy(const QPointF& delta) { m_left += delta; }
    void crMoveBy(const QPointF& delta) { m_right += delta; }
    void clDragBy(const QPointF& delta) { m_leftOffset += delta; }
    void crDragBy(const QPointF& delta) { m_rightOffset += delta; }
    void clSetDragToZero() { m_leftOffset = QPointF(); }
    void crSetDragToZero() { m_rightOffset = QPointF(); }
    Command* createClMoveByCommand(QObject* parent, const QPointF& delta);
    Command* createCrMoveByCommand(QObject* parent, const QPointF& delta);

private:
    void createHandleHotspots();

    QPointF m_left;
    QPointF m_right;
    QPointF m_handleDragOffset;
    QPointF m_leftOffset;
    QPointF m_rightOffset;
    bool m_grabLeft = false;
    bool m_grabRight = false;
};
