#pragma once

#include <QObject>
#include <QPointF>

class DragPosWithSnap;
class IPanAndScale;
class MapWidget;

// The map layer that owns the fixtures. Fixtures and nodes reach the map's
// conversions through it, and follow its drag tracker while being dragged.
class FixtureLayer : public QObject
{
    Q_OBJECT
public:
    FixtureLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale);

    MapWidget* mapWidget() const { return &m_map; }
    IPanAndScale* panAndScale() const { return &m_panAndScale; }
    // The snapping drag tracker the layer moves its selected fixtures with.
    DragPosWithSnap* dragTracker() const { return m_dragPos; }
    // How far, in screen units, the dragged fixtures have moved so far.
    QPointF deltaPos() const;

    // Warns the views that follow the fixtures that a batch is about to be
    // added or removed, so they can hold their updates until it is done.
    void aboutToAddOrDeleteMultipleFixtures();

signals:
    void aboutToAddOrDeleteMultipleFixturesSignal();

private:
    MapWidget& m_map;
    IPanAndScale& m_panAndScale;
    DragPosWithSnap* m_dragPos;
};
