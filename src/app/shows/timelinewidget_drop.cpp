// Effect types dragged in from the effect library, and the autoscroll of
// every drag on the canvas.
#include "shows/timelinewidget_p.h"

#include "effects/effect.h"
#include "effects/effectfactory.h"
#include "effects/effecttype.h"
#include "map/dragpos.h"
#include "selection/effectselection.h"
#include "selection/selectionmanager.h"
#include "shows/show.h"
#include "shows/timelineeventsm.h"
#include "shows/timelinelocation.h"
#include "shows/timelinescrollevent.h"
#include "undo/addeffectcommand.h"
#include "undo/undomanager.h"

#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {
// Every new effect dropped on the timeline starts this long.
const qint64 kDropDuration = 200;
} // namespace

bool TimelineWidget::effectTypeFromMimeData(const QMimeData* data, int& type)
{
    // Any program can offer data under this format: only one 32-bit id that
    // names a row of the type table is taken.
    if (!data || !data->hasFormat(EffectType::MimeType))
        return false;
    const QByteArray bytes = data->data(EffectType::MimeType);
    if (bytes.size() != int(sizeof(qint32)))
        return false;
    QDataStream stream(bytes);
    qint32 id = -1;
    stream >> id;
    if (stream.status() != QDataStream::Ok)
        return false;
    for (int i = 0; i < EffectFactory::numEffectTypes(); ++i) {
        if (EffectFactory::effectTypeRow(i).id == id) {
            type = id;
            return true;
        }
    }
    return false;
}

void TimelineWidget::Impl::clearDropPreview()
{
    if (!show || !show->dropEffect())
        return;
    selection->setDragging(false);
    tracker->stop();
    selection->restoreContext();
    show->deleteDropEffect();
}

void TimelineWidget::dragEnterEvent(QDragEnterEvent* event)
{
    int type = -1;
    if (!d->show || !effectTypeFromMimeData(event->mimeData(), type)) {
        event->ignore();
        return;
    }
    // A drag that left without a leave event.
    d->clearDropPreview();
    const int lastRow = d->show->canvasHeightInRows() - 1;
    if (lastRow < 0) {
        event->ignore();
        return;
    }
    const QPointF pos = event->position();
    const qint64 frame = std::max<qint64>(0, convertPointToFrame(pos.x()));
    int row = std::max(0, convertPointToRow(pos.y()));
    // Below the rows the preview waits on the last row, and the tracker only
    // starts once the pointer comes up onto a row.
    const bool belowRows = row > lastRow;
    if (belowRows)
        row = lastRow;
    Effect* preview = d->show->addDropEffect(type, frame, kDropDuration, row);
    if (!preview) {
        event->ignore();
        return;
    }
    d->selection->saveContext();
    d->selection->addTemporaryEffect(preview);
    d->snappingOff = false;
    if (!belowRows) {
        d->tracker->start(pos.x(), pos.y());
        d->selection->setDragging(true);
        // Judged at once: a drop without a move lands where it entered.
        d->selection->setDraggingDelta(0, 0, false, true, d->pixelsPerSecond());
    }
    d->lastPos = pos.toPoint();
    update();
    event->acceptProposedAction();
}

void TimelineWidget::dragMoveEvent(QDragMoveEvent* event)
{
    int type = -1;
    Effect* preview = d->show ? d->show->dropEffect() : nullptr;
    if (!preview || !effectTypeFromMimeData(event->mimeData(), type)) {
        event->ignore();
        return;
    }
    const QPointF pos = event->position();
    d->lastPos = pos.toPoint();
    const int row = convertPointToRow(pos.y());
    if (row >= d->show->canvasHeightInRows()) {
        event->ignore();
        return;
    }
    if (!d->tracker->dragging()) {
        d->tracker->start(pos.x(), pos.y());
        d->selection->setDragging(true);
    }
    d->tracker->setPos(pos.x(), pos.y());
    preview->setEditable(true);
    qint64 frames = 0;
    int rows = 0;
    computeDragDelta(frames, rows);
    // snappingOff stays false: a library drag always snaps, Alt or not.
    d->selection->setDraggingDelta(frames, rows, d->snappingOff, true, d->pixelsPerSecond());
    d->checkAutoScroll(d->lastPos, size());
    update();
    event->acceptProposedAction();
}

void TimelineWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    d->stopAutoScroll();
    if (!d->show || !d->show->dropEffect()) {
        event->ignore();
        return;
    }
    d->clearDropPreview();
    update();
    event->accept();
}

void TimelineWidget::dropEvent(QDropEvent* event)
{
    d->stopAutoScroll();
    takeFocus();
    int type = -1;
    if (!d->show || !effectTypeFromMimeData(event->mimeData(), type)) {
        event->ignore();
        return;
    }
    Show* show = d->show;
    const QPointF pos = event->position();
    // Refused below the rows, as the moves there were.
    bool valid = convertPointToRow(pos.y()) < show->canvasHeightInRows() && d->selection->lastDragLocationValid();
    if (!d->selection->lastDragLocationValid())
        show->checkOverlappingEffects(true);
    qint64 frame = std::max<qint64>(0, convertPointToFrame(pos.x()));
    int row = convertPointToRow(pos.y());
    if (Effect* preview = show->dropEffect()) {
        // Where the preview stood, snapped and clamped.
        frame = preview->startFrame();
        row = preview->row();
    } else {
        valid = false;
    }
    AddEffectCommand* command = nullptr;
    bool executed = false;
    {
        // The palette the preview made for its colours is the new effect's:
        // it goes with the add's step, and a drop that adds nothing takes it
        // back.
        UndoManager::Edit edit;
        if (Command* made = show->takeDropPalette())
            UndoManager::Instance()->keepForStep(made);
        d->clearDropPreview();
        if (valid) {
            command = new AddEffectCommand(show->uid(), type, frame, row, kDropDuration, this);
            executed = command->execute();
        }
    }
    if (!valid) {
        event->ignore();
        update();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!executed) {
        timelineWarning(this, tr("Add Effect Error"), tr("Failed to add effect to show\n%1").arg(command->getLastError()));
        delete command;
        return;
    }
    // The command already made the new effect the only selected one, as one
    // step with the add; select it here only when that did not happen.
    Effect* added = command->addedEffect();
    const QList<Effect*> selected = d->selection->selection();
    if (added && !(selected.size() == 1 && selected.first() == added)
        && !d->selection->removeAllAndAddEffect(added, tr("Select Effect"))) {
        timelineWarning(this, tr("Selection Error"), tr("dropEvent: Failed to remove all and select new effect"));
    }
    update();
}

// ---------------------------------------------------------------- autoscroll

void TimelineWidget::doAutoScroll()
{
    QScrollBar* vertical = d->location ? d->location->verticalScrollBar() : nullptr;
    QScrollBar* horizontal = d->location ? d->location->horizontalScrollBar() : nullptr;
    if (!vertical || !horizontal) {
        d->stopAutoScroll();
        return;
    }
    if (d->autoScrollStep < std::max(vertical->pageStep(), horizontal->pageStep()))
        ++d->autoScrollStep;
    const int step = d->autoScrollStep;
    // The last position the canvas saw, not the cursor's: the two differ
    // when events are replayed, and in tests.
    const QPoint pos = d->lastPos;
    const int oldVertical = vertical->value();
    const int oldHorizontal = horizontal->value();
    if (pos.y() < 0)
        vertical->setValue(oldVertical - step);
    else if (pos.y() > height() - 1)
        vertical->setValue(oldVertical + step);
    if (pos.x() <= 15)
        horizontal->setValue(oldHorizontal - step);
    else if ((width() - 1) - pos.x() <= 15)
        horizontal->setValue(oldHorizontal + step);
    const int dv = vertical->value() - oldVertical;
    const int dh = horizontal->value() - oldHorizontal;
    if (dv == 0 && dh == 0) {
        d->stopAutoScroll();
        return;
    }
    TimelineScrollEvent tick(dh, dv, nullptr);
    d->sm->event(tick);
}
