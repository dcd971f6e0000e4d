#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "groups/group.h"

class Effect;
class ShowGroupList;
class XmlElement;

// One row of a show's timeline: bound to a map group or to none, listing the
// effects placed on it. The show owns the effects; the row only lists them.
class ShowGroup : public QObject
{
    Q_OBJECT
public:
    ShowGroup(Group* group, ShowGroupList* list);

    QString uid() const { return m_uid; }
    // The group's uid, or the row's own uid when it has no group, so that a
    // row without a group never matches a group uid.
    QString groupUid() const;
    QString name() const;
    Group* group() const { return m_group; }
    void setGroup(Group* group);
    // The number the list gives this row; 0 without a list.
    int row() const;

    QList<Effect*> listEffects() const { return m_effects; }
    void addEffect(Effect* effect);
    void removeEffect(Effect* effect);
    // False, with a debug line, when the effect is not here or the row does not exist.
    bool moveEffect(Effect* effect, int row);

    // Neighbours of an effect on this row; gap is the free frames between.
    Effect* rightNeighbor(const Effect* effect, qint64& gap) const;
    Effect* leftNeighbor(const Effect* effect, qint64& gap) const;
    void setPushingAfter(const Effect* effect, bool on);
    void pushAfter(const Effect* effect);
    QList<Effect*> sortedPresentEffects(qint64 after) const;
    int effectCount() const;
    bool hasGaps() const;
    void removeGaps();

    void toggleSimulate() { m_simulate = !m_simulate; }
    bool canSimulate() const { return m_simulate; }
    bool presentInShow() const { return m_present && !m_deleted; }
    void setPresentInShow(bool present);
    // Kept for the callers that only flip the flag.
    void setPresent(bool present) { setPresentInShow(present); }
    bool deleted() const { return m_deleted; }
    void setDeleted(bool deleted);
    bool dragging() const { return m_dragging; }
    void setDragging(bool dragging);

    QDomElement createElement(QDomDocument& doc, bool& ok, const QString& projectPath);
    bool loadElement(const XmlElement& element, QString& error);
    static bool queryContinueLoadingShow(const QString& error);

signals:
    void needsRepaint();

public slots:
    void handleNameChanged(const QString& uid, const QString& name);

private:
    QString m_uid;
    ShowGroupList* m_list;
    QPointer<Group> m_group;
    QList<Effect*> m_effects;
    bool m_present = true;
    bool m_deleted = false;
    bool m_dragging = false;
    bool m_simulate = true;
};
