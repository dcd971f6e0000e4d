/*
 * Empties an alarm slot by swapping in a blank item, then swaps the same two objects back and
 * forth for undo and redo.
 */
#include "deletealarmitemcommand.h"

#include "slotswap.h"

DeleteAlarmItemCommand::DeleteAlarmItemCommand(QObject* parent, AlarmsModel* model, AlarmItem* item)
    : Command(parent, true),
      m_item(item),
      m_model(model)
{
    setDescription(tr("Delete Alarm"));
}

DeleteAlarmItemCommand::~DeleteAlarmItemCommand()
{
    // The pointer is already null if the model destroyed the blank item. One still in its slot is
    // left to the model.
    if (m_empty && m_model && !SlotSwap::isSlotted(*m_model, m_empty.data()))
        delete m_empty;
}

bool DeleteAlarmItemCommand::execute()
{
    if (!m_model || !m_item)
        return false;
    m_empty = new AlarmItem(m_model);
    m_empty->setNum(m_item->num());
    // A refused swap leaves nothing to undo, so the blank item goes and nothing is pushed.
    if (!SlotSwap::swap(m_model, m_item, m_empty)) {
        delete m_empty;
        return false;
    }
    addToUndoManager();
    return true;
}

void DeleteAlarmItemCommand::undo()
{
    SlotSwap::swap(m_model, m_empty, m_item);
}

void DeleteAlarmItemCommand::redo()
{
    SlotSwap::swap(m_model, m_item, m_empty);
}
