#include "fixturecontextmenu.h"

#include "svgloader.h"

#include <QAction>
#include <QIcon>

FixtureContextMenu::FixtureContextMenu(QWidget* parent) : ContextMenu(parent)
{
    auto* action = new QAction(QIcon(SvgLoader::pixmap(QStringLiteral(":/buttons/plus.svg"), iconWidth())),
                               tr("Add to Map"), this);
    connect(action, &QAction::triggered, this, &FixtureContextMenu::add);
    appendAction(action);
    addToWidget(parent);
}
