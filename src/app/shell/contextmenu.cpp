#include "contextmenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

ContextMenu::ContextMenu(QWidget* parent) : QObject(parent) {}

void ContextMenu::addToWidget(QWidget* widget)
{
    widget->setContextMenuPolicy(Qt::ActionsContextMenu);
    widget->addActions(m_actions);
}

QWidget* ContextMenu::createWidget(QWidget* parent, Qt::Orientation)
{
    auto* menu = new QMenu(parent);
    menu->addActions(m_actions);
    return menu;
}

void ContextMenu::enable()
{
    for (QAction* action : m_actions)
        action->setEnabled(true);
}

void ContextMenu::disable()
{
    for (QAction* action : m_actions)
        action->setEnabled(false);
}

void ContextMenu::appendAction(QAction* action)
{
    m_actions.append(action);
}

void ContextMenu::addSeparator()
{
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    m_actions.append(separator);
}
