#pragma once

#include "project/xmltree.h"

#include <QAbstractListModel>
#include <QDomElement>
#include <QList>

class Command;
class DomElementSink;
class Group;
class MacroCommand;
class MapWidget;

// Owns every group of the document: one row per live group. Removed groups
// wait in the deleted list for an undo to bring them back.
class GroupListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static GroupListModel* Instance();
    ~GroupListModel() override;

    QDomElement createElement(QDomDocument& doc, bool& ok);
    // The same element, handed to the sink a group at a time.
    void writeElement(DomElementSink& sink, bool& ok);
    // parent is the element that holds the "GroupListModel" element. Groups
    // already in the model stay; the new ones are added behind them.
    bool loadElement(const XmlElement& parent, QString& error, MapWidget& map);

    // Appended, or put at row (0 to the number of groups): an undone delete
    // brings the group back at its place.
    void addGroup(Group* group, int row = -1);
    // Returns the row the group had, -1 when it was not in the list.
    int removeGroup(Group* group);
    void expungeGroup(Group* group);
    void clear();
    Group* addNewGroup(MapWidget& map, const QString& name);

    Group* getGroup(const QString& uid) const;
    QList<Group*> groupList() const { return m_groups; }
    QList<Group*> deletedGroups() const { return m_delGroups; }
    QString index2uid(const QModelIndex& index) const;
    QModelIndex uid2index(const QString& uid) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    Command* createAddNewGroupCommand(QObject* parent, MapWidget& map, int type, const QString& name, double x,
                                      double y);
    Command* createDuplicateGroupCommand(QObject* parent, MapWidget& map, const QString& uid);
    MacroCommand* createDeleteGroupCommand(QObject* parent, MapWidget& map, const QString& uid);
    Command* createRenameGroupCommand(QObject* parent, const QString& uid, const QString& name);

signals:
    void groupAdded(QString uid);
    void groupRemoved(QString uid);
    void groupExpunged(QString uid);
    void cleared();
    void clickPointerButton(bool checked);

public slots:
    void handle_group_nameChanged(QString uid, QString value);
    void handle_group_propertyChanged();

private:
    explicit GroupListModel(QObject* parent = nullptr);
    QStringList liveNames() const;
    void announceAllRowsChanged();

    static GroupListModel* s_instance;
    QList<Group*> m_groups;
    QList<Group*> m_delGroups;
};
