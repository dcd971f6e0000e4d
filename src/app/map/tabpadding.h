#pragma once

#include <QBrush>
#include <QWidget>

// The rest of the map page tab row, painted like a tab that is not current.
class TabPadding : public QWidget
{
public:
    explicit TabPadding(QWidget* parent = nullptr);

    // The light tab gradient, shared with the tab bar.
    static QBrush normalBrush();
    // The frame and top highlight of a light tab.
    static QPen framePen();
    static QPen highlightPen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush m_brush;
};
