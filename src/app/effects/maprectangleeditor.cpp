/*
 * Turns a rectangle given relative to the group's corner into map-widget pixels for hit tests and
 * the resize overlay, and turns mouse moves and overlay rectangles back into map units. A drag
 * runs from startDrag() through dragStep() to endDrag(), which hands back the starting position so
 * that the effect can make its undo step. The overlay is one widget shared by all the rectangles,
 * so it is unwired before it is used for another. The two runStep() functions stand apart from
 * this state and need only the effect.
 */
#include "effects/maprectangleeditor.h"

#include "effects/effect.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "undo/macrocommand.h"
#include "undo/seteffectpropertycommand.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace {
// How deep the border band reaches into a rectangle, in map units.
constexpr int kBand = 13;
// The move handle is never wider than this.
constexpr int kMaxHandle = 60;
} // namespace

MapRectangleEditor::MapRectangleEditor(Effect& effect)
    : m_effect(effect), m_pen(QBrush(Qt::black), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
{
    IPanAndScale* map = effect.panAndScale();
    m_overlay = new ResizeObjectWidget(map ? map->parentWidget() : nullptr, true);
    m_overlay->hide();
}

MapRectangleEditor::~MapRectangleEditor()
{
    hideOverlay();
    // The map's widget may have been destroyed first and taken the overlay with it; the QPointer
    // is then null, and deleting null does nothing.
    delete m_overlay.data();
}

ResizeObjectWidget* MapRectangleEditor::overlay() const { return m_overlay; }

// ---------------------------------------------------------------- hit tests

QRectF MapRectangleEditor::screenRect(const Box& box) const
{
    const Group* g = m_effect.group();
    const QPointF corner = m_effect.panAndScale()->toApparentCoords(QPointF(g->x() + box.x, g->y() + box.y));
    return QRectF(corner, QSizeF(box.width, box.height));
}

bool MapRectangleEditor::overRect(const Box& box, const QPointF& point) const
{
    return screenRect(box).contains(point);
}

bool MapRectangleEditor::overMoveHandle(const Box& box, const QPoint& point) const
{
    const Group* g = m_effect.group();
    IPanAndScale* map = m_effect.panAndScale();
    // Only the corner is converted, as the box size is already in pixels. The halves are
    // whole-number divisions, so an odd size puts the centre half a pixel towards the corner.
    const double cx = map->toApparentX(g->x() + box.x) + box.width / 2;
    const double cy = map->toApparentY(g->y() + box.y) + box.height / 2;
    // The cap is applied before scaling: a 200 x 40 box gives scale(40), and a 200 x 100 box gives
    // scale(60).
    const int side = toPixels(map->scale(double(std::min({box.width, box.height, kMaxHandle}))));
    return QRect(toPixels(cx - side / 2), toPixels(cy - side / 2), side, side).contains(point);
}

bool MapRectangleEditor::overBorderBand(const Box& box, const QPointF& point) const
{
    if (!overRect(box, point))
        return false;
    const Group* g = m_effect.group();
    // What is left after taking the band off all four sides. At a scale of one, a box 100 wide
    // leaves 74, from 13 to 87, and a point in the box but outside this part is on the band.
    const QRectF inner(
        m_effect.panAndScale()->toApparentCoords(QPointF(g->x() + kBand + box.x, g->y() + kBand + box.y)),
        QSizeF(toInt(box.width - 2.0 * kBand), toInt(box.height - 2.0 * kBand)));
    return !inner.contains(point);
}

// ---------------------------------------------------------------- overlay

bool MapRectangleEditor::placeOverlay(int which, const Box& box)
{
    if (!m_overlay)
        return false;
    // Drops the wiring of the rectangle shown before; otherwise the connections would pile up and
    // one resize would reach the slots several times.
    m_overlay->disconnect();
    if (m_effect.idle())
        return false;
    const QRectF r = screenRect(box);
    m_overlay->move(toPixels(r.x()), toPixels(r.y()));
    // Qt widgets cannot be negative in size or larger than QWIDGETSIZE_MAX, while a stored size
    // may be either.
    m_overlay->setFixedSize(qBound(0, box.width, QWIDGETSIZE_MAX), qBound(0, box.height, QWIDGETSIZE_MAX));
    // The widget sits on whole pixels, so it is also given the rectangle with its fractions.
    m_overlay->setRectF(r);
    m_overlay->show();
    m_overlayFor = which;
    return true;
}

void MapRectangleEditor::hideOverlay()
{
    // Asked for every node of every frame while a show plays: cheap when down.
    if (m_overlayFor < 0 && (!m_overlay || m_overlay->isHidden()))
        return;
    if (m_overlay) {
        m_overlay->disconnect();
        m_overlay->hide();
    }
    m_overlayFor = -1;
}

bool MapRectangleEditor::toGroupUnits(const QRectF& overlayRect, QRectF& units) const
{
    const Group* g = m_effect.group();
    if (!g)
        return false;
    const QRectF r = m_effect.panAndScale()->toActualCoords(overlayRect);
    // Written as a negated test so that a NaN size is turned away as well.
    if (!(r.width() > 0 && r.height() > 0))
        return false;
    units = r.translated(-g->x(), -g->y());
    return true;
}

// ---------------------------------------------------------------- dragging

void MapRectangleEditor::startDrag(int which, int x, int y, const QPoint& mouse)
{
    m_dragging = which;
    // Kept apart from the moving position, so that endDrag() can still report where the rectangle
    // was.
    m_pressX = x;
    m_pressY = y;
    m_lastMouse = mouse;
}

void MapRectangleEditor::dragStep(const QPoint& mouse, int& x, int& y)
{
    IPanAndScale* map = m_effect.panAndScale();
    // The fraction is not carried over, because the mouse position is taken as the new base in
    // full: from x = 10, a move worth 1.5 units gives 11, and the next step starts from there.
    x = toInt(x + map->scaleInverse(mouse.x() - m_lastMouse.x()));
    y = toInt(y + map->scaleInverse(mouse.y() - m_lastMouse.y()));
    m_lastMouse = mouse;
}

int MapRectangleEditor::endDrag(int& startX, int& startY)
{
    const int which = m_dragging;
    // Cleared so that the drag ends once; a second call returns -1 along with the old press
    // position.
    m_dragging = -1;
    startX = m_pressX;
    startY = m_pressY;
    return which;
}

// ---------------------------------------------------------------- cursor

void MapRectangleEditor::showMoveCursor()
{
    if (QWidget* window = QApplication::activeWindow()) {
        window->setCursor(Qt::SizeAllCursor);
        // Set only when a cursor was really changed, so restoreCursor() leaves a cursor set by
        // others alone.
        m_cursorSet = true;
    }
}

void MapRectangleEditor::restoreCursor()
{
    if (!m_cursorSet)
        return;
    m_cursorSet = false;
    if (QWidget* window = QApplication::activeWindow())
        window->unsetCursor();
}

// ---------------------------------------------------------------- painting

QRect MapRectangleEditor::decorationRect(const Box& box) const
{
    IPanAndScale* map = m_effect.panAndScale();
    // The group's position is left out because the painter's origin is already at its corner. The
    // position is scaled, but the size is in pixels already and is only capped.
    return QRect(toPixels(map->scale(double(box.x))), toPixels(map->scale(double(box.y))),
                 std::min(box.width, kMaxPixels), std::min(box.height, kMaxPixels));
}

void MapRectangleEditor::drawBox(QPainter& painter, const QRect& r, const QColor& color) const
{
    QPen pen = m_pen;
    pen.setColor(color);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    const int cx = (r.left() + r.right()) / 2;
    const int cy = (r.top() + r.bottom()) / 2;
    // No pen, as an outline would make the disc larger than its rectangle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    // QRect counts both corner pixels, hence 6 on one side and 5 on the other: with a centre of 49
    // the disc covers 43 to 54, which is 12 pixels.
    painter.drawEllipse(QRect(QPoint(cx - 6, cy - 6), QPoint(cx + 5, cy + 5)));
}

// ---------------------------------------------------------------- undo steps

void MapRectangleEditor::runStep(Effect& effect, const QString& description,
                                 std::initializer_list<std::pair<const char*, double>> values)
{
    auto* macro = new MacroCommand(&effect, true);
    for (const auto& value : values)
        macro->addCommand(new SetEffectPropertyCommand(&effect, value.second, QString::fromLatin1(value.first),
                                                       &effect));
    macro->setDescription(description);
    // A macro that fails is deleted here; one that succeeds is left alone, so it must not be
    // touched after this point.
    if (!macro->execute())
        delete macro;
}

void MapRectangleEditor::runStep(Effect& effect, const QString& description, const char* name, const QVariant& value)
{
    auto* command = new SetEffectPropertyCommand(&effect, value, QString::fromLatin1(name), &effect);
    // Pushed by hand once it has run, as running it sets its own text.
    command->setAddToUndoManager(false);
    // A failed command is deleted before it gets near the undo manager, so it leaves no undo step
    // behind.
    if (!command->execute()) {
        delete command;
        return;
    }
    // Has to come after execute(), which would overwrite the text, and before the command is added
    // to the undo manager.
    command->setDescription(description);
    command->setAddToUndoManager(true);
    command->addToUndoManager();
}
