/*
 * Presents a source model's rows as a list and turns a drag within the project side's view into a
 * reorder command. mimeData tags the drag, and both canDropMimeData and dropMimeData ask
 * rowsToMove, so what the view offers and what a drop does rest on one check. The base
 * createReorderCommand gives no command; a subclass supplies it. runSlotUpdate is separate from
 * dragging and bundles a removal and an addition into one undo step.
 */
#include "slotlistviewmodel.h"

#include "undo/macrocommand.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>

namespace {
const QString ITEM_MODEL_FORMAT = QStringLiteral("application/x-qabstractitemmodeldatalist");
} // namespace

SlotListViewModel::SlotListViewModel(QObject* parent, QAbstractItemModel& source, Side side, int slotCount)
    : QAbstractListModel(parent),
      m_source(source),
      m_side(side),
      m_slotCount(slotCount)
{}

int SlotListViewModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : m_source.rowCount();
}

QVariant SlotListViewModel::data(const QModelIndex& index, int role) const
{
    return m_source.data(m_source.index(index.row(), 0), role);
}

bool SlotListViewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    return m_source.setData(m_source.index(index.row(), 0), value, role);
}

Qt::ItemFlags SlotListViewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    if (m_side == ProjectSide)
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

Qt::DropActions SlotListViewModel::supportedDragActions() const
{
    return m_side == ProjectSide ? Qt::MoveAction : QAbstractListModel::supportedDragActions();
}

Qt::DropActions SlotListViewModel::supportedDropActions() const
{
    return m_side == ProjectSide ? Qt::MoveAction : QAbstractListModel::supportedDropActions();
}

QString SlotListViewModel::sourceFormat()
{
    return QStringLiteral("application/x-lumaplot3-slot-list-source");
}

QByteArray SlotListViewModel::sourceTag() const
{
    // The address tells models of one process apart, the process id tells apart two processes
    // whose models share an address. Process 4120 with a model at 0x5f3a10 gives "4120:5f3a10".
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(this), 16);
}

QMimeData* SlotListViewModel::mimeData(const QModelIndexList& indexes) const
{
    // The base returns null when no indexes are given, hence the check before tagging.
    QMimeData* data = QAbstractListModel::mimeData(indexes);
    if (data && m_side == ProjectSide)
        data->setData(sourceFormat(), sourceTag());
    return data;
}

QList<int> SlotListViewModel::rowsToMove(const QMimeData* data, const QModelIndex& parent) const
{
    // A drop between rows arrives with an invalid parent and ends here.
    if (m_side != ProjectSide || !parent.isValid() || !data)
        return {};
    if (data->data(sourceFormat()) != sourceTag() || !data->hasFormat(ITEM_MODEL_FORMAT))
        return {};
    QByteArray encoded = data->data(ITEM_MODEL_FORMAT);
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    QList<int> rows;
    while (!stream.atEnd()) {
        int row = -1;
        int column = -1;
        QMap<int, QVariant> values;
        // Each entry is row, column and role values. Only the row is used, but the rest must be
        // read to reach the next entry. One bad entry refuses the whole drop, so no part of a
        // selection moves alone.
        stream >> row >> column >> values;
        if (stream.status() != QDataStream::Ok || row < 0 || row >= rowCount())
            return {};
        rows.append(row);
    }
    if (rows.isEmpty())
        return {};
    // unique removes only neighbouring duplicates, so the sort must come first. It also makes
    // first and last the ends of the dragged span.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int dropRow = parent.row();
    // One distance serves all rows, which keeps the gaps between them: rows 2 and 4 dropped on 5
    // give 3, aiming at 5 and 7.
    const int offset = dropRow - rows.first();
    if (rows.last() + offset > m_slotCount)
        return {};
    // Inside the dragged span some rows would land before the first slot.
    if (dropRow > rows.first() && dropRow < rows.last())
        return {};
    return rows;
}

bool SlotListViewModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                        const QModelIndex& parent) const
{
    return !rowsToMove(data, parent).isEmpty();
}

bool SlotListViewModel::dropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent)
{
    if (!parent.isValid() || !data)
        return false;
    for (const QString& format : data->formats())
        qDebug().noquote() << "Slot list drop offers" << format;
    // Checked again from the data itself, since the drop does not rely on an earlier
    // canDropMimeData.
    const QList<int> rows = rowsToMove(data, parent);
    if (rows.isEmpty())
        return false;
    Command* command = createReorderCommand(rows, parent.row() - rows.first());
    // Offset 0 moves nothing and leaves no undo step.
    if (command && !command->execute())
        delete command;
    // True once the rows were accepted, also when no command was made or it did not execute.
    return true;
}

Command* SlotListViewModel::createReorderCommand(const QList<int>&, int)
{
    return nullptr;
}

bool SlotListViewModel::runSlotUpdate(QObject* parent, Command* remove, Command* add)
{
    // Deleting null does nothing, so this frees whichever of the two was created.
    if (!remove || !add) {
        delete remove;
        delete add;
        return false;
    }
    auto* macro = new MacroCommand(parent, true);
    macro->addCommand(remove);
    macro->addCommand(add);
    macro->setDescription(tr("Update Controller Show"));
    if (macro->execute())
        return true;
    // The two commands were handed to the macro, so only the macro is deleted here.
    delete macro;
    return false;
}

void SlotListViewModel::handleModelReset()
{
    // Nothing happens between the two calls because this model stores no rows; the reset only
    // makes attached views ask for the row count again.
    beginResetModel();
    endResetModel();
}

void SlotListViewModel::setItemDelegate(QAbstractItemDelegate* delegate)
{
    // m_delegate is a QPointer and turns null if the delegate was destroyed elsewhere, so it is
    // not deleted twice.
    if (m_delegate)
        delete m_delegate;
    if (delegate)
        delegate->setParent(this);
    m_delegate = delegate;
}
