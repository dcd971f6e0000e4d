#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class Group;
class MacroCommand;
class MapWidget;
class QDomElement;
class QMouseEvent;

// The map layer of the groups: which groups are selected, which one is
// current, and the drag that moves the selected groups as one undo step.
class GroupLayer : public QObject
{
    Q_OBJECT
public:
    GroupLayer(QObject* parent, MapWidget& map);

    // Selects (and gives a drag tracker to) or deselects one group; records nothing.
    void setGroupSelected(Group* group, bool selected);
    bool clearGroupSelection();
    Group* setCurrentGroup(const QString& uid);
    // The entry for user actions and commands: without Shift or Control held
    // (or while forced) the selection is cleared first.
    Group* prepare_SetCurrentGroup(const QString& uid);
    void forceClearSelection(bool force) { m_forceClearSelection = force; }
    Group* currentGroup() const;
    QString currentGroupUid() const;
    QList<Group*> selectedGroups() const { return m_activeGroups.values(); }

    void addGroup(Group* group);
    void removeGroup(Group* group);
    void clear();

    // A new group whose outline joins the groups' outlines; the groups leave
    // the model (kept as its combined groups) and the new one becomes current.
    Group* combineGroups(const QList<Group*>& groups);
    // Takes a combined group out and brings its groups back, selected.
    QList<Group*> uncombineGroups(Group* combined);

    // New groups (not yet in the model) from the "Group" elements from first
    // on: fresh uids and path uids, moved one grid step per earlier paste of
    // the same copy, and named apart from the live groups and each other.
    QList<Group*> pasteGroups(const QDomElement& first);
    // Pastes of the present copy so far; the clipboard selection counts them.
    int pasteCount() const { return m_pasteCount; }
    void setPasteCount(int count) { m_pasteCount = count; }

    // Moving the selected groups with the mouse; one undo step per drag.
    void on_sm_startDrag(QMouseEvent* e);
    void on_sm_drag(QMouseEvent* e);
    void on_sm_stopDrag(QMouseEvent* e);

public slots:
    void addToDragMacro(MacroCommand* macro);

signals:
    void needsUpdate();
    void groupActivated(QString uid);
    void startEditPoints();
    void stopEditPoints();
    void startPenMode();
    void stopPenMode();
    void startChangeNodeOrder();
    void stopChangeNodeOrder();
    void startExcludeNodes();
    void stopExcludeNodes();

private:
    void connectModeSignals(Group* group);
    void disconnectModeSignals(Group* group);
    QList<Group*> selectedInListOrder() const;

    MapWidget& m_map;
    QPointer<Group> m_currentGroup;
    QHash<QString, Group*> m_activeGroups;
    bool m_forceClearSelection = false;
    bool m_changeNodeOrderMode = false;
    bool m_excludeNodesMode = false;
    MacroCommand* m_dragMacro = nullptr;
    int m_pasteCount = 0;
};
