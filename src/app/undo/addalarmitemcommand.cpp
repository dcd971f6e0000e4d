/*
 * Swaps an item into a model slot through SlotSwap, with undo and redo passing the same pair in
 * opposite order.
 */
#include "addalarmitemcommand.h"

#include "slotswap.h"

AddAlarmItemCommand::AddAlarmItemCommand(QObject* parent, AlarmsModel* model, AlarmItem* item)
    : Command(parent, true),
      m_item(item),
      m_model(model)
{
}

bool AddAlarmItemCommand::execute()
{
    if (!m_model || !m_item)
        return false;
    // Looked up before the swap, while the slot still has its old holder.
    m_replaced = SlotSwap::holder(*m_model, SlotSwap::number(*m_item));
    if (!SlotSwap::swap(m_model, m_replaced, m_item))
        return false;
    setDescription(tr("Create New Alarm"));
    addToUndoManager();
    return true;
}

void AddAlarmItemCommand::undo()
{
    SlotSwap::swap(m_model, m_item, m_replaced);
}

void AddAlarmItemCommand::redo()
{
    SlotSwap::swap(m_model, m_replaced, m_item);
}
