#pragma once

#include <QItemDelegate>

class StoredShowChooser;

// Paints the chooser's items; an item whose user data is true (a project
// show missing on a connected controller) in bold red.
class StoredShowChooserDeligate : public QItemDelegate
{
    Q_OBJECT
public:
    StoredShowChooserDeligate(StoredShowChooser* combobox, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    StoredShowChooser* m_combobox;
};
