#pragma once

#include <QAbstractListModel>
#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QModelIndexList>
#include <QString>

namespace ZqCommonUtils {
class Timer;
}
class SlotListViewModel;

// Slot lists are kept sorted by number, each number at most once.
namespace SlotList {

// Before the first item with a larger number.
template <typename Item, typename Number>
void insertSorted(QList<Item*>& list, Item* item, Number number)
{
    int row = 0;
    while (row < list.size() && number(list.at(row)) <= number(item))
        ++row;
    list.insert(row, item);
}

template <typename Item, typename Pred>
Item* find(const QList<Item*>& list, Pred pred)
{
    for (Item* item : list) {
        if (pred(item))
            return item;
    }
    return nullptr;
}

template <typename Item, typename Number>
Item* byNumber(const QList<Item*>& list, int n, Number number)
{
    return find(list, [&](const Item* item) { return number(item) == n; });
}

template <typename Item>
Item* byUid(const QList<Item*>& list, const QString& uid)
{
    return find(list, [&](const Item* item) { return item->uid() == uid; });
}

// The uid of the item in the index's row; empty for an invalid index or a
// row beyond the list.
template <typename Item>
QString uidAtRow(const QList<Item*>& list, const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= list.size())
        return QString();
    return list.at(index.row())->uid();
}

template <typename Item>
QList<Item*> fromIndexes(const QList<Item*>& list, const QModelIndexList& indexes)
{
    QList<Item*> items;
    for (const QModelIndex& index : indexes)
        items.append(byUid(list, uidAtRow(list, index)));
    return items;
}

} // namespace SlotList

// What the trigger and alarm list models share: the change signals, the
// controller-connected flag and the 33 ms timer that merges bursts of
// changes into one layout refresh of both list views.
class SlotListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit SlotListModel(QObject* parent);

    QVariant data(const QModelIndex& index, int role) const override;

    // A change of the flag is a whole-list change; setting it again is none.
    void setControllerConnected(bool connected);
    bool controllerConnected() const { return m_controllerConnected; }

signals:
    void itemAdded(QString uid);
    void itemRemoved(QString uid);
    void cleared();

public slots:
    void handle_item_propertyChanged();
    void handle_request_layoutChanged_DPC();
    void layoutChanged_DPC();

protected:
    // Relays this model's notices to the two view models.
    void wireViewModel(SlotListViewModel* viewModel);
    // dataChanged from the first row to the last.
    void emitWholeListChanged();
    // Connects or disconnects an item's change signals to the refresh.
    void watchItem(QObject* item, bool watch);

    // The caller first empties the item's slot.
    template <typename Item, typename Number>
    bool addSlotItem(QList<Item*>& list, Item* item, Number number)
    {
        if (!item)
            return false;
        SlotList::insertSorted(list, item, number);
        watchItem(item, true);
        emit itemAdded(item->uid());
        emitWholeListChanged();
        handle_request_layoutChanged_DPC();
        return true;
    }

    // The item is not destroyed.
    template <typename Item>
    void removeSlotItem(QList<Item*>& list, Item* item)
    {
        if (!item)
            return;
        watchItem(item, false);
        list.removeAll(item);
        emit itemRemoved(item->uid());
        emitWholeListChanged();
        handle_request_layoutChanged_DPC();
    }

    template <typename Item>
    void destroySlotItems(QList<Item*>& list)
    {
        emit cleared();
        const QList<Item*> doomed = list;
        list.clear();
        qDeleteAll(doomed);
    }

    // The controller list neither owns nor watches its items.
    template <typename Item, typename Number>
    void addControllerSlotItem(QList<Item*>& list, Item* item, Number number)
    {
        if (!item || SlotList::byNumber(list, number(item), number))
            return;
        SlotList::insertSorted(list, item, number);
        handle_request_layoutChanged_DPC();
    }

    template <typename Item>
    void removeControllerSlotItem(QList<Item*>& list, Item* item)
    {
        list.removeAll(item);
        handle_request_layoutChanged_DPC();
    }

    // Only while connected: the controller empties its list before it
    // clears the flag.
    template <typename Item>
    void clearControllerSlotItems(QList<Item*>& list)
    {
        if (!m_controllerConnected)
            return;
        list.clear();
        handle_request_layoutChanged_DPC();
    }

    // One child per item; a failing item clears ok, is logged and appended
    // all the same.
    template <typename Item>
    QDomElement slotListElement(QDomDocument& doc, const QString& name, const QList<Item*>& list, bool& ok,
                                const char* failure)
    {
        ok = true;
        QDomElement element = doc.createElement(name);
        for (Item* item : list) {
            bool itemOk = true;
            element.appendChild(item->createElement(doc, itemOk));
            if (!itemOk) {
                ok = false;
                qDebug() << failure;
            }
        }
        return element;
    }

    // Reads the items from child on, each into the slot of its number. A
    // number outside the table would become a slot of its own (and, written
    // to a player, land past the end of its table): such items are skipped.
    template <typename Item, typename Number>
    bool loadSlotItems(QDomElement child, QString& error, QList<Item*>& list, Number number, int slotCount,
                       const QString& what)
    {
        while (true) {
            Item* item = nullptr;
            if (!Item::objFromElement(child, this, error, item)) {
                delete item;
                return false;
            }
            if (!item)
                return true;
            const int n = number(item);
            if (n < 0 || n >= slotCount) {
                qDebug().noquote() << QStringLiteral("Skipping %1 outside the table: %2").arg(what).arg(n);
                delete item;
                continue;
            }
            removeSlotItem(list, SlotList::byNumber(list, n, number));
            addSlotItem(list, item, number);
        }
    }

private:
    ZqCommonUtils::Timer* m_layoutTimer;
    bool m_controllerConnected = false;
};

