/*
 * Draws a ring of property icons over the map and turns mouse gestures on it into start, change
 * and stop signals. setEffect copies the effect's properties and handles; a press then picks one
 * gesture, moves report its values, and finishDrag ends it on release, on a hide request or on
 * hiding. The gesture flags and pressedIndex in Impl are the shared state that painting, moving
 * and releasing consult. releaseEffect drops the gesture before it hides, so that hiding reports
 * nothing to an effect that is going away.
 */
#include "selection/effectpropertyeditwidget.h"

#include "effects/effect.h"
#include "map/ipanandscale.h"
#include "project/svgloader.h"

#include <QHash>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTransform>

#include <cmath>

namespace {

constexpr int kOnOffKind = 12;

// The order of the names must match the values sent in mouseMoveEvent: x, y for the focal point,
// then x, y for the centre.
const QStringList kFocalAndCenter{QStringLiteral("focalPointX"), QStringLiteral("focalPointY"),
                                  QStringLiteral("centerX"), QStringLiteral("centerY")};
const QStringList kCenter{QStringLiteral("centerX"), QStringLiteral("centerY")};
const QString kAngle = QStringLiteral("angle");

// The upper bound first, then the lower one.
double bounded(double value, double lower, double upper)
{
    // For a value that is not a number the inner comparison fails and the upper bound comes out.
    return std::max(lower, std::min(upper, value));
}

} // namespace

// Gesture state, icon layout and geometry of the overlay. At most one gesture is meant to run at a
// time, and properties and iconDirections keep the same length and order because an index into one
// is used in the other.
struct EffectPropertyEditWidget::Impl
{
    explicit Impl(EffectPropertyEditWidget* owner) : owner(owner) {}

    // The widget that owns this object, so it outlives it.
    EffectPropertyEditWidget* owner;
    bool centerDragging = false;
    bool focalDragging = false;
    bool rotating = false;
    // Index of the icon being dragged, -1 for none. An on/off click resets it before reporting
    // anything.
    int pressedIndex = -1;
    // The latest value of the icon drag. The property's own value stays at the press value until
    // the drag ends.
    QVariant currentValue;
    // Where an icon drag began, in the parent's coordinates, so the travel is measured against the
    // map and not the overlay.
    QPointF pressPoint;
    QPointF currentPoint;
    // Where the press was, in the widget, and whether the mouse has left it.
    QPointF pressPosition;
    bool moved = false;
    bool cursorOverridden = false;
    double angle = 0.0;
    QList<Property> properties;
    mutable QHash<QString, QMap<int, QPixmap>> iconCache;
    // Unit vectors from the centre to each icon; they hold for every widget size.
    QList<QPointF> iconDirections;
    bool needsRotation = false;
    bool needsCenterPoint = false;
    bool needsFocalPoint = false;
    // The effect goes with its show or its project while the overlay may
    // still be up: the guard reads null then.
    QPointer<Effect> effect;
    // Kept so that switching effects can cut this one connection.
    QMetaObject::Connection effectDestroyed;

    double cx() const { return owner->width() * 0.5; }
    double cy() const { return owner->height() * 0.5; }
    // Serves as both the ring's radius and an icon's side. At a width of 125 it is about 37.9, so
    // an icon straight to the right reaches 56.8 from the centre, inside the half width of 62.5.
    double radius() const { return owner->width() / 3.3; }
    bool dragging() const { return pressedIndex >= 0 || centerDragging || focalDragging || rotating; }

    // At a size of 125 this covers pixels 50 to 74 both ways.
    QRect centerHotspot() const
    {
        return QRect(int(owner->width() * 0.5 - 12), int(owner->height() * 0.5 - 12), 25, 25);
    }
    // Covers pixels 32 to 91 at a size of 125, so it also overlaps the centre hotspot and the
    // inner edges of icons; callers test those first.
    QRect rotationZone() const
    {
        return QRect(int(owner->width() * 0.5 - 30), int(owner->height() * 0.5 - 30), 60, 60);
    }

    // Spreads the icons evenly, starting at the right and going clockwise, as y grows downwards:
    // four icons sit right, below, left and above. It must run after properties changes. An empty
    // list never reaches the division.
    void layoutProperties()
    {
        iconDirections.clear();
        const int n = properties.size();
        for (int i = 0; i < n; ++i) {
            const double a = i * (360.0 / n) * Effect::PI_DIVIDED_BY_180;
            iconDirections.append(QPointF(std::cos(a), std::sin(a)));
        }
    }

    QRectF iconSquare(int i) const
    {
        const double r = radius();
        const QPointF dir = iconDirections.at(i);
        return QRectF(cx() + dir.x() * r - r / 2, cy() + dir.y() * r - r / 2, r, r);
    }

    // The event position in the map widget (P) and in the effect's map units
    // relative to its group's centre (M).
    QPointF inParent(const QPointF& p) const { return owner->mapToParent(p); }
    QPointF inEffect(const QPointF& p) const
    {
        const QPointF parentPoint = inParent(p);
        // Without a map to convert with, the parent position is returned unconverted.
        if (!effect || !effect->panAndScale())
            return parentPoint;
        return effect->panAndScale()->toActualCoords(parentPoint) - effect->groupCenter();
    }

    // Centres the overlay on the mouse. It shifts the widget's own coordinates, so a position from
    // the current event must be converted before this call.
    void followMouse(const QPointF& parentPoint)
    {
        owner->move(QPoint(int(parentPoint.x() - owner->width() / 2), int(parentPoint.y() - owner->height() / 2)));
    }

    QCursor rotateCursor(bool upper) const
    {
        QPixmap arrow = SvgLoader::pixmap(QStringLiteral(":/images/src/rotateArrow.svg"), 26, 13);
        if (upper)
            arrow = arrow.transformed(QTransform().rotate(180));
        return QCursor(arrow, arrow.width() / 2, arrow.height() / 2);
    }

    // Drops the gesture in progress without a word: nobody is left to hear it.
    void dropGesture()
    {
        centerDragging = false;
        focalDragging = false;
        rotating = false;
        pressedIndex = -1;
    }

    // Ends the drag in progress as its release does; false when none runs.
    bool finishDrag()
    {
        if (focalDragging) {
            focalDragging = false;
            emit owner->stopChangingProperty(kFocalAndCenter);
            return true;
        }
        if (centerDragging) {
            centerDragging = false;
            emit owner->stopChangingProperty(kCenter);
            return true;
        }
        // The upper check covers a list that was replaced by a shorter one during the drag; the
        // index is then just reset below.
        if (pressedIndex >= 0 && pressedIndex < properties.size()) {
            Property& p = properties[pressedIndex];
            // The next drag of this icon starts from where this one ended.
            p.value = currentValue;
            pressedIndex = -1;
            emit owner->stopChangingProperty({p.name});
            return true;
        }
        pressedIndex = -1;
        if (rotating) {
            rotating = false;
            emit owner->stopChangingProperty({kAngle});
            return true;
        }
        return false;
    }
};

EffectPropertyEditWidget::EffectPropertyEditWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    resize(125, 125);
    // Without tracking, moves arrive only while a button is held, and hovering would show no tool
    // tip or cursor.
    setMouseTracking(true);
}

EffectPropertyEditWidget::~EffectPropertyEditWidget() = default;

void EffectPropertyEditWidget::setEffect(Effect& effect)
{
    d->properties = effect.propertyList();
    d->layoutProperties();
    d->needsRotation = effect.needsRotateWidget();
    d->needsCenterPoint = effect.needsCenterPointWidget();
    d->needsFocalPoint = effect.needsFocalPointWidget();
    // Otherwise the end of the previous effect would release the one being set now.
    disconnect(d->effectDestroyed);
    d->effect = &effect;
    d->effectDestroyed = connect(&effect, &QObject::destroyed, this, &EffectPropertyEditWidget::releaseEffect);
    update();
}

void EffectPropertyEditWidget::releaseEffect()
{
    d->dropGesture();
    disconnect(d->effectDestroyed);
    // Needed when the effect lives on, as when its project closes. When it is being destroyed the
    // guard is already null and Qt removes the connections itself.
    if (d->effect)
        disconnect(this, nullptr, d->effect, nullptr);
    d->effect = nullptr;
    d->properties.clear();
    d->iconDirections.clear();
    d->needsRotation = false;
    d->needsCenterPoint = false;
    d->needsFocalPoint = false;
    if (d->cursorOverridden) {
        d->cursorOverridden = false;
        unsetCursor();
    }
    setToolTip(QString());
    hide();
}

Effect* EffectPropertyEditWidget::effect() const { return d->effect; }
QList<EffectPropertyEditWidget::Property> EffectPropertyEditWidget::properties() const { return d->properties; }
bool EffectPropertyEditWidget::showsRotateHandle() const { return d->needsRotation; }
bool EffectPropertyEditWidget::showsCenterPointHandle() const { return d->needsCenterPoint; }
bool EffectPropertyEditWidget::showsFocalPointHandle() const { return d->needsFocalPoint; }
QSize EffectPropertyEditWidget::sizeHint() const { return size(); }

void EffectPropertyEditWidget::requestHide()
{
    // The effect stops listening on hideMe: a drag must end before, or its
    // live values would stay without an undo step.
    d->finishDrag();
    emit hideMe();
}

void EffectPropertyEditWidget::hideEvent(QHideEvent* event)
{
    // Covers hiding that did not go through requestHide, so a started gesture still gets its stop.
    d->finishDrag();
    d->dropGesture();
    QWidget::hideEvent(event);
}

// Computes from the press value and the whole travel, not step by step, so dragging back to the
// start restores the value even after a limit was hit.
QVariant EffectPropertyEditWidget::draggedValue(int kind, const QVariant& pressValue, int d)
{
    const double v = pressValue.toDouble();
    switch (kind) {
    case 2:
        // One hundredth for each full three pixels: 0.5 dragged up by 10 gives 3 steps, so 0.53.
        return bounded(v + std::trunc(d / 3.0) / 100.0, 0.0, 1.0);
    case 3:
        // Truncation applies to the sum, so from 5 a drag up by 27 gives 7 (7.7) and one down by
        // 27 gives 2 (2.3).
        return std::max(0, int(std::trunc(int(v) + d / 10.0)));
    case 4:
        return std::max(1, int(std::trunc(int(v) + d / 10.0)));
    case 5:
        return std::max(0.0, v + d / 100.0);
    case 6:
        return bounded(v + d / 100.0, 0.0, 1.0);
    case 7:
        return bounded(v + d / 100.0, -1.0, 1.0);
    case 8:
        return bounded(v + d, 0.0, 360.0);
    case 9:
        return bounded(v + d, -360.0, 360.0);
    case 10:
        return bounded(v + d, 0.0, 255.0);
    case 11:
        return std::max(0.0, v + d);
    default:
        return pressValue;
    }
}

QRect EffectPropertyEditWidget::iconRect(int index) const
{
    if (index < 0 || index >= d->iconDirections.size())
        return QRect();
    // Rounded down to whole pixels: at a width of 125 the icon on the right starts at 81, 43 with
    // a side of 37.
    const QRectF square = d->iconSquare(index);
    const int side = int(d->radius());
    return QRect(int(square.x()), int(square.y()), side, side);
}

int EffectPropertyEditWidget::overProperty(const QPoint& point) const
{
    // Where squares overlap, the lower index wins.
    for (int i = 0; i < d->iconDirections.size(); ++i) {
        if (d->iconSquare(i).contains(point))
            return i;
    }
    return -1;
}

QPixmap EffectPropertyEditWidget::iconPixmap(const QString& path, int size) const
{
    // Keyed by path and then size, so a resized overlay adds a new rendering and keeps the old
    // one.
    QMap<int, QPixmap>& sizes = d->iconCache[path];
    auto it = sizes.constFind(size);
    if (it != sizes.constEnd())
        return it.value();
    const QPixmap pixmap = SvgLoader::pixmap(path, size);
    sizes.insert(size, pixmap);
    return pixmap;
}

void EffectPropertyEditWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    QPainterPath path;
    // The inner ellipse lies inside the outer one, so odd-even filling leaves it empty.
    path.setFillRule(Qt::OddEvenFill);
    path.addEllipse(QRectF(2, 2, w - 4, h - 4));
    // A hole through which the map shows.
    const double hole = std::min(0.33 * w, 40.0);
    path.addEllipse(QPointF(d->cx(), d->cy()), hole / 2, hole / 2);

    // During a drag only a dotted outline remains, without fill or icons, so the map shows
    // through.
    if (d->dragging()) {
        painter.setPen(QPen(QBrush(QColor::fromRgbF(0.5, 0.5, 0.5, 0.5)), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QColor::fromRgbF(0.5, 0.5, 0.5, 0.0));
        painter.drawPath(path);
        return;
    }
    painter.setPen(QPen(QBrush(Qt::darkGray), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor::fromRgbF(0.5, 0.5, 0.5, 0.5));
    painter.drawPath(path);
    const int side = int(d->radius());
    for (int i = 0; i < d->properties.size(); ++i) {
        const Property& p = d->properties.at(i);
        const QString icon = p.kind == kOnOffKind ? (p.value.toBool() ? p.iconOn : p.iconOff) : p.icon;
        painter.drawPixmap(iconRect(i).topLeft(), iconPixmap(icon, side));
    }
}

// The first match wins: focal point, centre point, icon, then the rotation zone. mouseMoveEvent
// tests hovering in the same order, so the cursor shows what a press would do.
void EffectPropertyEditWidget::mousePressEvent(QMouseEvent* event)
{
    if (!d->effect) {
        event->ignore(); // nothing to edit: on to the map beneath
        return;
    }
    const QPointF p = event->position();
    const QPoint pixel = p.toPoint();
    d->pressPosition = p;
    d->moved = false;
    if (d->needsFocalPoint && d->centerHotspot().contains(pixel)) {
        d->focalDragging = true;
        d->currentPoint = d->inEffect(p);
        emit startChangingProperty(kFocalAndCenter);
        return;
    }
    if (d->needsCenterPoint && d->centerHotspot().contains(pixel)) {
        d->centerDragging = true;
        d->currentPoint = d->inEffect(p);
        emit startChangingProperty(kCenter);
        return;
    }
    d->pressedIndex = overProperty(pixel);
    if (d->pressedIndex < 0) {
        if (d->needsRotation && d->rotationZone().contains(pixel)) {
            d->rotating = true;
            d->currentPoint = p;
            emit startChangingProperty({kAngle});
            return;
        }
        d->rotating = false;
        event->ignore(); // on to the map beneath
        return;
    }
    const int index = d->pressedIndex;
    Property& prop = d->properties[index];
    if (prop.kind == kOnOffKind) {
        // A click is a whole change: no drag follows.
        const QString name = prop.name;
        const QVariant flipped = !prop.value.toBool();
        d->pressedIndex = -1;
        emit startChangingProperty({name});
        emit propertyChanged({name}, {flipped});
        emit stopChangingProperty({name});
        // Checked again because the signals above may have shortened the list.
        if (index < d->properties.size())
            d->properties[index].value = flipped;
        update();
        return;
    }
    d->pressPoint = d->inParent(p);
    // A release without any movement then writes the same value back.
    d->currentValue = prop.value;
    emit startChangingProperty({prop.name});
    update();
}

void EffectPropertyEditWidget::mouseMoveEvent(QMouseEvent* event)
{
    emit gotMouseEnterEvent();
    setToolTip(QString());
    const QPointF p = event->position();
    const QPoint pixel = p.toPoint();
    // A drag follows the mouse once it has left the press point: a move on
    // the spot would set the values the point stands for, a change nobody made.
    if (d->dragging() && !d->moved) {
        if (p == d->pressPosition)
            return;
        d->moved = true;
    }
    if (d->focalDragging || d->centerDragging) {
        d->currentPoint = d->inEffect(p);
        const double x = d->currentPoint.x();
        const double y = d->currentPoint.y();
        if (d->focalDragging)
            emit propertyChanged(kFocalAndCenter, {x, y, x, y});
        else
            emit propertyChanged(kCenter, {x, y});
        d->followMouse(d->inParent(p));
        return;
    }
    if (d->pressedIndex >= 0) {
        const Property& prop = d->properties.at(d->pressedIndex);
        d->currentPoint = d->inParent(p);
        // Screen y grows downwards, so the subtraction makes upward travel positive: from 200 to
        // 170 is 30.
        const int travel = int(d->pressPoint.y() - d->currentPoint.y());
        d->currentValue = draggedValue(prop.kind, prop.value, travel);
        emit propertyChanged({prop.name}, {d->currentValue});
        return;
    }
    if (d->rotating) {
        d->currentPoint = p;
        // The y difference is flipped so that angles grow anticlockwise from the right; a mouse
        // straight above the centre gives a quarter turn.
        d->angle = std::atan2(std::trunc(d->cy() - p.y()), std::trunc(p.x() - d->cx())) * Effect::_180_DIVIDED_BY_PI;
        emit propertyChanged({kAngle}, {d->angle});
        return;
    }

    // Hovering: the tool tip and cursor of what lies under the mouse.
    const int icon = overProperty(pixel);
    if ((d->needsFocalPoint || d->needsCenterPoint) && d->centerHotspot().contains(pixel)) {
        setToolTip(d->needsFocalPoint ? tr("Focal Point") : tr("Center Point"));
        setCursor(Qt::SizeAllCursor);
    } else if (icon >= 0) {
        const Property& prop = d->properties.at(icon);
        setToolTip(prop.label);
        setCursor(prop.kind == kOnOffKind ? Qt::PointingHandCursor : Qt::SizeVerCursor);
    } else if (d->needsRotation && d->rotationZone().contains(pixel)) {
        setToolTip(tr("Rotate"));
        setCursor(d->rotateCursor(p.y() < d->cy()));
    } else {
        // The flag limits unsetCursor to the first move after leaving a handle.
        if (d->cursorOverridden) {
            d->cursorOverridden = false;
            unsetCursor();
        }
        return;
    }
    d->cursorOverridden = true;
}

void EffectPropertyEditWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!d->finishDrag()) {
        event->ignore(); // on to the map beneath
        return;
    }
    update();
}
