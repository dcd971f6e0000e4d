/*
 * Feeds the map window's events to a state machine and carries out the actions it calls for. The
 * handlers wrap their event in send, and the machine answers through the on_sm_ slots, which are
 * connected by object name in the constructor. The mouse slots offer an event to the active show's
 * editable effects in list order until one takes it. Entering and leaving the layer adjusts the
 * effects' idle state, the selection and the property table, and an effect type dropped on a group
 * becomes a command that adds the effect.
 */
#include "effectlayer.h"

#include "effectlayersm.h"
#include "mapwidget.h"
#include "effects/effect.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "selection/effectpropertyeditwidget.h"
#include "selection/effectselection.h"
#include "selection/propertytable.h"
#include "selection/selectionmanager.h"
#include "shell/prompts.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/command.h"

#include <QColor>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

// acceptDragNDropMimeType tests for this format and on_sm_dropEvent reads it, so a drag source has
// to use exactly this name.
static const QString EFFECT_TYPE_FORMAT = QStringLiteral("data/x-effect-type");

namespace {

Show* activeShow()
{
    return ShowModel::Instance()->activeShow();
}

// The active show's editable effects in list order; empty without a show.
QList<Effect*> editableEffects()
{
    // Callers loop over this separate list, so an effect that changes the show's list while
    // handling an event does not disturb their loop.
    QList<Effect*> result;
    if (Show* show = activeShow()) {
        for (Effect* effect : show->listEffects()) {
            if (effect->editable())
                result.append(effect);
        }
    }
    return result;
}

} // namespace

EffectLayer::EffectLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale)
    : Layer(parent, map, panAndScale)
{
    setObjectName(QStringLiteral("EffectLayer"));
    m_sm = new EffectLayerSM(this, *this);
    // The name has to be set before the next call, which matches the on_sm_ slots to a child
    // called "sm". Under another name those slots would stay unconnected.
    m_sm->setObjectName(QStringLiteral("sm"));
    QMetaObject::connectSlotsByName(this);
}

EffectLayer::~EffectLayer() = default;

void EffectLayer::send(int kind, QEvent* payload, QPainter* painter)
{
    // The machine is called directly with an event on the stack, and the payload and painter are
    // only borrowed. None of them may be kept after the call. Kinds without a payload, such as
    // Activate, pass null.
    EffectLayerSM::Event e;
    e.payload = payload;
    e.type = kind;
    e.painter = painter;
    m_sm->event(e);
}

void EffectLayer::clear()
{
    // The effects belong to the shows.
}

void EffectLayer::paintLayer(QPainter& painter)
{
    // On screen only the visible part; an image or a page shows everything.
    if (painter.device() == mapWidget())
        painter.setClipRegion(mapWidget()->visibleRegion());
    send(EffectLayerSM::Paint, nullptr, &painter);
}

void EffectLayer::contextMenuEvent(QContextMenuEvent* event)
{
    send(EffectLayerSM::ContextMenu, event);
}

void EffectLayer::dragEnterEvent(QDragEnterEvent* event)
{
    // Unlike leave and drop, entering and moving are not accepted here; that is left to whoever
    // handles the machine's event.
    send(EffectLayerSM::DragEnter, event);
}

void EffectLayer::dragMoveEvent(QDragMoveEvent* event)
{
    send(EffectLayerSM::DragMove, event);
}

void EffectLayer::dragLeaveEvent(QDragLeaveEvent* event)
{
    send(EffectLayerSM::DragLeave, event);
    event->accept();
}

void EffectLayer::dropEvent(QDropEvent* event)
{
    send(EffectLayerSM::Drop, event);
    event->accept();
}

void EffectLayer::handleKeyPress(QKeyEvent* event)
{
    send(EffectLayerSM::KeyPress, event);
    // Accepted whatever the machine made of it, as are the other key, mouse and focus events
    // below.
    event->accept();
}

void EffectLayer::handleKeyRelease(QKeyEvent* event)
{
    send(EffectLayerSM::KeyRelease, event);
    event->accept();
}

void EffectLayer::handleMousePress(QMouseEvent* event)
{
    send(EffectLayerSM::MousePress, event);
    event->accept();
}

void EffectLayer::handleMouseMove(QMouseEvent* event)
{
    send(EffectLayerSM::MouseMove, event);
    event->accept();
}

void EffectLayer::handleMouseRelease(QMouseEvent* event)
{
    send(EffectLayerSM::MouseRelease, event);
    event->accept();
}

void EffectLayer::handleMouseDoubleClick(QMouseEvent* event)
{
    send(EffectLayerSM::MouseDoubleClick, event);
    event->accept();
}

void EffectLayer::handleFocusIn(QFocusEvent* event)
{
    send(EffectLayerSM::FocusIn, event);
    event->accept();
}

void EffectLayer::handleFocusOut(QFocusEvent* event)
{
    send(EffectLayerSM::FocusOut, event);
    event->accept();
}

void EffectLayer::setActive(bool active)
{
    send(active ? EffectLayerSM::Activate : EffectLayerSM::Deactivate);
}

void EffectLayer::setSimulating(bool simulating)
{
    send(simulating ? EffectLayerSM::StartSimulating : EffectLayerSM::StopSimulating);
}

bool EffectLayer::acceptDragNDropMimeType(const QMimeData& data)
{
    return data.hasFormat(EFFECT_TYPE_FORMAT);
}

Effect* EffectLayer::ptClicked(QMouseEvent* e)
{
    // Without an active show no effect can take the press.
    if (!e)
        return nullptr;
    // More than a hit test: the press is delivered to each effect in turn, and the first one to
    // return true ends the search, so later effects do not see it.
    for (Effect* effect : editableEffects()) {
        if (effect->handleMousePress(e))
            return effect;
    }
    return nullptr;
}

Group* EffectLayer::overGroup(const QPoint& pt)
{
    // Where groups overlap, the first one in the list wins.
    for (Group* group : GroupListModel::Instance()->groupList()) {
        if (group->containsPoint(pt.x(), pt.y()))
            return group;
    }
    return nullptr;
}

// ---------------------------------------------------------------- activation

void EffectLayer::on_sm_activateLayer()
{
    emit timelineFocusRequested();
    SelectionManager* selections = SelectionManager::Instance();
    const QMimeData* clip = selections->getClipboardData();
    // The clipboard is offered only if the layer was last left with an effect selection, as
    // on_sm_deactivateLayer recorded.
    selections->updateLayerSelection(m_lastEffectSelection ? clip : nullptr);
    PropertyTable* table = PropertyTable::Instance();
    Show* show = activeShow();
    if (!show) {
        table->showDefaultModel();
        return;
    }
    bool someActive = false;
    for (Effect* effect : show->listEffects()) {
        // Editable effects are woken even if they are not active, but only an active one makes the
        // show's selection appear below.
        if (effect->active() || effect->editable())
            effect->setIdle(false);
        someActive = someActive || effect->active();
    }
    if (someActive) {
        selections->setSelection(show->effectSelection());
        selections->updateLayerSelection(clip);
        table->showEffectSelectionModel();
    } else {
        table->showDefaultModel();
    }
}

void EffectLayer::on_sm_deactivateLayer()
{
    mapWidget()->setFocus(Qt::OtherFocusReason);
    if (Show* show = activeShow()) {
        const QList<Effect*> effects = show->listEffects();
        for (Effect* effect : effects) {
            if (effect->active())
                effect->setIdle(true);
        }
        // A second pass, so that every active effect is already idle when the first one hears that
        // the layer is going.
        for (Effect* effect : effects)
            effect->layerDeactivating();
        // Remembered for the next activation. Without an active show the earlier value stays.
        m_lastEffectSelection = show->effectSelection() != nullptr;
    }
    // From here on the clean-up runs with or without an active show.
    SelectionManager::Instance()->setSelection(nullptr);
    mapWidget()->editWidget()->requestHide();
    PropertyTable::Instance()->showDefaultModel();
    mapWidget()->resetCursor();
}

// ---------------------------------------------------------------- painting

void EffectLayer::on_sm_paintActive(QPainter& painter)
{
    // Keeps changes that the model makes to the pen, transform or clipping from reaching whatever
    // is painted next.
    painter.save();
    ShowModel::Instance()->paintActiveEffect(painter);
    painter.restore();
}

void EffectLayer::on_sm_paintInactive(QPainter& painter)
{
    on_sm_paintActive(painter);
}

void EffectLayer::on_sm_paintSimulation(QPainter& painter)
{
    painter.save();
    ShowModel::Instance()->paintSimulation(painter);
    painter.restore();
}

void EffectLayer::on_sm_paintDragNDrop(QPainter& painter, Group* overGroup)
{
    painter.save();
    // Without a group under the drag there is nothing to outline.
    if (overGroup) {
        // The group's path is drawn relative to its apparent position, so the painter is moved
        // there first.
        painter.translate(overGroup->xApparent(), overGroup->yApparent());
        painter.setPen(QPen(QBrush(QColor(Qt::green).darker(135)), 3.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(overGroup->getPainterPath());
    }
    painter.restore();
}

// ---------------------------------------------------------------- drop

void EffectLayer::on_sm_dropEvent(QDropEvent* e)
{
    // Each return up to the status check leaves the drop action as it was and shows no message.
    if (!e || !e->mimeData() || !acceptDragNDropMimeType(*e->mimeData()) || !activeShow())
        return;
    Group* group = overGroup(e->position().toPoint());
    if (!group)
        return;
    // The data is a qint32 as QDataStream writes it, big-endian by default: the bytes 00 00 00 05
    // give type 5. Fewer than four bytes set an error status, which is tested below.
    QDataStream in(e->mimeData()->data(EFFECT_TYPE_FORMAT));
    qint32 type = 0;
    in >> type;
    if (in.status() != QDataStream::Ok)
        return; // no type in the data: nothing to add
    // Reported as a copy, so that the drag source does not take it for a move and remove its item.
    // This happens before the command runs, so it holds even if adding fails.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    QString error;
    // There are two ways to fail: no command at all, with the reason written to error, or a
    // command whose execute returns false and which holds the reason itself.
    Command* command = ShowModel::Instance()->createAddEffectToGroupCommand(this, group->uid(), type, &error);
    if (command && command->execute())
        return;
    if (command) {
        // The reason has to be fetched before the command is deleted. A command that succeeded is
        // not deleted here.
        error = command->getLastError();
        delete command;
    }
    PromptRequest request;
    request.icon = QMessageBox::Warning;
    request.parent = mapWidget();
    request.title = tr("Add Effect Error");
    request.text = tr("Failed to add effect\n%1").arg(error);
    request.buttons = QMessageBox::Ok;
    Prompts::instance()->messageBox(request);
}

// ---------------------------------------------------------------- mouse handed to the editable effects

void EffectLayer::on_sm_mouseMove(QMouseEvent* e)
{
    // The first effect that returns true keeps the event from the ones after it. Release, double
    // click and context menu follow the same rule, and if no effect takes the event nothing more
    // happens.
    for (Effect* effect : editableEffects()) {
        if (effect->handleMouseMove(e))
            break;
    }
}

void EffectLayer::on_sm_mouseRelease(QMouseEvent* e)
{
    for (Effect* effect : editableEffects()) {
        if (effect->handleMouseRelease(e))
            break;
    }
}

void EffectLayer::on_sm_mouseDoubleClick(QMouseEvent* e)
{
    for (Effect* effect : editableEffects()) {
        if (effect->handleMouseDoubleClick(e))
            break;
    }
}

void EffectLayer::on_sm_contextMenu(QContextMenuEvent* e)
{
    for (Effect* effect : editableEffects()) {
        if (effect->handleContextMenu(e))
            break;
    }
}

// Nothing is done at these points. Presses reach the effects through ptClicked instead, and the
// outline of a drag's target group is drawn by on_sm_paintDragNDrop.
void EffectLayer::on_sm_gotFocus(QFocusEvent*) {}
void EffectLayer::on_sm_lostFocus(QFocusEvent*) {}
void EffectLayer::on_sm_mousePress(QMouseEvent*) {}
void EffectLayer::on_sm_dragEnterEvent(QDragEnterEvent*) {}
void EffectLayer::on_sm_dragMoveEvent(QDragMoveEvent*) {}
void EffectLayer::on_sm_dragLeaveEvent(QDragLeaveEvent*) {}
