/*
 * Turns mouse, key and focus input on the timeline canvas into selecting, moving, resizing and
 * marqueeing of effects. Most events are wrapped and fed to the state machine, which asks the
 * over...() methods what lies under the pointer and answers through the on_sm_ slots. A drag or
 * resize runs as start, moves and stop: the start sets the tracker's origin, each move hands the
 * whole travel since then to the effect selection, and the stop has the selection apply its last
 * valid place. Near an edge a timer scrolls the content, and its ticks reach the AutoScroll slots,
 * which shift the origin instead of the pointer. These steps share the tracker, the last pointer
 * position and the snapping flag, so a start has to come before its moves.
 */
#include "shows/timelinewidget_p.h"

#include "effects/effect.h"
#include "effects/effectfactory.h"
#include "map/dragpos.h"
#include "map/marquee.h"
#include "selection/effectselection.h"
#include "selection/selectionmanager.h"
#include "shell/preferences.h"
#include "shell/prompts.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/timelineevent.h"
#include "shows/timelineeventsm.h"
#include "shows/timelinelocation.h"
#include "shows/timelinepaintactiveeffectevent.h"
#include "undo/macrocommand.h"
#include "undo/setpaletteuidcommand.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

// Outside any unnamed namespace because the drop handling in timelinewidget_drop.cpp calls it as
// well. The answer is dropped, since Ok is the only button.
void timelineWarning(QWidget* parent, const QString& title, const QString& text)
{
    PromptRequest request;
    request.icon = QMessageBox::Warning;
    request.title = title;
    request.text = text;
    request.buttons = QMessageBox::Ok;
    request.parent = parent;
    Prompts::instance()->messageBox(request);
}

// Without a location a default ActiveLocation stands in, so the hit tests and pixelsPerSecond()
// need no null check of their own.
ActiveLocation TimelineWidget::Impl::activeLocation() const
{
    return location ? location->activeLocation() : ActiveLocation();
}

double TimelineWidget::Impl::pixelsPerSecond() const
{
    return location ? location->pixelsPerSecond() : ActiveLocation().pixelsPerSecond;
}

void TimelineWidget::Impl::checkAutoScroll(const QPoint& pos, const QSize& size)
{
    lastPos = pos;
    // The margin is 15 pixels on each side and also holds for positions outside the canvas. With a
    // width of 600, x = 15 and x = 584 are near an edge (599 - 584 = 15), while 16 and 583 are
    // not.
    const bool nearEdge = pos.x() <= 15 || pos.y() <= 15 || (size.width() - 1) - pos.x() <= 15
        || (size.height() - 1) - pos.y() <= 15;
    // A running timer is left alone: restarting it on each move would reset the step and put off
    // the next tick, so the scrolling would never pick up speed while the pointer moves.
    if (nearEdge && !autoScrollTimer->isActive()) {
        // doAutoScroll() raises the step by one per tick before it scrolls, so the first three
        // ticks ask for 1, 2 and 3, or 6 in all, and a new scroll begins slowly again.
        autoScrollStep = 0;
        autoScrollTimer->start(50);
    }
}

void TimelineWidget::Impl::stopAutoScroll()
{
    autoScrollTimer->stop();
    autoScrollStep = 0;
}

// Qt keeps override cursors on one stack for the whole application, so each push is counted here
// and has to be matched by restoreOverrideCursor().
void TimelineWidget::Impl::setOverrideCursor(Qt::CursorShape shape)
{
    QApplication::setOverrideCursor(QCursor(shape));
    ++overrideCursors;
}

void TimelineWidget::Impl::restoreOverrideCursor()
{
    // With none of its own cursors left, a further pop would take away an override that some other
    // part of the application had set.
    if (overrideCursors == 0)
        return;
    QApplication::restoreOverrideCursor();
    --overrideCursors;
}

void TimelineWidget::Impl::startTracking(QMouseEvent* e)
{
    // Alt is read again on each move in follow(), so snapping can be switched during a drag. The
    // autoscroll slots get no mouse event and use the value stored last.
    snappingOff = e->modifiers().testFlag(Qt::AltModifier);
    moved = false;
    tracker->start(e->position().x(), e->position().y());
}

// Returns false, with frames and rows untouched, until the pointer has left the point of the
// press; a plain click therefore shifts nothing.
bool TimelineWidget::Impl::follow(QMouseEvent* e, qint64& frames, int& rows)
{
    tracker->setPos(e->position().x(), e->position().y());
    snappingOff = e->modifiers().testFlag(Qt::AltModifier);
    // Once set, the flag stays set until the next startTracking(). A pointer that comes back to
    // its starting point then still reports a travel of zero, which takes the effects back to
    // where they were.
    moved = moved || !tracker->deltaPos().isNull();
    if (!moved)
        return false;
    q->computeDragDelta(frames, rows);
    return true;
}

// Called on an autoscroll tick, when the content moves under a resting pointer. If the content
// scrolls 30 pixels to the right, the start goes 30 pixels to the left and the travel grows by 30,
// just as if the pointer had moved that far.
void TimelineWidget::Impl::scrolled(int horizontalDelta, int verticalDelta, qint64& frames, int& rows)
{
    // The start moves with the content, so the travel follows what scrolled.
    tracker->incrementStartPos(-horizontalDelta, -verticalDelta);
    q->computeDragDelta(frames, rows);
}

// Settles the selection before a resize begins. An effect that is already active leaves the
// selection as it is, so several selected effects stay selected; otherwise Shift adds the effect
// and a press without Shift makes it the only one. The slot name only serves as the prefix of the
// warning text.
void TimelineWidget::Impl::selectForResize(QMouseEvent* e, Effect* effect, const QString& slot)
{
    if (effect->active())
        return;
    if (e->modifiers().testFlag(Qt::ShiftModifier)) {
        if (!selection->addEffect(effect, TimelineWidget::tr("Select Effect")))
            timelineWarning(q, TimelineWidget::tr("Selection Error"), slot + TimelineWidget::tr(": Failed to add effect"));
    } else if (!selection->removeAllAndAddEffect(effect, TimelineWidget::tr("Select Effect"))) {
        timelineWarning(q, TimelineWidget::tr("Selection Error"),
                        slot + TimelineWidget::tr(": Failed to remove all and add new effect"));
    }
}

TimelineWidget::TimelineWidget(TimelineLocation* location, QWidget* parent) : QWidget(parent), d(new Impl(this))
{
    d->location = location;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->background = Preferences::Instance()->timelineBgColor();
    d->tracker = new DragPos(this, 0, 0);
    d->marquee = new Marquee(this, 0, 0);
    d->autoScrollTimer = new QTimer(this);
    d->autoScrollTimer->setInterval(50);
    connect(d->autoScrollTimer, &QTimer::timeout, this, &TimelineWidget::doAutoScroll);
    d->changeBackground = new QAction(tr("Change Timeline Background Color..."), this);
    connect(d->changeBackground, &QAction::triggered, this, &TimelineWidget::createChangeBackgroundDialog);
    // Has to exist before the connections and before setEffectSelection() below, which both use
    // it, and before the state machine can call a slot that works on it.
    d->selection = new EffectSelection(this);
    connect(d->selection, &EffectSelection::activeEffectsNeedRepaint, this,
            &TimelineWidget::handleActiveEffectsNeedRepaint);
    connect(d->selection, &EffectSelection::selectAllEffects, this, &TimelineWidget::handleSelectAllEffects);
    connect(d->selection, &EffectSelection::stopSimulating, this, &TimelineWidget::stopSimulating);
    if (location) {
        location->setEffectSelection(d->selection);
    }
    d->sm = new TimelineEventSM(this, *this);
    // connectSlotsByName() matches slots of the form on_<object name>_<signal> against named
    // children. The name must therefore be set before that call and stay "sm", or none of the
    // on_sm_ slots would be connected.
    d->sm->setObjectName(QStringLiteral("sm"));
    if (location) {
        // The constructor takes no show from the location; handleSetShow() has to deliver it, and
        // until then the canvas has nothing to hit or select.
        connect(location, &TimelineLocation::valuesUpdated, this, &TimelineWidget::handleLocationChanged);
        connect(location, &TimelineLocation::newShowSet, this, &TimelineWidget::handleSetShow);
    }
    QMetaObject::connectSlotsByName(this);
    setAcceptDrops(true);
    // Hovering over a resize handle shows it, without a button held.
    setMouseTracking(true);
    connect(Preferences::Instance(), &Preferences::prefsChanged, this, &TimelineWidget::handlePrefsChanged);
}

TimelineWidget::~TimelineWidget()
{
    // A canvas destroyed in the middle of a drag or over a resize handle would otherwise leave its
    // cursor in force for the whole application.
    while (d->overrideCursors > 0)
        d->restoreOverrideCursor();
}

Show* TimelineWidget::show() const { return d->show; }
EffectSelection* TimelineWidget::effectSelection() const { return d->selection; }
QColor TimelineWidget::backgroundColor() const { return d->background; }

// Depends on whether there is a show, which is why handleSetShow() calls updateGeometry().
QSize TimelineWidget::sizeHint() const { return d->show ? QSize(600, 800) : minimumSizeHint(); }
QSize TimelineWidget::minimumSizeHint() const { return QSize(400, 500); }

// ---------------------------------------------------------------- geometry

qint64 TimelineWidget::convertPointToFrame(double x) const
{
    return d->location ? d->location->convertPointToFrame(x) : 1;
}

int TimelineWidget::convertPointToRow(double y) const
{
    return d->location ? d->location->convertPointToRow(y) : 1;
}

double TimelineWidget::pixelsPerFrame() const { return d->location ? d->location->pixelsPerFrame() : 1.0; }
double TimelineWidget::pixelsPerRow() const { return d->location ? d->location->pixelsPerRow() : 1.0; }

qint64 TimelineWidget::convertPointDeltaToFrameDelta(qint64 dx) const
{
    const double ppf = pixelsPerFrame();
    // Rounds down, not towards zero, so that frames are equally wide on both sides of the start.
    // At 4 pixels per frame, 10 pixels give 2 frames and -10 give -3; a travel of -1 pixel already
    // counts as -1 frame.
    return ppf > 0.0 ? qint64(std::floor(double(dx) / ppf)) : 0;
}

void TimelineWidget::computeDragDelta(qint64& frames, int& rows) const
{
    const QPointF delta = d->tracker->deltaPos();
    // A canvas without width has no zoom; the drag then moves nothing.
    frames = convertPointDeltaToFrameDelta(qint64(delta.x()));
    // Rows are the difference of two row lookups, not a distance divided by a height: moving 2
    // pixels across a row border counts as one row, while a longer move inside the same row counts
    // as none.
    rows = convertPointToRow(d->tracker->endY()) - convertPointToRow(d->tracker->startY());
}

// Fills in frame and row even when no effect is hit or no show is set, so the caller can use them
// for empty places too. Only a null event leaves them unchanged.
Effect* TimelineWidget::overEffect(QMouseEvent* event, long long& frame, int& row)
{
    if (!event)
        return nullptr;
    frame = convertPointToFrame(event->position().x());
    row = convertPointToRow(event->position().y());
    return d->show ? d->show->effectAtLocation(frame, row) : nullptr;
}

// This and the three tests below return the given effect on a hit and null otherwise, and accept a
// null effect, so the result of overEffect() can be passed straight in. The active location goes
// along because the test depends on the current view as well as on frame and row.
Effect* TimelineWidget::overLeftResize(Effect* effect, long long frame, int row)
{
    return d->show && effect && effect->intersectsLeftResizeHandle(frame, row, d->activeLocation()) ? effect : nullptr;
}

Effect* TimelineWidget::overRightResize(Effect* effect, long long frame, int row)
{
    return d->show && effect && effect->intersectsRightResizeHandle(frame, row, d->activeLocation()) ? effect : nullptr;
}

Effect* TimelineWidget::overFadeIn(Effect* effect, long long frame, int row)
{
    return d->show && effect && effect->intersectsFadeIn(frame, row, d->activeLocation()) ? effect : nullptr;
}

Effect* TimelineWidget::overFadeOut(Effect* effect, long long frame, int row)
{
    return d->show && effect && effect->intersectsFadeOut(frame, row, d->activeLocation()) ? effect : nullptr;
}

// ---------------------------------------------------------------- palette table commands

MacroCommand* TimelineWidget::createSelectNoEffectsCommand(QObject* parent)
{
    auto* macro = new MacroCommand(parent, true);
    // Adding a null effect after removing all leaves just the removal. On failure the macro is
    // deleted here and the caller gets null.
    if (!d->selection->removeAllAndAddEffect(nullptr, tr("Select All Effects"), macro)) {
        delete macro;
        return nullptr;
    }
    macro->setDescription(tr("Select All Effects"));
    return macro;
}

// Adds the matching effects without deselecting others first; createSelectNoEffectsCommand()
// builds that step. Null means no show or a failed add, whereas a palette that no effect uses
// gives an empty macro.
MacroCommand* TimelineWidget::createSelectEffectsByPaletteUidCommand(QObject* parent, const QString& paletteUid)
{
    if (!d->show)
        return nullptr;
    auto* macro = new MacroCommand(parent, true);
    Effect* last = nullptr;
    for (Effect* effect : d->show->listEffects()) {
        if (effect->property("palette").toString() != paletteUid)
            continue;
        if (!d->selection->addEffect(effect, tr("Add Effect to selection"), macro)) {
            delete macro;
            return nullptr;
        }
        last = effect;
    }
    // The last match becomes the editable effect. Without a match the current editable effect is
    // not touched.
    if (last)
        d->selection->setEffectEditable(last, macro);
    macro->setDescription(tr("Add Effect to selection"));
    return macro;
}

MacroCommand* TimelineWidget::createSetPaletteUidForSelectedEffectsCommand(QObject* parent, const QString& paletteUid)
{
    if (!d->show)
        return nullptr;
    auto* macro = new MacroCommand(parent, true);
    for (Effect* effect : d->selection->selection()) {
        // Effects without a palette, or already on this one, are passed over, so the macro holds
        // only real changes and may end up empty.
        if (effect->hasPaletteProperty() && effect->property("palette").toString() != paletteUid)
            macro->addCommand(new SetPaletteUidCommand(*effect, paletteUid, parent));
    }
    return macro;
}

// ---------------------------------------------------------------- show and preferences

void TimelineWidget::handleSetShow(Show* show)
{
    // The previous show may be destroyed already (a load drops unused
    // shows); its connections then went with it.
    if (d->show) {
        // Without this the old show, if it lives on, would keep repainting a canvas that no longer
        // displays it.
        disconnect(d->show, &Show::needsRepaint, this, &TimelineWidget::handleShowNeedsRepaint);
        disconnect(d->show, &Show::playheadMoved, this, &TimelineWidget::handleShowNeedsRepaint);
    }
    d->show = show;
    // The selection has to switch along with the canvas, or it would go on working on effects of
    // the previous show.
    d->selection->setShow(show);
    if (show) {
        connect(show, &Show::needsRepaint, this, &TimelineWidget::handleShowNeedsRepaint);
        connect(show, &Show::playheadMoved, this, &TimelineWidget::handleShowNeedsRepaint);
    }
    updateGeometry();
    update();
}

void TimelineWidget::handleShowNeedsRepaint() { update(); }
void TimelineWidget::handleLocationChanged() { update(); }

void TimelineWidget::handlePrefsChanged()
{
    // The colour is a cached copy, so a changed preference shows only after it has been read again
    // here.
    d->background = Preferences::Instance()->timelineBgColor();
    update();
}

void TimelineWidget::createChangeBackgroundDialog()
{
    const QColor chosen = Prompts::instance()->getColor(Preferences::Instance()->timelineBgColor(), this,
                                                        tr("Timeline Background Color"));
    // An invalid colour means that none was chosen. A valid one is only stored in the preferences;
    // the canvas itself picks it up in handlePrefsChanged().
    if (chosen.isValid())
        Preferences::Instance()->setTimelineBgColor(chosen);
}

void TimelineWidget::handleActiveEffectsNeedRepaint()
{
    // Goes through the state machine instead of painting directly, so its current state has a say;
    // on_sm_paintActiveEffect() does the work. The event lives on the stack and is handled before
    // this method returns.
    TimelinePaintActiveEffectEvent event(nullptr);
    d->sm->event(event);
}

void TimelineWidget::handleSelectAllEffects()
{
    if (!d->show)
        return;
    const QList<Effect*> all = d->show->listEffects();
    // With nothing to select, the call ends before the selection is touched and no warning
    // appears.
    if (all.isEmpty())
        return;
    if (!d->selection->removeAllAndAddEffects(all, tr("Select All Effects")))
        timelineWarning(this, tr("Selection Error"), tr("handleSelectAllEffects: Failed to select all effects"));
}

void TimelineWidget::takeFocus()
{
    // Setting the focus can deliver focusInEvent() at once, so the machine may see TimelineFocusIn
    // before the press that caused it.
    setFocus(Qt::OtherFocusReason);
    SelectionManager::Instance()->setSelection(d->selection);
}

// ---------------------------------------------------------------- input

bool TimelineWidget::event(QEvent* event)
{
    // Tab belongs to the canvas (it passes the editable effect on), never to
    // the focus chain.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        // The direct call and the early return keep QWidget::event() from moving the focus.
        // Shift+Tab arrives as Key_Backtab and still takes the usual way.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

namespace {
// Hands a Qt event to the machine synchronously; the wrapper is gone once this returns, so it must
// not be kept. The event is accepted whatever the machine made of it, which keeps unused keys and
// mouse events from travelling on to the parent widget.
void feed(TimelineEventSM* sm, TimelineInputEventType type, QEvent* event)
{
    TimelineEvent wrapped(type, event, nullptr);
    sm->event(wrapped);
    event->accept();
}
} // namespace

void TimelineWidget::keyPressEvent(QKeyEvent* event) { feed(d->sm, TimelineKeyPress, event); }
void TimelineWidget::keyReleaseEvent(QKeyEvent* event) { feed(d->sm, TimelineKeyRelease, event); }
void TimelineWidget::focusInEvent(QFocusEvent* event) { feed(d->sm, TimelineFocusIn, event); }
void TimelineWidget::focusOutEvent(QFocusEvent* event) { feed(d->sm, TimelineFocusOut, event); }
void TimelineWidget::leaveEvent(QEvent* event) { feed(d->sm, TimelineLeave, event); }

void TimelineWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Stored before the machine runs, because the slots it triggers may need it: doAutoScroll()
    // steers by this position and the context menu falls back on it.
    d->lastPos = event->position().toPoint();
    feed(d->sm, TimelineMouseMove, event);
}

void TimelineWidget::mouseReleaseEvent(QMouseEvent* event)
{
    d->lastPos = event->position().toPoint();
    feed(d->sm, TimelineMouseRelease, event);
}

void TimelineWidget::mousePressEvent(QMouseEvent* event)
{
    if (!d->show)
        return;
    // Comes before the machine sees the press, so that whatever the press selects already belongs
    // to the selection the Edit menu works on.
    takeFocus();
    d->lastPos = event->position().toPoint();
    const int row = convertPointToRow(event->position().y());
    ShowGroup* showGroup = d->show->showGroupAtRow(row);
    // Only rows whose show group reports group() send rowClicked. The press goes on to the machine
    // in either case.
    if (showGroup && showGroup->group())
        emit rowClicked(row);
    feed(d->sm, TimelineMousePress, event);
}

// Handled here without the state machine. Qt sends this event in place of the second press, so the
// machine gets the release that follows without a press before it.
void TimelineWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!d->show)
        return;
    takeFocus();
    const qint64 frame = convertPointToFrame(event->position().x());
    const int row = convertPointToRow(event->position().y());
    if (Effect* effect = d->show->effectAtLocation(frame, row)) {
        // The handles are tried before the body, since a point on a handle also lies on the
        // effect. Should both handles match, as on a very short effect, the left one wins.
        if (overLeftResize(effect, frame, row))
            d->selection->growSelectionToLeft();
        else if (overRightResize(effect, frame, row))
            d->selection->growSelectionToRight();
        else
            d->selection->growSelection(d->pixelsPerSecond());
    }
    event->accept();
}

void TimelineWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit widgetResized();
}

// ---------------------------------------------------------------- what the machine decides

void TimelineWidget::on_sm_mousePressed(QMouseEvent*) { emit mousePressed(); }

void TimelineWidget::on_sm_rightMousePressed(QMouseEvent* mouseEvent, Effect* effect)
{
    if (effect) {
        // A right click on one of several selected effects keeps them all, so that the menu
        // applies to the whole selection; only the editable effect changes. An unselected effect
        // becomes the only one, and a click on empty space deselects everything.
        if (effect->active()) {
            if (!effect->editable())
                d->selection->setEffectEditable(effect);
        } else if (!d->selection->removeAllAndAddEffect(effect, tr("Select Effect"))) {
            timelineWarning(this, tr("Selection Error"),
                            tr("on_sm_rightMousePressed: Failed to remove all and add new effect"));
        }
    } else {
        d->selection->removeAllEffects(tr("Deselect Effects"));
    }
    SelectionManager* manager = SelectionManager::Instance();
    // The selection may just have changed, so the manager is brought up to date before the actions
    // are made from it.
    manager->updateSelectionState();
    QMenu menu(this);
    if (effect) {
        menu.addAction(manager->createCutAction(this));
        menu.addAction(manager->createCopyAction(this));
        menu.addAction(manager->createPasteAction(this));
        menu.addAction(manager->createDeleteAction(this));
    } else {
        menu.addAction(d->changeBackground);
        menu.addAction(manager->createPasteAction(this));
    }
    // Without a mouse event the menu opens at the last pointer position, which is kept in widget
    // coordinates and has to be mapped to the screen.
    const QPoint at = mouseEvent ? mouseEvent->globalPosition().toPoint() : mapToGlobal(d->lastPos);
    Prompts::instance()->execMenu(&menu, at);
}

void TimelineWidget::on_sm_startDrag(QMouseEvent* e, Effect* f)
{
    Q_ASSERT_X(f, "TimelineWidget::on_sm_startDrag", "f != NULL");
    // Q_ASSERT_X does nothing in a release build, so this check is what stops a null effect or
    // event there.
    if (!f || !e)
        return;
    const Qt::KeyboardModifiers mods = e->modifiers();
    // On an active effect Ctrl removes it from the selection, and anything else makes it editable
    // while the others stay selected, so a group can be dragged by any member. On an inactive one
    // Shift or Ctrl adds it, and a plain press selects it alone.
    if (f->active()) {
        if (mods.testFlag(Qt::ControlModifier)) {
            if (!d->selection->removeEffect(f, tr("Deselect Effect")))
                timelineWarning(this, tr("Selection Error"), tr("on_sm_startDrag: Failed to remove effect"));
        } else if (!f->editable()) {
            d->selection->setEffectEditable(f);
        }
    } else if (mods.testFlag(Qt::ShiftModifier) || mods.testFlag(Qt::ControlModifier)) {
        if (!d->selection->addEffect(f, tr("Select Effect")))
            timelineWarning(this, tr("Selection Error"), tr("on_sm_startDrag: Failed to add effect"));
    } else if (!d->selection->removeAllAndAddEffect(f, tr("Select Effect"))) {
        timelineWarning(this, tr("Selection Error"), tr("on_sm_startDrag: Failed to remove all and add new effect"));
    }
    d->startTracking(e);
    d->selection->setDragging(true);
    // Paired with the restore in on_sm_stopDrag(); the two resizes set no cursor of their own and
    // keep the one from on_sm_mayResize().
    d->setOverrideCursor(Qt::SizeAllCursor);
    update();
}

void TimelineWidget::on_sm_drag(QMouseEvent* e)
{
    qint64 frames = 0;
    int rows = 0;
    if (!d->follow(e, frames, rows))
        return;
    // The delta is the whole travel since the press, not the step since the last move, so a
    // skipped or merged mouse move loses nothing.
    d->selection->setDraggingDelta(frames, rows, d->snappingOff, true, d->pixelsPerSecond());
    d->checkAutoScroll(e->position().toPoint(), size());
    update();
}

void TimelineWidget::on_sm_stopDrag(QMouseEvent*)
{
    // Comes first so that no further timer tick can scroll and shift the effects while the drag is
    // being finished.
    d->stopAutoScroll();
    d->selection->setDragging(false);
    d->tracker->stop();
    d->restoreOverrideCursor();
    // Places the effects at the last position that was found valid, which need not be the one
    // under the pointer at release.
    if (!d->selection->setLastValidDragLocation())
        timelineWarning(this, tr("Move Error"), tr("Failed to set effect location"));
    update();
}

void TimelineWidget::on_sm_dragAutoScroll(int horizontalDelta, int verticalDelta)
{
    qint64 frames = 0;
    int rows = 0;
    d->scrolled(horizontalDelta, verticalDelta, frames, rows);
    d->selection->setDraggingDelta(frames, rows, d->snappingOff, true, d->pixelsPerSecond());
    update();
}

void TimelineWidget::on_sm_dragAndDropAutoScroll(int horizontalDelta, int verticalDelta)
{
    qint64 frames = 0;
    int rows = 0;
    d->scrolled(horizontalDelta, verticalDelta, frames, rows);
    // A new effect dragged in from the library always snaps.
    d->selection->setDraggingDelta(frames, rows, false, true, d->pixelsPerSecond());
    update();
}

void TimelineWidget::on_sm_mayResize(QMouseEvent*, Effect* f)
{
    Q_ASSERT_X(f, "TimelineWidget::on_sm_mayResize", "eff != NULL");
    if (f)
        f->setMayResize(true);
    // Stays in force through a resize that follows and is taken back by on_sm_mayNotResize().
    d->setOverrideCursor(Qt::SizeHorCursor);
    update();
}

void TimelineWidget::on_sm_mayNotResize(QMouseEvent*, Effect* f)
{
    // The effect may be gone (an undo destroyed it under the pointer); the
    // cursor comes back all the same.
    if (f)
        f->setMayResize(false);
    d->restoreOverrideCursor();
    update();
}

void TimelineWidget::on_sm_startLeftResize(QMouseEvent* e, Effect* f)
{
    Q_ASSERT_X(f, "TimelineWidget::on_sm_startLeftResize", "eff != NULL");
    if (!f || !e)
        return;
    // The selection is settled before resizing is switched on, because setLeftResizing() and the
    // deltas after it act on the selected effects.
    d->selectForResize(e, f, QStringLiteral("on_sm_startLeftResize"));
    d->startTracking(e);
    d->selection->setLeftResizing(true, d->pixelsPerSecond());
    update();
}

void TimelineWidget::on_sm_leftResize(QMouseEvent* e)
{
    qint64 frames = 0;
    int rows = 0;
    if (!d->follow(e, frames, rows))
        return;
    // A resize changes only the time axis, so the rows that follow() also works out are left
    // unused.
    d->selection->setLeftResizingDelta(frames, d->snappingOff, d->pixelsPerSecond());
    d->checkAutoScroll(e->position().toPoint(), size());
    update();
}

void TimelineWidget::on_sm_stopLeftResize(QMouseEvent*)
{
    d->stopAutoScroll();
    d->tracker->stop();
    d->selection->setLeftResizing(false, d->pixelsPerSecond());
    // As with a move, the last valid result counts; a warning appears if it could not be set.
    if (!d->selection->setLastValidLeftResizingLocation(d->pixelsPerSecond()))
        timelineWarning(this, tr("Resize Error"), tr("Failed to set effect duration and location"));
    update();
}

void TimelineWidget::on_sm_leftResizeAutoScroll(int horizontalDelta, int verticalDelta)
{
    qint64 frames = 0;
    int rows = 0;
    d->scrolled(horizontalDelta, verticalDelta, frames, rows);
    d->selection->setLeftResizingDelta(frames, d->snappingOff, d->pixelsPerSecond());
    update();
}

void TimelineWidget::on_sm_startRightResize(QMouseEvent* e, Effect* f)
{
    Q_ASSERT_X(f, "TimelineWidget::on_sm_startRightResize", "eff != NULL");
    if (!f || !e)
        return;
    d->selectForResize(e, f, QStringLiteral("on_sm_startRightResize"));
    d->startTracking(e);
    d->selection->setRightResizing(true, d->pixelsPerSecond());
    update();
}

void TimelineWidget::on_sm_rightResize(QMouseEvent* e)
{
    qint64 frames = 0;
    int rows = 0;
    if (!d->follow(e, frames, rows))
        return;
    // Shift pushes the effects after it along.
    d->selection->setRightResizingDelta(frames, d->snappingOff, d->pixelsPerSecond(),
                                        e->modifiers().testFlag(Qt::ShiftModifier));
    d->checkAutoScroll(e->position().toPoint(), size());
    update();
}

void TimelineWidget::on_sm_stopRightResize(QMouseEvent*)
{
    d->stopAutoScroll();
    d->tracker->stop();
    d->selection->setRightResizing(false, d->pixelsPerSecond());
    if (!d->selection->setLastValidRightResizingLocation(d->pixelsPerSecond()))
        timelineWarning(this, tr("Resize Error"), tr("Failed to set effect duration"));
    update();
}

void TimelineWidget::on_sm_rightResizeAutoScroll(int horizontalDelta, int verticalDelta)
{
    qint64 frames = 0;
    int rows = 0;
    d->scrolled(horizontalDelta, verticalDelta, frames, rows);
    d->selection->setRightResizingDelta(frames, d->snappingOff, d->pixelsPerSecond(), false);
    update();
}

namespace {
// Converts the edges of a pixel rectangle to first and last frame and row. A marquee that stays
// inside one row yields that row for both ends. Without a show the list is empty.
QList<Effect*> effectsIn(const TimelineWidget& canvas, Show* show, const QRectF& r)
{
    if (!show)
        return {};
    return show->effectsWithinLocation(canvas.convertPointToFrame(r.x()), canvas.convertPointToFrame(r.x() + r.width()),
                                       canvas.convertPointToRow(r.y()), canvas.convertPointToRow(r.y() + r.height()));
}
} // namespace

void TimelineWidget::on_sm_startMarquee(QMouseEvent* e)
{
    if (!e)
        return;
    // Shift is read only at the start and holds for the whole marquee; pressing it later has no
    // effect on the running one.
    d->selection->setMarqueeing(true, e->modifiers().testFlag(Qt::ShiftModifier));
    d->marquee->start(e->position().x(), e->position().y());
    update();
}

void TimelineWidget::on_sm_marquee(QMouseEvent* e)
{
    d->marquee->setPos(e->position().x(), e->position().y());
    // Computed afresh from the full rectangle on each move, so effects drop out again when the
    // marquee shrinks.
    d->selection->setMarqueeSelection(effectsIn(*this, d->show, d->marquee->rect()));
    d->checkAutoScroll(e->position().toPoint(), size());
    update();
}

void TimelineWidget::on_sm_stopMarquee(QMouseEvent*)
{
    d->stopAutoScroll();
    // The rectangle has to be read before the marquee is stopped. The final choice is then handed
    // over once marqueeing is off, as a real selection instead of a preview.
    const QList<Effect*> picked = effectsIn(*this, d->show, d->marquee->rect());
    d->marquee->stop();
    d->selection->setMarqueeing(false, false);
    d->selection->setSelectionMarquee(picked);
    update();
}

void TimelineWidget::on_sm_marqueeAutoScroll(int horizontalDelta, int verticalDelta)
{
    // Only the start corner moves with the content, while the other stays at the pointer.
    // Scrolling down by 10 pixels lifts the start by 10, so the marquee stretches over the rows
    // that came into view.
    d->marquee->incrementStartPos(-horizontalDelta, -verticalDelta);
    d->selection->setMarqueeSelection(effectsIn(*this, d->show, d->marquee->rect()));
    update();
}

void TimelineWidget::on_sm_deleteSelectedEffects()
{
    if (!d->show)
        return;
    if (!d->selection->deleteSelection())
        timelineWarning(this, tr("Selection Error"), tr("on_sm_deleteSelectedEffects: Failed to delete effects"));
}

void TimelineWidget::on_sm_setNextEffectEditable()
{
    d->selection->setNextEffectEditable();
    update();
}

void TimelineWidget::on_sm_paintActiveEffect()
{
    // The request goes to the show, not to update() on this canvas, because it is the effects that
    // need painting again.
    if (d->show)
        d->show->requestEffectPainting();
}

namespace {
// Shows the frame n frames away on the map; the view does not follow.
void stepShow(Show* show, EffectSelection* selection, qint64 n)
{
    if (!show)
        return;
    selection->removeAllEffects(TimelineWidget::tr("Deselect All Effects"));
    // Simulating is switched on just for this one frame if it was off, and the earlier state is
    // put back afterwards. A show that was simulating already simply carries on from the new
    // playhead.
    const bool wasSimulating = show->simulating();
    if (!wasSimulating)
        show->setSimulating(true);
    show->setPlayheadLocation(show->playheadLocation() + n, -1);
    show->simulateShowAtPlayhead();
    if (!wasSimulating)
        show->setSimulating(false);
}
} // namespace

void TimelineWidget::on_sm_stepShowForward(int nSteps) { stepShow(d->show, d->selection, nSteps); }
// Widened to 64 bits before the sign is changed, since negating the smallest int would overflow.
void TimelineWidget::on_sm_stepShowBackward(int nSteps) { stepShow(d->show, d->selection, -qint64(nSteps)); }
