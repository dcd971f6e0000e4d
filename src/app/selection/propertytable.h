#pragma once

#include <QObject>
#include <QPointer>

class PropertyTableWidget;
class QAbstractItemDelegate;
class QAbstractItemModel;

// What the Properties dock shows: whichever two-column property model is
// current, with its delegate. It remembers the default model (the active
// show's) and the effect selection's model so callers can return to them by
// name; it holds no data of its own. The table widget is made only when
// first asked for (the main window's dock) and then shows what is current:
// without a window nothing builds a table, its headers or their fonts.
class PropertyTable : public QObject
{
    Q_OBJECT
public:
    static PropertyTable* Instance();

    // The table widget, made on the first call and shown the current model.
    PropertyTableWidget* view();
    // The table widget, or null while nothing has asked for it.
    PropertyTableWidget* existingView() const;

    QAbstractItemModel* model() const;
    // Null while the table's own delegate paints.
    QAbstractItemDelegate* itemDelegate() const;

    // Shows the model with the delegate set now; no longer showing the default.
    void setModel(QAbstractItemModel* model);
    // Shows a selection model with its own delegate (null: the table's own delegate).
    void setModel(QAbstractItemModel* model, QAbstractItemDelegate* delegate);
    // Shown at once while the default model is what the table shows.
    void setDefaultModel(QAbstractItemModel* model);
    void setDefaultItemDelegate(QAbstractItemDelegate* delegate);
    void showDefaultModel();
    // Remembered only; shown by showEffectSelectionModel().
    void setEffectSelectionModel(QAbstractItemModel* model, QAbstractItemDelegate* delegate);
    // The default model when no effect selection model is remembered. Leaves
    // the showing-default flag as it is.
    void showEffectSelectionModel();
    bool showingDefaultModel() const { return m_showingDefault; }
    QAbstractItemModel* defaultModel() const;

private:
    PropertyTable() = default;
    void display(QAbstractItemModel* model, QAbstractItemDelegate* delegate);

    QPointer<PropertyTableWidget> m_view;
    QPointer<QAbstractItemModel> m_model;
    QPointer<QAbstractItemDelegate> m_delegate;
    QPointer<QAbstractItemModel> m_defaultModel;
    QPointer<QAbstractItemDelegate> m_defaultDelegate;
    QPointer<QAbstractItemModel> m_effectSelectionModel;
    QPointer<QAbstractItemDelegate> m_effectSelectionDelegate;
    bool m_showingDefault = false;
};
