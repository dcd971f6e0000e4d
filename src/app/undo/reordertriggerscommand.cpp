#include "reordertriggerscommand.h"

#include "controllers/abstractconfigaction.h"
#include "controllers/configitem.h"
#include "controllers/configtrigger.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/triggerlistviewmodels.h"
#include "slotmover.h"

#include <QDebug>
#include <QPointer>

#include <memory>

namespace {
// What a trigger slot holds besides its number. Guarded: resetting the lists
// destroys the objects, and a stale command must then change nothing.
struct TriggerContents
{
    QPointer<ConfigTrigger> trigger;
    QPointer<AbstractConfigAction> action;
    bool operator==(const TriggerContents& other) const
    {
        return trigger == other.trigger && action == other.action;
    }
};
} // namespace

struct ReorderTriggersCommand::Impl
{
    QList<int> rows;
    int offset = 0;
    SlotMover<TriggerContents> mover;

    Impl(const ProjectTriggersListModel& listModel, ConfigurationListModel& model, const QList<int>& rows_,
         int offset_)
        : rows(rows_),
          offset(offset_),
          mover(access(listModel, model))
    {
    }

    static SlotMover<TriggerContents>::Access access(const ProjectTriggersListModel& listModel,
                                                     ConfigurationListModel& model)
    {
        const ProjectTriggersListModel* list = &listModel;
        ConfigurationListModel* triggers = &model;
        auto slotAt = [list, triggers](int row) -> ConfigItem* {
            const QModelIndex index = list->index(row, 0);
            if (!index.isValid()) {
                qDebug() << "invalid trigger item";
                return nullptr;
            }
            return triggers->getItem(triggers->index2uid(index));
        };
        // While a move runs, two slots may share a trigger object; the slots'
        // numbers are therefore read once, before anything moves.
        auto numbers = std::make_shared<QList<int>>();
        SlotMover<TriggerContents>::Access a;
        a.beginMove = [triggers, numbers] {
            numbers->clear();
            for (const ConfigItem* item : triggers->itemList())
                numbers->append(item->trigNum());
        };
        // The slots are emptied in place for a new project.
        a.current = [model = QPointer<ConfigurationListModel>(triggers), resets = triggers->resetCount()] {
            return model && model->resetCount() == resets;
        };
        a.rowCount = [triggers] { return triggers->rowCount(); };
        a.hasSlot = [slotAt](int row) { return slotAt(row) != nullptr; };
        a.contents = [slotAt](int row) {
            ConfigItem* item = slotAt(row);
            return TriggerContents{item->trigger(), item->action()};
        };
        // The slot's number lives in the trigger object, so a trigger moved
        // into a slot takes that slot's number; the slot also becomes the
        // objects' owner, so they live as long as the item that holds them.
        a.setContents = [slotAt, numbers](int row, const TriggerContents& contents) {
            ConfigItem* item = slotAt(row);
            if (!contents.trigger || !contents.action)
                return;
            const int number = numbers->value(row, item->trigNum());
            contents.trigger->setParent(item);
            contents.action->setParent(item);
            item->setTrigger(contents.trigger);
            item->setAction(contents.action);
            item->setTrigNum(number);
        };
        return a;
    }
};

ReorderTriggersCommand::ReorderTriggersCommand(QObject* parent, const ProjectTriggersListModel& listModel,
                                               const QList<int>& rows, int offset, ConfigurationListModel& model)
    : MakeActiveShowDirtyCommand(parent),
      m_pimpl(std::make_shared<Impl>(listModel, model, rows, offset))
{
    setDescription(rows.size() == 1 ? tr("Move Project Trigger") : tr("Move Project Triggers"));
}

bool ReorderTriggersCommand::execute()
{
    if (!moveTriggers(m_pimpl->rows, m_pimpl->offset))
        return false;
    addToUndoManager();
    return true;
}

void ReorderTriggersCommand::undo()
{
    m_pimpl->mover.restore();
}

void ReorderTriggersCommand::redo()
{
    moveTriggers(m_pimpl->rows, m_pimpl->offset);
}

bool ReorderTriggersCommand::moveTriggers(const QList<int>& rows, int offset)
{
    return m_pimpl->mover.move(rows, offset);
}
