#include "projectbrxconfigurationcontextmenu.h"

ProjectBrxConfigurationContextMenu::ProjectBrxConfigurationContextMenu(QWidget* parent)
    : ControllerContextMenu(parent)
{
    appendMenuAction(tr("Copy configuration to Controller"), QStringLiteral(":/buttons/BlueRightArrow.png"),
                     NeedsConnection | Shared, &ProjectBrxConfigurationContextMenu::copyRight);
    addToWidget(parent);
}
