#pragma once

#include "makeactiveshowdirtycommand.h"

#include <QList>

#include <memory>

class ConfigurationListModel;
class ProjectTriggersListModel;

// Drags triggers to another place in the project's trigger list: the trigger
// and action objects move, every slot keeps its number.
class ReorderTriggersCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    // rows ascending without repeats; offset = drop row - first dragged row.
    ReorderTriggersCommand(QObject* parent, const ProjectTriggersListModel& listModel, const QList<int>& rows,
                           int offset, ConfigurationListModel& model);

    bool execute() override;
    void undo() override;
    void redo() override;

    bool moveTriggers(const QList<int>& rows, int offset);

private:
    struct Impl;
    std::shared_ptr<Impl> m_pimpl;
};
