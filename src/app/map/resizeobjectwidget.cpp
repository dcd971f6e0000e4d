/*
 * Shows a dashed frame and turns drags on its edges and corners into a changed rectangle. Press,
 * move and release emit startResize, resize and stopResize, with the rectangle from setRectF plus
 * the sum of the drag steps since. The widget moves and resizes itself along with the drag in
 * whole pixels, while the sums keep the fractions. handleAt decides for both press and hover which
 * edge or corner is meant.
 */
#include "resizeobjectwidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const double kHandle = 13.0;

enum ResizeHandle { NoHandle = 0, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

Qt::CursorShape cursorFor(int handle)
{
    switch (handle) {
    case TopLeft:
    case BottomRight:
        return Qt::SizeFDiagCursor;
    case TopRight:
    case BottomLeft:
        return Qt::SizeBDiagCursor;
    case Top:
    case Bottom:
        return Qt::SizeVerCursor;
    default:
        return Qt::SizeHorCursor;
    }
}

// Edges included, as the hit test counts them.
bool inside(const QRectF& r, const QPointF& p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

} // namespace

// A press sets handle and dragging, and handle counts only while dragging is true. cursorSet and
// cursorHandle record the cursor now shown, so that hover moves change it only when needed.
struct ResizeObjectWidget::Impl
{
    int handle = NoHandle;
    double deltaX = 0, deltaY = 0, deltaWidth = 0, deltaHeight = 0;
    QRectF rect;
    QPointF lastPos;
    bool dragging = false;
    bool cursorSet = false;
    int cursorHandle = NoHandle;
    bool handleMode = false;

    // Dragging the left edge by -5 turns (10, 10, 100, 50) into (5, 10, 105, 50); the right edge
    // stays at 110.
    QRectF current() const
    {
        return QRectF(rect.x() + deltaX, rect.y() + deltaY, rect.width() + deltaWidth, rect.height() + deltaHeight);
    }
};

ResizeObjectWidget::ResizeObjectWidget(QWidget* parent, bool handleMode)
    : QWidget(parent), d(std::make_unique<Impl>())
{
    d->handleMode = handleMode;
    // Without tracking, moves arrive only while a button is down, and the cursor would not change
    // on hover.
    setMouseTracking(true);
}

ResizeObjectWidget::~ResizeObjectWidget() = default;

// Starts over from a new base. Until this is called again, a second drag adds to the first.
void ResizeObjectWidget::setRectF(const QRectF& rect)
{
    d->rect = rect;
    d->deltaX = d->deltaY = d->deltaWidth = d->deltaHeight = 0;
}

QSize ResizeObjectWidget::sizeHint() const
{
    return size();
}

// Handles are squares of 13 pixels set in from the border: at width 100 the right ones span 86 to
// 99 and the middle ones 43.5 to 56.5. In a small widget areas overlap and the first in the list
// wins. paintEvent repeats these formulas, so change both together.
int ResizeObjectWidget::handleAt(const QPointF& p) const
{
    const double w = width();
    const double h = height();
    const double midX = (w - 21) / 2 + 4;
    const double midY = (h - 21) / 2 + 4;
    const double xR = w - 14;
    const double yB = h - 14;
    auto square = [](double x, double y) { return QRectF(x, y, kHandle, kHandle); };
    struct Area
    {
        int handle;
        QRectF rect;
    };
    const Area handleAreas[] = {{TopLeft, square(1, 1)},        {Top, square(midX, 1)},
                                {TopRight, square(xR, 1)},      {Right, square(xR, midY)},
                                {BottomRight, square(xR, yB)},  {Bottom, square(midX, yB)},
                                {BottomLeft, square(1, yB)},    {Left, square(1, midY)}};
    // Corners first, so a corner wins over the edge bands it overlaps.
    const Area edgeAreas[] = {{TopLeft, square(1, 1)},
                              {TopRight, square(xR, 1)},
                              {BottomRight, square(xR, yB)},
                              {BottomLeft, square(1, yB)},
                              {Top, QRectF(1, 1, w - 15, 9.5)},
                              {Bottom, QRectF(1, h - 7.5, w - 15, 9.5)},
                              {Right, QRectF(xR, 1, 13, h - 15)},
                              {Left, QRectF(-5.5, 1, 13, h - 15)}};
    if (d->handleMode) {
        for (const Area& a : handleAreas) {
            if (inside(a.rect, p))
                return a.handle;
        }
    } else {
        for (const Area& a : edgeAreas) {
            if (inside(a.rect, p))
                return a.handle;
        }
    }
    return NoHandle;
}

void ResizeObjectWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double w = width();
    const double h = height();
    p.setPen(QPen(Qt::darkGray, 3, Qt::DashLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // Half of the 3-pixel pen lies on either side of the line, so an inset of 1.5 keeps the frame
    // inside the widget.
    p.drawRect(QRectF(1.5, 1.5, w - 3, h - 3));
    if (!d->handleMode)
        return;
    p.setPen(QPen(Qt::darkGray, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::white);
    const double midX = (w - 21) / 2 + 4;
    const double midY = (h - 21) / 2 + 4;
    const int ix = int(midX), iy = int(midY), ixR = int(w - 14), iyB = int(h - 14);
    const int size = int(kHandle);
    const QPoint corners[] = {{ix, 1}, {1, iy}, {ixR, iy}, {ix, iyB}, {1, 1}, {ixR, 1}, {ixR, iyB}, {1, iyB}};
    for (const QPoint& c : corners)
        p.drawEllipse(QRect(c, QSize(size, size)));
    // The grey centre circle has no area of its own in handleAt; a press that hits no handle there
    // goes on to the parent.
    p.setBrush(Qt::lightGray);
    p.drawEllipse(QRectF(midX, midY, kHandle, kHandle));
}

void ResizeObjectWidget::mousePressEvent(QMouseEvent* e)
{
    d->handle = handleAt(e->position());
    if (d->handle == NoHandle) {
        QWidget::mousePressEvent(e); // ignored: the map below takes it
        return;
    }
    d->lastPos = e->position();
    d->dragging = true;
    e->accept();
    emit startResize(d->current());
}

void ResizeObjectWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (!d->dragging) {
        const int h = handleAt(e->position());
        if (d->cursorSet) {
            if (h == NoHandle) {
                unsetCursor();
                d->cursorHandle = NoHandle;
                d->cursorSet = false;
            } else if (h != d->cursorHandle) {
                setCursor(cursorFor(h));
                d->cursorHandle = h;
            }
        } else if (h != NoHandle) {
            setCursor(cursorFor(h));
            d->cursorHandle = h;
            d->cursorSet = true;
        }
        QWidget::mouseMoveEvent(e);
        return;
    }

    const QPointF delta = e->position() - d->lastPos;
    d->lastPos = e->position();
    const double dx = delta.x();
    const double dy = delta.y();
    double xs = 0, ys = 0, ws = 0, hs = 0;
    // Top and left handles shift the origin and change the size by the opposite amount, which
    // keeps the far edge in place. Right and bottom handles change only the size.
    switch (d->handle) {
    case TopLeft: xs = dx; ys = dy; ws = -dx; hs = -dy; break;
    case Top: ys = dy; hs = -dy; break;
    case TopRight: ys = dy; ws = dx; hs = -dy; break;
    case Right: ws = dx; break;
    case BottomRight: ws = dx; hs = dy; break;
    case Bottom: hs = dy; break;
    case BottomLeft: xs = dx; ws = -dx; hs = dy; break;
    case Left: xs = dx; ws = -dx; break;
    default: break;
    }
    if (d->handle != NoHandle) {
        d->deltaX += xs;
        d->deltaY += ys;
        d->deltaWidth += ws;
        d->deltaHeight += hs;
        // The overlay is about to move by the whole part of the step; later
        // positions arrive shifted by as much.
        d->lastPos -= QPointF(int(xs), int(ys));
        move(int(x() + xs), int(y() + ys));
        // Only the widget's own size stops at zero; the rectangle sent with resize has no lower
        // limit.
        setFixedSize(qMax(0, int(width() + ws)), qMax(0, int(height() + hs)));
    }
    emit resize(d->current());
    e->accept();
}

void ResizeObjectWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (!d->dragging) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    // The next hover move sets a cursor again if a handle is under the mouse.
    if (d->cursorSet) {
        unsetCursor();
        d->cursorHandle = NoHandle;
        d->cursorSet = false;
    }
    d->dragging = false;
    // In handle mode the overlay goes away when the drag ends outside its visible part. This
    // happens before stopResize, so receivers find it already hidden.
    if (d->handleMode && !visibleRegion().contains(e->position().toPoint()))
        hide();
    emit stopResize(d->current());
    e->accept();
}
