/*
 * Shows a press by a border one pixel thicker and turns a press and release inside the frame into
 * clicked().
 */
#include "clickableframe.h"

#include <QMouseEvent>

ClickableFrame::ClickableFrame(QWidget* parent)
    : QFrame(parent), m_normalLineWidth(lineWidth()), m_pressedLineWidth(lineWidth() + 1)
{
}

bool ClickableFrame::mouseInFrame(QMouseEvent* event) const
{
    // Global coordinates on both sides let this work while the mouse is dragged outside the frame.
    return QRect(mapToGlobal(QPoint(0, 0)), size()).contains(event->globalPosition().toPoint());
}

void ClickableFrame::mousePressEvent(QMouseEvent*)
{
    setLineWidth(m_pressedLineWidth);
    update();
}

void ClickableFrame::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging out restores the normal border and dragging back thickens it again, with a repaint
    // only on a change.
    const bool inside = mouseInFrame(event);
    if (inside && lineWidth() != m_pressedLineWidth) {
        setLineWidth(m_pressedLineWidth);
        update();
    } else if (!inside && lineWidth() != m_normalLineWidth) {
        setLineWidth(m_normalLineWidth);
        update();
    }
    QFrame::mouseMoveEvent(event);
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (lineWidth() != m_normalLineWidth) {
        setLineWidth(m_normalLineWidth);
        update();
    }
    // The base handler still runs after this signal, so a slot must not delete the frame directly.
    if (mouseInFrame(event))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}
