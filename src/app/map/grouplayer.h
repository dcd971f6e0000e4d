#pragma once

#include "layer.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>

class Command;
class Group;
class GroupSelection;
class MacroCommand;
class Marquee;
class MenuItem;
class QMouseEvent;

// The map page of the node groups (layer 4): which groups are selected and
// which one is current, the selection's clipboard and property rows, the
// group drags as one undo step, paste and duplicate, and the context menu.
// The groups themselves belong to the group list model.
class GroupLayer : public Layer
{
    Q_OBJECT
public:
    GroupLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale);
    ~GroupLayer() override;

    // --- document
    void clear() override;
    QDomElement createElement(QDomDocument& doc, bool& ok);
    // parent is the map's element.
    bool loadElement(QDomElement& parent, QString& error);
    // The groups' extent in map units; an empty rectangle at (0, 0) without groups.
    QRectF boundaryRect() const;
    // The live groups in drawing order (the last is on top).
    QList<Group*> groups() const;

    // --- selection and current group
    // Selects (and gives a drag tracker to) or deselects one group; records nothing.
    void setGroupSelected(Group* group, bool selected);
    bool clearGroupSelection();
    Group* setCurrentGroup(const QString& uid);
    // The entry for user actions and commands: without Shift or Control held
    // (or while forced) the selection is cleared first.
    Group* prepare_SetCurrentGroup(const QString& uid);
    void forceClearSelection(bool force) { m_forceClearSelection = force; }
    // Makes the group current unless it already is (a timeline row was clicked).
    void ensureGroupIsShown(const QString& uid);
    Group* currentGroup() const;
    QString currentGroupUid() const;
    virtual QList<Group*> selectedGroups() const { return m_activeGroups.values(); }
    GroupSelection* selection() const { return m_selection; }

    void addGroup(Group* group);
    void removeGroup(Group* group);

    // A new group whose outline joins the groups' outlines; the groups leave
    // the model (kept as its combined groups) and the new one becomes current.
    virtual Group* combineGroups(const QList<Group*>& groups);
    // Takes a combined group out and brings its groups back, selected.
    virtual QList<Group*> uncombineGroups(Group* combined);

    // New groups (not yet in the model) from the "Group" elements from first
    // on: fresh uids and path uids, moved one grid step per earlier paste of
    // the same copy, and named apart from the live groups and each other. An
    // element that does not read is skipped.
    QList<Group*> pasteGroups(const QDomElement& first);
    // Unexecuted: a new group of the item type centred on (x, y).
    Command* createAddGroupCommand(QObject* parent, int type, double x, double y);
    // Unexecuted: makes the group current as one undo step.
    Command* createShowGroupCommand(QObject* parent, const QString& uid);
    virtual void handleSelectAllGroups();

    // --- map page
    void paintLayer(QPainter& painter) override;
    void setActive(bool active) override;
    void invalidateLayer() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The sixteen entries of the context menu, in order.
    QList<QAction*> contextMenuActions() const;

    // Moving the selected groups with the mouse; one undo step per drag.
    void on_sm_startDrag(QMouseEvent* e);
    void on_sm_drag(QMouseEvent* e);
    void on_sm_stopDrag(QMouseEvent* e);

public slots:
    void addToDragMacro(MacroCommand* macro);
    void handleGroupAdded(const QString& uid);
    void handleActiveLayerChanged();
    void on_duplicateAction_triggered();
    // Tools and menu entries whose work comes with the group editing tools.
    void handleEditPointsToggled(bool on);
    void handlePenModeToggled(bool on);
    void handleChangeNodeOrderToggled(bool on);
    void handleExcludeNodesToggled(bool on);
    void handleDeleteSelectedGroups();
    void on_addToTimelineAction_triggered();
    void on_includeAllLightsAction_triggered();
    void on_renameGroupAction_triggered();
    void on_combineGroupAction_triggered();
    void on_removeGapsGroupAction_triggered();

signals:
    void dataChanged();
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
    void clickPointerButton(bool checked);

private slots:
    void forgetSelection();

private:
    void connectModeSignals(Group* group);
    void disconnectModeSignals(Group* group);
    QList<Group*> selectedInListOrder() const;
    void showSelectionInPropertyTable();
    QAction* ownAction(const QString& objectName, const QString& text, const QString& icon = QString());

    QPointer<Group> m_currentGroup;
    GroupSelection* m_selection;
    Marquee* m_marquee;
    QHash<QString, Group*> m_activeGroups;
    QList<MenuItem*> m_menuItems;
    bool m_active = false;
    bool m_forceClearSelection = false;
    bool m_changeNodeOrderMode = false;
    bool m_excludeNodesMode = false;
    MacroCommand* m_dragMacro = nullptr;
};
