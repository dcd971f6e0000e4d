/*
 * Runs the cells of one fixture as a unit: it builds them, gives them consecutive channels,
 * selects, recolours and refreshes them, and tells listeners by signal. Two addresses are kept
 * apart: m_dmxAddress is the one assigned, m_proxyDmxAddress is where the run is drawn, which must
 * always be a place on the map. A drag comes in from a cell through cellDragged, which updates the
 * drawn address before passing the signal on. Rebuilding with setNumChannels deletes the old
 * cells, so anything read from them, such as their scene or selection, has to be fetched
 * beforehand.
 */
#include "dmxmapfixture.h"

#include "dmxmapchannel.h"
#include "dmxmapscene.h"

#include "project/fixture.h"
#include "project/nodeprofilefactory.h"
#include "undo/command.h"

#include <QGraphicsScene>

#include <algorithm>
#include <limits>

namespace {

const int kChannels = 512;
// Border and fill for the cells that handleNodeTypeAboutToChange builds.
const QColor kBorder(48, 48, 48);
const QColor kFill(240, 240, 240);

// The identity colours, handed out in turn to every item the process makes.
QList<QColor> s_colorList;
// Position of the next colour. The scene's base items are built by the same constructor, so they
// use up colours too.
int s_colorIndex = 0;

} // namespace

// The drawn address is set before the cells are built, because setNumChannels numbers them from
// it. A fixture without an address is drawn from channel 0.
DmxMapFixture::DmxMapFixture(QObject* parent, const QString&, quint64 serial, int channelCount, int dmxAddress,
                             const QString& port, int)
    : QObject(parent), m_dmxAddress(dmxAddress), m_proxyDmxAddress(dmxAddress == NoAddress ? 0 : dmxAddress),
      m_port(port)
{
    setSerialNum(serial);
    setNumChannels(channelCount);
    calculateFixtureColor();
}

// The cells are our children; the scene may have deleted them already when
// it went first, so the list is not walked here.
DmxMapFixture::~DmxMapFixture() = default;

void DmxMapFixture::setSerialNum(quint64 serial)
{
    m_serial = serial;
    m_serialStr = QString::number(serial, 16).toUpper();
}

// Takes the next colour and steps on, wrapping after the last: with 17 colours, the 18th item is
// red again.
void DmxMapFixture::calculateFixtureColor()
{
    if (s_colorList.isEmpty()) {
        s_colorList = {QColor(Qt::red),         QColor(Qt::green),       QColor(Qt::blue),
                       QColor(Qt::cyan),        QColor(Qt::magenta),     QColor(Qt::darkRed),
                       QColor(Qt::darkGreen),   QColor(Qt::darkBlue),    QColor(Qt::darkCyan),
                       QColor(Qt::darkMagenta), QColor(Qt::darkYellow),  QColor("#bc205f"),
                       QColor("#f0fccf"),       QColor("#2ff0f0"),       QColor("#0f2f50"),
                       QColor("#32bfc0"),       QColor("#affa4f")};
        s_colorIndex = 0;
    }
    m_color = s_colorList.at(s_colorIndex);
    s_colorIndex = (s_colorIndex + 1) % s_colorList.size();
}

// Deletes the old cells, then numbers the new ones from the drawn address. A run that would pass
// the end slides back: 4 cells at 510 start at 508 instead. The assigned address stays as it was.
void DmxMapFixture::setNumChannels(int count)
{
    m_channelCount = count;
    while (!m_channelList.isEmpty()) {
        DmxMapChannel* cell = m_channelList.takeFirst();
        if (cell->scene())
            cell->scene()->removeItem(cell);
        delete cell;
    }
    if (m_proxyDmxAddress + count > kChannels)
        m_proxyDmxAddress = std::max(0, kChannels - count);
    for (int i = 0; i < count; ++i) {
        // The cells report drags straight to us: no connection a cell.
        auto* cell = new DmxMapChannel(this, m_proxyDmxAddress + i, i);
        if (i == count - 1)
            cell->setLast(true);
        m_channelList.append(cell);
    }
}

void DmxMapFixture::addChannel(DmxMapChannel* cell)
{
    if (!cell)
        return;
    cell->setParent(this);
    cell->setFixture(this);
    m_channelList.append(cell);
    for (DmxMapChannel* c : std::as_const(m_channelList))
        c->fixtureChangedSize();
}

void DmxMapFixture::setDmxAddress(int address)
{
    m_dmxAddress = address;
    resetProxyDmxAddress();
    emit fixtureDataChanged(m_serial);
}

// A run that does not fit at its assigned address is drawn from 0, not slid back: 4 channels at
// 508 stay there, at 509 they go to 0. NoAddress is past the end too, so it also gives 0.
void DmxMapFixture::resetProxyDmxAddress()
{
    m_proxyDmxAddress = (m_channelCount + m_dmxAddress > kChannels) ? 0 : m_dmxAddress;
    for (int i = 0; i < m_channelList.size(); ++i)
        m_channelList.at(i)->setChannel(m_proxyDmxAddress + i);
    emit fixtureDataChanged(m_serial);
}

// Moves the drawn run and leaves the assigned address alone.
void DmxMapFixture::setProxyDmxAddress(int address)
{
    m_proxyDmxAddress = address;
    for (int i = 0; i < m_channelList.size(); ++i)
        m_channelList.at(i)->setChannel(address + i);
    emit fixtureDataChanged(m_serial);
}

// The span is inclusive: startIndex 2, address 100 and span 3 put cells 2 to 5 on 100 to 103. With
// quiet, the cells do not take the change for a drag.
void DmxMapFixture::setDmxAddress(int startIndex, int address, int span, bool quiet)
{
    Q_ASSERT_X(startIndex >= 0 && startIndex + span < m_channelList.size(), "DmxMapFixture::setDmxAddress",
               "m_channelList.size() > i");
    for (int i = startIndex; i <= startIndex + span && i < m_channelList.size(); ++i) {
        DmxMapChannel* cell = m_channelList.at(i);
        if (quiet)
            cell->setMoving(true);
        cell->setChannel(address - startIndex + i);
        if (quiet)
            cell->setMoving(false);
    }
    // The drawn address is that of the first cell, so it follows just when that cell is in the
    // range.
    if (startIndex == 0)
        m_proxyDmxAddress = address;
    emit fixtureDataChanged(m_serial);
}

void DmxMapFixture::cellDragged(DmxMapChannel* cell, int channelNumber)
{
    // Own state first, so that receivers of the signal already read the new drawn address.
    handleChannelDragged(cell, channelNumber);
    emit channelDragged(cell, channelNumber);
}

void DmxMapFixture::cellDragFinished() { emit channelDragFinished(); }

void DmxMapFixture::refreshToolTips()
{
    // A tool tip already made names the fixture anew; the others are made
    // when first hovered.
    for (DmxMapChannel* cell : std::as_const(m_channelList)) {
        if (!cell->toolTip().isEmpty())
            cell->calcToolTip();
    }
}

// Ignores its arguments: whichever cell was dragged, the drawn address is read back from the first
// one.
void DmxMapFixture::handleChannelDragged(DmxMapChannel*, int)
{
    if (!m_channelList.isEmpty())
        m_proxyDmxAddress = m_channelList.first()->channel();
    emit fixtureDataChanged(m_serial);
}

bool DmxMapFixture::isSelected() const
{
    for (DmxMapChannel* cell : m_channelList) {
        if (!cell->isSelected())
            return false;
    }
    return true;
}

void DmxMapFixture::setCellSelected(DmxMapChannel* cell, bool select)
{
    cell->setMoving(true);
    cell->setSelected(select);
    // A selected fixture cell rises above its siblings and drops back to its serial number when
    // deselected. Base cells keep their z.
    if (!cell->isBase())
        cell->setZValue(select ? std::numeric_limits<double>::max() : double(m_serial));
    cell->setMoving(false);
}

// Touches just the cells whose state differs. With notify and a linked fixture, the fixture's
// active state follows through a command, which is deleted here if it fails to execute;
// fixtureSelected is sent on selecting, not on deselecting.
void DmxMapFixture::selectAllChannels(bool select, bool notify)
{
    for (DmxMapChannel* cell : std::as_const(m_channelList)) {
        if (cell->isSelected() != select)
            setCellSelected(cell, select);
    }
    if (!notify || !m_fixture)
        return;
    if (m_fixture->active() != select) {
        Command* command = m_fixture->createSetFixtureActiveCommand(this, select);
        if (command && !command->execute())
            delete command;
    }
    if (select)
        emit fixtureSelected(this, true);
}

void DmxMapFixture::selectChannels(const QList<int>& indexes, bool select)
{
    for (int i : indexes) {
        // A node beyond the model's cells has none to select.
        if (i < 0 || i >= m_channelList.size())
            continue;
        setCellSelected(m_channelList.at(i), select);
    }
    emit fixtureDataChanged(m_serial);
}

void DmxMapFixture::selectChannelsToIndicateSortAttempt()
{
    for (int i = 0; i < m_channelList.size(); ++i)
        setCellSelected(m_channelList.at(i), i == 0);
}

// Marks the second of three cells or the third of four or more; with fewer than three, all end up
// deselected.
void DmxMapFixture::selectChannelsToIndicateSorted()
{
    const int n = m_channelList.size();
    const int marked = n == 3 ? 1 : (n >= 4 ? 2 : -1);
    for (int i = 0; i < n; ++i)
        setCellSelected(m_channelList.at(i), i == marked);
}

// The delta must keep the run on the map: setChannel clamps each cell by itself, so cells at 510
// and 511 moved by 2 would both land on 511.
void DmxMapFixture::moveAllChannels(int delta)
{
    Q_ASSERT_X(!m_channelList.isEmpty(), "DmxMapFixture::moveAllChannels", "m_channelList.count() > 0");
    if (m_channelList.isEmpty() || delta == 0)
        return;
    DmxMapScene* scene = DmxMapScene::of(m_channelList.first());
    for (DmxMapChannel* cell : std::as_const(m_channelList)) {
        cell->setMoving(true);
        cell->setChannel(cell->channel() + delta);
        cell->setMoving(false);
    }
    if (scene)
        scene->setFlowDirty();
}

// The total is reset after the signal, so receivers can still read dragDelta().
void DmxMapFixture::emitFixtureDraggedSignal()
{
    emit fixtureDragged(m_fixture, m_dragDelta);
    m_dragDelta = 0;
}

void DmxMapFixture::setFixtureLayerFixture(Fixture* fixture)
{
    if (m_fixture)
        disconnect(m_fixture, &Fixture::nameChanged, this, &DmxMapFixture::handleNameChanged);
    m_fixture = fixture;
    if (m_fixture)
        connect(m_fixture, &Fixture::nameChanged, this, &DmxMapFixture::handleNameChanged);
    refreshToolTips();
    emit fixtureLayerFixtureSet();
}

QString DmxMapFixture::nameStr() const
{
    return m_fixture ? m_fixture->name() : QString();
}

// Each cell must sit at the first cell's channel plus its own index: 10, 11, 12 passes, 10, 12, 13
// does not. The cell with index 0 has to come first in the list, and the flag holds until the next
// call.
void DmxMapFixture::checkForNonContiguousOrNonConsecutiveChannels()
{
    m_nonContiguous = false;
    int reference = 0;
    for (DmxMapChannel* cell : std::as_const(m_channelList)) {
        if (cell->index() == 0) {
            reference = cell->channel();
            continue;
        }
        if (cell->channel() != reference + cell->index()) {
            m_nonContiguous = true;
            return;
        }
    }
}

// The port is stored before the signal goes out. Selecting comes last and has no effect on cells
// whose port is not showing, since Qt does not select hidden items.
void DmxMapFixture::handlePortChanged(Fixture* fixture, const QString&)
{
    if (fixture)
        m_port = fixture->portName();
    emit portChanged(this, m_port);
    selectAllChannels(true, false);
}

void DmxMapFixture::handleNameChanged(const QString&, const QString&)
{
    for (DmxMapChannel* cell : std::as_const(m_channelList))
        cell->recalcNamePixmap();
    refreshToolTips();
    emit fixtureLayerFixtureSet();
    // The name strip is shared between fixtures, so the whole scene is redrawn.
    if (!m_channelList.isEmpty() && m_channelList.first()->scene())
        m_channelList.first()->scene()->update();
}

void DmxMapFixture::handleNodeTypeAboutToChange(Fixture* fixture, int newNodeType)
{
    if (!fixture || m_channelList.isEmpty())
        return;
    // Selection and scene are read now, since the rebuild deletes the cells they are read from.
    const bool wasSelected = isSelected();
    DmxMapScene* scene = DmxMapScene::of(m_channelList.first());
    if (!scene)
        return;
    // The fixture still has its old type here, so the count comes from the new one: 10 nodes of 3
    // channels at 2 bytes make 60 cells.
    setNumChannels(fixture->nodeCount() * NodeProfileFactory::channelsForProfile(newNodeType)
                   * NodeProfileFactory::bytesPerChannelForProfile(newNodeType));
    for (DmxMapChannel* cell : std::as_const(m_channelList)) {
        cell->setBorderColor(kBorder, false);
        cell->setFillColor(kFill);
        cell->setScale(scene->scale());
        scene->addChannel(cell);
    }
    // Must come before the two dirty calls, which otherwise run their full passes at once instead
    // of waiting for the timers.
    scene->setChangingNodeType();
    scene->setChannelsDirty();
    scene->setFlowDirty();
    emit nodeTypeChanging();
    if (wasSelected)
        selectAllChannels(true, false);
}
