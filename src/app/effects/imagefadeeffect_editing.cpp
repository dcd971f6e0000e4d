// The image fade effect's editing on the map: the ghosts and boxes of its two
// rectangles, dragging them by their handles, resizing them through the map's
// resize overlay, and choosing or clearing their images.
#include "effects/imagefadeeffect.h"

#include "effects/imagefadeeffect_p.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "map/resizeobjectwidget.h"
#include "shell/preferences.h"
#include "shell/widgetutils.h"
#include "undo/macrocommand.h"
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
const char* propertyOf(bool start, const char* startName, const char* endName)
{
    return start ? startName : endName;
}
} // namespace

Group* ImageFadeEffect::Impl::group() const { return q.group(); }
IPanAndScale* ImageFadeEffect::Impl::map() const { return q.panAndScale(); }

// ---------------------------------------------------------------- hit tests

QRectF ImageFadeEffect::Impl::screenRect(Which which, const FrameSizes& sizes) const
{
    const Group* g = group();
    const Frame& f = frames[which];
    const QPointF corner = map()->toApparentCoords(QPointF(g->x() + f.x, g->y() + f.y));
    return which == Start ? QRectF(corner, QSizeF(sizes.startW, sizes.startH))
                          : QRectF(corner, QSizeF(sizes.endW, sizes.endH));
}

bool ImageFadeEffect::Impl::overImage(Which which, const QPointF& point) const
{
    return screenRect(which, frameSizes(true)).contains(point);
}

bool ImageFadeEffect::Impl::overChangePos(Which which, const QPoint& point) const
{
    const Group* g = group();
    const Frame& f = frames[which];
    const FrameSizes s = frameSizes(true);
    const int w = which == Start ? s.startW : s.endW;
    const int h = which == Start ? s.startH : s.endH;
    const double cx = map()->toApparentX(g->x() + f.x) + w / 2;
    const double cy = map()->toApparentY(g->y() + f.y) + h / 2;
    const int l = truncToInt(map()->scale(double(std::min({w, h, 60}))));
    return QRect(truncToInt(cx - l / 2), truncToInt(cy - l / 2), l, l).contains(point);
}

bool ImageFadeEffect::Impl::overResizeImage(Which which, const QPointF& point) const
{
    const FrameSizes s = frameSizes(true);
    if (!screenRect(which, s).contains(point))
        return false;
    const Group* g = group();
    const Frame& f = frames[which];
    const int w = which == Start ? s.startW : s.endW;
    const int h = which == Start ? s.startH : s.endH;
    const QRectF inner(map()->toApparentCoords(QPointF(g->x() + 13 + f.x, g->y() + 13 + f.y)),
                       QSizeF(truncToInt(w - 26), truncToInt(h - 26)));
    return !inner.contains(point);
}

// ---------------------------------------------------------------- mouse

bool ImageFadeEffect::handleMousePress(QMouseEvent* event)
{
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
    const QPoint p = event->position().toPoint();
    Which which;
    if (event->modifiers() & Qt::AltModifier) {
        // Alt reaches the end rectangle where the start rectangle lies over it.
        if (!overChangePos(End, p))
            return false;
        endPreferred = true;
        which = End;
    } else {
        endPreferred = false;
        if (overChangePos(Start, p))
            which = Start;
        else if (overChangePos(End, p))
            which = End;
        else
            return false;
    }
    dragging[which] = true;
    pressX = frames[which].x;
    pressY = frames[which].y;
    lastMouse = p;
    return true;
}

bool ImageFadeEffect::Impl::handleMouseMove(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    for (Which which : {Start, End}) {
        if (!dragging[which])
            continue;
        // The stored values follow the pointer live, the fraction of a map
        // unit dropped at every step; the release makes it one undo step.
        Frame& f = frames[which];
        f.x = truncToInt(f.x + map()->scaleInverse(p.x() - lastMouse.x()));
        f.y = truncToInt(f.y + map()->scaleInverse(p.y() - lastMouse.y()));
        lastMouse = p;
        emit q.propertiesChanged();
        return true;
    }

    if (overChangePos(Start, p) || overChangePos(End, p)) {
        endFrameResize();
        if (QWidget* window = QApplication::activeWindow()) {
            window->setCursor(Qt::SizeAllCursor);
            cursorSet = true;
        }
        return true;
    }
    const QPointF pf = event->position();
    const bool inStart = overResizeImage(Start, pf);
    const bool inEnd = overResizeImage(End, pf);
    if (!inStart && !inEnd) {
        endFrameResize();
        if (cursorSet) {
            cursorSet = false;
            if (QWidget* window = QApplication::activeWindow())
                window->unsetCursor();
        }
        return false;
    }
    if (event->modifiers() & Qt::AltModifier) {
        endPreferred = true;
        showImageResize(inEnd ? End : Start);
    } else {
        endPreferred = false;
        showImageResize(inStart ? Start : End);
    }
    return false;
}

bool ImageFadeEffect::Impl::handleMouseRelease(QMouseEvent*)
{
    for (Which which : {Start, End}) {
        if (!dragging[which])
            continue;
        dragging[which] = false;
        Frame& f = frames[which];
        const int x = f.x;
        const int y = f.y;
        // Back to where the drag began, so that the step's undo returns there.
        if (which == Start) {
            q.setStartX(pressX);
            q.setStartY(pressY);
        } else {
            q.setEndX(pressX);
            q.setEndY(pressY);
        }
        auto* macro = new MacroCommand(&q, true);
        macro->addCommand(new SetEffectPropertyCommand(&q, double(x), propertyOf(which == Start, "startX", "endX"), &q));
        macro->addCommand(new SetEffectPropertyCommand(&q, double(y), propertyOf(which == Start, "startY", "endY"), &q));
        macro->setDescription(which == Start ? ImageFadeEffect::tr("Change Start Image Pos")
                                             : ImageFadeEffect::tr("Change End Image Pos"));
        if (!macro->execute())
            delete macro;
        return true;
    }
    return false;
}

bool ImageFadeEffect::Impl::handleMouseDoubleClick(QMouseEvent* event)
{
    // Where the rectangles overlap the start rectangle wins, Alt or not.
    const QPointF p = event->position();
    if (overImage(Start, p))
        return chooseImage(Start);
    if (overImage(End, p))
        return chooseImage(End);
    return false;
}

bool ImageFadeEffect::handleContextMenu(QContextMenuEvent* event)
{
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
    IPanAndScale* m = map();
    const FrameSizes s = frameSizes(true);
    painter.save();
    painter.save();
    painter.setOpacity(0.2);
    auto ghost = [&](Which which) {
        const QImage& picture = pictures[which];
        if (picture.isNull())
            return;
        const Frame& f = frames[which];
        const QRect target(truncToInt(m->scale(double(f.x))), truncToInt(m->scale(double(f.y))),
                           which == Start ? s.startW : s.endW, which == Start ? s.startH : s.endH);
        painter.drawImage(target, picture);
    };
    // The ghosts lie the other way round from the boxes and the map picture:
    // with Alt the start picture is the upper one.
    const Which upperGhost = endPreferred ? Start : End;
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
    if (resizing[which])
        return;
    IPanAndScale* m = map();
    const Frame& f = frames[which];
    const QRect r(truncToInt(m->scale(double(f.x))), truncToInt(m->scale(double(f.y))),
                  which == Start ? s.startW : s.endW, which == Start ? s.startH : s.endH);
    const QColor color = which == Start ? QColor(0, 255, 0) : QColor(255, 0, 0);
    QPen pen = boxPen;
    pen.setColor(color);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    const int cx = (r.left() + r.right()) / 2;
    const int cy = (r.top() + r.bottom()) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    painter.drawEllipse(QRect(QPoint(cx - 6, cy - 6), QPoint(cx + 5, cy + 5)));
}

// ---------------------------------------------------------------- resizing

void ImageFadeEffect::Impl::endFrameResize()
{
    if (!resizing[Start] && !resizing[End])
        return;
    if (resizeWidget) {
        resizeWidget->disconnect();
        resizeWidget->hide();
    }
    resizing[Start] = resizing[End] = false;
}

void ImageFadeEffect::Impl::showImageResize(Which which)
{
    if (!resizeWidget)
        return;
    resizeWidget->disconnect();
    const Group* g = group();
    const Frame& f = frames[which];
    const FrameSizes s = frameSizes(true);
    showResizeWidget(map()->toApparentX(g->x() + f.x), map()->toApparentY(g->y() + f.y),
                     which == Start ? s.startW : s.endW, which == Start ? s.startH : s.endH);
    resizing[which] = true;
    if (which == Start) {
        connect(resizeWidget, &ResizeObjectWidget::startResize, &q, &ImageFadeEffect::handleStartImageStartResize);
        connect(resizeWidget, &ResizeObjectWidget::resize, &q, &ImageFadeEffect::handleStartImageResize);
        connect(resizeWidget, &ResizeObjectWidget::stopResize, &q, &ImageFadeEffect::handleStartImageStopResize);
    } else {
        connect(resizeWidget, &ResizeObjectWidget::startResize, &q, &ImageFadeEffect::handleEndImageStartResize);
        connect(resizeWidget, &ResizeObjectWidget::resize, &q, &ImageFadeEffect::handleEndImageResize);
        connect(resizeWidget, &ResizeObjectWidget::stopResize, &q, &ImageFadeEffect::handleEndImageStopResize);
    }
}

void ImageFadeEffect::Impl::showResizeWidget(double x, double y, double width, double height)
{
    if (q.idle())
        return;
    resizeWidget->move(truncToInt(x), truncToInt(y));
    resizeWidget->setFixedSize(std::max(0, truncToInt(width)), std::max(0, truncToInt(height)));
    resizeWidget->setRectF(QRectF(x, y, width, height));
    resizeWidget->show();
}

void ImageFadeEffect::Impl::startResize(Which which) { savedFrames[which] = frames[which]; }

void ImageFadeEffect::Impl::resize(Which which, const QRectF& rect)
{
    const QRectF r = map()->toActualCoords(rect);
    if (!(r.width() > 0 && r.height() > 0))
        return;
    const Group* g = group();
    const int x = truncToInt(r.x() - g->x());
    const int y = truncToInt(r.y() - g->y());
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
    const QRectF r = map()->toActualCoords(rect);
    // A resize down to nothing keeps the live values and records no step.
    if (!(r.width() > 0 && r.height() > 0))
        return;
    const Group* g = group();
    // The values from before the gesture, so that the step's undo returns there.
    const QString image = frames[which].image;
    frames[which] = savedFrames[which];
    frames[which].image = image;
    auto* macro = new MacroCommand(&q, true);
    auto set = [&](const char* start, const char* end, double value) {
        macro->addCommand(new SetEffectPropertyCommand(&q, value, propertyOf(which == Start, start, end), &q));
    };
    set("startX", "endX", r.x() - g->x());
    set("startY", "endY", r.y() - g->y());
    set("startWidth", "endWidth", r.width());
    set("startHeight", "endHeight", r.height());
    macro->setDescription(which == Start ? ImageFadeEffect::tr("Set Start Image Dimensions")
                                         : ImageFadeEffect::tr("Set End Image Dimensions"));
    if (!macro->execute())
        delete macro;
}

void ImageFadeEffect::handleStartImageStartResize(const QRectF&) { d->startResize(Impl::Start); }
void ImageFadeEffect::handleStartImageResize(const QRectF& rect) { d->resize(Impl::Start, rect); }
void ImageFadeEffect::handleStartImageStopResize(const QRectF& rect) { d->stopResize(Impl::Start, rect); }
void ImageFadeEffect::handleEndImageStartResize(const QRectF&) { d->startResize(Impl::End); }
void ImageFadeEffect::handleEndImageResize(const QRectF& rect) { d->resize(Impl::End, rect); }
void ImageFadeEffect::handleEndImageStopResize(const QRectF& rect) { d->stopResize(Impl::End, rect); }

// ---------------------------------------------------------------- images

void ImageFadeEffect::Impl::runImageCommand(Which which, const QString& path)
{
    auto* command = new SetEffectPropertyCommand(&q, path, propertyOf(which == Start, "startImage", "endImage"), &q);
    // Pushed by hand, so that the undo menu reads the text of the gesture.
    command->setAddToUndoManager(false);
    if (!command->execute()) {
        delete command;
        return;
    }
    command->setDescription(which == Start ? ImageFadeEffect::tr("Change Start Image")
                                           : ImageFadeEffect::tr("Change End Image"));
    command->setAddToUndoManager(true);
    command->addToUndoManager();
}

bool ImageFadeEffect::Impl::chooseImage(Which which)
{
    Preferences* preferences = Preferences::Instance();
    const QString file = Prompts::instance()->getOpenFileName(
        QApplication::activeWindow(),
        which == Start ? ImageFadeEffect::tr("Choose Start Image") : ImageFadeEffect::tr("Choose End Image"),
        preferences->lastAccessedDirectoryPath(), WidgetUtils::supportedImageFileTypes());
    if (file.isEmpty())
        return false;
    preferences->setLastAccessedDirectoryPath(file);
    runImageCommand(which, file);
    return true;
}

void ImageFadeEffect::Impl::clearImage(Which which)
{
    runImageCommand(which, QString());
    updatedImage();
}

void ImageFadeEffect::Impl::imageChanged(Which which, const QString& oldImage, const QString& newImage)
{
    frames[which].image = oldImage;
    updatedImage();
    emit q.propertiesChanged();
    auto* command = new SetEffectPropertyCommand(&q, newImage, propertyOf(which == Start, "startImage", "endImage"), &q);
    if (!command->execute())
        delete command;
}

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
