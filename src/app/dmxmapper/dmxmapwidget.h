#pragma once

// Complete: signals and slots carry these pointers.
#include "dmxmapchannel.h"
#include "dmxmapfixture.h"
#include "project/fixture.h"

#include <QHash>
#include <QItemSelection>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class DmxMapScene;
class DmxMapView;
class MapWidget;
class QAbstractItemModel;
class QTabBar;
class QVBoxLayout;

// The form of the DMX map page, built in code.
class Ui_DmxMapWidget
{
public:
    QVBoxLayout* verticalLayout_3 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QTabBar* portTabBar = nullptr;
    DmxMapView* mapView = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

// The DMX address map page: for one output port at a time the 512 addresses
// as a grid of cells, with the channels of every fixture on the map laid on
// the cells at the fixture's addresses. The user picks the port in the tab
// bar, selects fixtures in step with the fixture layer, re-addresses them by
// dragging their channels, drops new fixtures at an address, deletes them and
// lights the selected channels live. Each tab remembers the output of the
// project's own controller its name came from.
class DmxMapWidget : public QWidget
{
    Q_OBJECT
public:
    DmxMapWidget(MapWidget* mapWidget, QWidget* parent);
    ~DmxMapWidget() override;

    MapWidget* mapWidget() const { return m_mapWidget; }
    DmxMapScene* scene() const { return m_scene; }
    DmxMapView* view() const;
    QTabBar* portTabBar() const;
    const QMap<DmxMapFixture*, Fixture*>& fixtureTable() const { return m_fixtures; }
    DmxMapFixture* itemForFixture(Fixture* fixture) const;
    const QMap<DmxMapChannel*, int>& channelMoves() const { return m_channelMoves; }

    // Fits the page to the visible part of the map.
    void resize();
    bool currentCusorIsZoomIn() const;
    bool currentCusorIsZoomOut() const;
    QString getCurrentPortName() const;
    // The current tab's output, 1-based; "Not Associated" gives one past the last output.
    QString getCurrentPortNumber() const;
    QString getCurrentSupplyName() const;
    void setTableModel(QAbstractItemModel*) {}
    void setUpActionMenu() {}
    // Whether the page is the map's shown page: only then does it light its
    // selection. While it is hidden, fixtures added to the map wait in a queue
    // and get their cells when the page next shows: a large project opens
    // without building hundreds of thousands of cells nobody looks at.
    void setPageActive(bool active);
    bool pageActive() const { return m_pageActive; }
    // Fixtures added while the page was hidden, not yet on the page.
    int pendingFixtureCount() const { return int(m_pending.size()); }

public slots:
    void setPortList(const QStringList& portList, bool onlyAppendedNewPorts);
    void createFixtureAndAddToScene(Fixture* f);
    void deleteFixture(Fixture* f);
    bool removeFixtureFromScene(DmxMapFixture* fixture);
    void removeAllFixtures();
    void removeChannelsFromScene(QList<DmxMapChannel*>& channels);
    void handleFixtureDropped(quint64 serialNum, int newDmxAddress, int fixtureType);
    void handleChannelDragged(DmxMapChannel* channel, int channelNumber);
    void handleChannelDragFinished();
    void handleAddressChanged(Fixture* f, int index, int address);
    void handleFixtureSelectionChanged(QList<Fixture*> fixtures);
    void handleFixtureSelected(DmxMapFixture* fixture, bool selected);
    void handleNodeTypeChanging();
    void handleFixtureRightClick();
    void wholeFixtureSelection(bool enabled);
    void activate();
    void updateTabButtons();
    void on_portTabBar_currentChanged(int index);
    void on_portTabBar_tabCloseRequested(int index);
    void on_zoomComboBox_currentIndexChanged(const QString& text);
    void handleFixtureSelectionChanged(QItemSelection, bool) {}
    void handleMapSelectionChanged() {}
    void handleAddFixtures() {}
    void doZoomIn() {}
    void doZoomOut() {}
    void doZoom100() {}

signals:
    void fixtureDropped(quint64 serialNum, int newDmxAddress, int fixtureType);
    void fixtureDeletionRequest(QList<Fixture*> fixtureList);
    void fixturesDragged(QMap<Fixture*, int> fixtures);
    void fixtureDragged(Fixture* fixtureLayerFixture, int inChannelDelta);
    void aboutToAddOrDeleteMultipleFixtures();
    void dmxMapFinished();
    // A ".proj" file was dropped on the grid.
    void projectFileDropped(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void addFixtureToScene(DmxMapFixture* fixture);
    void buildFixture(Fixture* f);
    // Builds the cells of the fixtures queued while the page was hidden.
    void buildPendingFixtures();
    // Brings the tabs before "Not Associated" in line with the names.
    void syncTabs(const QStringList& names, const QList<int>& outputs);
    // The output index (0-based) the tab stands for; -1 for none.
    int outputOfTab(int index) const;
    QString notAssociated() const;

    Ui_DmxMapWidget m_ui;
    MapWidget* m_mapWidget = nullptr;
    DmxMapScene* m_scene = nullptr;
    QMap<DmxMapFixture*, Fixture*> m_fixtures;
    QHash<Fixture*, DmxMapFixture*> m_items;
    QMap<DmxMapChannel*, int> m_channelMoves;
    QList<QPointer<Fixture>> m_pending;
    bool m_pageActive = false;
};
