#pragma once

#include "slotlistviewmodel.h"

class ConfigurationListModel;

// The project-side list of the configuration page's trigger views: row r is
// slot r. Its rows are edited in the trigger dialog and moved by dragging.
class ProjectTriggersListModel : public SlotListViewModel
{
    Q_OBJECT
public:
    ProjectTriggersListModel(QObject* parent, ConfigurationListModel& model);

protected:
    Command* createReorderCommand(const QList<int>& rows, int offset) override;

private:
    ConfigurationListModel& m_model;
};

// The connected player's side of the trigger views, read-only: row r is the
// player's r-th trigger, compared with the project's slot in the same row.
class ControllerTriggersListModel : public SlotListViewModel
{
    Q_OBJECT
public:
    ControllerTriggersListModel(QObject* parent, ConfigurationListModel& model);
};
