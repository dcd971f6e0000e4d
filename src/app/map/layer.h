#pragma once

#include <QList>
#include <QObject>
#include <QString>

class IPanAndScale;
class MapWidget;
class QAction;
class QContextMenuEvent;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QPoint;

// A page of the map. The map widget activates one layer at a time and hands it
// the events its state machine passes on; by default a layer ignores them, so
// Qt treats them as unhandled.
class Layer : public QObject
{
    Q_OBJECT
public:
    Layer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale);
    ~Layer() override;

    MapWidget* mapWidget() const { return &m_mapWidget; }
    IPanAndScale* panAndScale() const { return &m_panAndScale; }

    // Forgets all content (the project was cleared).
    virtual void clear() = 0;
    virtual void paintLayer(QPainter& painter) = 0;
    virtual void contextMenuEvent(QContextMenuEvent* event);
    virtual void dragEnterEvent(QDragEnterEvent* event);
    virtual void dragMoveEvent(QDragMoveEvent* event);
    virtual void dragLeaveEvent(QDragLeaveEvent* event);
    virtual void dropEvent(QDropEvent* event);
    virtual void handleKeyPress(QKeyEvent* event);
    virtual void handleKeyRelease(QKeyEvent* event);
    virtual void handleMousePress(QMouseEvent* event);
    virtual void handleMouseMove(QMouseEvent* event);
    virtual void handleMouseRelease(QMouseEvent* event);
    virtual void handleMouseDoubleClick(QMouseEvent* event);
    virtual void handleFocusIn(QFocusEvent* event);
    virtual void handleFocusOut(QFocusEvent* event);
    virtual void setActive(bool active);
    virtual void setSimulating(bool simulating);
    // Layers that cache geometry in pixels drop it here; called after every zoom.
    virtual void invalidateLayer();
    virtual QList<QAction*> fileMenuActions() const;
    virtual void enableActions(bool enable);
    virtual bool shouldEnableActions();
    // Empty: no tool tip.
    virtual QString toolTipForPoint(const QPoint& point);

private:
    MapWidget& m_mapWidget;
    IPanAndScale& m_panAndScale;
};
