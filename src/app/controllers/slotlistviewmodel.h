#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

// The thin one-column model a list view of the configuration page shows over
// a trigger or alarm list model: as many rows as the project list has slots,
// no data of its own; its delegate paints the slots.
class SlotListViewModel : public QAbstractListModel
{
    Q_OBJECT
public:
    SlotListViewModel(QObject* parent, QAbstractItemModel& source);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QAbstractItemDelegate* itemDelegate() const { return m_delegate; }

public slots:
    void handleModelReset();

protected:
    // Takes ownership.
    void setItemDelegate(QAbstractItemDelegate* delegate);

private:
    QAbstractItemModel& m_source;
    QPointer<QAbstractItemDelegate> m_delegate;
};

// Paints the slot of a row as it compares with the other side's slot of the
// same number: while a controller is connected, a slot without counterpart
// gets paintQuestion and one that differs paintDifference; otherwise, or when
// they agree, paintNormal. Item is ConfigItem or AlarmItem.
template <typename Item>
class SlotItemDelegate : public QStyledItemDelegate
{
public:
    struct Access
    {
        std::function<Item*(int row)> itemAt; // this side's slot in a row
        std::function<Item*(const Item&)> counterpart; // the other side's slot of the item's number
        std::function<bool()> connected;
        std::function<int(const QStyleOptionViewItem&)> width; // for the size hint
        std::function<QSize(int width)> defaultSize;
        std::function<void(QPainter*, const QRect&, bool, const QModelIndex&)> paintDefault;
    };

    SlotItemDelegate(QObject* parent, Access access) : QStyledItemDelegate(parent), m_access(std::move(access)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool highlighted = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        const Item* item = m_access.itemAt(index.row());
        if (!item) {
            m_access.paintDefault(painter, option.rect, highlighted, index);
            return;
        }
        if (m_access.connected()) {
            const Item* other = m_access.counterpart(*item);
            if (!other) {
                item->paintQuestion(painter, option.rect, highlighted);
                return;
            }
            if (*other != *item) {
                item->paintDifference(painter, option.rect, highlighted);
                return;
            }
        }
        item->paintNormal(painter, option.rect, highlighted);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int width = m_access.width(option);
        const Item* item = m_access.itemAt(index.row());
        return item ? item->sizeHint(width) : m_access.defaultSize(width);
    }

private:
    Access m_access;
};
