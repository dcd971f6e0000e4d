#pragma once

#include <QWidget>

#include <memory>

class MapWidgetTabBar;

// The row of map page tabs above the map: Fixtures, Patch, Groups, Effects,
// Background and Configuration. It only reports the chosen tab; the main
// window makes the page's layer active and the element picker follows.
class MapWidgetSelector : public QWidget
{
    Q_OBJECT
public:
    explicit MapWidgetSelector(QWidget* parent = nullptr);
    ~MapWidgetSelector() override;

    int activeTab() const;
    MapWidgetTabBar* tabBar() const;

signals:
    void currentChanged(int index);

public slots:
    // Nothing happens for the tab that is current already.
    void activateTab(int index);
    void on_tabBar_currentChanged(int index);

private:
    struct Impl;
    std::unique_ptr<Impl> pi;
};
