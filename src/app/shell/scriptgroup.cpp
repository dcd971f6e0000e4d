/*
 * Wraps one group for scripts, covering its place and size, its activation and the order of its
 * nodes. Getters ask usable() first and return a neutral value for a group that has left the
 * project; setters validate, build a command through the group and give it to ScriptObjects::run.
 * Two numbering calls, changeNodeOrder and setNodeOrderAtExactPoint, go straight to the group
 * instead. Nodes and order entries are translated by ScriptObjects in both directions, since
 * scripts do not hold the program's pointers.
 */
#include "scriptgroup.h"

#include "scriptobjects.h"

#include "groups/group.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "selection/groupselection.h"
#include "selection/widgetfactory.h"

namespace {
// Modes run from 0 to one less than this, so 5 is the highest accepted.
constexpr int kNumberingModes = 6;
}

ScriptGroup::ScriptGroup(Group* group, ScriptObjects& objects)
    : QObject(&objects), m_group(group), m_objects(objects)
{
    connect(group, &Group::needsRepaint, this, &ScriptGroup::needsRepaint);
    connect(group, &Group::nameChanged, this, &ScriptGroup::nameChanged);
    connect(group, &Group::clickPointerButton, this, &ScriptGroup::clickPointerButton);
    connect(group, &Group::activated, this, &ScriptGroup::activated);
    // The group pointer in these three signals is replaced by self(), so that a script's handler
    // receives an object it can use, not the raw group.
    connect(group, &Group::locationChanged, this,
            [this](Group*, qreal x, qreal y) { emit locationChanged(self(), x, y); });
    connect(group, &Group::dimensionsChanged, this,
            [this](Group*, qreal w, qreal h) { emit dimensionsChanged(self(), w, h); });
    connect(group, &Group::colorChanged, this,
            [this](Group*, const QColor& color) { emit colorChanged(self(), color); });
}

Group* ScriptGroup::group() const
{
    return m_group;
}

QObject* ScriptGroup::self() const
{
    return m_objects.toScript(m_group.data());
}

bool ScriptGroup::present() const
{
    return ScriptObjects::inProject(m_group.data());
}

bool ScriptGroup::usable() const
{
    if (present())
        return true;
    ScriptObjects::gone(tr("The group no longer exists."));
    return false;
}

bool ScriptGroup::checked(bool accepted, const QString& property, const QString& why) const
{
    // The group's name is read for the refusal text, so presence has to be settled first. A true
    // result also assures the setter that m_group can be dereferenced.
    if (!usable())
        return false;
    if (!accepted)
        ScriptObjects::refuse(tr("Group \"%1\" cannot take this %2: %3").arg(m_group->name(), property, why));
    return accepted;
}

QString ScriptGroup::uid() const { return usable() ? m_group->uid() : QString(); }
QString ScriptGroup::name() const { return usable() ? m_group->name() : QString(); }

void ScriptGroup::setName(const QString& name)
{
    QString why;
    if (checked(ScriptObjects::nameFits(name, &why), tr("name"), why))
        m_objects.run(m_group->createSetGroupNameCommand(&m_objects, name), QString());
}

double ScriptGroup::x() const { return usable() ? m_group->x() : 0.0; }
double ScriptGroup::y() const { return usable() ? m_group->y() : 0.0; }

void ScriptGroup::setX(double x)
{
    QString why;
    // The lower limit is 0 and the upper one is asked for at the time of the call, so it is not
    // remembered between edits. The same holds for y.
    if (checked(ScreenPosWidgetFactory().accepts(x, 0, GroupSelection::maximumX(), &why), tr("x"), why))
        m_objects.run(m_group->createSetGroupXCommand(&m_objects, x), QString());
}

void ScriptGroup::setY(double y)
{
    QString why;
    if (checked(ScreenPosWidgetFactory().accepts(y, 0, GroupSelection::maximumY(), &why), tr("y"), why))
        m_objects.run(m_group->createSetGroupYCommand(&m_objects, y), QString());
}

double ScriptGroup::width() const { return usable() ? m_group->width() : 0.0; }
double ScriptGroup::height() const { return usable() ? m_group->height() : 0.0; }

void ScriptGroup::setWidth(double width)
{
    QString why;
    // Unlike a fixture's setSize, this has no exemption for the current value: setting the width
    // the group already has is still held to the limits.
    if (checked(IntegerWidgetFactory().accepts(width, GroupSelection::kMinSize, GroupSelection::kMaxSize, &why),
                tr("width"), why))
        m_objects.run(m_group->createSetGroupWidthCommand(&m_objects, width), QString());
}

void ScriptGroup::setHeight(double height)
{
    QString why;
    if (checked(IntegerWidgetFactory().accepts(height, GroupSelection::kMinSize, GroupSelection::kMaxSize, &why),
                tr("height"), why))
        m_objects.run(m_group->createSetGroupHeightCommand(&m_objects, height), QString());
}

bool ScriptGroup::active() const { return usable() && m_group->active(); }

void ScriptGroup::setActive(bool active)
{
    if (!usable())
        return;
    // The activation command is built around the map's group layer rather than m_objects, so a
    // group without a map, or a map without that layer, is refused here instead of passing null
    // on.
    MapWidget* map = m_group->mapWidget();
    GroupLayer* layer = map ? map->groupLayer() : nullptr;
    if (!layer) {
        ScriptObjects::refuse(tr("Group \"%1\" is on no map.").arg(m_group->name()));
        return;
    }
    // The current state goes in next to the new one, so it has to be read before the command runs.
    m_objects.run(m_group->createSetGroupActiveCommand(layer, active, m_group->active()), QString());
}

double ScriptGroup::xApparent() const { return usable() ? m_group->xApparent() : 0.0; }
double ScriptGroup::yApparent() const { return usable() ? m_group->yApparent() : 0.0; }
double ScriptGroup::widthApparent() const { return usable() ? m_group->widthApparent() : 0.0; }
double ScriptGroup::heightApparent() const { return usable() ? m_group->heightApparent() : 0.0; }
int ScriptGroup::curNodeNum() const { return usable() ? m_group->curNodeNum() : 0; }

QVariantList ScriptGroup::nodeOrder() const
{
    // A missing group gives an empty list, so a script can loop over the result without testing it
    // for null.
    return m_objects.toScript(usable() ? m_group->nodeOrder() : QList<OrderedNode*>());
}

int ScriptGroup::orderOfNode(QObject* node) const
{
    Node* n = ScriptObjects::nodeOf(node);
    // The condition groups as (usable() && n), so -1 is returned both for a missing group and for
    // an object that is not a node. Only the missing group is reported from here.
    return usable() && n ? m_group->orderOfNode(n) : -1;
}

void ScriptGroup::setNodeOrder(int curIndex, int newIndex, bool sorted)
{
    if (!usable())
        return;
    // The indices are not checked in this method. The text given to run names both of them, so
    // that a move the group has no command for can be explained to the script.
    m_objects.run(m_group->createMoveNodeOrderEntryCommand(&m_objects, curIndex, newIndex, sorted),
                  tr("Group \"%1\" has no node order entry to move from %2 to %3.")
                      .arg(m_group->name())
                      .arg(curIndex)
                      .arg(newIndex));
}

int ScriptGroup::getMode() const { return usable() ? m_group->getMode() : 0; }

void ScriptGroup::setMode(int mode)
{
    // Mode 5 passes, while 6 is refused with a text giving the range 0 to 5. The group's layout
    // and raster are handed back as they are, so the command orders the nodes anew with only the
    // mode replaced; they are read after the check because m_group may be null before it.
    if (checked(mode >= 0 && mode < kNumberingModes, tr("numbering mode"),
                tr("%1 is not a mode from 0 to %2.").arg(mode).arg(kNumberingModes - 1)))
        m_objects.run(
            m_group->createOrderNodesCommand(&m_objects, m_group->getLayout(), m_group->getRaster(), mode),
            QString());
}

bool ScriptGroup::isSorted() const { return usable() && m_group->isSorted(); }
bool ScriptGroup::ctrlMode() const { return usable() && m_group->ctrlMode(); }
void ScriptGroup::setReuseExistingOrder(bool reuse)
{
    if (usable())
        m_objects.run(m_group->createSetReuseExistingOrderCommand(&m_objects, reuse), QString());
}

int ScriptGroup::orderNumberOfActiveNodes() const { return usable() ? m_group->orderNumberOfActiveNodes() : 0; }
int ScriptGroup::numberOfPossibleNodes() const { return usable() ? m_group->numberOfPossibleNodes() : 0; }
int ScriptGroup::numberOfNodes() const { return usable() ? m_group->numberOfNodes() : 0; }

void ScriptGroup::changeNodeOrder(QObject* entry)
{
    OrderedNode* e = ScriptObjects::orderedNodeOf(entry);
    // Renumbering by hand runs the map's own numbering command.
    if (checked(e != nullptr, tr("node order entry"), tr("that is no entry of a node order.")))
        m_group->changeNodeOrder(e);
}

QVariantList ScriptGroup::orderedNodesAtPoint(qreal x, qreal y) const
{
    return m_objects.toScript(usable() ? m_group->orderedNodesAtPoint(x, y) : QList<OrderedNode*>());
}

bool ScriptGroup::setNodeOrderAtExactPoint(qreal x, qreal y, bool reusePreviousOrder,
                                           bool preventMultipleReorderingOfSameNode)
{
    // False can mean that the group is missing or that the group itself returned false for the
    // point; only the first is reported here.
    return usable()
        && m_group->setNodeOrderAtExactPoint(x, y, reusePreviousOrder, preventMultipleReorderingOfSameNode);
}
