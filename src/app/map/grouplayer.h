#pragma once

#include "igrouplayer.h"
#include "layer.h"
#include "project/xmltree.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>

class Command;
class DomElementSink;
class Group;
class GroupLayerSM;
class GroupSelection;
class MacroCommand;
class Marquee;
class MenuItem;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

// The map page of the node groups (layer 4): which groups are selected and
// which one is current, the selection's clipboard and property rows, the
// mouse and key input through its state machine (clicks, Option-clicks,
// drags, marquees and the node tools), paste and duplicate, the context menu
// and the group commands behind it. The groups themselves belong to the
// group list model.
class GroupLayer : public Layer, public IGroupLayer
{
    Q_OBJECT
public:
    GroupLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale);
    ~GroupLayer() override;

    // --- document
    void clear() override;
    QDomElement createElement(QDomDocument& doc, bool& ok);
    // The same element, handed to the sink a group at a time.
    void writeElement(DomElementSink& sink, bool& ok);
    // parent is the map's element.
    bool loadElement(const XmlElement& parent, QString& error);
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
    // In the order they were selected.
    virtual QList<Group*> selectedGroups() const;
    GroupSelection* selection() const { return m_selection; }

    // Selected and put in the group list, at the end or at row (an undo
    // brings a group back at its place).
    void addGroup(Group* group, int row = -1);
    // Deselected and taken out of the group list; returns the row it had
    // there, -1 when it was not in it.
    int removeGroup(Group* group);

    // A new group whose outline joins the groups' outlines; the groups leave
    // the model (kept as its combined groups) and the new one becomes current.
    virtual Group* combineGroups(const QList<Group*>& groups);
    // Takes a combined group out and brings its groups back, selected.
    virtual QList<Group*> uncombineGroups(Group* combined);

    // New groups (not yet in the model) from the "Group" elements from first
    // on: fresh uids and path uids, moved one grid step per earlier paste of
    // the same copy, and named apart from the live groups and each other. An
    // element that does not read is skipped.
    QList<Group*> pasteGroups(const XmlElement& first);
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
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void handleKeyPress(QKeyEvent* event) override;
    void handleKeyRelease(QKeyEvent* event) override;
    void handleMousePress(QMouseEvent* event) override;
    void handleMouseMove(QMouseEvent* event) override;
    void handleMouseRelease(QMouseEvent* event) override;
    void handleFocusIn(QFocusEvent* event) override;
    void handleFocusOut(QFocusEvent* event) override;
    // The sixteen entries of the context menu, in order.
    QList<QAction*> contextMenuActions() const;
    GroupLayerSM* stateMachine() const { return m_sm; }

    // --- IGroupLayer
    bool acceptDragNDropMimeType(const QMimeData& data) override;
    Group* overGroup(QMouseEvent* e) override;
    bool overActiveGroup(QMouseEvent* e) override;
    bool overActiveGroupResizeHandle(QMouseEvent* e) override;
    Group* activeGroup() override;
    bool overPoint(QMouseEvent* e) override;
    bool editOrExcludeState() override;

    // --- group commands
    // 1 to delete, 2 to keep the group, 0 for cancel, Escape or closing.
    int warnBeforeDeleting(const QString& name, bool usedByActiveShow, int showCount);
    // The first selected combined group in list order; null when none.
    Group* firstSelectedCombinedGroup() const;
    // Adds to the macro the deselection of the active show's selected
    // effects that lie on the groups.
    void deselectEffectsOnGroups(const QList<Group*>& groups, MacroCommand* macro);
    // Unexecuted: flags deleted every effect of every show on the groups.
    MacroCommand* deleteSelectedGroupsEffectsCommand(const QList<Group*>& groups);

public slots:
    void addToDragMacro(MacroCommand* macro);
    void handleGroupAdded(const QString& uid);
    void handleActiveLayerChanged();
    void on_duplicateAction_triggered();
    // The map tool bar's node tools.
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

    // Reactions to the state machine, connected by name.
    void on_sm_paintActive(QPainter& painter);
    void on_sm_paintInactive(QPainter& painter);
    void on_sm_paintDragNDrop(QPainter& painter);
    void on_sm_mousePress(QMouseEvent* e);
    void on_sm_mouseMove(QMouseEvent* e);
    void on_sm_mouseRelease(QMouseEvent* e);
    void on_sm_keyPress(QKeyEvent* e);
    void on_sm_keyRelease(QKeyEvent* e);
    void on_sm_checkButtonsToggled();
    void on_sm_groupActivated(Group* g);
    void on_sm_selectNextGroupUnderMouse(QMouseEvent* e);
    // Moving the selected groups with the mouse; one undo step per drag.
    void on_sm_startDrag(QMouseEvent* e);
    void on_sm_drag(QMouseEvent* e);
    void on_sm_stopDrag(QMouseEvent* e);
    void on_sm_startMarquee(QMouseEvent* e);
    void on_sm_marquee(QMouseEvent* e);
    void on_sm_stopMarquee(QMouseEvent* e);
    void on_sm_startEditPoints();
    void on_sm_stopEditPoints();
    void on_sm_startPenMode();
    void on_sm_stopPenMode();
    void on_sm_startChangeNodeOrder();
    void on_sm_stopChangeNodeOrder();
    void on_sm_startExcludeNodes();
    void on_sm_stopExcludeNodes();
    void on_sm_gotFocus(QFocusEvent* e);
    void on_sm_activateLayer();
    void on_sm_deactivateLayer();
    void on_sm_dragEnterEvent(QDragEnterEvent* e);
    void on_sm_dragMoveEvent(QDragMoveEvent* e);
    void on_sm_dragLeaveEvent(QDragLeaveEvent* e);
    void on_sm_dropEvent(QDropEvent* e);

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
    void sendToMachine(int kind, QEvent* payload = nullptr, QPainter* painter = nullptr);
    // The hit groups under the event's position, in list order (bottom first).
    QList<Group*> groupsUnder(QMouseEvent* e) const;
    QStringList selectedUids() const;
    // Executes a macro that holds something; an empty or failed one leaves no step.
    static void executeOrDiscard(MacroCommand* macro);
    QList<Group*> selectedInListOrder() const;
    void showSelectionInPropertyTable();
    QAction* ownAction(const QString& objectName, const QString& text, const QString& icon = QString());

    QPointer<Group> m_currentGroup;
    GroupSelection* m_selection;
    Marquee* m_marquee;
    QHash<QString, Group*> m_activeGroups;
    QList<MenuItem*> m_menuItems;
    GroupLayerSM* m_sm = nullptr;
    // The last node tool change: -1 at start, 13 or 14 while the
    // change-node-order or exclude-nodes tool is on, 17 after either went off.
    int m_toolMode = -1;
    bool m_forceClearSelection = false;
    bool m_changeNodeOrderMode = false;
    bool m_excludeNodesMode = false;
    MacroCommand* m_dragMacro = nullptr;
    // The picks a marquee without Shift or Command replaced, in selection
    // order, and the groups it selected: its one undo step goes between them.
    QList<QPointer<Group>> m_replacedPicks;
    QList<Group*> m_marqueeGroups;
};
