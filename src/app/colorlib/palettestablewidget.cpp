/*
 * Shows the palettes in a list and turns clicks and menu choices into signals and undoable
 * commands. Opening the menu stores the row under the pointer, and the actions on one palette read
 * it back through contextPalette(), doing nothing when that is empty. The commands go through
 * run(), which executes them and settles who frees them. The two actions on effects also need
 * setTimelineCommandInterface() to have been called, and emit needToClose() before they build
 * their command.
 */
#include "palettestablewidget.h"

#include "palettelibrary.h"
#include "palettesitemdelegate.h"
#include "shell/prompts.h"
#include "shell/widgetutils.h"
#include "shows/itimelinewidgetcommand.h"
#include "undo/macrocommand.h"
#include "undo/undomanager.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

struct PalettesTableWidget::Impl
{
    // No Qt parent: a view does not own its delegate.
    PalettesItemDelegate delegate;
    // Not owned, so it must outlive its use here. While it is null the two actions on effects
    // return without a message.
    ITimelineWidgetCommand* timelineCommandInterface = nullptr;
    // Persistent, so that rows added or removed after the menu opened leave
    // it on the palette it was opened on, and invalid once that row is gone.
    QPersistentModelIndex contextIndex;
};

PalettesTableWidget::PalettesTableWidget(QWidget* parent) : QListView(parent), d(new Impl)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(&d->delegate);
}

PalettesTableWidget::~PalettesTableWidget()
{
    // The delegate lives inside d, which is destroyed before the QListView base. Detaching it
    // first keeps the base from being left with a pointer to a dead delegate.
    setItemDelegate(nullptr);
}

PalettesTableWidget* PalettesTableWidget::Instance()
{
    // Made on first use and without a parent, so no other widget's destruction takes it along.
    static PalettesTableWidget* instance = new PalettesTableWidget;
    return instance;
}

void PalettesTableWidget::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
}

void PalettesTableWidget::setTimelineCommandInterface(ITimelineWidgetCommand& commands)
{
    d->timelineCommandInterface = &commands;
}

PalettesItemDelegate* PalettesTableWidget::palettesDelegate() const
{
    return &d->delegate;
}

QString PalettesTableWidget::contextPalette() const
{
    if (!d->contextIndex.isValid())
        return QString();
    return d->contextIndex.data(Qt::DisplayRole).toString();
}

bool PalettesTableWidget::run(Command* command)
{
    if (!command)
        return false;
    const bool ran = command->execute();
    // Ownership is read from the parent, and only after execute(), which may have changed it. A
    // command not under the undo manager by then is deleted whether it ran or not, so callers must
    // not touch a command after run().
    if (command->parent() != UndoManager::Instance())
        delete command;
    return ran;
}

// ---------------------------------------------------------------- choosing

void PalettesTableWidget::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty())
        return;
    emit paletteSelected(indexes.first().data(Qt::DisplayRole).toString());
    // No lasting selection: the next click on the same row reports it again.
    QItemSelectionModel* selection = selectionModel();
    // Clearing would otherwise call this method again through the selection model's signal. With
    // signals blocked the view does not hear of the change either, hence the explicit repaint
    // below. The earlier blocked state is restored, not simply set to false.
    const bool blocked = selection->blockSignals(true);
    selection->clearSelection();
    selection->blockSignals(blocked);
    viewport()->update();
}

void PalettesTableWidget::mousePressEvent(QMouseEvent* event)
{
    // A right press only opens the menu: it chooses nothing.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void PalettesTableWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Clear:
        // The keys act on the palette the menu was last opened on, not on the current row. Before
        // any menu has been opened the index is invalid and nothing happens.
        contextMenu_remove();
        event->accept();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void PalettesTableWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // Over empty space this index is invalid, so the actions on one palette do nothing, while
    // deleting the unused palettes still works.
    d->contextIndex = indexAt(event->pos());
    auto* menu = new QMenu(this);
    connect(menu->addAction(tr("Duplicate")), &QAction::triggered, this, &PalettesTableWidget::contextMenu_duplicate);
    menu->addSeparator();
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, &PalettesTableWidget::contextMenu_remove);
    connect(menu->addAction(tr("Rename")), &QAction::triggered, this, &PalettesTableWidget::contextMenu_rename);
    menu->addSeparator();
    connect(menu->addAction(tr("Delete All Unused Palettes")), &QAction::triggered, this,
            &PalettesTableWidget::contextMenu_deleteUnusedPalettes);
    menu->addSeparator();
    connect(menu->addAction(tr("Select All Effects That Use This Palette")), &QAction::triggered, this,
            &PalettesTableWidget::contextMenu_selectAllInstances);
    connect(menu->addAction(tr("Apply to All Selected Effects")), &QAction::triggered, this,
            &PalettesTableWidget::contextMenu_applyToSelectedEffects);
    Prompts::instance()->execMenu(menu, event->globalPos());
    event->accept();
    delete menu;
}

// ---------------------------------------------------------------- menu actions

void PalettesTableWidget::contextMenu_duplicate()
{
    const QString uid = contextPalette();
    if (uid.isEmpty())
        return;
    run(PaletteLibrary::Instance()->createDuplicatePaletteCommand(this, uid));
}

void PalettesTableWidget::contextMenu_remove()
{
    const QString uid = contextPalette();
    if (uid.isEmpty())
        return;
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    // The count is checked before a command is made: with even one user the message appears and
    // the undo history is left alone.
    if (palettes->numInstances(uid) != 0) {
        WidgetUtils::msg(tr("Can't delete that palette because it is in use."));
        return;
    }
    run(palettes->createDeletePaletteCommand(this, uid));
}

void PalettesTableWidget::contextMenu_rename()
{
    const QString uid = contextPalette();
    if (uid.isEmpty())
        return;
    run(PaletteLibrary::Instance()->createRenamePaletteCommand(this, uid));
}

void PalettesTableWidget::contextMenu_deleteUnusedPalettes()
{
    run(PaletteLibrary::Instance()->createDeleteUnusedPalettesCommand(this));
}

void PalettesTableWidget::contextMenu_selectAllInstances()
{
    // The uid is copied out before needToClose() is emitted, so it stays usable even if closing
    // the editor changes the rows.
    const QString uid = contextPalette();
    ITimelineWidgetCommand* timeline = d->timelineCommandInterface;
    if (uid.isEmpty() || !timeline)
        return;
    // The editor this list is in ends first: the selection is made from the
    // palettes as they are without its edit.
    emit needToClose();
    auto* macro = new MacroCommand(this, true);
    MacroCommand* none = timeline->createSelectNoEffectsCommand(this);
    // Asked for only when the first command exists. On failure byPalette is therefore null, and
    // only the first command and the still empty macro need freeing.
    MacroCommand* byPalette = none ? timeline->createSelectEffectsByPaletteUidCommand(this, uid) : nullptr;
    if (!none || !byPalette) {
        delete none;
        delete macro;
        WidgetUtils::errorMsg(tr("Failed to select all effects that use this palette"));
        return;
    }
    // Clearing the selection goes in first; the other way round it would undo the selection by
    // palette.
    macro->addCommand(none);
    macro->addCommand(byPalette);
    macro->setDescription(tr("Select Effects"));
    run(macro);
    // Emitted whatever run() returned, unlike the signal of the apply action below, which needs
    // success.
    emit selectedEffectsChanged();
}

void PalettesTableWidget::contextMenu_applyToSelectedEffects()
{
    const QString uid = contextPalette();
    ITimelineWidgetCommand* timeline = d->timelineCommandInterface;
    if (uid.isEmpty() || !timeline)
        return;
    // The command takes each effect's palette as it is once the editor this
    // list is in has ended.
    emit needToClose();
    // A null command and one that fails to run both fall through to the same error message.
    // Nothing is freed here, since run() has already dealt with a command that failed.
    if (MacroCommand* command = timeline->createSetPaletteUidForSelectedEffectsCommand(this, uid)) {
        command->setDescription(tr("Apply Palette to Selected Effects"));
        if (run(command)) {
            emit selectedEffectsPaletteChanged(uid);
            return;
        }
    }
    WidgetUtils::errorMsg(tr("Failed to set palette for selected effects"));
}
