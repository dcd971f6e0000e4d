/*
 * Draws and edits the rows of a colour library tree. List rows in column 0 are painted by hand as
 * push buttons with a branch indicator and a centred name; other rows, and rows of a model that is
 * not a ZqColorLibrary, go to the standard delegate. An edited name is written through the model,
 * except for a project swatch, whose rename is handed to the library's project swatch editor. The
 * view supplies style, selection and expansion state, and painting also copes with a null view.
 */
#include "zqcolorpicker/zqcolorlibrarytreeviewdelegate.h"

#include "zqcolorpicker/zqcolorlibrarytreeview.h"

#include "zqcolor/projectswatcheditor.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/zqcolorlibraryitem.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>

namespace ZqColorPickerLib {

namespace {
constexpr int kArrowSize = 9;
constexpr int kArrowLeft = 4;
constexpr int kTextLeft = 18;
constexpr int kTextMargins = 22;
} // namespace

ZqColorLibraryTreeViewDelegate::ZqColorLibraryTreeViewDelegate(ZqColorLibraryTreeView* view, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_view(view)
{
}

void ZqColorLibraryTreeViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    // The cast looks at the index's own model, so a proxy placed between library and view would
    // send its rows down the standard path.
    const auto* library = qobject_cast<const ZqColorLibrary*>(index.model());
    if (!library || index.column() != 0 || !library->isListIndex(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyle* style = m_view ? m_view->style() : QApplication::style();
    const QRect row = option.rect;
    painter->save();

    QStyleOptionButton button;
    button.rect = row;
    button.palette = option.palette;
    // Focus is stripped so that the style draws no focus mark on the button.
    button.state = (option.state & ~(QStyle::State_Raised | QStyle::State_HasFocus)) | QStyle::State_Raised;
    if (m_view && m_view->selectionModel() && m_view->selectionModel()->isSelected(index))
        button.state |= QStyle::State_On;
    style->drawControl(QStyle::CE_PushButton, &button, painter, m_view);

    if (library->rowCount(index) > 0) {
        QStyleOption arrow;
        // Centred vertically: in a row 21 high the arrow starts 6 down. It covers 4 to 12 from the
        // left, clear of the text at 18.
        arrow.rect = QRect(row.left() + kArrowLeft, row.top() + (row.height() - kArrowSize) / 2, kArrowSize, kArrowSize);
        arrow.palette = option.palette;
        arrow.state = QStyle::State_Children;
        if (m_view && m_view->isExpanded(index))
            arrow.state |= QStyle::State_Open;
        style->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, m_view);
    }

    // Starts 18 in and is 22 narrower than the row, which leaves 4 at the right: a row 200 wide
    // gives 18 to 196. The name is elided to this same width.
    const QRect textRect(row.left() + kTextLeft, row.top(), row.width() - kTextMargins, row.height());
    if (library->isUserListIndex(index))
        style->drawItemPixmap(painter, textRect, Qt::AlignLeft, QPixmap(QStringLiteral(":/images/userIcon.png")));
    const QString name = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle,
                                                       row.width() - kTextMargins);
    style->drawItemText(painter, textRect, Qt::AlignCenter, option.palette, m_view ? m_view->isEnabled() : true,
                        name, QPalette::NoRole);
    painter->restore();
}

QSize ZqColorLibraryTreeViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(2, 2);
}

QWidget* ZqColorLibraryTreeViewDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                      const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (!editor)
        return editor;
    // The fixed width also bounds any geometry the view sets later, so the editor stays as wide as
    // its parent instead of shrinking to the cell.
    if (parent)
        editor->setFixedWidth(parent->width());
    // Matches the centred name paint gives a list row; a row without children keeps the default
    // alignment.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.model() && index.model()->hasChildren(index))
        line->setAlignment(Qt::AlignCenter);
    return editor;
}

void ZqColorLibraryTreeViewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                  const QModelIndex& index) const
{
    // A project swatch's new name goes through the project's editor.
    auto* library = qobject_cast<ZqColorLibrary*>(model);
    ProjectSwatchEditor* swatches = library ? library->projectSwatchEditor() : nullptr;
    auto* line = qobject_cast<QLineEdit*>(editor);
    const QString uid = index.data(ZqColorLibraryItem::UidRole).toString();
    if (swatches && line && !uid.isEmpty()
        && library->parent(index) == library->getIndexOfListId(ZqColorLibrary::kProjectSwatches)) {
        // The model's setData is not called on this path; the project's editor alone carries the
        // change.
        swatches->renameSwatch(uid, line->text());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace ZqColorPickerLib
