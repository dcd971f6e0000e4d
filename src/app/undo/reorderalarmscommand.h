#pragma once

#include "makeactiveshowdirtycommand.h"

#include <QList>

#include <memory>

class AlarmsModel;
class ProjectAlarmsListModel;

// Drags alarms to another place in the project's alarm list: the alarm
// settings move, every slot keeps its number.
class ReorderAlarmsCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    // rows ascending without repeats; offset = drop row - first dragged row.
    ReorderAlarmsCommand(QObject* parent, const ProjectAlarmsListModel& listModel, const QList<int>& rows,
                         int offset, AlarmsModel& model);

    bool execute() override;
    void undo() override;
    void redo() override;

    bool moveAlarms(const QList<int>& rows, int offset);

private:
    struct Impl;
    std::shared_ptr<Impl> m_pimpl;
};
