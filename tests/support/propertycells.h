#pragma once

#include <QAbstractItemModel>
#include <QString>

// The value cell of the n-th row named name (0 for the first) of a property
// model; invalid when there is none.
inline QModelIndex propertyValueCell(const QAbstractItemModel& model, const QString& name, int n = 0)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.index(r, 0).data(Qt::DisplayRole).toString() == name && n-- == 0)
            return model.index(r, 1);
    }
    return QModelIndex();
}
