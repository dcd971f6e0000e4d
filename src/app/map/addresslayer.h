#pragma once

#include "layer.h"
// Complete: signals carry fixture pointers.
#include "project/fixture.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>

class DmxMapWidget;

// The map page that shows the DMX address map instead of the map. It keeps
// the page in step with the fixture layer (fixtures added, removed,
// re-addressed and selected, the port list) and passes the page's deletions
// and address drags back to it.
class AddressLayer : public Layer
{
    Q_OBJECT
public:
    AddressLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale);
    ~AddressLayer() override;

    DmxMapWidget* widget() const;
    QString getCurrentPortName() const;
    QString getCurrentPortNumber() const;
    QString getCurrentSupplyName() const;

    // Layer.
    void clear() override;
    void paintLayer(QPainter& painter) override;
    void setActive(bool active) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public slots:
    // With node selection on, channels are picked node by node, otherwise
    // whole fixtures.
    void nodeSelectionToggled(bool enabled);

signals:
    void portListChanged(const QStringList& portList, bool onlyAppendedNewPorts);
    void fixtureAdded(Fixture* f);
    void fixtureDeleted(Fixture* f);
    void addressChanged(Fixture* f, int index, int address);
    void fixturesSelected(QList<Fixture*> fixtures);
    void aboutToAddOrDeleteMultipleFixtures();
    void aboutToClearFixtureLayer();
    void fixtureDeletionRequest(QList<Fixture*> fixtureList);
    void fixturesDragged(QMap<Fixture*, int> fixtures);
    void addressLayerActivated();
    // Declared for receivers; nothing emits it.
    void channelDragged(Fixture* f, int groupIndex, int newAddress);
    // A ".proj" file was dropped on the page.
    void projectFileDropped(const QString& path);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
