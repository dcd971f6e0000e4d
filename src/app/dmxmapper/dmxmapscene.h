#pragma once

// Complete: signals and slots carry these pointers.
#include "dmxmapchannel.h"
#include "dmxmapfixture.h"

#include <QGraphicsScene>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QTimer;

// The scene of the DMX address map: under the fixtures' cells one base cell
// per address of every port, all laid out row by row on a grid of 512 cells
// that fits the view's width. Only the current port's cells are visible; a
// base cell can be selected only under a fixture cell of that port. Keys move
// the selection, and the selection lights its channels live.
class DmxMapScene : public QGraphicsScene
{
    Q_OBJECT
public:
    static constexpr int DMX_BUFFER_SIZE = 512;

    explicit DmxMapScene(QObject* parent);
    ~DmxMapScene() override;

    void createBaseChannels(int runLength, const QString& port);
    void createBaseFixture(int index, int firstAddress, int count, const QString& port);
    void addChannel(DmxMapChannel* channel);
    void setBaseChannelsAreSelectable(bool selectable);
    void reflowItem(DmxMapChannel* channel) const;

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
    // Takes the base cells of every port out of the scene; fixture cells stay.
    void removeBaseFixtures();
    // Deletes every cell, those of the given fixtures included (which keep
    // no cells), and lays the base cells of the same ports out anew. Cells
    // taken out one by one cost the scene time in proportion to all it
    // holds; this takes them out at once.
    void removeAllCells(const QList<DmxMapFixture*>& fixtures);
    void deletePort(const QString& port);
    void fillBuffer(uchar* buffer, uchar value) const;

    const QList<DmxMapChannel*>& baseChannels() const { return m_baseChannels; }
    const QList<DmxMapFixture*>& baseFixtures() const { return m_baseFixtures; }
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
    QList<DmxMapChannel*> cells() const;
    QPoint gridPosition(int channel) const;
    void place(DmxMapChannel* cell) const;
    void clearDeferredFlags();

    QList<DmxMapChannel*> m_baseChannels;
    QList<DmxMapFixture*> m_baseFixtures;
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
