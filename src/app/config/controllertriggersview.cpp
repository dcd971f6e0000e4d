/*
 * Sets up the trigger list with its menu factory: rows can be dragged out, but no edit trigger
 * opens an editor.
 */
#include "controllertriggersview.h"

#include "controllertriggerscontextmenu.h"

ControllerTriggersView::ControllerTriggersView(QWidget* parent)
    : ConfigPageListView(parent, &makeMenu<ControllerTriggersContextMenu>,
                         QStringLiteral("controllerTriggersContextMenu"))
{
    setSpacing(3);
    setDragEnabled(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}
