#include "group.h"

#include "effects/effect.h"
#include "framestatistics.h"
#include "groupfactory.h"
#include "groupsm.h"
#include "map/dragpos.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "paintablepath.h"
#include "path.h"
#include "pathlibrary.h"
#include "point.h"
#include "pointfactory.h"
#include "project/finiteattribute.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/nodeframe.h"
#include "project/orderednode.h"
#include "project/xmltree.h"
#include "script/scriptinterpreter.h"
#include "selection/groupselection.h"
#include "undo/addpointtogroupcommand.h"
#include "undo/excludenodescommand.h"
#include "undo/groupcoveragemacrocommand.h"
#include "undo/macrocommand.h"
#include "undo/movenodeorderentrycommand.h"
#include "undo/ordernodescommand.h"
#include "undo/removenodeordergapscommand.h"
#include "undo/setgroupactivecommand.h"
#include "undo/setgroupheightcommand.h"
#include "undo/setgroupnamecommand.h"
#include "undo/setgroupnodeordercommand.h"
#include "undo/setgroupnodeorderlistcommand.h"
#include "undo/setgroupreuseexistingordercommand.h"
#include "undo/setgroupwidthcommand.h"
#include "undo/setgroupxcommand.h"
#include "undo/setgroupycommand.h"
#include "undo/uidgenerator.h"
#include "vector2.h"
#include "zqcommon/domtext.h"

#include <QApplication>
#include <QDebug>
#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QSignalBlocker>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

static const QString GROUP_ROOT_ELEMENT = QStringLiteral("Group");
static const QString GROUP_UID_ATTRIBUTE = QStringLiteral("uid");
static const QString GROUP_NAME_ATTRIBUTE = QStringLiteral("name");
static const QString GROUP_X_ATTRIBUTE = QStringLiteral("x");
static const QString GROUP_Y_ATTRIBUTE = QStringLiteral("y");
static const QString GROUP_WIDTH_ATTRIBUTE = QStringLiteral("width");
static const QString GROUP_HEIGHT_ATTRIBUTE = QStringLiteral("height");
static const QString GROUP_ACTIVE_ATTRIBUTE = QStringLiteral("active");
static const QString GROUP_NODE_ORDER_MODE = QStringLiteral("nodeOrderMode");
static const QString GROUP_NODE_ORDER_RASTER = QStringLiteral("nodeOrderRaster");
static const QString GROUP_NODE_ORDER_LAYOUT = QStringLiteral("nodeOrderLayout");
static const QString GROUP_NODE_ORDER_SORTED = QStringLiteral("nodeOrderSorted");
static const QString GROUP_NODE_ORDER_SAME_INDEX = QStringLiteral("nodeOrderSameIndex");
static const QString GROUP_LAYOUT_SEQUENCE_ATTRIBUTE = QStringLiteral("LayoutSequence");
static const QString GROUP_NODE_ORDER_ROOT_ELEMENT = QStringLiteral("NodeOrder");
static const QString GROUP_NODE_ORDER_NODE_ELEMENT = QStringLiteral("node");
static const QString GROUP_NODE_ORDER_NODE_UID_ATTRIBUTE = QStringLiteral("uid");
static const QString GROUP_NODE_ORDER_NODE_ORDER_NUMBER = QStringLiteral("nodeOrderOrderNumber");
static const QString GROUP_EXCLUDED_NODES_ROOT_ELEMENT = QStringLiteral("ExcludedNodes");
static const QString GROUP_EXCLUDED_NODES_NODE_ELEMENT = QStringLiteral("node");
static const QString GROUP_EXCLUDED_NODES_NODE_UID_ATTRIBUTE = QStringLiteral("uid");
static const QString GROUP_EXCLUDED_NODES_ORDER_NUMBER = QStringLiteral("excludedNodesOrderNumber");
// The order the file has always listed them in.
[[maybe_unused]] static const bool kGroupAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    GROUP_ROOT_ELEMENT,
    {GROUP_UID_ATTRIBUTE, GROUP_NAME_ATTRIBUTE, GROUP_X_ATTRIBUTE, GROUP_Y_ATTRIBUTE, GROUP_WIDTH_ATTRIBUTE,
     GROUP_HEIGHT_ATTRIBUTE, GROUP_ACTIVE_ATTRIBUTE, GROUP_NODE_ORDER_MODE, GROUP_NODE_ORDER_RASTER,
     GROUP_NODE_ORDER_LAYOUT, GROUP_NODE_ORDER_SORTED, GROUP_NODE_ORDER_SAME_INDEX, GROUP_LAYOUT_SEQUENCE_ATTRIBUTE});
// The entries of the node order and of the excluded nodes share the name.
[[maybe_unused]] static const bool kGroupNodeAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    GROUP_NODE_ORDER_NODE_ELEMENT,
    {GROUP_NODE_ORDER_NODE_UID_ATTRIBUTE, GROUP_NODE_ORDER_NODE_ORDER_NUMBER, GROUP_EXCLUDED_NODES_ORDER_NUMBER});

namespace {
// The largest extent ordering works with, and the largest row or column
// key: with them the ordering keys stay within 64 bits wherever a
// hand-edited file puts a group, its nodes or their sizes.
constexpr double kLargestExtent = double(1 << 30);
constexpr double kLargestKey = 4.0e18;

qint64 roundedKey(double v)
{
    return qRound64(std::clamp(v, -kLargestKey, kLargestKey));
}

// How the map stood when something was worked out from its nodes: which
// nodes and where (the fixture layer's layout version) and its zoom and pan.
struct MapState
{
    quint64 layout = 0;
    double scale = 0.0;
    QPointF offset;

    static MapState of(IPanAndScale& map)
    {
        FixtureLayer* layer = map.fixtureLayer();
        return {layer ? layer->layoutVersion() : 0, map.scale(1.0), map.toApparentCoords(QPointF(0, 0))};
    }
    bool operator==(const MapState& o) const { return layout == o.layout && scale == o.scale && offset == o.offset; }
    bool operator!=(const MapState& o) const { return !(*this == o); }
};
} // namespace

// What rendering a frame needs of the covered nodes, in their order:
// their frame records and the points the effects are asked about, kept
// while the coverage, the nodes' positions, the map's zoom and pan and
// the group's position stay as they were. Each point list is made on
// first use.
struct Group::Render
{
    quint64 serial = 0;
    MapState map;
    QPointF position;
    std::vector<NodeFrame*> frames;
    // The same records as runs of neighbours, for a pass that may take them in any order.
    std::vector<NodeFrame::Run> runs;
    QVector<QPointF> centres;         // node centres from the group's position, map units
    QVector<QPointF> apparentCentres; // the same in map-view pixels from the group's origin
    QVector<QPointF> apparentCorners; // node corners in map-view pixels
    bool hasCentres = false;
    bool hasApparentCentres = false;
    bool hasApparentCorners = false;
    // No record is listed twice.
    bool distinct = true;
    // The numbers the effect is told for each node, by kind, made on first use.
    std::vector<int> ordinals[3];
};

struct Group::Impl
{
    QList<OrderedNode*> coveredNodesCache;
    QList<OrderedNode*> allCoveredNodesCache;
    bool coveredValid = false;
    bool allCoveredValid = false;
    // The map the coverage was worked out on. A group that covers nothing
    // looks again once the map changed: nodes may have come into its outline.
    MapState coverageMap;
    // Counts the fillings of coveredNodesCache; the render cache follows it.
    quint64 coverageSerial = 0;
    // Every record this group made, its children and freed with it. Records
    // are shared by the lists, the caches and undo steps and never changed,
    // so equal ones are made once: refreshing the caches does not pile up
    // records.
    QHash<QPair<Node*, int>, OrderedNode*> lookup;
    // What the layout chooser was last told while it was not made yet.
    std::optional<std::tuple<int, bool, int>> chooserState;

    Render render;
};

static int attributeInt(const XmlElement& e, const QString& name, const QString& def)
{
    return e.attribute(name, def).toInt();
}

Group::Group(QObject* parent, IPanAndScale& map)
    : QObject(parent),
      m_impl(new Impl),
      m_uid(UidGenerator::Instance()->createUid()),
      m_name(tr("Group1")),
      m_map(map),
      m_dragPos(new DragPos(this, 0, 0))
{
    m_sm = new GroupSM(this, *this);
    m_sm->setObjectName(QStringLiteral("sm"));
    QMetaObject::connectSlotsByName(this);
}

NodeOrderWidget* Group::nodeOrderWidget()
{
    if (!m_nodeOrderWidgetMade) {
        m_nodeOrderWidgetMade = true;
        m_nodeOrderWidget = new NodeOrderWidget(m_map.parentWidget());
        m_nodeOrderWidget->setWindowFlags(Qt::Popup);
        if (const auto& state = m_impl->chooserState)
            m_nodeOrderWidget->restoreState(std::get<0>(*state), std::get<1>(*state), std::get<2>(*state));
    }
    return m_nodeOrderWidget;
}

static void deleteOutline(Vector2*& vector)
{
    if (!vector)
        return;
    // The paintable paths belong to the group's outlines, one each.
    qDeleteAll(vector->paintablePaths());
    delete vector;
    vector = nullptr;
}

Group::~Group()
{
    deleteOutline(m_vector);
    deleteOutline(m_vectorInactive);
    deleteOutline(m_vectorHitTest);
    if (m_path)
        PathLibrary::Instance()->release(m_path);
    delete m_nodeOrderWidget.data();
    delete m_impl;
    // The records go with the other children, after this.
}

OrderedNode* Group::orderedNode(Node* node, int number)
{
    const QPair<Node*, int> key(node, number);
    OrderedNode* record = m_impl->lookup.value(key);
    if (record && record->getNode() == node && record->getOrderNumber() == number)
        return record;
    record = new OrderedNode(node, number, this);
    m_impl->lookup.insert(key, record);
    return record;
}

void Group::postEvent(int type, const QPointF& pt, QInputEvent* me, QPainter* painter)
{
    GroupSM::Event e;
    e.type = type;
    e.pt = pt;
    e.me = me;
    e.painter = painter;
    m_sm->event(e);
}

// ---------------------------------------------------------------- outline

void Group::createVectorsFromPathUid(const QString& uid)
{
    auto make = [&](Vector2*& vector, const char* name, const QPen& pen, const QBrush& brush) {
        deleteOutline(vector);
        vector = new Vector2;
        vector->setObjectName(QLatin1String(name));
        vector->addPaintablePath(new PaintablePath(pen, brush, false, uid));
    };
    QColor magenta(Qt::magenta);
    magenta.setAlpha(200);
    QColor lightGray(Qt::lightGray);
    lightGray.setAlpha(200);
    make(m_vector, "m_vector", QPen(QBrush(Qt::darkMagenta), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
         QBrush(magenta));
    make(m_vectorInactive, "m_vectorInactive",
         QPen(QBrush(Qt::darkGray), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin), QBrush(lightGray));
    make(m_vectorHitTest, "m_vectorHitTest", QPen(Qt::NoPen), QBrush(Qt::magenta));
}

void Group::addPath(Path* path)
{
    Q_ASSERT_X(path, "Group::addPath", "path != NULL");
    PathLibrary* library = PathLibrary::Instance();
    library->retain(path);
    if (m_path) {
        disconnect(m_path, &Path::dirty, this, &Group::setDirty);
        library->release(m_path);
    }
    m_path = path;
    // A point moved, by hand or by an undo, may change the nodes covered.
    connect(path, &Path::dirty, this, &Group::setDirty);
    createVectorsFromPathUid(path->uid());
}

void Group::addDefaultPath()
{
    addPath(GroupFactory::createPathFromGroupType(this, -1));
}

QPainterPath Group::getPainterPath()
{
    return *m_vector->painterPath(m_map.scale(1.0));
}

double Group::width() const
{
    return m_vector ? m_vector->width() : 0.0;
}

double Group::height() const
{
    return m_vector ? m_vector->height() : 0.0;
}

// ---------------------------------------------------------------- setters

void Group::setName(const QString& name)
{
    m_name = ZqCommonUtils::DomText::writable(name);
    emit nameChanged(m_uid, m_name);
    emit needsRepaint();
}

void Group::setX(double x)
{
    m_x = x;
    clearCache();
    if (m_sorted)
        orderNodes(m_layout, m_raster, m_mode);
    emit locationChanged(this, m_x, m_y);
    emit needsRepaint();
}

void Group::setY(double y)
{
    m_y = y;
    clearCache();
    if (m_sorted)
        orderNodes(m_layout, m_raster, m_mode);
    emit locationChanged(this, m_x, m_y);
    emit needsRepaint();
}

MacroCommand* Group::createResizeMacro(QObject* parent, bool push, double width, double height)
{
    if (!m_vector)
        return nullptr; // no outline yet: nothing to resize
    m_resizeHandle = 0;
    beginResize(QPointF());
    if (m_resizeRefused)
        return nullptr;
    m_resizeDeltaWidth = width - this->width();
    m_resizeDeltaHeight = height - this->height();
    const double targetW = qMax(m_resizeStartWidth + m_resizeDeltaWidth, 10.0);
    const double targetH = qMax(m_resizeStartHeight + m_resizeDeltaHeight, 10.0);
    m_vector->resize(targetW - this->width(), targetH - this->height());
    clearCache();
    emit needsRepaint();
    return commitResize(parent, push);
}

void Group::setWidth(double width)
{
    resizeTo(width, height());
}

void Group::setHeight(double height)
{
    resizeTo(width(), height);
}

void Group::resizeTo(double width, double height)
{
    const bool finite = std::isfinite(width) && std::isfinite(height);
    if (MacroCommand* macro = finite ? createResizeMacro(this, true, width, height) : nullptr) {
        macro->setDescription(tr("Resize group"));
        macro->execute();
        return;
    }
    // No macro is also the answer when the size stays as it is.
    if (!finite || !m_vector || m_resizeRefused)
        ScriptInterpreter::refuseValue(
            tr("Group \"%1\" cannot take the size %2 x %3.").arg(m_name).arg(width).arg(height));
}

bool Group::active()
{
    postEvent(GroupSM::Query);
    return m_active;
}

void Group::setActive(bool active)
{
    if (active) {
        m_updateNodeOrder = true;
        if (m_changeNodeOrderMode)
            postEvent(GroupSM::SelectChangeNodeOrder);
        else if (m_excludeNodesMode)
            postEvent(GroupSM::SelectExcludeNodes);
        else
            postEvent(GroupSM::Select);
    } else {
        postEvent(GroupSM::Deselect);
    }
    clearCache();
    emit needsRepaint();
}

void Group::on_sm_queryResponse(bool active)
{
    m_active = active;
}

void Group::setCurNodeNum(int n)
{
    const int limit = m_ctrlMode ? coveredNodes().size() : numberOfPossibleNodes();
    if (n <= limit) {
        m_curNodeNum = n;
        return;
    }
    postEvent(GroupSM::StopChangeNodeOrder);
    m_ctrlMode = false;
    emit clickPointerButton(true);
    m_curNodeNum = n;
}

int Group::curNodeNum() const
{
    return (m_curNodeNum != 0 && m_ctrlMode) ? m_curNodeNum - 1 : m_curNodeNum;
}

void Group::clearCache()
{
    m_impl->coveredNodesCache.clear();
    m_impl->allCoveredNodesCache.clear();
    m_impl->coveredValid = false;
    m_impl->allCoveredValid = false;
}

void Group::setDirty()
{
    clearCache();
    emit needsRepaint();
}

void Group::orderGroupWithDefault()
{
    if (m_sorted && !m_reuseExistingOrder)
        orderNodes(m_layout, m_raster, m_mode);
}

void Group::setCombinedGroups(QList<Group*> groups)
{
    m_combinedGroups.clear();
    m_combinedGroups = groups;
}

// ---------------------------------------------------------------- geometry

double Group::xApparent() const
{
    return m_map.toApparentX(m_x);
}

double Group::yApparent() const
{
    return m_map.toApparentY(m_y);
}

double Group::widthApparent() const
{
    return m_map.scale(QPointF(width(), height())).x();
}

double Group::heightApparent() const
{
    return m_map.scale(QPointF(width(), height())).y();
}

bool Group::containsPoint(double px, double py)
{
    const QPainterPath path = m_vector->painterPath(m_map.scale(1.0))
                                  ->translated(m_map.toApparentX(m_x), m_map.toApparentY(m_y));
    return path.contains(QPointF(px, py));
}

QVariant Group::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return m_name;
    case Qt::ToolTipRole: return tr("Group \"%1\"").arg(m_name);
    default: return QVariant();
    }
}

// ---------------------------------------------------------------- covered nodes

QList<Node*> Group::orderedNodeNodes(const QList<OrderedNode*>& list)
{
    QList<Node*> nodes;
    nodes.reserve(list.size());
    for (OrderedNode* on : list)
        nodes.append(on->getNode());
    return nodes;
}

bool Group::rowColumnMode() const
{
    const int m = m_mode % 6;
    return (m == 4 || m == 5) && !m_reuseExistingOrder;
}

// The node's top-left corner on the map. Unrotated fixtures, nearly all of
// them, need no trigonometry: the turn by 0 degrees leaves the corner where
// it is.
static QPointF cornerOf(const Node* node)
{
    if (node->fixture()->rotation() == 0.0)
        return QPointF(node->unRotatedX(), node->unRotatedY());
    return QPointF(node->x(), node->y());
}

// A node's centre on the map: its corner (turned with its fixture) plus half its size.
static QPointF centreOf(const Node* node)
{
    const QPointF corner = cornerOf(node);
    return QPointF(corner.x() + 0.5 * node->width(), corner.y() + 0.5 * node->height());
}

// The fixtures in the order the coverage scan meets them: reading order on
// the map (top to bottom, then left to right, then by uid), the same for one
// map in every run, so newly covered nodes are numbered alike every time.
static QList<Fixture*> scanOrder(const QHash<QString, Fixture*>& fixtures)
{
    struct Entry
    {
        double y;
        double x;
        QString uid;
        Fixture* fixture;
    };
    // The positions are read once: a fixture works its position out on every call.
    std::vector<Entry> entries;
    entries.reserve(size_t(fixtures.size()));
    for (auto it = fixtures.cbegin(); it != fixtures.cend(); ++it)
        entries.push_back({it.value()->y(), it.value()->x(), it.key(), it.value()});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.y != b.y)
            return a.y < b.y;
        if (a.x != b.x)
            return a.x < b.x;
        return a.uid < b.uid;
    });
    QList<Fixture*> list;
    list.reserve(qsizetype(entries.size()));
    for (const Entry& e : entries)
        list.append(e.fixture);
    return list;
}

// The same outline with every cubic whose controls lie on its end points
// written as the straight line it is: the region does not change, and the
// coverage test of thousands of nodes need not treat lines as curves.
static QPainterPath straightened(const QPainterPath& path)
{
    QPainterPath result;
    result.setFillRule(path.fillRule());
    QPointF current;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            result.moveTo(e);
            current = e;
        } else if (e.isLineTo()) {
            result.lineTo(e);
            current = e;
        } else if (e.isCurveTo() && i + 2 < n) {
            const QPointF c1 = path.elementAt(i);
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            if (c1 == current && c2 == end)
                result.lineTo(end);
            else
                result.cubicTo(c1, c2, end);
            current = end;
            i += 2;
        }
    }
    return result;
}

QPainterPath Group::coverageOutline() const
{
    return straightened(*m_vector->painterPath(m_map.scale(1.0)))
        .translated(m_map.toApparentX(m_x), m_map.toApparentY(m_y));
}

bool Group::coversAnyOf(const QList<Node*>& nodes)
{
    if (nodes.isEmpty() || !m_vector)
        return false;
    const QPainterPath outline = coverageOutline();
    const QRectF bounds = outline.boundingRect();
    for (const Node* node : nodes) {
        const QPointF centre = m_map.toApparentCoords(centreOf(node));
        if (bounds.contains(centre) && outline.contains(centre))
            return true;
    }
    return false;
}

QList<OrderedNode*> Group::allCoveredNodes()
{
    if (m_impl->allCoveredValid
        && (!m_impl->allCoveredNodesCache.isEmpty() || m_impl->coverageMap == MapState::of(m_map)))
        return m_impl->allCoveredNodesCache;
    m_impl->coverageMap = MapState::of(m_map);

    // Coverage, in map-view pixels: a node is covered when its centre lies
    // inside the outline (by the outline's fill rule).
    const QPainterPath outline = coverageOutline();
    const QRectF bounds = outline.boundingRect();
    QList<Node*> covered;
    QSet<Node*> coveredSet;
    coveredSet.reserve(m_nodeOrder.size() + 64);
    if (FixtureLayer* layer = m_map.fixtureLayer()) {
        for (Fixture* fixture : scanOrder(layer->fixtures())) {
            // The fixture's position is worked out once for all its nodes
            // (cornerOf adds it to each node's own offset).
            const bool turned = fixture->rotation() != 0.0;
            const double fx = turned ? 0.0 : fixture->x();
            const double fy = turned ? 0.0 : fixture->y();
            for (Node* node : fixture->nodes()) {
                Q_ASSERT(node);
                const QPointF corner =
                    turned ? cornerOf(node) : QPointF(fx + node->nodeX(), fy + node->nodeY());
                const QPointF centre = m_map.toApparentCoords(
                    QPointF(corner.x() + 0.5 * node->width(), corner.y() + 0.5 * node->height()));
                if (bounds.contains(centre) && outline.contains(centre)) {
                    covered.append(node);
                    coveredSet.insert(node);
                }
            }
        }
    }

    QList<Node*> ordered = orderedNodeNodes(m_nodeOrder);
    QSet<Node*> orderedSet(ordered.begin(), ordered.end());
    const QList<Node*> excludedList = orderedNodeNodes(m_excludedNodes);
    const QSet<Node*> excluded(excludedList.begin(), excludedList.end());
    for (Node* node : std::as_const(covered)) {
        if (orderedSet.contains(node))
            continue;
        ordered.append(node);
        orderedSet.insert(node);
        m_nodeOrder.append(orderedNode(node, 1));
    }

    const int mode = m_mode % 6;
    const bool rowColumn = rowColumnMode();
    QList<qint64> rows;
    if (rowColumn) {
        QList<qint64> keys;
        QHash<qint64, bool> anyIncluded;
        for (Node* node : std::as_const(ordered)) {
            if (!coveredSet.contains(node))
                continue;
            const qint64 key = roundedKey(mode == 4 ? node->y() : node->x());
            if (!anyIncluded.contains(key)) {
                keys.append(key);
                anyIncluded.insert(key, false);
            }
            if (!excluded.contains(node))
                anyIncluded[key] = true;
        }
        for (qint64 key : std::as_const(keys)) {
            if (anyIncluded.value(key))
                rows.append(key);
        }
        if (m_sorted)
            std::sort(rows.begin(), rows.end());
    }
    m_rowColumnCount = rows.size();

    if (m_reuseExistingOrder) {
        for (int i = m_sameIndexOrder.size() - 1; i >= 0; --i) {
            if (!coveredSet.contains(m_sameIndexOrder.at(i)->getNode()))
                m_sameIndexOrder.removeAt(i);
        }
    }

    QList<OrderedNode*>& cache = m_impl->allCoveredNodesCache;
    cache.clear();
    int n = 1;
    QMap<qint64, int> numbers;
    bool sameIndexSettled = false;
    for (Node* node : std::as_const(ordered)) {
        if (!coveredSet.contains(node))
            continue;
        if (m_reuseExistingOrder) {
            // Asked once per covered node; once settled, every further call
            // would do the same work to the same end.
            if (!sameIndexSettled)
                sameIndexSettled = allCoveredNodesUsingSameIndex(covered);
        } else if (rowColumn) {
            numbers = allCoveredNodesSameRowColumn(node, numbers, rows);
        } else {
            cache.append(orderedNode(node, n));
            // An excluded node carries the number of the next included one.
            if (!excluded.contains(node))
                ++n;
        }
    }
    if (m_updateNodeOrder)
        m_nodeOrder = cache;
    m_impl->allCoveredValid = true;
    return cache;
}

QMap<qint64, int> Group::allCoveredNodesSameRowColumn(Node* node, QMap<qint64, int> numbers,
                                                      const QList<qint64>& rows)
{
    const int mode = m_mode % 6;
    const qint64 key = roundedKey(mode == 4 ? node->y() : node->x());
    int number = 0;
    if (numbers.contains(key)) {
        number = numbers.value(key);
    } else {
        const qsizetype position = rows.indexOf(key);
        number = position < 0 ? 0 : int(position) + 1;
        if (m_sorted) {
            const bool fromBottom = mode == 4 && m_layout >= 4 && m_layout <= 7;
            const bool fromRight = mode == 5 && m_layout >= 2 && m_layout <= 5;
            if (fromBottom || fromRight)
                number = rows.size() + 1 - number;
        }
        numbers.insert(key, number);
    }
    m_impl->allCoveredNodesCache.append(orderedNode(node, number));
    return numbers;
}

bool Group::allCoveredNodesUsingSameIndex(const QList<Node*>& covered)
{
    if (m_sameIndexOrder.size() != covered.size()) {
        QList<int> numbers;
        for (OrderedNode* on : std::as_const(m_sameIndexOrder))
            numbers.append(on->getOrderNumber());
        std::sort(numbers.begin(), numbers.end());
        const QList<OrderedNode*> keptOrder = m_sameIndexOrder;
        const QList<Node*> kept = orderedNodeNodes(keptOrder);
        const QSet<Node*> keptSet(kept.begin(), kept.end());
        const QSet<int> numberSet(numbers.begin(), numbers.end());
        int last = numbers.isEmpty() ? 0 : numbers.last();
        int c = 1;
        for (Node* node : covered) {
            if (keptSet.contains(node))
                continue;
            int number;
            if (last < covered.size()) {
                number = last + 1;
            } else {
                number = c;
                while (numberSet.contains(number))
                    ++number;
                c = number;
            }
            m_sameIndexOrder.append(orderedNode(node, number));
            last = number;
        }
        const QSet<Node*> coveredSet(covered.begin(), covered.end());
        for (OrderedNode* on : keptOrder) {
            if (!coveredSet.contains(on->getNode()))
                m_sameIndexOrder.removeAll(on);
        }
    }
    m_maxOrderNumber = 0;
    for (OrderedNode* on : std::as_const(m_sameIndexOrder))
        m_maxOrderNumber = qMax(m_maxOrderNumber, on->getOrderNumber());
    bool zeroLeft = false;
    for (int i = 0; i < m_sameIndexOrder.size(); ++i) {
        if (m_sameIndexOrder.at(i)->getOrderNumber() == 0) {
            m_sameIndexOrder[i] = orderedNode(m_sameIndexOrder.at(i)->getNode(), m_maxOrderNumber);
            zeroLeft = zeroLeft || m_maxOrderNumber == 0;
            ++m_maxOrderNumber;
        }
    }
    m_impl->allCoveredNodesCache = m_sameIndexOrder;
    return m_sameIndexOrder.size() == covered.size() && !zeroLeft;
}

QList<OrderedNode*>& Group::coveredNodes()
{
    QList<OrderedNode*>& cache = m_impl->coveredNodesCache;
    if (m_impl->coveredValid && (!cache.isEmpty() || m_impl->coverageMap == MapState::of(m_map)))
        return cache;
    cache = allCoveredNodes();
    m_impl->coveredValid = true;
    ++m_impl->coverageSerial;
    m_allCoveredNodes = cache;
    if (!m_excludedNodes.isEmpty()) {
        const QList<Node*> all = orderedNodeNodes(m_allCoveredNodes);
        for (OrderedNode* ex : std::as_const(m_excludedNodes)) {
            const int at = all.indexOf(ex->getNode());
            if (at >= 0)
                cache.removeAll(m_allCoveredNodes.at(at));
        }
    }
    if (m_reuseExistingOrder)
        m_sameIndexNodeCount = cache.size();
    return cache;
}

int Group::numberOfNodes()
{
    return coveredNodes().size();
}

int Group::numberOfPossibleNodes()
{
    if (m_reuseExistingOrder)
        return m_sameIndexNodeCount;
    const int mode = m_mode % 6;
    if (mode == 4 || mode == 5)
        return m_rowColumnCount;
    return coveredNodes().size();
}

int Group::orderNumberOfActiveNodes()
{
    const int mode = m_mode % 6;
    if (mode == 4 || mode == 5)
        return m_reuseExistingOrder ? m_maxOrderNumber : m_rowColumnCount;
    return m_reuseExistingOrder ? m_maxOrderNumber : coveredNodes().size();
}

int Group::orderOfNode(Node* node)
{
    // Zero-based; a node numbered twice counts by its last entry.
    int order = -1;
    for (OrderedNode* on : coveredNodes()) {
        if (on->getNode() == node)
            order = on->getOrderNumber() - 1;
    }
    return order;
}

QList<OrderedNode*> Group::removeExcludedNodes()
{
    QList<OrderedNode*> copy = m_excludedNodes;
    const QList<Node*> coveredList = orderedNodeNodes(allCoveredNodes());
    const QSet<Node*> covered(coveredList.begin(), coveredList.end());
    QList<OrderedNode*> gone;
    for (OrderedNode* on : std::as_const(copy)) {
        if (!covered.contains(on->getNode()))
            gone.append(on);
    }
    for (OrderedNode* on : std::as_const(gone))
        copy.removeAll(on);
    return copy;
}

// ---------------------------------------------------------------- ordering

static QTransform layoutTransform(int layout, int mode)
{
    const int m = mode % 6;
    if (layout == 0 && m == 4)
        return QTransform(0, -1, 1, 0, 0, 0);
    if (layout == 1 && m == 5)
        return QTransform(1, 0, 0, -1, 0, 0);
    if (layout == 4 && m == 4)
        return QTransform(0, 1, -1, 0, 0, 0);
    if (layout == 5 && m == 5)
        return QTransform(-1, 0, 0, 1, 0, 0);
    switch (layout) {
    case 1: return QTransform(0, 1, 1, 0, 0, 0);
    case 2: return QTransform(0, -1, 1, 0, 0, 0);
    case 3: return QTransform(-1, 0, 0, 1, 0, 0);
    case 4: return QTransform(-1, 0, 0, -1, 0, 0);
    case 5: return QTransform(0, -1, -1, 0, 0, 0);
    case 6: return QTransform(0, 1, -1, 0, 0, 0);
    case 7: return QTransform(1, 0, 0, -1, 0, 0);
    default: return QTransform();
    }
}

void Group::orderNodes(NodeOrderWidget::LayoutOrder layout, bool raster, int mode)
{
    m_sorted = true;
    m_reuseExistingOrder = false;
    m_removeNodeOrderGapsEnabled = false;
    m_mode = mode;
    m_layout = layout;
    m_raster = raster;

    QList<OrderedNode*> list = coveredNodes();
    if (!m_allCoveredNodes.isEmpty() && (mode % 6 == 4 || mode % 6 == 5)) {
        list = m_allCoveredNodes;
        m_raster = false;
    }
    if (list.isEmpty())
        return;

    const QTransform t = layoutTransform(layout, mode);
    double s = 0;
    for (OrderedNode* on : std::as_const(list))
        s = qMax(s, qMax(on->getNode()->width(), on->getNode()->height()));
    // In whole map units, worked in doubles: a hand-edited file may put the
    // group beyond the int range. Sizes are bounded so that the keys below
    // fit in 64 bits.
    const QRectF reference(std::trunc(m_x - s), std::trunc(m_y - s), std::min(std::trunc(width() + s), kLargestExtent),
                           std::min(std::trunc(height() + s), kLargestExtent));
    const QRectF r = t.mapRect(reference);
    // A zero-width reference would divide by zero below; one unit serves.
    const qint64 w = qMax<qint64>(1, qint64(r.width()));
    // Nodes smaller than 3 map units would give a band height of 0.
    const qint64 b = qMax<qint64>(1, qint64(std::min(s, kLargestExtent)) / 3);

    std::map<qint64, OrderedNode*> byKey;
    for (OrderedNode* on : std::as_const(list)) {
        const QPointF p = t.map(QPointF(on->getNode()->x(), on->getNode()->y()));
        const double dx = qMin(qAbs(p.x() - r.left()), double(w));
        const double dy = qMin(qAbs(p.y() - r.top()), double(r.height()));
        const qint64 col = qRound(dx);
        const qint64 row = qRound(dy);
        const qint64 key = ((row / b) * w + col) * b + (row % b);
        // Of entries on one key (nodes on one spot) the one earlier in the
        // order keeps its place and the others stay behind the ordered
        // entries, so ordering an ordered group again, as reading it does,
        // changes nothing.
        byKey.try_emplace(key, on);
    }

    if (!raster) {
        QList<qint64> keys;
        for (const auto& kv : byKey)
            keys.append(kv.first);
        int start = 0;
        int run = 0;
        while (start < keys.size()) {
            const qint64 band = keys.at(start) / (w * b);
            int end = start;
            while (end < keys.size() && keys.at(end) / (w * b) == band)
                ++end;
            if (run % 2 == 1) {
                for (int i = start, j = end - 1; i < j; ++i, --j)
                    std::swap(byKey[keys.at(i)], byKey[keys.at(j)]);
            }
            ++run;
            start = end;
        }
    }

    for (auto it = byKey.rbegin(); it != byKey.rend(); ++it) {
        m_nodeOrder.removeAll(it->second);
        m_nodeOrder.prepend(it->second);
    }
    clearCache();
    emit needsRepaint();
}

void Group::restoreChooser(int layout, bool raster, int mode)
{
    if (m_nodeOrderWidget)
        m_nodeOrderWidget->restoreState(layout, raster, mode);
    else if (!m_nodeOrderWidgetMade)
        m_impl->chooserState = std::make_tuple(layout, raster, mode);
}

void Group::refreshChooser()
{
    if (m_nodeOrderWidget)
        m_nodeOrderWidget->refreshWidget();
}

void Group::restoreOrderImage(NodeOrderWidget::LayoutOrder layout, bool raster, int mode)
{
    restoreChooser(layout, raster, mode);
}

bool Group::canSetNodeOrder(int curIndex, int newIndex) const
{
    const int size = int(m_nodeOrder.size());
    const bool moving = !m_reuseExistingOrder && m_mode % 6 != 4 && m_mode % 6 != 5;
    const int lastCurrent = m_reuseExistingOrder ? size : size - 1;
    return size > 0 && curIndex >= 0 && curIndex <= lastCurrent && (!moving || (newIndex >= 0 && newIndex < size));
}

Group::NodeOrderState Group::nodeOrderState() const
{
    return {m_nodeOrder, m_sameIndexOrder, m_sorted, m_removeNodeOrderGapsEnabled, m_reuseExistingOrder,
            m_layout,    m_raster,         m_mode};
}

void Group::restoreNodeOrderState(const NodeOrderState& state)
{
    m_nodeOrder = state.order;
    m_sameIndexOrder = state.sameIndexOrder;
    m_sorted = state.sorted;
    m_removeNodeOrderGapsEnabled = state.removeGapsEnabled;
    m_reuseExistingOrder = state.reuseExistingOrder;
    m_layout = state.layout;
    m_raster = state.raster;
    m_mode = state.mode;
    clearCache();
    emit needsRepaint();
    restoreChooser(m_layout, m_raster, m_mode);
}

void Group::switchReuseExistingOrder(bool reuse)
{
    coveredNodes();
    NodeOrderState state = nodeOrderState();
    if (reuse && !state.reuseExistingOrder)
        state.sameIndexOrder = state.order;
    state.reuseExistingOrder = reuse;
    restoreNodeOrderState(state);
    coveredNodes();
}

static bool sameEntries(const QList<OrderedNode*>& a, const QList<OrderedNode*>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i)->getNode() != b.at(i)->getNode() || a.at(i)->getOrderNumber() != b.at(i)->getOrderNumber())
            return false;
    }
    return true;
}

bool Group::Coverage::sameAs(const Coverage& other) const
{
    return order.sorted == other.order.sorted && order.removeGapsEnabled == other.order.removeGapsEnabled
        && order.reuseExistingOrder == other.order.reuseExistingOrder && order.layout == other.order.layout
        && order.raster == other.order.raster && order.mode == other.order.mode
        && sameEntries(order.order, other.order.order)
        && sameEntries(order.sameIndexOrder, other.order.sameIndexOrder) && sameEntries(excluded, other.excluded);
}

Group::Coverage Group::coverage() const
{
    return {nodeOrderState(), m_excludedNodes};
}

void Group::restoreCoverage(const Coverage& coverage)
{
    m_excludedNodes = coverage.excluded;
    restoreNodeOrderState(coverage.order);
}

void Group::recover()
{
    clearCache();
    if (m_sorted)
        orderNodes(m_layout, m_raster, m_mode);
    const QList<OrderedNode*> excluded = removeExcludedNodes();
    if (excluded.size() != m_excludedNodes.size())
        setExcludedNodes(excluded);
    // The node order is what the file keeps: bring it in line now, not at
    // the next frame.
    coveredNodes();
}

void Group::setNodeOrder(int curIndex, int newIndex, bool sorted)
{
    // Scripts pass any numbers: an index outside the order would read past
    // it. (A target below zero is fine where it is an order number: undo
    // gives an entry its number 0 back that way.)
    if (!canSetNodeOrder(curIndex, newIndex)) {
        qDebug().noquote()
            << tr("Group \"%1\" has no node order entry to move from %2 to %3.").arg(m_name).arg(curIndex).arg(newIndex);
        return;
    }
    m_sorted = sorted;
    if (m_reuseExistingOrder) {
        const int count = coveredNodes().size();
        if (newIndex >= count && !m_removeNodeOrderGapsEnabled) {
            if (m_sorted)
                refreshChooser();
            return;
        }
        const int number = newIndex + 1;
        const int at = curIndex == m_nodeOrder.size() ? curIndex - 1 : curIndex;
        // A fresh record: the old one may also stand in an undo step.
        m_nodeOrder[at] = orderedNode(m_nodeOrder.at(at)->getNode(), number);
        m_sameIndexOrder = m_nodeOrder;
        m_removeNodeOrderGapsEnabled = true;
    } else if (m_mode % 6 != 4 && m_mode % 6 != 5) {
        OrderedNode* entry = m_nodeOrder.takeAt(curIndex);
        m_nodeOrder.insert(newIndex, entry);
    } else {
        const int count = m_nodeOrder.size();
        const int number = m_nodeOrder.at(curIndex)->getOrderNumber();
        int i = count - 1;
        for (int k = 0; k <= count - 2; ++k) {
            if (m_nodeOrder.at(k)->getOrderNumber() == number) {
                i = k;
                break;
            }
        }
        int j = count - 1;
        for (int k = 0; k <= count - 2; ++k) {
            if (m_nodeOrder.at(k)->getOrderNumber() == newIndex + 1) {
                j = k;
                break;
            }
        }
        m_nodeOrder.swapItemsAt(i, j);
    }
    clearCache();
    emit needsRepaint();
    if (m_sorted)
        refreshChooser();
}

void Group::setNodeOrder(const QList<OrderedNode*>& order, NodeOrderWidget::LayoutOrder layout, bool raster,
                         int mode)
{
    clearCache();
    emit needsRepaint();
    m_nodeOrder = order;
    restoreChooser(layout, raster, mode);
    if (m_sorted)
        orderNodes(layout, raster, mode);
}

void Group::setExcludedNodes(const QList<OrderedNode*>& nodes)
{
    clearCache();
    emit needsRepaint();
    const int previous = m_excludedNodes.size();
    m_excludedNodes = nodes;
    if (previous == m_excludedNodes.size())
        return;
    bool zeroKept = false;
    for (OrderedNode* on : std::as_const(m_sameIndexOrder)) {
        if (on->getOrderNumber() == 0) {
            zeroKept = true;
            break;
        }
    }
    if (m_sorted || zeroKept)
        orderNodes(m_layout, m_raster, m_mode);
}

void Group::handleLayoutChanged(NodeOrderWidget::LayoutOrder layout, bool raster, int mode)
{
    createOrderNodesCommand(nullptr, layout, raster, mode)->execute();
}

// ---------------------------------------------------------------- rendering

Group::Render& Group::renderCache(const QList<OrderedNode*>& nodes)
{
    Render& r = m_impl->render;
    const MapState map = MapState::of(m_map);
    const QPointF position(m_x, m_y);
    if (r.serial == m_impl->coverageSerial && r.map == map && r.position == position
        && r.frames.size() == size_t(nodes.size()))
        return r;
    r = Render();
    r.serial = m_impl->coverageSerial;
    r.map = map;
    r.position = position;
    r.frames.reserve(size_t(nodes.size()));
    for (OrderedNode* on : nodes)
        r.frames.push_back(on->getNode()->frame());
    r.runs = NodeFrame::runsOf(r.frames);
    std::vector<NodeFrame*> sorted = r.frames;
    std::sort(sorted.begin(), sorted.end());
    r.distinct = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    return r;
}

const QVector<QPointF>& Group::centres(Render& r, const QList<OrderedNode*>& nodes)
{
    if (!r.hasCentres) {
        r.centres.reserve(nodes.size());
        for (OrderedNode* on : nodes)
            r.centres.append(centreOf(on->getNode()) - QPointF(m_x, m_y));
        r.hasCentres = true;
    }
    return r.centres;
}

const QVector<QPointF>& Group::apparentCentres(Render& r, const QList<OrderedNode*>& nodes)
{
    if (!r.hasApparentCentres) {
        const QPointF origin = m_map.toApparentCoords(QPointF(m_x, m_y));
        r.apparentCentres.reserve(nodes.size());
        for (OrderedNode* on : nodes)
            r.apparentCentres.append(m_map.toApparentCoords(centreOf(on->getNode())) - origin);
        r.hasApparentCentres = true;
    }
    return r.apparentCentres;
}

const QVector<QPointF>& Group::apparentCorners(Render& r, const QList<OrderedNode*>& nodes)
{
    if (!r.hasApparentCorners) {
        r.apparentCorners.reserve(nodes.size());
        for (OrderedNode* on : nodes) {
            const Node* node = on->getNode();
            r.apparentCorners.append(m_map.toApparentCoords(QPointF(node->x(), node->y())));
        }
        r.hasApparentCorners = true;
    }
    return r.apparentCorners;
}

namespace {
// The colours a group's frame asks of its effect and those it lays them
// over, one list each for every group, made once: frames are rendered on the
// GUI thread, one group after another.
struct FrameColours
{
    // Lent to a list effect as they are; one that keeps them gets its own
    // copy when the list is next filled.
    QVector<ZqColor> under;
    std::vector<ZqColor> colours;

    void resize(int count)
    {
        under.resize(count);
        colours.resize(size_t(count));
    }
};

FrameColours& frameColours()
{
    static FrameColours* lists = new FrameColours;
    return *lists;
}

// The records' current colours into the list's colours under.
ZqColor* readColours(FrameColours& lists, NodeFrame* const* frames, int count)
{
    ZqColor* under = lists.under.data();
    for (int i = 0; i < count; ++i)
        frames[i]->readColour(under[i]);
    return under;
}
} // namespace

const std::vector<int>& Group::ordinals(Render& r, const QList<OrderedNode*>& nodes, Ordinals kind)
{
    std::vector<int>& list = r.ordinals[kind];
    // Order numbers are read every frame: they are few groups' and cheap.
    if (list.size() == size_t(nodes.size()) && kind != ByOrderNumber)
        return list;
    list.resize(size_t(nodes.size()));
    for (int i = 0; i < nodes.size(); ++i)
        list[size_t(i)] = kind == ByPlace ? i : kind == ByOrderNumber ? nodes.at(i)->getOrderNumber() - 1 : 0;
    return list;
}

void Group::paintSimulation(QPainter* painter, Effect* effect, qint64 frame, FrameStatistics* statistics)
{
    Q_UNUSED(painter)
    const QPainterPath& path = *m_vector->painterPath(m_map.scale(1.0));
    QList<OrderedNode*>& nodes = coveredNodes();
    Render& r = renderCache(nodes);
    NodeFrame* const* frames = r.frames.data();
    const int count = int(r.frames.size());

    if (effect->supportsOptimizedRendering()) {
        effect->setRenderBounds(path.boundingRect());
        // An effect that colours the whole group alike gives one colour: no
        // list of points and colours is made for it.
        if (const std::optional<ZqColor> one = effect->uniformColor(frame)) {
            const NodeFrame::Paint paint(*one);
            NodeFrame::forEach(r.runs, [&paint](NodeFrame& f) { f.paint(paint); });
            if (statistics)
                statistics->nodesInGroupColour += count;
            return;
        }
        if (statistics)
            statistics->nodesOneByOne += count;
        const QVector<QPointF>& points =
            effect->scalePointsWhenRendering() ? apparentCentres(r, nodes) : centres(r, nodes);
        FrameColours& lists = frameColours();
        lists.resize(count);
        ZqColor* under = nullptr;
        if (effect->supportsColorAtPointList() || effect->coloursReadUnder())
            under = readColours(lists, frames, count);
        if (effect->supportsColorAtPointList()) {
            const QVector<ZqColor> colors = effect->colorAtPointList(frame, points, lists.under, nodes);
            const int n = qMin(count, int(colors.size()));
            const ZqColor* color = colors.constData();
            for (int i = 0; i < n; ++i)
                frames[i]->paint(color[i]);
            return;
        }
        // Nodes are numbered by their place in the list unless the group
        // keeps an order of its own and the effect follows it.
        const Group* g = effect->group();
        const bool byOrder = g && (g->rowColumnMode() || g->reuseExistingOrder()) && !effect->ordinalFromListIndex();
        ZqColor* colours = lists.colours.data();
        effect->colorsAtPoints(frame, points.constData(), ordinals(r, nodes, byOrder ? ByOrderNumber : ByPlace).data(),
                               under, count, colours);
        for (int i = 0; i < count; ++i)
            frames[i]->paint(colours[i]);
        return;
    }

    if (statistics)
        statistics->nodesOneByOne += count;
    // Paths two and three blend each colour twice, as setting the node's
    // colour and then painting it always did; the map then shows the result.
    const bool fromColourList = effect->usesPaintFromColorList();
    // The effect renders its picture of the frame, which it may sample for
    // its colours; the pixel under a node would only be shown until the
    // node's own colour replaces it below, so it is not read.
    if (!fromColourList && effect->coloursNeedMapImage())
        effect->paintMapImage(frame, path, nullptr, nullptr, nullptr);
    const QVector<QPointF>& points = fromColourList ? apparentCorners(r, nodes) : apparentCentres(r, nodes);
    const std::vector<int>& ordinal = ordinals(r, nodes, fromColourList ? ByPlace : Zero);
    if (!r.distinct) {
        // A node listed twice shows, the second time, the colour laid the first.
        for (int i = 0; i < count; ++i) {
            NodeFrame* f = frames[i];
            const ZqColor color = effect->colorAtPoint(frame, ordinal[size_t(i)], points.at(i), f->colour());
            const NodeFrame::Paint paint(color);
            f->blend(paint);
            f->paint(paint);
        }
        return;
    }
    FrameColours& lists = frameColours();
    lists.resize(count);
    const ZqColor* under = effect->coloursReadUnder() ? readColours(lists, frames, count) : nullptr;
    ZqColor* colours = lists.colours.data();
    effect->colorsAtPoints(frame, points.constData(), ordinal.data(), under, count, colours);
    for (int i = 0; i < count; ++i) {
        const NodeFrame::Paint paint(colours[i]);
        frames[i]->blend(paint);
        frames[i]->paint(paint);
    }
}

void Group::paintSimulation(QPainter* painter, const QColor& color)
{
    qDebug() << "8-bit alert: Calling Group::paintSimulation(QPainter *painter, const QColor &color)";
    for (OrderedNode* on : coveredNodes())
        on->getNode()->paint(painter, color);
}

void Group::paintEffect(QPainter& painter, Effect* effect, bool withDecoration)
{
    painter.save();
    QPointF origin = m_map.toApparentCoords(QPointF(m_x, m_y));
    QRegion region = mapWidget() ? mapWidget()->visibleRegion() : QRegion();
    const QPainterPath path = *m_vector->painterPath(m_map.scale(1.0));
    effect->paintMapActiveEffect(path, &region, &origin, &painter);
    // A fade in the preview leaves the painter drawing destination-atop,
    // which would make the opaque outline and swatches below invisible for
    // the whole fade; a clip the preview left stays.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QColor(Qt::black));
    painter.setBrush(Qt::NoBrush);
    painter.translate(origin);
    painter.drawPath(path);
    if (withDecoration)
        effect->paintEditDecoration(painter, path.boundingRect());
    painter.restore();
}

// Both colour types: the QColor form only shows the colour, the ZqColor form
// also blends it into the node's current colour (the node's own overloads).
template <typename Color>
static void paintNodes(QPainter& painter, QList<OrderedNode*>& nodes, const QList<Color>& colors)
{
    painter.save();
    const int n = qMin(nodes.size(), colors.size());
    for (int i = 0; i < n; ++i)
        nodes.at(i)->getNode()->paint(&painter, colors.at(i));
    painter.restore();
}

void Group::paintFromColorList(QPainter& painter, QList<QColor> colors, const QPainterPath& path)
{
    Q_UNUSED(path)
    paintNodes(painter, coveredNodes(), colors);
}

void Group::paintFromColorList(QPainter& painter, QList<ZqColor> colors, const QPainterPath& path)
{
    Q_UNUSED(path)
    paintNodes(painter, coveredNodes(), colors);
}

// Callers size the image from the same path: its control-point rectangle.
static bool imageFitsPath(const QImage& image, const QPainterPath& path)
{
    const QRectF r = path.controlPointRect();
    return image.width() == int(r.width()) + r.left() && image.height() == int(r.height()) + r.top();
}

void Group::createQImageFromColorList(QImage& image, QList<QColor> colors, const QPainterPath& path)
{
    Q_ASSERT(imageFitsPath(image, path));
    QPainter painter(&image);
    paintFromColorList(painter, colors, path);
}

void Group::createQImageFromColorList(QImage& image, QList<ZqColor> colors, const QPainterPath& path)
{
    Q_ASSERT(imageFitsPath(image, path));
    QPainter painter(&image);
    paintFromColorList(painter, colors, path);
}

void Group::paint(QPainter& painter, bool active)
{
    postEvent(active ? GroupSM::PaintGroup : GroupSM::PaintOutline, QPointF(), nullptr, &painter);
}

// ---------------------------------------------------------------- shape changes

void Group::addPoint(Point* point)
{
    // The three outlines share one path: the point enters it once.
    m_vector->addPoint(point);
    clearCache();
    emit needsRepaint();
}

void Group::removePoint(Point* point)
{
    m_vector->removePoint(point);
    m_vectorInactive->removePoint(point);
    m_vectorHitTest->removePoint(point);
    clearCache();
    emit needsRepaint();
}

// ---------------------------------------------------------------- command factories

Command* Group::createSetGroupXCommand(QObject* parent, double x)
{
    return createMoveCommand(parent, new SetGroupXCommand(nullptr, this, x));
}

Command* Group::createSetGroupYCommand(QObject* parent, double y)
{
    return createMoveCommand(parent, new SetGroupYCommand(nullptr, this, y));
}

MacroCommand* Group::createMoveCommand(QObject* parent, Command* move)
{
    // Moved off its nodes, the group drops the order it was given by hand:
    // undo puts it back whole, as after a drag.
    auto* macro = new GroupCoverageMacroCommand(parent, true, this, coverage());
    macro->addCommand(move);
    macro->setDescription(tr("Move Group"));
    return macro;
}

Command* Group::createSetGroupWidthCommand(QObject* parent, double width)
{
    return new SetGroupWidthCommand(parent, this, qMin(width, 35000.0));
}

Command* Group::createSetGroupHeightCommand(QObject* parent, double height)
{
    return new SetGroupHeightCommand(parent, this, qMin(height, 35000.0));
}

Command* Group::createSetGroupNameCommand(QObject* parent, const QString& name)
{
    return new SetGroupNameCommand(parent, this, ZqCommonUtils::DomText::writable(name));
}

Command* Group::createSetGroupActiveCommand(GroupLayer* layer, bool active, bool previous)
{
    return new SetGroupActiveCommand(layer, this, active, previous);
}

Command* Group::createAddPointToGroupCommand(QObject* parent, Point* point)
{
    return new AddPointToGroupCommand(parent, this, point);
}

MacroCommand* Group::createDeselectAllPointsCommand(QObject* parent)
{
    Q_UNUSED(parent)
    return m_vector->createDeselectAllPointsCommand(this);
}

Command* Group::createOrderNodesCommand(QObject* parent, NodeOrderWidget::LayoutOrder layout, bool raster, int mode)
{
    return new OrderNodesCommand(parent, this, layout, raster, mode);
}

Command* Group::createExcludeNodesCommand(QObject* parent, const QList<OrderedNode*>& nodes)
{
    return new ExcludeNodesCommand(parent, this, nodes);
}

Command* Group::createSetGroupNodeOrderCommand(QObject* parent, int curIndex)
{
    return new SetGroupNodeOrderCommand(parent, this, curIndex, m_ctrlMode);
}

Command* Group::createMoveNodeOrderEntryCommand(QObject* parent, int curIndex, int newIndex, bool sorted)
{
    if (!canSetNodeOrder(curIndex, newIndex))
        return nullptr;
    return new MoveNodeOrderEntryCommand(parent, this, curIndex, newIndex, sorted);
}

Command* Group::createSetReuseExistingOrderCommand(QObject* parent, bool reuse)
{
    return new SetGroupReuseExistingOrderCommand(parent, this, reuse);
}

Command* Group::createRemoveNodeOrderGapsCommand()
{
    QList<int> numbers;
    for (OrderedNode* on : std::as_const(m_sameIndexOrder))
        numbers.append(on->getOrderNumber());
    return new RemoveNodeOrderGapsCommand(this, this, numbers, m_removeNodeOrderGapsEnabled);
}

QList<int> Group::handleRemoveNodeOrderGaps()
{
    if (m_reuseExistingOrder) {
        const QList<Node*> excludedList = orderedNodeNodes(m_excludedNodes);
        const QSet<Node*> excluded(excludedList.begin(), excludedList.end());
        QList<int> numbers;
        for (OrderedNode* on : std::as_const(m_sameIndexOrder)) {
            if (!excluded.contains(on->getNode()))
                numbers.append(on->getOrderNumber());
        }
        std::sort(numbers.begin(), numbers.end());
        if (!numbers.isEmpty()) {
            int prev = numbers.first();
            int k = 1;
            for (int v : std::as_const(numbers)) {
                if (v != prev)
                    ++k;
                if (v != k) {
                    for (int i = 0; i < m_sameIndexOrder.size(); ++i) {
                        if (m_sameIndexOrder.at(i)->getOrderNumber() == v)
                            m_sameIndexOrder[i] = orderedNode(m_sameIndexOrder.at(i)->getNode(), k);
                    }
                }
                prev = v;
            }
        }
        clearCache();
        emit needsRepaint();
    }
    m_removeNodeOrderGapsEnabled = false;
    QList<int> result;
    for (OrderedNode* on : std::as_const(m_sameIndexOrder))
        result.append(on->getOrderNumber());
    return result;
}

void Group::setNodeOrderNumbers(QList<int> numbers)
{
    const QList<OrderedNode*> entries = m_sameIndexOrder;
    for (int i = 0; i < m_sameIndexOrder.size(); ++i) {
        const int at = entries.indexOf(entries.at(i));
        if (at < numbers.size())
            m_sameIndexOrder[i] = orderedNode(entries.at(i)->getNode(), numbers.at(at));
    }
    clearCache();
    emit needsRepaint();
}

// ---------------------------------------------------------------- copying

Group& Group::operator=(const Group& other)
{
    if (this == &other)
        return *this;
    if (!m_path)
        addPath(GroupFactory::createPathFromGroupType(this, -1));
    *m_path = *other.m_path;
    createVectorsFromPathUid(m_path->uid());
    m_name = other.m_name;
    m_x = other.m_x;
    m_y = other.m_y;
    // Records of our own with the same nodes and numbers: the other group
    // frees its records when it goes.
    m_nodeOrder.clear();
    for (OrderedNode* on : other.m_nodeOrder)
        m_nodeOrder.append(orderedNode(on->getNode(), on->getOrderNumber()));
    m_excludedNodes.clear();
    for (OrderedNode* on : other.m_excludedNodes)
        m_excludedNodes.append(orderedNode(on->getNode(), on->getOrderNumber()));
    m_curNodeNum = other.m_curNodeNum;
    m_resizeHandle = other.m_resizeHandle;
    clearCache();
    return *this;
}

// ---------------------------------------------------------------- file

QDomElement Group::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    // The numbers the group plays along are the ones saved: an ordering, or
    // an entry moved by hand, leaves the entries their old numbers until the
    // coverage is next asked for, which numbers them afresh.
    coveredNodes();
    QDomElement e = doc.createElement(GROUP_ROOT_ELEMENT);
    auto real = [](double v) { return QString::number(v, 'g', 16); };
    e.setAttribute(GROUP_UID_ATTRIBUTE, m_uid);
    e.setAttribute(GROUP_NAME_ATTRIBUTE, m_name);
    e.setAttribute(GROUP_X_ATTRIBUTE, real(m_x));
    e.setAttribute(GROUP_Y_ATTRIBUTE, real(m_y));
    e.setAttribute(GROUP_WIDTH_ATTRIBUTE, real(width()));
    e.setAttribute(GROUP_HEIGHT_ATTRIBUTE, real(height()));
    e.setAttribute(GROUP_ACTIVE_ATTRIBUTE, active() ? 1 : 0);
    e.setAttribute(GROUP_NODE_ORDER_MODE, m_mode);
    e.setAttribute(GROUP_NODE_ORDER_RASTER, m_raster ? 1 : 0);
    e.setAttribute(GROUP_NODE_ORDER_LAYOUT, m_layout);
    e.setAttribute(GROUP_NODE_ORDER_SORTED, m_sorted ? 1 : 0);
    e.setAttribute(GROUP_NODE_ORDER_SAME_INDEX, m_reuseExistingOrder ? 1 : 0);
    if (m_path)
        e.appendChild(m_path->createElement(doc, ok));
    e.setAttribute(GROUP_LAYOUT_SEQUENCE_ATTRIBUTE, QString::number(m_mode % 6));
    QDomElement order = doc.createElement(GROUP_NODE_ORDER_ROOT_ELEMENT);
    for (OrderedNode* on : std::as_const(m_nodeOrder)) {
        QDomElement n = doc.createElement(GROUP_NODE_ORDER_NODE_ELEMENT);
        n.setAttribute(GROUP_NODE_ORDER_NODE_UID_ATTRIBUTE, on->getNode()->uid());
        n.setAttribute(GROUP_NODE_ORDER_NODE_ORDER_NUMBER, on->getOrderNumber());
        order.appendChild(n);
    }
    e.appendChild(order);
    QDomElement excluded = doc.createElement(GROUP_EXCLUDED_NODES_ROOT_ELEMENT);
    for (OrderedNode* on : std::as_const(m_excludedNodes)) {
        QDomElement n = doc.createElement(GROUP_EXCLUDED_NODES_NODE_ELEMENT);
        n.setAttribute(GROUP_EXCLUDED_NODES_NODE_UID_ATTRIBUTE, on->getNode()->uid());
        n.setAttribute(GROUP_EXCLUDED_NODES_ORDER_NUMBER, on->getOrderNumber());
        excluded.appendChild(n);
    }
    e.appendChild(excluded);
    return e;
}

bool Group::loadElement(const XmlElement& element, QString& error, bool keepIdentity)
{
    if (element.tagName() != GROUP_ROOT_ELEMENT)
        return false;
    // The place is drawn: a number that is not finite is refused before
    // anything changes.
    double x = 0.0;
    double y = 0.0;
    if (!readFiniteAttribute(element, GROUP_X_ATTRIBUTE, QStringLiteral("0.0"), x, error)
        || !readFiniteAttribute(element, GROUP_Y_ATTRIBUTE, QStringLiteral("0.0"), y, error))
        return false;

    XmlElement pathElement = Path::firstElement(element);
    if (!pathElement.isNull()) {
        Path* path = nullptr;
        const bool read = keepIdentity ? Path::pathFromElement(pathElement, nullptr, error, path)
                                       : Path::uniquePathFromElement(pathElement, nullptr, error, path);
        if (!read) {
            // Not registered: nothing refers to a path that failed to read.
            delete path;
            return false;
        }
        // Outlines are found by uid: a second group of a file under the uid of
        // an earlier one would draw that group's outline. It gets a uid of its own.
        if (keepIdentity && !PathLibrary::Instance()->claimForLoad(path->uid())) {
            const QString shared = path->uid();
            path->renewUid();
            qWarning().noquote() << tr("Group \"%1\" shares the outline uid %2 with another group; its outline "
                                       "now has the uid %3.")
                                        .arg(element.attribute(GROUP_NAME_ATTRIBUTE), shared, path->uid());
        }
        PathLibrary::Instance()->addPath(*path);
        addPath(path);
    } else {
        addDefaultPath();
    }

    if (keepIdentity)
        m_uid = element.attribute(GROUP_UID_ATTRIBUTE, QString());
    m_name = element.attribute(GROUP_NAME_ATTRIBUTE, QStringLiteral("empty attribute"));
    emit nameChanged(m_uid, m_name);
    emit needsRepaint();
    setX(x);
    setY(y);
    if (keepIdentity)
        setActive(attributeInt(element, GROUP_ACTIVE_ATTRIBUTE, QStringLiteral("0")) != 0);
    if (element.hasAttribute(GROUP_LAYOUT_SEQUENCE_ATTRIBUTE))
        m_mode = element.attribute(GROUP_LAYOUT_SEQUENCE_ATTRIBUTE).toInt();

    const XmlElement order = element.firstChildElement(GROUP_NODE_ORDER_ROOT_ELEMENT);
    if (order.isNull())
        return true;
    FixtureLayer* layer = m_map.fixtureLayer();
    auto readList = [&](const XmlElement& parent, const QString& childName, const QString& numberName) {
        QList<OrderedNode*> list;
        for (XmlElement n = parent.firstChildElement(childName); !n.isNull(); n = n.nextSiblingElement(childName)) {
            const QString uid = n.attribute(GROUP_NODE_ORDER_NODE_UID_ATTRIBUTE, QString());
            const int number = n.attribute(numberName, QStringLiteral("1")).toInt();
            // A node whose fixture is gone is dropped without a word.
            if (Node* node = layer ? layer->uid2node(uid) : nullptr)
                list.append(orderedNode(node, number));
        }
        return list;
    };
    m_nodeOrder = readList(order, GROUP_NODE_ORDER_NODE_ELEMENT, GROUP_NODE_ORDER_NODE_ORDER_NUMBER);

    const XmlElement excluded = element.firstChildElement(GROUP_EXCLUDED_NODES_ROOT_ELEMENT);
    if (excluded.isNull())
        return true;
    m_excludedNodes = readList(excluded, GROUP_EXCLUDED_NODES_NODE_ELEMENT, GROUP_EXCLUDED_NODES_ORDER_NUMBER);
    m_reuseExistingOrder = attributeInt(element, GROUP_NODE_ORDER_SAME_INDEX, QStringLiteral("0")) != 0;
    m_removeNodeOrderGapsEnabled = m_reuseExistingOrder;
    if (m_reuseExistingOrder)
        m_sameIndexOrder = m_nodeOrder;
    clearCache();
    coveredNodes();
    const int layout = attributeInt(element, GROUP_NODE_ORDER_LAYOUT, QStringLiteral("0"));
    const bool raster = attributeInt(element, GROUP_NODE_ORDER_RASTER, QStringLiteral("0")) != 0;
    const int mode = attributeInt(element, GROUP_NODE_ORDER_MODE, QStringLiteral("0"));
    const bool sorted = attributeInt(element, GROUP_NODE_ORDER_SORTED, QStringLiteral("0")) != 0;
    // A group that keeps the numbers given by hand is not ordered again:
    // the file's numbers are the ones it keeps. A group not ordered again
    // keeps the layout it was last ordered with, so that it saves as it
    // was read (its mode came with the layout sequence).
    if (sorted && !m_reuseExistingOrder) {
        orderNodes(layout, raster, mode);
    } else {
        m_layout = layout;
        m_raster = raster;
    }
    restoreChooser(layout, raster, mode);
    m_sorted = sorted;
    return true;
}

XmlElement Group::firstElement(const XmlElement& parent)
{
    return parent.firstChildElement(GROUP_ROOT_ELEMENT);
}

static bool readGroup(XmlElement& element, QObject* parent, QString& error, IPanAndScale& map, Group*& group,
                      bool keepIdentity)
{
    group = nullptr;
    if (element.isNull())
        return true;
    group = new Group(parent, map);
    if (!group->loadElement(element, error, keepIdentity))
        return false;
    if (!keepIdentity)
        group->setUid(UidGenerator::Instance()->createUid());
    element = element.nextSiblingElement(GROUP_ROOT_ELEMENT);
    return true;
}

bool Group::groupFromElement(XmlElement& element, QObject* parent, QString& error, IPanAndScale& map,
                             Group*& group)
{
    return readGroup(element, parent, error, map, group, true);
}

bool Group::uniqueGroupFromElement(XmlElement& element, QObject* parent, QString& error, IPanAndScale& map,
                                   Group*& group)
{
    return readGroup(element, parent, error, map, group, false);
}

// ---------------------------------------------------------------- input

void Group::handleMousePress(QMouseEvent* e)
{
    const QRectF frame = m_map.toApparentCoords(QRectF(m_x - 3, m_y - 3, width() + 6, height() + 6));
    if (frame.contains(e->position()))
        postEvent(GroupSM::MousePress, e->position(), e);
}

void Group::handleMouseMove(QMouseEvent* e)
{
    postEvent(GroupSM::MouseMove, e->position(), e);
}

void Group::handleMouseRelease(QMouseEvent* e)
{
    postEvent(GroupSM::MouseRelease, e->position(), e);
}

void Group::handleKeyPress(QKeyEvent* e)
{
    postEvent(GroupSM::KeyPress, QPointF(), e);
}

void Group::handleKeyRelease(QKeyEvent* e)
{
    postEvent(GroupSM::KeyRelease, QPointF(), e);
}

void Group::handleStartDrag(QPointF pos)
{
    postEvent(GroupSM::DragStarted, pos);
}

void Group::handleDrag(QPointF delta)
{
    postEvent(GroupSM::DragMoved, delta);
}

void Group::handleStopDrag(QPointF pos)
{
    postEvent(GroupSM::DragStopped, pos);
}

void Group::handleStartEditPoints() { postEvent(GroupSM::StartEditPoints); }
void Group::handleStopEditPoints() { postEvent(GroupSM::StopEditPoints); }
void Group::handleStartPenMode() { postEvent(GroupSM::StartPenMode); }
void Group::handleStopPenMode() { postEvent(GroupSM::StopPenMode); }
void Group::handleStartChangeNodeOrder() { postEvent(GroupSM::StartChangeNodeOrder); }
void Group::handleStopChangeNodeOrder() { postEvent(GroupSM::StopChangeNodeOrder); }
void Group::handleStartExcludeNodes() { postEvent(GroupSM::StartExcludeNodes); }
void Group::handleStopExcludeNodes() { postEvent(GroupSM::StopExcludeNodes); }

void Group::handleStartMarquee(QPointF pos)
{
    m_vector->handleStartMarquee(pos);
}

void Group::handleMarquee(QRectF rect)
{
    QRectF r = m_map.toActualCoords(rect);
    r.moveTopLeft(r.topLeft() - QPointF(m_x, m_y));
    m_vector->handleMarquee(r);
}

void Group::handleStopMarquee(QPointF pos)
{
    m_vector->handleStopMarquee(pos);
}

// ---------------------------------------------------------------- hit tests

bool Group::ptClicked(QMouseEvent* e)
{
    Q_UNUSED(e)
    return false;
}

QPointF Group::toGroupCoords(const QPointF& screen) const
{
    return m_map.toActualCoords(screen) - QPointF(m_x, m_y);
}

Point* Group::overPoint(QMouseEvent* e)
{
    return m_vector->overPoint(toGroupCoords(e->position()));
}

QRectF Group::handleRect(int handle) const
{
    const QRectF r = m_map.toApparentCoords(QRectF(m_x, m_y, width(), height()));
    const double left = r.left() - 3;
    const double middleX = r.left() + r.width() / 2;
    const double right = r.left() + r.width() + 3;
    const double top = r.top() - 3;
    const double middleY = r.top() + r.height() / 2;
    const double bottom = r.top() + r.height() + 3;
    QPointF c;
    switch (handle) {
    case TopLeft: c = QPointF(left, top); break;
    case Top: c = QPointF(middleX, top); break;
    case TopRight: c = QPointF(right, top); break;
    case Right: c = QPointF(right, middleY); break;
    case BottomRight: c = QPointF(right, bottom); break;
    case Bottom: c = QPointF(middleX, bottom); break;
    case BottomLeft: c = QPointF(left, bottom); break;
    case Left: c = QPointF(left, middleY); break;
    default: return QRectF();
    }
    return QRectF(c.x() - 6.5, c.y() - 6.5, 13, 13);
}

int Group::overResizeWidget(const QPointF& pos) const
{
    for (int handle = TopLeft; handle <= Left; ++handle) {
        if (handleRect(handle).contains(pos))
            return handle;
    }
    return NoHandle;
}

bool Group::overAutoNumberNodeWidget(const QPointF& pos) const
{
    const QPointF p = m_map.toApparentCoords(QPointF(m_x, m_y));
    const QPointF s = m_map.scale(QPointF(width(), height()));
    const QRectF spot(p, QSizeF(qMin(50.0, qMax(5.0, 0.15 * s.x())), qMin(50.0, qMax(5.0, 0.15 * s.y()))));
    return spot.contains(pos);
}

// ---------------------------------------------------------------- moving

QPointF Group::keptOnMap(const QPointF& corner, const QPointF& start)
{
    // A file the program writes never holds a place left of or above the
    // map: opening it would move the whole rig.
    const auto kept = [](double v, double from, double last) {
        return std::clamp(v, std::min(0.0, from), std::max(last, from));
    };
    return QPointF(kept(corner.x(), start.x(), GroupSelection::maximumX()),
                   kept(corner.y(), start.y(), GroupSelection::maximumY()));
}

void Group::on_sm_startDrag(QPointF pos)
{
    m_dragStart = pos;
    m_positionAtDragStart = QPointF(m_x, m_y);
    m_dragMoved = QPointF();
    m_nodeOrderAtResizeStart = m_nodeOrder;
    if (allCoveredNodes().isEmpty()) {
        m_nodeOrderAtResizeStart.clear();
        m_excludedNodes.clear();
    }
    m_coverageAtResizeStart = coverage();
}

void Group::on_sm_drag(QPointF delta)
{
    m_dragMoved += m_map.scaleInverse(delta);
    const QPointF at = keptOnMap(m_positionAtDragStart + m_dragMoved, m_positionAtDragStart);
    m_x = at.x();
    m_y = at.y();
    m_updateNodeOrder = false;
    clearCache();
    emit needsRepaint();
}

void Group::on_sm_stopDrag(QPointF pos)
{
    m_updateNodeOrder = true;
    const QPointF to = keptOnMap(m_positionAtDragStart + m_map.scaleInverse(pos - m_dragStart), m_positionAtDragStart);
    // The live moves are taken back to the position stored when the drag
    // began, not by their sum, which is off in the last digits: undo gives
    // back the very number the file held, and a drag back to where it
    // started leaves no trace.
    const auto backToStart = [this] {
        m_x = m_positionAtDragStart.x();
        m_y = m_positionAtDragStart.y();
        clearCache();
    };
    if (to == m_positionAtDragStart) {
        backToStart();
        emit needsRepaint();
        return;
    }
    // Exclusions the group no longer covers where the drag left it are
    // dropped; the coverage is taken there, before the live move is undone.
    clearCache();
    const QList<OrderedNode*> excluded = removeExcludedNodes();
    backToStart();
    auto* macro = new GroupCoverageMacroCommand(this, true, this, m_coverageAtResizeStart);
    macro->addCommand(new SetGroupXCommand(this, this, to.x()));
    macro->addCommand(new SetGroupYCommand(this, this, to.y()));
    const QList<OrderedNode*> order = m_nodeOrder;
    m_nodeOrder = m_nodeOrderAtResizeStart;
    macro->addCommand(new SetGroupNodeOrderListCommand(this, *this, order, m_layout, m_raster, m_mode));
    macro->addCommand(new ExcludeNodesCommand(nullptr, this, excluded));
    macro->setDescription(tr("Move group"));
    if (GroupLayer* layer = m_map.groupLayer())
        layer->addToDragMacro(macro);
}

// ---------------------------------------------------------------- resizing

void Group::setResizeCursor(int handle)
{
    if (!QApplication::activeWindow())
        return;
    Qt::CursorShape shape;
    switch (handle) {
    case TopLeft:
    case BottomRight: shape = Qt::SizeFDiagCursor; break;
    case Top:
    case Bottom: shape = Qt::SizeVerCursor; break;
    case TopRight:
    case BottomLeft: shape = Qt::SizeBDiagCursor; break;
    case Right:
    case Left: shape = Qt::SizeHorCursor; break;
    default: return;
    }
    if (MapWidget* map = mapWidget())
        map->pushCursor(QCursor(shape));
}

void Group::on_sm_mayResize(QPointF pos)
{
    setResizeCursor(overResizeWidget(pos));
}

void Group::on_sm_mayNotResize()
{
    if (MapWidget* map = mapWidget())
        map->popCursor();
}

MapWidget* Group::mapWidget() const
{
    return dynamic_cast<MapWidget*>(&m_map);
}

void Group::beginResize(const QPointF& pos)
{
    Q_UNUSED(pos)
    m_resizeStartWidth = width();
    m_resizeStartHeight = height();
    m_resizeStartX = m_x;
    m_resizeStartY = m_y;
    m_resizeDeltaX = m_resizeDeltaY = m_resizeDeltaWidth = m_resizeDeltaHeight = 0;
    m_nodeOrderAtResizeStart = m_nodeOrder;
    m_coverageAtResizeStart = coverage();
    // An outline without width or height cannot be scaled: the whole
    // resize is refused and records nothing.
    m_resizeRefused = !m_vector->startResize(m_map.scale(m_resizeStartWidth),
                                             m_map.scale(m_resizeStartHeight));
}

void Group::on_sm_startResize(QPointF pos)
{
    const int handle = overResizeWidget(pos);
    setResizeCursor(handle);
    m_resizeHandle = handle;
    beginResize(pos);
}

void Group::resizeLive(double dx, double dy, double dw, double dh)
{
    if (m_resizeRefused)
        return;
    m_resizeDeltaX += dx;
    m_resizeDeltaY += dy;
    m_resizeDeltaWidth += dw;
    m_resizeDeltaHeight += dh;
    const QPointF at = resizedTopLeft();
    setX(at.x());
    setY(at.y());
    const QSizeF size = resizedSize();
    m_vector->resize(size.width() - width(), size.height() - height());
}

QPointF Group::resizeMovedTopLeft() const
{
    return QPointF(qMin(m_resizeStartX + m_resizeDeltaX, m_resizeStartX + m_resizeStartWidth - 10),
                   qMin(m_resizeStartY + m_resizeDeltaY, m_resizeStartY + m_resizeStartHeight - 10));
}

QPointF Group::resizedTopLeft() const
{
    return keptOnMap(resizeMovedTopLeft(), QPointF(m_resizeStartX, m_resizeStartY));
}

QSizeF Group::resizedSize() const
{
    // What the map's edges held back of an edge's move.
    const QPointF held = resizedTopLeft() - resizeMovedTopLeft();
    return QSizeF(qMax(m_resizeStartWidth + m_resizeDeltaWidth - held.x(), 10.0),
                  qMax(m_resizeStartHeight + m_resizeDeltaHeight - held.y(), 10.0));
}

void Group::on_sm_resize(QPointF delta)
{
    const double dx = delta.x();
    const double dy = delta.y();
    double left = 0, top = 0, dw = 0, dh = 0;
    switch (m_resizeHandle) {
    case TopLeft: left = dx; top = dy; dw = -dx; dh = -dy; break;
    case Top: top = dy; dh = -dy; break;
    case TopRight: top = dy; dw = dx; dh = -dy; break;
    case Right: dw = dx; break;
    case BottomRight: dw = dx; dh = dy; break;
    case Bottom: dh = dy; break;
    case BottomLeft: left = dx; dw = -dx; dh = dy; break;
    case Left: left = dx; dw = -dx; break;
    default: break;
    }
    if (m_resizeHandle != NoHandle)
        resizeLive(m_map.scaleInverse(left), m_map.scaleInverse(top), m_map.scaleInverse(dw),
                   m_map.scaleInverse(dh));
    clearCache();
    emit needsRepaint();
}

MacroCommand* Group::commitResize(QObject* parent, bool push)
{
    if (m_resizeRefused)
        return nullptr;
    const QPointF at = resizedTopLeft();
    const QSizeF size = resizedSize();
    if (at == QPointF(m_resizeStartX, m_resizeStartY) && size.width() == m_resizeStartWidth
        && size.height() == m_resizeStartHeight) {
        // Nothing moved, or only against the map's edges: take back the
        // hotspots' (zero) drags and record nothing.
        auto* empty = new MacroCommand(nullptr, false);
        m_vector->stopResize(empty, 0, 0);
        delete empty;
        return nullptr;
    }
    auto* macro = new GroupCoverageMacroCommand(parent, push, this, m_coverageAtResizeStart);
    m_vector->stopResize(macro, size.width() - m_resizeStartWidth, size.height() - m_resizeStartHeight);
    const QList<OrderedNode*> excluded = removeExcludedNodes();
    const double moveX = at.x() - m_resizeStartX;
    setX(m_x - moveX);
    macro->addCommand(new SetGroupXCommand(this, this, moveX + m_x));
    const double moveY = at.y() - m_resizeStartY;
    setY(m_y - moveY);
    macro->addCommand(new SetGroupYCommand(this, this, moveY + m_y));
    const QList<OrderedNode*> order = m_nodeOrder;
    m_nodeOrder = m_nodeOrderAtResizeStart;
    macro->addCommand(new SetGroupNodeOrderListCommand(this, *this, order, m_layout, m_raster, m_mode));
    macro->addCommand(new ExcludeNodesCommand(nullptr, this, excluded));
    macro->setDescription(tr("Resize group"));
    return macro;
}

void Group::on_sm_stopResize(QPointF pos)
{
    Q_UNUSED(pos)
    if (MapWidget* map = mapWidget())
        map->popCursor();
    if (MacroCommand* macro = commitResize(this, true))
        macro->execute();
}

// ---------------------------------------------------------------- point editing

void Group::on_sm_startEditPoints() {}

void Group::startPointDrag(const QPointF& pt)
{
    {
        // The tracker is also the one the group layer moves the group by:
        // a press on a point starts no move of the group.
        const QSignalBlocker quiet(m_dragPos);
        m_dragPos->start(pt.x(), pt.y());
    }
    // The preview redraws the outline, which may already drop nodes from the
    // order: what the undo of the move gives back is taken here.
    m_coverageAtResizeStart = coverage();
    m_outlineCornerAtPress = outlineCorner();
}

QPointF Group::outlineCorner()
{
    double x = 0;
    double y = 0;
    m_vector->topLeft(x, y);
    return QPointF(m_x + x, m_y + y);
}

void Group::on_sm_editPointsMouseDown(QPointF pt)
{
    startPointDrag(pt);
    m_vector->click(toGroupCoords(pt));
}

void Group::on_sm_editPointsShiftMouseDown(QPointF pt)
{
    startPointDrag(pt);
    m_vector->shiftClick(toGroupCoords(pt));
}

void Group::on_sm_editPointsCtrlMouseDown(QPointF pt)
{
    startPointDrag(pt);
    m_vector->controlClick(toGroupCoords(pt));
}

void Group::on_sm_editPointsMouseMove(QPointF pt)
{
    if (!m_dragPos->dragging())
        return;
    m_dragPos->setPos(pt.x(), pt.y());
    QPointF d = m_map.scaleInverse(m_dragPos->deltaPos());
    m_vector->drag(d);
    // Committed, the outline's top-left point becomes the group's position:
    // it stops at the map's edges as a dragged group does. Only the dragged
    // points can take it past one, so they are the ones held back.
    const QPointF corner = outlineCorner();
    const QPointF kept = keptOnMap(corner, m_outlineCornerAtPress);
    if (kept != corner) {
        const QPointF origin(m_x, m_y);
        const QPointF dragged = origin + m_vector->selectedTopLeft(corner - origin);
        if (kept.x() != corner.x())
            d.rx() += kept.x() - dragged.x();
        if (kept.y() != corner.y())
            d.ry() += kept.y() - dragged.y();
        m_vector->drag(d);
    }
}

void Group::on_sm_editPointsMouseUp(QPointF pt)
{
    // A release without a press on this group moves no point from here.
    const bool pressed = m_dragPos->dragging();
    const Coverage before = pressed ? m_coverageAtResizeStart : coverage();
    m_dragPos->stop();
    // The points go back by what the move put the outline's top-left point
    // off the group's origin, and the group goes there, so the outline stays
    // where the drag showed it: taken while the drag still shows.
    QPointF offset(0, 0);
    MacroCommand* rezero = m_vector->createRezeroPointsCommand(offset);
    // Points moved off nodes drop them from the order, numbers kept by hand
    // included: undo puts the order back whole, as after a move of the
    // group. The move and the group's new position are one step.
    auto* move = new GroupCoverageMacroCommand(this, true, this, before);
    m_vector->stopDrag(move, pt);
    if (qAbs(offset.x()) > 1e-12 || qAbs(offset.y()) > 1e-12) {
        const QPointF corner(m_x - offset.x(), m_y - offset.y());
        // The drag kept the corner on the map; this takes out what rounding
        // may have left of it past an edge.
        const QPointF to = keptOnMap(corner, pressed ? m_outlineCornerAtPress : corner);
        move->addCommand(rezero);
        move->addCommand(new SetGroupXCommand(this, this, to.x()));
        move->addCommand(new SetGroupYCommand(this, this, to.y()));
    } else {
        delete rezero;
    }
    move->setDescription(tr("Move Points"));
    if (move->commandCount() == 0)
        delete move; // nothing moved: no step
    else
        move->execute();
}

void Group::on_sm_stopEditPoints()
{
    MacroCommand* deselect = createDeselectAllPointsCommand(this);
    if (deselect->commandCount() == 0)
        delete deselect;
    else
        deselect->execute();
}

void Group::on_sm_startPenMode() {}

void Group::on_sm_stopPenMode() {}

void Group::on_sm_addPoint(QPointF pt)
{
    const QPointF p = toGroupCoords(pt);
    Point* point = PointFactory::createPoint(this, PointFactory::PlainPoint, p.x(), p.y());
    (new AddPointToGroupCommand(this, this, point))->execute();
}

// ---------------------------------------------------------------- scripts

QJSValue groupToScriptValue(QJSEngine* engine, Group* const& group)
{
    QJSEngine::setObjectOwnership(group, QJSEngine::CppOwnership);
    return engine->newQObject(group);
}

void groupFromScriptValue(const QJSValue& value, Group*& group)
{
    group = qobject_cast<Group*>(value.toQObject());
}
