/*
 * Edits a palette as a row of swatches with a "+" slot, and reports the colour to edit through
 * editColor. Mouse input runs as a small state machine: a press selects a swatch, moves reorder
 * it, and a release away from the row's cores removes or copies it. Colours also arrive as whole
 * palettes from the library and as drops of colour data. Hit tests and painting share the slot
 * geometry, which depends on m_liftedOut, and the fixed widget size has to follow the number of
 * colours. Edits come back through editColorChanged and onCancelledColor, which act on
 * m_editIndex.
 */
#include "colorlib/colorlistpicker2.h"

#include "colorlib/palettelibrary.h"

#include "zqcolorpicker/colordrag.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include "zqcolor/zqcolorlibrary.h"

#include "zqcommon/prompts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPolygon>
#include <QToolTip>

using ZqColorPickerLib::ColorDrag;
using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
constexpr int kMarkerSpace = 16;
// Floor used by setText, giving at least 27 * 100 + 3 = 2703 pixels of width; applyAppendSize
// sizes to the swatches present instead.
constexpr int kMinimumSlots = 100;
const QColor kSlotOutline(152, 152, 152);
const QColor kMarkerFill(80, 80, 80);
} // namespace

ColorListPicker2::ColorListPicker2(QWidget* parent)
    : QWidget(parent)
    , m_transparencyPattern(std::make_unique<QImage>(QStringLiteral(":/images/picker_transparent.png")))
{
    setAcceptDrops(true);
    setMouseTracking(true);
}

ColorListPicker2::~ColorListPicker2() = default;

QString ColorListPicker2::text()
{
    m_text = m_colors.join(QLatin1Char('|'));
    return m_text;
}

// Selects the first swatch but emits nothing: a caller that needs the editor to follow must emit
// editColor itself, as handlePaletteTableWidgetClicked does. An empty text gives one empty entry.
void ColorListPicker2::setText(const QString& text)
{
    m_text = text;
    m_colors = text.split(QLatin1Char('|'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    const QSize hint = minimumSizeHint();
    setFixedSize(qMax(m_swatchSize * qMax(int(m_colors.size()) + 1, kMinimumSlots) + 3, hint.width()),
                 qMax(m_swatchSize + 2, hint.height()));
    m_editIndex = 0;
    update();
}

// The 16 extra pixels leave room for the marker under the row: 27 + 16 = 43 beats the 29 that the
// size calculations would otherwise use.
QSize ColorListPicker2::minimumSizeHint() const
{
    return QSize(m_swatchSize * int(m_colors.size()), m_swatchSize + kMarkerSpace);
}

// Keeps one slot beyond the swatches for "+": five colours give 27 * 6 + 3 = 165 pixels. It must
// run after the list has changed, since it reads the new count.
void ColorListPicker2::applyAppendSize()
{
    const QSize hint = minimumSizeHint();
    setFixedSize(qMax(m_swatchSize * (int(m_colors.size()) + 1) + 3, hint.width()),
                 qMax(m_swatchSize + 2, hint.height()));
}

QRect ColorListPicker2::slotRect(int k) const
{
    return QRect(1 + m_swatchSize * k, 1, m_swatchSize, m_swatchSize);
}

// The core a dragged swatch must touch to target this index. With 27-pixel swatches the side is 27
// / 2 - 2 = 11, so for index 0 it covers 8 to 18 of the slot's 1 to 27, both ways.
QRect ColorListPicker2::centreRect(int index) const
{
    const int side = m_swatchSize / 2 - 2;
    return QRect(m_swatchSize * index + m_swatchSize / 4 + 2, m_swatchSize / 4 + 2, side, side);
}

QRect ColorListPicker2::draggedRect() const
{
    return QRect(m_pointer - m_grabOffset, QSize(m_swatchSize, m_swatchSize));
}

QString ColorListPicker2::getOneColor(int index) const
{
    return indexIsValid(index) ? m_colors.at(index) : QString();
}

// The index is not checked: one outside the list marks no swatch, and setColor then ignores edits.
void ColorListPicker2::setEditSwatchIndex(int index)
{
    m_editIndex = index;
    update();
}

// Does not test the maximum; the mouse paths get here through mouseIsOverAddButton, which does.
void ColorListPicker2::appendSwatch(const QString& reference)
{
    m_colors.append(reference);
    applyAppendSize();
    m_state = EditingAppended;
    m_editIndex = m_colors.size() - 1;
    emit editColor(reference);
    emit colorCountChanged();
}

void ColorListPicker2::deleteSwatch(int index)
{
    if (!indexIsValid(index))
        return;
    m_colors.removeAt(index);
    applyAppendSize();
    // After a drag the two indexes are equal, so editing passes to the left neighbour: removing
    // index 2 selects 1, and removing 0 selects the new first colour.
    if (m_dragIndex <= m_editIndex) {
        m_editIndex = qMax(m_editIndex - 1, 0);
        emit editColor(getOneColor(m_editIndex));
    }
    emit colorCountChanged();
    update();
}

void ColorListPicker2::setColor(int index, const QString& color)
{
    if (!indexIsValid(index) || m_colors.at(index) == color)
        return;
    m_colors[index] = color;
    update();
}

bool ColorListPicker2::indexIsValid(int index) const
{
    return index >= 0 && index < m_colors.size();
}

// Searches the slots on show. While a swatch is lifted out the row closes up, so the result is a
// slot number that can be one below the list index.
int ColorListPicker2::findIntersectingSwatch(const QPoint& position) const
{
    for (int k = 0; k < shownCount(); ++k)
        if (slotRect(k).contains(position))
            return k;
    return -1;
}

bool ColorListPicker2::mouseIsOverAddButton(const QPoint& position) const
{
    return mayAdd() && addButtonRect().contains(position);
}

QString ColorListPicker2::getColorToolTipAtPoint(const QPoint& position) const
{
    const int index = findIntersectingSwatch(position);
    if (index < 0)
        return QString();
    const QString reference = m_colors.at(index);
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    const QString name = library->getName(reference, ZqColorLibrary::NameOnly);
    if (!name.isEmpty())
        return name;
    if (library->get(reference).spec() == ZqColor::Yxy)
        return tr("White-Range White");
    return library->getName(reference, ZqColorLibrary::NameOrColorText);
}

void ColorListPicker2::editColorChanged(const QString& inNewColor)
{
    setColor(m_editIndex, inNewColor);
}

// A palette below the minimum is ignored and one above the maximum is cut: with limits 2 and 4,
// one colour changes nothing and six keep the first four. paletteListClicked goes out before
// editColor and carries the joined colours, not the uid.
void ColorListPicker2::handlePaletteTableWidgetClicked(const QString& inUidStr)
{
    QStringList colours = PaletteLibrary::Instance()->get(inUidStr);
    if (colours.size() < m_minColors)
        return;
    if (colours.size() > m_maxColors)
        colours = colours.mid(0, m_maxColors);
    setText(colours.join(QLatin1Char('|')));
    emit paletteListClicked(text());
    m_editIndex = 0;
    emit editColor(getOneColor(0));
    update();
}

void ColorListPicker2::onCancelledColor(const QString&)
{
    if ((m_state == EditingInserted || m_state == EditingAppended) && indexIsValid(m_editIndex)) {
        m_colors.removeAt(m_editIndex);
        applyAppendSize();
    }
    update();
}

// Puts a duplicate in front of the clicked swatch: "a|b" with target 0 becomes "a|a|b", and index
// 0 is edited. mayAdd stops it once the maximum is reached.
void ColorListPicker2::onContextMenuInsert()
{
    if (!indexIsValid(m_targetIndex) || !mayAdd())
        return;
    const QString copy = m_colors.at(m_targetIndex);
    m_colors.insert(m_targetIndex, copy);
    applyAppendSize();
    update();
    m_state = EditingInserted;
    m_editIndex = m_targetIndex;
    emit editColor(copy);
}

void ColorListPicker2::onContextMenuDelete()
{
    if (m_colors.size() > m_minColors)
        deleteSwatch(m_targetIndex);
}

bool ColorListPicker2::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = mouseIsOverAddButton(help->pos()) ? tr("Click to add a color")
                                                          : getColorToolTipAtPoint(help->pos());
    // An empty text hides a tip left from another swatch, so the call is made even with nothing
    // under the pointer.
    QToolTip::showText(help->globalPos(), tip, this);
    return true;
}

void ColorListPicker2::mousePressEvent(QMouseEvent* event)
{
    m_state = Idle;
    const QPoint position = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !contentsRect().contains(position)) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragIndex = -1;
    m_pointer = position;
    if (mouseIsOverAddButton(position)) {
        m_state = AddPressedOver;
        update();
        return;
    }
    if (shownCount() == 0)
        return;
    const int index = findIntersectingSwatch(position);
    if (index < 0)
        return;
    m_dragIndex = m_targetIndex = m_editIndex = index;
    m_grabOffset = position - slotRect(index).topLeft();
    m_state = SwatchPressed;
    emit editColor(m_colors.at(index));
    update();
}

void ColorListPicker2::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (m_state == SwatchPressed || m_state == Dragging) {
        m_pointer = position;
        // Touching no core leaves -1, which the release reads as dragged out. Moving straight
        // down, the square clears its own core (8 to 18) after 18 pixels.
        m_targetIndex = -1;
        const QRect dragged = draggedRect();
        for (int i = 0; i < m_colors.size(); ++i) {
            if (centreRect(i).intersects(dragged)) {
                m_targetIndex = i;
                break;
            }
        }
        if (indexIsValid(m_targetIndex) && indexIsValid(m_dragIndex)) {
            if (m_targetIndex != m_dragIndex) {
                m_colors.move(m_dragIndex, m_targetIndex);
                m_dragIndex = m_editIndex = m_targetIndex;
                // Also sent for a reorder, where the count stays the same, so listeners hear of
                // the new order.
                emit colorCountChanged();
            }
            m_state = Dragging;
        }
        update();
    } else if (m_state == AddPressedOver || m_state == AddPressedOff) {
        m_state = mouseIsOverAddButton(position) ? AddPressedOver : AddPressedOff;
        update();
    }
}

void ColorListPicker2::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // A swatch let go off the cores is copied when the pointer is over "+", and otherwise removed
    // if the list is above its minimum. In a full palette "+" does not count as hit, so letting go
    // there takes the removal path.
    if (m_state == Dragging && m_targetIndex == -1) {
        if (mouseIsOverAddButton(position))
            appendSwatch(getOneColor(m_dragIndex));
        else if (m_colors.size() > m_minColors)
            deleteSwatch(m_dragIndex);
    } else if (m_state == AddPressedOver && !m_colors.isEmpty()) {
        // An empty strip has no last colour to copy: it adds nothing.
        appendSwatch(m_colors.last());
    }
    m_dragIndex = -1;
    m_liftedOut = false;
    update();
}

// A strip shown again after closing has no listeners left for its three signals and must be
// connected again.
void ColorListPicker2::closeEvent(QCloseEvent* event)
{
    disconnect(this, &ColorListPicker2::editColor, nullptr, nullptr);
    disconnect(this, &ColorListPicker2::paletteListClicked, nullptr, nullptr);
    disconnect(this, &ColorListPicker2::colorCountChanged, nullptr, nullptr);
    QWidget::closeEvent(event);
}

void ColorListPicker2::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    QAction* insert = menu->addAction(tr("Insert Color"), this, &ColorListPicker2::onContextMenuInsert);
    QAction* remove = menu->addAction(tr("Delete Color"), this, &ColorListPicker2::onContextMenuDelete);
    remove->setEnabled(m_colors.size() > m_minColors);
    insert->setEnabled(mayAdd());
    m_targetIndex = findIntersectingSwatch(event->pos());
    if (indexIsValid(m_targetIndex))
        Prompts::instance()->execMenu(menu, event->globalPos());
    // The strip is the menu's parent, so without this each request would leave one more menu alive
    // until the strip is destroyed.
    menu->deleteLater();
}

void ColorListPicker2::dragEnterEvent(QDragEnterEvent* event)
{
    if (!ColorDrag::mimeDataHasColor(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_dropHighlight = true;
    update();
}

void ColorListPicker2::dragMoveEvent(QDragMoveEvent* event)
{
    m_pointer = event->position().toPoint();
    update();
}

void ColorListPicker2::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropHighlight = false;
    update();
    event->accept();
}

void ColorListPicker2::dropEvent(QDropEvent* event)
{
    m_dropHighlight = false;
    const QMimeData* data = event->mimeData();
    if (!ColorDrag::mimeDataHasColor(data)) {
        event->ignore();
        return;
    }
    QByteArray bytes;
    if (data->hasFormat(ColorDrag::LUMAPLOT3_COLOR_MIME_TYPE))
        bytes = data->data(ColorDrag::LUMAPLOT3_COLOR_MIME_TYPE);
    else if (data->hasFormat(ZQCOLOR_MIME_TYPE))
        bytes = data->data(ZQCOLOR_MIME_TYPE);
    // Cuts at the first NUL so that a terminator and what follows stay out of the reference:
    // "a,b", a NUL and more bytes end up as "a".
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Only the first of several dragged colours counts.
    const QString first = QString::fromLatin1(bytes).split(QLatin1Char(','), Qt::KeepEmptyParts).value(0);
    const QString uid = ZqColorLibrary::UidAndValueToUid(first);
    const QString reference = uid.isEmpty() ? ZqColorLibrary::UidAndValueToValue(first) : uid;

    // The drop lands where the drag last moved; a drop with no move before it
    // lands where it is.
    m_pointer = event->position().toPoint();
    const int index = findIntersectingSwatch(m_pointer);
    if (reference.isEmpty() || (index < 0 && !mayAdd())) {
        // Qt's own colour data names no colour, and a full palette takes no
        // more: an effect with too many colours would not reload as itself.
        event->ignore();
        update();
        return;
    }
    // On a swatch the drop replaces its colour; elsewhere in the widget it appends, not just on
    // "+".
    if (index >= 0) {
        m_colors[index] = reference;
        m_editIndex = index;
        emit editColor(reference);
    } else {
        m_colors.append(reference);
        applyAppendSize();
        m_state = EditingAppended;
        m_editIndex = m_colors.size() - 1;
        emit editColor(reference);
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    update();
}

// The pattern goes on before the colour, so a translucent colour lets it show through.
void ColorListPicker2::drawSwatch(QPainter& painter, const QRect& slot, const QColor& color) const
{
    painter.setPen(QPen(kSlotOutline, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(slot);
    const QRect inset = slot.adjusted(2, 2, -2, -2);
    painter.setPen(QPen(Qt::white, 2));
    if (m_transparencyPattern && !m_transparencyPattern->isNull())
        painter.setBrush(QBrush(*m_transparencyPattern));
    painter.drawRect(inset);
    painter.setBrush(color);
    painter.drawRect(inset);
}

void ColorListPicker2::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool overAdd = mouseIsOverAddButton(m_pointer);
    // Decided at paint time and read by shownCount, so hit tests follow the last painted layout.
    // With b of "a|b|c" lifted out, c is drawn in slot 1 and "+" in slot 2.
    if (m_state == SwatchPressed)
        m_liftedOut = findIntersectingSwatch(m_pointer) < 0 && !overAdd;
    else
        m_liftedOut = false;

    int k = 0;
    for (int i = 0; i < m_colors.size(); ++i) {
        if (m_liftedOut && i == m_dragIndex)
            continue;
        const QRect slot = slotRect(k++);
        drawSwatch(painter, slot, ZqColorPickerUtils::getScreenRepresentationColor(m_colors.at(i)));
        if (i == m_editIndex) {
            const QRect inset = slot.adjusted(2, 2, -2, -2);
            // For slot 0 the inset ends at y 25 and is centred on x 14, so the arrow runs from its
            // tip at y 30 to its base at y 36, inside the 43-pixel height.
            const int b = inset.bottom();
            const int c = inset.left() + inset.width() / 2;
            painter.setPen(Qt::black);
            painter.setBrush(kMarkerFill);
            painter.drawPolygon(QPolygon({QPoint(c, b + 5), QPoint(c + 6, b + 11), QPoint(c - 6, b + 11)}));
        }
    }
    if (mayAdd()) {
        const QRect slot = slotRect(k);
        painter.setPen(QPen(kSlotOutline, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(slot);
        const QRect inset = slot.adjusted(2, 2, -2, -2);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(m_state == AddPressedOver ? QColor(Qt::lightGray) : QColor(Qt::white));
        painter.drawRect(inset);
        painter.setPen(Qt::black);
        painter.drawText(inset, Qt::AlignCenter, QStringLiteral("+"));
    }
    // Painted after the row, so the dragged swatch lies over its neighbours and the "+" slot.
    if (indexIsValid(m_dragIndex)) {
        painter.save();
        if (m_liftedOut)
            painter.setOpacity(0.5);
        const QRect dragged = draggedRect();
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(dragged);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(ZqColorPickerUtils::getScreenRepresentationColor(m_colors.at(m_dragIndex)));
        painter.drawRect(dragged.adjusted(2, 2, -2, -2));
        painter.restore();
    }
    if (m_dropHighlight) {
        QRect outline;
        if (overAdd)
            outline = addButtonRect();
        else if (const int index = findIntersectingSwatch(m_pointer); index >= 0)
            outline = slotRect(index);
        if (!outline.isNull()) {
            painter.setPen(QPen(Qt::black, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(outline);
        }
    }
}
