#pragma once

#include <QStyledItemDelegate>

class QTreeView;

// Paints the element picker's categories as push-button strips with an
// open/closed arrow and the centred name; entries paint as usual.
class MapItemTreeViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    MapItemTreeViewDelegate(QTreeView* view, QWidget* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QTreeView* m_view;
};
