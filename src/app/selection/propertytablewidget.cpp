#include "propertytablewidget.h"

#include "ipaletteeditor.h"
#include "propertytable.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QToolTip>

namespace {
// The names column fits the longest name up to this width; a longer name is
// cut and its tool tip gives it whole.
constexpr int kWidestNames = 220;
} // namespace

PropertyTableWidget* PropertyTableWidget::Instance() { return PropertyTable::Instance()->view(); }

PropertyTableWidget::PropertyTableWidget() : QTableView(nullptr)
{
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMaximumWidth(450);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSortIndicatorShown(false);
    m_viewDelegate = itemDelegate();
}

void PropertyTableWidget::display(QAbstractItemModel* model, QAbstractItemDelegate* delegate)
{
    // A view without any delegate cannot paint: fall back to its own.
    setItemDelegate(delegate ? delegate : m_viewDelegate.data());
    QTableView::setModel(model);
    // The view and its two headers each make a selection model for every
    // model they are given and keep the ones they replace, which would then
    // pile up for as long as the models live (the selections' models live as
    // long as the program): only the current one is in use.
    QAbstractItemView* const views[] = {this, horizontalHeader(), verticalHeader()};
    for (QAbstractItemView* view : views) {
        const auto made = view->findChildren<QItemSelectionModel*>(Qt::FindDirectChildrenOnly);
        for (QItemSelectionModel* selection : made) {
            if (selection != selectionModel() && selection != view->selectionModel())
                delete selection;
        }
    }
    if (model) {
        const int last = model->columnCount(QModelIndex()) - 1;
        // The names as long as they are, the values in the rest.
        if (last > 0) {
            horizontalHeader()->setMaximumSectionSize(kWidestNames);
            horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        }
        if (last >= 0)
            horizontalHeader()->setSectionResizeMode(last, QHeaderView::Stretch);
    }
}

void PropertyTableWidget::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter open the cell's editor as F2 and a double click do;
    // on a name they open its value's.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && state() != EditingState) {
        const QModelIndex current = currentIndex();
        if (current.isValid()
            && (edit(current, EditKeyPressed, event)
                || (current.column() == 0 && edit(current.siblingAtColumn(1), EditKeyPressed, event)))) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

bool PropertyTableWidget::viewportEvent(QEvent* event)
{
    // A name cut by its column shows whole in its tool tip, with what the row
    // is for under it when there is such a text.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && index.column() == 0 && sizeHintForIndex(index).width() > visualRect(index).width()) {
            const QString name = index.data(Qt::DisplayRole).toString();
            const QString about = index.data(Qt::ToolTipRole).toString();
            QToolTip::showText(help->globalPos(), about.isEmpty() ? name : name + QStringLiteral("\n\n") + about,
                               viewport(), visualRect(index));
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

void PropertyTableWidget::setModel(QAbstractItemModel* model) { PropertyTable::Instance()->setModel(model); }

void PropertyTableWidget::setModel(QAbstractItemModel* model, QAbstractItemDelegate* delegate)
{
    PropertyTable::Instance()->setModel(model, delegate);
}

void PropertyTableWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The palette editor is a window of its own that takes the focus away
    // from the table: only its own OK or Cancel may end the edit.
    if (IPaletteEditor* palette = asPaletteEditor(editor)) {
        if (!palette->userHitOkOrCancel())
            return;
    }
    QTableView::closeEditor(editor, hint);
}

void PropertyTableWidget::updateGeometries()
{
    // A table nobody sees (before the dock takes it, or with no window at
    // all) would still load and shape the header font for every model it is
    // given; it lays out once it shows instead.
    if (!isVisible()) {
        m_geometriesOutdated = true;
        return;
    }
    m_geometriesOutdated = false;
    QTableView::updateGeometries();
}

void PropertyTableWidget::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (m_geometriesOutdated)
        updateGeometries();
}

int PropertyTableWidget::sizeHintForColumn(int column) const
{
    return column == 1 ? 100 : QTableView::sizeHintForColumn(column);
}
