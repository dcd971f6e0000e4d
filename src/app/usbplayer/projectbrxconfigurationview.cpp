/*
 * A table view with its own context menu, which reads the configuration from the model set on it
 * and keeps no pointer of its own.
 */
#include "projectbrxconfigurationview.h"

#include "projectbrxconfigurationcontextmenu.h"
#include "projectbrxconfigurationmodel.h"

namespace {
ControllerContextMenu* makeMenu(QWidget* view)
{
    auto* menu = new ProjectBrxConfigurationContextMenu(view);
    menu->setObjectName(QStringLiteral("projectConfigurationContextMenu"));
    return menu;
}
} // namespace

ProjectBrxConfigurationView::ProjectBrxConfigurationView(QWidget* parent)
    : BrxConfigurationTableView(parent, makeMenu)
{
}

BriselConfiguration* ProjectBrxConfigurationView::configuration() const
{
    // The cast also gives null when no model is set or the model is of another class.
    auto* tree = qobject_cast<ProjectBrxConfigurationModel*>(model());
    return tree ? tree->getItem() : nullptr;
}

QWidget* ProjectBrxConfigurationView::contextMenuWidget(Qt::Orientation orientation)
{
    return menu()->createWidget(this, orientation);
}
