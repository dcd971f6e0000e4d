/*
 * Extends a string list model with three parallel lists for icon, flag and tip. Reads and writes
 * of those roles go to the lists, other roles to the base class, and row changes update the lists
 * before the base.
 */
#include "controllerfilelistmodel.h"

#include <algorithm>

bool ControllerFileListModel::inRange(const QModelIndex& index) const
{
    // The upper bound is the side list's size, so a row that passes can be used in the three lists
    // alike.
    return index.isValid() && index.row() >= 0 && index.row() < m_flags.size();
}

QVariant ControllerFileListModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::UserRole)
        return inRange(index) ? QVariant(m_flags.at(index.row())) : QVariant();
    if (role == Qt::DecorationRole)
        return inRange(index) ? QVariant(m_icons.at(index.row())) : QVariant();
    // An empty tip is reported as no value at all.
    if (role == Qt::ToolTipRole)
        return inRange(index) && !m_tips.at(index.row()).isEmpty() ? QVariant(m_tips.at(index.row())) : QVariant();
    return QStringListModel::data(index, role);
}

bool ControllerFileListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::UserRole && inRange(index)) {
        m_flags[index.row()] = value.toInt();
        emit dataChanged(index, index);
        return true;
    }
    if (role == Qt::DecorationRole && inRange(index)) {
        // A value that does not convert to an icon clears the row's icon.
        m_icons[index.row()] = value.canConvert<QIcon>() ? value.value<QIcon>() : QIcon();
        emit dataChanged(index, index);
        return true;
    }
    if (role == Qt::ToolTipRole && inRange(index)) {
        m_tips[index.row()] = value.toString();
        emit dataChanged(index, index);
        return true;
    }
    return QStringListModel::setData(index, value, role);
}

bool ControllerFileListModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // row may equal rowCount(), which appends. A bad request must be refused here, before the side
    // lists grow.
    if (count < 1 || row < 0 || row > rowCount(parent) || parent.isValid())
        return false;
    for (int i = row; i < row + count; ++i) {
        m_icons.insert(i, QIcon());
        m_flags.insert(i, 0);
        m_tips.insert(i, QString());
    }
    // Comes last because the base announces the new rows, and a view may ask for their icon or
    // flag at once.
    return QStringListModel::insertRows(row, count, parent);
}

bool ControllerFileListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || row < 0 || row + count > rowCount(parent) || parent.isValid())
        return false;
    // Runs from the end so that the remaining indexes stay right: row 2 with count 3 removes 4, 3,
    // then 2.
    for (int i = row + count - 1; i >= row; --i) {
        m_icons.removeAt(i);
        m_flags.removeAt(i);
        m_tips.removeAt(i);
    }
    return QStringListModel::removeRows(row, count, parent);
}

void ControllerFileListModel::setStringList(const QStringList& strings)
{
    // Sized before the base call, whose reset makes views read the new rows.
    m_icons = QList<QIcon>(strings.size());
    m_flags = QList<int>(strings.size(), 0);
    m_tips = QList<QString>(strings.size());
    QStringListModel::setStringList(strings);
}

bool ControllerFileListModel::hasRowWithProjectData() const
{
    return std::any_of(m_flags.cbegin(), m_flags.cend(), [](int flag) { return flag != 0; });
}
