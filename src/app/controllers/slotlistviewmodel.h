#pragma once

#include "zqcolor/projectswatcheditor.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QEvent>
#include <QItemDelegate>
#include <QPainter>
#include <QPointer>

#include <functional>

class Command;

// The thin one-column model a list view of the configuration page shows over
// a trigger or alarm list model: as many rows as the project list has slots,
// no data of its own; its delegate paints the slots.
//
// On the project side rows can be dragged onto another row to move their
// slots' contents there, as one undo step. Only drags that started in this
// model's own view are taken: the player's rows carry other row numbers, and
// a drop from elsewhere would move the wrong slots.
class SlotListViewModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Side { ProjectSide, ControllerSide };

    SlotListViewModel(QObject* parent, QAbstractItemModel& source, Side side, int slotCount);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Rows are selectable, editable and draggable, and on the project side
    // take drops; the root takes none, so nothing lands between rows.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    // The standard item-model rows, marked on the project side as coming
    // from this model.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Moves the dragged slots onto parent's row; refused (false) for a drop
    // between rows, a drag from elsewhere, a drop inside the dragged span, or
    // one that would push a slot past the last. A row dropped on itself is
    // taken but changes nothing.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    QAbstractItemDelegate* itemDelegate() const { return m_delegate; }

    // The format that marks a drag as this process's, from this model.
    static QString sourceFormat();
    // Runs remove and then add as one undo step, "Update Controller Show";
    // false (both deleted) when either is missing or the step fails.
    static bool runSlotUpdate(QObject* parent, Command* remove, Command* add);

public slots:
    void handleModelReset();

protected:
    // Takes ownership.
    void setItemDelegate(QAbstractItemDelegate* delegate);
    // The reorder command of the project side, not yet executed.
    virtual Command* createReorderCommand(const QList<int>& rows, int offset);

private:
    QByteArray sourceTag() const;
    // The dragged rows, ascending, when the drop may move them onto parent's
    // row; empty otherwise.
    QList<int> rowsToMove(const QMimeData* data, const QModelIndex& parent) const;

    QAbstractItemModel& m_source;
    Side m_side;
    int m_slotCount;
    QPointer<QAbstractItemDelegate> m_delegate;
};

// Paints the slot of a row in one of three looks. While no controller is
// connected every slot paints normally. Otherwise a slot without counterpart
// paints in the question look, one that differs from it in the difference
// look. A row without a slot stays blank.
//
// On the project side it also edits a slot in the slot's dialog (Editor, a
// QDialog whose result is -1 while open, 1 once accepted and 0 once rejected
// or closed); an accepted dialog replaces the slot by the edited one as one
// undo step. Item is ConfigItem or AlarmItem, Model its data model.
template <typename Item, typename Editor, typename Model>
class SlotItemDelegate : public QItemDelegate
{
public:
    struct Access
    {
        std::function<Item*(int row)> itemAt; // this side's slot in a row
        std::function<Item*(const Item& item, int row)> counterpart;
        // Empty: the toolkit's size.
        std::function<QSize(int row)> rowSize;
        // Project side only: a new slot built from an accepted dialog.
        std::function<Item*(const Editor& editor, QObject* parent)> editedItem;
    };

    SlotItemDelegate(QObject* parent, Model& model, Access access)
        : QItemDelegate(parent),
          m_model(model),
          m_access(std::move(access))
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        paintSlot(painter, option, index.row());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_access.rowSize ? m_access.rowSize(index.row()) : QItemDelegate::sizeHint(option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        Item* item = m_access.editedItem ? m_access.itemAt(index.row()) : nullptr;
        return item ? item->createEditor(parent) : nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        Q_ASSERT_X(editor, "SlotItemDelegate::setEditorData", "NULL != editor");
        auto* dialog = qobject_cast<Editor*>(editor);
        if (Item* item = m_access.itemAt(index.row()); item && dialog)
            item->initializeEditor(*dialog);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        Q_ASSERT_X(editor, "SlotItemDelegate::setModelData", "NULL != editor");
        auto* dialog = qobject_cast<Editor*>(editor);
        Item* old = m_access.itemAt(index.row());
        if (!old || !dialog || !m_access.editedItem)
            return;
        // A colour the edit takes from another list is copied into the
        // project's swatches as part of this step.
        ProjectSwatchEditor::Action step(ZqColorLibrary::Instance()->projectSwatchEditor());
        Item* edited = m_access.editedItem(*dialog, &m_model);
        if (!replaceSlot(old, edited))
            delete edited;
    }

    // The dialog decides how the edit ends: once it is accepted or rejected
    // its focus loss, deactivation or hiding commits or drops the edit and
    // closes it; while it is open (-1) nothing ends it from outside. Its keys
    // are its own: the toolkit's filter would commit on Return and close on
    // Escape behind the dialog's back.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* dialog = qobject_cast<Editor*>(object);
        if (!object->isWidgetType())
            return false;
        if (!dialog)
            return QItemDelegate::eventFilter(object, event);
        switch (event->type()) {
        case QEvent::FocusOut:
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            if (dialog->result() == QDialog::Accepted) {
                emit commitData(dialog);
                emit closeEditor(dialog, NoHint);
            } else if (dialog->result() == QDialog::Rejected) {
                emit closeEditor(dialog, NoHint);
            }
            return false;
        case QEvent::WindowActivate:
            dialog->resetFocus();
            return QItemDelegate::eventFilter(object, event);
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            return false;
        default:
            return QItemDelegate::eventFilter(object, event);
        }
    }

private:
    void paintSlot(QPainter* painter, const QStyleOptionViewItem& option, int row) const
    {
        const Item* item = m_access.itemAt(row);
        if (!item)
            return;
        const bool highlighted = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        if (m_model.controllerConnected()) {
            const Item* other = m_access.counterpart(*item, row);
            if (!other) {
                item->paintQuestion(painter, option.rect, highlighted);
                return;
            }
            if (*other != *item) {
                item->paintDifference(painter, option.rect, highlighted);
                return;
            }
        }
        item->paintNormal(painter, option.rect, highlighted);
    }

    bool replaceSlot(Item* old, Item* edited) const
    {
        return SlotListViewModel::runSlotUpdate(&m_model, m_model.createDeleteItemCommand(&m_model, old->uid()),
                                                m_model.createAddItemCommand(&m_model, edited));
    }

    Model& m_model;
    Access m_access;
};
