#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Effect;
#include "groups/group.h"
class ShowGroupList;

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

    bool presentInShow() const { return m_present && !m_deleted; }
    void setPresent(bool present) { m_present = present; }

    QList<Effect*> listEffects() const { return m_effects; }
    void addEffect(Effect* effect);
    void removeEffect(Effect* effect);
    void moveEffect(Effect* effect, int row);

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
};
