#pragma once

#include "slotlistmodel.h"

#include <QDomElement>
#include <QModelIndexList>
#include <QSize>

class AddConfigItemCommand;
class ConfigItem;
class ControllerTriggersListModel;
class DeleteConfigItemCommand;
class ProjectTriggersListModel;
class QAbstractItemDelegate;
class QDomDocument;

// A player's 256 trigger slots as the project keeps them, always complete and
// sorted by number, beside the slots read from a connected player. Edits swap
// items in and out of their slots; they never add or remove a slot.
class ConfigurationListModel : public SlotListModel
{
    Q_OBJECT
public:
    static constexpr int SlotCount = 256;

    // The third-generation player's triggers.
    static ConfigurationListModel* Instance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

    // Adds the 256 empty slots, numbers 0 to 255.
    void initTriggersList();
    // Empties the 256 project slots for a new or opened project, in place
    // (rebuilt when the list is not whole). Commands made before change
    // nothing after it.
    void resetItems();

    ProjectTriggersListModel* lhs() const { return m_lhs; }
    ControllerTriggersListModel* rhs() const { return m_rhs; }
    QAbstractItemDelegate* lhsItemDelegate() const;
    QAbstractItemDelegate* rhsItemDelegate() const;
    QSize viewSize() const { return QSize(1000, 24); }

    // The caller first empties the item's slot. False for null.
    bool addItem(ConfigItem* item);
    // The item is not destroyed: whoever removed it decides.
    void removeItem(ConfigItem* item);
    void clear();
    ConfigItem* addNewItem(const QString& name);
    ConfigItem* itemFromTrigger(int number) const;
    ConfigItem* getItem(const QString& uid) const;
    QList<ConfigItem*> itemList() const { return m_items; }
    QString index2uid(const QModelIndex& index) const;
    QList<ConfigItem*> itemsFromIndexes(const QModelIndexList& indexes) const;
    AddConfigItemCommand* createAddItemCommand(QObject* parent, ConfigItem* item);
    // Null when no project slot has the uid.
    DeleteConfigItemCommand* createDeleteItemCommand(QObject* parent, const QString& uid);

    void clearControllerItemList();
    void addControllerItem(ConfigItem* item);
    void removeControllerItem(ConfigItem* item);
    ConfigItem* controllerItemFromTrigger(int number) const;
    ConfigItem* getControllerItem(const QString& uid) const;
    QList<ConfigItem*> controllerItems() const { return m_controllerItems; }
    QString index2controllerItemUid(const QModelIndex& index) const;
    QList<ConfigItem*> controllerItemsFromIndexes(const QModelIndexList& indexes) const;

    QString modelName() const { return m_modelName; }
    QDomElement createElement(QDomDocument& doc, bool& ok);
    // Reads this model's element among the parent's children, by the version
    // of the project file being opened.
    bool loadElement(QDomElement& parent, QString& error);
    // Files before 0.2 may lack the element; from 0.2 on it must be there.
    bool loadElement(QDomElement& parent, QString& error, double fileVersion);

protected:
    ConfigurationListModel(QObject* parent, const QString& modelName);

private:
    QString m_modelName;
    QList<ConfigItem*> m_items;
    QList<ConfigItem*> m_controllerItems;
    ProjectTriggersListModel* m_lhs = nullptr;
    ControllerTriggersListModel* m_rhs = nullptr;
};

// The light-string controller's own 256 trigger slots, saved under their own
// element name.
class FenrowConfigurationListModel : public ConfigurationListModel
{
    Q_OBJECT
public:
    static FenrowConfigurationListModel* Instance();

private:
    explicit FenrowConfigurationListModel(QObject* parent);
};
