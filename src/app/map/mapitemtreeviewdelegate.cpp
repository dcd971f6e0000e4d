/*
 * Draws a tree's rows in two ways, chosen by whether the model reports children: leaves go to the
 * stock delegate, parents become a button strip with an arrow and centred text, drawn through the
 * view's own style. The view also tells whether a row is open, so it must stay alive as long as
 * this delegate paints.
 */
#include "mapitemtreeviewdelegate.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeView>

MapItemTreeViewDelegate::MapItemTreeViewDelegate(QTreeView* view, QWidget* parent)
    : QStyledItemDelegate(parent), m_view(view)
{
}

void MapItemTreeViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    Q_ASSERT_X(index.model(), "MapItemTreeViewDelegate::paint", "model");
    if (!index.model()->hasChildren(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    const QRect r = option.rect;
    QStyle* style = m_view->style();

    QStyleOptionButton button;
    button.state = (option.state & ~QStyle::State_HasFocus) | QStyle::State_Raised;
    button.rect = r;
    button.palette = option.palette;
    button.features = QStyleOptionButton::None;
    style->drawControl(QStyle::CE_PushButton, &button, painter, m_view);

    QStyleOption arrow;
    // Centres the 9 by 9 arrow vertically: in a strip 25 high it starts 8 below the top.
    arrow.rect = QRect(r.left() + 4, r.top() + (r.height() - 9) / 2, 9, 9);
    arrow.palette = option.palette;
    arrow.state = QStyle::State_Children;
    if (m_view->isExpanded(index))
        arrow.state |= QStyle::State_Open;
    style->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, m_view);

    // Starts past the arrow, which ends at 13, and leaves 4 free on the right: a strip 100 wide
    // gives the text 78.
    const QRect textRect(r.left() + 18, r.top(), r.width() - 22, r.height());
    const QString text =
        option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, textRect.width());
    style->drawItemText(painter, textRect, Qt::AlignCenter, option.palette, m_view->isEnabled(), text);
}

QSize MapItemTreeViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(2, 2);
}
