#pragma once

#include "slotlistviewmodel.h"

class ConfigurationListModel;

// The project-side list of the configuration page's trigger views.
class ProjectTriggersListModel : public SlotListViewModel
{
    Q_OBJECT
public:
    ProjectTriggersListModel(QObject* parent, ConfigurationListModel& model);
};

// The connected player's side of the trigger views.
class ControllerTriggersListModel : public SlotListViewModel
{
    Q_OBJECT
public:
    ControllerTriggersListModel(QObject* parent, ConfigurationListModel& model);
};
