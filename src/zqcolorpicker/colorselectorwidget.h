#pragma once

#include <QKeyEvent>
#include <QWidget>

class QFocusEvent;
class QPainter;

namespace ZqColorPickerLib {

// Base of every picking surface. A surface with keyboard focus shows a raised
// frame while highlighting is on; one that got focus by a right click or a
// Command (Control) click ignores that first click, so the user can move focus
// between surfaces without changing the colour. While highlighting is off a
// surface is always editable.
class ColorSelectorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ColorSelectorWidget(QWidget* parent = nullptr);

    void setHighlightEnabled(bool enabled);
    bool getHighlightEnabled() const;
    void setEditingEnabled(bool enabled);
    bool getEditingEnabled() const;

    // False when the focus came from a mouse press with only the right button
    // or with exactly the Control modifier held.
    static bool editingShouldBeEnabled(const QFocusEvent* event);

    virtual void drawSelectedHighlightBorder(QPainter& painter, const QRect& rect);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // The focus frame: four one-pixel rings (white, white, dark grey, black),
    // ring k being rect adjusted by (-k, -k, k - 1, k - 1) for k from firstRing
    // outwards; surfaces differ only in how far out the rings start.
    void drawHighlightRings(QPainter& painter, const QRect& rect, int firstRing);

    // The arrow keys call the surface's matching move and are accepted; any
    // other key is left for the parent.
    template <class Surface>
    static void dispatchArrowKey(QKeyEvent* event, Surface* surface)
    {
        switch (event->key()) {
        case Qt::Key_Left:
            surface->moveLeft();
            break;
        case Qt::Key_Up:
            surface->moveUp();
            break;
        case Qt::Key_Right:
            surface->moveRight();
            break;
        case Qt::Key_Down:
            surface->moveDown();
            break;
        default:
            event->ignore();
            return;
        }
        event->accept();
    }

private:
    bool m_highlightEnabled = true;
    bool m_editingEnabled = false;
};

} // namespace ZqColorPickerLib
