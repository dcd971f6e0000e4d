#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>

class Effect;
class Group;
class ShowGroup;
class XmlElement;

// The rows of one show in row order, kept in step with the map's groups.
// Rows a command took out, or whose group is deleted, stay in the list of all
// rows (for undo) but are not numbered, rendered or written.
class ShowGroupList : public QObject
{
    Q_OBJECT
public:
    explicit ShowGroupList(QObject* parent);

    // A new show's rows: one per map group, newest first, then five without group.
    void setDefaultValues();

    int rows() const { return m_rows.size(); }
    ShowGroup* showGroupAtRow(int n) const;
    QList<ShowGroup*> showGroups() const { return m_rows; }
    QList<ShowGroup*> allGroupList() const { return m_rows; }
    ShowGroup* showGroupByUid(const QString& rowUid) const;
    int rowForShowGroup(ShowGroup* row) const;
    int rowForShowGroup(const QString& rowUid) const;

    // Appends a new row for the group (null: a row without group) and returns it.
    ShowGroup* appendRow(Group* group);

    void addEffect(Effect* effect, int n);
    // The effects of the present rows, row after row, deleted ones included.
    QList<Effect*> listEffects() const;
    int effectCountForGroup(const QString& groupUid) const;

    void setShowGroupPresent(const QString& rowUid, bool present);
    ShowGroup* prependRow(const QString& groupUid);
    ShowGroup* addRowForGroup(const QString& groupUid, int n);
    void moveGroupToRow(const QString& rowUid, int n);
    void rebuildPresentGroupsList();
    // Copies the row layout of the show the user chose as template.
    void setInitialRowTimelineConfig();

    QDomElement createElement(QDomDocument& doc, bool& ok, const QString& projectPath);
    bool loadElement(const XmlElement& element, QString& error);

    // The live map group with that uid, or null.
    static Group* liveGroup(const QString& uid);

signals:
    void needsRepaint();
    void showResized();

public slots:
    void handleGroupAdded(const QString& uid);
    void handleGroupRemoved(const QString& uid);
    void handleGroupExpunged(const QString& uid);
    void on_groupListModel_cleared();

private:
    ShowGroup* newConnectedRow(Group* group);

    QList<ShowGroup*> m_allRows;
    QList<ShowGroup*> m_rows;
};
