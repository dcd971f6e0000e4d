#pragma once

#include "slotlistmodel.h"

#include <QDomElement>
#include <QModelIndexList>
#include <QSize>

class AddAlarmItemCommand;
class AlarmItem;
class ControllerAlarmsListModel;
class DeleteAlarmItemCommand;
class ProjectAlarmsListModel;
class QAbstractItemDelegate;
class QDomDocument;

// A player's 64 alarm slots as the project keeps them, always complete and
// sorted by number, beside the alarms read from a connected player. Edits
// swap alarms in and out of their slots; they never add or remove a slot.
class AlarmsModel : public SlotListModel
{
    Q_OBJECT
public:
    static constexpr int SlotCount = 64;

    static AlarmsModel* Instance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

    // Adds the 64 empty alarms, numbers 0 to 63.
    void initAlarmsList();
    // Empties the 64 project alarms for a new or opened project, in place
    // (rebuilt when the list is not whole).
    void resetItems();

    ProjectAlarmsListModel* lhs() const { return m_lhs; }
    ControllerAlarmsListModel* rhs() const { return m_rhs; }
    QAbstractItemDelegate* lhsItemDelegate() const;
    QAbstractItemDelegate* rhsItemDelegate() const;
    QSize viewSize() const { return QSize(1000, 16); }

    // The caller first empties the alarm's slot. False for null.
    bool addItem(AlarmItem* item);
    // The alarm is not destroyed: whoever removed it decides.
    void removeItem(AlarmItem* item);
    void clear();
    // Alarms have no name: the text is not used.
    AlarmItem* addNewItem(const QString& text);
    AlarmItem* itemFromNum(int number) const;
    AlarmItem* getItem(const QString& uid) const;
    QList<AlarmItem*> itemList() const { return m_items; }
    QString index2uid(const QModelIndex& index) const;
    QList<AlarmItem*> itemsFromIndexes(const QModelIndexList& indexes) const;
    AddAlarmItemCommand* createAddItemCommand(QObject* parent, AlarmItem* item);
    // Null when no project alarm has the uid.
    DeleteAlarmItemCommand* createDeleteItemCommand(QObject* parent, const QString& uid);

    void clearControllerItemList();
    void addControllerItem(AlarmItem* item);
    void removeControllerItem(AlarmItem* item);
    AlarmItem* controllerItemFromNum(int number) const;
    AlarmItem* getControllerItem(const QString& uid) const;
    QList<AlarmItem*> controllerItems() const { return m_controllerItems; }
    QString index2controllerItemUid(const QModelIndex& index) const;
    QList<AlarmItem*> controllerItemsFromIndexes(const QModelIndexList& indexes) const;

    QDomElement createElement(QDomDocument& doc, bool& ok);
    // A missing element keeps the current alarms, whatever the file version.
    bool loadElement(QDomElement& parent, QString& error);

private:
    explicit AlarmsModel(QObject* parent);

    QList<AlarmItem*> m_items;
    QList<AlarmItem*> m_controllerItems;
    ProjectAlarmsListModel* m_lhs = nullptr;
    ControllerAlarmsListModel* m_rhs = nullptr;
};
