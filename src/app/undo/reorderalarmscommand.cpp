/*
 * Moves alarm settings between the fixed slots of an alarm list by wiring a SlotMover to it
 * through a set of callbacks. Impl keeps the dragged rows and the offset and builds the callbacks
 * once; execute and redo run the same move from them, while undo asks the mover to restore.
 * Reading copies a slot's settings into a record and writing puts a record into a slot, so the
 * alarm items themselves stay where they are.
 */
#include "reorderalarmscommand.h"

#include "controllers/alarmitem.h"
#include "controllers/alarmlistviewmodels.h"
#include "controllers/alarmsmodel.h"
#include "slotmover.h"

#include <QPointer>

struct ReorderAlarmsCommand::Impl
{
    QList<int> rows;
    int offset = 0;
    SlotMover<engine_alarmEx> mover;

    Impl(const ProjectAlarmsListModel& listModel, AlarmsModel& model, const QList<int>& rows_, int offset_)
        : rows(rows_),
          offset(offset_),
          mover(access(listModel, model))
    {
    }

    static SlotMover<engine_alarmEx>::Access access(const ProjectAlarmsListModel& listModel, AlarmsModel& model)
    {
        const ProjectAlarmsListModel* list = &listModel;
        AlarmsModel* alarms = &model;
        // Goes from list row to uid to item on every call, so no item pointer is kept between
        // moves.
        auto slotAt = [list, alarms](int row) { return alarms->getItem(alarms->index2uid(list->index(row, 0))); };
        SlotMover<engine_alarmEx>::Access a;
        // The slots are emptied in place for a new project.
        a.current = [model = QPointer<AlarmsModel>(alarms), resets = alarms->resetCount()] {
            // False once the model is destroyed or its reset count differs from the one captured
            // at construction, for instance 4 then and 5 now.
            return model && model->resetCount() == resets;
        };
        a.rowCount = [alarms] { return alarms->rowCount(); };
        a.hasSlot = [slotAt](int row) { return slotAt(row) != nullptr; };
        a.contents = [slotAt](int row) {
            engine_alarmEx record;
            slotAt(row)->fillEngineAlarm(record);
            return record;
        };
        a.setContents = [slotAt](int row, const engine_alarmEx& record) { slotAt(row)->setEngineAlarm(record); };
        return a;
    }
};

ReorderAlarmsCommand::ReorderAlarmsCommand(QObject* parent, const ProjectAlarmsListModel& listModel,
                                           const QList<int>& rows, int offset, AlarmsModel& model)
    : MakeActiveShowDirtyCommand(parent),
      m_pimpl(std::make_shared<Impl>(listModel, model, rows, offset))
{
    setDescription(rows.size() == 1 ? tr("Move Project Alarm") : tr("Move Project Alarms"));
}

bool ReorderAlarmsCommand::execute()
{
    if (!moveAlarms(m_pimpl->rows, m_pimpl->offset))
        return false;
    addToUndoManager();
    return true;
}

void ReorderAlarmsCommand::undo()
{
    m_pimpl->mover.restore();
}

void ReorderAlarmsCommand::redo()
{
    moveAlarms(m_pimpl->rows, m_pimpl->offset);
}

bool ReorderAlarmsCommand::moveAlarms(const QList<int>& rows, int offset)
{
    return m_pimpl->mover.move(rows, offset);
}
