#pragma once

// Complete: signals and slots carry these pointers.
#include "dmxmapchannel.h"
#include "dmxmapfixture.h"

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class DmxMapCellGroup;
class QTimer;

// The scene of the DMX address map: under the fixtures' cells one base cell
// per address of every port, all laid out row by row on a grid of 512 cells
// that fits the view's width. Only the current port's cells are visible; a
// base cell can be selected only under a fixture cell of that port. Keys move
// the selection, and the selection lights its channels live.
//
// Only the current port's cells are in the scene: each fixture's cells hang
// under one group item, and each port's grid under another, filed by port.
// Showing a port takes the old port's groups out and puts the new port's in,
// and a port's grid is built the first time it shows. So every change costs
// what the cells it touches cost, never what the whole project holds.
class DmxMapScene : public QGraphicsScene
{
    Q_OBJECT
public:
    static constexpr int DMX_BUFFER_SIZE = 512;

    explicit DmxMapScene(QObject* parent);
    ~DmxMapScene() override;

    // A port with a tab: its grid of base cells shows under its fixtures'
    // cells, built the first time the port shows.
    void addPort(const QString& port);
    bool hasPort(const QString& port) const;
    // Builds the port's grid now (a port added and shown at once).
    void createBaseChannels(int runLength, const QString& port);
    // Files a fixture cell (or a base cell) under its fixture's group, in
    // the scene when its port is the current one.
    void addChannel(DmxMapChannel* channel);
    // Takes the fixture's cells out and deletes them; the item stays.
    void removeFixture(DmxMapFixture* fixture);
    void setBaseChannelsAreSelectable(bool selectable);
    void reflowItem(DmxMapChannel* channel);
    // The scene of a cell, also while its port is not the current one.
    static DmxMapScene* of(const DmxMapChannel* cell);

    // Grid geometry; the scene has exactly one view, whose viewport it fills.
    int pointToChannel(QPoint p) const;
    QPoint channelToPoint(int channel) const;
    QRect channelToRect(int channel) const;
    QSize getMapViewSize() const;
    int cellSize() const;
    int cellsPerRow() const;

    void removeSelectedChannelsFromScene();
    void setSelectedAllNonBaseChannels(bool selected);
    void setSelectedAllBaseChannels(bool selected);
    void deselectAll();
    void selectAll();
    DmxMapChannel* findLowestChannel(bool base, int from, bool selected) const;
    DmxMapChannel* findHighestChannel(bool base, int upTo, bool selected) const;
    DmxMapChannel* findNextChannelToSelect(bool base, int step) const;
    void countNonBaseChannels(int& total, int& selected) const;
    void handleChannelZRaiseRequested(DmxMapChannel* channel);
    void handleFixtureZRaiseRequested(DmxMapFixture* fixture);

    QString currentPort() const { return m_currentPort; }
    void setCurrentPort(const QString& port);
    void setDragWholeFixture(bool whole) { m_dragWholeFixture = whole; }
    bool dragWholeFixture() const { return m_dragWholeFixture; }
    double scale() const { return m_scale; }

    void setChannelsDirty();
    void setFlowDirty();
    // Deletes every cell, those of the given fixtures included (which keep
    // no cells); the ports stay, their grids built again when they show.
    // Cells taken out one by one cost the scene time in proportion to all
    // it holds; this takes them out at once.
    void removeAllCells(const QList<DmxMapFixture*>& fixtures);
    // Takes the port's grid away; its fixtures' cells stay.
    void deletePort(const QString& port);
    void fillBuffer(uchar* buffer, uchar value) const;

    // The base cells built so far, port by port in the order the ports came.
    QList<DmxMapChannel*> baseChannels() const;
    // Every cell built so far, shown or not.
    int cellCount() const;
    // The fixture cells of the current port on the address.
    QList<DmxMapChannel*> fixtureCellsAt(int channel) const;
    int fixtureCellCountAt(int channel) const;
    // Called by a cell whose selection changed: a fixture with a selected
    // cell stacks above the others on its port.
    static void cellSelectionChanged(DmxMapChannel* cell, bool selected);
    // Live frames go out only while the page shows; the fixture layer lights
    // the selection while its own page does.
    void setLiveOutputEnabled(bool enabled) { m_liveOutput = enabled; }
    bool liveOutputEnabled() const { return m_liveOutput; }
    // How many reflows and selectable-base passes ran: bulk changes must run one each.
    int reflowCount() const { return m_reflows; }
    int selectablePassCount() const { return m_selectablePasses; }

public slots:
    void setScale(qreal scale);
    void reflowAllItems();
    void fixturePortChanged(DmxMapFixture* fixture, const QString& port);
    void writeSelectionToController();
    void setCollidingBaseChannelsSelectable();
    void setAddingOrDeletingMultipleFixtures();
    void setChangingNodeType();
    void keyPressEvent(QKeyEvent* keyEvent) override;

signals:
    void deleteChannelsRequested(QList<DmxMapChannel*>& channels);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    struct Port;

    // The current port's cells: those in the scene.
    QList<DmxMapChannel*> cells() const;
    QPoint gridPosition(int channel) const;
    void place(DmxMapChannel* cell) const;
    void createBaseFixture(Port& port, int index, int firstAddress, int count);
    Port& port(const QString& name);
    Port* findPort(const QString& name) const;
    // Forgets a port that has no grid, no fixtures and is not shown.
    void dropIfUnused(Port* port);
    void buildGrid(Port& port);
    void show(Port& port);
    void hide(Port& port);
    void putIn(DmxMapCellGroup* group);
    void takeOut(DmxMapCellGroup* group);
    // Unfiles a fixture's group and takes it out of the scene.
    void forgetGroup(DmxMapCellGroup* group);
    void forgetFixture(QObject* fixture);
    // Visits every cell of a port, grid first.
    template <class F> void forEachCell(const Port& port, F&& visit) const;
    const std::vector<int>& occupancy() const;

    QHash<QString, Port*> m_ports;
    QList<Port*> m_portOrder;
    QHash<const QObject*, DmxMapCellGroup*> m_groups;
    Port* m_shown = nullptr;
    mutable std::vector<int> m_occupancy;
    mutable bool m_occupancyDirty = true;
    double m_scale = 1.0;
    QString m_currentPort;
    bool m_dragWholeFixture = true;
    QTimer* m_channelsDirtyTimer = nullptr;
    QTimer* m_flowDirtyTimer = nullptr;
    bool m_channelsDirtyPending = false;
    bool m_flowDirtyPending = false;
    bool m_addingOrDeletingMultipleFixtures = false;
    bool m_changingNodeType = false;
    bool m_liveOutput = false;
    int m_reflows = 0;
    int m_selectablePasses = 0;
};
