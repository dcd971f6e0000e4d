#include "triggerlistviewmodels.h"

#include "configitem.h"
#include "configurationlistmodel.h"

namespace {
// One side's slots, compared with the other side's slot of the same number.
SlotItemDelegate<ConfigItem>::Access triggerAccess(ConfigurationListModel& model, bool projectSide)
{
    ConfigurationListModel* m = &model;
    SlotItemDelegate<ConfigItem>::Access access;
    access.itemAt = [m, projectSide](int row) {
        return (projectSide ? m->itemList() : m->controllerItems()).value(row);
    };
    access.counterpart = [m, projectSide](const ConfigItem& item) {
        return projectSide ? m->controllerItemFromTrigger(item.trigNum()) : m->itemFromTrigger(item.trigNum());
    };
    access.connected = [m] { return m->controllerConnected(); };
    access.width = [](const QStyleOptionViewItem& option) { return option.rect.width(); };
    access.defaultSize = &ConfigItem::sizeHintDefaultConfigItem;
    access.paintDefault = &ConfigItem::paintDefaultConfigItem;
    return access;
}
} // namespace

ProjectTriggersListModel::ProjectTriggersListModel(QObject* parent, ConfigurationListModel& model)
    : SlotListViewModel(parent, model)
{
    setItemDelegate(new SlotItemDelegate<ConfigItem>(this, triggerAccess(model, true)));
}

ControllerTriggersListModel::ControllerTriggersListModel(QObject* parent, ConfigurationListModel& model)
    : SlotListViewModel(parent, model)
{
    setItemDelegate(new SlotItemDelegate<ConfigItem>(this, triggerAccess(model, false)));
}
