// The image fade effect's editing on the map: the ghosts and boxes of its two
// rectangles, dragging them by their handles, resizing them through the map's
// resize overlay, and choosing or clearing their images.
#include "effects/imagefadeeffect.h"

#include "effects/imagefadeeffect_p.h"
#include "map/ipanandscale.h"
#include "shell/preferences.h"
#include "shell/widgetutils.h"
#include "undo/seteffectpropertycommand.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Picks the property name for one of the two rectangles. The strings passed in must match the
// Q_PROPERTY names in the header, because the undo steps address the values by name.
const char* propertyOf(bool start, const char* startName, const char* endName)
{
    return start ? startName : endName;
}
} // namespace

Group* ImageFadeEffect::Impl::group() const { return q.group(); }
IPanAndScale* ImageFadeEffect::Impl::map() const { return q.panAndScale(); }

// ---------------------------------------------------------------- hit tests

MapRectangleEditor::Box ImageFadeEffect::Impl::box(Which which, const FrameSizes& sizes) const
{
    // The position comes from the stored frame but the size from the sizes passed in, so a caller
    // that needs both boxes can work them out once and use the same sizes for each.
    const Frame& f = frames[which];
    return which == Start ? MapRectangleEditor::Box{f.x, f.y, sizes.startW, sizes.startH}
                          : MapRectangleEditor::Box{f.x, f.y, sizes.endW, sizes.endH};
}

// ---------------------------------------------------------------- mouse

bool ImageFadeEffect::handleMousePress(QMouseEvent* event)
{
    // The rectangles are placed relative to the group, so without a group the map editing is
    // skipped and the event goes straight to the base class. The move, release and double-click
    // handlers follow the same pattern.
    if (group() && d->handleMousePress(event))
        return true;
    return Effect::handleMousePress(event);
}

bool ImageFadeEffect::handleMouseMove(QMouseEvent* event)
{
    if (group() && d->handleMouseMove(event))
        return true;
    return Effect::handleMouseMove(event);
}

bool ImageFadeEffect::handleMouseRelease(QMouseEvent* event)
{
    // Cleared before the group check, so the end rectangle's priority ends with the button's
    // release even when no drag was running. The drag itself does not need the flag: the editor
    // remembers which rectangle it moves.
    d->endPreferred = false;
    if (group() && d->handleMouseRelease(event))
        return true;
    return Effect::handleMouseRelease(event);
}

bool ImageFadeEffect::handleMouseDoubleClick(QMouseEvent* event)
{
    if (group() && d->handleMouseDoubleClick(event))
        return true;
    return Effect::handleMouseDoubleClick(event);
}

bool ImageFadeEffect::Impl::handleMousePress(QMouseEvent* event)
{
    // Looks for a move handle under the pointer and starts a drag on it. Without a hit it returns
    // false, and the base class gets the press.
    const QPoint p = event->position().toPoint();
    const MapRectangleEditor::Box start = box(Start);
    const MapRectangleEditor::Box end = box(End);
    Which which;
    if (event->modifiers() & Qt::AltModifier) {
        // Alt reaches the end rectangle where the start rectangle lies over it.
        if (!editor.overMoveHandle(end, p))
            return false;
        endPreferred = true;
        which = End;
    } else {
        // Without Alt the start rectangle is tested first, so it wins where both handles lie under
        // the pointer.
        endPreferred = false;
        if (editor.overMoveHandle(start, p))
            which = Start;
        else if (editor.overMoveHandle(end, p))
            which = End;
        else
            return false;
    }
    // The position at the press is handed over along with the pointer; endDrag gives it back on
    // release as the value undo has to return to.
    editor.startDrag(which, frames[which].x, frames[which].y, p);
    return true;
}

bool ImageFadeEffect::Impl::handleMouseMove(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A negative value means that no drag is running. Otherwise the value is the Which passed to
    // startDrag, which also serves as the index into frames.
    if (editor.dragging() >= 0) {
        // The stored values follow the pointer live; the release makes it
        // one undo step.
        Frame& f = frames[editor.dragging()];
        // The step works on the frame's fields directly and not through the property setters, so
        // the change has to be announced here.
        editor.dragStep(p, f.x, f.y);
        emit q.propertiesChanged();
        return true;
    }

    const MapRectangleEditor::Box start = box(Start);
    const MapRectangleEditor::Box end = box(End);
    // The handles are tested before the border bands, so on a small rectangle where the two
    // overlap, moving wins over resizing. The resize overlay is taken down first.
    if (editor.overMoveHandle(start, p) || editor.overMoveHandle(end, p)) {
        endFrameResize();
        editor.showMoveCursor();
        return true;
    }
    const QPointF pf = event->position();
    const bool inStart = editor.overBorderBand(start, pf);
    const bool inEnd = editor.overBorderBand(end, pf);
    // Away from both bands the overlay and the move cursor are withdrawn, and false lets the base
    // class handle the move.
    if (!inStart && !inEnd) {
        endFrameResize();
        editor.restoreCursor();
        return false;
    }
    // Where both bands lie under the pointer, Alt picks the end rectangle and no Alt picks the
    // start rectangle. Where only one does, that one gets the overlay either way. The flag follows
    // Alt alone, and with it the painting order.
    if (event->modifiers() & Qt::AltModifier) {
        endPreferred = true;
        showImageResize(inEnd ? End : Start);
    } else {
        endPreferred = false;
        showImageResize(inStart ? Start : End);
    }
    // Bringing up the overlay does not consume the move; the base class still sees it.
    return false;
}

bool ImageFadeEffect::Impl::handleMouseRelease(QMouseEvent*)
{
    if (editor.dragging() < 0)
        return false;
    int pressX = 0;
    int pressY = 0;
    // Ends the drag and fills in the position from the press. This comes before the check for
    // motion, so a plain click ends the drag as well.
    const Which which = Which(editor.endDrag(pressX, pressY));
    Frame& f = frames[which];
    const int x = f.x;
    const int y = f.y;
    if (x == pressX && y == pressY)
        return true; // a press and release without motion moves nothing
    // Back to where the drag began, so that the step's undo returns there.
    if (which == Start) {
        q.setStartX(pressX);
        q.setStartY(pressY);
    } else {
        q.setEndX(pressX);
        q.setEndY(pressY);
    }
    // Both coordinates go into one step. For a drag from (10, 20) to (15, 20) the frame already
    // holds 15; it is set back to 10, then the step sets 15, so undo gives 10 again.
    MapRectangleEditor::runStep(q,
                                which == Start ? ImageFadeEffect::tr("Change Start Image Pos")
                                               : ImageFadeEffect::tr("Change End Image Pos"),
                                {{propertyOf(which == Start, "startX", "endX"), double(x)},
                                 {propertyOf(which == Start, "startY", "endY"), double(y)}});
    return true;
}

bool ImageFadeEffect::Impl::handleMouseDoubleClick(QMouseEvent* event)
{
    // Where the rectangles overlap the start rectangle wins, Alt or not.
    const QPointF p = event->position();
    // The whole rectangle counts here, not just its handle or border. A cancelled file dialog
    // returns false, so the double-click then goes on to the base class, and the end rectangle is
    // not tried after a cancelled start image.
    if (editor.overRect(box(Start), p))
        return chooseImage(Start);
    if (editor.overRect(box(End), p))
        return chooseImage(End);
    return false;
}

bool ImageFadeEffect::handleContextMenu(QContextMenuEvent* event)
{
    // The menu lives on the stack, so its actions exist only until this function returns. The
    // event counts as handled even when nothing is chosen.
    QMenu menu;
    connect(menu.addAction(tr("Select Start Image")), &QAction::triggered, this, &ImageFadeEffect::selectStartImage);
    connect(menu.addAction(tr("Clear Start Image")), &QAction::triggered, this, &ImageFadeEffect::clearStartImage);
    connect(menu.addAction(tr("Select End Image")), &QAction::triggered, this, &ImageFadeEffect::selectEndImage);
    connect(menu.addAction(tr("Clear End Image")), &QAction::triggered, this, &ImageFadeEffect::clearEndImage);
    Prompts::instance()->execMenu(&menu, event->globalPos());
    return true;
}

// ---------------------------------------------------------------- edit decoration

void ImageFadeEffect::paintEditDecoration_impl(QPainter& painter, const QRectF&) { d->paintEditDecoration(painter); }

void ImageFadeEffect::Impl::paintEditDecoration(QPainter& painter)
{
    // One set of sizes serves the ghosts and the boxes, so each box frames its ghost exactly.
    const FrameSizes s = frameSizes(true);
    painter.save();
    // The inner save and restore confine the 0.2 opacity to the ghosts; the boxes are drawn at the
    // painter's original opacity.
    painter.save();
    painter.setOpacity(0.2);
    auto ghost = [&](Which which) {
        const QImage& picture = pictures[which];
        // A rectangle without a picture gets no ghost, but its box is still drawn so that it can
        // be found and edited.
        if (picture.isNull())
            return;
        painter.drawImage(editor.decorationRect(box(which, s)), picture);
    };
    // The ghosts lie the other way round from the boxes and the map picture:
    // with Alt the start picture is the upper one.
    const Which upperGhost = endPreferred ? Start : End;
    // The lower one is drawn first. With endPreferred set the order is end ghost, start ghost,
    // then start box, end box.
    ghost(upperGhost == Start ? End : Start);
    ghost(upperGhost);
    painter.restore();
    const Which upperBox = endPreferred ? End : Start;
    drawBoundingBox(painter, upperBox == Start ? End : Start, s);
    drawBoundingBox(painter, upperBox, s);
    painter.restore();
}

void ImageFadeEffect::Impl::drawBoundingBox(QPainter& painter, Which which, const FrameSizes& s)
{
    // The resize overlay already stands over this rectangle, so its box is left out.
    if (editor.overlayFor() == which)
        return;
    editor.drawBox(painter, editor.decorationRect(box(which, s)),
                   which == Start ? QColor(0, 255, 0) : QColor(255, 0, 0));
}

// ---------------------------------------------------------------- resizing

void ImageFadeEffect::Impl::endFrameResize() { editor.hideOverlay(); }

void ImageFadeEffect::Impl::showImageResize(Which which)
{
    // Each rectangle has its own three slots, so the overlay's signals reach the right frame
    // without having to say which one they mean.
    if (which == Start)
        editor.showOverlay(Start, box(Start), &q, &ImageFadeEffect::handleStartImageStartResize,
                           &ImageFadeEffect::handleStartImageResize, &ImageFadeEffect::handleStartImageStopResize);
    else
        editor.showOverlay(End, box(End), &q, &ImageFadeEffect::handleEndImageStartResize,
                           &ImageFadeEffect::handleEndImageResize, &ImageFadeEffect::handleEndImageStopResize);
}

void ImageFadeEffect::Impl::startResize(Which which, const QRectF& rect)
{
    // Keeps what stopResize needs: the frame from before the gesture, and the overlay's rectangle
    // in its own pixels. There is one resizeStartRect for both rectangles, so it belongs to the
    // latest gesture.
    savedFrames[which] = frames[which];
    resizeStartRect = rect;
}

void ImageFadeEffect::Impl::resize(Which which, const QRectF& rect)
{
    QRectF r;
    // When the overlay's rectangle cannot be turned into group units, the frame keeps its last
    // live values.
    if (!editor.toGroupUnits(rect, r))
        return;
    const int x = truncToInt(r.x());
    const int y = truncToInt(r.y());
    const int w = truncToInt(r.width());
    const int h = truncToInt(r.height());
    if (which == Start) {
        q.setStartX(x);
        q.setStartY(y);
        q.setStartWidth(w);
        q.setStartHeight(h);
    } else {
        q.setEndX(x);
        q.setEndY(y);
        q.setEndWidth(w);
        q.setEndHeight(h);
    }
}

void ImageFadeEffect::Impl::stopResize(Which which, const QRectF& rect)
{
    // A resize down to nothing keeps the live values and records no step.
    QRectF r;
    if (!editor.toGroupUnits(rect, r))
        return;
    // The values from before the gesture, so that the step's undo returns there.
    const QString image = frames[which].image;
    // Restored for an unmoved release too, which discards any change the conversion to whole units
    // made on the way. The image is carried over from the current frame, so a resize never brings
    // back an older one.
    frames[which] = savedFrames[which];
    frames[which].image = image;
    // Compared in the overlay's pixels, as both rectangles were reported, so no rounding from the
    // conversion can pass for a change.
    if (rect == resizeStartRect)
        return; // released where it was pressed: no step
    const bool start = which == Start;
    // The four values form one undo step. They are passed as converted, without the truncation
    // used for the live values.
    MapRectangleEditor::runStep(q,
                                start ? ImageFadeEffect::tr("Set Start Image Dimensions")
                                      : ImageFadeEffect::tr("Set End Image Dimensions"),
                                {{propertyOf(start, "startX", "endX"), r.x()},
                                 {propertyOf(start, "startY", "endY"), r.y()},
                                 {propertyOf(start, "startWidth", "endWidth"), r.width()},
                                 {propertyOf(start, "startHeight", "endHeight"), r.height()}});
}

// The start slot has to run before the stop slot of the same rectangle, because stopResize puts
// back the frame that startResize saved.
void ImageFadeEffect::handleStartImageStartResize(const QRectF& rect) { d->startResize(Impl::Start, rect); }
void ImageFadeEffect::handleStartImageResize(const QRectF& rect) { d->resize(Impl::Start, rect); }
void ImageFadeEffect::handleStartImageStopResize(const QRectF& rect) { d->stopResize(Impl::Start, rect); }
void ImageFadeEffect::handleEndImageStartResize(const QRectF& rect) { d->startResize(Impl::End, rect); }
void ImageFadeEffect::handleEndImageResize(const QRectF& rect) { d->resize(Impl::End, rect); }
void ImageFadeEffect::handleEndImageStopResize(const QRectF& rect) { d->stopResize(Impl::End, rect); }

// ---------------------------------------------------------------- images

void ImageFadeEffect::Impl::runImageCommand(Which which, const QString& path)
{
    // The current path is still in the frame at this point, so unlike a drag or a resize nothing
    // has to be put back before the step.
    MapRectangleEditor::runStep(q,
                                which == Start ? ImageFadeEffect::tr("Change Start Image")
                                               : ImageFadeEffect::tr("Change End Image"),
                                propertyOf(which == Start, "startImage", "endImage"), path);
}

bool ImageFadeEffect::Impl::chooseImage(Which which)
{
    Preferences* preferences = Preferences::Instance();
    const QString file = Prompts::instance()->getOpenFileName(
        QApplication::activeWindow(),
        which == Start ? ImageFadeEffect::tr("Choose Start Image") : ImageFadeEffect::tr("Choose End Image"),
        preferences->lastAccessedDirectoryPath(), WidgetUtils::supportedImageFileTypes());
    // Cancelling leaves both the image and the remembered directory as they were.
    if (file.isEmpty())
        return false;
    preferences->setLastAccessedDirectoryPath(file);
    runImageCommand(which, file);
    return true;
}

void ImageFadeEffect::Impl::clearImage(Which which)
{
    // Clearing is the same undoable change as choosing an image, with an empty path.
    runImageCommand(which, QString());
    updatedImage();
}

void ImageFadeEffect::Impl::imageChanged(Which which, const QString& oldImage, const QString& newImage)
{
    // Puts the old path back first, since the caller may already have changed it; the command then
    // starts from oldImage and undo returns there. The pictures are refreshed to match before the
    // command runs.
    frames[which].image = oldImage;
    updatedImage();
    emit q.propertiesChanged();
    auto* command = new SetEffectPropertyCommand(&q, newImage, propertyOf(which == Start, "startImage", "endImage"), &q);
    // A command that did not execute is still owned here and has to be deleted.
    if (!command->execute())
        delete command;
}

// The result is dropped: from the menu, a cancelled dialog needs no further handling.
void ImageFadeEffect::selectStartImage() { d->chooseImage(Impl::Start); }
void ImageFadeEffect::selectEndImage() { d->chooseImage(Impl::End); }
void ImageFadeEffect::clearStartImage() { d->clearImage(Impl::Start); }
void ImageFadeEffect::clearEndImage() { d->clearImage(Impl::End); }

void ImageFadeEffect::handleStartImageChanged(const QString& oldImage, const QString& newImage)
{
    d->imageChanged(Impl::Start, oldImage, newImage);
}

void ImageFadeEffect::handleEndImageChanged(const QString& oldImage, const QString& newImage)
{
    d->imageChanged(Impl::End, oldImage, newImage);
}
