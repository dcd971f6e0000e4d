#pragma once

#include <QFrame>

// A frame that looks pressed while the mouse button is held over it and
// emits clicked() when the button is released over it.
class ClickableFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ClickableFrame(QWidget* parent = nullptr);

    bool mouseInFrame(QMouseEvent* event) const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_normalLineWidth;
    int m_pressedLineWidth;
};
