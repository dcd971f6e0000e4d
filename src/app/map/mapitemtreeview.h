#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QTreeView>

class ContextMenu;
class QAbstractItemModel;
class QMimeData;

// The element picker: the item types of the map page shown (fixture models,
// group shapes, effect types, annotation kinds) in a filtered tree. An entry
// is dragged onto the map or the timeline, double-clicked, or added through
// the page's context menu. Each page keeps its own filter (the two fixture
// pages share one); which categories are open is kept in the settings.
class MapItemTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit MapItemTreeView(QWidget* parent = nullptr);
    ~MapItemTreeView() override;

    // Pages count like the map page selector's tabs: 0 fixtures, 1 DMX
    // address map, 2 groups, 3 effects, 4 background, 5 configuration.
    int currentPage() const { return m_currentPage; }
    // Null for a page without entries.
    QAbstractItemModel* pageModel(int page) const;
    ContextMenu* pageContextMenu(int page) const;
    QString pageFilterText(int page) const;

    // The settings key that remembers whether a category is open.
    static QString expansionKey(const QString& name);

signals:
    // An entry is to be added; the data lives only while the signal is delivered.
    void doubleClickedOnWidget(const QMimeData& mimeData);
    // The filter text of the page now shown.
    void filterText(const QString& text);

public slots:
    void handleLayerChanged(int index);
    void handleFilterChanged(const QString& text);
    void handleContextMenuAdd();
    void handleSingleClicked(const QModelIndex& index);
    void handleDragDestroyed(QObject* drag);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void addModel(QAbstractItemModel* model, ContextMenu* menu);
    void saveExpansionState(const QString& name, bool expanded);
    void restoreModelSettings();
    void hideRows(const QModelIndex& index, const QString& filter);
    // The model's drag data for index, or null for a category, empty space or
    // an index of another page.
    QMimeData* mimeDataFor(const QModelIndex& index) const;
    bool pageHasList(int page) const { return page >= 0 && page < m_models.size(); }

    QList<ContextMenu*> m_contextMenus;
    QList<QAbstractItemModel*> m_models;
    QList<int> m_indentations;
    QList<QString> m_filterTexts;
    QPersistentModelIndex m_pressedIndex;
    int m_currentPage = 0;
};
