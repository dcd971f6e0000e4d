/*
 * Shows the shared colour library as a tree and turns mouse, keyboard, menu and clipboard input
 * into picks and edits of that library. Most actions work on the selected rows or on
 * m_pressedIndex, which presses, arrow keys, the context menu and deletion move. Paste and drop
 * meet in addColorsFromMimeData, and a pick leaves through colorItemClicked. Which rows show is
 * decided in dataChanged from the model's roles and then narrowed by applyFilter. Changes to the
 * project's swatches go through their editor, other changes straight to the library.
 */
#include "zqcolorpicker/zqcolorlibrarytreeview.h"

#include "zqcolorpicker/colordrag.h"
#include "zqcolorpicker/zqcolorlibrarytreeviewdelegate.h"

#include "zqcolor/projectswatcheditor.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/zqcolorlibraryitem.h"

#include "zqcommon/domtext.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QSaveFile>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>

#include <algorithm>

namespace ZqColorPickerLib {

namespace {
const QString kExportDirKey = QStringLiteral("colorPickerExportDir");
constexpr int kIndentation = 10;

// The reference items of drag data as they were sent, empty items kept:
// names and vendor ids are paired with colours by these positions.
QStringList referenceItems(const QMimeData* data, bool* everyItemIsAColor)
{
    QString format;
    if (data->hasFormat(ColorDrag::LUMAPLOT3_COLOR_MIME_TYPE)) {
        format = ColorDrag::LUMAPLOT3_COLOR_MIME_TYPE;
        *everyItemIsAColor = true; // the decoder turns even an empty uid into a colour
    } else if (data->hasFormat(ZQCOLOR_MIME_TYPE)) {
        format = ZQCOLOR_MIME_TYPE;
        *everyItemIsAColor = false; // the decoder passes empty items over
    } else {
        return QStringList();
    }
    QByteArray bytes = data->data(format);
    // Only the text before the first NUL byte counts, so a terminator sent with the data does not
    // end up in the last item.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Empty parts stay in place: "a,,b" gives three items, with b at position 2.
    return QString::fromLatin1(bytes).split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
}
} // namespace

ZqColorLibraryTreeView::ZqColorLibraryTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_library(ZqColorLibrary::Instance())
{
    setRootIsDecorated(false);
    setAutoScroll(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The model comes before the root index and before the selectionChanged connection below,
    // since setModel resets the root and creates the selection model.
    setModel(m_library);
    setRootIndex(m_library->rootIndex());
    setContextMenuPolicy(Qt::CustomContextMenu);
    setIndentation(kIndentation);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setAcceptDrops(true);
    setHeaderHidden(true);
    setExpandsOnDoubleClick(false);
    setWordWrap(true);

    connect(this, &QWidget::customContextMenuRequested, this,
            &ZqColorLibraryTreeView::handleCustomContextMenuRequested);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ZqColorLibraryTreeView::selectionChangedSignal);
    connect(m_library, &ZqColorLibrary::addedColorToList, this, &ZqColorLibraryTreeView::handleAddedColorToList);
    setItemDelegate(new ZqColorLibraryTreeViewDelegate(this, this));

    const QModelIndex root = m_library->rootIndex();
    // Runs this class's dataChanged once by hand, so that rows are hidden and list rows spanned
    // before the view is first shown.
    dataChanged(root, root);
    QSettings settings;
    for (int row = 0; row < m_library->rowCount(root); ++row) {
        const QModelIndex list = m_library->index(row, 0, root);
        // A list with no stored state starts closed.
        setExpanded(list, settings.value(expandedKey(list.data(Qt::EditRole).toString()), false).toBool());
    }
    resizeColumnToContents(0);
}

ZqColorLibraryTreeView::~ZqColorLibraryTreeView()
{
    // A drag still waiting for deletion dies with the view's children, after
    // this part of the view is gone: it must not report back to it.
    if (m_drag)
        disconnect(m_drag, nullptr, this, nullptr);
}

QString ZqColorLibraryTreeView::expandedKey(const QString& listName)
{
    // "My Colors" becomes "My_Colors_expanded". The constructor reads this key and mousePressEvent
    // writes it, so a change of the form loses the stored states.
    return QString(listName + QStringLiteral("_expanded")).replace(QLatin1Char(' '), QLatin1Char('_'));
}

// Measures the names of the lists and the size hints of their colours and keeps the largest. Rows
// hidden by the model's roles or by the filter do not count, so the result changes with the
// filter.
int ZqColorLibraryTreeView::widthForAllNames() const
{
    QAbstractItemModel* library = model();
    QAbstractItemDelegate* delegate = itemDelegate();
    if (!library || !delegate)
        return 0;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // A list's button keeps 22 pixels beside its name for the arrow and
    // its edges (the delegate elides a name that does not fit in the rest).
    const int listMargin = 22 + 2 * style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
    int widest = 0;
    const QModelIndex root = rootIndex();
    for (int row = 0; row < library->rowCount(root); ++row) {
        if (isRowHidden(row, root))
            continue;
        const QModelIndex list = library->index(row, 0, root);
        widest = std::max(widest, option.fontMetrics.horizontalAdvance(list.data(Qt::DisplayRole).toString())
                                      + listMargin);
        for (int colour = 0; colour < library->rowCount(list); ++colour) {
            if (isRowHidden(colour, list))
                continue;
            // A colour sits one level below its list: with an indentation of 10 and a hint of 90
            // it needs 100 pixels.
            widest = std::max(widest, indentation() + delegate->sizeHint(option, library->index(colour, 0, list)).width());
        }
    }
    // The scroll bar's width is added even while the bar is not showing, so its appearance cuts
    // off no name.
    return widest + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

void ZqColorLibraryTreeView::handleAddedColorToList(const QModelIndex& listIndex)
{
    // Opens the list so that the new colour can be seen. The stored state is left alone, as only a
    // press on a list writes it.
    if (!isExpanded(listIndex))
        expand(listIndex);
    resizeColumnToContents(0);
}

void ZqColorLibraryTreeView::showEvent(QShowEvent* event)
{
    emit showed();
    resizeColumnToContents(0);
    QTreeView::showEvent(event);
}

void ZqColorLibraryTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Only repaint: the list rows draw their selected state themselves.
    for (const QItemSelection* selection : {&selected, &deselected}) {
        const QModelIndexList indexes = selection->indexes();
        // This is the override below, so for a list row it also works out again which of its
        // colours are hidden.
        if (!indexes.isEmpty())
            dataChanged(indexes.first(), indexes.last());
    }
}

void ZqColorLibraryTreeView::handleDragDestroyed(QObject*)
{
    // Ends the dragging state that mouseMoveEvent set. The check leaves a state the view has
    // entered since then, such as editing, untouched.
    if (state() == QAbstractItemView::DraggingState)
        setState(QAbstractItemView::NoState);
}

void ZqColorLibraryTreeView::handleFilterChanged(const QString& text)
{
    m_filterText = text;
    // An empty text is contained in every name, so clearing the filter brings back the rows it had
    // hidden. Lists the filter has opened stay open.
    applyFilter(m_library->rootIndex());
    viewport()->update();
}

// Besides the usual repaint, goes through the direct children of topLeft and sets their hidden
// state from the model. A row is hidden when its VisibleRole is false, when it has no name or when
// it is of the explicit colour kind. Only topLeft is looked at here; bottomRight just goes to the
// base class.
void ZqColorLibraryTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                         const QList<int>& roles)
{
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    // The loop below asks m_library about topLeft, so an index of another model must not get past
    // this line.
    if (!topLeft.isValid() || topLeft.model() != m_library)
        return;
    for (int row = 0; row < m_library->rowCount(topLeft); ++row) {
        const QModelIndex child = m_library->index(row, 0, topLeft);
        const bool hidden = !child.data(ZqColorLibraryItem::VisibleRole).toBool()
                            || child.data(Qt::EditRole).toString().isEmpty()
                            || child.data(ZqColorLibraryItem::KindRole).toInt() == ZqColorLibraryItem::ExplicitColorKind;
        setRowHidden(row, topLeft, hidden);
        // Lets a list's row run across all columns. The test avoids setting a span that is already
        // there.
        if (m_library->isListIndex(child) && !isFirstColumnSpanned(row, topLeft))
            setFirstColumnSpanned(row, topLeft, true);
    }
    // Has to follow the loop, which sets rows visible by their roles alone and so may have shown
    // rows that the filter hides.
    if (!m_filterText.isEmpty())
        applyFilter(topLeft);
    resizeColumnToContents(0);
    update(topLeft);
}

// Filters the rows below parent, going down into each child that has children of its own. A row
// without children stays when its name or vendor id contains the text, ignoring case. With "red",
// a list of "Dark Red" and "Blue" is opened and shows only the first; with "green" the list itself
// is hidden.
void ZqColorLibraryTreeView::applyFilter(const QModelIndex& parent)
{
    bool matched = false;
    for (int row = 0; row < m_library->rowCount(parent); ++row) {
        const QModelIndex child = m_library->index(row, 0, parent);
        // Skipped before any setRowHidden call, so this list keeps the hidden state it has.
        if (child.data(Qt::DisplayRole).toString() == ZqColorLibrary::kExplicitColors)
            continue;
        if (m_library->hasChildren(child)) {
            applyFilter(child);
            // Counts as a match for parent whatever was found inside; the call above has already
            // shown or hidden the child itself.
            matched = true;
            continue;
        }
        const bool shown = child.data(Qt::DisplayRole).toString().contains(m_filterText, Qt::CaseInsensitive)
                           || child.data(ZqColorLibraryItem::VendorIdRole).toString().contains(m_filterText,
                                                                                             Qt::CaseInsensitive);
        setRowHidden(row, parent, !shown);
        if (shown) {
            matched = true;
            if (!m_filterText.isEmpty())
                expand(parent);
        }
    }
    // The root is left out because it has no row of its own to hide.
    if (m_library->hasChildren(parent) && parent != m_library->rootIndex())
        setRowHidden(parent.row(), parent.parent(), !matched);
    resizeColumnToContents(0);
}

// A selected row can give one index for each column. Keeping column 0 makes each row count once
// for dragging, copying, deleting and exporting.
QModelIndexList ZqColorLibraryTreeView::selectedColumnZero() const
{
    QModelIndexList indexes;
    for (const QModelIndex& index : selectedIndexes())
        if (index.column() == 0)
            indexes.append(index);
    return indexes;
}

bool ZqColorLibraryTreeView::isEditable(const QModelIndex& index) const
{
    return index.isValid() && (m_library->flags(index) & Qt::ItemIsEditable);
}

// The base class is not called, so a double click does nothing but start the rename of an editable
// row.
void ZqColorLibraryTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (isEditable(index))
        edit(index);
}

void ZqColorLibraryTreeView::mousePressEvent(QMouseEvent* event)
{
    // Column 0 stands for the whole row, whichever column was hit. A press on empty space leaves
    // an invalid index, which clears the target of rename and paste.
    m_pressedIndex = indexAt(event->position().toPoint()).siblingAtColumn(0);
    if (state() == QAbstractItemView::DragSelectingState)
        setState(QAbstractItemView::NoState);
    QTreeView::mousePressEvent(event);
    // A row without children, an empty list included, has nothing to open, so its state is neither
    // changed nor stored.
    if (event->button() != Qt::LeftButton || !m_pressedIndex.isValid() || !m_library->hasChildren(m_pressedIndex))
        return;
    // Shift and Control clicks build a selection, which should not open or close lists on the way.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    const bool expandIt = !isExpanded(m_pressedIndex);
    setExpanded(m_pressedIndex, expandIt);
    QSettings().setValue(expandedKey(m_pressedIndex.data(Qt::EditRole).toString()), expandIt);
    resizeColumnToContents(0);
}

void ZqColorLibraryTreeView::mouseMoveEvent(QMouseEvent* event)
{
    QModelIndexList indexes = selectedColumnZero();
    // When the pressed row is not part of the selection, it is dragged alone and the selected rows
    // stay behind.
    if (!indexes.contains(m_pressedIndex) && (event->buttons() & Qt::LeftButton))
        indexes = m_pressedIndex.isValid() ? QModelIndexList{m_pressedIndex} : QModelIndexList();
    // A pointer merely passing over a selection carries nothing away.
    if (!indexes.isEmpty() && event->buttons() != Qt::NoButton) {
        if (QMimeData* data = m_library->mimeData(indexes)) {
            auto* drag = new QDrag(this);
            // Kept so that the destructor can cut the connection made below if the drag is still
            // alive then.
            m_drag = drag;
            drag->setMimeData(data);
            const QVariant decoration = indexes.first().data(Qt::DecorationRole);
            // A pixmap is used as it is; an icon is drawn at 16 by 16 instead. With neither, the
            // drag keeps its default picture.
            if (decoration.canConvert<QPixmap>() && !decoration.value<QPixmap>().isNull())
                drag->setPixmap(decoration.value<QPixmap>());
            else if (decoration.canConvert<QIcon>())
                drag->setPixmap(decoration.value<QIcon>().pixmap(16, 16));
            connect(drag, &QObject::destroyed, this, &ZqColorLibraryTreeView::handleDragDestroyed);
            setState(QAbstractItemView::DraggingState);
            ColorDrag::execDrag(drag);
            // Deleted later from the event loop, which is also what triggers handleDragDestroyed
            // and so ends the dragging state.
            drag->deleteLater();
        }
    }
    QTreeView::mouseMoveEvent(event);
}

void ZqColorLibraryTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The view finishes a selection on release (a Control click on a selected
    // row deselects it there), so it sees the left release too.
    QTreeView::mouseReleaseEvent(event);
    if (!m_pressedIndex.isValid())
        return;
    // A click with a modifier picks a colour only if it leaves a single index selected. A Control
    // click that leaves three rows selected emits nothing.
    if (event->modifiers() != Qt::NoModifier && selectedIndexes().size() != 1)
        return;
    const QString uid = m_pressedIndex.data(ZqColorLibraryItem::UidRole).toString();
    if (uid.isEmpty())
        return;
    const auto* colour = static_cast<const ZqColor*>(m_pressedIndex.data(ZqColorLibraryItem::ColorPointerRole).value<void*>());
    // The colour the row points to is used first; the lookup by uid serves rows that carry no
    // pointer.
    emit colorItemClicked(colour ? *colour : m_library->get(uid), uid);
}

void ZqColorLibraryTreeView::keyPressEvent(QKeyEvent* event)
{
    const bool command = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_C:
        if (command)
            handleContextMenuCopyEvent();
        return;
    case Qt::Key_V:
        // Pastes into the list of the row last pressed, with copies inside the same list allowed.
        if (command)
            addColorsFromMimeData(QGuiApplication::clipboard()->mimeData(), m_pressedIndex, true);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Clear:
        handleContextMenuDeleteEvent();
        // Ignoring the event after the deletion lets it travel on to the parent widget.
        event->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The dialog or window around the tree takes these.
        event->ignore();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        handleUpDownEvent(event);
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

void ZqColorLibraryTreeView::handleUpDownEvent(QKeyEvent* event)
{
    // The base class moves the current row first; m_pressedIndex then follows it, so that a later
    // paste or rename goes to the row the keys reached.
    QTreeView::keyPressEvent(event);
    m_pressedIndex = currentIndex().siblingAtColumn(0);
    // Passing over a list moves the target but picks no colour.
    if (!m_pressedIndex.isValid() || m_library->isListIndex(m_pressedIndex))
        return;
    const QString uid = m_pressedIndex.data(ZqColorLibraryItem::UidRole).toString();
    emit colorItemClicked(m_library->get(uid), uid);
}

void ZqColorLibraryTreeView::handleCustomContextMenuRequested(const QPoint& point)
{
    m_pressedIndex = indexAt(point).siblingAtColumn(0);
    // A right click on empty space clears the target and opens no menu.
    if (!m_pressedIndex.isValid())
        return;
    const QModelIndexList selected = selectedColumnZero();
    bool allMayBeModified = true;
    bool anyIsProjectSwatches = false;
    for (const QModelIndex& index : selected) {
        // A single selected row that lacks either permission removes Rename and Delete for the
        // whole selection.
        if (!index.data(ZqColorLibraryItem::CanBeModifiedRole).toBool() || !isEditable(index))
            allMayBeModified = false;
        if (index.data(Qt::EditRole).toString() == ZqColorLibrary::kProjectSwatches)
            anyIsProjectSwatches = true;
    }
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const bool clipboardHasColors = clipboard
                                    && (clipboard->hasFormat(ZQCOLOR_MIME_TYPE)
                                        || clipboard->hasFormat(ColorDrag::LUMAPLOT3_COLOR_MIME_TYPE));

    QMenu menu(this);
    if (allMayBeModified && selected.size() == 1)
        menu.addAction(tr("Rename"), this, &ZqColorLibraryTreeView::handleContextMenuRenameEvent);
    // The project's swatch list takes a paste even when its own row may not be renamed or deleted.
    if ((allMayBeModified || anyIsProjectSwatches) && clipboardHasColors)
        menu.addAction(tr("Paste"), this, &ZqColorLibraryTreeView::handleContextMenuPasteEvent);
    if (allMayBeModified)
        menu.addAction(tr("Delete"), this, &ZqColorLibraryTreeView::handleContextMenuDeleteEvent);
    if (!m_library->isListIndex(m_pressedIndex))
        menu.addAction(tr("Copy"), this, &ZqColorLibraryTreeView::handleContextMenuCopyEvent);
    menu.addAction(tr("Export..."), this, &ZqColorLibraryTreeView::handleExportRequest);
    Prompts::instance()->execMenu(&menu, QCursor::pos());
}

void ZqColorLibraryTreeView::handleContextMenuRenameEvent()
{
    if (m_pressedIndex.isValid() && isEditable(m_pressedIndex))
        edit(m_pressedIndex);
}

void ZqColorLibraryTreeView::handleContextMenuCopyEvent()
{
    const QModelIndexList indexes = selectedColumnZero();
    if (indexes.isEmpty())
        return;
    // The clipboard takes ownership of the data, so it is not deleted here.
    if (QMimeData* data = m_library->mimeData(indexes))
        QGuiApplication::clipboard()->setMimeData(data);
}

void ZqColorLibraryTreeView::handleContextMenuPasteEvent()
{
    addColorsFromMimeData(QGuiApplication::clipboard()->mimeData(), m_pressedIndex, true);
}

void ZqColorLibraryTreeView::handleContextMenuDeleteEvent()
{
    // Removing a row shifts those below it. With rows 1 and 2 selected, removing row 1 turns row 2
    // into row 1, and a persistent index follows that move where a plain one would not.
    QList<QPersistentModelIndex> doomed;
    for (const QModelIndex& index : selectedColumnZero())
        doomed.append(QPersistentModelIndex(index));
    // The project's swatches go through their editor, all of them as one edit.
    ProjectSwatchEditor* swatches = m_library->projectSwatchEditor();
    const QPersistentModelIndex projectList = m_library->getIndexOfListId(ZqColorLibrary::kProjectSwatches);
    ProjectSwatchEditor::Action action(swatches);
    // Stays on for the whole loop and is switched off after it, so the loop must not be left early
    // by a return.
    m_library->setEditingMultipleColors(true);
    for (const QPersistentModelIndex& index : doomed) {
        // An index turns invalid when its list was removed earlier in the loop, as happens when a
        // list and its colours are selected together.
        if (!index.isValid() || !index.data(ZqColorLibraryItem::CanBeModifiedRole).toBool() || !isEditable(index))
            continue;
        const QModelIndex parent = index.parent();
        const int row = index.row();
        // The selection passes to the row below, or to the one above if there is none. Of three
        // rows, deleting row 0 selects row 1 and deleting row 2 selects row 1 as well; deleting a
        // list's only row clears the selection.
        QModelIndex next;
        if (row + 1 < m_library->rowCount(parent))
            next = m_library->index(row + 1, 0, parent);
        else if (row > 0)
            next = m_library->index(row - 1, 0, parent);
        m_pressedIndex = next;
        if (next.isValid()) {
            selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            if (!m_library->isListIndex(next)) {
                const QString uid = next.data(ZqColorLibraryItem::UidRole).toString();
                // Listeners are told of the colour that becomes selected, just as after a click.
                emit colorItemClicked(m_library->get(uid), uid);
            }
        } else {
            selectionModel()->clearSelection();
        }
        const QString uid = index.data(ZqColorLibraryItem::UidRole).toString();
        // Swatches are removed by uid through the editor; lists and the colours of other lists are
        // removed from the model by row.
        if (swatches && parent == projectList && !uid.isEmpty())
            swatches->removeSwatch(uid);
        else
            m_library->removeRows(row, 1, parent);
    }
    m_library->setEditingMultipleColors(false);
}

// Adds the colours of a drop or paste to the list that target is or belongs to. With
// sameListAllowed false, a colour that already lives in that list is not added again.
void ZqColorLibraryTreeView::addColorsFromMimeData(const QMimeData* data, const QModelIndex& target,
                                                   bool sameListAllowed)
{
    if (!data)
        return;
    const QList<ZqColor> colours = ColorDrag::getColorListFromMimeData(data);
    const QStringList uids = ColorDrag::getColorUidListFromMimeData(data);
    qDebug() << "ZqColorLibraryTreeView: dropped colour uids" << uids;

    // Names and vendor ids travel as lists of their own; they belong to a
    // colour only when each list has one item per reference item, so a name
    // holding "," or a skipped empty item never gives a colour another's name.
    bool everyItemIsAColor = false;
    const QStringList items = referenceItems(data, &everyItemIsAColor);
    // Maps each decoded colour to its place among the items. For "a,,b" with empty items passed
    // over, positions is 0 and 2, so the second colour takes the third name.
    QList<int> positions;
    for (int p = 0; p < items.size(); ++p)
        if (everyItemIsAColor || !items.at(p).isEmpty())
            positions.append(p);
    const QStringList names = ColorDrag::getColorNameListFromMimeData(data);
    const QStringList vendorIds = ColorDrag::getVendorIDListFromMimeData(data);
    // If the counts differ, no name is used at all: one comma inside a name makes four names for
    // three items, and nothing tells which colour they belong to.
    const bool namesPair = names.size() == items.size();
    const bool vendorIdsPair = vendorIds.size() == items.size();

    // A colour row stands for the list that holds it. On empty space the result is invalid and the
    // loop below stops before adding anything.
    const QModelIndex targetList = m_library->isListIndex(target) ? target : target.parent();
    const QString targetName = targetList.data(Qt::EditRole).toString();
    // The project's swatches take the colours through their editor, as one edit.
    ProjectSwatchEditor* swatches =
        targetName == ZqColorLibrary::kProjectSwatches ? m_library->projectSwatchEditor() : nullptr;
    ProjectSwatchEditor::Action action(swatches);

    m_library->setEditingMultipleColors(true);
    // Silences the view's own signals while rows are added. The earlier state is kept and
    // restored, in case a caller had already blocked them.
    const bool wereBlocked = blockSignals(true);
    // Both bounds are needed because colours and positions come from separate readings of the data
    // and may differ in length.
    for (int i = 0; i < colours.size() && i < positions.size(); ++i) {
        const int p = positions.at(i);
        ZqColorLibrary::NewSwatch swatch;
        swatch.sourceUid = ZqColorLibrary::UidAndValueToUid(items.at(p));
        swatch.color = colours.at(i);
        swatch.vendorId = vendorIdsPair ? vendorIds.at(p) : QString();
        swatch.name = namesPair ? names.at(p) : QString();
        // A swatch needs some name, since dataChanged hides rows whose name is empty.
        if (swatch.name.isEmpty())
            swatch.name = tr("Color");
        // Finds the list the colour comes from. The index is invalid when the data carries no uid
        // or one this library does not know.
        const QModelIndex source =
            swatch.sourceUid.isEmpty() ? QModelIndex() : m_library->getIndexOfUid(swatch.sourceUid).parent();
        const QString sourceName = source.isValid() ? source.data(Qt::EditRole).toString() : QString();
        // An invalid or unmodifiable target would be the same for every further colour, so the
        // loop ends here instead of going on.
        if (!targetList.isValid() || (!sameListAllowed && sourceName == targetName)
            || !targetList.data(ZqColorLibraryItem::CanBeModifiedRole).toBool())
            break;
        // Text that names no colour (a value that does not read, from some
        // other program's clipboard) is no swatch: a list would keep it and
        // its file would carry it.
        if (!source.isValid() && !swatch.color.isValid())
            continue;
        if (swatches)
            swatches->addSwatch(swatch);
        else
            m_library->addSwatch(swatch, targetName);
        if (!isExpanded(targetList))
            expand(targetList);
        resizeColumnToContents(0);
    }
    m_library->setEditingMultipleColors(false);
    blockSignals(wereBlocked);
    viewport()->update();
}

void ZqColorLibraryTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Looks only at the kind of data. Whether the row under the pointer takes it is decided on
    // each move in dragMoveEvent.
    if (data && (data->hasColor() || data->hasFormat(ZQCOLOR_MIME_TYPE))) {
        event->acceptProposedAction();
        viewport()->update();
    } else {
        event->ignore();
    }
}

void ZqColorLibraryTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A row is refused only when it is neither editable nor modifiable. Empty space has neither
    // property, so it refuses as well.
    if (!isEditable(index) && !index.data(ZqColorLibraryItem::CanBeModifiedRole).toBool()) {
        event->ignore();
        return;
    }
    const QMimeData* data = event->mimeData();
    if (data && (data->hasColor() || data->hasFormat(ZQCOLOR_MIME_TYPE)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ZqColorLibraryTreeView::dropEvent(QDropEvent* event)
{
    // Passing false keeps a colour that is dropped back on its own list from being doubled there.
    addColorsFromMimeData(event->mimeData(), indexAt(event->position().toPoint()), false);
    event->acceptProposedAction();
}

void ZqColorLibraryTreeView::handleExportRequest()
{
    const QModelIndexList selected = selectedColumnZero();
    QString defaultName;
    // A name is suggested only when exactly one list is selected; otherwise the dialog starts with
    // just the folder.
    if (selected.size() == 1 && m_library->isListIndex(selected.first()))
        defaultName = selected.first().data(Qt::EditRole).toString();
    QModelIndexList colours;
    for (const QModelIndex& index : selected) {
        if (!m_library->isListIndex(index)) {
            // A colour selected both by itself and through its list is exported once: a list of
            // three colours with one of them also selected gives three.
            if (!colours.contains(index))
                colours.append(index);
            continue;
        }
        // Takes every colour of the list, including rows the filter is hiding at the moment.
        for (int row = 0; row < m_library->rowCount(index); ++row) {
            const QModelIndex child = m_library->index(row, 0, index);
            if (!colours.contains(child))
                colours.append(child);
        }
    }

    QSettings settings;
    const QString folder = settings.value(kExportDirKey, QDir::homePath()).toString();
    const QString path = Prompts::instance()->getSaveFileName(this, tr("Export Colors to a File"),
                                                              folder + QLatin1Char('/') + defaultName,
                                                              tr("Zq Color Files (*.zqcolors);;All Files (*.* *)"));
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // Remembered before the file is written, so the next export starts in this folder even if this
    // one fails.
    settings.setValue(kExportDirKey, info.absolutePath());
    // The base name ends at the first dot, so "my.set.zqcolors" gives the document the name "my".
    const QString text = ZqCommonUtils::DomText::toString(m_library->createColorDoc(colours, info.baseName()), 1);
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(path);
    // QSaveFile replaces the target only in commit, so an export that fails before that leaves an
    // existing file as it was. A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // Both values go into one arg call, so a "%2" in the path is not taken for the place of
        // the error text.
        showErrorBox(this, tr("The colors could not be exported to \"%1\": %2").arg(QDir::toNativeSeparators(path),
                                                                                file.errorString()));
        return;
    }
    qDebug() << text;
}

void ZqColorLibraryTreeView::showErrorBox(QWidget* parent, const QString& text)
{
    PromptRequest request;
    request.icon = QMessageBox::Critical;
    request.title = tr("%1 Error").arg(QCoreApplication::applicationName());
    request.text = text;
    request.parent = parent;
    Prompts::instance()->messageBox(request);
}

} // namespace ZqColorPickerLib
