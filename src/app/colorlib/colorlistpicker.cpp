/*
 * Shows a "|"-joined colour list as a row of swatches ending in a "+" slot, and turns mouse and
 * menu input into edits of that list. A press records what was hit, moves reorder the list in
 * place, and the release decides whether an edit or an append follows. Editing is handed out with
 * editColor, and the answers come back through onColorChanged and onCancelledColor, which work on
 * m_editIndex. That index and m_state must be set before the emit, since a directly connected slot
 * runs inside it.
 */
#include "colorlib/colorlistpicker.h"

#include "zqcolorpicker/zqcolorpickerutils.h"

#include "zqcommon/prompts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
const QString kNewColor = QStringLiteral("#000000");
// A drag targets a swatch through a 5 by 5 pixel core, 4 pixels in from its corner, rather than
// through its full square.
constexpr int kCentreInset = 4;
constexpr int kCentreSize = 5;
} // namespace

ColorListPicker::ColorListPicker(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
}

// applyFixedSize asks for minimumSizeHint, which Qt takes from the layout built here, so the
// margins and the frame set the floor for the strip's size.
void ColorListPicker::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ColorListPicker"));
    setWindowTitle(tr("Color Picker"));
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_gridLayout->setSpacing(6);
    m_gridLayout->setContentsMargins(9, 9, 9, 9);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    m_gridLayout->addWidget(m_frame, 0, 0);
    resize(minimumSizeHint().expandedTo(QSize(100, 17)));
}

QString ColorListPicker::text()
{
    m_text = m_colors.join(QLatin1Char('|'));
    return m_text;
}

// Empty parts are kept, so "a||b" gives three entries and an empty text gives one empty entry, not
// an empty list.
void ColorListPicker::setText(const QString& text)
{
    m_colors = text.split(QLatin1Char('|'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    m_text = text;
    applyFixedSize(m_colors.size());
    update();
}

// Squares touch without overlapping: swatch 0 covers x 1 to 15 and swatch 1 covers 16 to 30. An
// index equal to the count gives the "+" slot.
QRect ColorListPicker::swatchRect(int index) const
{
    return QRect(1 + kSwatchSize * index, 1, kSwatchSize, kSwatchSize);
}

// The 18 extra pixels hold the "+" slot and 3 pixels of edge: three colours need 15 * 3 + 18 = 63.
// The size is fixed, so it must be applied again after a change of count, or the "+" slot could
// fall outside the widget.
void ColorListPicker::applyFixedSize(int colorCount)
{
    const QSize hint = minimumSizeHint();
    setFixedSize(qMax(kSwatchSize * colorCount + 18, hint.width()), qMax(hint.height(), 17));
}

void ColorListPicker::setColor(int index, const QString& color)
{
    if (!indexIsValid(index) || m_colors.at(index) == color)
        return;
    m_colors[index] = color;
    update();
}

bool ColorListPicker::indexIsValid(int index) const
{
    return index >= 0 && index < m_colors.size();
}

bool ColorListPicker::mouseIsOverAddButton(const QPointF& position) const
{
    return addButtonRect().contains(position.toPoint());
}

int ColorListPicker::swatchAt(const QPointF& position) const
{
    for (int i = 0; i < m_colors.size(); ++i)
        if (swatchRect(i).contains(position.toPoint()))
            return i;
    return -1;
}

QRect ColorListPicker::draggedRect() const
{
    const QPointF topLeft = m_pointer - m_grabOffset;
    return QRect(int(topLeft.x()), int(topLeft.y()), kSwatchSize, kSwatchSize);
}

void ColorListPicker::onColorChanged(const QString&, const QString& newColor)
{
    setColor(m_editIndex, newColor);
}

void ColorListPicker::onSetColor(const QString&)
{
    // The strip shows the colour once it is accepted, not while it is picked.
}

// Takes back only a swatch that was added for this edit. For an existing swatch it just repaints;
// putting the old colour back is left to the host.
void ColorListPicker::onCancelledColor(const QString&)
{
    if ((m_state == EditingInserted || m_state == EditingAppended) && indexIsValid(m_editIndex)) {
        m_colors.removeAt(m_editIndex);
        applyFixedSize(m_colors.size());
    }
    update();
}

// The new swatch takes the clicked position and pushes the clicked one right: "a|b" with target 1
// becomes "a|#000000|b", and index 1 is edited.
void ColorListPicker::onContextMenuInsert()
{
    if (!indexIsValid(m_targetIndex))
        return;
    m_colors.insert(m_targetIndex, kNewColor);
    applyFixedSize(m_colors.size());
    update();
    m_state = EditingInserted;
    m_editIndex = m_targetIndex;
    emit editColor(m_colors.at(m_editIndex));
}

void ColorListPicker::onContextMenuDelete()
{
    if (!indexIsValid(m_targetIndex) || m_colors.size() < 2)
        return;
    m_colors.removeAt(m_targetIndex);
    applyFixedSize(m_colors.size());
    update();
}

void ColorListPicker::mousePressEvent(QMouseEvent* event)
{
    m_state = Idle;
    const QPointF position = event->position();
    if (event->button() != Qt::LeftButton || !contentsRect().contains(position.toPoint())) {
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
    const int index = swatchAt(position);
    if (index < 0)
        return;
    m_dragIndex = m_targetIndex = index;
    m_grabOffset = position - QPointF(swatchRect(index).topLeft());
    m_state = SwatchPressed;
    update();
}

void ColorListPicker::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    if (m_state == SwatchPressed || m_state == Reordering) {
        m_pointer = event->position();
        const QRect dragged = draggedRect();
        // The lowest matching index wins. Dragged right from swatch 0, the square reaches the core
        // of swatch 1 after 5 pixels but touches its own until 8, so the swap comes at 9; dragged
        // left from swatch 1 it comes at 7.
        m_targetIndex = -1;
        for (int i = 0; i < m_colors.size(); ++i) {
            const QRect centre(kCentreInset + 1 + kSwatchSize * i, kCentreInset + 1, kCentreSize, kCentreSize);
            if (centre.intersects(dragged)) {
                m_targetIndex = i;
                break;
            }
        }
        // A swatch still over its own centre has not been moved: a press
        // with a little jitter must still ask for the swatch to be edited.
        if (indexIsValid(m_targetIndex) && indexIsValid(m_dragIndex) && m_targetIndex != m_dragIndex) {
            // The drag index follows the moved colour, so one drag can pass several swatches. The
            // Reordering state also keeps the release from asking for an edit.
            m_colors.move(m_dragIndex, m_targetIndex);
            m_dragIndex = m_targetIndex;
            m_state = Reordering;
        }
        update();
    } else if (m_state == AddPressedOver || m_state == AddPressedOff) {
        m_state = mouseIsOverAddButton(event->position()) ? AddPressedOver : AddPressedOff;
        update();
    }
}

void ColorListPicker::mouseReleaseEvent(QMouseEvent*)
{
    if (m_state == SwatchPressed && indexIsValid(m_dragIndex)) {
        m_editIndex = m_dragIndex;
        emit editColor(m_colors.at(m_editIndex));
    } else if (m_state == AddPressedOver) {
        m_colors.append(kNewColor);
        applyFixedSize(m_colors.size());
        m_state = EditingAppended;
        m_editIndex = m_colors.size() - 1;
        emit editColor(m_colors.at(m_editIndex));
    }
    m_dragIndex = -1;
    update();
}

void ColorListPicker::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(tr("Insert Color"), this, &ColorListPicker::onContextMenuInsert);
    QAction* remove = menu.addAction(tr("Delete Color"), this, &ColorListPicker::onContextMenuDelete);
    if (m_colors.size() < 2) {
        remove->setEnabled(false);
        remove->setText(tr("Delete Color: Can't delete last color"));
    }
    // Both actions read m_targetIndex, so it is set before the menu is shown; away from a swatch
    // no menu appears.
    m_targetIndex = swatchAt(event->pos());
    if (indexIsValid(m_targetIndex))
        Prompts::instance()->execMenu(&menu, event->globalPos());
}

void ColorListPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::white);
    for (int i = 0; i < m_colors.size(); ++i) {
        painter.setBrush(ZqColorPickerUtils::getScreenRepresentationColor(m_colors.at(i)));
        painter.drawRect(swatchRect(i));
    }
    const QRect add = addButtonRect();
    painter.setBrush(m_state == AddPressedOver ? QColor(Qt::lightGray) : QColor(Qt::white));
    painter.drawRect(add);
    painter.setPen(Qt::black);
    painter.drawText(add, Qt::AlignCenter, QStringLiteral("+"));
    if (indexIsValid(m_dragIndex)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZqColorPickerUtils::getScreenRepresentationColor(m_colors.at(m_dragIndex)));
        painter.drawRect(draggedRect());
    }
}

void ColorListPicker::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // window() is the top-level window, so inside a dialog these keys close the dialog, not
        // just the strip.
        window()->close();
        break;
    default:
        break; // other keys are taken and do nothing
    }
}

// Drops every editColor connection, so a strip shown again after closing must be connected again
// before a host can edit its colours.
void ColorListPicker::closeEvent(QCloseEvent* event)
{
    disconnect(this, &ColorListPicker::editColor, nullptr, nullptr);
    QWidget::closeEvent(event);
}

bool ColorListPicker::event(QEvent* event)
{
    return QWidget::event(event);
}
