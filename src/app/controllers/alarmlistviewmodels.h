#pragma once

#include "slotlistviewmodel.h"

class AlarmsModel;

// The project-side list of the configuration page's alarm views: row r is
// slot r. Its rows are edited in the alarm dialog and moved by dragging.
class ProjectAlarmsListModel : public SlotListViewModel
{
    Q_OBJECT
public:
    ProjectAlarmsListModel(QObject* parent, AlarmsModel& model);

protected:
    Command* createReorderCommand(const QList<int>& rows, int offset) override;

private:
    AlarmsModel& m_model;
};

// The connected player's side of the alarm views, read-only: row r is the
// player's r-th alarm, compared with the project's slot in the same row.
class ControllerAlarmsListModel : public SlotListViewModel
{
    Q_OBJECT
public:
    ControllerAlarmsListModel(QObject* parent, AlarmsModel& model);
};
