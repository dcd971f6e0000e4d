#pragma once

#include <QItemSelection>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QTreeView>

#include "zqcolor/zqcolor.h"

class QDrag;
class QMimeData;
class ZqColorLibrary;

namespace ZqColorPickerLib {

// The colour library as a tree of colour lists and their colours. Lists open
// with one click and remember whether they were open; colours are picked by
// click or arrow keys, filtered by text, renamed, copied, pasted, deleted,
// dragged out, dropped in and exported to a colour file.
class ZqColorLibraryTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ZqColorLibraryTreeView(QWidget* parent = nullptr);
    ~ZqColorLibraryTreeView() override;

    // The row a press, a context menu, the arrow keys or a delete left as
    // the target of rename, paste and the drag of an unselected row.
    QModelIndex pressedIndex() const { return m_pressedIndex; }
    QString filterText() const { return m_filterText; }

    // The error box of the tree and its panel: a file that could not be
    // written or read.
    static void showErrorBox(QWidget* parent, const QString& text);

    // The settings key that keeps whether a list is expanded.
    static QString expandedKey(const QString& listName);
    // The width the view needs to show every list's and colour's name whole,
    // closed lists' colours included, with its frame and scroll bar.
    int widthForAllNames() const;

    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

signals:
    void colorItemClicked(const ZqColor& color, const QString& uid);
    void selectionChangedSignal(const QItemSelection& selected, const QItemSelection& deselected);
    void showed();
    void doubleClickedOnWidget(QMimeData* data);
    void filterText(const QString& text);

public slots:
    void handleFilterChanged(const QString& text);
    void handleExportRequest();
    void handleDragDestroyed(QObject* object);
    void handleCustomContextMenuRequested(const QPoint& point);
    void handleContextMenuRenameEvent();
    void handleContextMenuCopyEvent();
    void handleContextMenuPasteEvent();
    void handleContextMenuDeleteEvent();
    void handleUpDownEvent(QKeyEvent* event);
    void handleAddedColorToList(const QModelIndex& listIndex);

protected:
    void showEvent(QShowEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QModelIndexList selectedColumnZero() const;
    void applyFilter(const QModelIndex& parent);
    void addColorsFromMimeData(const QMimeData* data, const QModelIndex& target, bool sameListAllowed);
    bool isEditable(const QModelIndex& index) const;

    ZqColorLibrary* m_library;
    QModelIndex m_pressedIndex;
    QString m_filterText;
    // The last drag started; it may outlive its run until its deferred deletion.
    QPointer<QDrag> m_drag;
};

} // namespace ZqColorPickerLib
