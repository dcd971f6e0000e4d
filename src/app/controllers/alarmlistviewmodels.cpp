/*
 * Feeds the shared row delegate from the two alarm lists. For each side, alarmAccess builds a set
 * of functions that tell the delegate which alarm a row shows, which one it is compared with and
 * how high the row is; the project side also gets one that builds an alarm from the dialog. The
 * functions look alarms up at each call and hold no item pointers, but they keep the model's
 * address, so the model must outlive the delegates.
 */
#include "alarmlistviewmodels.h"

#include "alarmitem.h"
#include "alarmsmodel.h"
#include "config/alarmitemeditwidget.h"
#include "undo/addalarmitemcommand.h"
#include "undo/deletealarmitemcommand.h"
#include "undo/reorderalarmscommand.h"

namespace {
// Alarm texts wrap at the view width less this margin.
const int ALARM_TEXT_MARGIN = 7;

using AlarmDelegate = SlotItemDelegate<AlarmItem, AlarmItemEditWidget, AlarmsModel>;

// The larger width and the larger height; a missing alarm counts as 0 by 0.
QSize largerOf(const AlarmItem* a, const AlarmItem* b, int width)
{
    const QSize first = a ? a->sizeHint(width) : QSize(0, 0);
    const QSize second = b ? b->sizeHint(width) : QSize(0, 0);
    return first.expandedTo(second);
}

AlarmDelegate::Access alarmAccess(AlarmsModel& model, SlotListViewModel::Side side)
{
    AlarmsModel* m = &model;
    // Fixed when the access is made: with the model's view size of 1000 this is 1000 - 7 = 993.
    const int width = model.viewSize().width() - ALARM_TEXT_MARGIN;
    AlarmDelegate::Access access;
    // A row and its counterpart are as high as the taller of the two, so the
    // two lists stay aligned row by row.
    if (side == SlotListViewModel::ProjectSide) {
        access.itemAt = [m](int row) { return m->itemList().value(row); };
        // Matched by number, so a gap in the player's list does not shift the comparison. A row
        // outside the project list has no alarm: value() gives null there.
        access.counterpart = [m](const AlarmItem& item, int) { return m->controllerItemFromNum(item.num()); };
        access.rowSize = [m, width](int row) {
            const AlarmItem* item = m->itemList().value(row);
            return item ? largerOf(item, m->controllerItemFromNum(item->num()), width) : QSize(0, 0);
        };
        access.editedItem = [](const AlarmItemEditWidget& editor, QObject* parent) {
            return editor.createAlarmItem(parent);
        };
    } else {
        access.itemAt = [m](int row) { return m->controllerItems().value(row); };
        // Matched by row, not by number: project row r is slot r.
        access.counterpart = [m](const AlarmItem&, int row) { return m->itemList().value(row); };
        access.rowSize = [m, width](int row) {
            return largerOf(m->itemList().value(row), m->controllerItems().value(row), width);
        };
    }
    return access;
}
} // namespace

ProjectAlarmsListModel::ProjectAlarmsListModel(QObject* parent, AlarmsModel& model)
    : SlotListViewModel(parent, model, ProjectSide, AlarmsModel::SlotCount),
      m_model(model)
{
    setItemDelegate(new AlarmDelegate(this, model, alarmAccess(model, ProjectSide)));
}

Command* ProjectAlarmsListModel::createReorderCommand(const QList<int>& rows, int offset)
{
    return new ReorderAlarmsCommand(this, *this, rows, offset, m_model);
}

ControllerAlarmsListModel::ControllerAlarmsListModel(QObject* parent, AlarmsModel& model)
    : SlotListViewModel(parent, model, ControllerSide, AlarmsModel::SlotCount)
{
    setItemDelegate(new AlarmDelegate(this, model, alarmAccess(model, ControllerSide)));
}
