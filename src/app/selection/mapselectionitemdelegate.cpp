/*
 * Places an editor according to whether it has a parent widget, after taking away its frame.
 */
#include "mapselectionitemdelegate.h"

#include <QWidget>

MapSelectionItemDelegate::MapSelectionItemDelegate(PropertyModel* model, QObject* parent)
    : PropertyItemDelegate(model, parent)
{
}

void MapSelectionItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                    const QModelIndex& index) const
{
    Q_ASSERT_X(propertyModel(), "MapSelectionItemDelegate::updateEditorGeometry", "m_gs != NULL");
    if (!editor)
        return;
    // Before placing it: changing a window's flags puts it back where it was.
    editor->setWindowFlags(editor->windowFlags() | Qt::FramelessWindowHint);
    // An editor inside the view gets the usual cell rectangle.
    if (editor->parentWidget()) {
        QItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // A window is placed in screen coordinates, so the cell's corner is mapped first; only its
    // position changes, not its size.
    if (QWidget* view = editorParent())
        editor->move(view->mapToGlobal(option.rect.topLeft()));
}
