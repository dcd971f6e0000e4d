#pragma once

#include <QPixmap>
#include <QToolButton>

// A tool button painted entirely from pictures: up, down (shown while pressed,
// and while checked unless a checked picture is given) and checked, with a
// drawn pressed look over the down picture.
class CustomButton : public QToolButton
{
public:
    explicit CustomButton(const QPixmap& up);
    CustomButton(const QPixmap& up, const QPixmap& down);
    CustomButton(const QPixmap& up, const QPixmap& down, const QPixmap& checked);

    void setPixmaps(const QPixmap& up, const QPixmap& down, const QPixmap& checked);
    // One picture for all three states.
    void setPixmap(const QPixmap& pixmap);

    // Draw the down picture and the pressed overlay while the button is down.
    bool paintDownLook = true;
    // The pressed overlay is a rounded dark shade instead of an inner shadow.
    bool roundDownLook = false;
    Qt::Alignment textAlignment = Qt::AlignCenter;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_up;
    QPixmap m_down;
    QPixmap m_checked;
};
