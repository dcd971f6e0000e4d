/*
 * Sorts a menu's actions into lists by what they need, so that one setState() call can enable or
 * disable them all. Subclasses register actions through appendMenuAction().
 */
#include "controllercontextmenu.h"

#include "project/svgloader.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

// Plain pointers that own nothing; one action may stand in several lists.
struct ControllerContextMenu::Impl
{
    QList<QAction*> needConnection;
    QList<QAction*> needSelection;
    QList<QAction*> shared;
};

ControllerContextMenu::ControllerContextMenu(QWidget* parent)
    : ContextMenu(parent),
      d(std::make_unique<Impl>())
{}

ControllerContextMenu::~ControllerContextMenu() = default;

void ControllerContextMenu::appendAction(QAction* action, bool needsConnection, bool needsSelection, bool shared)
{
    ContextMenu::appendAction(action);
    if (needsConnection)
        d->needConnection.append(action);
    if (needsSelection)
        d->needSelection.append(action);
    if (shared)
        d->shared.append(action);
}

void ControllerContextMenu::setState(bool connected, int selectionCount)
{
    for (QAction* action : actions()) {
        // A missing connection decides first; otherwise an action is enabled if something is
        // selected or it needs no selection.
        if (!connected && d->needConnection.contains(action))
            action->setEnabled(false);
        else
            action->setEnabled(selectionCount != 0 || !d->needSelection.contains(action));
    }
}

QList<QAction*> ControllerContextMenu::sharedActions() const
{
    return d->shared;
}

QAction* ControllerContextMenu::appendMenuAction(const QString& text, const QString& iconPath, int rules)
{
    QIcon icon;
    if (iconPath.endsWith(QLatin1String(".svg")))
        icon = QIcon(SvgLoader::pixmap(iconPath, iconWidth()));
    else if (!iconPath.isEmpty())
        icon = QIcon(QPixmap(iconPath));
    auto* action = new QAction(icon, text, this);
    // Each masked bit becomes a bool: rules 5 (NeedsConnection and Shared) gives true, false,
    // true.
    appendAction(action, rules & NeedsConnection, rules & NeedsSelection, rules & Shared);
    return action;
}
