/*
 * Keeps a text box in map units, draws it, stores it as XML and turns mouse gestures into undo
 * steps. Setters store a value and emit needsRepaint, which the object also receives itself to
 * keep the resize overlay on the box. Selection runs on self-connected signals: setActive switches
 * between inactive and active-only, drag steps enter the drag state, and a release returns to
 * active-only, where the move is committed as one macro. Resizing stays outside these states: the
 * start records the geometry, each step changes the box live, and the release restores it or
 * executes one command.
 */
#include "annotation.h"

#include "map/dragpos.h"
#include "map/mapwidget.h"
#include "map/resizeobjectwidget.h"
#include "project/xmltree.h"
#include "undo/macrocommand.h"
#include "undo/resizeannotationcommand.h"
#include "undo/setannotationactivecommand.h"
#include "undo/setannotationfontfamilycommand.h"
#include "undo/setannotationheightcommand.h"
#include "undo/setannotationtextcommand.h"
#include "undo/setannotationtextsizecommand.h"
#include "undo/setannotationwidthcommand.h"
#include "undo/setannotationxcommand.h"
#include "undo/setannotationycommand.h"
#include "undo/uidgenerator.h"
#include "zqcommon/domtext.h"

#include <QDomDocument>
#include <QList>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

// These names are the file format: createElement writes them and loadElement looks them up.
// Renaming an attribute makes existing files fall back to its default, and renaming the element
// makes loadElement refuse them.
static const QString ANNOTATION_ROOT_ELEMENT = QStringLiteral("Annotation");
static const QString ANNOTATION_UID_ATTRIBUTE = QStringLiteral("uid");
static const QString ANNOTATION_TEXT_ATTRIBUTE = QStringLiteral("text");
static const QString ANNOTATION_X_ATTRIBUTE = QStringLiteral("x");
static const QString ANNOTATION_Y_ATTRIBUTE = QStringLiteral("y");
static const QString ANNOTATION_WIDTH_ATTRIBUTE = QStringLiteral("width");
static const QString ANNOTATION_HEIGHT_ATTRIBUTE = QStringLiteral("height");
static const QString ANNOTATION_ACTIVE_ATTRIBUTE = QStringLiteral("active");
static const QString ANNOTATION_SIZE_ATTRIBUTE = QStringLiteral("size");
static const QString ANNOTATION_FONTFAMILY_ATTRIBUTE = QStringLiteral("fontFamily");
// The order the file has always listed them in.
[[maybe_unused]] static const bool kAnnotationAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    ANNOTATION_ROOT_ELEMENT,
    {ANNOTATION_UID_ATTRIBUTE, ANNOTATION_TEXT_ATTRIBUTE, ANNOTATION_X_ATTRIBUTE, ANNOTATION_Y_ATTRIBUTE,
     ANNOTATION_WIDTH_ATTRIBUTE, ANNOTATION_HEIGHT_ATTRIBUTE, ANNOTATION_ACTIVE_ATTRIBUTE, ANNOTATION_SIZE_ATTRIBUTE,
     ANNOTATION_FONTFAMILY_ATTRIBUTE});

namespace {

// Positions read from a file stay within reach of the map's pixel arithmetic.
const double kMaxCoordinate = 1.0e6;

// A number from the file; text that is no finite number reads as 0.
double readReal(const XmlElement& e, const QString& name, const QString& def)
{
    bool ok = false;
    // The C locale keeps the decimal point a dot whatever the user's language. The default stands
    // in for a missing attribute; one that is present but unreadable, such as "abc", gives 0
    // instead.
    const double v = QLocale::c().toDouble(e.attribute(name, def).trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString realText(double v)
{
    // The shortest digits that read back as the same double, so repeated saving and loading does
    // not shift the box; 0.1 is written as "0.1".
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Widget pixels from a real number, without leaving the int range.
int toPixel(double v)
{
    // NaN is the one value that differs from itself. The clamp would let it through, and
    // converting it to int is undefined.
    if (!(v == v))
        return 0;
    // Half the int range leaves room to add two results without overflow: 1073741823 twice is
    // 2147483646. The conversion drops the fraction.
    return int(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2)));
}

// All four edges count as inside, so a point exactly on the border is a hit.
bool inside(const QRectF& r, const QPointF& p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

} // namespace

Annotation::Annotation(QObject* parent, MapWidget& map)
    : QObject(parent),
      m_map(map),
      m_text(tr("edit text")),
      m_uid(UidGenerator::Instance()->createUid()),
      m_fontFamily(QStringLiteral("Arial"))
{
    // Made before outside code can connect to this object, so the overlay is placed before
    // directly connected outside slots run.
    connect(this, &Annotation::needsRepaint, this, &Annotation::handleNeedsRepaint);
    connect(&m_map, &MapWidget::scaleChanged, this, &Annotation::handleScaleChanged);
    // The selection states move during the emission of these signals.
    auto transition = [this](auto signal, std::initializer_list<State> from, State to) {
        // The array behind an initializer_list ends with the call, so the lambda has to capture a
        // copy. A signal that arrives in a state missing from the list is ignored.
        const QList<State> states(from);
        connect(this, signal, this, [this, states, to] {
            if (states.contains(m_state))
                enter(to);
        });
    };
    // Activating a box that is already selected does not enter the state again, so nothing is
    // committed twice.
    transition(&Annotation::activated, {InactiveState}, ActiveOnlyState);
    transition(&Annotation::deactivated, {ActiveOnlyState}, InactiveState);
    // A drag step leaves the drag state and enters it again.
    transition(&Annotation::dragging, {ActiveOnlyState, DragState}, DragState);
    transition(&Annotation::stopDragging, {DragState}, ActiveOnlyState);
    enter(InactiveState);
}

// The overlay is held by a QPointer: if the map has already destroyed it, the pointer is null and
// the delete does nothing.
Annotation::~Annotation()
{
    // The overlay is the map's child; it must not outlive the box it frames.
    delete m_resizeWidget;
}

Annotation& Annotation::operator=(const Annotation& other)
{
    if (this == &other)
        return *this;
    // Going through the setters applies the minimum size and tells listeners about each value; no
    // undo step is made.
    setText(other.text());
    setX(other.x());
    setY(other.y());
    setWidth(other.width());
    setHeight(other.height());
    return *this;
}

// ---------------------------------------------------------------- values

void Annotation::setText(const QString& text)
{
    m_text.setText(ZqCommonUtils::DomText::writable(text));
    // The parameter hides the method of the same name, so this-> is needed to send the text as
    // stored rather than as passed in.
    emit textChanged(m_uid, this->text());
    emit needsRepaint();
}

void Annotation::setFontFamily(const QString& family)
{
    if (family.isEmpty())
        return;
    m_fontFamily = family;
    // Font family and text size have no signal of their own; textChanged is sent with the text
    // unchanged so that listeners still hear of the edit.
    emit textChanged(m_uid, text());
    emit needsRepaint();
}

void Annotation::setTextSize(int size)
{
    // Refused, not clamped: 72 leaves the old size in place and emits nothing.
    if (size < kMinTextSize || size > kMaxTextSize)
        return;
    m_textSize = size;
    emit textChanged(m_uid, text());
    emit needsRepaint();
}

void Annotation::setX(double x)
{
    m_x = x;
    emit locationChanged(this, m_x, m_y);
    emit needsRepaint();
}

void Annotation::setY(double y)
{
    m_y = y;
    emit locationChanged(this, m_x, m_y);
    emit needsRepaint();
}

void Annotation::setWidth(double width)
{
    // Only the minimum is enforced here, so 10 becomes 30. The ceiling kMaxSize is applied by the
    // command factory and by loadElement. The signal carries the value after the limit.
    m_width = std::max(width, kMinWidth);
    emit dimensionsChanged(this, m_width, m_height);
    emit needsRepaint();
}

void Annotation::setHeight(double height)
{
    m_height = std::max(height, kMinHeight);
    emit dimensionsChanged(this, m_width, m_height);
    emit needsRepaint();
}

void Annotation::setActive(bool active)
{
    // Stored before the signals go out, so slots that ask active() see the new value.
    m_active = active;
    if (active)
        emit activated();
    else
        emit deactivated();
    emit needsRepaint();
}

void Annotation::setDirty()
{
    emit needsRepaint();
}

QRectF Annotation::apparentRect() const
{
    return QRectF(m_map.toApparentX(m_x), m_map.toApparentY(m_y), m_map.scale(m_width), m_map.scale(m_height));
}

double Annotation::xApparent() const { return m_map.toApparentX(m_x); }
double Annotation::yApparent() const { return m_map.toApparentY(m_y); }
double Annotation::widthApparent() const { return m_map.scale(QPointF(m_width, m_height)).x(); }
double Annotation::heightApparent() const { return m_map.scale(QPointF(m_width, m_height)).y(); }

QVariant Annotation::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text();
    case Qt::ToolTipRole:
        return tr("Annotation \"%1\"").arg(text());
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------- hit tests

bool Annotation::ptClicked(QMouseEvent*) { return false; }
Point* Annotation::overPoint(QMouseEvent*) { return nullptr; }
bool Annotation::overAutoNumberNodeWidget(const QPointF&) const { return false; }

bool Annotation::containsPoint(double x, double y)
{
    return inside(rect(), QPointF(x, y));
}

int Annotation::overResizeWidget(const QPointF& pt) const
{
    // The handles are tested in widget pixels, unlike containsPoint, which works in map units.
    // Their squares therefore stay 13 pixels wide at every zoom.
    const QRectF r = m_map.toApparentCoords(rect());
    const double X = r.x(), Y = r.y(), W = r.width(), H = r.height();
    // Clockwise from the top left: 1 is the top left corner, 3 the top right, 5 the bottom right,
    // 7 the bottom left, with the even numbers on the edge middles. The order decides the returned
    // number. For a box at X 100 with width 200, the left squares span 90.5 to 103.5, the middle
    // ones 193.5 to 206.5 and the right ones 296.5 to 309.5.
    const QPointF corners[] = {{X - 9.5, Y - 9.5},          {X + W / 2 - 6.5, Y - 9.5}, {X + W - 3.5, Y - 9.5},
                               {X + W - 3.5, Y + H / 2 - 6.5}, {X + W - 3.5, Y + H - 3.5}, {X + W / 2 - 6.5, Y + H - 3.5},
                               {X - 9.5, Y + H - 3.5},       {X - 9.5, Y + H / 2 - 6.5}};
    // On a box so small that the squares overlap, the lowest number wins.
    for (int i = 0; i < 8; ++i) {
        if (inside(QRectF(corners[i], QSizeF(13, 13)), pt))
            return i + 1;
    }
    return NoHandle;
}

// ---------------------------------------------------------------- commands

Command* Annotation::createSetAnnotationXCommand(QObject* parent, double x)
{
    return new SetAnnotationXCommand(parent, this, x);
}

Command* Annotation::createSetAnnotationYCommand(QObject* parent, double y)
{
    return new SetAnnotationYCommand(parent, this, y);
}

Command* Annotation::createSetAnnotationWidthCommand(QObject* parent, double width)
{
    // setWidth knows no upper limit, so it is applied before the command gets the value: 40000
    // becomes 35000.
    return new SetAnnotationWidthCommand(parent, this, std::min(width, kMaxSize));
}

Command* Annotation::createSetAnnotationHeightCommand(QObject* parent, double height)
{
    return new SetAnnotationHeightCommand(parent, this, std::min(height, kMaxSize));
}

Command* Annotation::createSetAnnotationTextCommand(QObject* parent, const QString& text)
{
    // Passed through the same writable() call as in setText, so the command is not handed the raw
    // input.
    return new SetAnnotationTextCommand(parent, this, ZqCommonUtils::DomText::writable(text));
}

Command* Annotation::createSetAnnotationTextSizeCommand(QObject* parent, int size)
{
    return new SetAnnotationTextSizeCommand(parent, this, size);
}

Command* Annotation::createSetAnnotationFontFamilyCommand(QObject* parent, const QString& family)
{
    return new SetAnnotationFontFamilyCommand(parent, this, family);
}

Command* Annotation::createSetAnnotationActiveCommand(BackgroundLayer* layer, bool active, bool previous)
{
    return new SetAnnotationActiveCommand(layer, this, active, previous);
}

// ---------------------------------------------------------------- file element

QDomElement Annotation::createElement(QDomDocument& doc, bool& ok)
{
    // Nothing below can fail, so ok is true from the start.
    ok = true;
    QDomElement e = doc.createElement(ANNOTATION_ROOT_ELEMENT);
    e.setAttribute(ANNOTATION_UID_ATTRIBUTE, m_uid);
    e.setAttribute(ANNOTATION_TEXT_ATTRIBUTE, text());
    e.setAttribute(ANNOTATION_X_ATTRIBUTE, realText(m_x));
    e.setAttribute(ANNOTATION_Y_ATTRIBUTE, realText(m_y));
    e.setAttribute(ANNOTATION_WIDTH_ATTRIBUTE, realText(m_width));
    e.setAttribute(ANNOTATION_HEIGHT_ATTRIBUTE, realText(m_height));
    e.setAttribute(ANNOTATION_ACTIVE_ATTRIBUTE, m_active ? 1 : 0);
    e.setAttribute(ANNOTATION_SIZE_ATTRIBUTE, m_textSize);
    e.setAttribute(ANNOTATION_FONTFAMILY_ATTRIBUTE, m_fontFamily);
    return e;
}

bool Annotation::loadElement(const XmlElement& e, QString&, bool full)
{
    if (e.tagName() != ANNOTATION_ROOT_ELEMENT)
        return false;
    // Set before the values, because setText emits textChanged with m_uid and listeners would
    // otherwise get the constructor's uid.
    if (full)
        m_uid = e.attribute(ANNOTATION_UID_ATTRIBUTE);
    setText(e.attribute(ANNOTATION_TEXT_ATTRIBUTE, QStringLiteral("empty attribute")));
    // readReal has already turned NaN and infinity into 0, so the clamp sees finite numbers;
    // 5000000 comes in as 1000000.
    setX(std::clamp(readReal(e, ANNOTATION_X_ATTRIBUTE, QStringLiteral("0.0")), -kMaxCoordinate, kMaxCoordinate));
    setY(std::clamp(readReal(e, ANNOTATION_Y_ATTRIBUTE, QStringLiteral("0.0")), -kMaxCoordinate, kMaxCoordinate));
    // A stored size obeys the same ceiling as a typed one.
    setWidth(std::min(readReal(e, ANNOTATION_WIDTH_ATTRIBUTE, QStringLiteral("0.0")), kMaxSize));
    // A missing or unreadable height reads as 0 and setHeight raises it to 20; in the same way the
    // width becomes 30.
    setHeight(std::min(readReal(e, ANNOTATION_HEIGHT_ATTRIBUTE, QStringLiteral("0.0")), kMaxSize));
    // Text that is no integer gives 0, which setTextSize refuses, so a new annotation keeps its
    // 14.
    setTextSize(e.attribute(ANNOTATION_SIZE_ATTRIBUTE, QStringLiteral("14")).trimmed().toInt());
    setFontFamily(e.attribute(ANNOTATION_FONTFAMILY_ATTRIBUTE));
    // Last, because activating creates the overlay and places it from the geometry read above.
    if (full)
        setActive(e.attribute(ANNOTATION_ACTIVE_ATTRIBUTE, QStringLiteral("0")).trimmed().toInt() != 0);
    return true;
}

XmlElement Annotation::firstElement(const XmlElement& parent)
{
    return parent.firstChildElement(ANNOTATION_ROOT_ELEMENT);
}

bool Annotation::readAnnotation(XmlElement& element, QObject* parent, QString& error, MapWidget& map,
                                Annotation*& out, bool full)
{
    out = nullptr;
    // The end of the list is a success with out null, so a reading loop has to test out as well as
    // the result.
    if (element.isNull())
        return true;
    out = new Annotation(parent, map);
    // On failure out still points to the new object, which belongs to parent as its QObject child,
    // and element has not moved on.
    if (!out->loadElement(element, error, full))
        return false;
    if (!full)
        out->setUid(UidGenerator::Instance()->createUid());
    element = element.nextSiblingElement(ANNOTATION_ROOT_ELEMENT);
    return true;
}

bool Annotation::annotationFromElement(XmlElement& element, QObject* parent, QString& error, MapWidget& map,
                                       Annotation*& out)
{
    return readAnnotation(element, parent, error, map, out, true);
}

bool Annotation::uniqueAnnotationFromElement(XmlElement& element, QObject* parent, QString& error, MapWidget& map,
                                             Annotation*& out)
{
    return readAnnotation(element, parent, error, map, out, false);
}

// ---------------------------------------------------------------- painting

void Annotation::paint(QPainter& painter, bool layerActive)
{
    const QRectF box = apparentRect();
    // A selected box is framed by its resize overlay, so the dashed outline is drawn just for
    // unselected boxes while the layer is active.
    if (!m_active && layerActive) {
        painter.save();
        painter.setPen(QPen(QBrush(Qt::lightGray), 1.0, Qt::DashLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        painter.restore();
    }

    // Truncated, not rounded: size 15 at zoom 1.5 draws at 22 pixels.
    const int pixelSize = toPixel(m_map.scale(double(m_textSize)));
    if (pixelSize < 1)
        return; // too small to draw any glyph
    painter.save();
    QFont font = painter.font();
    font.setFamily(m_fontFamily);
    font.setWeight(QFont::Bold);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    QColor color = layerActive ? QColor(Qt::black) : QColor(Qt::darkGray);
    // 150 of 255 lets the map show through the text.
    color.setAlpha(150);
    painter.setPen(color);
    // The box places and wraps the text but does not cut it: a line that
    // needs more room than the box gives runs on past its edge.
    painter.drawText(box.adjusted(3, 0, -3, 0), Qt::TextWordWrap | Qt::TextDontClip, text());
    painter.restore();
}

// ---------------------------------------------------------------- dragging

void Annotation::handleStartDrag(QPointF pt)
{
    const QPointF a = m_map.toActualCoords(pt);
    m_dragStart = a;
    m_hasDragStart = true;
    // The first step is measured from the press point, so the box keeps its offset from the
    // pointer instead of jumping to it.
    m_lastDrag = a;
    // Saved before any step moves the box: it is the old position for undo and the mark for a drag
    // that ends where it began.
    m_gestureStart = QPointF(m_x, m_y);
    emit dragging(a.x(), a.y());
}

void Annotation::handleDrag(QPointF delta)
{
    // Here the argument is a distance from the last handled point, not a position as in
    // handleStopDrag. From (100, 50), a step of (5, 0) in map units gives (105, 50). m_lastDrag
    // follows in handleDragStateEntered, after the box has moved.
    m_currentDrag = m_lastDrag + m_map.toActualCoords(delta);
    m_hasCurrentDrag = true;
    emit dragging(m_currentDrag.x(), m_currentDrag.y());
}

void Annotation::handleStopDrag(QPointF pt)
{
    m_currentDrag = m_map.toActualCoords(pt);
    m_hasCurrentDrag = true;
    m_dragged = true;
    // The slots run during this emit, so the move is committed in handleActiveOnlyStateEntered
    // before the flag is cleared below.
    emit stopDragging(m_currentDrag.x(), m_currentDrag.y());
    // Outside a drag (the box was not selected) nothing was committed.
    m_dragged = false;
}

void Annotation::handleDragStateEntered()
{
    // A step that arrives without handleStartDrag makes its own point the start and the box's
    // present position the old one for undo.
    if (!m_hasDragStart) {
        m_dragStart = m_currentDrag;
        m_hasDragStart = m_hasCurrentDrag;
        m_gestureStart = QPointF(m_x, m_y);
    }
    if (!m_hasCurrentDrag)
        return; // no step yet
    // Moves by the difference since the last step: from (100, 50) to (105, 48) adds 5 to x and
    // takes 2 from y.
    moveBy(m_currentDrag.x() - m_lastDrag.x(), m_currentDrag.y() - m_lastDrag.y());
    if (m_resizeWidget)
        m_resizeWidget->move(toPixel(m_map.toApparentX(m_x)), toPixel(m_map.toApparentY(m_y)));
    m_lastDrag = m_currentDrag;
}

void Annotation::moveBy(double dx, double dy)
{
    // Signals go out after each coordinate, as with setX followed by setY, so the first
    // locationChanged carries the new x with the old y.
    m_x += dx;
    emit locationChanged(this, m_x, m_y);
    emit needsRepaint();
    m_y += dy;
    emit locationChanged(this, m_x, m_y);
    emit needsRepaint();
}

// ---------------------------------------------------------------- resizing

void Annotation::handleStartResize(const QRectF& rect)
{
    // The overlay's rectangle is in widget pixels, while the sizes and position saved next are in
    // map units.
    m_rectAtResizeStart = rect;
    m_widthAtResizeStart = m_width;
    m_heightAtResizeStart = m_height;
    m_gestureStart = QPointF(m_x, m_y);
    emit startResizing();
}

void Annotation::handleResize(const QRectF& rect)
{
    const double s = m_map.scale(1.0);
    // Dividing by the scale turns pixels into map units. At scale 2, 300 pixels give 150, while 40
    // pixels give 20 and are raised to 30.
    const double newWidth = std::max(kMinWidth, rect.width() / s);
    const double newHeight = std::max(kMinHeight, rect.height() / s);
    // Sized from the limited values, so the overlay stops shrinking together with the box.
    if (m_resizeWidget)
        m_resizeWidget->setFixedSize(toPixel(m_map.scale(newWidth)), toPixel(m_map.scale(newHeight)));
    const QPointF p = m_map.toActualCoords(rect.topLeft());
    // The box changes directly while the handle is pulled; the undo step is made once, in
    // handleStopResize.
    setX(p.x());
    setY(p.y());
    setWidth(newWidth);
    setHeight(newHeight);
}

void Annotation::handleStopResize(const QRectF& rect)
{
    if (rect == m_rectAtResizeStart) {
        // Released where it was pressed: the box is as it was, and no step.
        setX(m_gestureStart.x());
        // The saved numbers replace those that live resizing computed from pixels, which may
        // differ in the last digits.
        setY(m_gestureStart.y());
        setWidth(m_widthAtResizeStart);
        setHeight(m_heightAtResizeStart);
        emit stopResizing();
        return;
    }
    const double s = m_map.scale(1.0);
    m_dragged = true;
    // The position is recorded too: a pull on the top or left edge moves the box.
    Command* command = new ResizeAnnotationCommand(&m_map, this, rect.width() / s, rect.height() / s,
                                                   m_widthAtResizeStart, m_heightAtResizeStart, QPointF(m_x, m_y),
                                                   m_gestureStart);
    // A command that did not execute is deleted here; after a success this method no longer
    // touches it.
    if (!command->execute())
        delete command;
    m_dragged = false;
    emit stopResizing();
}

void Annotation::placeResizeWidget()
{
    // There is no overlay before the first selection, and the map may have deleted it since.
    if (!m_resizeWidget)
        return;
    const QRectF r = apparentRect();
    m_resizeWidget->move(toPixel(r.x()), toPixel(r.y()));
    m_resizeWidget->setFixedSize(std::max(0, toPixel(r.width())), std::max(0, toPixel(r.height())));
    m_resizeWidget->setRectF(r);
}

void Annotation::handleScaleChanged()
{
    // Zooming changes no map value and so sends no needsRepaint from the setters, yet the
    // overlay's pixels are different.
    placeResizeWidget();
}

void Annotation::handleNeedsRepaint()
{
    placeResizeWidget();
}

// ---------------------------------------------------------------- selection states

void Annotation::enter(State state)
{
    // Set before the handler runs, because the handlers emit signals and execute commands, and a
    // transition triggered by those must be judged from the new state.
    m_state = state;
    switch (state) {
    case InactiveState:
        handleInactiveStateEntered();
        break;
    case ActiveOnlyState:
        handleActiveOnlyStateEntered();
        break;
    case DragState:
        handleDragStateEntered();
        break;
    }
}

void Annotation::handleInactiveStateEntered()
{
    if (m_resizeWidget)
        m_resizeWidget->hide();
    // Forgetting the drag points keeps an old drag from being committed at the next selection.
    m_hasDragStart = false;
    m_hasCurrentDrag = false;
}

void Annotation::handleActiveOnlyStateEntered()
{
    // Adds the motion between the last step and the release. With the box at 40, the last step at
    // 100 and the release at 103, x becomes 43.
    const double x = m_x + (m_currentDrag.x() - m_lastDrag.x());
    const double y = m_y + (m_currentDrag.y() - m_lastDrag.y());
    // Without a drag start this is a plain selection, and neither branch runs.
    if (m_hasDragStart && x == m_gestureStart.x() && y == m_gestureStart.y()) {
        // Back where it started (a drag without motion): no step.
        setX(x);
        setY(y);
    } else if (m_hasDragStart) {
        // One undo step for the whole drag: the commands take the position
        // at the start of the drag as their old value while dragged is set.
        m_dragged = true;
        auto* macro = new MacroCommand(this, true);
        macro->addCommand(createSetAnnotationXCommand(this, x));
        macro->addCommand(createSetAnnotationYCommand(this, y));
        macro->setDescription(tr("Move Annotation"));
        if (!macro->execute())
            delete macro;
        m_dragged = false;
    }
    // Cleared after the commit, since the tests above still need the flag.
    m_hasDragStart = false;
    m_hasCurrentDrag = false;
    // Created and connected once, at the first selection; later deselections just hide it, so the
    // slots are not connected twice.
    if (!m_resizeWidget) {
        m_resizeWidget = new ResizeObjectWidget(&m_map, false);
        connect(m_resizeWidget, &ResizeObjectWidget::startResize, this, &Annotation::handleStartResize);
        connect(m_resizeWidget, &ResizeObjectWidget::resize, this, &Annotation::handleResize);
        connect(m_resizeWidget, &ResizeObjectWidget::stopResize, this, &Annotation::handleStopResize);
    }
    // Placed before it is shown, so it does not appear for a moment at its old position.
    placeResizeWidget();
    m_resizeWidget->show();
}
