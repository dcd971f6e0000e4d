#pragma once

#include "slotlistviewmodel.h"

class AlarmsModel;

// The project-side list of the configuration page's alarm views.
class ProjectAlarmsListModel : public SlotListViewModel
{
    Q_OBJECT
public:
    ProjectAlarmsListModel(QObject* parent, AlarmsModel& model);
};

// The connected player's side of the alarm views.
class ControllerAlarmsListModel : public SlotListViewModel
{
    Q_OBJECT
public:
    ControllerAlarmsListModel(QObject* parent, AlarmsModel& model);
};
