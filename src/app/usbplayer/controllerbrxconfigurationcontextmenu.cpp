#include "controllerbrxconfigurationcontextmenu.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

ControllerBrxConfigurationContextMenu::ControllerBrxConfigurationContextMenu(QWidget* parent)
    : ControllerContextMenu(parent)
{
    auto* copy = new QAction(QIcon(QPixmap(QStringLiteral(":/buttons/BlueLeftArrow.png"))),
                             tr("Copy configuration to Project"), this);
    connect(copy, &QAction::triggered, this, &ControllerBrxConfigurationContextMenu::copyLeft);
    appendAction(copy, true, false, true);
    addToWidget(parent);
}
