#pragma once

#include <QPointer>
#include <QTableView>

class QAbstractItemDelegate;
class QAbstractItemModel;

// The table of the Properties dock: shows whichever two-column property model
// is current. It remembers the default model (the active show's) so callers
// can return to it; the view itself holds no data.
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
    bool showingDefaultModel() const { return m_showingDefault; }
    QAbstractItemModel* defaultModel() const { return m_defaultModel; }

    int sizeHintForColumn(int column) const override;

private:
    PropertyTableWidget();
    void show(QAbstractItemModel* model, QAbstractItemDelegate* delegate);

    QPointer<QAbstractItemModel> m_defaultModel;
    QPointer<QAbstractItemDelegate> m_defaultDelegate;
    QPointer<QAbstractItemDelegate> m_viewDelegate;
    bool m_showingDefault = false;
};
