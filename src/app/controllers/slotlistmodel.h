#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

class QTimer;
class SlotListViewModel;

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

private:
    QTimer* m_layoutTimer;
    bool m_controllerConnected = false;
};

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

} // namespace SlotList
