/*
 * Keeps one shared set of edit actions and turns each trigger into a call on whichever selection
 * is current. The constructor makes the actions and connects them to the handle slots, which pass
 * the call on to m_selection. Enabled states come from enableFrom, reached through setSelection,
 * updateSelectionState or updateLayerSelection, while a clipboard change touches Paste alone. The
 * selection is a plain pointer that is not owned here, so whoever destroys the current one must
 * set another or null first.
 */
#include "selectionmanager.h"

#include "iclipboardselection.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QAction* makeAction(QObject* parent, const QString& text, const QString& toolTip, const QString& statusTip,
                    const QKeySequence& shortcut)
{
    // The parent owns the action, so nothing here deletes it.
    auto* action = new QAction(text, parent);
    action->setToolTip(toolTip);
    action->setStatusTip(statusTip);
    action->setShortcut(shortcut);
    return action;
}

} // namespace

SelectionManager* SelectionManager::Instance()
{
    // Made on the first call and never deleted, so the actions stay valid until the program ends.
    // The constructor uses the clipboard, so the application object must exist before that call.
    static SelectionManager* instance = new SelectionManager;
    return instance;
}

SelectionManager::SelectionManager(QObject* parent) : QObject(parent)
{
    m_cutAction = makeAction(this, tr("Cut"), tr("Cut the selection"),
                             tr("Cut the selection and place it on the clipboard"), QKeySequence(Qt::CTRL | Qt::Key_X));
    // No selection is set yet, so there is nothing to cut; enableFrom turns it on later.
    m_cutAction->setEnabled(false);
    connect(m_cutAction, &QAction::triggered, this, &SelectionManager::handleCut);

    m_copyAction = makeAction(this, tr("Copy"), tr("Copy the selection"), tr("Copy the selection to the clipboard"),
                              QKeySequence(Qt::CTRL | Qt::Key_C));
    m_copyAction->setEnabled(false);
    connect(m_copyAction, &QAction::triggered, this, &SelectionManager::handleCopy);

    m_pasteAction = makeAction(this, tr("Paste"), tr("Paste selection"),
                               tr("Paste selection from the clipboard to the application"),
                               QKeySequence(Qt::CTRL | Qt::Key_V));
    // There is no selection yet to judge the clipboard's data, so the first state rests on whether
    // this program put it there. The next setSelection or clipboard change replaces it.
    m_pasteAction->setEnabled(QGuiApplication::clipboard()->ownsClipboard());
    connect(m_pasteAction, &QAction::triggered, this, &SelectionManager::handlePaste);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &SelectionManager::handleClipboardDataChanged);

    m_deleteAction = makeAction(this, tr("Delete"), tr("Delete the selection"), tr("Delete the selection"),
                                QKeySequence(Qt::Key_Delete));
    m_deleteAction->setEnabled(false);
    connect(m_deleteAction, &QAction::triggered, this, &SelectionManager::handleDelete);

    m_selectAllAction = makeAction(this, tr("Select All"), tr("Select all items"),
                                   tr("Select all items in the current frame"), QKeySequence(Qt::CTRL | Qt::Key_A));
    m_selectAllAction->setEnabled(false);
    connect(m_selectAllAction, &QAction::triggered, this, &SelectionManager::handleSelectAll);
}

// As all callers share the one action, disabling it here greys it in every menu and tool bar that
// holds it, and no caller may delete it.
QAction* SelectionManager::createCutAction(QWidget*) const { return m_cutAction; }
QAction* SelectionManager::createCopyAction(QWidget*) const { return m_copyAction; }
QAction* SelectionManager::createPasteAction(QWidget*) const { return m_pasteAction; }
QAction* SelectionManager::createDeleteAction(QWidget*) const { return m_deleteAction; }
QAction* SelectionManager::createSelectAllAction(QWidget*) const { return m_selectAllAction; }

void SelectionManager::setSelection(IClipboardSelection* selection)
{
    m_selection = selection;
    updateSelectionState();
}

// Needs a current selection: it is used without a check, so both callers test for null first.
void SelectionManager::enableFrom(const QMimeData* pasteData)
{
    // Both are asked, whatever the first answers.
    const bool selected = m_selection->hasItemsSelected();
    const bool active = m_selection->hasActiveItems();
    // Items that are selected but not active are not enough: with selected true and active false,
    // Cut, Copy and Delete are all off.
    m_cutAction->setEnabled(selected && active);
    m_copyAction->setEnabled(selected && active);
    m_deleteAction->setEnabled(selected && active);
    m_pasteAction->setEnabled(m_selection->pasteSupports(pasteData));
    m_selectAllAction->setEnabled(m_selection->hasItems());
}

void SelectionManager::updateSelectionState()
{
    if (!m_selection) {
        // With no selection even Paste goes off, whatever the clipboard holds.
        for (QAction* a : {m_cutAction, m_copyAction, m_pasteAction, m_deleteAction, m_selectAllAction})
            a->setEnabled(false);
        return;
    }
    enableFrom(getClipboardData());
}

// Without a selection the actions stay as they are, whereas updateSelectionState disables them.
void SelectionManager::updateLayerSelection(const QMimeData* data)
{
    if (m_selection)
        enableFrom(data);
}

void SelectionManager::setClipboardData(QMimeData* data)
{
    // The caller must not delete or change the data afterwards. The clipboard reports the change
    // through dataChanged, which brings Paste up to date.
    if (data)
        QGuiApplication::clipboard()->setMimeData(data);
}

const QMimeData* SelectionManager::getClipboardData() const
{
    // The clipboard keeps ownership and may drop the object when its content changes, so use the
    // pointer at once and do not store it.
    return QGuiApplication::clipboard()->mimeData();
}

void SelectionManager::clearClipboardData()
{
    QGuiApplication::clipboard()->clear();
}

void SelectionManager::handleClipboardDataChanged()
{
    // Tested before the clipboard or the selection is touched, so that neither is used once
    // closing has begun.
    if (m_closing || !m_pasteAction)
        return;
    const QMimeData* data = getClipboardData();
    if (!m_selection || !data) {
        m_pasteAction->setEnabled(false);
        return;
    }
    // The other four actions do not depend on the clipboard and keep their state.
    m_pasteAction->setEnabled(m_selection->pasteSupports(data));
}

void SelectionManager::handleCut()
{
    // The slot is public and can be called with no selection set, hence the test. It does not look
    // at whether the action is enabled.
    if (m_selection)
        m_selection->handleCut();
}

void SelectionManager::handleCopy()
{
    if (m_selection)
        m_selection->handleCopy();
}

void SelectionManager::handlePaste()
{
    if (m_selection)
        m_selection->handlePaste();
}

void SelectionManager::handleDelete()
{
    if (m_selection)
        m_selection->handleDelete();
}

void SelectionManager::handleSelectAll()
{
    if (m_selection)
        m_selection->handleSelectAll();
}
