#include "shows/showgrouplist.h"

#include "shows/showgroup.h"

#include <QDebug>

ShowGroupList::ShowGroupList(QObject* parent) : QObject(parent) {}

ShowGroup* ShowGroupList::showGroupAtRow(int n) const
{
    return n >= 0 && n < m_rows.size() ? m_rows.at(n) : nullptr;
}

ShowGroup* ShowGroupList::showGroupByUid(const QString& rowUid) const
{
    for (ShowGroup* row : m_allRows) {
        if (row->uid() == rowUid)
            return row;
    }
    return nullptr;
}

int ShowGroupList::rowForShowGroup(ShowGroup* row) const
{
    if (!row)
        return 0;
    const int n = m_rows.indexOf(row);
    if (n >= 0)
        return n;
    qDebug() << "ShowGroupList::rowForShowGroup: didn't find row for" << row->uid();
    return m_rows.size();
}

ShowGroup* ShowGroupList::appendRow(Group* group)
{
    auto* row = new ShowGroup(group, this);
    connect(row, &ShowGroup::needsRepaint, this, &ShowGroupList::needsRepaint);
    m_allRows.append(row);
    rebuildPresentGroupsList();
    emit showResized();
    return row;
}

void ShowGroupList::addEffect(Effect* effect, int n)
{
    if (ShowGroup* row = showGroupAtRow(n))
        row->addEffect(effect);
}

QList<Effect*> ShowGroupList::listEffects() const
{
    QList<Effect*> effects;
    for (ShowGroup* row : m_rows)
        effects += row->listEffects();
    return effects;
}

void ShowGroupList::rebuildPresentGroupsList()
{
    m_rows.clear();
    for (ShowGroup* row : m_allRows) {
        if (row->presentInShow())
            m_rows.append(row);
    }
}
