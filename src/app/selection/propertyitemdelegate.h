#pragma once

#include <QItemDelegate>
#include <QPointer>

class PropertyModel;

// The item delegate of the property models. Editors come from the row's
// editor factory and end the edit themselves: a close or a deactivation of the
// editor commits its value. An editor that is closed with the value it was
// loaded with commits nothing, so merely leaving a cell whose objects disagree
// (shown empty) never writes that empty value into them. The palette editor,
// a window of its own, stays open until its OK or Cancel.
class PropertyItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    PropertyItemDelegate(PropertyModel* model, QObject* parent);

    // The longest text a cell's own line editor takes (a fixture's or a
    // group's name): a line edit's own bound, kept wherever names come from.
    static constexpr int kMaxTextLength = 32767;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    // Image values are drawn at the cell's left edge, vertically centred.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    PropertyModel* propertyModel() const { return m_sel; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    // A false/true choice for a row without editor factory whose value is a
    // bool; null for any other row.
    QWidget* createBooleanEditor(QWidget* parent, const QModelIndex& index) const;
    // The parent given to the last editor made, while it exists.
    QWidget* editorParent() const { return m_parentWidget; }

private:
    bool filterPaletteEditor(QWidget* editor, QEvent* event);
    void commitAndClose(QWidget* editor);

    PropertyModel* m_sel;
    mutable QPointer<QWidget> m_parentWidget;
    mutable QWidget* m_loadingEditor = nullptr;
};
