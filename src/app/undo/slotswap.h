#pragma once

#include "controllers/alarmitem.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"

#include <QPointer>

// The add and delete commands of trigger and alarm slots swap one item of a
// number for another. An item that has gone (the lists were reset for a new
// project) or no longer holds its slot makes the swap a no-op, so a command
// outliving its items can never put a second item into a slot.
namespace SlotSwap {

inline ConfigItem* holder(ConfigurationListModel& model, int number)
{
    return model.itemFromTrigger(number);
}

inline AlarmItem* holder(AlarmsModel& model, int number)
{
    return model.itemFromNum(number);
}

inline int number(const ConfigItem& item)
{
    return item.trigNum();
}

inline int number(const AlarmItem& item)
{
    return item.num();
}

template <typename Model, typename Item>
bool isSlotted(Model& model, const Item* item)
{
    return item && model.getItem(item->uid()) == item;
}

// Takes outgoing out of its slot and puts incoming in.
template <typename Model, typename Item>
bool swap(Model* model, const QPointer<Item>& outgoing, const QPointer<Item>& incoming)
{
    if (!model || !incoming || !isSlotted(*model, outgoing.data()))
        return false;
    model->removeItem(outgoing);
    model->addItem(incoming);
    return true;
}

} // namespace SlotSwap
