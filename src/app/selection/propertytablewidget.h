#pragma once

#include <QAbstractItemDelegate>
#include <QPointer>
#include <QTableView>

class QAbstractItemDelegate;
class QAbstractItemModel;

// The table of the Properties dock: shows whatever PropertyTable says is
// current. A palette editor opened from a cell stays open until the user
// presses its OK or Cancel.
class PropertyTableWidget : public QTableView
{
    Q_OBJECT
public:
    // PropertyTable's widget, made on first use.
    static PropertyTableWidget* Instance();

    // Through PropertyTable, with the delegate set now or the one given.
    void setModel(QAbstractItemModel* model) override;
    void setModel(QAbstractItemModel* model, QAbstractItemDelegate* delegate);

    int sizeHintForColumn(int column) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

protected slots:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Only while shown: sizing the headers measures their titles in bold.
    void updateGeometries() override;

private:
    friend class PropertyTable;
    PropertyTableWidget();
    // Null delegate: the view's own.
    void display(QAbstractItemModel* model, QAbstractItemDelegate* delegate);

    QPointer<QAbstractItemDelegate> m_viewDelegate;
    bool m_geometriesOutdated = false;
};
