#pragma once

#include <QList>
#include <QObject>
#include <QString>

class Effect;
class Group;
class ShowGroup;

// The rows of one show in row order. Rows a command took out stay in the list
// of all rows (for undo) but are not numbered.
class ShowGroupList : public QObject
{
    Q_OBJECT
public:
    explicit ShowGroupList(QObject* parent);

    int rows() const { return m_rows.size(); }
    ShowGroup* showGroupAtRow(int n) const;
    QList<ShowGroup*> showGroups() const { return m_rows; }
    ShowGroup* showGroupByUid(const QString& rowUid) const;
    int rowForShowGroup(ShowGroup* row) const;

    // Appends a new row for the group (null: a row without group) and returns it.
    ShowGroup* appendRow(Group* group);

    void addEffect(Effect* effect, int n);
    // The effects of the present rows, row after row, deleted ones included.
    QList<Effect*> listEffects() const;

    void rebuildPresentGroupsList();

signals:
    void needsRepaint();
    void showResized();

private:
    QList<ShowGroup*> m_allRows;
    QList<ShowGroup*> m_rows;
};
