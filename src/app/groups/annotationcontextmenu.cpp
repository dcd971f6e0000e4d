#include "annotationcontextmenu.h"

#include "project/svgloader.h"

#include <QAction>
#include <QIcon>

AnnotationContextMenu::AnnotationContextMenu(QWidget* parent) : ContextMenu(parent)
{
    auto* action = new QAction(QIcon(SvgLoader::pixmap(QStringLiteral(":/buttons/plus.svg"), iconWidth())),
                               tr("Add to Map"), this);
    connect(action, &QAction::triggered, this, &AnnotationContextMenu::add);
    appendAction(action);
    addToWidget(parent);
}
