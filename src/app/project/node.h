#pragma once

#include "project/xmltree.h"
#include "zqcolor/zqcolor.h"

#include <QColor>
#include <QDomElement>
#include <QJSValue>
#include <QObject>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <memory>

class Command;
class Fixture;
struct NodeFrame;
class IPanAndScale;
class NodeAddressEditWidget;
class NodeProfile;
class PowerSupplyPort;
class QDomDocument;
class QImage;
class QJSEngine;
class QPainter;

// One individually addressable light cell of a fixture: a rectangle or ellipse
// inside the fixture's outline with its DMX start address in its supply port,
// its channel layout and, while a frame renders, its current colour. The
// fixture owns its nodes.
class Node : public QObject
{
    Q_OBJECT
public:
    // Stored in files as a plain integer: any int must be a legal value.
    enum Shape : int { Rectangle = 0, Ellipse = 1 };

    Node(IPanAndScale& panAndScale, Fixture* fixture, int address, double x, double y, double width,
         double height, Node::Shape shape);
    ~Node() override;

    QString uid() const;
    Fixture* fixture() const;
    NodeProfile* profile() const;
    // Replaces the profile; -1 takes the fixture's node type. The new profile
    // takes both of the fixture's curves.
    void createProfile(int type);

    // Zero-based address of the node's first channel; users see address + 1.
    Q_INVOKABLE int address() const;
    // Stores the address and tells the listeners, also when it did not change.
    // The port's own bookkeeping is not touched here.
    void setAddress(int address);
    // The fixture told of the node's repaints and, unless the node follows
    // another's address, of its address changes, before any listener.
    void setOwner(Fixture* fixture, bool hearsAddress);
    bool addressVisible() const;
    void setAddressVisible(bool visible);

    QString portUid() const;
    // Stores the uid, then files the node into the port its fixture names,
    // when the controller model knows that port.
    void setPortUid(const QString& uid);
    // The port the node's bytes go to: null when unpatched, or while its
    // address is one the port refused.
    PowerSupplyPort* port() const;
    Command* createSetNodeAddressCommand(QObject* parent, int address);
    void populateAndFormatEditWidget(NodeAddressEditWidget* w);

    // The top-left corner on the map, turned with the fixture.
    Q_INVOKABLE double x() const;
    Q_INVOKABLE double y() const;
    double unRotatedX() const;
    double unRotatedY() const;
    void setX(double x);
    void setY(double y);
    // Position and size inside the fixture's unrotated frame.
    double nodeX() const;
    double nodeY() const;
    double width() const;
    double height() const;
    void setWidth(double width);
    void setHeight(double height);
    // Place and size inside the fixture together, as they are stored.
    QRectF localRect() const;
    void setLocalRect(const QRectF& rect);
    Shape shape() const;
    void setShape(Node::Shape shape);
    void setDirty();
    QPainterPath painterPath() const;
    QPointF center() const;
    QPolygonF polygon() const;

    void reset();
    ZqColor currentColor() const;
    // The colour the map shows: one given as such, else the current colour's
    // screen colour (worked out only when asked).
    QColor displayColor() const;
    // displayColor().rgb(), without a colour made for a frame's plain RGB.
    QRgb displayRgb() const;
    void setCurrentColor(ZqColor& color);
    void paint(QPainter* painter, const ZqColor& color);
    void paint(QPainter* painter, const QColor& color);
    void paint(QPainter* painter, const QImage& image, const QPointF& origin);
    // Writes the node's channel bytes into its port and, with a painter, draws it.
    void commit(QPainter* painter);
    void paintAddress(QPainter& painter);
    void paintConflictingAddress(QPainter& painter);
    // The record every frame reads and writes of this node; the fixture
    // layer and the groups walk these rather than the nodes.
    NodeFrame* frame() const { return m_frame; }
    // Copies the fixture's colour settings into the frame record again.
    void refreshColorSettings();

    QDomElement createElement(QDomDocument& doc, bool& ok) const;
    bool loadElement(const XmlElement& e, QString& error, bool keepUid);
    static XmlElement firstElement(const XmlElement& parent);
    static bool nodeFromElement(XmlElement& e, IPanAndScale& panAndScale, Fixture* fixture, QString& error,
                                Node*& node);
    static bool uniqueNodeFromElement(XmlElement& e, IPanAndScale& panAndScale, Fixture* fixture,
                                      QString& error, Node*& node);

signals:
    void needsRepaint();
    void addrChanged(const Node& n, int oldAddr, int newAddr);

private:
    // A node for the file readers, without a profile until its element is read.
    Node(IPanAndScale& panAndScale, Fixture* fixture, bool freshUid);
    static bool fromElement(XmlElement& e, IPanAndScale& panAndScale, Fixture* fixture, QString& error,
                            Node*& node, bool keepUid);
    // Into the port, or left off it (with a warning) when the port refuses
    // the node's address; null takes it off any port.
    void fileInto(PowerSupplyPort* port);
    void calculatePainterPath();
    void drawNode(QPainter& painter);
    QPointF labelCentre(double fx, double fy);

    struct Impl;
    std::unique_ptr<Impl> d;

    NodeProfile* m_profile = nullptr;
    NodeFrame* m_frame = nullptr;
    // The colour given as such to show on the map, while the record says so.
    QColor m_displayColor;
};

QJSValue nodeToScriptValue(QJSEngine* engine, Node* const& node);
void nodeFromScriptValue(const QJSValue& value, Node*& node);
