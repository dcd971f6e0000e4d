#pragma once

#include "igroup.h"
#include "nodeorderwidget.h"
#include "project/xmltree.h"

#include <QColor>
#include <QDomElement>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QVariant>

#include <vector>

#include "project/orderednode.h"
#include "zqcolor/zqcolor.h"

class Command;
class DragPos;
class Effect;
struct FrameStatistics;
class GroupLayer;
class GroupSM;
class IPanAndScale;
class MacroCommand;
class MapWidget;
class Node;
class OrderedNode;
class Path;
class Point;
class QImage;
class QInputEvent;
class QJSEngine;
class QJSValue;
class QKeyEvent;
class QPainter;
class QRegion;
class Vector2;

// A named outline on the map that gathers the fixture nodes whose centres it
// covers, numbers them in the order effects play along, can exclude some, and
// renders its timeline row's effect onto them frame by frame. Positions are
// map units; "apparent" values are pixels of the map view.
class Group : public QObject, public IGroup
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
public:
    // map is the map's coordinate interface; on the real map widget the group
    // also uses its cursor stack and visible region.
    Group(QObject* parent, IPanAndScale& map);
    ~Group() override;

    // Copies outline and state; the uid stays this group's own.
    Group& operator=(const Group& other);

    // --- outline
    void addPath(Path* path);
    void addDefaultPath();
    Path* path() const { return m_path; }
    QPainterPath getPainterPath();
    Vector2* outline() const { return m_vector; }
    GroupSM* stateMachine() const { return m_sm; }

    // --- accessors
    Q_INVOKABLE QString uid() const { return m_uid; }
    Q_INVOKABLE QString name() const { return m_name; }
    Q_INVOKABLE double x() const { return m_x; }
    Q_INVOKABLE double y() const { return m_y; }
    Q_INVOKABLE double width() const;
    Q_INVOKABLE double height() const;
    Q_INVOKABLE int getMode() const { return m_mode; }
    bool getRaster() const { return m_raster; }
    NodeOrderWidget::LayoutOrder getLayout() const { return m_layout; }
    Q_INVOKABLE bool isSorted() const { return m_sorted; }
    bool reuseExistingOrder() const { return m_reuseExistingOrder; }
    Q_INVOKABLE bool ctrlMode() const { return m_ctrlMode; }
    Q_INVOKABLE QList<OrderedNode*> nodeOrder() const { return m_nodeOrder; }
    QList<OrderedNode*>& excludedNodes() { return m_excludedNodes; }
    Q_INVOKABLE int curNodeNum() const;
    Q_INVOKABLE int numberOfNodes();
    Q_INVOKABLE int numberOfPossibleNodes();
    Q_INVOKABLE int orderNumberOfActiveNodes();
    Q_INVOKABLE int orderOfNode(Node* node);
    Q_INVOKABLE bool rowColumnMode() const;
    bool enableRemoveNodeOrderGaps() const { return m_removeNodeOrderGapsEnabled; }
    void enableRemoveNodeOrderGaps(bool enabled) { m_removeNodeOrderGapsEnabled = enabled; }
    int rowColumnCount() const { return m_rowColumnCount; }
    // The layout chooser, made on first use: every group has one and few are
    // ever shown. None once the map it sits in has gone.
    NodeOrderWidget* nodeOrderWidget();
    IPanAndScale& panAndScale() const { return m_map; }
    // The map widget, when the coordinate interface is one.
    MapWidget* mapWidget() const;

    // --- setters
    Q_INVOKABLE void setUid(const QString& uid) { m_uid = uid; }
    Q_INVOKABLE void setName(const QString& name);
    Q_INVOKABLE void setX(double x);
    Q_INVOKABLE void setY(double y);
    // A whole resize gesture of its own: one "Resize group" step, never
    // narrower or shorter than 10 map units.
    Q_INVOKABLE void setWidth(double width);
    Q_INVOKABLE void setHeight(double height);
    // The permanent point moves, position and order changes that resize the
    // outline to the given size, in a macro that is not executed. Null when
    // nothing changes or the outline cannot be scaled.
    MacroCommand* createResizeMacro(QObject* parent, bool push, double width, double height);
    Q_INVOKABLE bool active();
    Q_INVOKABLE void setActive(bool active);
    Q_INVOKABLE void setMode(int mode) { m_mode = mode; }
    Q_INVOKABLE void setSorted(bool sorted) { m_sorted = sorted; }
    Q_INVOKABLE void setReuseExistingOrder(bool reuse) { m_reuseExistingOrder = reuse; }
    Q_INVOKABLE void setCtrlMode(bool on) { m_ctrlMode = on; }
    void setCurNodeNum(int n);
    void goInExcludeNodesMode(bool on) { m_excludeNodesMode = on; }
    void goInChangeNodeOrderMode(bool on) { m_changeNodeOrderMode = on; }
    DragPos* getDragPos() const { return m_dragPos; }
    void setDragPos(DragPos* dragPos) { m_dragPos = dragPos; }

    // --- geometry in map-view pixels
    Q_INVOKABLE double xApparent() const;
    Q_INVOKABLE double yApparent() const;
    Q_INVOKABLE double widthApparent() const;
    Q_INVOKABLE double heightApparent() const;

    // --- covered nodes
    QList<OrderedNode*>& coveredNodes();
    QList<OrderedNode*> allCoveredNodes();
    static QList<Node*> orderedNodeNodes(const QList<OrderedNode*>& list);
    QList<OrderedNode*> removeExcludedNodes();

    // --- node ordering
    void orderNodes(NodeOrderWidget::LayoutOrder layout, bool raster, int mode);
    void restoreOrderImage(NodeOrderWidget::LayoutOrder layout, bool raster, int mode);
    Q_INVOKABLE void setNodeOrder(int curIndex, int newIndex, bool sorted);
    // Whether setNodeOrder(curIndex, newIndex, ...) names entries of the order.
    bool canSetNodeOrder(int curIndex, int newIndex) const;
    // What numbering by hand and ordering change, to be put back whole: the
    // order, the switch that keeps the numbers given by hand (ordering the
    // group clears it) and the layout, raster and mode it is ordered by,
    // which the file keeps also while the group is not sorted.
    struct NodeOrderState
    {
        QList<OrderedNode*> order;
        QList<OrderedNode*> sameIndexOrder;
        bool sorted = false;
        bool removeGapsEnabled = false;
        bool reuseExistingOrder = false;
        NodeOrderWidget::LayoutOrder layout = 0;
        bool raster = false;
        int mode = 0;
    };
    NodeOrderState nodeOrderState() const;
    // Also puts the layout chooser to the state's layout.
    void restoreNodeOrderState(const NodeOrderState& state);
    // The keep-numbers switch as a step sets it: switched on, the group keeps
    // the numbers its nodes have now, so the switch alone renumbers nothing;
    // the nodes are numbered under the switch at once, not at the next frame.
    void switchReuseExistingOrder(bool reuse);
    // The node order and the excluded nodes: what nodes moving under the
    // outline change, to be put back whole.
    struct Coverage
    {
        NodeOrderState order;
        QList<OrderedNode*> excluded;
        // The same nodes with the same numbers in the same places, by the same settings.
        bool sameAs(const Coverage& other) const;
    };
    Coverage coverage() const;
    void restoreCoverage(const Coverage& coverage);
    // Whether the outline covers the centre of any of the nodes where they are now.
    bool coversAnyOf(const QList<Node*>& nodes);
    // The nodes under the outline taken in again after nodes moved, as a move
    // of the group does: nodes that came under it join the order, those that
    // left it drop out of the order and of the excluded nodes, and a sorted
    // group is ordered again.
    void recover();
    void setNodeOrder(const QList<OrderedNode*>& order, NodeOrderWidget::LayoutOrder layout, bool raster, int mode);
    void setExcludedNodes(const QList<OrderedNode*>& nodes);

    // --- rendering
    // The effect's colours of the frame laid on the covered nodes; counted
    // into statistics, when given, by how they were laid.
    void paintSimulation(QPainter* painter, Effect* effect, qint64 frame, FrameStatistics* statistics = nullptr);
    void paintSimulation(QPainter* painter, const QColor& color);
    void paintEffect(QPainter& painter, Effect* effect, bool withDecoration);
    void paintFromColorList(QPainter& painter, QList<QColor> colors, const QPainterPath& path);
    void paintFromColorList(QPainter& painter, QList<ZqColor> colors, const QPainterPath& path);
    void createQImageFromColorList(QImage& image, QList<QColor> colors, const QPainterPath& path);
    void createQImageFromColorList(QImage& image, QList<ZqColor> colors, const QPainterPath& path);
    void paint(QPainter& painter, bool active);
    // Decoration pieces, drawn with the painter's pen and brush unless said.
    void paintNodeOrder(QPainter& painter);
    void paintExcludedNodes(QPainter& painter);
    void paintFrame(QPainter& painter);
    void paintResizeHandles(QPainter& painter);

    // --- numbering by hand (screen positions)
    // Renumbers the entry's node as a click on it would.
    Q_INVOKABLE void changeNodeOrder(OrderedNode* entry);
    Q_INVOKABLE QList<OrderedNode*> orderedNodesAtPoint(qreal x, qreal y);
    Q_INVOKABLE bool setNodeOrderAtExactPoint(qreal x, qreal y, bool reusePreviousOrder,
                                              bool preventMultipleReorderingOfSameNode);

    // --- shape changes used by the commands
    void addPoint(Point* point);
    void removePoint(Point* point);

    // --- command factories; none executes its command
    Command* createSetGroupXCommand(QObject* parent, double x);
    Command* createSetGroupYCommand(QObject* parent, double y);
    Command* createSetGroupWidthCommand(QObject* parent, double width);
    Command* createSetGroupHeightCommand(QObject* parent, double height);
    Command* createSetGroupNameCommand(QObject* parent, const QString& name);
    Command* createSetGroupActiveCommand(GroupLayer* layer, bool active, bool previous);
    Command* createAddPointToGroupCommand(QObject* parent, Point* point);
    MacroCommand* createDeselectAllPointsCommand(QObject* parent);
    Command* createOrderNodesCommand(QObject* parent, NodeOrderWidget::LayoutOrder layout, bool raster, int mode);
    Command* createExcludeNodesCommand(QObject* parent, const QList<OrderedNode*>& nodes);
    Command* createSetGroupNodeOrderCommand(QObject* parent, int curIndex);
    // setNodeOrder() as one undo step; null when the entries do not exist.
    Command* createMoveNodeOrderEntryCommand(QObject* parent, int curIndex, int newIndex, bool sorted);
    Command* createRemoveNodeOrderGapsCommand();
    // setReuseExistingOrder() as one undo step.
    Command* createSetReuseExistingOrderCommand(QObject* parent, bool reuse);

    // --- combined groups
    bool isCombined() const { return !m_combinedGroups.isEmpty(); }
    QList<Group*> combinedGroups() const { return m_combinedGroups; }
    void setCombinedGroups(QList<Group*> groups);

    // --- list model
    QVariant data(int role) const;

    // --- file
    virtual QDomElement createElement(QDomDocument& doc, bool& ok);
    virtual bool loadElement(const XmlElement& element, QString& error, bool keepIdentity);
    static XmlElement firstElement(const XmlElement& parent);
    static bool groupFromElement(XmlElement& element, QObject* parent, QString& error, IPanAndScale& map,
                                 Group*& group);
    static bool uniqueGroupFromElement(XmlElement& element, QObject* parent, QString& error, IPanAndScale& map,
                                       Group*& group);

    // --- input (the group layer forwards the map's events)
    virtual void handleMousePress(QMouseEvent* e);
    virtual void handleMouseMove(QMouseEvent* e);
    virtual void handleMouseRelease(QMouseEvent* e);
    virtual void handleKeyPress(QKeyEvent* e);
    virtual void handleKeyRelease(QKeyEvent* e);

    // --- IGroup
    bool ptClicked(QMouseEvent* e) override;
    Point* overPoint(QMouseEvent* e) override;
    int overResizeWidget(const QPointF& pos) const override;
    bool overAutoNumberNodeWidget(const QPointF& pos) const override;
    bool containsPoint(double px, double py) override;

public slots:
    void clearCache();
    void setDirty();
    void orderGroupWithDefault();
    void handleStartDrag(QPointF pos);
    virtual void handleDrag(QPointF delta);
    void handleStopDrag(QPointF pos);
    void handleStartEditPoints();
    void handleStopEditPoints();
    void handleStartPenMode();
    void handleStopPenMode();
    void handleStartChangeNodeOrder();
    void handleStopChangeNodeOrder();
    void handleStartExcludeNodes();
    void handleStopExcludeNodes();
    void handleStartMarquee(QPointF pos);
    void handleMarquee(QRectF rect);
    void handleStopMarquee(QPointF pos);
    void handleLayoutChanged(NodeOrderWidget::LayoutOrder layout, bool raster, int mode);
    // Maps the distinct numbers of a hand-made order onto 1, 2, 3 ...; the
    // numbers of the kept order, in list order.
    QList<int> handleRemoveNodeOrderGaps();
    // Each entry of the kept order gets the number at its place in the list.
    void setNodeOrderNumbers(QList<int> numbers);
    // Exclusions: all covered nodes back in, or every second node by address.
    void handleIncludeAllNodes();
    void handleExcludeEvenNodes();
    void handleExcludeOddNodes();

    // Reactions to the editing state machine, connected by name.
    void on_sm_queryResponse(bool active);
    void on_sm_startDrag(QPointF pos);
    void on_sm_drag(QPointF delta);
    void on_sm_stopDrag(QPointF pos);
    void on_sm_mayResize(QPointF pos);
    void on_sm_mayNotResize();
    void on_sm_startResize(QPointF pos);
    void on_sm_resize(QPointF delta);
    void on_sm_stopResize(QPointF pos);
    void on_sm_startEditPoints();
    void on_sm_editPointsMouseDown(QPointF pt);
    void on_sm_editPointsShiftMouseDown(QPointF pt);
    void on_sm_editPointsCtrlMouseDown(QPointF pt);
    void on_sm_editPointsMouseMove(QPointF pt);
    void on_sm_editPointsMouseUp(QPointF pt);
    void on_sm_stopEditPoints();
    void on_sm_startPenMode();
    void on_sm_stopPenMode();
    void on_sm_addPoint(QPointF pt);
    void on_sm_startChangeNodeOrder();
    void on_sm_clickNode(QPointF pt);
    void on_sm_setChangeOrderDrag(bool dragging);
    void on_sm_changeOrderDrag(QPointF pt);
    void on_sm_stopChangeNodeOrder();
    void on_sm_goInCtrlMode(bool same);
    void on_sm_goToRegularMode();
    void on_sm_startAutoNumberNodeOrder();
    void on_sm_stopAutoNumberNodeOrder();
    void on_sm_startExcludeNodes();
    void on_sm_stopExcludeNodes();
    void on_sm_excludeNode(QPointF pt);
    void on_sm_paintActive(QPainter& painter);
    void on_sm_paintInactive(QPainter& painter);
    void on_sm_paintOutline(QPainter& painter);
    void on_sm_paintEditMode(QPainter& painter);
    void on_sm_paintChangeNodeOrder(QPainter& painter);
    void on_sm_paintExcludeNodes(QPainter& painter);

signals:
    void needsRepaint();
    void locationChanged(Group* group, qreal x, qreal y);
    void nameChanged(QString uid, QString name);
    void clickPointerButton(bool checked);
    void activated(QString uid, bool active);
    void dimensionsChanged(Group* group, qreal width, qreal height);
    void colorChanged(Group* group, QColor color);

private:
    struct Impl;

    // setWidth and setHeight: one undoable resize, or the refusal told.
    void resizeTo(double width, double height);
    // The x or y command of the factories, with the whole order kept for undo.
    MacroCommand* createMoveCommand(QObject* parent, Command* move);
    // The outline in map-view pixels at the group's place, by which nodes are covered.
    QPainterPath coverageOutline() const;
    void postEvent(int type, const QPointF& pt = QPointF(), QInputEvent* me = nullptr, QPainter* painter = nullptr);
    // The covered nodes' frame records and effect points, made again only when stale.
    struct Render;
    Render& renderCache(const QList<OrderedNode*>& nodes);
    const QVector<QPointF>& centres(Render& r, const QList<OrderedNode*>& nodes);
    const QVector<QPointF>& apparentCentres(Render& r, const QList<OrderedNode*>& nodes);
    const QVector<QPointF>& apparentCorners(Render& r, const QList<OrderedNode*>& nodes);
    // Each node's place in the list, its order number less one, or 0 for all.
    enum Ordinals { ByPlace, ByOrderNumber, Zero };
    const std::vector<int>& ordinals(Render& r, const QList<OrderedNode*>& nodes, Ordinals kind);
    void createVectorsFromPathUid(const QString& uid);
    // A record owned by this group; equal records are shared, never changed.
    OrderedNode* orderedNode(Node* node, int number);
    // True once another call with the same nodes would change nothing: an
    // entry for each and no number 0 left.
    bool allCoveredNodesUsingSameIndex(const QList<Node*>& covered);
    QMap<qint64, int> allCoveredNodesSameRowColumn(Node* node, QMap<qint64, int> numbers, const QList<qint64>& rows);
    void setResizeCursor(int handle);
    void restoreChooser(int layout, bool raster, int mode);
    void refreshChooser();
    QRectF handleRect(int handle) const;
    // The map position of a press, relative to the group's origin.
    QPointF toGroupCoords(const QPointF& screen) const;
    void beginResize(const QPointF& pos);
    // A press that may start moving the selected points of the outline.
    void startPointDrag(const QPointF& pt);
    // Where the outline's top-left point lies on the map (drags included):
    // the group's position once the points are moved back to its origin.
    QPointF outlineCorner();
    void resizeLive(double dx, double dy, double dw, double dh);
    MacroCommand* commitResize(QObject* parent, bool push);
    // Where a drag or resize that began with the corner at start may put
    // it: within the limits of the X and Y cells, or, for a group that
    // stood off the map already, no further off.
    static QPointF keptOnMap(const QPointF& corner, const QPointF& start);
    // Where the top-left corner went by the handles alone, before the map's edges hold it.
    QPointF resizeMovedTopLeft() const;
    // The outline's corner and size the resize so far gives: a dragged
    // left or top edge stops 10 units before the opposite one and at the
    // map's edges, and the outline grows only by what the edge moved.
    QPointF resizedTopLeft() const;
    QSizeF resizedSize() const;
    // Whether the node lies under the screen position: its polygon for a
    // turned fixture (unless rectOnly), else its rectangle on screen.
    bool nodeUnder(Node* node, const QPointF& pt, bool rectOnly) const;
    // One hand renumbering of the node; nodes lists the order when the gesture began.
    void renumberNode(Node* node, const QList<Node*>& nodes, const QList<Node*>& excluded);
    void excludeEverySecondNode(bool oddAddresses);
    void paintFilledOutline(QPainter& painter, const QColor& fill);
    void paintNameLabel(QPainter& painter, const QColor& color, const QPointF& baseline);
    QRegion visibleArea(QPainter& painter) const;

    Impl* m_impl;
    GroupSM* m_sm;
    QList<OrderedNode*> m_nodeOrder;
    QList<OrderedNode*> m_excludedNodes;
    Node* m_lastReorderedNode = nullptr;
    QString m_uid;
    QString m_name;
    double m_x = 100.0;
    double m_y = 100.0;
    IPanAndScale& m_map;
    // A child of the map widget, which may go first.
    QPointer<NodeOrderWidget> m_nodeOrderWidget;
    bool m_nodeOrderWidgetMade = false;
    QPointF m_dragStart;
    // The group's own position when a drag began, and how far the drag
    // has moved it since, in map units, before it is kept on the map.
    QPointF m_positionAtDragStart;
    QPointF m_dragMoved;
    // The outline's top-left point on the map at a press in point editing.
    QPointF m_outlineCornerAtPress;
    DragPos* m_dragPos;
    QList<OrderedNode*> m_nodeOrderAtResizeStart;
    // The whole order and exclusions when a resize or a move of the group or
    // of its points began, for its undo.
    Coverage m_coverageAtResizeStart;
    int m_curNodeNum = 0;
    bool m_active = false;
    NodeOrderWidget::LayoutOrder m_layout = 0;
    int m_mode = 0;
    bool m_raster = false;
    int m_rowColumnCount = 0;
    QList<Group*> m_combinedGroups;
    QList<Node*> m_reorderedNodes;
    Path* m_path = nullptr;
    int m_resizeHandle = 0;
    double m_resizeStartWidth = 0;
    double m_resizeStartHeight = 0;
    double m_resizeStartX = 0;
    double m_resizeStartY = 0;
    double m_resizeDeltaX = 0;
    double m_resizeDeltaY = 0;
    double m_resizeDeltaWidth = 0;
    double m_resizeDeltaHeight = 0;
    bool m_resizeRefused = false;
    Vector2* m_vector = nullptr;
    Vector2* m_vectorInactive = nullptr;
    Vector2* m_vectorHitTest = nullptr;
    QList<OrderedNode*> m_allCoveredNodes;
    QList<OrderedNode*> m_sameIndexOrder;
    // Not ordered until a reader, an ordering or setSorted() says so: the
    // position setters must not order a group whose order is not read yet.
    bool m_sorted = false;
    bool m_reuseExistingOrder = false;
    bool m_ctrlMode = false;
    bool m_removeNodeOrderGapsEnabled = false;
    bool m_updateNodeOrder = true;
    int m_maxOrderNumber = 0;
    int m_sameIndexNodeCount = 0;
    bool m_excludeNodesMode = false;
    bool m_changeNodeOrderMode = false;
    bool m_changeOrderDrag = false;
};

// The script engine's view of a group: a wrapper whose invokable operations
// and slots scripts call; the script never deletes the group.
QJSValue groupToScriptValue(QJSEngine* engine, Group* const& group);
// group becomes null when the value wraps no group.
void groupFromScriptValue(const QJSValue& value, Group*& group);
