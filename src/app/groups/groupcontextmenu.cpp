#include "groupcontextmenu.h"

#include "project/svgloader.h"

#include <QAction>
#include <QIcon>

GroupContextMenu::GroupContextMenu(QWidget* parent) : ContextMenu(parent)
{
    auto* action = new QAction(QIcon(SvgLoader::pixmap(QStringLiteral(":/buttons/plus.svg"), iconWidth())),
                               tr("Add to Map"), this);
    connect(action, &QAction::triggered, this, &GroupContextMenu::add);
    appendAction(action);
    addToWidget(parent);
}
