#pragma once

#include "map/resizeobjectwidget.h"

#include <QObject>
#include <QPen>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QVariant>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

class Effect;
class QPainter;

// The on-map editing of a rectangle that an effect lays on its group (the
// pictures of the image fade, the frame of the video): its outline with the
// move handle's disc, the hit tests of the handle and of the border band,
// dragging by the handle, and the map's resize overlay that comes up over
// the band. The effect keeps the rectangle's values and makes the undo steps
// from what this reports; several rectangles share one editor, told apart by
// a small number of the effect's choosing.
class MapRectangleEditor
{
public:
    // A rectangle as the editor sees it: its corner in whole map units from
    // the group's top-left corner, its size as drawn, in map-widget pixels.
    struct Box
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Makes the (hidden) overlay on the map's widget.
    explicit MapRectangleEditor(Effect& effect);
    // Takes the overlay down and deletes it: it lives on the map, and goes
    // with its effect rather than piling up there.
    ~MapRectangleEditor();
    MapRectangleEditor(const MapRectangleEditor&) = delete;
    MapRectangleEditor& operator=(const MapRectangleEditor&) = delete;

    ResizeObjectWidget* overlay() const;

    // --- hit tests, in map-widget pixels; the effect must have a group ---
    QRectF screenRect(const Box& box) const;
    bool overRect(const Box& box, const QPointF& point) const;
    // The square in the middle, as wide as the smaller side but 60 at most.
    bool overMoveHandle(const Box& box, const QPoint& point) const;
    // Inside the rectangle but within 13 map units of its border.
    bool overBorderBand(const Box& box, const QPointF& point) const;

    // --- the resize overlay ---
    // Brings the overlay up over box for rectangle `which`, its signals wired
    // to the receiver's three slots and to nothing else; nothing happens
    // while the effect is idle.
    template <class R>
    void showOverlay(int which, const Box& box, R* receiver, void (R::*start)(const QRectF&),
                     void (R::*resize)(const QRectF&), void (R::*stop)(const QRectF&));
    // Takes the overlay down and unwires it, so a late signal changes nothing.
    void hideOverlay();
    // The rectangle the overlay is up over, or -1.
    int overlayFor() const { return m_overlayFor; }
    // A rectangle the overlay reports in map units from the group's corner;
    // false (units untouched) without a group or when it is empty.
    bool toGroupUnits(const QRectF& overlayRect, QRectF& units) const;

    // --- dragging by the move handle ---
    void startDrag(int which, int x, int y, const QPoint& mouse);
    // The rectangle being dragged, or -1.
    int dragging() const { return m_dragging; }
    // Moves x and y by the mouse's move since the last step, in map units,
    // the fraction of a unit dropped at every step.
    void dragStep(const QPoint& mouse, int& x, int& y);
    // Ends the drag; gives the rectangle and its position when the drag began.
    int endDrag(int& startX, int& startY);

    // --- the pointer over the move handle ---
    void showMoveCursor();
    void restoreCursor();

    // --- painting, with the group's top-left corner as the painter's origin ---
    // Where the rectangle is drawn.
    QRect decorationRect(const Box& box) const;
    // The outline (width 2, square caps, bevel joins) and, in the middle,
    // the move handle's 12 x 12 disc, both in color.
    void drawBox(QPainter& painter, const QRect& rect, const QColor& color) const;

    // --- undo steps ---
    // One undo step that sets the named properties of the effect to the
    // values (real numbers; whole-number properties round them), described
    // for the undo menu.
    static void runStep(Effect& effect, const QString& description,
                        std::initializer_list<std::pair<const char*, double>> values);
    // One undo step that sets one property, described for the undo menu
    // (the command's own text would name the property instead).
    static void runStep(Effect& effect, const QString& description, const char* name, const QVariant& value);

    // A real number of pixels or map units cut toward zero to a whole
    // number, held within the range of int so that a stored size far out of
    // range stays harmless.
    static int toInt(double v)
    {
        if (!(v == v))
            return 0;
        const double t = std::trunc(v);
        if (t >= double(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        if (t <= double(std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        return int(t);
    }

    // toInt for positions and sizes on the map widget, held within
    // ±kMaxPixels so that a rectangle's far edge never leaves the range of int.
    static constexpr int kMaxPixels = 1 << 24;
    static int toPixels(double v)
    {
        const int i = toInt(v);
        return i > kMaxPixels ? kMaxPixels : (i < -kMaxPixels ? -kMaxPixels : i);
    }

private:
    // Unwires the overlay and puts it over box; false (and no overlay) while
    // the effect is idle.
    bool placeOverlay(int which, const Box& box);

    Effect& m_effect;
    QPointer<ResizeObjectWidget> m_overlay;
    QPen m_pen;
    int m_overlayFor = -1;
    int m_dragging = -1;
    int m_pressX = 0;
    int m_pressY = 0;
    QPoint m_lastMouse;
    bool m_cursorSet = false;
};

template <class R>
void MapRectangleEditor::showOverlay(int which, const Box& box, R* receiver, void (R::*start)(const QRectF&),
                                     void (R::*resize)(const QRectF&), void (R::*stop)(const QRectF&))
{
    if (!placeOverlay(which, box))
        return;
    QObject::connect(m_overlay.data(), &ResizeObjectWidget::startResize, receiver, start);
    QObject::connect(m_overlay.data(), &ResizeObjectWidget::resize, receiver, resize);
    QObject::connect(m_overlay.data(), &ResizeObjectWidget::stopResize, receiver, stop);
}
