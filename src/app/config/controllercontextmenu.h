#pragma once

#include "shell/contextmenu.h"

#include <QList>

#include <memory>

#include <QAction>

// The right-click menu of a list on the controller configuration page. Its
// actions are enabled by two facts: whether a controller is connected and
// whether the list has a selection. The actions marked shared also stand on
// the page's tool bar beside the list.
class ControllerContextMenu : public ContextMenu
{
    Q_OBJECT
public:
    explicit ControllerContextMenu(QWidget* parent);
    ~ControllerContextMenu() override;

    using ContextMenu::appendAction;
    void appendAction(QAction* action, bool needsConnection, bool needsSelection, bool shared);
    // Separators and actions that need neither are always enabled.
    void setState(bool connected, int selectionCount);
    // In the order they were appended.
    QList<QAction*> sharedActions() const;

protected:
    // The rules of a menu's own actions, or'ed together.
    enum Rule { Always = 0, NeedsConnection = 1, NeedsSelection = 2, Shared = 4 };

    // An action owned by the menu, with the icon at iconPath (a ".svg" drawn
    // square at iconWidth(), any other picture at its own size, none for an
    // empty path), appended by its rules; triggering it emits the menu's signal.
    template <typename Menu>
    QAction* appendMenuAction(const QString& text, const QString& iconPath, int rules, void (Menu::*signal)())
    {
        QAction* action = appendMenuAction(text, iconPath, rules);
        connect(action, &QAction::triggered, static_cast<Menu*>(this), signal);
        return action;
    }
    QAction* appendMenuAction(const QString& text, const QString& iconPath, int rules);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
