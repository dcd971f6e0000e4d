#pragma once

#include <QIcon>
#include <QList>
#include <QStringListModel>

// The files a connected controller holds, one name per row, each row with an
// icon, a project-data flag (Qt::UserRole) and a tool tip: a set flag marks a
// show file that carries the project that made it; the tool tip says what is
// wrong with a file the player holds only in part. The icon, flag and tip
// lists always have one entry per row; a new row has an empty icon, flag 0
// and no tip.
class ControllerFileListModel : public QStringListModel
{
    Q_OBJECT
public:
    using QStringListModel::QStringListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Every row starts over with an empty icon, flag 0 and no tip.
    void setStringList(const QStringList& strings);

    bool hasRowWithProjectData() const;

private:
    bool inRange(const QModelIndex& index) const;

    QList<QIcon> m_icons;
    QList<int> m_flags;
    QList<QString> m_tips;
};
