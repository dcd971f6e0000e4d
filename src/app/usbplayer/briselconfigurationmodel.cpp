/*
 * Keeps the project's and the player's configuration, and passes their changes on by two routes:
 * dataChanged at once, and a delayed layoutChanged with a rebuild of the project's tree.
 * Installing a configuration removes the old one, follows the new one's changed(), hands it to its
 * tree and then announces it. The guarded pointers here only observe; the trees delete the
 * objects. Loading ends in the same setItem() as any other replacement, and only the project's
 * side is saved.
 */
#include "briselconfigurationmodel.h"

#include "briselconfiguration.h"
#include "controllerbrxconfigurationmodel.h"
#include "project/project.h"
#include "zqcommon/timer.h"

#include <QDebug>
#include <QDomDocument>

namespace {
const QString MODEL_ELEMENT = QStringLiteral("BriselConfigurationModel");
const int LAYOUT_DELAY_MS = 33;
// Files from this version on always carry the player configuration.
const double CONFIGURATION_REQUIRED_FROM = 0.3;
} // namespace

BriselConfigurationModel* BriselConfigurationModel::Instance()
{
    static BriselConfigurationModel* instance = nullptr;
    if (!instance) {
        instance = new BriselConfigurationModel(nullptr);
        // Runs after the pointer is stored, so code reached from setItem() that asks for
        // Instance() gets this object; from within the constructor it would create a second one.
        instance->initConfigurationList();
    }
    return instance;
}

BriselConfigurationModel::BriselConfigurationModel(QObject* parent)
    : QAbstractListModel(parent),
      m_elementName(MODEL_ELEMENT),
      m_layoutTimer(ZqCommonUtils::Timer::create(this)),
      m_lhs(new ProjectBrxConfigurationModel(this))
{
    m_layoutTimer->setSingleShot(true);
    // The project's tree is rebuilt by layoutChanged_DPC itself; a reset of
    // this hub resets it too.
    connect(this, &QAbstractItemModel::modelReset, m_lhs, &ProjectBrxConfigurationModel::handleModelReset);
    m_rhs = new ControllerBrxConfigurationModel(this);
    connect(m_layoutTimer, &ZqCommonUtils::Timer::timeout, this, &BriselConfigurationModel::layoutChanged_DPC);
}

int BriselConfigurationModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_lhs->rowCount();
}

ProjectBrxConfigurationModelItemDelegate* BriselConfigurationModel::lhsItemDelegate() const
{
    return m_lhs->itemDelegate();
}

ProjectBrxConfigurationModelItemDelegate* BriselConfigurationModel::rhsItemDelegate() const
{
    return m_rhs->itemDelegate();
}

QVariant BriselConfigurationModel::data(const QModelIndex&, int) const
{
    return QVariant();
}

void BriselConfigurationModel::initConfigurationList()
{
    setItem(new BriselConfiguration(this));
}

bool BriselConfigurationModel::setItem(BriselConfiguration* configuration)
{
    if (!configuration)
        return false;
    // Setting the configuration already shown must not delete it, as the lines below go on using
    // it.
    if (m_lhs->getItem() != configuration)
        m_lhs->deleteItem();
    m_item = configuration;
    watch(configuration, true);
    m_lhs->setConfiguration(configuration);
    emit itemSet(configuration->uid());
    // Comes after the tree has its configuration, because rowCount() counts the tree's rows.
    emitRowsChanged();
    handle_request_layoutChanged_DPC();
    return true;
}

BriselConfiguration* BriselConfigurationModel::getItem() const
{
    return m_item;
}

BriselConfiguration* BriselConfigurationModel::getControllerItem() const
{
    return m_controllerItem;
}

QString BriselConfigurationModel::uid() const
{
    return m_item ? m_item->uid() : QString();
}

QString BriselConfigurationModel::index2controllerItemUid(const QModelIndex&) const
{
    return m_controllerItem ? m_controllerItem->uid() : QString();
}

void BriselConfigurationModel::clear()
{
    m_lhs->deleteItem();
    m_item = nullptr;
    emit cleared();
}

void BriselConfigurationModel::clearItem()
{
    if (!m_item)
        return;
    watch(m_item, false);
    emitRowsChanged();
    handle_request_layoutChanged_DPC();
}

void BriselConfigurationModel::setControllerItem(BriselConfiguration* configuration)
{
    if (!configuration)
        return;
    if (m_rhs->getItem() && m_rhs->getItem() != configuration)
        m_rhs->deleteItem();
    m_controllerItem = configuration;
    handle_request_layoutChanged_DPC();
    watch(configuration, true);
    m_rhs->setConfiguration(configuration);
    emit itemSet(configuration->uid());
    emitRowsChanged();
    handle_request_layoutChanged_DPC();
}

void BriselConfigurationModel::clearControllerItem()
{
    // Clearing has to come before setControllerConnected(false), as in the controller's
    // forgetPlayer(); the other way round this returns early and the player's configuration stays.
    // Setting has no such condition: a connect reads the configuration before it reports the
    // player as connected.
    if (!m_controllerConnected)
        return;
    m_controllerItem = nullptr;
    m_rhs->deleteItem();
    handle_request_layoutChanged_DPC();
}

void BriselConfigurationModel::setControllerConnected(bool connected)
{
    if (connected == m_controllerConnected)
        return;
    m_controllerConnected = connected;
    emitRowsChanged();
    handle_request_layoutChanged_DPC();
}

QDomElement BriselConfigurationModel::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement element = doc.createElement(m_elementName);
    // Without a configuration the element is written empty, which loadElement() accepts and which
    // leaves the current configuration in place.
    if (m_item) {
        bool itemOk = true;
        element.appendChild(m_item->createElement(doc, itemOk));
        if (!itemOk) {
            ok = false;
            qDebug() << "ConfigItem failed to create xml element";
        }
    }
    return element;
}

bool BriselConfigurationModel::loadElement(QDomElement& parent, QString& error)
{
    return loadElement(parent, error, Project::Instance()->loadedFileVersion());
}

bool BriselConfigurationModel::loadElement(QDomElement& parent, QString& error, double fileVersion)
{
    const QDomElement element = parent.firstChildElement(m_elementName);
    if (element.isNull()) {
        // A file of version 0.2 without the element loads and keeps the current configuration; the
        // same gap in a 0.3 file is an error.
        if (fileVersion >= CONFIGURATION_REQUIRED_FROM) {
            error = tr("Found NULL BriselConfigurationModel element");
            return false;
        }
        return true;
    }
    if (element.tagName() != m_elementName) {
        error = tr("Expected BriselConfigurationModel element");
        return false;
    }
    QDomElement child = BriselConfiguration::firstElement(element);
    if (child.isNull())
        return true;
    BriselConfiguration* configuration = nullptr;
    if (!BriselConfiguration::objFromElement(child, this, error, configuration)) {
        // A failed read may still have created the object; it would otherwise live on as a child
        // of this model. Deleting null does nothing.
        delete configuration;
        return false;
    }
    if (configuration)
        setItem(configuration);
    return true;
}

void BriselConfigurationModel::layoutChanged_DPC()
{
    emit layoutChanged();
    m_lhs->rebuildPropertyList();
}

void BriselConfigurationModel::handle_item_propertyChanged()
{
    emitRowsChanged();
}

void BriselConfigurationModel::handle_request_layoutChanged_DPC()
{
    // Each request starts the wait again: changes at 0, 20 and 40 ms give one rebuild, at about 73
    // ms.
    m_layoutTimer->start(LAYOUT_DELAY_MS);
}

void BriselConfigurationModel::emitRowsChanged()
{
    const int rows = rowCount();
    // With no rows the last index would be -1, which is no valid range to announce.
    if (rows > 0)
        emit dataChanged(index(0), index(rows - 1));
}

void BriselConfigurationModel::watch(BriselConfiguration* configuration, bool on)
{
    if (on) {
        connect(configuration, &BriselConfiguration::changed, this,
                &BriselConfigurationModel::handle_item_propertyChanged, Qt::UniqueConnection);
        // One changed() thus refreshes the rows at once and asks for a later rebuild. The
        // disconnect below names no slot, so it ends both.
        connect(configuration, &BriselConfiguration::changed, this,
                &BriselConfigurationModel::handle_request_layoutChanged_DPC, Qt::UniqueConnection);
    } else {
        disconnect(configuration, &BriselConfiguration::changed, this, nullptr);
    }
}
