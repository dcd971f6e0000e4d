/*
 * Keeps one ordered action list and hands the same QAction objects to widgets and menus, so
 * enabling, disabling or changing an action shows wherever it was placed.
 */
#include "contextmenu.h"

#include "project/svgloader.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QWidget>

ContextMenu::ContextMenu(QWidget* parent) : QObject(parent) {}

void ContextMenu::addToWidget(QWidget* widget)
{
    widget->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The widget gets the actions present now; any appended later need another call.
    // createWidget() works the same way.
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
    // Separators are children of this object, so they disappear from widgets and menus when it is
    // destroyed.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    m_actions.append(separator);
}

QAction* ContextMenu::appendAddAction(const QString& text)
{
    auto* action =
        new QAction(QIcon(SvgLoader::pixmap(QStringLiteral(":/buttons/plus.svg"), iconWidth())), text, this);
    appendAction(action);
    return action;
}
