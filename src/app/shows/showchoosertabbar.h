#pragma once

#include <QTabBar>

// A tab bar of shows: a right click first makes the tab under the pointer
// current, so a context menu acts on the tab the user pointed at, and a
// double click is reported.
class ShowChooserTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit ShowChooserTabBar(QWidget* parent = nullptr);

signals:
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
