#include "alarmsmodel.h"

#include "alarmitem.h"
#include "alarmlistviewmodels.h"
#include "undo/addalarmitemcommand.h"
#include "undo/deletealarmitemcommand.h"

#include <QDebug>
#include <QDomDocument>

namespace {
const QString ALARMS_MODEL_ELEMENT = QStringLiteral("AlarmsModel");

int numOf(const AlarmItem* item)
{
    return item->num();
}
} // namespace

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
    m_lhs = new ProjectAlarmsListModel(this, *this);
    m_rhs = new ControllerAlarmsListModel(this, *this);
    wireViewModel(m_lhs);
    wireViewModel(m_rhs);
}

int AlarmsModel::rowCount(const QModelIndex&) const
{
    return m_items.size();
}

void AlarmsModel::initAlarmsList()
{
    for (int number = 0; number < SlotCount; ++number) {
        auto* item = new AlarmItem(this);
        item->setNum(number);
        addItem(item);
    }
}

void AlarmsModel::resetItems()
{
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
    if (!item)
        return false;
    SlotList::insertSorted(m_items, item, numOf);
    watchItem(item, true);
    emit itemAdded(item->uid());
    emitWholeListChanged();
    handle_request_layoutChanged_DPC();
    return true;
}

void AlarmsModel::removeItem(AlarmItem* item)
{
    if (!item)
        return;
    watchItem(item, false);
    m_items.removeAll(item);
    emit itemRemoved(item->uid());
    emitWholeListChanged();
    handle_request_layoutChanged_DPC();
}

void AlarmsModel::clear()
{
    emit cleared();
    const QList<AlarmItem*> doomed = m_items;
    m_items.clear();
    qDeleteAll(doomed);
}

AlarmItem* AlarmsModel::addNewItem(const QString&)
{
    auto* item = new AlarmItem(this);
    addItem(item);
    return item;
}

AlarmItem* AlarmsModel::itemFromNum(int number) const
{
    return SlotList::find(m_items, [number](const AlarmItem* item) { return item->num() == number; });
}

AlarmItem* AlarmsModel::getItem(const QString& uid) const
{
    return SlotList::find(m_items, [&uid](const AlarmItem* item) { return item->uid() == uid; });
}

QString AlarmsModel::index2uid(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QString();
    return m_items.at(index.row())->uid();
}

QList<AlarmItem*> AlarmsModel::itemsFromIndexes(const QModelIndexList& indexes) const
{
    QList<AlarmItem*> items;
    for (const QModelIndex& index : indexes)
        items.append(getItem(index2uid(index)));
    return items;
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
    if (!controllerConnected())
        return;
    m_controllerItems.clear();
    handle_request_layoutChanged_DPC();
}

void AlarmsModel::addControllerItem(AlarmItem* item)
{
    if (!item || controllerItemFromNum(item->num()))
        return;
    SlotList::insertSorted(m_controllerItems, item, numOf);
    handle_request_layoutChanged_DPC();
}

void AlarmsModel::removeControllerItem(AlarmItem* item)
{
    m_controllerItems.removeAll(item);
    handle_request_layoutChanged_DPC();
}

AlarmItem* AlarmsModel::controllerItemFromNum(int number) const
{
    return SlotList::find(m_controllerItems, [number](const AlarmItem* item) { return item->num() == number; });
}

AlarmItem* AlarmsModel::getControllerItem(const QString& uid) const
{
    return SlotList::find(m_controllerItems, [&uid](const AlarmItem* item) { return item->uid() == uid; });
}

QString AlarmsModel::index2controllerItemUid(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_controllerItems.size())
        return QString();
    return m_controllerItems.at(index.row())->uid();
}

QList<AlarmItem*> AlarmsModel::controllerItemsFromIndexes(const QModelIndexList& indexes) const
{
    QList<AlarmItem*> items;
    for (const QModelIndex& index : indexes)
        items.append(getControllerItem(index2controllerItemUid(index)));
    return items;
}

QDomElement AlarmsModel::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement element = doc.createElement(ALARMS_MODEL_ELEMENT);
    for (AlarmItem* item : std::as_const(m_items)) {
        bool itemOk = true;
        element.appendChild(item->createElement(doc, itemOk));
        if (!itemOk) {
            ok = false;
            qDebug() << "AlarmItem failed to create xml element";
        }
    }
    return element;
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
    QDomElement child = AlarmItem::firstElement(element);
    while (true) {
        AlarmItem* item = nullptr;
        if (!AlarmItem::objFromElement(child, this, error, item)) {
            delete item;
            return false;
        }
        if (!item)
            return true;
        // A number outside the table would become a slot of its own.
        if (item->num() < 0 || item->num() >= SlotCount) {
            qDebug() << "Skipping alarm outside the table:" << item->num();
            delete item;
            continue;
        }
        removeItem(itemFromNum(item->num()));
        addItem(item);
    }
}
