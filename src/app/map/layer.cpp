/*
 * Supplies the neutral defaults of a map page, so that a concrete layer overrides only what it
 * needs. The input handlers ignore their event, and the other hooks do nothing or return an empty
 * or permissive value. Activation is the exception, as it touches the shared property table.
 */
#include "layer.h"

#include "selection/propertytable.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

// Both objects are kept by reference and not owned, so they must outlive the layer's use of them.
Layer::Layer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale)
    : QObject(parent), m_mapWidget(map), m_panAndScale(panAndScale)
{
}

Layer::~Layer() = default;

void Layer::contextMenuEvent(QContextMenuEvent* event) { event->ignore(); }
void Layer::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void Layer::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }
void Layer::dragLeaveEvent(QDragLeaveEvent* event) { event->ignore(); }
void Layer::dropEvent(QDropEvent* event) { event->ignore(); }
void Layer::handleKeyPress(QKeyEvent* event) { event->ignore(); }
void Layer::handleKeyRelease(QKeyEvent* event) { event->ignore(); }
void Layer::handleMousePress(QMouseEvent* event) { event->ignore(); }
void Layer::handleMouseMove(QMouseEvent* event) { event->ignore(); }
void Layer::handleMouseRelease(QMouseEvent* event) { event->ignore(); }
void Layer::handleMouseDoubleClick(QMouseEvent* event) { event->ignore(); }
void Layer::handleFocusIn(QFocusEvent* event) { event->ignore(); }
void Layer::handleFocusOut(QFocusEvent* event) { event->ignore(); }

// Deactivating changes nothing here. An override that still wants the default model shown must
// call this one.
void Layer::setActive(bool active)
{
    if (active)
        PropertyTable::Instance()->showDefaultModel();
}

void Layer::setSimulating(bool) {}
void Layer::invalidateLayer() {}
QList<QAction*> Layer::fileMenuActions() const { return {}; }
void Layer::enableActions(bool) {}
bool Layer::shouldEnableActions() { return true; }
QString Layer::toolTipForPoint(const QPoint&) { return QString(); }
