#pragma once

#include "shell/contextmenu.h"

#include <QList>

#include <memory>

class QAction;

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

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
