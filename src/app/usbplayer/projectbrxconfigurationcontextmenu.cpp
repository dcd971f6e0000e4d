#include "projectbrxconfigurationcontextmenu.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

ProjectBrxConfigurationContextMenu::ProjectBrxConfigurationContextMenu(QWidget* parent)
    : ControllerContextMenu(parent)
{
    auto* copy = new QAction(QIcon(QPixmap(QStringLiteral(":/buttons/BlueRightArrow.png"))),
                             tr("Copy configuration to Controller"), this);
    connect(copy, &QAction::triggered, this, &ProjectBrxConfigurationContextMenu::copyRight);
    appendAction(copy, true, false, true);
    addToWidget(parent);
}
