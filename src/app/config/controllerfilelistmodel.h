#pragma once

#include <QIcon>
#include <QList>
#include <QStringListModel>

// The files a connected controller holds, one name per row, each row with an
// icon and a project-data flag (Qt::UserRole): a set flag marks a show file
// that carries the project that made it. The icon and flag lists always have
// one entry per row; a new row has an empty icon and flag 0.
class ControllerFileListModel : public QStringListModel
{
    Q_OBJECT
public:
    using QStringListModel::QStringListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Every row starts over with an empty icon and flag 0.
    void setStringList(const QStringList& strings);

    bool hasRowWithProjectData() const;

private:
    bool inRange(const QModelIndex& index) const;

    QList<QIcon> m_icons;
    QList<int> m_flags;
};
