/*
 * Draws each item through the application style, after changing a local copy of the style option
 * for flagged items. The flag is fetched from the combo box by row, not from the index.
 */
#include "storedshowchooserdeligate.h"

#include "storedshowchooser.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

StoredShowChooserDeligate::StoredShowChooserDeligate(StoredShowChooser* combobox, QObject* parent)
    : QItemDelegate(parent),
      m_combobox(combobox)
{
    Q_ASSERT_X(m_combobox, "StoredShowChooserDeligate", "m_combobox != NULL");
}

void StoredShowChooserDeligate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    const QString text = index.data(Qt::DisplayRole).toString();
    // An item without user data yields an invalid QVariant, whose toBool() is false, so it is
    // painted plain.
    if (m_combobox->itemData(index.row(), Qt::UserRole).toBool()) {
        const QBrush red(QColor(QStringLiteral("#ff0000")));
        item.palette.setBrush(QPalette::All, QPalette::Text, red);
        item.font.setWeight(QFont::Bold);
    }
    item.text = text;
    // Without it the style lays out no room for the text and draws none.
    item.features |= QStyleOptionViewItem::HasDisplay;
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, nullptr);
}
