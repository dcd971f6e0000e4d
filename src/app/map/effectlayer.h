#pragma once

#include "ieffectlayer.h"
#include "layer.h"

class EffectLayerSM;
class QContextMenuEvent;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

// The map page of the active show's effects (layer 3): the effect being
// edited draws its handles here and takes the mouse, effect types dropped
// on a group join that group's row of the active show, and the frames of a
// playing show are drawn here. The effects belong to the shows.
class EffectLayer : public Layer, public IEffectLayer
{
    Q_OBJECT
public:
    EffectLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale);
    ~EffectLayer() override;

    void clear() override;
    void paintLayer(QPainter& painter) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void handleKeyPress(QKeyEvent* event) override;
    void handleKeyRelease(QKeyEvent* event) override;
    void handleMousePress(QMouseEvent* event) override;
    void handleMouseMove(QMouseEvent* event) override;
    void handleMouseRelease(QMouseEvent* event) override;
    void handleMouseDoubleClick(QMouseEvent* event) override;
    void handleFocusIn(QFocusEvent* event) override;
    void handleFocusOut(QFocusEvent* event) override;
    void setActive(bool active) override;
    void setSimulating(bool simulating) override;

    // IEffectLayer
    bool acceptDragNDropMimeType(const QMimeData& data) override;
    Effect* ptClicked(QMouseEvent* e) override;
    Group* overGroup(const QPoint& pt) override;

    EffectLayerSM* stateMachine() const { return m_sm; }

signals:
    // The layer became active: the timeline takes the keyboard focus.
    void timelineFocusRequested();

public slots:
    void on_sm_activateLayer();
    void on_sm_deactivateLayer();
    void on_sm_paintActive(QPainter& painter);
    void on_sm_paintInactive(QPainter& painter);
    void on_sm_paintSimulation(QPainter& painter);
    void on_sm_paintDragNDrop(QPainter& painter, Group* overGroup);
    void on_sm_dropEvent(QDropEvent* e);
    void on_sm_mouseMove(QMouseEvent* e);
    void on_sm_mouseRelease(QMouseEvent* e);
    void on_sm_mouseDoubleClick(QMouseEvent* e);
    void on_sm_contextMenu(QContextMenuEvent* e);
    void on_sm_gotFocus(QFocusEvent* e);
    void on_sm_lostFocus(QFocusEvent* e);
    void on_sm_mousePress(QMouseEvent* e);
    void on_sm_dragEnterEvent(QDragEnterEvent* e);
    void on_sm_dragMoveEvent(QDragMoveEvent* e);
    void on_sm_dragLeaveEvent(QDragLeaveEvent* e);

private:
    void send(int kind, QEvent* payload = nullptr, QPainter* painter = nullptr);

    EffectLayerSM* m_sm;
    // Whether the layer was left once with an active show; only that counts.
    bool m_lastEffectSelection = false;
};
