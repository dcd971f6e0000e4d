#pragma once

#include "shell/contextmenu.h"

#include <memory>

// The right-click menu of a show tab: New Show, Delete and Rename.
class ShowTabContextMenu : public ContextMenu
{
    Q_OBJECT
public:
    explicit ShowTabContextMenu(QWidget* widget);
    ~ShowTabContextMenu() override;

    // Off while only one show is left.
    void setEnableDeleteAction(bool enabled);

signals:
    void add();
    void remove();
    void rename();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
