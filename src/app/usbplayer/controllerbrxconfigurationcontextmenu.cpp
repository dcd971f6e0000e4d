/*
 * Builds the menu's single action, which is tied to the copyLeft signal, and then attaches the
 * menu to the parent widget.
 */
#include "controllerbrxconfigurationcontextmenu.h"

ControllerBrxConfigurationContextMenu::ControllerBrxConfigurationContextMenu(QWidget* parent)
    : ControllerContextMenu(parent)
{
    appendMenuAction(tr("Copy configuration to Project"), QStringLiteral(":/buttons/BlueLeftArrow.png"),
                     NeedsConnection | Shared, &ControllerBrxConfigurationContextMenu::copyLeft);
    addToWidget(parent);
}
