/*
 * Focus events drive the editing flag. Gaining focus sets it from how the focus came, and losing
 * focus clears it. The highlight flag gates the frame and, while off, makes editing count as
 * enabled whatever the editing flag holds.
 */
#include "zqcolorpicker/colorselectorwidget.h"

#include "zqcommon/keyboardstate.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

namespace ZqColorPickerLib {

ColorSelectorWidget::ColorSelectorWidget(QWidget* parent)
    : QWidget(parent)
{
}

void ColorSelectorWidget::setHighlightEnabled(bool enabled)
{
    m_highlightEnabled = enabled;
}

bool ColorSelectorWidget::getHighlightEnabled() const
{
    return m_highlightEnabled;
}

void ColorSelectorWidget::setEditingEnabled(bool enabled)
{
    m_editingEnabled = enabled;
}

bool ColorSelectorWidget::getEditingEnabled() const
{
    return !m_highlightEnabled || m_editingEnabled;
}

bool ColorSelectorWidget::editingShouldBeEnabled(const QFocusEvent* event)
{
    if (event->reason() != Qt::MouseFocusReason)
        return true;
    // Equality, not a bit test: right and left held together go on to the modifier check, and
    // Control with Shift leaves editing on.
    if (QApplication::mouseButtons() == Qt::RightButton)
        return false;
    // The Command key of a Mac keyboard is Qt's Control modifier.
    if (ZqCommonUtils::KeyboardState::modifiers() == Qt::ControlModifier)
        return false;
    return true;
}

void ColorSelectorWidget::drawSelectedHighlightBorder(QPainter& painter, const QRect& rect)
{
    drawHighlightRings(painter, rect, 0);
}

void ColorSelectorWidget::drawHighlightRings(QPainter& painter, const QRect& rect, int firstRing)
{
    if (!m_highlightEnabled)
        return;
    static const Qt::GlobalColor ringColours[] = {Qt::white, Qt::white, Qt::darkGray, Qt::black};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    int k = firstRing;
    for (Qt::GlobalColor colour : ringColours) {
        painter.setPen(colour);
        // drawRect with a one-pixel pen covers one pixel more than the width and height, hence the
        // k - 1: ring 0 lies on the outermost pixels of rect, ring 1 just outside it.
        painter.drawRect(rect.adjusted(-k, -k, k - 1, k - 1));
        ++k;
    }
    painter.restore();
}

void ColorSelectorWidget::focusInEvent(QFocusEvent* event)
{
    setEditingEnabled(editingShouldBeEnabled(event));
    QWidget::focusInEvent(event);
}

void ColorSelectorWidget::focusOutEvent(QFocusEvent* event)
{
    setEditingEnabled(false);
    QWidget::focusOutEvent(event);
}

} // namespace ZqColorPickerLib
