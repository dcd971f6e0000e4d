#pragma once

#include <QItemDelegate>

// Paints a palette row with the palette library's row painter. A view that
// lets rows be edited gets the colour list editor for a palette's colours;
// committing it is one "Modify Palette" step.
class PalettesItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit PalettesItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    bool editorOpen() const { return m_editorOpen; }

public slots:
    void handleEditorDestroyed();

private:
    // Set by the const editor operations the view calls.
    mutable bool m_editorOpen = false;
};
