#include "scriptobjects.h"

#include "preferences.h"
#include "scripteffect.h"
#include "scriptfixture.h"
#include "scriptgroup.h"
#include "scriptnode.h"
#include "scriptorderednode.h"

#include "effects/effect.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/fixturelayer.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/orderednode.h"
#include "script/scriptinterpreter.h"
#include "selection/propertyitemdelegate.h"
#include "selection/widgetfactory.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/macrocommand.h"

#include <QCoreApplication>
#include <QDebug>

ScriptObjects::ScriptObjects(QObject* parent) : QObject(parent) {}

ScriptObjects::~ScriptObjects() = default;

template <class Facade, class Model>
QObject* ScriptObjects::facade(Model* model)
{
    if (!model)
        return nullptr;
    QObject* made = m_facades.value(model);
    if (!made) {
        made = new Facade(model, *this);
        m_facades.insert(model, made);
        // The stand-in goes with its object; a script still holding it then
        // holds a stand-in that answers nothing.
        connect(model, &QObject::destroyed, this, [this](QObject* gone) {
            if (QObject* stale = m_facades.take(gone))
                stale->deleteLater();
        });
    }
    return made;
}

QObject* ScriptObjects::toScript(Fixture* fixture) { return facade<ScriptFixture>(fixture); }
QObject* ScriptObjects::toScript(Group* group) { return facade<ScriptGroup>(group); }
QObject* ScriptObjects::toScript(Effect* effect) { return facade<ScriptEffect>(effect); }
QObject* ScriptObjects::toScript(Node* node) { return facade<ScriptNode>(node); }
QObject* ScriptObjects::toScript(OrderedNode* entry) { return facade<ScriptOrderedNode>(entry); }

QVariantList ScriptObjects::toScript(const QList<OrderedNode*>& entries)
{
    QVariantList list;
    for (OrderedNode* entry : entries)
        list.append(QVariant::fromValue(toScript(entry)));
    return list;
}

Node* ScriptObjects::nodeOf(QObject* standIn)
{
    const auto* node = qobject_cast<ScriptNode*>(standIn);
    return node ? node->node() : nullptr;
}

OrderedNode* ScriptObjects::orderedNodeOf(QObject* standIn)
{
    const auto* entry = qobject_cast<ScriptOrderedNode*>(standIn);
    return entry ? entry->entry() : nullptr;
}

bool ScriptObjects::run(Command* command, const QString& refusal)
{
    if (!command) {
        refuse(refusal);
        return false;
    }
    // As a cell edit: a macro that takes the command's push flag and text.
    auto* macro = new MacroCommand(this, false);
    macro->addCommand(command);
    if (!macro->execute()) {
        QString reason = macro->getLastError();
        delete macro;
        // A command that failed without saying why leaves the default text.
        if (reason.isEmpty() || reason == QCoreApplication::translate("Command", "No Error"))
            reason = refusal;
        refuse(reason);
        return false;
    }
    // Many commands name themselves as they run.
    macro->setDescription(command->description());
    macro->setAddToUndoManager(true);
    macro->addToUndoManager();
    return true;
}

void ScriptObjects::refuse(const QString& message)
{
    ScriptInterpreter::refuseValue(message);
}

void ScriptObjects::gone(const QString& message)
{
    if (!ScriptInterpreter::throwScriptError(QJSValue::TypeError, message))
        qDebug().noquote() << message;
}

bool ScriptObjects::inProject(const Fixture* fixture)
{
    return fixture && fixture->layer().fixtures().value(fixture->uid()) == fixture;
}

bool ScriptObjects::inProject(const Group* group)
{
    return group && GroupListModel::Instance()->groupList().contains(group);
}

bool ScriptObjects::inProject(const Effect* effect)
{
    if (!effect || effect->deleted())
        return false;
    // An effect on a row that is gone with its group is no longer listed.
    const Show* show = ShowModel::Instance()->getShowByUid(effect->showUid());
    return show && show->listEffects().contains(effect);
}

bool ScriptObjects::inProject(const OrderedNode* entry)
{
    // The group keeps its entries while it lives, also those of nodes that
    // have left its order since.
    // (Its order names only nodes on the map: the steps that take fixtures
    // off the map take their nodes out of every order.)
    const auto* group = entry ? qobject_cast<const Group*>(entry->parent()) : nullptr;
    return inProject(group) && group->nodeOrder().contains(entry);
}

bool ScriptObjects::nameFits(const QString& name, QString* why)
{
    // Longer names took the window for minutes wherever they were drawn.
    if (name.size() <= PropertyItemDelegate::kMaxTextLength)
        return true;
    if (why)
        *why = tr("it has %1 characters; a name has at most %2.").arg(name.size()).arg(PropertyItemDelegate::kMaxTextLength);
    return false;
}

bool ScriptObjects::onMap(double value, Qt::Orientation orientation, QString* why)
{
    const Preferences* prefs = Preferences::Instance();
    const int size = orientation == Qt::Horizontal ? prefs->mapWidth() : prefs->mapHeight();
    return ScreenPosWidgetFactory().accepts(value, 0, size, why);
}
