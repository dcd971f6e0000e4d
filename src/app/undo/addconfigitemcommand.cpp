/*
 * Swaps an item into a model slot through SlotSwap; undo and redo pass the same pair in opposite
 * order.
 */
#include "addconfigitemcommand.h"

#include "slotswap.h"

AddConfigItemCommand::AddConfigItemCommand(QObject* parent, ConfigurationListModel* model, ConfigItem* item)
    : Command(parent, true),
      m_item(item),
      m_model(model)
{
}

bool AddConfigItemCommand::execute()
{
    if (!m_model || !m_item)
        return false;
    // Has to precede the swap: afterwards the slot no longer shows which item undo must return.
    m_replaced = SlotSwap::holder(*m_model, SlotSwap::number(*m_item));
    if (!SlotSwap::swap(m_model, m_replaced, m_item))
        return false;
    setDescription(tr("Create New Trigger"));
    addToUndoManager();
    return true;
}

void AddConfigItemCommand::undo()
{
    SlotSwap::swap(m_model, m_item, m_replaced);
}

void AddConfigItemCommand::redo()
{
    SlotSwap::swap(m_model, m_replaced, m_item);
}
