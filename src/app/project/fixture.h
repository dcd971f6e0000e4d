#pragma once

// Complete, so that scripts receive the nodes a fixture hands out as objects.
#include "node.h"
#include "project/xmltree.h"
#include "zqcolor/colorutils.h"

#include <QColor>
#include <QDomElement>
#include <QJSValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <memory>

class Command;
class NodeProfile;
class FixtureLayer;
class QDomDocument;
class QJSEngine;
class QMouseEvent;
class QPainter;
class PowerSupplyPort;
class QPixmap;

// A lighting product placed on the map: a rectangle of a given model (its
// artwork), position, size and rotation, owning the nodes that are its
// individually addressed light cells. It carries the colour settings every
// node's conversion reads, the uid of the supply port it is patched to and its
// selection state. Every user edit of it is an undoable command it makes.
class Fixture : public QObject
{
    Q_OBJECT
public:
    // A node whose address follows an editable node: base address + offset ×
    // the dependent node's own byte width.
    struct DependentNode
    {
        DependentNode(Node* n = nullptr, int o = 0) : node(n), offset(o) {}
        Node* node;
        int offset;
    };

    Fixture(QObject* parent, FixtureLayer& layer, int type, const char* vectorUid, int nodeType);
    ~Fixture() override;

    // --- File and identity --------------------------------------------------
    static XmlElement firstElement(const XmlElement& parent);
    static bool fixtureFromElement(XmlElement& e, QObject* parent, FixtureLayer& layer, QString& error,
                                   Fixture*& f);
    static bool uniqueFixtureFromElement(XmlElement& e, QObject* parent, FixtureLayer& layer,
                                         QString& error, Fixture*& f);
    bool loadElement(const XmlElement& e, QString& error, bool keepIdentity);
    QDomElement createElement(QDomDocument& doc, bool& ok) const;
    Q_INVOKABLE QString uid() const;
    void setUid(const QString& uid);
    FixtureLayer& layer() const;

    // --- Properties ---------------------------------------------------------
    Q_INVOKABLE int type() const;
    QString vectorUid() const;
    double vectorWidth() const;
    double vectorHeight() const;
    Q_INVOKABLE QString name() const;
    Q_INVOKABLE void setName(const QString& name);
    int nodeType() const;
    QString nodeTypeName() const;
    void setNodeTypeName(const QString& name);
    // Whether the nodes still end inside one universe with that type; refuses
    // (changing nothing, emitting nothing) when they would not.
    bool setNodeType(int nodeType);
    Q_INVOKABLE int curveType() const;
    Q_INVOKABLE void setCurveType(int curveType);
    Q_INVOKABLE int onBoardCurveType() const;
    Q_INVOKABLE void setOnBoardCurveType(int curveType);
    Q_INVOKABLE int ioMode() const;
    // A mode other than the current one brings the node type that mode has
    // at the current bit depth; the current mode leaves the node type as it is.
    Q_INVOKABLE bool setIOModeID(int mode);
    // Both as given, as a project file holds them (RGB In/Out beside nodes of
    // four channels, say): false, changing nothing, for a type or mode that
    // does not exist or a type the nodes cannot take in one universe.
    bool setNodeTypeAndIOMode(int nodeType, int mode);
    Q_INVOKABLE int currentIOModeIDIndex() const;
    // -1 (with a debug line) for a position outside the profile's list.
    Q_INVOKABLE int ioModeForIndex(int index) const;
    Q_INVOKABLE int huelockEnabled() const;
    Q_INVOKABLE void setHueLockEnabled(int enabled);
    Q_INVOKABLE int currentHueLockEnabledIndex() const;
    ColorUtils::HuelockProfileID huelockProfileID() const;
    int huelockProfileIDInt() const;
    void setHuelockProfileID(ColorUtils::HuelockProfileID id);
    Q_INVOKABLE int bitsPerChannel() const;
    Q_INVOKABLE int bitsPerChannelIndex() const;
    QColor color() const;
    void setColor(const QColor& color);
    Q_INVOKABLE bool active() const;
    Q_INVOKABLE void setActive(bool active);
    bool dragging() const;
    void setDragging(bool dragging);
    QPointF dragPos() const;

    // --- Geometry (map units unless the name ends in T) ---------------------
    Q_INVOKABLE double x() const;
    Q_INVOKABLE double y() const;
    // The position as stored, without a drag's offset and not kept on the
    // map as x() and y() keep it: what moves a whole layout and undoes a move.
    double storedX() const;
    double storedY() const;
    Q_INVOKABLE void setX(double x);
    Q_INVOKABLE void setY(double y);
    Q_INVOKABLE void setLocation(double x, double y);
    Q_INVOKABLE double width() const;
    Q_INVOKABLE double height() const;
    // Sizes that are not positive numbers are refused (with a debug line).
    Q_INVOKABLE void setWidth(double width);
    Q_INVOKABLE void setHeight(double height);
    // The size and every node's place and size in it, exactly as they are:
    // what an undone resize gives back, where scaling back would round.
    struct SizeState
    {
        double width = 0.0;
        double height = 0.0;
        QList<QRectF> nodes; // in the order of node(i)
    };
    SizeState sizeState() const;
    void restoreSizeState(const SizeState& size);
    Q_INVOKABLE double rotation() const;
    Q_INVOKABLE void setRotation(double degrees);
    Q_INVOKABLE QPointF center() const;
    double xT() const;
    double yT() const;
    double widthT() const;
    double heightT() const;
    QPolygonF polygon() const;
    QPolygonF actualPolygon() const;
    virtual bool isAtPoint(const QPoint& p);
    bool handleMousePress(QMouseEvent* e);
    bool handleMouseMove(QMouseEvent* e);
    bool handleMouseRelease(QMouseEvent* e);
    // activeLayer: whether the fixture layer is the one being edited.
    void paint(QPainter& painter, bool activeLayer);
    QPixmap* selectedPixmap() const;
    QPixmap* unselectedPixmap() const;
    QPixmap* inactivePixmap() const;
    void setDirty();

    // --- Nodes ---------------------------------------------------------------
    int nodeCount() const;
    // Every node, dependent ones included, in node order (the per-frame walks use it).
    const QList<Node*>& nodes() const;
    // Null (with a debug line) for an index out of range.
    Q_INVOKABLE Node* node(int index) const;
    int nodeIndex(Node* node) const;
    int editableNodeCount() const;
    Node* editableNode(int index) const;
    int editableNodeIndex(Node* node) const;
    // Takes the node over as an editable node.
    void addNode(Node& node);
    // Takes the node over as a dependent of parent.
    void addNode(Node& node, Node& parent, int offset);
    QList<DependentNode> dependentNodes(const Node& node);

    // --- Addresses ------------------------------------------------------------
    int nodeAddress(int index) const;
    int nodeFixtureAddress(int index) const;
    int nodeBytes(int index) const;
    void setNodeAddress(int index, int address);
    int editableNodeAddress(int index) const;
    int editableNodeFixtureAddress(int index) const;
    int totalNodeBytes() const;
    // Lays the nodes out one after another from start, each taking its own bytes.
    void setAllNodeAddresses(int start);
    bool testSetAllNodeAddresses(int start, int bytesPerNode) const;
    // Marks every address a node byte uses; addresses outside the list are skipped.
    void updateAddressBitmap(QList<bool>& bitmap) const;

    // --- Port -----------------------------------------------------------------
    Q_INVOKABLE QString portUid() const;
    // Takes the fixture off its current port, then patches it and its nodes to
    // the port with this uid (an empty uid leaves it unpatched).
    void setPortUid(const QString& uid);
    Q_INVOKABLE QString portName() const;
    // 1-based position of the fixture's port in the project's port tree; 0 for none.
    int portNameIndex() const;
    // The supply ports of the project's own controller in tree order (controller
    // ports, their supplies, their ports): the numbering of portNameIndex().
    static QList<PowerSupplyPort*> projectSupplyPorts();

    // --- Edit commands (unexecuted; null when refused) -------------------------
    Command* createSetFixtureActiveCommand(QObject* parent, bool active);
    Command* createSetFixtureLocationCommand(QObject* parent, double x, double y);
    Command* createSetFixtureXCommand(QObject* parent, double x);
    Command* createSetFixtureYCommand(QObject* parent, double y);
    Command* createSetFixtureWidthCommand(QObject* parent, double width);
    Command* createSetFixtureHeightCommand(QObject* parent, double height);
    Command* createSetFixtureRotationCommand(QObject* parent, double degrees);
    Command* createSetFixtureNameCommand(QObject* parent, const QString& name);
    Command* createSetFixtureColorCommand(QObject* parent, const QColor& color);
    Command* createSetFixtureNodeTypeCommand(QObject* parent, int nodeType);
    Command* createSetFixtureBPCCommand(QObject* parent, int index);
    Command* createSetFixtureCurveTypeCommand(QObject* parent, int curveType);
    Command* createSetFixtureOnBoardCurveTypeCommand(QObject* parent, int curveType);
    Command* createSetFixtureIOModeIDCommand(QObject* parent, int index);
    Command* createSetFixtureHueLockEnabledCommand(QObject* parent, int index);
    Command* createSetHuelockProfileIDCommand(QObject* parent, int profile);
    Command* createSetFixturePortAssociationCommand(QObject* parent, int port);
    Command* createSetFixturePortUidCommand(QObject* parent, const QString& portUid);
    // address is the 1-based number the user typed.
    Command* createSetNodeAddressCommand(QObject* parent, int index, int address);

public slots:
    void handleNodeAddrChanged(const Node& n, int oldAddr, int newAddr);

signals:
    void activated(QString uid, bool active);
    void needsRepaint();
    void locationChanged(Fixture* f, qreal x, qreal y);
    void dimensionsChanged(Fixture* f, qreal width, qreal height);
    void nameChanged(QString uid, QString name);
    void colorChanged(Fixture* f, QColor color);
    void portChanged(Fixture* f, QString portUid);
    void addressChanged(Fixture* f, int index, int address);
    void nodeTypeAboutToChange(Fixture* f, int nodeType);
    void nodeTypeChanged(Fixture* f, int nodeType);
    void curveTypeChanged(Fixture* f, int curveType);
    void onBoardCurveTypeChanged(Fixture* f, int curveType);
    void ioModeChanged(Fixture* f, int mode);
    void rotationChanged(Fixture* f, qreal rotation);
    void huelockProfileIDChanged(Fixture* f, ColorUtils::HuelockProfileID profile);
    void huelockEnabledChanged(Fixture* f, int enabled);

private:
    // Stores a curve type up to 2 that differs and hands it to every profile.
    bool storeCurve(int& stored, int curveType, void (NodeProfile::*apply)(int));
    // The profile id, IO mode and huelock flag into every node's frame record.
    void refreshNodeColorSettings();
    // After a mode was set: a huelock state the mode does not allow becomes
    // the profile's default for it.
    void settleHueLockInMode();
    bool loadNodes(const XmlElement& e, QString& error, bool keepIdentity);
    bool readNode(XmlElement& e, QString& error, bool keepIdentity, Node*& node);
    double clampedPosition(double stored, double drag, int mapSize) const;
    QPolygonF turnedCorners(const QPointF& c, double x, double y, double w, double h) const;
    QPixmap* pixmapFor(const QString& mode) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

// p turned about c by angle degrees; positive angles turn clockwise on the
// screen (y downwards), so fixtures and their nodes pass -rotation.
QPointF rotatePoint(QPointF p, QPointF c, double angle);

QJSValue fixtureToScriptValue(QJSEngine* engine, Fixture* const& fixture);
void fixtureFromScriptValue(const QJSValue& value, Fixture*& fixture);
