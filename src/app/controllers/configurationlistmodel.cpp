/*
 * Holds two lists of trigger slots, the project's and those read from a player, and hands nearly
 * all work on them to the shared slot helpers. The list passed in decides which side a call
 * touches, and trigNumOf tells the helpers which slot an item belongs to. Each Instance() builds
 * its model on first request and fills it with empty slots before returning it. Saving and loading
 * touch the project list only, under an element named by m_modelName, so the two models can sit
 * side by side under one parent element.
 */
#include "configurationlistmodel.h"

#include "configitem.h"
#include "project/project.h"
#include "triggerlistviewmodels.h"
#include "undo/addconfigitemcommand.h"
#include "undo/deleteconfigitemcommand.h"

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
        // Filled only after the pointer is set, so a call to Instance() made while the slots are
        // being added returns this object instead of building a second one.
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
    // Both view models get this object as parent and as source. The lists are still empty here:
    // Instance() adds the slots once construction is over.
    m_lhs = new ProjectTriggersListModel(this, *this);
    m_rhs = new ControllerTriggersListModel(this, *this);
    wireViewModel(m_lhs);
    wireViewModel(m_rhs);
}

int ConfigurationListModel::rowCount(const QModelIndex&) const
{
    // Counts the project slots only; controller items are not rows of this model.
    return m_items.size();
}

void ConfigurationListModel::initTriggersList()
{
    // Expects an empty list. Nothing here looks for slots already present, which is why
    // resetItems() clears before it calls this.
    for (int number = 0; number < SlotCount; ++number)
        addItem(new ConfigItem(this, number, AbstractConfigAction::NoShow));
}

void ConfigurationListModel::resetItems()
{
    // True means the slots were emptied where they stand. Otherwise the list is destroyed and
    // built anew, and item pointers taken before must not be used again.
    if (resetSlotItemsInPlace(m_items, m_controllerItems, trigNumOf, SlotCount))
        return;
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
    return addSlotItem(m_items, item, trigNumOf);
}

void ConfigurationListModel::removeItem(ConfigItem* item)
{
    removeSlotItem(m_items, item);
}

void ConfigurationListModel::clear()
{
    destroySlotItems(m_items);
}

ConfigItem* ConfigurationListModel::addNewItem(const QString& name)
{
    auto* item = new ConfigItem(this);
    // Named before it joins the list, so whatever reacts to the insertion already finds the name.
    item->setName(name);
    addItem(item);
    return item;
}

ConfigItem* ConfigurationListModel::itemFromTrigger(int number) const
{
    return SlotList::byNumber(m_items, number, trigNumOf);
}

ConfigItem* ConfigurationListModel::getItem(const QString& uid) const
{
    return SlotList::byUid(m_items, uid);
}

QString ConfigurationListModel::index2uid(const QModelIndex& index) const
{
    return SlotList::uidAtRow(m_items, index);
}

QList<ConfigItem*> ConfigurationListModel::itemsFromIndexes(const QModelIndexList& indexes) const
{
    return SlotList::fromIndexes(m_items, indexes);
}

AddConfigItemCommand* ConfigurationListModel::createAddItemCommand(QObject* parent, ConfigItem* item)
{
    return new AddConfigItemCommand(parent, this, item);
}

DeleteConfigItemCommand* ConfigurationListModel::createDeleteItemCommand(QObject* parent, const QString& uid)
{
    // Searches the project list alone: a uid that only a controller item has gives null.
    ConfigItem* item = getItem(uid);
    return item ? new DeleteConfigItemCommand(parent, this, item) : nullptr;
}

void ConfigurationListModel::clearControllerItemList()
{
    clearControllerSlotItems(m_controllerItems);
}

void ConfigurationListModel::addControllerItem(ConfigItem* item)
{
    addControllerSlotItem(m_controllerItems, item, trigNumOf);
}

void ConfigurationListModel::removeControllerItem(ConfigItem* item)
{
    removeControllerSlotItem(m_controllerItems, item);
}

ConfigItem* ConfigurationListModel::controllerItemFromTrigger(int number) const
{
    return SlotList::byNumber(m_controllerItems, number, trigNumOf);
}

ConfigItem* ConfigurationListModel::getControllerItem(const QString& uid) const
{
    return SlotList::byUid(m_controllerItems, uid);
}

QString ConfigurationListModel::index2controllerItemUid(const QModelIndex& index) const
{
    return SlotList::uidAtRow(m_controllerItems, index);
}

QList<ConfigItem*> ConfigurationListModel::controllerItemsFromIndexes(const QModelIndexList& indexes) const
{
    return SlotList::fromIndexes(m_controllerItems, indexes);
}

QDomElement ConfigurationListModel::createElement(QDomDocument& doc, bool& ok)
{
    return slotListElement(doc, m_modelName, m_items, ok, "ConfigItem failed to create xml element");
}

bool ConfigurationListModel::loadElement(QDomElement& parent, QString& error)
{
    // Project must already know the version of the file being opened, since it decides whether a
    // missing element is an error.
    return loadElement(parent, error, Project::Instance()->loadedFileVersion());
}

bool ConfigurationListModel::loadElement(QDomElement& parent, QString& error, double fileVersion)
{
    const QDomElement element = parent.firstChildElement(m_modelName);
    if (element.isNull()) {
        // A 0.1 file without the element loads with success and leaves m_items as it was, so the
        // slots must have been reset beforehand; a 0.2 file without it fails.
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
    return loadSlotItems(ConfigItem::firstElement(element), error, m_items, trigNumOf, SlotCount,
                         QStringLiteral("trigger"));
}
