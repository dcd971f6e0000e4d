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
#include <vector>

namespace {

const int kDeferMs = 50;

bool isCell(const QGraphicsItem* item) { return item->type() == DmxMapChannel::Type; }

} // namespace

DmxMapScene::DmxMapScene(QObject* parent) : QGraphicsScene(parent)
{
    m_channelsDirtyTimer = new QTimer(this);
    m_channelsDirtyTimer->setInterval(kDeferMs);
    connect(m_channelsDirtyTimer, &QTimer::timeout, this, &DmxMapScene::setCollidingBaseChannelsSelectable);
    m_flowDirtyTimer = new QTimer(this);
    m_flowDirtyTimer->setInterval(kDeferMs);
    connect(m_flowDirtyTimer, &QTimer::timeout, this, &DmxMapScene::reflowAllItems);
}

DmxMapScene::~DmxMapScene() = default;

QList<DmxMapChannel*> DmxMapScene::cells() const
{
    QList<DmxMapChannel*> list;
    const QList<QGraphicsItem*> all = items();
    list.reserve(all.size());
    for (QGraphicsItem* item : all) {
        if (isCell(item))
            list.append(static_cast<DmxMapChannel*>(item));
    }
    return list;
}

// --- building ---

void DmxMapScene::createBaseChannels(int runLength, const QString& port)
{
    if (runLength < 1)
        return;
    const int full = DMX_BUFFER_SIZE / runLength;
    for (int i = 0; i < full; ++i)
        createBaseFixture(i, i * runLength, runLength, port);
    if (DMX_BUFFER_SIZE % runLength != 0)
        createBaseFixture(full, runLength * full, DMX_BUFFER_SIZE % runLength, port);
    reflowAllItems();
}

void DmxMapScene::createBaseFixture(int index, int firstAddress, int count, const QString& port)
{
    auto* base = new DmxMapFixture(this, tr("Fixture %1").arg(index), 0, count, firstAddress, port, 0);
    m_baseFixtures.append(base);
    for (DmxMapChannel* cell : base->channelList()) {
        cell->setScale(m_scale);
        cell->setBase(true);
        cell->setFlag(QGraphicsItem::ItemIsMovable, false);
        cell->setZValue(0);
        m_baseChannels.append(cell);
        addChannel(cell);
    }
}

void DmxMapScene::addChannel(DmxMapChannel* channel)
{
    if (!channel)
        return;
    addItem(channel);
    channel->setVisible(channel->fixture()->port().compare(m_currentPort, Qt::CaseInsensitive) == 0);
    place(channel);
}

void DmxMapScene::setBaseChannelsAreSelectable(bool selectable)
{
    for (DmxMapChannel* cell : std::as_const(m_baseChannels))
        cell->setFlag(QGraphicsItem::ItemIsSelectable, selectable);
}

// --- geometry ---

QSize DmxMapScene::getMapViewSize() const
{
    const QList<QGraphicsView*> list = views();
    Q_ASSERT_X(list.count() == 1, "DmxMapScene::getMapViewSize", "views().count() == 1");
    if (list.isEmpty())
        return QSize();
    return list.first()->viewport()->size();
}

int DmxMapScene::cellSize() const { return std::max(1, int(50 * m_scale)); }

int DmxMapScene::cellsPerRow() const { return getMapViewSize().width() / cellSize(); }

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

int DmxMapScene::pointToChannel(QPoint p) const
{
    const int cell = cellSize();
    return cellsPerRow() * (p.y() / cell) + p.x() / cell;
}

QPoint DmxMapScene::channelToPoint(int channel) const
{
    const int perRow = cellsPerRow();
    if (perRow <= 0)
        return QPoint(0, 0);
    const int cell = cellSize();
    return QPoint(cell * (channel % perRow), cell * (channel / perRow));
}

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
    cell->setMoving(was);
}

void DmxMapScene::reflowItem(DmxMapChannel* channel) const
{
    if (channel)
        place(channel);
}

void DmxMapScene::reflowAllItems()
{
    m_flowDirtyTimer->stop();
    ++m_reflows;
    double maxX = 0;
    double maxY = 0;
    for (QGraphicsItem* item : items()) {
        if (!isCell(item)) {
            qDebug() << "Rejecting an item of type" << item->type();
            continue;
        }
        auto* cell = static_cast<DmxMapChannel*>(item);
        place(cell);
        maxX = std::max(maxX, cell->pos().x());
        maxY = std::max(maxY, cell->pos().y());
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
    for (DmxMapChannel* cell : cells()) {
        cell->setScale(scale);
        place(cell);
        maxX = std::max(maxX, cell->pos().x());
        maxY = std::max(maxY, cell->pos().y());
    }
    setSceneRect(0, 0, maxX, maxY + 50 * scale + 1);
}

// --- deferred work ---

void DmxMapScene::setChannelsDirty()
{
    if (!m_addingOrDeletingMultipleFixtures && !m_changingNodeType) {
        setCollidingBaseChannelsSelectable();
        return;
    }
    if (m_channelsDirtyPending)
        return;
    m_channelsDirtyPending = true;
    m_channelsDirtyTimer->start(kDeferMs);
}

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

void DmxMapScene::setAddingOrDeletingMultipleFixtures() { m_addingOrDeletingMultipleFixtures = true; }
void DmxMapScene::setChangingNodeType() { m_changingNodeType = true; }

void DmxMapScene::setCollidingBaseChannelsSelectable()
{
    m_channelsDirtyTimer->stop();
    ++m_selectablePasses;
    // The first base cell of the current port on each address, in list order.
    std::vector<DmxMapChannel*> firstBase(DMX_BUFFER_SIZE, nullptr);
    for (DmxMapChannel* base : std::as_const(m_baseChannels)) {
        DmxMapChannel*& slot = firstBase[size_t(base->channel())];
        if (!slot && base->fixture()->port() == m_currentPort)
            slot = base;
    }
    std::vector<bool> used(DMX_BUFFER_SIZE, false);
    for (QGraphicsItem* item : items()) {
        if (!isCell(item))
            continue;
        auto* cell = static_cast<DmxMapChannel*>(item);
        if (!cell->isBase() && cell->fixture()->port() == m_currentPort)
            used[size_t(cell->channel())] = true;
    }
    // Cells that stay selectable keep their selection.
    for (DmxMapChannel* base : std::as_const(m_baseChannels)) {
        const bool selectable = used[size_t(base->channel())] && firstBase[size_t(base->channel())] == base;
        base->setFlag(QGraphicsItem::ItemIsSelectable, selectable);
    }
    m_addingOrDeletingMultipleFixtures = false;
    m_changingNodeType = false;
    m_channelsDirtyPending = false;
}

// --- ports ---

void DmxMapScene::setCurrentPort(const QString& port)
{
    m_currentPort = port;
    for (DmxMapChannel* cell : cells()) {
        cell->setSelectionNotify(false);
        cell->setVisible(cell->fixture()->port() == port);
        cell->setSelectionNotify(true);
    }
    if (!items().isEmpty())
        setCollidingBaseChannelsSelectable();
}

void DmxMapScene::fixturePortChanged(DmxMapFixture* fixture, const QString& port)
{
    if (!fixture)
        return;
    for (DmxMapChannel* cell : fixture->channelList()) {
        cell->setMoving(true);
        cell->setVisible(port == m_currentPort);
        cell->setMoving(false);
    }
}

void DmxMapScene::removeBaseFixtures()
{
    m_baseChannels.clear();
    for (DmxMapFixture* base : std::as_const(m_baseFixtures))
        base->setNumChannels(0);
    qDeleteAll(m_baseFixtures);
    m_baseFixtures.clear();
}

void DmxMapScene::removeAllCells(const QList<DmxMapFixture*>& fixtures)
{
    QStringList ports;
    for (DmxMapFixture* base : std::as_const(m_baseFixtures)) {
        if (!ports.contains(base->port()))
            ports.append(base->port());
        base->releaseChannels();
    }
    for (DmxMapFixture* fixture : fixtures)
        fixture->releaseChannels();
    m_baseChannels.clear();
    // Cells still waiting for the scene's queued first polish would each be
    // looked up in its whole waiting list as they go: let them have it first.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    clear();
    qDeleteAll(m_baseFixtures);
    m_baseFixtures.clear();
    for (const QString& port : std::as_const(ports))
        createBaseChannels(1, port);
    setBaseChannelsAreSelectable(false);
}

void DmxMapScene::deletePort(const QString& port)
{
    for (int i = m_baseFixtures.size() - 1; i >= 0; --i) {
        DmxMapFixture* base = m_baseFixtures.at(i);
        if (base->port() != port)
            continue;
        for (DmxMapChannel* cell : base->channelList())
            m_baseChannels.removeOne(cell);
        base->setNumChannels(0);
        m_baseFixtures.removeAt(i);
        base->deleteLater();
    }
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
    for (DmxMapChannel* cell : std::as_const(m_baseChannels))
        cell->setSelected(selected);
}

void DmxMapScene::deselectAll()
{
    for (QGraphicsItem* item : selectedItems())
        item->setSelected(false);
}

void DmxMapScene::selectAll()
{
    for (QGraphicsItem* item : items())
        item->setSelected(true);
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

void DmxMapScene::handleChannelZRaiseRequested(DmxMapChannel* channel)
{
    if (!channel)
        return;
    for (QGraphicsItem* item : collidingItems(channel, Qt::IntersectsItemBoundingRect)) {
        if (isCell(item) && !static_cast<DmxMapChannel*>(item)->isBase())
            item->setSelected(false);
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
    DmxMapChannel* next = findNextChannelToSelect(true, step);
    if (!next)
        next = findNextChannelToSelect(false, step);
    if (!next && step > 0)
        next = findLowestChannel(true, 0, false);
    if (!next) {
        QGraphicsScene::keyPressEvent(keyEvent);
        return;
    }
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
    if (event->modifiers() & Qt::ControlModifier)
        return;
    QGraphicsScene::mouseMoveEvent(event);
}

void DmxMapScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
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
    const int n = int(std::min(active->portList().size(), ownPorts.size()));
    if (n == 0)
        return;

    // An output without a supply or supply port has no name: nothing matches it.
    const QStringList names = outputPortNames(own);
    std::vector<std::vector<char>> storage(size_t(n), std::vector<char>(DMX_BUFFER_SIZE, 0));
    for (DmxMapChannel* cell : cells()) {
        if (!cell->isSelected())
            continue;
        const QString port = cell->fixture()->port();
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
