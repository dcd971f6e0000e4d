/*
 * Joins a trigger and an action into one show slot and gives the pair its text, its XML, its
 * painting and its place in a player record. Both parts are plain pointers owned through QObject
 * parents, and either may be null, so the methods check before using them. The setters and
 * operator= leave a replaced part alive under its parent, where commands may still point at it;
 * resetToEmptySlot deletes those that gathered under the item. The rendered text is central:
 * comparing, measuring and painting all start from it.
 */
#include "configitem.h"

#include "configitemfactory.h"
#include "controller.h"
#include "controllermodel.h"
#include "configtrigger.h"
#include "fixedconfigaction.h"
#include "keptstring.h"
#include "noshowconfigaction.h"
#include "outputtree.h"
#include "slotitempaint.h"
#include "config/configitemeditwidget.h"
#include "project/svgloader.h"
#include "undo/uidgenerator.h"
#include "zqcommon/domtext.h"

#include <QDebug>
#include <QDomDocument>
#include <QGuiApplication>
#include <QImage>
#include <QModelIndex>
#include <QPainter>
#include <QPalette>

#include <utility>

namespace {
const QString CONFIG_ITEM_ELEMENT = QStringLiteral("ConfigItem");
const QString UID_ATTRIBUTE = QStringLiteral("uid");
const QString NAME_ATTRIBUTE = QStringLiteral("name");
// The order the file has always listed them in.
[[maybe_unused]] const bool kConfigItemAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(CONFIG_ITEM_ELEMENT, {UID_ATTRIBUTE, NAME_ATTRIBUTE});

// Made on first use and kept: the question mark tiles every slot that has
// no counterpart.
const QImage& triggerNotKnownImage()
{
    static const QImage image = SvgLoader::image(QStringLiteral(":/misc/questionMark.svg"), -1, 20);
    return image;
}

} // namespace

struct ConfigItem::Impl
{
    QString uid = UidGenerator::Instance()->createUid();
    QString name;
    // Not deleted through these pointers when the item goes: a part is destroyed with its QObject
    // parent, usually this item.
    ConfigTrigger* trigger = nullptr;
    AbstractConfigAction* action = nullptr;
    // Width that cachedSize was measured for; -1 means nothing is measured yet. Mutable because
    // sizeHint is const.
    mutable int cachedWidth = -1;
    mutable QSize cachedSize{0, 0};
};

ConfigItem::ConfigItem(QObject* parent)
    : QObject(parent),
      m_pimpl(new Impl)
{
    m_pimpl->name = tr("New ConfigItem");
    m_pimpl->trigger = new ConfigTrigger(this);
    m_pimpl->action = new FixedConfigAction(this);
}

ConfigItem::ConfigItem(QObject* parent, const engine_state* record)
    : QObject(parent),
      m_pimpl(new Impl)
{
    m_pimpl->name = tr("New ConfigItem");
    // The setters refuse null, so a part the factory does not deliver stays null.
    setAction(ConfigItemFactory::actionFromEngineState(this, record));
    setTrigger(ConfigItemFactory::triggerFromEngineState(this, record));
}

ConfigItem::ConfigItem(QObject* parent, int num, AbstractConfigAction::ActionType type)
    : QObject(parent),
      m_pimpl(new Impl)
{
    m_pimpl->name = tr("New ConfigItem");
    m_pimpl->trigger = new ConfigTrigger(this);
    m_pimpl->trigger->setNum(num);
    m_pimpl->action = ConfigItemFactory::actionFromActionType(this, type);
    emit changed();
}

ConfigItem::~ConfigItem() = default;

ConfigItem& ConfigItem::operator=(const ConfigItem& other)
{
    // Without this, assigning an item to itself would swap its own trigger and action for
    // duplicates.
    if (this == &other)
        return *this;
    // The uid is not taken over, unlike in takeContents, so the item keeps its identity.
    m_pimpl->name = other.m_pimpl->name;
    // The copies go where the replaced objects lived, which is this item.
    const auto ownerOf = [this](const QObject* replaced) {
        return replaced && replaced->parent() ? replaced->parent() : static_cast<QObject*>(this);
    };
    // A part the other item lacks leaves this item's part in place. The replaced object is not
    // deleted here.
    if (other.m_pimpl->trigger)
        m_pimpl->trigger = other.m_pimpl->trigger->duplicate(ownerOf(m_pimpl->trigger));
    if (other.m_pimpl->action)
        m_pimpl->action = other.m_pimpl->action->duplicate(ownerOf(m_pimpl->action));
    return *this;
}

bool ConfigItem::operator==(const ConfigItem& other) const
{
    // Name and uid take no part. Two items that both lack a trigger or an action render as empty
    // text and so count as equal.
    return renderText(true) == other.renderText(true);
}

QString ConfigItem::uid() const { return m_pimpl->uid; }
QString ConfigItem::name() const { return m_pimpl->name; }

void ConfigItem::setName(const QString& name)
{
    m_pimpl->name = name;
    emit changed();
}

ConfigTrigger* ConfigItem::trigger() const { return m_pimpl->trigger; }
AbstractConfigAction* ConfigItem::action() const { return m_pimpl->action; }

void ConfigItem::setTrigger(ConfigTrigger* trigger)
{
    Q_ASSERT(trigger);
    if (!trigger)
        return;
    // Swaps the pointer and nothing else: the former trigger lives on under its parent, and the
    // new one keeps the parent it came with. setAction works the same way.
    m_pimpl->trigger = trigger;
    emit changed();
}

void ConfigItem::setAction(AbstractConfigAction* action)
{
    Q_ASSERT(action);
    if (!action)
        return;
    m_pimpl->action = action;
    emit changed();
}

int ConfigItem::trigNum() const
{
    // 0 also stands for a missing trigger, so the result alone does not tell the two cases apart.
    return m_pimpl->trigger ? m_pimpl->trigger->num() : 0;
}

void ConfigItem::setTrigNum(int num)
{
    if (m_pimpl->trigger)
        m_pimpl->trigger->setNum(num);
}

bool ConfigItem::actionIsNoShow() const
{
    return m_pimpl->action && m_pimpl->action->type() == AbstractConfigAction::NoShow;
}

namespace {
// A new empty slot's action: a no-show under its first name.
bool isPlainNoShow(const AbstractConfigAction* action)
{
    // The name counts too: a no-show that was renamed is not plain, and a reset replaces it.
    return action && action->type() == AbstractConfigAction::NoShow
        && action->name() == NoShowConfigAction::defaultName();
}
} // namespace

void ConfigItem::resetToEmptySlot(int num)
{
    KeptString::assign(m_pimpl->uid, UidGenerator::Instance()->createUid());
    const QString name = tr("New ConfigItem");
    if (m_pimpl->name != name)
        m_pimpl->name = name;
    if (!m_pimpl->trigger)
        m_pimpl->trigger = new ConfigTrigger(this);
    // The trigger may have been set with another parent; taking it over ties its life to this
    // item.
    m_pimpl->trigger->setParent(this);
    m_pimpl->trigger->reset(num);
    // A plain no-show is reused. Another action is only replaced here; if it is a child of this
    // item, the sweep below deletes it.
    if (!isPlainNoShow(m_pimpl->action))
        m_pimpl->action = ConfigItemFactory::actionFromActionType(this, AbstractConfigAction::NoShow);
    m_pimpl->action->setParent(this);
    // What edits and reorders replaced went with the item before; it goes
    // now. Commands that still point at it hold guarded pointers.
    QObjectList doomed;
    // Collected first and deleted afterwards, because deleting a child changes the list that
    // children() refers to. Children that are neither triggers nor actions are spared.
    for (QObject* child : children()) {
        if (child != m_pimpl->trigger && child != m_pimpl->action
            && (qobject_cast<ConfigTrigger*>(child) || qobject_cast<AbstractConfigAction*>(child)))
            doomed.append(child);
    }
    qDeleteAll(doomed);
    // The text is a different one now, so the size measured for the old text must not be reused,
    // even at the same width.
    m_pimpl->cachedWidth = -1;
    emit changed();
}

// Copies the trigger's values but moves the action object, which usually leaves the other item
// without an action and with an empty text. The other item is meant to be discarded afterwards and
// must not be this one, since the replaced action is deleted.
void ConfigItem::takeContents(ConfigItem& other)
{
    KeptString::assign(m_pimpl->uid, other.m_pimpl->uid);
    if (m_pimpl->name != other.m_pimpl->name)
        m_pimpl->name = other.m_pimpl->name;
    if (other.m_pimpl->trigger) {
        if (m_pimpl->trigger) {
            m_pimpl->trigger->assign(*other.m_pimpl->trigger);
        } else {
            // With no trigger here to assign to, the other item's object is moved over instead.
            m_pimpl->trigger = std::exchange(other.m_pimpl->trigger, nullptr);
            m_pimpl->trigger->setParent(this);
        }
    }
    AbstractConfigAction* action = other.m_pimpl->action;
    // Two plain no-shows are interchangeable, so each item keeps its own and no object is moved or
    // deleted.
    const bool sameEmptyAction = isPlainNoShow(action) && isPlainNoShow(m_pimpl->action);
    if (action && !sameEmptyAction) {
        AbstractConfigAction* replaced = m_pimpl->action;
        // Without the new parent, the action would be destroyed together with the item it came
        // from.
        action->setParent(this);
        m_pimpl->action = std::exchange(other.m_pimpl->action, nullptr);
        // An action under another parent is that parent's to delete.
        if (replaced && replaced->parent() == this)
            delete replaced;
    }
    m_pimpl->cachedWidth = -1;
    emit changed();
}

QString ConfigItem::renderText(bool comparison) const
{
    if (!m_pimpl->action || !m_pimpl->trigger)
        return QString();
    // The comparison flag reaches just the action; the trigger and transition read the same in
    // both forms. An action without text makes the whole text empty.
    const QString action = m_pimpl->action->render(comparison);
    if (action.isEmpty())
        return QString();
    // The trigger text ends in a blank already.
    return m_pimpl->trigger->renderTrigger() + tr("Play ") + action + tr(" with a ")
           + m_pimpl->trigger->renderTransition();
}

QDomElement ConfigItem::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement element = doc.createElement(CONFIG_ITEM_ELEMENT);
    element.setAttribute(UID_ATTRIBUTE, m_pimpl->uid);
    element.setAttribute(NAME_ATTRIBUTE, m_pimpl->name);
    if (m_pimpl->trigger) {
        // Each part reports into its own flag, so a trigger that failed is not hidden by an action
        // that succeeds. The element is returned even then, and the caller has to look at ok.
        bool triggerOk = true;
        element.appendChild(m_pimpl->trigger->createElement(doc, triggerOk));
        if (!triggerOk) {
            ok = false;
            qDebug() << "ConfigTrigger failed to create xml element";
        }
    }
    if (m_pimpl->action) {
        bool actionOk = true;
        element.appendChild(m_pimpl->action->createElement(doc, actionOk));
        if (!actionOk) {
            ok = false;
            qDebug() << "AbstractConfigAction failed to create xml element";
        }
    }
    return element;
}

bool ConfigItem::loadElement(QDomElement& element, QString& error)
{
    if (element.tagName() != CONFIG_ITEM_ELEMENT)
        return false;
    // The file's uid replaces the one created with the item; a missing attribute gives an empty
    // uid, not a new one.
    m_pimpl->uid = element.attribute(UID_ATTRIBUTE);
    OutputTree::loadName(element, NAME_ATTRIBUTE, m_pimpl->name);
    emit changed();

    QDomElement triggerElement = ConfigTrigger::firstElement(element);
    // Without a trigger element the item keeps the trigger it has, and the same goes for the
    // action below.
    if (!triggerElement.isNull()) {
        ConfigTrigger* trigger = nullptr;
        // By now uid and name are already replaced, so after a failure the item is partly loaded.
        if (!ConfigTrigger::objFromElement(triggerElement, this, error, trigger))
            return false;
        if (trigger)
            setTrigger(trigger);
    }
    QDomElement actionElement = AbstractConfigAction::firstElement(element);
    if (!actionElement.isNull()) {
        AbstractConfigAction* action = nullptr;
        if (!AbstractConfigAction::objFromElement(actionElement, this, error, action))
            return false;
        if (action)
            setAction(action);
    }
    return true;
}

QDomElement ConfigItem::firstElement(const QDomElement& parent)
{
    return parent.firstChildElement(CONFIG_ITEM_ELEMENT);
}

bool ConfigItem::objFromElement(QDomElement& element, QObject* parent, QString& error, ConfigItem*& item)
{
    return OutputTree::readListElement(element, error, item, [parent] { return new ConfigItem(parent); });
}

QVariant ConfigItem::data(int role, const QRect&) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return renderText(false);
    case Qt::ToolTipRole:
        return tr("ConfigItem \"%1\"").arg(m_pimpl->name);
    default:
        return QVariant();
    }
}

QSize ConfigItem::sizeHint(int width) const
{
    // One width is remembered: asking for 300, 300 and 200 measures twice, and asking for 300
    // again measures a third time.
    if (width != m_pimpl->cachedWidth) {
        m_pimpl->cachedWidth = width;
        m_pimpl->cachedSize = boundingRect(width).size();
    }
    return m_pimpl->cachedSize;
}

QRect ConfigItem::boundingRect(int width) const
{
    return SlotItemPaint::boundingRect(width, renderText(false));
}

void ConfigItem::paint(QPainter* painter, const QRect& rect) const
{
    Q_ASSERT(painter);
    if (!painter)
        return;
    painter->drawText(rect, Qt::TextWordWrap, renderText(false));
}

void ConfigItem::paintNormal(QPainter* painter, const QRect& rect, bool highlighted) const
{
    SlotItemPaint::paintNormal(painter, rect, highlighted, renderText(false));
}

void ConfigItem::paintQuestion(QPainter* painter, const QRect& rect, bool highlighted) const
{
    if (!painter)
        return;
    painter->save();
    // Painted in layers: the tiles, the highlight over them, then the text, which has to come last
    // to stay readable.
    painter->fillRect(rect, QBrush(triggerNotKnownImage()));
    if (highlighted)
        painter->fillRect(rect, QGuiApplication::palette().highlight());
    paint(painter, rect);
    painter->restore();
}

void ConfigItem::paintDifference(QPainter* painter, const QRect& rect, bool highlighted) const
{
    SlotItemPaint::paintDifference(painter, rect, highlighted, renderText(false));
}

QSize ConfigItem::sizeHintDefaultConfigItem(int)
{
    return QSize(30, 30);
}

void ConfigItem::paintDefaultConfigItem(QPainter* painter, const QRect& rect, bool highlighted,
                                        const QModelIndex& index)
{
    if (!painter)
        return;
    if (highlighted)
        painter->fillRect(rect, QGuiApplication::palette().highlight());
    // Rows count from 0 and shows from 1, so row 0 reads "SHOW 1: ".
    painter->drawText(rect, Qt::TextWordWrap, tr("SHOW %1: ").arg(index.row() + 1));
}

void ConfigItem::fillEngineState(engine_state& record) const
{
    // Both parts write into the same record, the trigger first. A missing part writes nothing, so
    // its fields stay as the caller prepared them.
    if (m_pimpl->trigger)
        m_pimpl->trigger->fillEngineState(record);
    if (m_pimpl->action)
        m_pimpl->action->fillEngineState(record);
}

ConfigItemEditWidget* ConfigItem::createEditor(QWidget* parent)
{
    // With no active controller the editor gets an empty controller name.
    const Controller* active = ControllerModel::Instance()->activeController();
    return new ConfigItemEditWidget(parent, active ? active->controllerName() : QString());
}

void ConfigItem::initializeEditor(ConfigItemEditWidget& editor)
{
    if (m_pimpl->trigger)
        editor.setTrigger(m_pimpl->trigger);
    if (m_pimpl->action)
        editor.setAction(m_pimpl->action);
}
