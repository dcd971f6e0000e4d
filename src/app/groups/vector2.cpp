/*
 * Joins the points of several paths into one outline that can be drawn, picked, dragged and
 * resized. Drawing goes through painterPath() and render(), whose results are cached per scale
 * until handlePathDirty() drops them. A drag is previewed by drag() and made permanent by
 * stopDrag(), which adds commands to the caller's macro. A resize has to run startResize(),
 * resize() and stopResize() in that order, because the factors taken at the start drive the other
 * two. They are keyed by hotspot index, so the paths must keep their hotspots and order meanwhile.
 */
#include "vector2.h"

#include "bezierpoint.h"
#include "hotspot.h"
#include "paintablepath.h"
#include "path.h"
#include "point.h"
#include "undo/beziermovehandlesbycommand.h"
#include "undo/macrocommand.h"
#include "undo/selectpointcommand.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <optional>

Vector2::Vector2() : QObject(nullptr) {}

Vector2::~Vector2()
{
    clearCaches();
}

void Vector2::addPaintablePath(PaintablePath* path)
{
    connect(path, &PaintablePath::dirty, this, &Vector2::handlePathDirty);
    m_paths.append(path);
}

QList<Point*> Vector2::allPoints() const
{
    QList<Point*> points;
    for (PaintablePath* pp : m_paths) {
        Path* path = pp->path();
        if (!path)
            continue;
        const int n = path->numPoints();
        for (int i = 0; i < n; ++i)
            points.append(path->pointAt(unsigned(i)));
    }
    return points;
}

// Needs a first paintable path that has a path. Its first point replaces the caller's values, so
// the minimum starts from a real anchor: points at (5, 2) and (3, 7) give (3, 2). If pointAt(0) is
// null, the passed values take part in the minimum with the points of later paths.
void Vector2::topLeft(double& x, double& y)
{
    Q_ASSERT_X(!m_paths.isEmpty() && m_paths.first()->path(), "Vector2::topLeft", "outline without a path");
    if (Point* first = m_paths.first()->path()->pointAt(0)) {
        x = first->pt().x();
        y = first->pt().y();
    }
    for (Point* p : allPoints()) {
        x = qMin(x, p->pt().x());
        y = qMin(y, p->pt().y());
    }
}

QPointF Vector2::selectedTopLeft(const QPointF& none) const
{
    // Empty until a selected point is found, which keeps "none selected" apart from a real corner
    // at (0, 0).
    std::optional<QPointF> corner;
    for (Point* p : allPoints()) {
        if (!p->selected())
            continue;
        const QPointF at = p->pt();
        corner = corner ? QPointF(qMin(corner->x(), at.x()), qMin(corner->y(), at.y())) : at;
    }
    return corner.value_or(none);
}

double Vector2::width()
{
    return painterPath(1.0)->boundingRect().width();
}

double Vector2::height()
{
    return painterPath(1.0)->boundingRect().height();
}

QPainterPath* Vector2::painterPath(double scale)
{
    if (QPainterPath* cached = m_painterPathCache.value(scale))
        return cached;
    auto* result = new QPainterPath;
    // The cache owns the path from here on. Callers must neither delete it nor keep the pointer
    // past the next change of a path, which frees it.
    m_painterPathCache.insert(scale, result);
    for (PaintablePath* pp : std::as_const(m_paths)) {
        if (Path* path = pp->path())
            result->addPath(*path->painterPath(scale));
    }
    return result;
}

QPixmap* Vector2::render(double scale)
{
    if (m_pixmapCache.contains(scale))
        return m_pixmapCache.value(scale);
    const QRectF r = painterPath(scale)->boundingRect();
    // The extra pixel keeps a flat outline visible and covers a fraction: a width of 0 gives 1
    // pixel, a width of 10.5 gives 11.
    QImage image(int(r.width() + 1), int(r.height() + 1), QImage::Format_ARGB32_Premultiplied);
    auto* pixmap = new QPixmap;
    if (!image.isNull()) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-r.x(), -r.y());
        for (PaintablePath* pp : std::as_const(m_paths))
            painter.drawPixmap(0, 0, pp->render(scale));
        painter.end();
        *pixmap = QPixmap::fromImage(image);
    }
    // An image that could not be created is cached as an empty pixmap too, so it is not tried
    // again until the caches are cleared.
    m_pixmapCache.insert(scale, pixmap);
    return pixmap;
}

void Vector2::addPoint(Point* point)
{
    Q_ASSERT_X(!m_paths.isEmpty() && m_paths.last()->path(), "Vector2::addPoint", "outline without a path");
    m_paths.last()->path()->addPoint(point);
}

void Vector2::removePoint(Point* point)
{
    for (PaintablePath* pp : std::as_const(m_paths)) {
        Path* path = pp->path();
        if (path && path->removePoint(point))
            return;
    }
}

void Vector2::paintEditDecoration(QPainter& painter, double scale)
{
    for (Point* p : allPoints())
        p->paint(painter, scale);
}

// The first hit in path order wins, so of two overlapping points the earlier one is returned.
Point* Vector2::overPoint(const QPointF& pos)
{
    for (Point* p : allPoints()) {
        if (p->contains(pos.x(), pos.y()))
            return p;
    }
    return nullptr;
}

bool Vector2::selectedPointContains(const QPointF& pos) const
{
    for (Point* p : allPoints()) {
        if (p->selected() && p->contains(pos.x(), pos.y()))
            return true;
    }
    return false;
}

void Vector2::clickPoints(const QPointF& pos)
{
    for (Point* p : allPoints()) {
        if (p->click(pos.x(), pos.y()))
            return;
    }
}

void Vector2::click(const QPointF& pos)
{
    // A press on a selected point keeps the whole selection, ready for a drag.
    if (selectedPointContains(pos))
        return;
    executeDeselectAll();
    clickPoints(pos);
}

// Works like click() without the deselection, so the point that is hit joins those already
// selected.
void Vector2::shiftClick(const QPointF& pos)
{
    if (selectedPointContains(pos))
        return;
    clickPoints(pos);
}

// Toggles only the first point under the position; a miss clears the selection.
void Vector2::controlClick(const QPointF& pos)
{
    for (Point* p : allPoints()) {
        if (p->contains(pos.x(), pos.y())) {
            (new SelectPointCommand(this, p, !p->selected()))->execute();
            return;
        }
    }
    executeDeselectAll();
}

void Vector2::executeDeselectAll()
{
    MacroCommand* macro = createDeselectAllPointsCommand(this);
    if (macro->commandCount() == 0)
        delete macro; // nothing selected: no step to record
    else
        macro->execute();
}

MacroCommand* Vector2::createDeselectAllPointsCommand(QObject* parent)
{
    Q_UNUSED(parent)
    auto* macro = new MacroCommand(this, true);
    for (Point* p : allPoints()) {
        if (p->selected())
            macro->addCommand(new SelectPointCommand(this, p, false));
    }
    macro->setDescription(tr("Deselect Points"));
    return macro;
}

void Vector2::drag(const QPointF& delta)
{
    for (Point* p : allPoints()) {
        if (p->selected())
            p->dragTo(delta);
    }
}

void Vector2::stopDrag(MacroCommand* macro, const QPointF& pos)
{
    Q_UNUSED(pos)
    Q_ASSERT(macro);
    for (Point* p : allPoints()) {
        if (!p->selected())
            continue;
        // The offset goes before the command runs, so that the command keeps
        // the stored position as the one to return to. A point that did not
        // move (a click that only selects it) records nothing.
        if (p->pt() != p->position())
            macro->addCommand(p->createPointMoveToCommand(this, p->pt()));
        // Handles that followed the anchor stay where the preview showed them.
        if (auto* b = qobject_cast<BezierPoint*>(p)) {
            const QPointF left = b->leftHandleDrag();
            const QPointF right = b->rightHandleDrag();
            if (!left.isNull() || !right.isNull())
                macro->addCommand(new BezierMoveHandlesByCommand(this, b, left, right));
        }
        p->stopDragging();
    }
}

// Only builds the commands; nothing moves until the caller executes the macro. A top left corner
// at (3, -2) gives the offset (-3, 2), which brings that corner to (0, 0).
MacroCommand* Vector2::createRezeroPointsCommand(QPointF& offset)
{
    double x = 0;
    double y = 0;
    topLeft(x, y);
    offset = QPointF(-x, -y);
    auto* macro = new MacroCommand(this, true);
    for (Point* p : allPoints()) {
        macro->addCommand(p->createPointMoveByCommand(this, offset));
        // The handles go with their anchor, or the curve would change shape.
        if (auto* b = qobject_cast<BezierPoint*>(p))
            macro->addCommand(new BezierMoveHandlesByCommand(this, b, offset, offset));
    }
    return macro;
}

QList<Hotspot*> Vector2::allHotspots() const
{
    // One running index across the paths, in order.
    QList<Hotspot*> hotspots;
    for (PaintablePath* pp : m_paths) {
        Path* path = pp->path();
        if (!path)
            continue;
        const int n = path->numHotspots();
        for (int i = 0; i < n; ++i)
            hotspots.append(path->hotspotAt(unsigned(i)));
    }
    return hotspots;
}

bool Vector2::calculateScalingFactors()
{
    // Cleared before the size check, so a refused resize leaves no factors. doResize() and
    // stopResize() take empty factors to mean that no resize is running.
    m_xFactors.clear();
    m_yFactors.clear();
    const double w = width();
    const double h = height();
    // An outline without extent in one direction has nothing to scale from:
    // the factors would be infinite or not a number. Such a resize is refused.
    if (!(w > 0.0) || !(h > 0.0) || !qIsFinite(w) || !qIsFinite(h))
        return false;
    const QList<Hotspot*> hotspots = allHotspots();
    for (int i = 0; i < hotspots.size(); ++i) {
        // A hotspot at x = 20 in an outline 80 wide gets 0.25, so widening by 40 moves it by 10.
        // One at x = 0 stays where it is.
        m_xFactors.insert(i, hotspots.at(i)->x() / w);
        m_yFactors.insert(i, hotspots.at(i)->y() / h);
    }
    return true;
}

bool Vector2::startResize(double x, double y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    if (!calculateScalingFactors())
        return false;
    for (Hotspot* hs : allHotspots())
        hs->startDragging();
    return true;
}

void Vector2::resize(double dw, double dh)
{
    doResize(dw, dh);
}

// An index without a factor reads as 0 from the maps, so such a hotspot gets no share and does not
// move.
QPointF Vector2::shareOf(int index, double dw, double dh) const
{
    return QPointF(m_xFactors.value(index) * dw, m_yFactors.value(index) * dh);
}

void Vector2::doResize(double dw, double dh)
{
    if (m_xFactors.isEmpty())
        return;
    const QList<Hotspot*> hotspots = allHotspots();
    for (int i = 0; i < hotspots.size(); ++i)
        hotspots.at(i)->dragBy(shareOf(i, dw, dh));
    // Handle offsets move without a dirty() of their own.
    handlePathDirty();
}

void Vector2::stopResize(MacroCommand* macro, double dw, double dh)
{
    Q_ASSERT(macro);
    if (m_xFactors.isEmpty())
        return;
    const QList<Hotspot*> hotspots = allHotspots();
    for (int i = 0; i < hotspots.size(); ++i) {
        // The preview ends before the command is made. The recorded move is worked out from the dw
        // and dh passed here, not from what the preview showed.
        hotspots.at(i)->stopDragging();
        macro->addCommand(hotspots.at(i)->createMoveByCommand(*this, shareOf(i, dw, dh)));
    }
    // Empty factors mark the resize as finished; a second stopResize() then adds nothing.
    m_xFactors.clear();
    m_yFactors.clear();
    handlePathDirty();
}

// Frees every path and pixmap that painterPath() and render() have handed out, so pointers from
// earlier calls end here.
void Vector2::clearCaches()
{
    qDeleteAll(m_painterPathCache);
    m_painterPathCache.clear();
    qDeleteAll(m_pixmapCache);
    m_pixmapCache.clear();
}

void Vector2::handlePathDirty()
{
    clearCaches();
}

void Vector2::handleStartMarquee(QPointF) {}

void Vector2::handleMarquee(QRectF) {}

void Vector2::handleStopMarquee(QPointF) {}
