#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// One entry of a layer's context menu: a single action (not owned) or a
// sub-menu built from a list of actions (the menu is owned, its actions are not).
class MenuItem
{
public:
    explicit MenuItem(QAction* action);
    MenuItem(const QList<QAction*>& actions, const QString& title, QWidget* parent);
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    // The action, or the sub-menu's own action that opens it.
    QAction* action() const;
    QMenu* menu() const { return m_menu; }

private:
    QAction* m_action = nullptr;
    QMenu* m_menu = nullptr;
};
