/*
 * Connects the two trigger lists to one ConfigurationListModel through a shared delegate type. The
 * lists differ in the access functions handed to that delegate, which say where a row's item and
 * its counterpart on the other side come from.
 */
#include "triggerlistviewmodels.h"

#include "config/configitemeditwidget.h"
#include "configitem.h"
#include "configurationlistmodel.h"
#include "undo/addconfigitemcommand.h"
#include "undo/deleteconfigitemcommand.h"
#include "undo/reordertriggerscommand.h"

namespace {
using TriggerDelegate = SlotItemDelegate<ConfigItem, ConfigItemEditWidget, ConfigurationListModel>;

TriggerDelegate::Access triggerAccess(ConfigurationListModel& model, SlotListViewModel::Side side)
{
    // The lambdas keep this pointer, so the model has to outlive the delegate.
    ConfigurationListModel* m = &model;
    TriggerDelegate::Access access;
    if (side == SlotListViewModel::ProjectSide) {
        access.itemAt = [m](int row) { return m->itemList().value(row); };
        // A project item finds its counterpart by trigger number, whereas the controller side
        // below goes by row.
        access.counterpart = [m](const ConfigItem& item, int) { return m->controllerItemFromTrigger(item.trigNum()); };
        access.editedItem = [](const ConfigItemEditWidget& editor, QObject* parent) {
            return editor.createConfigItem(parent);
        };
    } else {
        // No editedItem is set on this side: its rows are not edited.
        access.itemAt = [m](int row) { return m->controllerItems().value(row); };
        access.counterpart = [m](const ConfigItem&, int row) { return m->itemList().value(row); };
    }
    return access;
}
} // namespace

ProjectTriggersListModel::ProjectTriggersListModel(QObject* parent, ConfigurationListModel& model)
    : SlotListViewModel(parent, model, ProjectSide, ConfigurationListModel::SlotCount),
      m_model(model)
{
    // The delegate is given this list as its parent.
    setItemDelegate(new TriggerDelegate(this, model, triggerAccess(model, ProjectSide)));
}

Command* ProjectTriggersListModel::createReorderCommand(const QList<int>& rows, int offset)
{
    // Builds the command without moving anything in this method.
    return new ReorderTriggersCommand(this, *this, rows, offset, m_model);
}

ControllerTriggersListModel::ControllerTriggersListModel(QObject* parent, ConfigurationListModel& model)
    : SlotListViewModel(parent, model, ControllerSide, ConfigurationListModel::SlotCount)
{
    setItemDelegate(new TriggerDelegate(this, model, triggerAccess(model, ControllerSide)));
}
