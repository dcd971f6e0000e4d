/*
 * A table view that hands its base class a maker for its own named context menu and turns off
 * every edit trigger, so user input opens no editor.
 */
#include "controllerbrxconfigurationview.h"

#include "controllerbrxconfigurationcontextmenu.h"

namespace {
ControllerContextMenu* makeMenu(QWidget* view)
{
    auto* menu = new ControllerBrxConfigurationContextMenu(view);
    menu->setObjectName(QStringLiteral("controllerConfigurationContextMenu"));
    return menu;
}
} // namespace

ControllerBrxConfigurationView::ControllerBrxConfigurationView(QWidget* parent)
    : BrxConfigurationTableView(parent, makeMenu)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}
