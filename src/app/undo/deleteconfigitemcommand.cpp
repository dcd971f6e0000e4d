/*
 * Empties a trigger slot by swapping in a new item with the same number and a no-show action. Undo
 * and redo swap the same two objects again, so the deleted item returns as itself and not as a
 * copy.
 */
#include "deleteconfigitemcommand.h"

#include "slotswap.h"

DeleteConfigItemCommand::DeleteConfigItemCommand(QObject* parent, ConfigurationListModel* model, ConfigItem* item)
    : Command(parent, true),
      m_item(item),
      m_model(model)
{
    setDescription(tr("Delete Trigger"));
}

DeleteConfigItemCommand::~DeleteConfigItemCommand()
{
    // Deletes the empty item only while it is out of its slot, as after an undo; in the slot it is
    // the model's.
    if (m_empty && m_model && !SlotSwap::isSlotted(*m_model, m_empty.data()))
        delete m_empty;
}

bool DeleteConfigItemCommand::execute()
{
    if (!m_model || !m_item)
        return false;
    // An empty slot: the item's number with an action that plays nothing.
    m_empty = new ConfigItem(m_model, m_item->trigNum(), AbstractConfigAction::NoShow);
    if (!SlotSwap::swap(m_model, m_item, m_empty)) {
        delete m_empty;
        return false;
    }
    addToUndoManager();
    return true;
}

void DeleteConfigItemCommand::undo()
{
    SlotSwap::swap(m_model, m_empty, m_item);
}

void DeleteConfigItemCommand::redo()
{
    SlotSwap::swap(m_model, m_item, m_empty);
}
