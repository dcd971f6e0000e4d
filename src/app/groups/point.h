#pragma once

#include "project/xmltree.h"

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QPointF>

class Command;
class Hotspot;
class QPainter;

// A corner of a group outline, joined to its neighbours by straight segments.
// Coordinates are map units relative to the group's origin. A drag is
// previewed through a transient offset; the stored position changes only
// through moveBy()/moveTo(), which the undoable commands call.
class Point : public QObject
{
    Q_OBJECT
public:
    explicit Point(QObject* parent);
    Point(QObject* parent, double x, double y);
    // A scaled copy of src's stored position: offset + (sx * x, sy * y).
    Point(QObject* parent, const Point& src, const QPointF& offset, double sx, double sy);
    ~Point() override;

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    // The stored anchor, without any drag offset.
    QPointF position() const { return m_position; }

    virtual QDomElement createElement(QDomDocument& doc, bool& ok);
    virtual bool loadElement(const XmlElement& element, QString& error);
    virtual Point* copy(QObject* parent, const QPointF& offset, double sx, double sy) const;
    virtual void paint(QPainter& painter, double scale) const;
    virtual bool contains(double x, double y);
    virtual bool click(double x, double y);
    virtual void moveBy(const QPointF& delta);
    virtual void moveTo(const QPointF& position);
    virtual void startDragging();
    virtual void dragBy(const QPointF& delta);
    virtual void dragTo(const QPointF& offset);
    virtual void stopDragging();
    virtual QPointF pt() const;
    virtual QPointF cl() const;
    virtual QPointF cr() const;
    virtual int numHotspots() const;
    virtual Hotspot* hotspotAt(int index);
    virtual void setSelected(bool selected);
    virtual bool selected() const;

    static XmlElement firstElement(const XmlElement& parent);
    // Reads one point and moves element on to the next "Point" sibling. A null
    // element is the end of the list: true with point = null.
    static bool pointFromElement(XmlElement& element, QObject* parent, QString& error, Point*& point);

    Command* createSelectPointCommand(QObject* parent, bool select);
    Command* createPointMoveToCommand(QObject* parent, const QPointF& position);
    Command* createPointMoveByCommand(QObject* parent, const QPointF& delta);

signals:
    void dirty();

protected:
    // The hit rectangle of a stored position: 8 units square from (x - 2, y - 2).
    static bool hits(const QPointF& position, double x, double y);
    void paintAnchor(QPainter& painter, double scale) const;
    QList<Hotspot*> m_hotspots;

private:
    QPointF m_position;
    QPointF m_dragOffset;
    bool m_selected = false;
    int m_type = 0;
};
