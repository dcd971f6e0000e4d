/*
 * Holds either a borrowed action or an owned sub-menu and hands out one QAction for both, so
 * callers can add either to a menu alike.
 */
#include "menuitem.h"

#include <QAction>
#include <QMenu>

MenuItem::MenuItem(QAction* action) : m_action(action) {}

MenuItem::MenuItem(const QList<QAction*>& actions, const QString& title, QWidget* parent)
    : m_menu(new QMenu(title, parent))
{
    m_menu->addActions(actions);
}

MenuItem::~MenuItem()
{
    delete m_menu;
}

QAction* MenuItem::action() const
{
    if (m_action)
        return m_action;
    if (m_menu)
        return m_menu->menuAction();
    Q_ASSERT_X(false, "MenuItem::action", "false");
    qFatal("MenuItem without action or menu");
    return nullptr;
}
