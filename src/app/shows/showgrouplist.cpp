/*
 * Keeps the rows of a show's timeline in step with the group model and gives them their numbers.
 * m_allRows holds the rows in order, hidden and deleted ones included; m_rows is the part that is
 * present, and an index into it is the row number used elsewhere. Changes are made to m_allRows,
 * after which rebuildPresentGroupsList derives m_rows again. Removing a group only flags its rows,
 * so adding it back restores them with their effects; expunging deletes them.
 */
#include "shows/showgrouplist.h"

#include "project/xmltree.h"

#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showmodel.h"

#include <QDebug>

#include "groups/group.h"
#include "groups/grouplistmodel.h"

ShowGroupList::ShowGroupList(QObject* parent) : QObject(parent)
{
    GroupListModel* groups = GroupListModel::Instance();
    connect(groups, &GroupListModel::groupAdded, this, &ShowGroupList::handleGroupAdded);
    connect(groups, &GroupListModel::groupRemoved, this, &ShowGroupList::handleGroupRemoved);
    connect(groups, &GroupListModel::groupExpunged, this, &ShowGroupList::handleGroupExpunged);
    connect(groups, &GroupListModel::cleared, this, &ShowGroupList::on_groupListModel_cleared);
}

Group* ShowGroupList::liveGroup(const QString& uid)
{
    return GroupListModel::Instance()->getGroup(uid);
}

// Rows are prepended, so the blank rows added first end up at the bottom and the last group on
// top. A row without a group answers with its own uid, so the empty uid finds no match and each of
// the five calls adds a row.
void ShowGroupList::setDefaultValues()
{
    for (int i = 0; i < 5; ++i)
        handleGroupAdded(QString());
    for (Group* group : GroupListModel::Instance()->groupList())
        handleGroupAdded(group->uid());
}

ShowGroup* ShowGroupList::showGroupAtRow(int n) const
{
    return n >= 0 && n < m_rows.size() ? m_rows.at(n) : nullptr;
}

// Searches hidden and deleted rows too; setShowGroupPresent needs that to bring a hidden row back.
ShowGroup* ShowGroupList::showGroupByUid(const QString& rowUid) const
{
    for (ShowGroup* row : m_allRows) {
        if (row->uid() == rowUid)
            return row;
    }
    return nullptr;
}

// A null row gives 0, and a row that is not present gives the number of present rows, one past the
// last valid index.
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

// Unlike the overload taking a row, an unknown uid gives -1.
int ShowGroupList::rowForShowGroup(const QString& rowUid) const
{
    ShowGroup* row = showGroupByUid(rowUid);
    return row ? rowForShowGroup(row) : -1;
}

ShowGroup* ShowGroupList::newConnectedRow(Group* group)
{
    auto* row = new ShowGroup(group, this);
    connect(row, &ShowGroup::needsRepaint, this, &ShowGroupList::needsRepaint);
    return row;
}

ShowGroup* ShowGroupList::appendRow(Group* group)
{
    ShowGroup* row = newConnectedRow(group);
    m_allRows.append(row);
    rebuildPresentGroupsList();
    emit showResized();
    return row;
}

// Without a row n nothing happens and nothing is reported, so callers check the range first, as
// ShowGroup::moveEffect does.
void ShowGroupList::addEffect(Effect* effect, int n)
{
    if (ShowGroup* row = showGroupAtRow(n))
        row->addEffect(effect);
}

// Covers present rows only, but includes their effects marked as deleted.
QList<Effect*> ShowGroupList::listEffects() const
{
    QList<Effect*> effects;
    for (ShowGroup* row : m_rows)
        effects += row->listEffects();
    return effects;
}

// Hidden rows count as well, and a group can have several rows, so the search does not stop at the
// first match.
int ShowGroupList::effectCountForGroup(const QString& groupUid) const
{
    int count = 0;
    for (ShowGroup* row : m_allRows) {
        if (!row->deleted() && row->group() && row->group()->uid() == groupUid)
            count += row->effectCount();
    }
    return count;
}

void ShowGroupList::setShowGroupPresent(const QString& rowUid, bool present)
{
    ShowGroup* row = showGroupByUid(rowUid);
    if (!row)
        return;
    row->setPresentInShow(present);
    rebuildPresentGroupsList();
    emit needsRepaint();
}

ShowGroup* ShowGroupList::prependRow(const QString& groupUid)
{
    Group* group = liveGroup(groupUid);
    if (!group)
        return nullptr;
    auto* row = new ShowGroup(group, this);
    m_allRows.prepend(row);
    rebuildPresentGroupsList();
    emit needsRepaint();
    return row;
}

ShowGroup* ShowGroupList::addRowForGroup(const QString& groupUid, int n)
{
    ShowGroup* target = showGroupAtRow(n);
    Group* group = liveGroup(groupUid);
    if (!target || !group)
        return nullptr;
    auto* row = new ShowGroup(group, this);
    // The number n counts present rows only, so the place is found through the target row. With A,
    // a hidden H and B, n = 1 means B, at index 2 of m_allRows, and the new row goes in at 3.
    m_allRows.insert(m_allRows.indexOf(target) + 1, row);
    rebuildPresentGroupsList();
    emit needsRepaint();
    return row;
}

void ShowGroupList::moveGroupToRow(const QString& rowUid, int n)
{
    ShowGroup* moved = showGroupByUid(rowUid);
    if (!moved)
        return;
    ShowGroup* target = showGroupAtRow(n);
    if (!target) {
        qDebug() << "ShowGroupList::moveGroupToRow: No group at target row:" << n;
        return;
    }
    if (target == moved)
        return;
    // Noted before the removal shifts the indexes. Moving A to row 2 in A B C D leaves B C D with
    // target C at 1; inserting at 2 gives B C A D. Moving D to row 1 inserts at B's own place and
    // gives A D B C.
    const bool wasBefore = m_allRows.indexOf(moved) < m_allRows.indexOf(target);
    m_allRows.removeOne(moved);
    const int at = m_allRows.indexOf(target);
    m_allRows.insert(wasBefore ? at + 1 : at, moved);
    rebuildPresentGroupsList();
    emit needsRepaint();
}

// Must follow any change to the order, presence or deletion of rows, or row numbers would point at
// the wrong rows.
void ShowGroupList::rebuildPresentGroupsList()
{
    m_rows.clear();
    for (ShowGroup* row : m_allRows) {
        if (row->presentInShow())
            m_rows.append(row);
    }
}

// Replaces the rows with copies of the chosen show's: same groups, order and flags, but new uids
// and no effects. Without a chosen show the present rows stay. The old rows are deleted, so this
// belongs before any effects are placed, as in ShowChooserWidget::addNewShow.
void ShowGroupList::setInitialRowTimelineConfig()
{
    const QString templateUid = ShowModel::Instance()->timelineRowConfigShowUid();
    Show* templ = templateUid.isEmpty() ? nullptr : ShowModel::Instance()->getShowByUid(templateUid);
    if (!templ)
        return;
    qDeleteAll(m_allRows);
    m_allRows.clear();
    for (ShowGroup* source : templ->showGroupList()->allGroupList()) {
        ShowGroup* row = newConnectedRow(source->group());
        row->setPresentInShow(source->presentInShow());
        row->setDeleted(source->deleted());
        m_allRows.append(row);
    }
    rebuildPresentGroupsList();
}

// Revives every row of a group that comes back; a new row is made only when the group has none.
void ShowGroupList::handleGroupAdded(const QString& uid)
{
    bool found = false;
    for (ShowGroup* row : m_allRows) {
        if (row->groupUid() == uid) {
            row->setDeleted(false);
            found = true;
        }
    }
    if (!found)
        m_allRows.prepend(newConnectedRow(liveGroup(uid)));
    rebuildPresentGroupsList();
    emit showResized();
}

void ShowGroupList::handleGroupRemoved(const QString& uid)
{
    for (ShowGroup* row : m_allRows) {
        if (row->groupUid() == uid)
            row->setDeleted(true);
    }
    rebuildPresentGroupsList();
    emit showResized();
}

// Expects handleGroupRemoved to have flagged the rows already. The group object must still exist
// at this point, since groupUid would otherwise return the row's own uid and match nothing.
void ShowGroupList::handleGroupExpunged(const QString& uid)
{
    // Runs backwards so that removing a row does not shift those still to be checked.
    for (int i = m_allRows.size() - 1; i >= 0; --i) {
        ShowGroup* row = m_allRows.at(i);
        if (row->groupUid() != uid)
            continue;
        Q_ASSERT_X(row->deleted(), "ShowGroupList::handleGroupExpunged", "showGroup->deleted()");
        m_allRows.removeAt(i);
        delete row;
    }
    rebuildPresentGroupsList();
    emit showResized();
}

void ShowGroupList::on_groupListModel_cleared()
{
    // The row objects stay children of the list; only the lists forget them.
    m_allRows.clear();
    m_rows.clear();
}

QDomElement ShowGroupList::createElement(QDomDocument& doc, bool& ok, const QString& projectPath)
{
    ok = true;
    QDomElement element = doc.createElement(QStringLiteral("ShowGroupList"));
    // Hidden and deleted rows are not saved, which keeps the written row numbers without holes.
    for (ShowGroup* row : m_rows) {
        bool rowOk = true;
        element.appendChild(row->createElement(doc, rowOk, projectPath));
        if (!rowOk) {
            ok = false;
            qDebug() << "Show Group failed to create xml element";
        }
    }
    return element;
}

// Each row enters at the front and is then moved to its saved number. On failure the rows read so
// far stay listed, the failing one included.
bool ShowGroupList::loadElement(const XmlElement& element, QString& error)
{
    if (element.tagName() != QLatin1String("ShowGroupList"))
        return false;
    for (XmlElement child = element.firstChildElement(QStringLiteral("ShowGroup")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("ShowGroup"))) {
        auto* row = new ShowGroup(nullptr, this);
        m_allRows.prepend(row);
        // Numbered while its effects are read, so they find their row.
        rebuildPresentGroupsList();
        if (!row->loadElement(child, error))
            return false;
        // Connected only after reading, so repaint requests made while the row loads are not
        // passed on.
        connect(row, &ShowGroup::needsRepaint, this, &ShowGroupList::needsRepaint);
        rebuildPresentGroupsList();
        // With A and B saved as rows 0 and 1, B is put before A and then moved to 1, giving A B. A
        // number beyond the present rows leaves the row at the front.
        moveGroupToRow(row->uid(), child.attribute(QStringLiteral("rowNumber"), QStringLiteral("0")).toInt());
    }
    rebuildPresentGroupsList();
    emit showResized();
    return true;
}
