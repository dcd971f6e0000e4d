/*
 * Files the map's cells by output port and keeps just the current port's cells in the graphics
 * scene; those of other ports wait outside it in hidden groups. Cells enter through
 * createBaseChannels or addChannel and hang under a group, and setCurrentPort swaps the groups of
 * one port for those of another. A cell's place is worked out from its channel, the scale and the
 * view's width. A cached count of fixture cells per address decides which base cells can be
 * selected. Before a bulk change, callers announce it, so that the dirty calls collect behind
 * timers instead of each running a full pass.
 */
#include "dmxmapscene.h"

#include "dmxmapchannel.h"
#include "dmxmapfixture.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/outputportnames.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"

#include <QApplication>
#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// How long bulk changes are collected before one pass handles them.
const int kDeferMs = 50;

// Must be checked before casting an item from selectedItems() to a cell.
bool isCell(const QGraphicsItem* item) { return item->type() == DmxMapChannel::Type; }

} // namespace

// The item the cells of one fixture, or of one port's grid, hang under. It
// draws nothing; it only lets the cells go in and out of the scene together.
class DmxMapCellGroup : public QGraphicsItem
{
public:
    // Differs from the cell's own type, so a parent item can be recognised before it is cast.
    enum { Type = QGraphicsItem::UserType + 2 };

    DmxMapCellGroup(DmxMapScene* owner, const QString& port, double z) : port(port), m_owner(owner), m_restingZ(z)
    {
        // Tells Qt to skip painting the group; its children are still painted.
        setFlag(ItemHasNoContents);
        setZValue(z);
    }
    int type() const override { return Type; }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    DmxMapScene* owner() const { return m_owner; }
    // A fixture with a selected cell stacks above the others on its port.
    void cellSelectionChanged(bool selected)
    {
        // A count, not a flag, because cells report one at a time: after three are selected and
        // two deselected, the group must stay raised.
        m_selected = std::max(0, m_selected + (selected ? 1 : -1));
        setZValue(m_selected > 0 ? m_restingZ + 1 : m_restingZ);
    }

    QString port; // the port it is filed under

private:
    // Lets of() find the scene from a cell whose group is outside it.
    DmxMapScene* m_owner;
    // -1 for a grid and 0 for a fixture, so grids lie below fixtures; a fixture with selected
    // cells goes to 1.
    double m_restingZ;
    int m_selected = 0;
};

// One output port by name. An entry can exist without a tab, made when a fixture is filed under
// the name or the name becomes current, and dropIfUnused removes it once nothing needs it.
struct DmxMapScene::Port
{
    QString name;
    bool grid = false; // the port has a tab, and so a grid of base cells
    // Null until the grid is built, which for a port added by addPort waits until it is first
    // shown.
    DmxMapCellGroup* gridGroup = nullptr;
    // Owned here. Their cells hang under gridGroup and are deleted with it, so these lists must be
    // released at that point.
    QList<DmxMapFixture*> base;
    QList<DmxMapCellGroup*> groups; // its fixtures' groups, in the order they came
};

DmxMapScene::DmxMapScene(QObject* parent) : QGraphicsScene(parent)
{
    // Both timers repeat, so each slot stops its own timer first; the passes can also be called
    // directly while a timer runs.
    m_channelsDirtyTimer = new QTimer(this);
    m_channelsDirtyTimer->setInterval(kDeferMs);
    connect(m_channelsDirtyTimer, &QTimer::timeout, this, &DmxMapScene::setCollidingBaseChannelsSelectable);
    m_flowDirtyTimer = new QTimer(this);
    m_flowDirtyTimer->setInterval(kDeferMs);
    connect(m_flowDirtyTimer, &QTimer::timeout, this, &DmxMapScene::reflowAllItems);
}

DmxMapScene::~DmxMapScene()
{
    // Groups out of the scene go here, with their cells; those in it go with
    // the scene's own clear.
    for (Port* p : std::as_const(m_portOrder)) {
        if (p != m_shown) {
            delete p->gridGroup;
            qDeleteAll(p->groups);
        }
    }
    clear();
    // The base cells went with their groups, so the lists are emptied before the items that hold
    // them are deleted.
    for (Port* p : std::as_const(m_portOrder)) {
        for (DmxMapFixture* base : std::as_const(p->base))
            base->releaseChannels();
        qDeleteAll(p->base);
    }
    qDeleteAll(m_portOrder);
}

// Asks the cell's scene first, then the owner of its group, so it also works for cells of a port
// that is not showing. Null for a cell that is in neither.
DmxMapScene* DmxMapScene::of(const DmxMapChannel* cell)
{
    if (!cell)
        return nullptr;
    if (auto* s = qobject_cast<DmxMapScene*>(cell->scene()))
        return s;
    QGraphicsItem* parent = cell->parentItem();
    return parent && parent->type() == DmxMapCellGroup::Type ? static_cast<DmxMapCellGroup*>(parent)->owner()
                                                             : nullptr;
}

// Passes a cell's selection change to its group. Base cells are left out, so a grid never rises
// above the fixtures.
void DmxMapScene::cellSelectionChanged(DmxMapChannel* cell, bool selected)
{
    QGraphicsItem* parent = cell ? cell->parentItem() : nullptr;
    if (parent && parent->type() == DmxMapCellGroup::Type && !cell->isBase())
        static_cast<DmxMapCellGroup*>(parent)->cellSelectionChanged(selected);
}

// Visits the base cells first, then the fixtures' cells. The casts rely on groups having nothing
// but cells as children.
template <class F> void DmxMapScene::forEachCell(const Port& p, F&& visit) const
{
    if (p.gridGroup) {
        for (QGraphicsItem* item : p.gridGroup->childItems())
            visit(static_cast<DmxMapChannel*>(item));
    }
    for (DmxMapCellGroup* group : p.groups) {
        for (QGraphicsItem* item : group->childItems())
            visit(static_cast<DmxMapChannel*>(item));
    }
}

// Cells of the port being shown, base cells included; empty while no port is shown.
QList<DmxMapChannel*> DmxMapScene::cells() const
{
    QList<DmxMapChannel*> list;
    if (m_shown)
        forEachCell(*m_shown, [&list](DmxMapChannel* cell) { list.append(cell); });
    return list;
}

// Covers the grids of all ports, shown or not, unlike cells().
QList<DmxMapChannel*> DmxMapScene::baseChannels() const
{
    QList<DmxMapChannel*> list;
    for (const Port* p : m_portOrder) {
        for (DmxMapFixture* base : p->base)
            list += base->channelList();
    }
    return list;
}

int DmxMapScene::cellCount() const
{
    int n = 0;
    for (const Port* p : m_portOrder)
        forEachCell(*p, [&n](DmxMapChannel*) { ++n; });
    return n;
}

// Number of fixture cells on each address of the shown port, rebuilt when marked dirty. Fixtures
// on 0 to 3 and 2 to 5 give 1, 1, 2, 2, 1, 1. The channel indexes the vector unchecked, so it must
// be below DMX_BUFFER_SIZE, and code that moves, adds or removes a fixture cell must set the dirty
// flag.
const std::vector<int>& DmxMapScene::occupancy() const
{
    if (m_occupancyDirty) {
        m_occupancy.assign(DMX_BUFFER_SIZE, 0);
        if (m_shown) {
            for (const DmxMapCellGroup* group : std::as_const(m_shown->groups)) {
                for (QGraphicsItem* item : group->childItems())
                    ++m_occupancy[size_t(static_cast<DmxMapChannel*>(item)->channel())];
            }
        }
        m_occupancyDirty = false;
    }
    return m_occupancy;
}

int DmxMapScene::fixtureCellCountAt(int channel) const
{
    if (channel < 0 || channel >= DMX_BUFFER_SIZE)
        return 0;
    return occupancy()[size_t(channel)];
}

QList<DmxMapChannel*> DmxMapScene::fixtureCellsAt(int channel) const
{
    QList<DmxMapChannel*> list;
    // The cached count spares a walk over all the groups when nothing lies on the address.
    if (!m_shown || fixtureCellCountAt(channel) == 0)
        return list;
    for (const DmxMapCellGroup* group : std::as_const(m_shown->groups)) {
        for (QGraphicsItem* item : group->childItems()) {
            auto* cell = static_cast<DmxMapChannel*>(item);
            if (cell->channel() == channel)
                list.append(cell);
        }
    }
    return list;
}

// --- ports and their groups ---

DmxMapScene::Port* DmxMapScene::findPort(const QString& name) const { return m_ports.value(name, nullptr); }

DmxMapScene::Port& DmxMapScene::port(const QString& name)
{
    // A new name gets a null entry, filled in through this reference. The Port is allocated
    // separately, so references to it stay good when more ports are added.
    Port*& p = m_ports[name];
    if (!p) {
        p = new Port;
        p->name = name;
        m_portOrder.append(p);
    }
    return *p;
}

// Deletes an entry that has no tab, no grid and no fixtures and is not showing. The pointer may be
// gone afterwards, so callers make this their last use of it.
void DmxMapScene::dropIfUnused(Port* p)
{
    if (!p || p->grid || p == m_shown || !p->groups.isEmpty() || p->gridGroup)
        return;
    m_ports.remove(p->name);
    m_portOrder.removeOne(p);
    delete p;
}

// An entry without a tab does not count as a port here.
bool DmxMapScene::hasPort(const QString& name) const
{
    const Port* p = findPort(name);
    return p && p->grid;
}

void DmxMapScene::addPort(const QString& name)
{
    Port& p = port(name);
    p.grid = true;
    // Other ports get their grid when they are first shown, which saves making cells nobody has
    // looked at yet.
    if (&p == m_shown)
        buildGrid(p);
}

// Removes the tab and its grid. Fixtures filed under the port stay, and so does the entry as long
// as it holds them or is showing.
void DmxMapScene::deletePort(const QString& name)
{
    Port* p = findPort(name);
    if (!p)
        return;
    p->grid = false;
    if (p->gridGroup) {
        if (p == m_shown)
            removeItem(p->gridGroup);
        delete p->gridGroup; // with the base cells under it
        p->gridGroup = nullptr;
        for (DmxMapFixture* base : std::as_const(p->base))
            base->releaseChannels();
        qDeleteAll(p->base);
        p->base.clear();
    }
    dropIfUnused(p);
}

void DmxMapScene::buildGrid(Port& p)
{
    // A run length of 1 gives each address a base item of its own.
    if (p.grid && !p.gridGroup)
        createBaseChannels(1, p.name);
}

void DmxMapScene::putIn(DmxMapCellGroup* group)
{
    // Shown before it goes in: the scene then takes its cells in one pass.
    group->setVisible(true);
    addItem(group);
    // Scale or view width may have changed while the cells were out of the scene, so their
    // positions are worked out again.
    for (QGraphicsItem* item : group->childItems())
        place(static_cast<DmxMapChannel*>(item));
}

void DmxMapScene::takeOut(DmxMapCellGroup* group)
{
    // Out of the scene first: hiding deselects, and cells out of the scene
    // do not pass that on to their fixtures.
    removeItem(group);
    group->setVisible(false);
}

void DmxMapScene::show(Port& p)
{
    // Set before the grid is built, because createBaseChannels adds a new group to the scene only
    // for the shown port.
    m_shown = &p;
    buildGrid(p);
    // A grid just built is already in the scene and must not go in twice.
    if (p.gridGroup && p.gridGroup->scene() != this)
        putIn(p.gridGroup);
    for (DmxMapCellGroup* group : std::as_const(p.groups))
        putIn(group);
    m_occupancyDirty = true;
}

void DmxMapScene::hide(Port& p)
{
    // Base cells out of the scene are never selectable.
    for (DmxMapFixture* base : std::as_const(p.base)) {
        for (DmxMapChannel* cell : base->channelList())
            cell->setFlag(QGraphicsItem::ItemIsSelectable, false);
    }
    if (p.gridGroup)
        takeOut(p.gridGroup);
    for (DmxMapCellGroup* group : std::as_const(p.groups))
        takeOut(group);
    // Cleared before dropIfUnused, which keeps the shown port. That call may delete p, so nothing
    // may use it after.
    if (m_shown == &p)
        m_shown = nullptr;
    m_occupancyDirty = true;
    dropIfUnused(&p);
}

// Unfiles a group and takes it out of the scene without deleting it. Callers take it out of
// m_groups before and delete it after.
void DmxMapScene::forgetGroup(DmxMapCellGroup* group)
{
    Port* p = findPort(group->port);
    if (p)
        p->groups.removeOne(group);
    if (group->scene() == this)
        removeItem(group);
    if (p && p == m_shown)
        m_occupancyDirty = true;
    dropIfUnused(p);
}

// Runs on QObject::destroyed, when the DmxMapFixture part is already gone, so the pointer serves
// as a key and nothing else. Qt sends the signal before deleting the children, so the cells go
// with the group here and are not deleted twice.
void DmxMapScene::forgetFixture(QObject* fixture)
{
    // The item is going: its group goes, with the cells under it.
    if (DmxMapCellGroup* group = m_groups.take(fixture)) {
        forgetGroup(group);
        delete group;
    }
}

// --- building ---

void DmxMapScene::createBaseChannels(int runLength, const QString& name)
{
    if (runLength < 1)
        return;
    Port& p = port(name);
    p.grid = true;
    if (p.gridGroup)
        return; // one grid a port
    // The group has to exist before the cells are made, since addChannel drops a base cell whose
    // port has no grid group.
    p.gridGroup = new DmxMapCellGroup(this, name, -1);
    if (&p == m_shown)
        addItem(p.gridGroup);
    else
        p.gridGroup->setVisible(false);
    // Full runs first, then one shorter run for the rest: with 512 slots and a run of 3, that is
    // 170 items of 3 cells and one of 2.
    const int full = DMX_BUFFER_SIZE / runLength;
    for (int i = 0; i < full; ++i)
        createBaseFixture(p, i, i * runLength, runLength);
    if (DMX_BUFFER_SIZE % runLength != 0)
        createBaseFixture(p, full, runLength * full, DMX_BUFFER_SIZE % runLength);
}

void DmxMapScene::createBaseFixture(Port& p, int index, int firstAddress, int count)
{
    auto* base = new DmxMapFixture(this, tr("Fixture %1").arg(index), 0, count, firstAddress, p.name, 0);
    p.base.append(base);
    for (DmxMapChannel* cell : base->channelList()) {
        cell->setScale(m_scale);
        // Must be set before addChannel, which chooses the group by it.
        cell->setBase(true);
        cell->setFlag(QGraphicsItem::ItemIsMovable, false);
        // Stays off until setCollidingBaseChannelsSelectable finds a fixture cell on the address.
        cell->setFlag(QGraphicsItem::ItemIsSelectable, false);
        cell->setZValue(0);
        addChannel(cell);
    }
}

void DmxMapScene::addChannel(DmxMapChannel* channel)
{
    if (!channel)
        return;
    DmxMapFixture* fixture = channel->fixture();
    DmxMapCellGroup* group = nullptr;
    if (channel->isBase()) {
        group = port(fixture->port()).gridGroup;
        if (!group)
            return; // base cells come through createBaseChannels
    } else {
        // The group is made with the fixture's first cell and kept when its cells are rebuilt, so
        // a change of node type finds it again.
        group = m_groups.value(fixture, nullptr);
        if (!group) {
            Port& p = port(fixture->port());
            group = new DmxMapCellGroup(this, p.name, 0);
            m_groups.insert(fixture, group);
            p.groups.append(group);
            // Unique, so that a second connection cannot make forgetFixture run twice for one
            // fixture.
            connect(fixture, &QObject::destroyed, this, &DmxMapScene::forgetFixture, Qt::UniqueConnection);
            if (&p == m_shown)
                addItem(group);
            else
                group->setVisible(false);
        }
        // The count covers the shown port, so cells added elsewhere do not spoil it.
        if (group->scene() == this)
            m_occupancyDirty = true;
    }
    // Through its parent the cell joins the scene the group is in, or stays out with it.
    channel->setParentItem(group);
    place(channel);
}

// Takes a fixture's cells off the map but leaves the fixture object alive, with no cells. Its
// destroyed signal is disconnected because no group is left to clean up.
void DmxMapScene::removeFixture(DmxMapFixture* fixture)
{
    if (!fixture)
        return;
    DmxMapCellGroup* group = m_groups.take(fixture);
    if (group) {
        disconnect(fixture, &QObject::destroyed, this, &DmxMapScene::forgetFixture);
        forgetGroup(group);
    }
    // The cells leave the group one by one out of the scene, where that is cheap.
    fixture->setNumChannels(0);
    delete group;
}

// Sets all grids alike, shown or not; the next setCollidingBaseChannelsSelectable decides again
// for the shown one.
void DmxMapScene::setBaseChannelsAreSelectable(bool selectable)
{
    for (const Port* p : std::as_const(m_portOrder)) {
        for (DmxMapFixture* base : p->base) {
            for (DmxMapChannel* cell : base->channelList())
                cell->setFlag(QGraphicsItem::ItemIsSelectable, selectable);
        }
    }
}

// --- geometry ---

QSize DmxMapScene::getMapViewSize() const
{
    const QList<QGraphicsView*> list = views();
    Q_ASSERT_X(list.count() == 1, "DmxMapScene::getMapViewSize", "views().count() == 1");
    // The invalid size has a width of -1, which makes cellsPerRow zero or less; gridPosition and
    // channelToPoint check for that.
    if (list.isEmpty())
        return QSize();
    return list.first()->viewport()->size();
}

// Rounded down, so a scale of 0.75 gives 37, and kept at 1 or more because other methods divide by
// it.
int DmxMapScene::cellSize() const { return std::max(1, int(50 * m_scale)); }

// Whole cells that fit across the view: 400 pixels with cells of 37 give 10.
int DmxMapScene::cellsPerRow() const { return getMapViewSize().width() / cellSize(); }

// Fills rows from left to right. With cells of 37 and 10 a row, channel 23 is in column 3 of row
// 2, at (111, 74). A channel past the end is put at 0, and a view too narrow for one cell gives a
// single column.
QPoint DmxMapScene::gridPosition(int channel) const
{
    const int cell = cellSize();
    int perRow = cellsPerRow();
    if (channel >= DMX_BUFFER_SIZE)
        channel = 0;
    if (perRow <= 0)
        perRow = 1;
    return QPoint(cell * (channel % perRow), cell * (channel / perRow));
}

// Reverses gridPosition: with cells of 37 and 10 a row, (120, 80) gives 23. The result is not
// limited: a point right of the last column counts into the next row, and one below the grid can
// pass the last channel, so callers must check the range.
int DmxMapScene::pointToChannel(QPoint p) const
{
    const int cell = cellSize();
    return cellsPerRow() * (p.y() / cell) + p.x() / cell;
}

// Like gridPosition, but gives the origin when no cell fits across, and does not fold a channel
// past the end back to 0.
QPoint DmxMapScene::channelToPoint(int channel) const
{
    const int perRow = cellsPerRow();
    if (perRow <= 0)
        return QPoint(0, 0);
    const int cell = cellSize();
    return QPoint(cell * (channel % perRow), cell * (channel / perRow));
}

// The cell's area without its outermost pixels. QRect includes both corners, so at scale 1 channel
// 0 runs from (1, 1) to (49, 49).
QRect DmxMapScene::channelToRect(int channel) const
{
    const int k = int(50 * m_scale - 1.0);
    const QPoint p = channelToPoint(channel);
    return QRect(QPoint(p.x() + 1, p.y() + 1), QPoint(p.x() + k, p.y() + k));
}

void DmxMapScene::place(DmxMapChannel* cell) const
{
    // Placing is the program's own change, never the user's drag.
    const bool was = cell->moving();
    cell->setMoving(true);
    cell->setPos(gridPosition(cell->channel()));
    // Put back as found, so a caller that set the flag for a longer change keeps it.
    cell->setMoving(was);
}

void DmxMapScene::reflowItem(DmxMapChannel* channel)
{
    if (!channel || channel->scene() != this)
        return; // placed when its port shows
    place(channel);
    if (!channel->isBase())
        m_occupancyDirty = true;
}

// Places the shown cells again and fits the scene rectangle to them. It also ends the announced
// bulk change, so the next batch has to be announced anew.
void DmxMapScene::reflowAllItems()
{
    m_flowDirtyTimer->stop();
    ++m_reflows;
    double maxX = 0;
    double maxY = 0;
    if (m_shown) {
        forEachCell(*m_shown, [&](DmxMapChannel* cell) {
            place(cell);
            maxX = std::max(maxX, cell->pos().x());
            maxY = std::max(maxY, cell->pos().y());
        });
    }
    setSceneRect(0, 0, maxX + 50 * m_scale + 2, maxY + 50 * m_scale + 1);
    m_flowDirtyPending = false;
    m_addingOrDeletingMultipleFixtures = false;
    m_changingNodeType = false;
}

void DmxMapScene::setScale(qreal scale)
{
    m_scale = scale;
    double maxX = 0;
    double maxY = 0;
    for (const Port* p : std::as_const(m_portOrder)) {
        forEachCell(*p, [&](DmxMapChannel* cell) {
            // Cells of hidden ports are scaled now as well, because showing a port places its
            // cells but does not scale them.
            cell->setScale(scale);
            if (p != m_shown)
                return; // placed when its port shows
            place(cell);
            maxX = std::max(maxX, cell->pos().x());
            maxY = std::max(maxY, cell->pos().y());
        });
    }
    setSceneRect(0, 0, maxX, maxY + 50 * scale + 1);
}

// --- deferred work ---

void DmxMapScene::setChannelsDirty()
{
    // Outside a bulk change the pass runs at once. During one, the first call starts the timer and
    // later calls join it without restarting it, so a long series cannot keep putting the pass
    // off.
    if (!m_addingOrDeletingMultipleFixtures && !m_changingNodeType) {
        setCollidingBaseChannelsSelectable();
        return;
    }
    if (m_channelsDirtyPending)
        return;
    m_channelsDirtyPending = true;
    m_channelsDirtyTimer->start(kDeferMs);
}

// Works like setChannelsDirty, with its own timer and the reflow as its pass.
void DmxMapScene::setFlowDirty()
{
    if (!m_addingOrDeletingMultipleFixtures && !m_changingNodeType) {
        reflowAllItems();
        return;
    }
    if (m_flowDirtyPending)
        return;
    m_flowDirtyPending = true;
    m_flowDirtyTimer->start(kDeferMs);
}

// This and setChangingNodeType must be called before the dirty calls they are meant to delay.
// Whichever deferred pass runs first clears both flags.
void DmxMapScene::setAddingOrDeletingMultipleFixtures() { m_addingOrDeletingMultipleFixtures = true; }
void DmxMapScene::setChangingNodeType() { m_changingNodeType = true; }

void DmxMapScene::setCollidingBaseChannelsSelectable()
{
    m_channelsDirtyTimer->stop();
    ++m_selectablePasses;
    // A base cell of the current port is selectable where a fixture cell
    // lies on it; those of other ports are out of the scene and never are.
    // Cells that stay selectable keep their selection.
    if (m_shown) {
        const std::vector<int>& used = occupancy();
        for (DmxMapFixture* base : std::as_const(m_shown->base)) {
            // Qt deselects an item that loses this flag, so a base cell drops out of the selection
            // when the last fixture cell leaves it.
            for (DmxMapChannel* cell : base->channelList())
                cell->setFlag(QGraphicsItem::ItemIsSelectable, used[size_t(cell->channel())] > 0);
        }
    }
    m_addingOrDeletingMultipleFixtures = false;
    m_changingNodeType = false;
    m_channelsDirtyPending = false;
}

// --- the current port ---

void DmxMapScene::setCurrentPort(const QString& name)
{
    m_currentPort = name;
    // Looked up before the old port is hidden. Hiding may delete the old entry, but not this one.
    // A name without a tab gets an entry with no grid.
    Port& next = port(name);
    if (&next != m_shown) {
        if (m_shown)
            hide(*m_shown);
        show(next);
    }
    setCollidingBaseChannelsSelectable();
}

// Compares with the port the group is filed under, not the fixture's own, so it works even if the
// fixture has already taken the new name. The group enters or leaves the scene only if exactly one
// of the two ports is showing.
void DmxMapScene::fixturePortChanged(DmxMapFixture* fixture, const QString& name)
{
    DmxMapCellGroup* group = fixture ? m_groups.value(fixture, nullptr) : nullptr;
    if (!group || group->port == name)
        return;
    Port* from = findPort(group->port);
    Port& to = port(name);
    if (from)
        from->groups.removeOne(group);
    to.groups.append(group);
    group->port = name;
    const bool wasShown = from && from == m_shown;
    const bool nowShown = &to == m_shown;
    if (wasShown && !nowShown)
        takeOut(group);
    else if (nowShown && !wasShown)
        putIn(group);
    if (wasShown || nowShown)
        m_occupancyDirty = true;
    // Last, since the old entry may be deleted here and is compared with the shown port above.
    dropIfUnused(from);
}

// The list must hold all fixtures with cells on the map: their cells are deleted here, and a
// fixture left out would keep pointers to them.
void DmxMapScene::removeAllCells(const QList<DmxMapFixture*>& fixtures)
{
    for (DmxMapFixture* fixture : fixtures) {
        disconnect(fixture, &QObject::destroyed, this, &DmxMapScene::forgetFixture);
        fixture->releaseChannels();
    }
    m_groups.clear();
    // Groups out of the scene go one by one, each with its own cells; those
    // in it go with one clear. Cells still waiting for the scene's queued
    // first polish would each be looked up in its whole waiting list as they
    // go: let them have it first.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    for (Port* p : std::as_const(m_portOrder)) {
        if (p != m_shown)
            qDeleteAll(p->groups);
    }
    // The grids of base cells belong to the ports, not to the fixtures: they
    // stay, out of the scene while it is cleared (hidden, so unselected), and
    // the shown one goes back in below. Made again, their hundreds of small
    // objects would land all over the pages the fixtures just gave up.
    if (m_shown && m_shown->gridGroup)
        takeOut(m_shown->gridGroup);
    clear();
    // A copy, because dropIfUnused removes entries from m_portOrder during the loop below.
    const QList<Port*> ports = m_portOrder;
    for (Port* p : ports)
        p->groups.clear();
    Port* shown = std::exchange(m_shown, nullptr);
    for (Port* p : ports) {
        // With m_shown null at this point, dropIfUnused could delete the port about to be shown
        // again, so it is skipped here.
        if (p != shown)
            dropIfUnused(p);
    }
    if (shown)
        show(*shown);
    // No fixture cell is left for a base cell to lie under.
    setBaseChannelsAreSelectable(false);
}

// --- selection ---

void DmxMapScene::setSelectedAllNonBaseChannels(bool selected)
{
    for (DmxMapChannel* cell : cells()) {
        if (!cell->isBase())
            cell->setSelected(selected);
    }
}

void DmxMapScene::setSelectedAllBaseChannels(bool selected)
{
    if (!m_shown)
        return;
    for (DmxMapFixture* base : std::as_const(m_shown->base)) {
        // Qt ignores this for cells that are not selectable, so just the base cells under a
        // fixture cell are selected.
        for (DmxMapChannel* cell : base->channelList())
            cell->setSelected(selected);
    }
}

void DmxMapScene::deselectAll()
{
    for (QGraphicsItem* item : selectedItems())
        item->setSelected(false);
}

void DmxMapScene::selectAll()
{
    for (DmxMapChannel* cell : cells())
        cell->setSelected(true);
}

void DmxMapScene::countNonBaseChannels(int& total, int& selected) const
{
    total = 0;
    selected = 0;
    for (DmxMapChannel* cell : cells()) {
        if (cell->isBase())
            continue;
        ++total;
        if (cell->isSelected())
            ++selected;
    }
}

// Lowest channel at or above from with the wanted selection state. Cells that cannot be selected
// are passed over, and of several on one channel the first found wins.
DmxMapChannel* DmxMapScene::findLowestChannel(bool base, int from, bool selected) const
{
    DmxMapChannel* best = nullptr;
    for (DmxMapChannel* cell : cells()) {
        if (cell->isBase() != base || cell->isSelected() != selected || cell->channel() < from
            || !(cell->flags() & QGraphicsItem::ItemIsSelectable))
            continue;
        if (!best || cell->channel() < best->channel())
            best = cell;
    }
    return best;
}

DmxMapChannel* DmxMapScene::findHighestChannel(bool base, int upTo, bool selected) const
{
    DmxMapChannel* best = nullptr;
    for (DmxMapChannel* cell : cells()) {
        if (cell->isBase() != base || cell->isSelected() != selected || cell->channel() > upTo
            || !(cell->flags() & QGraphicsItem::ItemIsSelectable))
            continue;
        if (!best || cell->channel() > best->channel())
            best = cell;
    }
    return best;
}

// Steps from the edge of the selection: with 4 to 6 selected, step 1 looks for an unselected cell
// from 7 up, step -1 from 3 down. If there is none, the edge cell itself is returned. With nothing
// selected, base cells give null and fixture cells give the lowest one. A selected lo implies a
// hi, since both searches use the same filter over the full range.
DmxMapChannel* DmxMapScene::findNextChannelToSelect(bool base, int step) const
{
    DmxMapChannel* lo = findLowestChannel(base, 0, true);
    DmxMapChannel* hi = findHighestChannel(base, DMX_BUFFER_SIZE - 1, true);
    if (!lo)
        return base ? nullptr : findLowestChannel(false, 0, false);
    if (step > 0) {
        const int target = std::min(hi->channel() + step, DMX_BUFFER_SIZE - 1);
        DmxMapChannel* next = findLowestChannel(base, target, false);
        return next ? next : hi;
    }
    const int target = std::max(lo->channel() + step, 0);
    DmxMapChannel* next = findHighestChannel(base, target, false);
    return next ? next : lo;
}

// Leaves this cell as the one selected fixture cell on its address; base cells are not touched.
void DmxMapScene::handleChannelZRaiseRequested(DmxMapChannel* channel)
{
    if (!channel)
        return;
    for (DmxMapChannel* other : fixtureCellsAt(channel->channel())) {
        if (other != channel)
            other->setSelected(false);
    }
    channel->setSelected(true);
}

void DmxMapScene::handleFixtureZRaiseRequested(DmxMapFixture* fixture)
{
    if (!fixture)
        return;
    for (DmxMapChannel* cell : fixture->channelList())
        handleChannelZRaiseRequested(cell);
}

// Deletes nothing itself: it hands the selected fixture cells to whoever receives the signal, then
// writes the live frame from whatever is still selected.
void DmxMapScene::removeSelectedChannelsFromScene()
{
    QList<DmxMapChannel*> selected;
    for (QGraphicsItem* item : selectedItems()) {
        if (isCell(item) && !static_cast<DmxMapChannel*>(item)->isBase())
            selected.append(static_cast<DmxMapChannel*>(item));
    }
    if (!selected.isEmpty())
        emit deleteChannelsRequested(selected);
    writeSelectionToController();
}

// --- keys and mouse ---

void DmxMapScene::keyPressEvent(QKeyEvent* keyEvent)
{
    const int key = keyEvent->key();
    if (key == Qt::Key_Period) {
        // Acts as a toggle: selects base cells if nothing is selected, otherwise deselects them
        // and leaves the fixture cells as they are.
        setSelectedAllBaseChannels(selectedItems().isEmpty());
        return;
    }
    if (key == Qt::Key_A && (keyEvent->modifiers() & Qt::ControlModifier)) {
        setSelectedAllNonBaseChannels(true);
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        removeSelectedChannelsFromScene();
        return;
    }
    int step = 0;
    if (key == Qt::Key_Left || key == Qt::Key_PageUp)
        step = -1;
    else if (key == Qt::Key_Right || key == Qt::Key_PageDown)
        step = 1;
    if (step == 0) {
        QGraphicsScene::keyPressEvent(keyEvent);
        return;
    }
    // Base cells are tried first, then fixture cells, and when stepping forward at last the lowest
    // base cell.
    DmxMapChannel* next = findNextChannelToSelect(true, step);
    if (!next)
        next = findNextChannelToSelect(false, step);
    if (!next && step > 0)
        next = findLowestChannel(true, 0, false);
    if (!next) {
        QGraphicsScene::keyPressEvent(keyEvent);
        return;
    }
    // Done after the search, which starts from the present selection. With Shift the old selection
    // stays and grows by one cell.
    if (!(keyEvent->modifiers() & Qt::ShiftModifier))
        deselectAll();
    next->setSelected(true);
    if (!views().isEmpty()) {
        const int k = int(50 * m_scale - 1.0);
        const bool fits = cellsPerRow() >= 1;
        const QPoint p = channelToPoint(next->channel());
        views().first()->ensureVisible(QRectF(fits ? p.x() + 1 : 1, fits ? p.y() + 1 : 1, k, k), 50, 50);
    }
    writeSelectionToController();
}

void DmxMapScene::keyReleaseEvent(QKeyEvent* event)
{
    if (QApplication::mouseButtons() == Qt::LeftButton) {
        qDebug() << "swallowing key release";
        return;
    }
    QGraphicsScene::keyReleaseEvent(event);
}

void DmxMapScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // With Ctrl held no move reaches the cells, so a Ctrl click that changes the selection cannot
    // turn into a drag.
    if (event->modifiers() & Qt::ControlModifier)
        return;
    QGraphicsScene::mouseMoveEvent(event);
}

void DmxMapScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // The base class may still change the selection on release, so the live frame is written
    // afterwards.
    QGraphicsScene::mouseReleaseEvent(event);
    writeSelectionToController();
}

// --- live output ---

void DmxMapScene::writeSelectionToController()
{
    if (!m_liveOutput)
        return;
    ControllerModel* model = ControllerModel::Instance();
    Controller* active = model->activeController();
    if (!active || !active->livePlayEnabled())
        return;
    Controller* own = model->fakeController();
    const QList<ControllerPort*> ownPorts = own ? own->portList() : QList<ControllerPort*>();
    // The smaller count, so that an index is valid for both controllers: ports are matched by name
    // on the own one and written by position to the active one.
    const int n = int(std::min(active->portList().size(), ownPorts.size()));
    if (n == 0)
        return;

    // An output without a supply or supply port has no name: nothing matches it.
    const QStringList names = outputPortNames(own);
    // One zeroed buffer an output, with 255 where a selected cell lies. The frames below point
    // into it, so those pointers end with this method.
    std::vector<std::vector<char>> storage(size_t(n), std::vector<char>(DMX_BUFFER_SIZE, 0));
    for (DmxMapChannel* cell : cells()) {
        if (!cell->isSelected())
            continue;
        const QString port = cell->fixture()->port();
        // An empty port name must not match an output that has no name.
        if (port.isEmpty())
            continue;
        const int k = int(names.indexOf(port));
        if (k >= 0 && k < n)
            storage[size_t(k)][size_t(cell->channel())] = char(255);
    }
    QList<char*> frames;
    for (auto& buffer : storage)
        frames.append(buffer.data());
    active->writeLivePlayFrame(frames);
}

// The buffer must hold DMX_BUFFER_SIZE bytes; all but the selected slots become 0. The slot comes
// from the assigned address, not from where the cell is drawn: index 2 of a fixture at 100 writes
// slot 102. Fixtures without an address and slots out of range are skipped.
void DmxMapScene::fillBuffer(uchar* buffer, uchar value) const
{
    std::memset(buffer, 0, DMX_BUFFER_SIZE);
    for (QGraphicsItem* item : selectedItems()) {
        if (!isCell(item))
            continue;
        auto* cell = static_cast<DmxMapChannel*>(item);
        const int address = cell->fixture()->dmxAddress();
        if (address == DmxMapFixture::NoAddress)
            continue;
        // A base cell stands for its own address.
        const int a = address + cell->index();
        if (a < 0 || a >= DMX_BUFFER_SIZE)
            continue;
        buffer[a] = value;
    }
}
