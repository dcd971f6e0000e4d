#pragma once

#include <QWidget>

// A plain widget whose size hint is set from outside.
class SizeHintableWidget : public QWidget
{
public:
    explicit SizeHintableWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    // Height first, then width.
    void setSizeForHint(int height, int width)
    {
        m_hintHeight = height;
        m_hintWidth = width;
        updateGeometry();
    }
    QSize sizeHint() const override { return QSize(m_hintWidth, m_hintHeight); }

private:
    int m_hintWidth = 0;
    int m_hintHeight = 0;
};
