#include "shows/showgroup.h"

#include "effects/effect.h"
#include "groups/group.h"
#include "shows/showgrouplist.h"
#include "undo/uidgenerator.h"

#include <QDebug>

ShowGroup::ShowGroup(Group* group, ShowGroupList* list)
    : QObject(list), m_uid(UidGenerator::Instance()->createUid()), m_list(list)
{
    Q_ASSERT_X(list, "ShowGroup", "list");
    setGroup(group);
}

QString ShowGroup::groupUid() const
{
    return m_group ? m_group->uid() : m_uid;
}

QString ShowGroup::name() const
{
    return m_group ? m_group->name() : tr("");
}

void ShowGroup::setGroup(Group* group)
{
    if (m_group)
        disconnect(m_group, &Group::nameChanged, this, &ShowGroup::handleNameChanged);
    m_group = group;
    if (m_group)
        connect(m_group, &Group::nameChanged, this, &ShowGroup::handleNameChanged);
}

int ShowGroup::row() const
{
    return m_list ? m_list->rowForShowGroup(const_cast<ShowGroup*>(this)) : 0;
}

void ShowGroup::addEffect(Effect* effect)
{
    if (!effect)
        return;
    m_effects.append(effect);
    effect->setShowGroup(this);
}

void ShowGroup::removeEffect(Effect* effect)
{
    if (!effect)
        return;
    for (int i = 0; i < m_effects.size(); ++i) {
        if (m_effects.at(i)->uid() == effect->uid()) {
            m_effects.removeAt(i);
            return;
        }
    }
}

void ShowGroup::moveEffect(Effect* effect, int row)
{
    if (!effect || row == this->row())
        return;
    int index = -1;
    for (int i = 0; i < m_effects.size(); ++i) {
        if (m_effects.at(i)->uid() == effect->uid()) {
            index = i;
            break;
        }
    }
    if (index < 0 || row < 0 || row >= m_list->rows()) {
        qDebug() << "ShowGroup::moveEffect - didn't find effect in our list";
        return;
    }
    m_effects.removeAt(index);
    m_list->addEffect(effect, row);
}

void ShowGroup::handleNameChanged(const QString&, const QString&)
{
    emit needsRepaint();
}
