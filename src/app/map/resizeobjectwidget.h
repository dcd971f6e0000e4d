#pragma once

#include <QRectF>
#include <QWidget>

#include <memory>

// A transparent overlay that an object on the map lays over itself while it
// is edited (an annotation, an image or video effect): a dashed frame and,
// in handle mode, round handles at the corners and edge centres. Dragging a
// handle (or, without handle mode, an edge band) moves and resizes the
// overlay and reports the resulting rectangle; presses on nothing pass
// through to the map below.
class ResizeObjectWidget : public QWidget
{
    Q_OBJECT
public:
    ResizeObjectWidget(QWidget* parent, bool handleMode);
    ~ResizeObjectWidget() override;

    // The rectangle the signals report from, in the parent's pixels; forgets
    // the steps of earlier drags.
    void setRectF(const QRectF& rect);
    QSize sizeHint() const override;

    // 1 to 8 clockwise from the top left, 0 for none (overlay pixels).
    int handleAt(const QPointF& point) const;

signals:
    void startResize(const QRectF& rect);
    void resize(const QRectF& rect);
    void stopResize(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
