#pragma once

#include <QList>
#include <QListView>

#include <memory>

class ControllerContextMenu;
class QAction;

// What the six lists of the configuration page share: a list with
// alternating rows and extended selection, and a menu whose actions follow
// two facts, whether a controller is connected and whether the list has a
// selection. Each fact's last value is kept so that a change of the other
// applies the rule with it.
class ConfigPageListView : public QListView
{
    Q_OBJECT
public:
    ~ConfigPageListView() override;

    void setConnected(bool connected);
    bool isConnected() const;
    // The actions the page also puts on its tool bar beside the list.
    QList<QAction*> sharedActions() const;
    // A new pop-up menu, child of the view, holding all the menu's actions.
    QWidget* contextMenuWidget(Qt::Orientation orientation);
    ControllerContextMenu* menu() const;

protected slots:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

protected:
    // For the constructor's makeMenu.
    template <typename Menu>
    static ControllerContextMenu* makeMenu(QWidget* view)
    {
        return new Menu(view);
    }

    // makeMenu builds the view's menu with the view as parent; every action
    // starts disabled.
    ConfigPageListView(QWidget* parent, ControllerContextMenu* (*makeMenu)(QWidget* view), const QString& menuName);
    // The show lists' menu can be switched off, not even leaving a parent's.
    void setContextMenuEnabled(bool enabled);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
