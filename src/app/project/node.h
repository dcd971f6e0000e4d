#pragma once

#include <QColor>
#include <QObject>
#include <QPolygonF>
#include <QPointer>
#include <QString>

#include "zqcolor/zqcolor.h"

class Fixture;
class NodeProfile;
class IPanAndScale;
class PowerSupplyPort;
class QImage;
class QPainter;

// One individually addressable light cell of a fixture: its DMX start address
// in its supply port, the uid of that port and its channel layout. The fixture
// owns its nodes.
class Node : public QObject
{
    Q_OBJECT
public:
    Node(Fixture* fixture, int address);
    ~Node() override;

    QString uid() const { return m_uid; }
    Fixture* fixture() const { return m_fixture; }
    NodeProfile* profile() const { return m_profile; }
    // Replaces the profile; -1 takes the fixture's node type.
    void createProfile(int type);

    // Zero-based address of the node's first channel; users see address + 1.
    int address() const { return m_address; }
    // Stores the address and tells the listeners, also when it did not change.
    // The port's own bookkeeping is not touched here.
    void setAddress(int address);

    QString portUid() const { return m_portUid; }
    // Stores the uid, then files the node into the port its fixture names,
    // when the controller model knows that port.
    void setPortUid(const QString& uid);
    PowerSupplyPort* port() const;

    // Geometry in map units. x() and y() are the node's top-left corner on the
    // map: its offset in the fixture turned with the fixture, plus the
    // fixture's position.
    double x() const;
    double y() const;
    // Both at once: (x(), y()).
    QPointF position() const;
    double unRotatedX() const;
    double unRotatedY() const;
    // Inverse of the unrotated position.
    void setX(double x);
    void setY(double y);
    double width() const { return m_width; }
    double height() const { return m_height; }
    void setWidth(double width) { m_width = width; }
    void setHeight(double height) { m_height = height; }
    // The outline in map-view pixels, corners in order around the node.
    QPolygonF polygon() const;

    // Colour of the frame being rendered: rows composite over it.
    void reset();
    const ZqColor* currentColor() const { return &m_currentColor; }
    void setCurrentColor(ZqColor& color);
    QColor displayColor() const { return m_displayColor; }
    // Composites the colour like setCurrentColor() and shows it; draws the
    // node when a painter is given.
    void paint(QPainter* painter, const ZqColor& color);
    // Shows a screen colour; the current colour does not change.
    void paint(QPainter* painter, const QColor& color);
    // Shows the pixel of an effect's image under the node's centre; origin is
    // the image's top-left in map-view pixels.
    void paint(QPainter* painter, const QImage& image, const QPointF& origin);

signals:
    void needsRepaint();
    void addrChanged(const Node& node, int oldAddr, int newAddr);

private:
    Fixture* m_fixture;
    QString m_uid;
    int m_address;
    NodeProfile* m_profile = nullptr;
    QPointer<PowerSupplyPort> m_port;
    QString m_portUid;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_width = 10.0;
    double m_height = 10.0;
    ZqColor m_currentColor;
    QColor m_displayColor;

    const IPanAndScale* panAndScale() const;
    void draw(QPainter* painter, const QColor& brush) const;
};
