/*
 * Keeps two separate lists of alarms, the project's slots and those read from a player, and hands
 * the work on both to the shared slot helpers, with numOf telling them an alarm's number.
 * Instance() makes the model and then fills the project list; the player's list starts empty and
 * is filled through addControllerItem. The two view models read both lists through this object.
 * Commands made here carry the edits to the project's slots.
 */
#include "alarmsmodel.h"

#include "alarmitem.h"
#include "alarmlistviewmodels.h"
#include "undo/addalarmitemcommand.h"
#include "undo/deletealarmitemcommand.h"

#include <QDomDocument>

namespace {
// Used for both writing and reading: under another name, the alarms of existing files would count
// as missing, and loadElement would still report success.
const QString ALARMS_MODEL_ELEMENT = QStringLiteral("AlarmsModel");

int numOf(const AlarmItem* item)
{
    return item->num();
}
} // namespace

// Made on first use and kept; later calls return the same model with whatever its slots hold by
// then.
AlarmsModel* AlarmsModel::Instance()
{
    static AlarmsModel* instance = nullptr;
    if (!instance) {
        instance = new AlarmsModel(nullptr);
        instance->initAlarmsList();
    }
    return instance;
}

AlarmsModel::AlarmsModel(QObject* parent)
    : SlotListModel(parent)
{
    // Making the view models already calls viewSize() for the row width, so that size must not
    // depend on the slots, which are added after construction.
    m_lhs = new ProjectAlarmsListModel(this, *this);
    m_rhs = new ControllerAlarmsListModel(this, *this);
    wireViewModel(m_lhs);
    wireViewModel(m_rhs);
}

int AlarmsModel::rowCount(const QModelIndex&) const
{
    // Counts the project's slots; alarms read from a player are left out.
    return m_items.size();
}

void AlarmsModel::initAlarmsList()
{
    for (int number = 0; number < SlotCount; ++number) {
        auto* item = new AlarmItem(this);
        // Numbered before it is added, because the number is the key the list is kept by and a new
        // alarm has -1.
        item->setNum(number);
        addItem(item);
    }
}

void AlarmsModel::resetItems()
{
    // Tried first, since resetting in place keeps the alarm objects and the pointers to them.
    // Otherwise the list is destroyed and made anew, and older pointers to its alarms are no
    // longer valid.
    if (resetSlotItemsInPlace(m_items, m_controllerItems, numOf, SlotCount))
        return;
    clear();
    initAlarmsList();
}

QAbstractItemDelegate* AlarmsModel::lhsItemDelegate() const
{
    return m_lhs->itemDelegate();
}

QAbstractItemDelegate* AlarmsModel::rhsItemDelegate() const
{
    return m_rhs->itemDelegate();
}

bool AlarmsModel::addItem(AlarmItem* item)
{
    return addSlotItem(m_items, item, numOf);
}

void AlarmsModel::removeItem(AlarmItem* item)
{
    removeSlotItem(m_items, item);
}

void AlarmsModel::clear()
{
    // Unlike removeItem, this destroys the alarms as well.
    destroySlotItems(m_items);
}

AlarmItem* AlarmsModel::addNewItem(const QString&)
{
    auto* item = new AlarmItem(this);
    // The alarm enters the list with number -1 and stands for no slot until setNum gives it one.
    addItem(item);
    return item;
}

AlarmItem* AlarmsModel::itemFromNum(int number) const
{
    return SlotList::byNumber(m_items, number, numOf);
}

AlarmItem* AlarmsModel::getItem(const QString& uid) const
{
    return SlotList::byUid(m_items, uid);
}

QString AlarmsModel::index2uid(const QModelIndex& index) const
{
    return SlotList::uidAtRow(m_items, index);
}

QList<AlarmItem*> AlarmsModel::itemsFromIndexes(const QModelIndexList& indexes) const
{
    return SlotList::fromIndexes(m_items, indexes);
}

AddAlarmItemCommand* AlarmsModel::createAddItemCommand(QObject* parent, AlarmItem* item)
{
    return new AddAlarmItemCommand(parent, this, item);
}

DeleteAlarmItemCommand* AlarmsModel::createDeleteItemCommand(QObject* parent, const QString& uid)
{
    AlarmItem* item = getItem(uid);
    return item ? new DeleteAlarmItemCommand(parent, this, item) : nullptr;
}

void AlarmsModel::clearControllerItemList()
{
    clearControllerSlotItems(m_controllerItems);
}

void AlarmsModel::addControllerItem(AlarmItem* item)
{
    addControllerSlotItem(m_controllerItems, item, numOf);
}

void AlarmsModel::removeControllerItem(AlarmItem* item)
{
    removeControllerSlotItem(m_controllerItems, item);
}

AlarmItem* AlarmsModel::controllerItemFromNum(int number) const
{
    return SlotList::byNumber(m_controllerItems, number, numOf);
}

AlarmItem* AlarmsModel::getControllerItem(const QString& uid) const
{
    return SlotList::byUid(m_controllerItems, uid);
}

QString AlarmsModel::index2controllerItemUid(const QModelIndex& index) const
{
    return SlotList::uidAtRow(m_controllerItems, index);
}

QList<AlarmItem*> AlarmsModel::controllerItemsFromIndexes(const QModelIndexList& indexes) const
{
    return SlotList::fromIndexes(m_controllerItems, indexes);
}

QDomElement AlarmsModel::createElement(QDomDocument& doc, bool& ok)
{
    return slotListElement(doc, ALARMS_MODEL_ELEMENT, m_items, ok, "AlarmItem failed to create xml element");
}

bool AlarmsModel::loadElement(QDomElement& parent, QString& error)
{
    const QDomElement element = parent.firstChildElement(ALARMS_MODEL_ELEMENT);
    if (element.isNull())
        return true;
    if (element.tagName() != ALARMS_MODEL_ELEMENT) {
        error = tr("Expected AlarmsModel element");
        return false;
    }
    return loadSlotItems(AlarmItem::firstElement(element), error, m_items, numOf, SlotCount, QStringLiteral("alarm"));
}
