#include "configurationlistmodel.h"

#include "configitem.h"
#include "project/project.h"
#include "triggerlistviewmodels.h"
#include "undo/addconfigitemcommand.h"
#include "undo/deleteconfigitemcommand.h"

#include <QDebug>
#include <QDomDocument>

namespace {
const QString TRIGGER_MODEL_NAME = QStringLiteral("ConfigurationListModel");
const QString FENROW_MODEL_NAME = QStringLiteral("FenrowConfigurationListModel");
// Files from this version on always carry the trigger list.
const double TRIGGER_LIST_REQUIRED_FROM = 0.2;

int trigNumOf(const ConfigItem* item)
{
    return item->trigNum();
}
} // namespace

ConfigurationListModel* ConfigurationListModel::Instance()
{
    static ConfigurationListModel* instance = nullptr;
    if (!instance) {
        instance = new ConfigurationListModel(nullptr, TRIGGER_MODEL_NAME);
        instance->initTriggersList();
    }
    return instance;
}

FenrowConfigurationListModel* FenrowConfigurationListModel::Instance()
{
    static FenrowConfigurationListModel* instance = nullptr;
    if (!instance) {
        instance = new FenrowConfigurationListModel(nullptr);
        instance->initTriggersList();
    }
    return instance;
}

FenrowConfigurationListModel::FenrowConfigurationListModel(QObject* parent)
    : ConfigurationListModel(parent, FENROW_MODEL_NAME)
{
}

ConfigurationListModel::ConfigurationListModel(QObject* parent, const QString& modelName)
    : SlotListModel(parent),
      m_modelName(modelName)
{
    m_lhs = new ProjectTriggersListModel(this, *this);
    m_rhs = new ControllerTriggersListModel(this, *this);
    wireViewModel(m_lhs);
    wireViewModel(m_rhs);
}

int ConfigurationListModel::rowCount(const QModelIndex&) const
{
    return m_items.size();
}

void ConfigurationListModel::initTriggersList()
{
    for (int number = 0; number < SlotCount; ++number)
        addItem(new ConfigItem(this, number, AbstractConfigAction::NoShow));
}

void ConfigurationListModel::resetItems()
{
    clear();
    initTriggersList();
}

QAbstractItemDelegate* ConfigurationListModel::lhsItemDelegate() const
{
    return m_lhs->itemDelegate();
}

QAbstractItemDelegate* ConfigurationListModel::rhsItemDelegate() const
{
    return m_rhs->itemDelegate();
}

bool ConfigurationListModel::addItem(ConfigItem* item)
{
    if (!item)
        return false;
    SlotList::insertSorted(m_items, item, trigNumOf);
    watchItem(item, true);
    emit itemAdded(item->uid());
    emitWholeListChanged();
    handle_request_layoutChanged_DPC();
    return true;
}

void ConfigurationListModel::removeItem(ConfigItem* item)
{
    if (!item)
        return;
    watchItem(item, false);
    m_items.removeAll(item);
    emit itemRemoved(item->uid());
    emitWholeListChanged();
    handle_request_layoutChanged_DPC();
}

void ConfigurationListModel::clear()
{
    emit cleared();
    const QList<ConfigItem*> doomed = m_items;
    m_items.clear();
    qDeleteAll(doomed);
}

ConfigItem* ConfigurationListModel::addNewItem(const QString& name)
{
    auto* item = new ConfigItem(this);
    item->setName(name);
    addItem(item);
    return item;
}

ConfigItem* ConfigurationListModel::itemFromTrigger(int number) const
{
    return SlotList::find(m_items, [number](const ConfigItem* item) { return item->trigNum() == number; });
}

ConfigItem* ConfigurationListModel::getItem(const QString& uid) const
{
    return SlotList::find(m_items, [&uid](const ConfigItem* item) { return item->uid() == uid; });
}

QString ConfigurationListModel::index2uid(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QString();
    return m_items.at(index.row())->uid();
}

QList<ConfigItem*> ConfigurationListModel::itemsFromIndexes(const QModelIndexList& indexes) const
{
    QList<ConfigItem*> items;
    for (const QModelIndex& index : indexes)
        items.append(getItem(index2uid(index)));
    return items;
}

AddConfigItemCommand* ConfigurationListModel::createAddItemCommand(QObject* parent, ConfigItem* item)
{
    return new AddConfigItemCommand(parent, this, item);
}

DeleteConfigItemCommand* ConfigurationListModel::createDeleteItemCommand(QObject* parent, const QString& uid)
{
    ConfigItem* item = getItem(uid);
    return item ? new DeleteConfigItemCommand(parent, this, item) : nullptr;
}

void ConfigurationListModel::clearControllerItemList()
{
    if (!controllerConnected())
        return;
    m_controllerItems.clear();
    handle_request_layoutChanged_DPC();
}

void ConfigurationListModel::addControllerItem(ConfigItem* item)
{
    if (!item || controllerItemFromTrigger(item->trigNum()))
        return;
    SlotList::insertSorted(m_controllerItems, item, trigNumOf);
    handle_request_layoutChanged_DPC();
}

void ConfigurationListModel::removeControllerItem(ConfigItem* item)
{
    m_controllerItems.removeAll(item);
    handle_request_layoutChanged_DPC();
}

ConfigItem* ConfigurationListModel::controllerItemFromTrigger(int number) const
{
    return SlotList::find(m_controllerItems, [number](const ConfigItem* item) { return item->trigNum() == number; });
}

ConfigItem* ConfigurationListModel::getControllerItem(const QString& uid) const
{
    return SlotList::find(m_controllerItems, [&uid](const ConfigItem* item) { return item->uid() == uid; });
}

QString ConfigurationListModel::index2controllerItemUid(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_controllerItems.size())
        return QString();
    return m_controllerItems.at(index.row())->uid();
}

QList<ConfigItem*> ConfigurationListModel::controllerItemsFromIndexes(const QModelIndexList& indexes) const
{
    QList<ConfigItem*> items;
    for (const QModelIndex& index : indexes)
        items.append(getControllerItem(index2controllerItemUid(index)));
    return items;
}

QDomElement ConfigurationListModel::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement element = doc.createElement(m_modelName);
    for (ConfigItem* item : std::as_const(m_items)) {
        bool itemOk = true;
        element.appendChild(item->createElement(doc, itemOk));
        if (!itemOk) {
            ok = false;
            qDebug() << "ConfigItem failed to create xml element";
        }
    }
    return element;
}

bool ConfigurationListModel::loadElement(QDomElement& parent, QString& error)
{
    return loadElement(parent, error, Project::Instance()->loadedFileVersion());
}

bool ConfigurationListModel::loadElement(QDomElement& parent, QString& error, double fileVersion)
{
    const QDomElement element = parent.firstChildElement(m_modelName);
    if (element.isNull()) {
        if (fileVersion >= TRIGGER_LIST_REQUIRED_FROM) {
            error = tr("Found NULL ConfigurationListModel element");
            return false;
        }
        return true;
    }
    if (element.tagName() != m_modelName) {
        error = tr("Expected ConfigurationListModel element");
        return false;
    }
    QDomElement child = ConfigItem::firstElement(element);
    while (true) {
        ConfigItem* item = nullptr;
        if (!ConfigItem::objFromElement(child, this, error, item)) {
            delete item;
            return false;
        }
        if (!item)
            return true;
        // A number outside the table would become a slot of its own and, once
        // written to a player, land past the end of the trigger table.
        if (item->trigNum() < 0 || item->trigNum() >= SlotCount) {
            qDebug() << "Skipping trigger outside the table:" << item->trigNum();
            delete item;
            continue;
        }
        removeItem(itemFromTrigger(item->trigNum()));
        addItem(item);
    }
}
