/*
 * Draws and handles one cell of the DMX map, either a base cell with its channel number or a
 * fixture cell lying on it. Dragging reaches itemChange(), which snaps the proposed position to a
 * channel and keeps whole nodes or fixtures inside the 512 channels. Selecting one cell spreads to
 * its node, the nodes tied to it, or the whole fixture. Names come from strips shared by the
 * cells, each cell painting its own slice. Geometry, font and name slices depend on the scale and
 * are worked out again when it changes.
 */
#include "dmxmapchannel.h"

#include "dmxmapfixture.h"
#include "dmxmapscene.h"

#include "project/fixture.h"
#include "project/node.h"
#include "project/nodeprofile.h"
#include "shell/prompts.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Channels are zero-based here, 0 to 511; the painted number is one higher.
const int kChannels = 512;

// One strip per fixture name, rendered at pixmapScale.
QHash<QString, QPixmap>& namePixmaps()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}
// The scale the cached strips were rendered at; createNamePixmap() empties the cache when a cell
// asks at another one.
double s_pixmapScale = 0;

// The line spacing of the cell font. Every cell of the map shares one scale,
// so the metrics are measured once per font, not once per cell.
double lineSpacingOf(const QFont& font)
{
    static QFont measured;
    // A negative spacing means that nothing has been measured yet.
    static double spacing = -1;
    if (spacing < 0 || !(font == measured)) {
        measured = font;
        spacing = QFontMetricsF(font).lineSpacing();
    }
    return spacing;
}

const QColor kSelectedFill(255, 245, 104);
const QColor kSeparator(240, 240, 240);
const QColor kHoverShade(50, 50, 50, 100);
const QColor kOverlapOutline(255, 64, 64);

} // namespace

QColor DmxMapChannel::defaultChannelPenColor() { return QColor(128, 128, 128); }
QColor DmxMapChannel::defaultChannelNormalBrushColor() { return QColor(255, 255, 255); }

DmxMapChannel::DmxMapChannel(QObject* parent, int channel, int index)
    : QObject(parent), QGraphicsItem(nullptr), m_fixture(qobject_cast<DmxMapFixture*>(parent)), m_index(index),
      m_borderColor(defaultChannelPenColor()), m_fillColor(defaultChannelNormalBrushColor())
{
    // The other methods use m_fixture without a check, so a wrong parent ends the program here.
    if (!m_fixture)
        qFatal("DmxMapChannel: a cell belongs to a DmxMapFixture");
    setChannel(channel);
    // Without ItemSendsGeometryChanges Qt would not report position changes to itemChange(), and
    // drags would not snap to channels.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setScale(m_scale);
}

DmxMapChannel::~DmxMapChannel() = default;

DmxMapScene* DmxMapChannel::mapScene() const
{
    // Null while the cell is in no scene, or in one of another type; callers have to check.
    return qobject_cast<DmxMapScene*>(scene());
}

void DmxMapChannel::setChannel(int channel)
{
    if (channel == m_channel)
        return;
    // Out-of-range numbers are pulled in: 600 becomes 511. A cell outside a scene just stores the
    // number.
    m_channel = std::clamp(channel, 0, kChannels - 1);
    if (DmxMapScene* s = mapScene())
        s->reflowItem(this);
}

void DmxMapChannel::setBase(bool base)
{
    if (base == m_base)
        return;
    // boundingRect() depends on m_base, and Qt has to be told before the bounds change.
    prepareGeometryChange();
    m_base = base;
}

// Resizes the cell's own geometry and font and leaves the item's transform alone. At scale 1 the
// cell is 50 by 50 with a 12 point font.
void DmxMapChannel::setScale(double s)
{
    if (s == m_scale)
        return;
    prepareGeometryChange();
    m_scale = s;
    // A point size must be above 0: at scale 0.08 the product is cut to 0 and the font keeps its
    // earlier size.
    if (int(12 * s) > 0)
        m_font.setPointSize(int(12 * s));
    m_cellRect = QRectF(0, 0, 50 * s, 50 * s);
    const double lineSpacing = lineSpacingOf(m_font);
    m_textRect = QRectF(2 * s, 2 * s, 50 * s - 4 * s, lineSpacing);
    const double r = m_textRect.right();
    const double t = m_textRect.top();
    // A triangle pointing down at the right end of the number line. At scale 1 with a line spacing
    // of 20 its corners are (32, 4), (48, 4) and (40, 18).
    m_overlapWidgetPoints = {QPointF(r - 0.8 * lineSpacing, t + 2 * s), QPointF(r, t + 2 * s),
                             QPointF(r - 0.4 * lineSpacing, t + 0.8 * lineSpacing)};
    if (!m_base) {
        // The first cell renders the strip for its whole fixture. A one-channel fixture, whose
        // first cell is also its last, shows no name and needs just the rectangles.
        if (m_index == 0 && !m_last)
            createNamePixmap();
        else
            calcNameSegmentRect();
    }
}

QRectF DmxMapChannel::boundingRect() const
{
    if (m_base)
        return m_cellRect;
    // A fixture cell leaves the base cell's number line visible above it.
    QRectF r = m_cellRect;
    r.setTop(m_nameTargetRect.top());
    return r;
}

// Painting and the mouse test share this shape, so the area that reacts is the area drawn.
QPolygonF DmxMapChannel::overlapTriangle() const
{
    return QPolygonF(QList<QPointF>(m_overlapWidgetPoints));
}

void DmxMapChannel::setBorderColor(const QColor& color, bool recalc)
{
    m_borderColor = color;
    if (recalc && !m_base)
        recalcNamePixmap();
}

void DmxMapChannel::recalcNamePixmap()
{
    if (m_base)
        return;
    if (m_index == 0 && !m_last)
        createNamePixmap();
    else
        calcNameSegmentRect();
}

void DmxMapChannel::fixtureChangedSize() { recalcNamePixmap(); }

void DmxMapChannel::calcNameSegmentRect()
{
    if (m_base)
        return;
    const double s = m_scale;
    const double lineSpacing = lineSpacingOf(m_font);
    // What remains under the number line: at scale 1 with a line spacing of 20, 50 - 20 - 2 - 1 =
    // 27 high, starting at y 22. The source rectangle is that of the first cell; paint() shifts it
    // by the index.
    const double h = m_cellRect.height() - lineSpacing - 2 * s - 1;
    m_nameSourceRect = QRectF(0, 0, 50 * s + 1, h);
    m_nameTargetRect = QRectF(0, 2 * s + lineSpacing, 50 * s + 1, h);
}

// The pointer leads into the cache and holds until the cache next changes, so it is not to be
// stored.
const QPixmap* DmxMapChannel::namePixmap(const QString& name)
{
    auto it = namePixmaps().constFind(name);
    return it == namePixmaps().constEnd() ? nullptr : &it.value();
}

void DmxMapChannel::createNamePixmap()
{
    calcNameSegmentRect();
    if (m_scale != s_pixmapScale) {
        namePixmaps().clear();
        s_pixmapScale = m_scale;
    }
    const QString name = m_fixture->nameStr();
    if (namePixmaps().contains(name))
        return;
    const double s = m_scale;
    const double h = m_nameSourceRect.height();
    const int w = int(m_fixture->channelCount() * (50 * s + 1));
    // At least one pixel each way, since a painter cannot work on an empty pixmap.
    QPixmap strip(std::max(1, w), std::max(1, int(h + 2)));
    strip.fill(Qt::transparent);
    const QRectF area = QRectF(strip.rect()).adjusted(2 * s, 0, -2 * s, 0);
    QString text = name;
    const QFontMetricsF metrics(m_font);
    // Cuts characters off the end until the name fits. Four channels at scale 1 give a strip of
    // 204, an area of 200 and thus 198 for the text.
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > area.width() - 2)
        text.chop(1);
    {
        // The inner block ends the painter before the strip is put into the cache.
        QPainter painter(&strip);
        painter.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform
                               | QPainter::Antialiasing);
        painter.setFont(m_font);
        painter.setPen(m_borderColor);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWrapAnywhere, text);
    }
    namePixmaps().insert(name, strip);
}

// Callers divide by this, so it is at least 1, also without a fixture, node or profile.
int DmxMapChannel::slotsPerNode() const
{
    Fixture* f = m_fixture->fixtureLayerFixture();
    if (!f || f->nodeCount() == 0)
        return 1;
    Node* node = f->node(0);
    if (!node || !node->profile())
        return 1;
    return std::max(1, node->profile()->nodeBytes());
}

void DmxMapChannel::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Left to the first cell, so one pass over the fixture's cells does not repeat the check for
    // each of them.
    if (!m_base && m_index == 0)
        m_fixture->checkForNonContiguousOrNonConsecutiveChannels();

    // Two or more fixture cells of this port on the address.
    bool overlap = false;
    if (m_base) {
        if (DmxMapScene* s = mapScene())
            overlap = s->fixtureCellCountAt(m_channel) > 1;
    }

    const QColor fill = isSelected() ? kSelectedFill : m_fillColor;
    const QColor separator = isSelected() ? kSelectedFill : kSeparator;
    const QRectF r = boundingRect();
    painter->fillRect(r, fill);

    const int left = int(r.left());
    const int right = int(r.right());
    const int top = int(r.top());
    const int bottom = int(r.bottom());
    // The fixture's outer edges get the border colour, the lines between its cells the paler
    // separator.
    painter->setPen(m_index == 0 ? m_borderColor : separator);
    painter->drawLine(left, top, left, bottom);
    painter->setPen(m_last ? m_borderColor : separator);
    painter->drawLine(right, top, right, bottom);
    painter->setPen(m_borderColor);
    painter->drawLine(left, top, right, top);
    painter->drawLine(left, bottom, right, bottom);

    if (!m_base) {
        painter->save();
        const int nb = slotsPerNode();
        if (m_fixture->nonContiguous()) {
            QPen bar(m_fixture->fixtureColor(), 4);
            bar.setCapStyle(Qt::FlatCap);
            painter->setPen(bar);
            // Runs one pixel into the next cell so that the bar shows no gaps; a last cell with an
            // index above 0 stops at its own edge.
            const double end = (m_last && m_index > 0) ? r.right() : r.right() + 1;
            painter->drawLine(QPointF(r.left(), r.top() + 3), QPointF(end, r.top() + 3));
        }
        bool shade = m_hovered;
        if (!shade) {
            // Hovering one cell shades its whole node: with 3 slots per node, cells 3, 4 and 5
            // share node 1.
            const int node = m_index / nb;
            for (DmxMapChannel* cell : m_fixture->channelList()) {
                if (cell->hovered() && cell->index() / nb == node) {
                    shade = true;
                    break;
                }
            }
        }
        if (shade)
            painter->fillRect(r, kHoverShade);
        painter->restore();
    }

    // Below half size the text would be unreadable: numbers, overlap triangles and names are left
    // out.
    if (m_scale < 0.5)
        return;
    if (m_base) {
        painter->setFont(m_font);
        painter->setPen(m_borderColor);
        painter->drawText(m_textRect, Qt::AlignLeft | Qt::AlignTop, QString::number(m_channel + 1));
        if (overlap) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(kOverlapOutline);
            painter->setBrush(fill);
            painter->drawPolygon(overlapTriangle(), Qt::OddEvenFill);
            painter->restore();
        }
        // Remembered for mousePressEvent(), which tests the triangle when this is set.
        m_overlapShown = overlap;
        return;
    }
    const QString name = m_fixture->nameStr();
    const QPixmap* strip = namePixmap(name);
    // The strip may be missing, for instance after the cache was emptied for a new scale. It is
    // rendered now and looked up again.
    if (!strip) {
        createNamePixmap();
        strip = namePixmap(name);
    }
    if (strip && !(m_index == 0 && m_last)) {
        // Slices start one cell width apart: at scale 1, index 2 starts at x 100. Each is 51 wide,
        // so neighbours share a pixel column.
        const QRectF source(m_index * m_cellRect.width() + m_nameSourceRect.x(), m_nameSourceRect.y(),
                            m_nameSourceRect.width(), m_nameSourceRect.height());
        painter->drawPixmap(m_nameTargetRect.topLeft(), *strip, source);
    }
}

void DmxMapChannel::calcToolTip()
{
    Fixture* f = m_fixture->fixtureLayerFixture();
    if (!f)
        return;
    // Nodes are counted from 1: index 4 with 3 slots per node reads as Node 2.
    setToolTip(f->name() + tr(" : Node ") + QString::number(m_index / slotsPerNode() + 1));
}

QVariant DmxMapChannel::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange) {
        m_moved = true;
        // Qt places the item at the returned point instead of the proposed one, which is what
        // makes the cell snap.
        return positionChange(value.toPointF());
    }
    if (change == ItemSelectedChange) {
        // This comes before the cell's own flag changes; ItemSelectedHasChanged below comes after
        // it.
        selectionChange(value.toBool());
        return value;
    }
    if (change == ItemSelectedHasChanged)
        DmxMapScene::cellSelectionChanged(this, value.toBool());
    return QGraphicsItem::itemChange(change, value);
}

// Turns a dragged position into a channel, limits that channel so that everything moving along
// still fits, and returns the point of the result.
QVariant DmxMapChannel::positionChange(const QPointF& proposed)
{
    DmxMapScene* s = mapScene();
    // The program places cells exactly where their channel says.
    if (m_base || !s || m_moving)
        return proposed;

    const double px = std::round(proposed.x());
    const double py = std::round(proposed.y());
    const double w = m_cellRect.width();
    const double h = m_cellRect.height();
    // The cell's middle decides, not its corner: at a width of 50, px 25 gives x 49 and px 26
    // gives x 50.
    const int x = px >= 0 ? int(px + w / 2 - 1) : int(px - w / 2);
    const int y = int(py + h / 2);
    int t = y < 0 ? 0 : s->pointToChannel(QPoint(x, y));

    const int nb = slotsPerNode();
    const bool whole = m_fixture->isSelected();
    int lower = 0;
    int upper = kChannels - 1;
    bool reports = false;
    if (whole) {
        int lowest = kChannels;
        int highest = -1;
        for (DmxMapChannel* cell : m_fixture->channelList()) {
            lowest = std::min(lowest, cell->channel());
            highest = std::max(highest, cell->channel());
        }
        // The limits keep the outermost cells within 0 to 511. With cells on 10 to 13 and this one
        // on 11, it may go from 1 to 509, where the highest cell reaches 511.
        lower = m_channel - lowest;
        upper = m_channel + (kChannels - 1) - highest;
    } else {
        const int k = m_index % nb;
        const int n = m_index / nb;
        // Room for the node's other slots: with 3 slots and the middle one dragged, k is 1 and the
        // range 1 to 510.
        lower = k;
        upper = kChannels - nb + k;
        Fixture* f = m_fixture->fixtureLayerFixture();
        Node* node = f ? f->node(n) : nullptr;
        if (f && node) {
            if (f->editableNodeIndex(node) >= 0) {
                lower = k;
                // Leaves room for the dependent nodes behind it. With 3 slots and 2 dependents the
                // first slot may reach 503, so the last dependent ends on 511.
                upper = kChannels - nb - nb * int(f->dependentNodes(*node).size()) + k;
                reports = true;
            } else {
                for (int e = 0; e < f->editableNodeCount(); ++e) {
                    const QList<Fixture::DependentNode> deps = f->dependentNodes(*f->editableNode(e));
                    int d = -1;
                    for (int i = 0; i < deps.size(); ++i) {
                        if (deps.at(i).node == node) {
                            d = i;
                            break;
                        }
                    }
                    if (d < 0)
                        continue;
                    // A dependent node needs room for its editable node and earlier dependents
                    // before it, and for later dependents behind it. The first of two, with 3
                    // slots, keeps its first slot within 3 to 506.
                    lower = k + nb * (1 + d);
                    upper = kChannels - nb - nb * (int(deps.size()) - 1 - d) + k;
                    break;
                }
            }
        }
    }
    t = std::max(lower, std::min(t, upper));

    if (whole) {
        const int d = t - m_channel;
        // With the whole fixture selected Qt moves each of its cells, so just the first one
        // applies the shift; otherwise it would be added once per cell.
        if (d != 0 && m_index == 0) {
            m_fixture->moveAllChannels(d);
            m_fixture->addDragDelta(d);
            return s->channelToPoint(t);
        }
        // The other cells follow the first one's move.
        return s->channelToPoint(m_channel);
    }
    // Drags of dependent nodes are snapped and limited but not reported to the fixture.
    if (reports)
        m_fixture->cellDragged(this, t);
    return s->channelToPoint(t);
}

void DmxMapChannel::selectionChange(bool selected)
{
    DmxMapScene* s = mapScene();
    if (m_moving || m_base || !s)
        return;
    if (s->dragWholeFixture()) {
        m_fixture->selectAllChannels(selected, m_selectionNotify);
        return;
    }
    Fixture* f = m_fixture->fixtureLayerFixture();
    if (!f)
        return;
    const int nb = slotsPerNode();
    Node* node = f->node(m_index / nb);
    if (!node)
        return;
    QList<int> group;
    // Turns a node index into cell indexes: node 1 with 3 slots gives 3, 4 and 5.
    auto addNode = [&](int nodeIndex) {
        for (int j = 0; j < nb; ++j)
            group.append(nodeIndex * nb + j);
    };
    if (f->editableNodeIndex(node) >= 0) {
        for (const Fixture::DependentNode& dep : f->dependentNodes(*node))
            addNode(f->nodeIndex(dep.node));
        addNode(f->nodeIndex(node));
    } else {
        // A dependent node is not selected alone: the editable node it belongs to is looked up,
        // and that node is taken with all its dependents.
        for (int e = 0; e < f->editableNodeCount(); ++e) {
            Node* editable = f->editableNode(e);
            const QList<Fixture::DependentNode> deps = f->dependentNodes(*editable);
            const bool holds = std::any_of(deps.cbegin(), deps.cend(),
                                           [node](const Fixture::DependentNode& d) { return d.node == node; });
            if (!holds)
                continue;
            const int base = f->nodeIndex(editable);
            addNode(base);
            for (const Fixture::DependentNode& dep : deps)
                addNode(base + dep.offset);
            break;
        }
    }
    if (group.isEmpty())
        return;
    if (group.size() == m_fixture->channelCount()) {
        m_fixture->selectAllChannels(selected, m_selectionNotify);
        return;
    }
    m_fixture->selectChannels(group, selected);
    // The node's cells are set; this cell's own flag follows once we return.
    const QList<DmxMapChannel*>& cells = m_fixture->channelList();
    // If the group brought all cells to the same state, the fixture as a whole follows.
    const bool same = std::all_of(cells.cbegin(), cells.cend(), [this, selected](DmxMapChannel* c) {
        return (c == this ? selected : c->isSelected()) == selected;
    });
    if (same)
        m_fixture->selectAllChannels(selected, m_selectionNotify);
}

void DmxMapChannel::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A press on the triangle opens the menu and is not passed on, so it starts no selection or
    // drag.
    if (m_base && m_overlapShown && !m_overlapWidgetPoints.isEmpty()
        && overlapTriangle().containsPoint(event->pos(), Qt::OddEvenFill)) {
        handleOverlapWidgetPress(event->screenPos());
        event->accept();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void DmxMapChannel::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Ends the drag once per release; a click without movement skips it.
    if (m_moved) {
        m_fixture->cellDragFinished();
        m_moved = false;
    }
    QGraphicsItem::mouseReleaseEvent(event);
}

void DmxMapChannel::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = true;
    if (toolTip().isEmpty())
        calcToolTip();
    QGraphicsItem::hoverEnterEvent(event);
    // Other cells of the node change their shade too, so the whole scene is repainted.
    if (scene())
        scene()->update();
}

void DmxMapChannel::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = false;
    QGraphicsItem::hoverLeaveEvent(event);
    if (scene())
        scene()->update();
}

bool DmxMapChannel::collidesWithItem(const QGraphicsItem* other, Qt::ItemSelectionMode) const
{
    // Only cells on the same address collide, never neighbours that touch.
    const QPointF a = pos();
    const QPointF b = other->pos();
    return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
}

void DmxMapChannel::handleOverlapWidgetPress(const QPoint& screenPos)
{
    DmxMapScene* s = mapScene();
    if (!s)
        return;
    // Asked afresh, because the cells on this address may have changed since the triangle was
    // painted.
    const QList<DmxMapChannel*> stacked = s->fixtureCellsAt(m_channel);
    if (stacked.size() < 2)
        return;
    QMenu menu;
    QHash<QString, int> seen;
    QHash<QAction*, DmxMapChannel*> entries;
    for (DmxMapChannel* cell : stacked) {
        const QString name = cell->fixture()->nameStr();
        // Equal names are numbered from the second on: "Par", then "Par (2)".
        const int n = ++seen[name];
        const QString text = n == 1 ? name : tr("%1 (%2)").arg(name).arg(n);
        entries.insert(menu.addAction(text), cell);
    }
    QAction* chosen = Prompts::instance()->execMenu(&menu, screenPos);
    // An action that is not in the table, null included, finds no cell and changes nothing.
    if (DmxMapChannel* cell = entries.value(chosen, nullptr))
        s->handleChannelZRaiseRequested(cell);
}
