#pragma once

#include <QAbstractItemDelegate>
#include <QPointer>
#include <QTableView>

class QAbstractItemDelegate;
class QAbstractItemModel;

// The table of the Properties dock: shows whichever two-column property model
// is current. It remembers the default model (the active show's) and the
// effect selection's model so callers can return to them by name; the view
// itself holds no data. A palette editor opened from a cell stays open until
// the user presses its OK or Cancel.
class PropertyTableWidget : public QTableView
{
    Q_OBJECT
public:
    static PropertyTableWidget* Instance();

    // Shows the model with the delegate set now; no longer showing the default.
    void setModel(QAbstractItemModel* model) override;
    // Shows a selection model with its own delegate (null: the view's default delegate).
    void setModel(QAbstractItemModel* model, QAbstractItemDelegate* delegate);
    // Shown at once while the default model is what the view shows.
    void setDefaultModel(QAbstractItemModel* model);
    void setDefaultItemDelegate(QAbstractItemDelegate* delegate);
    void showDefaultModel();
    // Remembered only; shown by showEffectSelectionModel().
    void setEffectSelectionModel(QAbstractItemModel* model, QAbstractItemDelegate* delegate);
    // The default model when no effect selection model is remembered. Leaves
    // the showing-default flag as it is.
    void showEffectSelectionModel();
    bool showingDefaultModel() const { return m_showingDefault; }
    QAbstractItemModel* defaultModel() const { return m_defaultModel; }

    int sizeHintForColumn(int column) const override;

protected:
    void showEvent(QShowEvent* event) override;

protected slots:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Only while shown: sizing the headers measures their titles in bold.
    void updateGeometries() override;

private:
    PropertyTableWidget();
    void display(QAbstractItemModel* model, QAbstractItemDelegate* delegate);

    QPointer<QAbstractItemModel> m_defaultModel;
    QPointer<QAbstractItemDelegate> m_defaultDelegate;
    QPointer<QAbstractItemDelegate> m_viewDelegate;
    QPointer<QAbstractItemModel> m_effectSelectionModel;
    QPointer<QAbstractItemDelegate> m_effectSelectionDelegate;
    bool m_showingDefault = false;
    bool m_geometriesOutdated = false;
};
