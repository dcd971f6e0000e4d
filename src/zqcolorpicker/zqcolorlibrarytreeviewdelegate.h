#pragma once

#include <QStyledItemDelegate>

namespace ZqColorPickerLib {

class ZqColorLibraryTreeView;

// Draws colour lists as raised buttons with a branch arrow and their name
// (and a user mark on the user's own lists); colours the standard way.
class ZqColorLibraryTreeViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ZqColorLibraryTreeViewDelegate(ZqColorLibraryTreeView* view, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    ZqColorLibraryTreeView* m_view;
};

} // namespace ZqColorPickerLib
