#pragma once

#include <QBrush>
#include <QFont>
#include <QTabBar>

// The map page tabs, painted as flat gradient strips: the current tab dark
// with light text, the others light with black text. While the button is
// held the pressed tab is shaded as long as the mouse stays over it.
class MapWidgetTabBar : public QTabBar
{
public:
    explicit MapWidgetTabBar(QWidget* parent = nullptr);

    int pressedTab() const { return m_pressedTab; }
    int hoverTab() const { return m_hoverTab; }
    // The size a tab asks for around a text of that size.
    static QSize tabSizeForText(const QSize& textSize);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;

private:
    QFont m_font;
    int m_pressedTab = -1;
    int m_hoverTab = -1;
    QBrush m_normalBrush;
    QBrush m_currentBrush;
};
