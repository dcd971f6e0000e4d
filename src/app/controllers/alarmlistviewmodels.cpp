#include "alarmlistviewmodels.h"

#include "alarmitem.h"
#include "alarmsmodel.h"

namespace {
// Alarm rows are as tall as their wrapped text at the view width less the margin.
const int ALARM_TEXT_MARGIN = 7;

SlotItemDelegate<AlarmItem>::Access alarmAccess(AlarmsModel& model, bool projectSide)
{
    AlarmsModel* m = &model;
    SlotItemDelegate<AlarmItem>::Access access;
    access.itemAt = [m, projectSide](int row) {
        return (projectSide ? m->itemList() : m->controllerItems()).value(row);
    };
    access.counterpart = [m, projectSide](const AlarmItem& item) {
        return projectSide ? m->controllerItemFromNum(item.num()) : m->itemFromNum(item.num());
    };
    access.connected = [m] { return m->controllerConnected(); };
    access.width = [m](const QStyleOptionViewItem&) { return m->viewSize().width() - ALARM_TEXT_MARGIN; };
    access.defaultSize = &AlarmItem::sizeHintDefaultAlarmItem;
    access.paintDefault = &AlarmItem::paintDefaultAlarmItem;
    return access;
}
} // namespace

ProjectAlarmsListModel::ProjectAlarmsListModel(QObject* parent, AlarmsModel& model)
    : SlotListViewModel(parent, model)
{
    setItemDelegate(new SlotItemDelegate<AlarmItem>(this, alarmAccess(model, true)));
}

ControllerAlarmsListModel::ControllerAlarmsListModel(QObject* parent, AlarmsModel& model)
    : SlotListViewModel(parent, model)
{
    setItemDelegate(new SlotItemDelegate<AlarmItem>(this, alarmAccess(model, false)));
}
