#include "groups/group.h"

#include "map/ipanandscale.h"
#include "undo/uidgenerator.h"

Group::Group(QObject* parent, IPanAndScale& map)
    : QObject(parent), m_map(map), m_uid(UidGenerator::Instance()->createUid()), m_name(tr("Group1"))
{
}

void Group::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged(m_uid, m_name);
}

double Group::xApparent() const
{
    return m_map.toApparentX(m_x);
}

double Group::yApparent() const
{
    return m_map.toApparentY(m_y);
}

double Group::widthApparent() const
{
    return m_map.scale(m_width);
}

double Group::heightApparent() const
{
    return m_map.scale(m_height);
}

QPainterPath Group::getPainterPath() const
{
    QPainterPath path;
    path.addRect(0.0, 0.0, widthApparent(), heightApparent());
    return path;
}

bool Group::rowColumnMode() const
{
    const int kind = m_mode % 6;
    return (kind == 4 || kind == 5) && !m_reuseExistingOrder;
}
