/*
 * Holds the effects of one timeline row and does the frame arithmetic on them: neighbours,
 * pushing, gaps, and saving and loading as XML. The effect list is in no time order, so pushing
 * and gap handling go through sortedPresentEffects, and deleted effects stay listed but are
 * skipped in these calculations. End frames are inclusive, hence the +1 and -1 terms. The row
 * number is not stored here; it comes from the owning ShowGroupList, whose list of present rows
 * must be rebuilt after presence or deletion changes.
 */
#include "shows/showgroup.h"

#include "project/xmltree.h"

#include "effects/effect.h"
#include "groups/group.h"
#include "shell/prompts.h"
#include "shows/show.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"
#include "undo/macrocommand.h"
#include "undo/seteffectlocationcommand.h"
#include "undo/uidgenerator.h"
#include "zqcommon/domtext.h"

#include <QApplication>
#include <QDebug>

namespace {
// What rightNeighbor reports when nothing starts later on the row.
const qint64 kNoNeighbourGap = 2592000;
}

// The list becomes the QObject parent and so deletes the row along with itself. The fresh uid
// serves new rows; loadElement replaces it with the saved one.
ShowGroup::ShowGroup(Group* group, ShowGroupList* list)
    : QObject(list), m_uid(UidGenerator::Instance()->createUid()), m_list(list)
{
    Q_ASSERT_X(list, "ShowGroup", "list");
    setGroup(group);
}

// The group is held by a QPointer, so once the group object is destroyed the row falls back to its
// own uid here.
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
    // The old group is disconnected first; otherwise renaming a group the row has left would still
    // repaint it.
    if (m_group)
        disconnect(m_group, &Group::nameChanged, this, &ShowGroup::handleNameChanged);
    m_group = group;
    if (m_group)
        connect(m_group, &Group::nameChanged, this, &ShowGroup::handleNameChanged);
}

// A hidden or deleted row has no number of its own: the list then answers with the count of
// present rows, one past the last.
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

// Matches by uid and drops the first hit; the effect object lives on.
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

// Asking for the row's own number succeeds at once, without looking whether the effect is listed.
bool ShowGroup::moveEffect(Effect* effect, int row)
{
    if (!effect || row == this->row())
        return true;
    int index = -1;
    for (int i = 0; i < m_effects.size(); ++i) {
        if (m_effects.at(i)->uid() == effect->uid()) {
            index = i;
            break;
        }
    }
    // Checked before the removal, because ShowGroupList::addEffect silently ignores a row that
    // does not exist and the effect would end up on none.
    if (index < 0 || row < 0 || row >= m_list->rows()) {
        qDebug() << "ShowGroup::moveEffect - didn't find effect in our list";
        return false;
    }
    m_effects.removeAt(index);
    m_list->addEffect(effect, row);
    return true;
}

// Only effects starting strictly later count, so one with the same start frame is no neighbour.
Effect* ShowGroup::rightNeighbor(const Effect* effect, qint64& gap) const
{
    gap = kNoNeighbourGap;
    const qint64 start = effect->startFrame();
    Effect* best = nullptr;
    for (Effect* other : m_effects) {
        if (other == effect || other->deleted() || other->startFrame() <= start)
            continue;
        if (!best || other->startFrame() < best->startFrame())
            best = other;
    }
    // With this effect ending at 99 and the next starting at 150, the gap is 50. Touching effects
    // give 0, overlapping ones a negative gap.
    if (best)
        gap = best->startFrame() - effect->endFrame() - 1;
    return best;
}

Effect* ShowGroup::leftNeighbor(const Effect* effect, qint64& gap) const
{
    gap = kNoNeighbourGap;
    const qint64 start = effect->startFrame();
    Effect* best = nullptr;
    for (Effect* other : m_effects) {
        if (other == effect || other->deleted() || other->startFrame() >= start)
            continue;
        // The latest end wins, not the latest start: a long earlier effect can reach closer than
        // one that starts after it.
        if (!best || other->endFrame() > best->endFrame())
            best = other;
    }
    // Without a left neighbour the free space runs back to frame 0, which is exactly start frames.
    gap = best ? start - best->endFrame() - 1 : start;
    return best;
}

void ShowGroup::setPushingAfter(const Effect* effect, bool on)
{
    if (!effect)
        return;
    for (Effect* other : m_effects) {
        if (!other->deleted() && other->startFrame() > effect->startFrame())
            other->setPushing(on);
    }
}

// Works from the effect to the right, giving each follower the delta that clears its predecessor,
// and stops at the first real gap.
void ShowGroup::pushAfter(const Effect* effect)
{
    if (!effect)
        return;
    // One less than the start, because the filter is strict: this way the effect itself heads the
    // chain.
    const QList<Effect*> chain = sortedPresentEffects(effect->startFrame() - 1);
    for (int i = 1; i < chain.size(); ++i) {
        Effect* a = chain.at(i - 1);
        Effect* b = chain.at(i);
        b->setDraggingDelta(0, 0);
        // If a ends at 119 and b starts at 100, the overlap is 20, which moves b to 120. Effects
        // that just touch give 0 and the walk goes on.
        const qint64 overlap = a->endFrame() - b->startFrame() + 1;
        if (overlap < 0)
            return;
        b->setDraggingDelta(overlap, 0);
    }
}

// Takes effects starting strictly after the given frame, so -1 includes one at frame 0.
QList<Effect*> ShowGroup::sortedPresentEffects(qint64 after) const
{
    QList<Effect*> sorted;
    for (Effect* effect : m_effects) {
        if (effect->deleted() || effect->startFrame() <= after)
            continue;
        // Stable insertion: equal starts keep the list order.
        int at = sorted.size();
        while (at > 0 && sorted.at(at - 1)->startFrame() > effect->startFrame())
            --at;
        sorted.insert(at, effect);
    }
    return sorted;
}

int ShowGroup::effectCount() const
{
    int count = 0;
    for (Effect* effect : m_effects)
        count += effect->deleted() ? 0 : 1;
    return count;
}

// Compares each start with the summed durations before it. Durations 100 and 50 starting at 0 and
// 120 differ at the second effect, as 100 was expected; an overlap also counts as a difference.
bool ShowGroup::hasGaps() const
{
    qint64 expected = 0;
    for (Effect* effect : sortedPresentEffects(-1)) {
        if (effect->startFrame() != expected)
            return true;
        expected += effect->duration();
    }
    return false;
}

// Packs the row from frame 0 as one undoable step. Targets are summed from durations alone, so
// they do not depend on moves already made.
void ShowGroup::removeGaps()
{
    auto* macro = new MacroCommand(this, true);
    macro->setDescription(tr("Remove Gaps in Timeline Row"));
    qint64 expected = 0;
    for (Effect* effect : sortedPresentEffects(-1)) {
        if (effect->startFrame() != expected)
            macro->addCommand(new SetEffectLocationCommand(effect, expected, effect->row(), this));
        expected += effect->duration();
    }
    // An empty macro changes nothing and the undo manager skips it.
    if (!macro->execute() || macro->commandCount() == 0)
        delete macro;
}

// Changes the flag only; the list's row numbers follow after rebuildPresentGroupsList, as
// ShowGroupList::setShowGroupPresent does it.
void ShowGroup::setPresentInShow(bool present)
{
    if (present == m_present)
        return;
    m_present = present;
    emit needsRepaint();
}

void ShowGroup::setDeleted(bool deleted)
{
    if (deleted == m_deleted)
        return;
    m_deleted = deleted;
    emit needsRepaint();
}

void ShowGroup::setDragging(bool dragging)
{
    m_dragging = dragging;
    emit needsRepaint();
}

// The order the file has always listed them in.
[[maybe_unused]] static const bool kShowGroupAttributesDeclared =
    ZqCommonUtils::DomText::declareAttributeOrder(QStringLiteral("ShowGroup"), {QStringLiteral("groupUid"), QStringLiteral("uid"), QStringLiteral("rowNumber")});

// A failing effect clears ok but the remaining effects are still written, so the caller must check
// ok before using the element.
QDomElement ShowGroup::createElement(QDomDocument& doc, bool& ok, const QString& projectPath)
{
    ok = true;
    QDomElement element = doc.createElement(QStringLiteral("ShowGroup"));
    element.setAttribute(QStringLiteral("groupUid"), groupUid());
    element.setAttribute(QStringLiteral("uid"), m_uid);
    element.setAttribute(QStringLiteral("rowNumber"), QString::number(row()));
    for (Effect* effect : m_effects) {
        if (effect->deleted())
            continue;
        bool effectOk = true;
        element.appendChild(effect->createElement(doc, effectOk, projectPath, false));
        if (!effectOk) {
            ok = false;
            qDebug() << "Failed to create effect xml element:" << effect->effectTypeName();
        }
    }
    return element;
}

// Groups and the show must already be known to their models, since both are looked up by uid. The
// error text may be set even on true, when the user chose to continue past a bad effect.
bool ShowGroup::loadElement(const XmlElement& element, QString& error)
{
    if (element.tagName() != QLatin1String("ShowGroup"))
        return false;
    m_uid = element.attribute(QStringLiteral("uid"));
    setGroup(ShowGroupList::liveGroup(element.attribute(QStringLiteral("groupUid"))));
    for (XmlElement child = element.firstChildElement(QStringLiteral("Effect")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("Effect"))) {
        const QString type = child.attribute(QStringLiteral("effectType"), QStringLiteral("no effect type"));
        const QString showUid = child.attribute(QStringLiteral("showUid"), QStringLiteral("no show uid"));
        Show* show = ShowModel::Instance()->getShowByUid(showUid);
        // An unknown show ends the load without asking, unlike an effect that fails to load.
        if (!show) {
            error = tr("Unknown show uid: %1").arg(showUid);
            return false;
        }
        Effect* effect = show->addSavedEffect(type, 0, 1, -1);
        bool loaded = false;
        if (!effect) {
            error = tr("Failed to create effect of type: %1.").arg(type);
        } else {
            loaded = effect->loadElement(child, error);
            if (loaded)
                addEffect(effect);
            else
                // The effect never reached a row: nothing else can find it.
                delete effect;
        }
        if (!loaded && !queryContinueLoadingShow(error))
            return false;
    }
    emit needsRepaint();
    return true;
}

bool ShowGroup::queryContinueLoadingShow(const QString& error)
{
    PromptRequest request;
    request.parent = QApplication::activeWindow();
    request.text = tr("Error loading show: %1").arg(error);
    request.informativeText = tr("Continue loading show?");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::Yes;
    return Prompts::instance()->messageBox(request).button == QMessageBox::Yes;
}

// The new name is not needed here, as name() reads it from the group.
void ShowGroup::handleNameChanged(const QString&, const QString&)
{
    emit needsRepaint();
}
