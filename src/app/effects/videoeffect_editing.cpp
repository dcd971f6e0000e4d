// The video effect's editing on the map: its rectangle's ghost and box,
// dragging it by its handle, resizing it through the map's resize overlay
// and choosing another movie by a double-click.
#include "effects/videoeffect.h"

#include "effects/videoeffect_p.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "shell/preferences.h"
#include "shell/widgetutils.h"
#include "undo/seteffectpropertycommand.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The rectangle is the editor's only one.
constexpr int kVideo = 0;
} // namespace

// The cached picture is brought up to date before the displayed width and height are read, so the
// two lines must keep this order.
MapRectangleEditor::Box VideoEffect::Impl::box()
{
    updateCachedImage();
    return {startX, startY, displayedWidth, displayedHeight};
}

// ---------------------------------------------------------------- mouse

bool VideoEffect::handleMousePress(QMouseEvent* event)
{
    // Without a group the map editing is skipped. A false from the Impl handler means the event
    // was not used, and it then goes on to the base class, as in the three handlers below.
    if (group() && d->handleMousePress(event))
        return true;
    return Effect::handleMousePress(event);
}

bool VideoEffect::handleMouseMove(QMouseEvent* event)
{
    if (group() && d->handleMouseMove(event))
        return true;
    return Effect::handleMouseMove(event);
}

bool VideoEffect::handleMouseRelease(QMouseEvent* event)
{
    if (group() && d->handleMouseRelease(event))
        return true;
    return Effect::handleMouseRelease(event);
}

bool VideoEffect::handleMouseDoubleClick(QMouseEvent* event)
{
    if (group() && d->handleMouseDoubleClick(event))
        return true;
    return Effect::handleMouseDoubleClick(event);
}

bool VideoEffect::Impl::handleMousePress(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Only the move handle starts a drag; a press anywhere else is left to the base class.
    if (!editor.overMoveHandle(box(), p))
        return false;
    // The editor keeps the starting position, which the release gets back through endDrag.
    editor.startDrag(kVideo, startX, startY, p);
    return true;
}

// The tests run from the strongest claim to the weakest: a running drag, then the move handle,
// then the border band. A drag must come first, or a fast pointer that leaves the handle would
// lose the rectangle.
bool VideoEffect::Impl::handleMouseMove(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (editor.dragging() >= 0) {
        // The rectangle follows the pointer live; the release makes it one
        // undo step.
        editor.dragStep(p, startX, startY);
        // The step wrote the fields directly and not through the setters, so the signal has to be
        // sent here.
        emit q.propertiesChanged();
        return true;
    }
    const MapRectangleEditor::Box b = box();
    if (editor.overMoveHandle(b, p)) {
        editor.hideOverlay();
        editor.showMoveCursor();
        return true;
    }
    if (editor.overBorderBand(b, event->position())) {
        // The overlay is put up once; further moves along the border keep the one that is there.
        if (editor.overlayFor() < 0)
            editor.showOverlay(kVideo, b, &q, &VideoEffect::handleVideoStartResize, &VideoEffect::handleVideoResize,
                               &VideoEffect::handleVideoStopResize);
        return true;
    }
    // Away from the handle and the border, both the overlay and the cursor are put back, and the
    // move stays free for the base class.
    editor.hideOverlay();
    editor.restoreCursor();
    return false;
}

bool VideoEffect::Impl::handleMouseRelease(QMouseEvent*)
{
    if (editor.dragging() < 0)
        return false;
    int pressX = 0;
    int pressY = 0;
    editor.endDrag(pressX, pressY);
    // The end position is copied before the setters below overwrite it. A drag from 10, 20 to 35,
    // 20 first sets 10, 20 again and then runs a step to 35, 20, so its undo leads to 10, 20.
    const int x = startX;
    const int y = startY;
    if (x == pressX && y == pressY)
        return true; // a press and release without motion moves nothing
    // Back to where the drag began, so that the step's undo returns there.
    q.setStartX(pressX);
    q.setStartY(pressY);
    MapRectangleEditor::runStep(q, VideoEffect::tr("Change Video Position"),
                                {{"startX", double(x)}, {"startY", double(y)}});
    return true;
}

bool VideoEffect::Impl::handleMouseDoubleClick(QMouseEvent* event)
{
    if (!editor.overRect(box(), event->position()))
        return false;
    Preferences* preferences = Preferences::Instance();
    const QString file =
        Prompts::instance()->getOpenFileName(QApplication::activeWindow(), VideoEffect::tr("Choose Video File"),
                                             preferences->lastAccessedDirectoryPath(),
                                             WidgetUtils::supportedVideoFileTypes());
    // A cancelled dialog returns an empty string; the movie stays and the event passes on.
    if (file.isEmpty())
        return false;
    preferences->setLastAccessedDirectoryPath(file);
    MapRectangleEditor::runStep(q, VideoEffect::tr("Change Video File"), "videoPath", file);
    return true;
}

void VideoEffect::handleVideoPathChanged(const QString& oldPath, const QString& newPath)
{
    // An empty path stays empty; a relative one is made absolute against the current directory.
    const QString path = newPath.isEmpty() ? QString() : QFileInfo(newPath).absoluteFilePath();
    // The old path goes back in before the command is built and executed, so the change to the new
    // one happens inside the command.
    setVideoPath(oldPath);
    auto* command = new SetEffectPropertyCommand(this, path, QStringLiteral("videoPath"), this);
    // A command that did not execute is deleted here; one that did must stay alive for the undo.
    if (!command->execute())
        delete command;
}

// ---------------------------------------------------------------- resizing

void VideoEffect::handleVideoStartResize(const QRectF& rect)
{
    // The overlay's rectangle and the effect's own values are kept apart. A width or height of -1,
    // which stands for the movie's own size, can thus be restored as -1 and not as a measured
    // number.
    d->resizeStartRect = rect;
    d->savedRect[0] = d->startX;
    d->savedRect[1] = d->startY;
    d->savedRect[2] = d->startWidth;
    d->savedRect[3] = d->startHeight;
}

void VideoEffect::handleVideoResize(const QRectF& rect)
{
    QRectF r;
    if (!d->editor.toGroupUnits(rect, r))
        return;
    // These are live changes without an undo step; the stop handler takes them back and makes the
    // step.
    setStartX(MapRectangleEditor::toInt(r.x()));
    setStartY(MapRectangleEditor::toInt(r.y()));
    setStartWidth(MapRectangleEditor::toInt(r.width()));
    setStartHeight(MapRectangleEditor::toInt(r.height()));
}

void VideoEffect::handleVideoStopResize(const QRectF& rect)
{
    if (!group())
        return;
    // The rectangle from before the gesture: the step's undo returns there,
    // and a resize down to nothing ends on it.
    d->startX = d->savedRect[0];
    d->startY = d->savedRect[1];
    d->startWidth = d->savedRect[2];
    d->startHeight = d->savedRect[3];
    emit propertiesChanged();
    // The comparison uses the overlay's own rectangles, before any conversion, so rounding to
    // group units cannot turn an unmoved release into a change.
    if (rect == d->resizeStartRect)
        return; // released where it was pressed: no step
    QRectF r;
    if (!d->editor.toGroupUnits(rect, r))
        return;
    // All four values go into one step, so a single undo restores position and size together.
    MapRectangleEditor::runStep(*this, tr("Set Video Dimensions"),
                                {{"startX", r.x()}, {"startY", r.y()}, {"startWidth", r.width()},
                                 {"startHeight", r.height()}});
}

// ---------------------------------------------------------------- edit decoration

void VideoEffect::paintEditDecoration_impl(QPainter& painter, const QRectF&) { d->paintEditDecoration(painter); }

void VideoEffect::Impl::paintEditDecoration(QPainter& painter)
{
    // box() runs updateCachedImage, so this call comes before the frame is looked at.
    const QRect r = editor.decorationRect(box());
    painter.save();
    if (!frame.isNull()) {
        // The inner save and restore keep the ghost's 20 % opacity from reaching the box drawn
        // afterwards.
        painter.save();
        painter.setOpacity(0.2);
        painter.drawImage(r, frame);
        painter.restore();
    }
    // While the resize overlay is up, the green box is left out.
    if (editor.overlayFor() < 0)
        editor.drawBox(painter, r, QColor(0, 255, 0));
    painter.restore();
}
