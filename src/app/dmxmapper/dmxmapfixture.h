#pragma once

// Complete: signals carry these pointers.
#include "dmxmapchannel.h"
#include "project/fixture.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>


// The DMX map's view of one fixture: the run of cells it occupies on one
// output port, its identity colour and the operations that act on all its
// cells at once. The page makes one per fixture on the map and links it to
// that fixture; the scene makes one per base cell, never linked. Not a
// graphics item: it owns its cells as QObject children.
class DmxMapFixture : public QObject
{
    Q_OBJECT
public:
    // The type name and node type are accepted for the callers' sake and not kept.
    DmxMapFixture(QObject* parent, const QString& typeName, quint64 serial, int channelCount, int dmxAddress,
                  const QString& port, int nodeType);
    ~DmxMapFixture() override;

    // 999: the fixture has no address.
    static constexpr int NoAddress = 999;

    quint64 serialNum() const { return m_serial; }
    QString serialStr() const { return m_serialStr; }
    void setSerialNum(quint64 serial);

    int channelCount() const { return m_channelCount; }
    // Rebuilds the cells: new cells carry the default colours and no scale
    // and are not in a scene until the caller adds them.
    void setNumChannels(int count);
    const QList<DmxMapChannel*>& channelList() const { return m_channelList; }
    void addChannel(DmxMapChannel* cell);
    // Forgets the cells without deleting them: the scene that holds them
    // deletes them all at once.
    void releaseChannels() { m_channelList.clear(); }

    void calculateFixtureColor();
    QColor& fixtureColor() { return m_color; }
    const QColor& fixtureColor() const { return m_color; }

    int dmxAddress() const { return m_dmxAddress; }
    int proxyDmxAddress() const { return m_proxyDmxAddress; }
    void setDmxAddress(int address);
    void resetProxyDmxAddress();
    void setProxyDmxAddress(int address);
    // Cells startIndex .. startIndex + span get address, address + 1, ...
    void setDmxAddress(int startIndex, int address, int span, bool quiet);

    // Every cell selected (true for an item without cells).
    bool isSelected() const;
    void selectAllChannels(bool select, bool notify);
    void selectChannels(const QList<int>& indexes, bool select);
    void selectChannelsToIndicateSortAttempt();
    void selectChannelsToIndicateSorted();

    void moveAllChannels(int delta);
    int dragDelta() const { return m_dragDelta; }
    void addDragDelta(int delta) { m_dragDelta += delta; }
    void resetDragDelta() { m_dragDelta = 0; }
    void emitFixtureDraggedSignal();

    QString port() const { return m_port; }
    void setPort(const QString& port) { m_port = port; }
    void setChannelsPerNode(int channels) { m_channelsPerNode = channels != 0; }
    int channelsPerNode() const { return m_channelsPerNode ? 1 : 0; }

    Fixture* fixtureLayerFixture() const { return m_fixture; }
    void setFixtureLayerFixture(Fixture* fixture);
    QString nameStr() const;

    bool nonContiguous() const { return m_nonContiguous; }

    // A cell's drag, reported by the cell itself.
    void cellDragged(DmxMapChannel* cell, int channelNumber);
    void cellDragFinished();
    void checkForNonContiguousOrNonConsecutiveChannels();

public slots:
    void handleChannelDragged(DmxMapChannel* channel, int channelNumber);
    void handlePortChanged(Fixture* fixture, const QString& portUid);
    void handleNameChanged(const QString& uid, const QString& name);
    void handleNodeTypeAboutToChange(Fixture* fixture, int newNodeType);

signals:
    void fixtureDataChanged(quint64 serial);
    void channelDragged(DmxMapChannel* channel, int channelNumber);
    void fixtureDragged(Fixture* fixture, int channelDelta);
    void portChanged(DmxMapFixture* item, const QString& port);
    void fixtureLayerFixtureSet();
    void fixtureSelected(DmxMapFixture* item, bool selected);
    void channelDragFinished();
    void nodeTypeChanging();

private:
    void setCellSelected(DmxMapChannel* cell, bool select);
    void refreshToolTips();

    quint64 m_serial = 0;
    QString m_serialStr;
    int m_channelCount = 0;
    int m_dmxAddress = 0;
    int m_proxyDmxAddress = 0;
    QList<DmxMapChannel*> m_channelList;
    QString m_port;
    Fixture* m_fixture = nullptr;
    QColor m_color;
    int m_dragDelta = 0;
    bool m_nonContiguous = false;
    bool m_channelsPerNode = false;
};
