/*
 * Keeps the map's fixtures and carries out what is done to them there: selecting, dragging,
 * cloning, addressing, loading, saving and drawing. The input handlers pass their events through
 * runInput() to the state machine, whose signals come back to the on_sm_ slots by name. Those
 * slots change fixtures directly during a gesture and through commands at its end. A changed
 * active flag reaches the selection later, in a batch, so code that needs the selection at once
 * calls handleFixtureActivated_DPC() first. The lists of frames and nodes derived from the fixture
 * table are marked dirty when it changes and rebuilt on their next use.
 */
#include "fixturelayer.h"

#include "project/domtreebuilder.h"
#include "addresslayer.h"

#include "circularlist.h"
#include "clonefixturewidget.h"
#include "cloneselectedfixturesdialog.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/outputportnames.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "dragposwithsnap.h"
#include "fixturelayersm.h"
#include "mapwidget.h"
#include "marquee.h"
#include "menuitem.h"
#include "nodeaddresseditwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/node.h"
#include "project/nodeframe.h"
#include "project/nodeprofilefactory.h"
#include "project/svgloader.h"
#include "project/xmltree.h"
#include "selection/fixtureselection.h"
#include "selection/propertytable.h"
#include "selection/selectionmanager.h"
#include "shell/prompts.h"
#include "simulationpicture.h"
#include "undo/addfixturecommand.h"
#include "undo/deletefixturecommand.h"
#include "undo/fixturemacrocommand.h"
#include "undo/macrocommand.h"
#include "undo/movefixturescommand.h"
#include "undo/pastefixturescommand.h"
#include "undo/undomanager.h"
#include "zqcommon/keyboardstate.h"
#include "zqcommon/timer.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

const char* const kFixtureLayerElement = "FixtureLayer";
const int kActivationDelayMs = 200;
const int kDmxBufferSize = 512;
const char* const kFixtureTypeFormat = "data/x-fixture-type";

// Shift or Control (Command on the Mac) adds to the selection instead of replacing it.
bool extendsSelection()
{
    return ZqCommonUtils::KeyboardState::modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
}

// Executes a gesture's macro; an empty one leaves no undo step.
void runMacro(MacroCommand* macro)
{
    // A macro that executes is left alive; one that is empty or refused is deleted here. Either
    // way the caller gives the pointer up.
    if (macro->commandCount() == 0 || !macro->execute())
        delete macro;
}

// Whether a convex outline and an upright rectangle share some area: no edge
// direction of either separates them. Cheaper than intersecting polygons, which
// the marquee would otherwise do for every turned fixture at every mouse move.
bool convexOverlapsRect(const QPolygonF& outline, const QRectF& r)
{
    // The rectangle must be normalized: one with a negative width or height counts as empty and
    // hits nothing. Fewer than three corners enclose no area.
    if (outline.size() < 3 || r.isEmpty() || !outline.boundingRect().intersects(r))
        return false;
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    for (int i = 0; i < outline.size(); ++i) {
        const QPointF a = outline.at(i);
        const QPointF b = outline.at((i + 1) % outline.size());
        // The edge's normal, left unscaled because both shapes are projected on the same axis. For
        // the diamond (0,-2), (2,0), (0,2), (-2,0) the first edge gives (2,-2) and the diamond
        // spans -4 to 4. A rectangle from (1.5,-2.5) to (2.5,-1.5) spans 6 to 10, so the two are
        // apart although their bounding boxes overlap. The outline must not repeat a corner: an
        // edge without length projects everything to 0 and reads as a gap.
        const QPointF axis(b.y() - a.y(), a.x() - b.x());
        double minP = 0, maxP = 0, minR = 0, maxR = 0;
        for (int k = 0; k < outline.size(); ++k) {
            const double v = QPointF::dotProduct(outline.at(k), axis);
            minP = k == 0 ? v : std::min(minP, v);
            maxP = k == 0 ? v : std::max(maxP, v);
        }
        for (int k = 0; k < 4; ++k) {
            const double v = QPointF::dotProduct(corners[k], axis);
            minR = k == 0 ? v : std::min(minR, v);
            maxR = k == 0 ? v : std::max(maxR, v);
        }
        // Equal ends count as apart, since shapes that only touch share a line or a point but no
        // area.
        if (maxP <= minR || maxR <= minP)
            return false;
    }
    // The rectangle's own axes are covered by the bounding-box test above.
    return true;
}

} // namespace

// The layer's data. The fixtures in both tables belong to the layer, which deletes them in its
// destructor, in clear() or, once removed, in expungeFixture(). A fixture belongs in one of the
// two tables at a time, or it would be deleted twice.
struct FixtureLayer::Impl
{
    // One change of a fixture's active flag that the selection has not taken in yet.
    struct ActivatedState
    {
        // Guarded: a fixture may be expunged while its change is pending.
        QPointer<Fixture> fixture;
        bool active = false;
    };

    // The fixtures on the map by uid. Drawing, hit tests and saving work from this table, not from
    // the selection.
    QHash<QString, Fixture*> fixtures;
    // Fixtures taken off the map but kept alive, so that an undo can put the same object back.
    QHash<QString, Fixture*> delFixtures;
    // The fixtures that the marquee in progress switched on itself. Those it found already active
    // are not entered here.
    QHash<QString, Fixture*> marqueeFixtures;
    // The picks a marquee without Shift or Ctrl replaced, in selection order:
    // its one undo step gives them back.
    QList<QPointer<Fixture>> replacedPicks;
    // Waiting flag changes in the order they came. The order matters, because a fixture may be
    // switched on and off again within one batch.
    QList<ActivatedState> activatedStates;
    ZqCommonUtils::Timer* activatedTimer = nullptr;
    DragPosWithSnap* dragPos = nullptr;
    Marquee* marquee = nullptr;
    FixtureSelection* selection = nullptr;
    // The extent of the fixture positions reported so far. It starts at 0 and
    // handleFixtureLocationChanged() only widens it, so the origin always lies within it.
    double left = 0, right = 0, top = 0, bottom = 0;
    double lastWidth = 0, lastHeight = 0;
    Fixture* lastFixtureAdded = nullptr;
    FixtureLayerSM* sm = nullptr;
    // The editable nodes in reading order with a current position, which is the node the address
    // editor works on. It holds plain pointers and must be emptied before a node goes.
    CircularList<Node*> allNodes;
    // Guarded: a closed editor is deleted later, never by us twice.
    QPointer<NodeAddressEditWidget> addressEditor;
    QCursor cloneCursor;
    CloneFixtureWidget* cloneWidget = nullptr;
    // Whether the clone cursor is ours on the map's cursor stack.
    bool cloneCursorPushed = false;
    bool keepFilePositions = false;
    QList<MenuItem*> menuItems;
    // The menu entries that need a selection.
    QList<QAction*> selectionActions;
    // Set while a batch is applied: its live frame is written once, at the end.
    bool applyingBatch = false;

    // Every node's frame record, in the order the records lie in memory, so
    // the walks read them one after another. Nodes that share addresses
    // write in this order too; the table's order, used before, was no
    // steadier a choice.
    // A fixture added to the table adds its records while its nodes are at
    // hand (walking a million nodes again for the first frame would miss the
    // caches on every one); they are put in order when next asked for.
    std::vector<NodeFrame*> frames;
    // Dirty asks for a new collection from the table. An unsorted list is complete and only needs
    // sorting, which is the cheaper case after a fixture was added.
    bool framesDirty = false;
    bool framesSorted = true;
    // The sorted list as runs of neighbouring records, which the per-frame
    // walks follow without reading a pointer a node.
    std::vector<NodeFrame::Run> frameRuns;
    // Every node in the order the map paints them: the table's, fixture by fixture.
    std::vector<Node*> paintOrder;
    bool paintOrderDirty = true;
    // What the map shows of the nodes while a show plays.
    std::unique_ptr<SimulationPicture> picture;

    // The nodes on the map by uid, kept as fixtures and nodes come and go,
    // so that a group naming tens of thousands of nodes finds each at once.
    // A uid is one node's, unless a file repeats it.
    QMultiHash<QString, Node*> nodesByUid;
    // Each fixture's place in the table's order, for repeated uids: they
    // answer the node a walk over the table would meet first.
    QHash<const Fixture*, int> tableOrder;
    bool tableOrderDirty = true;

    void indexNodes(const Fixture& f)
    {
        for (Node* node : f.nodes())
            nodesByUid.insert(node->uid(), node);
    }
    void unindexNodes(const Fixture& f)
    {
        // Removes the pair and not the whole uid, so that another node with the same uid stays in
        // the index.
        for (Node* node : f.nodes())
            nodesByUid.remove(node->uid(), node);
    }
    // The fixture under its uid in the table, replacing (and unindexing) a
    // different one that had the same uid.
    void enter(Fixture* f)
    {
        // A reference into the table: operator[] inserts a null pointer for a new uid, so one
        // lookup serves both the test and the assignment below. Nothing may insert into the table
        // while it is in use.
        Fixture*& slot = fixtures[f->uid()];
        if (slot == f)
            return;
        if (slot) {
            unindexNodes(*slot);
            // The list still holds the records of the fixture being replaced, so it has to be
            // collected again.
            framesDirty = true;
        } else if (!framesDirty) {
            // Skipped while the list is dirty, as the coming collection reads the table and finds
            // this fixture there. Appending now would be wasted.
            for (Node* node : f->nodes())
                frames.push_back(node->frame());
            framesSorted = false;
        }
        slot = f;
        indexNodes(*f);
        tableOrderDirty = true;
    }
    // Whatever fixture the table holds under the uid leaves it.
    void leave(const QString& uid)
    {
        if (Fixture* f = fixtures.take(uid)) {
            unindexNodes(*f);
            tableOrderDirty = true;
        }
    }
    // Picks one node from several that share a uid. Ranks are worked out only when the table
    // changed since the last call, so finding a repeated uid costs a walk over the table once and
    // then just its candidates.
    Node* firstInTableOrder(const QList<Node*>& candidates)
    {
        if (tableOrderDirty) {
            tableOrder.clear();
            int rank = 0;
            // The order of a hash is arbitrary but stays put while the table is not changed, so
            // the ranks hold until tableOrderDirty is set again.
            for (auto it = fixtures.cbegin(); it != fixtures.cend(); ++it)
                tableOrder.insert(it.value(), rank++);
            tableOrderDirty = false;
        }
        Node* best = nullptr;
        QPair<int, qsizetype> bestPlace;
        for (Node* node : candidates) {
            // Compared by the fixture's rank first and by the node's index within it second: (2,
            // 5) comes before (3, 0).
            const QPair<int, qsizetype> place(tableOrder.value(node->fixture()),
                                              node->fixture()->nodeIndex(node));
            if (!best || place < bestPlace) {
                best = node;
                bestPlace = place;
            }
        }
        return best;
    }
    // Goes up with each geometryChanged(). An unchanged number tells the reader of layoutVersion()
    // that no change was reported since it last asked.
    quint64 layoutVersion = 1;
    // How many fixtures are being dragged. Above zero, layoutVersion() answers a new number at
    // each call.
    int draggingFixtures = 0;

    // The list is rebuilt only when marked and is otherwise handed out as it stands. It holds
    // plain pointers, so paintOrderDirty must be set whenever a node joins or leaves the map,
    // before the next call.
    const std::vector<Node*>& paintList()
    {
        if (paintOrderDirty) {
            paintOrder.clear();
            for (Fixture* f : std::as_const(fixtures)) {
                for (Node* node : f->nodes())
                    paintOrder.push_back(node);
            }
            paintOrderDirty = false;
        }
        return paintOrder;
    }

    // Works in two stages, each skipped when there is nothing to do: collect the records from the
    // table, then sort them and join neighbours into runs. After addFixture() on a clean list only
    // the second stage runs; after a removal both do. Code that changes frames without setting one
    // of the two flags would leave the runs stale.
    const std::vector<NodeFrame::Run>& frameRunList()
    {
        if (framesDirty) {
            frames.clear();
            for (Fixture* f : std::as_const(fixtures)) {
                for (Node* node : f->nodes())
                    frames.push_back(node->frame());
            }
            framesDirty = false;
            framesSorted = false;
        }
        if (!framesSorted) {
            // std::less orders pointers into different blocks of memory, which a plain comparison
            // does not promise.
            std::sort(frames.begin(), frames.end(), std::less<NodeFrame*>());
            framesSorted = true;
            frameRuns = NodeFrame::runsOf(frames);
        }
        return frameRuns;
    }
};

// Builds the helpers first, then the menu, and only then connects: both kinds of connection below
// need their objects to exist.
FixtureLayer::FixtureLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale)
    : Layer(parent, map, panAndScale), d(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("FixtureLayer"));

    d->picture = std::make_unique<SimulationPicture>(panAndScale);
    d->activatedTimer = ZqCommonUtils::Timer::create(this);
    d->activatedTimer->setSingleShot(true);
    connect(d->activatedTimer, &ZqCommonUtils::Timer::timeout, this, &FixtureLayer::handleFixtureActivated_DPC);

    const QString cloneArt = QStringLiteral(":/buttons/cloneFixtures.svg");
    // Without the picture the clone cursor stays the default one. The point (5,5) is the hot spot
    // within the pixmap.
    if (QFile::exists(cloneArt))
        d->cloneCursor = QCursor(SvgLoader::pixmap(cloneArt, 22), 5, 5);

    d->dragPos = new DragPosWithSnap(this, 0, 0, panAndScale);
    d->marquee = new Marquee(this, 0, 0);
    d->cloneWidget = new CloneFixtureWidget(this, 0, 0);
    d->selection = new FixtureSelection(this, *this);
    d->sm = new FixtureLayerSM(this, *this);
    d->sm->setObjectName(QStringLiteral("sm"));

    buildMenu();
    // Matches slots such as on_sm_drag and on_cloneAction_triggered to child objects by object
    // name. The machine and the menu's actions must therefore exist and carry their names before
    // this line, or their slots stay unconnected.
    QMetaObject::connectSlotsByName(this);
    connectSelection();
}

// Puts the entries together in the order the menu shows them. The order of the lists below is the
// order on screen.
void FixtureLayer::buildMenu()
{
    // An action of the layer's own: a child of the layer, so it lives as long, with the object
    // name by which connectSlotsByName() can find a slot for it.
    auto own = [this](const char* objectName, const QString& text, const QString& icon = QString()) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(objectName));
        if (!icon.isEmpty() && QFile::exists(icon))
            action->setIcon(QIcon(SvgLoader::pixmap(icon, 22)));
        return action;
    };
    auto separator = [this]() {
        auto* action = new QAction(this);
        action->setSeparator(true);
        return action;
    };
    SelectionManager* sm = SelectionManager::Instance();
    QAction* clone = own("cloneAction", tr("Clone..."), QStringLiteral(":/buttons/cloneFixturesNoArrow.svg"));
    QAction* remove = sm->createDeleteAction(nullptr);
    QAction* flipH = own("flipHorizontalAction", tr("Flip Horizontally"));
    QAction* flipV = own("flipVerticalAction", tr("Flip Vertically"));
    // A submenu is one MenuItem over several actions, and its action() stands for the whole
    // submenu in the context menu.
    auto* align = new MenuItem({own("alignTopAction", tr("Top")), own("alignBottomAction", tr("Bottom")),
                                own("alignLeftAction", tr("Left")), own("alignRightAction", tr("Right")),
                                own("alignHorizontalCenterAction", tr("Horizontal Center")),
                                own("alignVerticalCenterAction", tr("Vertical Center"))},
                               tr("Align"), nullptr);
    auto* distribute = new MenuItem({own("distributeHorizontalCentersAction", tr("Horizontal Centers")),
                                     own("distributeVerticalCentersAction", tr("Vertical Centers"))},
                                    tr("Distribute"), nullptr);
    QAction* associate = own("associateAction", tr("Associate..."), QStringLiteral(":/buttons/plus.svg"));
    QAction* unassociate = own("unassociateAction", tr("Unassociate"));

    const QList<QAction*> before = {sm->createCutAction(nullptr), sm->createCopyAction(nullptr),
                                    sm->createPasteAction(nullptr), separator(), clone, remove, separator(), flipH,
                                    flipV, separator()};
    for (QAction* a : before)
        d->menuItems.append(new MenuItem(a));
    d->menuItems.append(align);
    d->menuItems.append(distribute);
    for (QAction* a : {separator(), associate, unassociate, separator(), sm->createSelectAllAction(nullptr)})
        d->menuItems.append(new MenuItem(a));
    // The same action objects that the menu shows, so that contextMenuEvent() can switch them on
    // and off here. Align and Distribute are switched as whole submenus.
    d->selectionActions = {clone, remove, flipH, flipV, align->action(), distribute->action(), associate, unassociate};
}

QList<QAction*> FixtureLayer::contextMenuActions() const
{
    QList<QAction*> actions;
    for (MenuItem* item : d->menuItems)
        actions.append(item->action());
    return actions;
}

// Takes the layer apart in order: pending changes and lists of plain pointers first, then the
// selection, the editor and the menu, and the fixtures last.
FixtureLayer::~FixtureLayer()
{
    // The marquee switched undo off; a layer that goes mid-gesture gives it back.
    if (d->marquee->dragging())
        UndoManager::Instance()->enable(true);
    // The fixtures go while the layer they point back to is still whole.
    d->activatedTimer->stop();
    d->activatedStates.clear();
    d->marqueeFixtures.clear();
    d->replacedPicks.clear();
    // Deleted while the fixtures it lists still exist.
    delete d->selection;
    d->selection = nullptr;
    forgetNodeOrder();
    forgetAddressEditor(true);
    qDeleteAll(d->menuItems);
    d->menuItems.clear();
    // Copied out before the tables are emptied, so that no table holds a pointer to a fixture that
    // is being deleted.
    QList<Fixture*> owned = d->fixtures.values() + d->delFixtures.values();
    d->fixtures.clear();
    d->delFixtures.clear();
    // Cut first, so that no signal from a fixture on its way out reaches a slot of this layer.
    for (Fixture* f : owned)
        disconnect(f, nullptr, this, nullptr);
    qDeleteAll(owned);
}

// Called by the constructor and again by clear(), which replaces the selection. The connections of
// the old selection end when it is deleted, so nothing is connected twice.
void FixtureLayer::connectSelection()
{
    connect(d->dragPos, &DragPosWithSnap::deltaPosChanged, d->selection, &FixtureSelection::handleDragPosChanged);
    connect(d->selection, &FixtureSelection::selectionChanged, this, &FixtureLayer::writeSelectionToController);
    // Qt calls receivers in the order they were connected, so the controller gets its frame before
    // the layer's own listeners hear of the change.
    connect(d->selection, &FixtureSelection::selectionChanged, this, &FixtureLayer::selectionChanged);
}

// --- Layer ---

void FixtureLayer::clear()
{
    // Sent first, while the fixtures can still be looked at.
    emit clearingLayer();
    const QList<Fixture*> onMap = d->fixtures.values();
    d->fixtures.clear();
    // Emptied in one go instead of fixture by fixture through leave(), since no node of the table
    // stays.
    d->nodesByUid.clear();
    d->tableOrderDirty = true;
    {
        // Each port works itself out once, after the last fixture left it.
        const ControllerModel::NodeBatch batch;
        for (Fixture* f : onMap) {
            // Cuts the fixture's signals to all receivers, not just to this layer, so that taking
            // it from the model and deleting it tells nobody.
            disconnect(f, nullptr, nullptr, nullptr);
            ControllerModel::Instance()->removeFixture(f);
            delete f;
        }
    }
    qDeleteAll(d->delFixtures);
    d->delFixtures.clear();
    d->marqueeFixtures.clear();
    // Nothing pending may carry over into the new selection. A timer still running then finds an
    // empty list.
    d->activatedStates.clear();
    forgetNodeOrder();
    forgetAddressEditor(false);
    // The table is empty by now, so this empties the list of frame records at once instead of
    // marking it for a later collection.
    nodesChanged();
    d->picture->clear();

    // The Edit menu follows the new selection where it followed the old one.
    const bool current = SelectionManager::Instance()->selection() == d->selection;
    delete d->selection;
    d->selection = new FixtureSelection(this, *this);
    connectSelection();
    if (current)
        SelectionManager::Instance()->setSelection(d->selection);
}

// The one way into the state machine for painting, mouse, keys, focus, drags and tools.
// settleClone() follows each event, so the clone grid and cursor match whatever state the event
// led to.
void FixtureLayer::runInput(int kind, QEvent* event, Fixture* fixture, QPainter* painter)
{
    FixtureLayerSM::Event e;
    e.event = event;
    e.type = kind;
    e.fixture = fixture;
    e.painter = painter;
    d->sm->event(e);
    settleClone();
}

void FixtureLayer::paintLayer(QPainter& painter)
{
    runInput(FixtureLayerSM::Paint, nullptr, nullptr, &painter);
}

void FixtureLayer::setActive(bool active)
{
    runInput(active ? FixtureLayerSM::Activate : FixtureLayerSM::Deactivate, nullptr);
}

void FixtureLayer::handleMousePress(QMouseEvent* event)
{
    // The fixture is looked up before the machine runs and travels with the event. It is null over
    // an empty part of the map.
    runInput(FixtureLayerSM::MousePress, event, fixtureAt(event));
    event->accept();
}

void FixtureLayer::handleMouseMove(QMouseEvent* event)
{
    runInput(FixtureLayerSM::MouseMove, event);
    event->accept();
}

void FixtureLayer::handleMouseRelease(QMouseEvent* event)
{
    runInput(FixtureLayerSM::MouseRelease, event);
    event->accept();
}

void FixtureLayer::handleKeyPress(QKeyEvent* event)
{
    // Repeats of a held key are a kind of their own, so the machine can tell them from a fresh
    // press.
    runInput(event->isAutoRepeat() ? FixtureLayerSM::KeyPressRepeat : FixtureLayerSM::KeyPress, event);
    event->accept();
}

void FixtureLayer::handleKeyRelease(QKeyEvent* event)
{
    runInput(event->isAutoRepeat() ? FixtureLayerSM::KeyReleaseRepeat : FixtureLayerSM::KeyRelease, event);
    event->accept();
}

void FixtureLayer::handleFocusIn(QFocusEvent* event)
{
    runInput(FixtureLayerSM::FocusIn, event);
    event->accept();
}

void FixtureLayer::handleFocusOut(QFocusEvent* event)
{
    runInput(FixtureLayerSM::FocusOut, event);
    event->accept();
}

void FixtureLayer::dragEnterEvent(QDragEnterEvent* event)
{
    // The machine accepts or ignores it.
    runInput(FixtureLayerSM::DragEnter, event);
}

void FixtureLayer::dragMoveEvent(QDragMoveEvent* event)
{
    runInput(FixtureLayerSM::DragMove, event);
}

void FixtureLayer::dragLeaveEvent(QDragLeaveEvent* event)
{
    runInput(FixtureLayerSM::DragLeave, event);
    event->accept();
}

void FixtureLayer::dropEvent(QDropEvent* event)
{
    runInput(FixtureLayerSM::Drop, event);
    event->accept();
}

void FixtureLayer::handleEditDMXAddressesToggled(bool on)
{
    // This tool and the clone tool are switched off by the same input; the machine's current state
    // tells which one was on.
    runInput(on ? FixtureLayerSM::EditDmxAddressesOn : FixtureLayerSM::ToolOff, nullptr);
}

void FixtureLayer::handleCloneFixturesToggled(bool on)
{
    runInput(on ? FixtureLayerSM::CloneToolOn : FixtureLayerSM::ToolOff, nullptr);
}

Fixture* FixtureLayer::fixtureAt(QMouseEvent* event) const
{
    if (!event)
        return nullptr;
    // The first fixture to take the press ends the search, and those after it never see it. The
    // order is that of the hash, not a stacking order.
    for (Fixture* f : std::as_const(d->fixtures)) {
        if (f->handleMousePress(event))
            return f;
    }
    return nullptr;
}

QString FixtureLayer::toolTipForPoint(const QPoint& point)
{
    for (Fixture* f : std::as_const(d->fixtures)) {
        if (f->isAtPoint(point))
            return f->name();
    }
    return QString();
}

void FixtureLayer::contextMenuEvent(QContextMenuEvent* event)
{
    // Takes in waiting flag changes now. Right after a click the count below would otherwise be
    // that of the old selection, and the entries would be enabled or greyed by it.
    handleFixtureActivated_DPC();
    const bool enabled = d->selection->count() > 0;
    for (QAction* a : std::as_const(d->selectionActions))
        a->setEnabled(enabled);
    // Adding an existing action to a QMenu does not hand it over, so the actions outlive this menu
    // and serve the next one.
    QMenu menu(mapWidget());
    for (MenuItem* item : std::as_const(d->menuItems))
        menu.addAction(item->action());
    Prompts::instance()->execMenu(&menu, event->globalPos());
    event->accept();
}

// --- reactions to the state machine: painting, activation and focus ---

void FixtureLayer::on_sm_repaint()
{
    emit needsUpdate();
}

void FixtureLayer::on_sm_paintActive(QPainter& painter)
{
    painter.save();
    IPanAndScale* ps = panAndScale();
    // Passed before the fixtures paint, because the zoom may have changed since the last time and
    // the scaled sizes with it.
    NodeProfileFactory::setProfileImagesParams(painter.font(), 15, ps->scale(15.0), ps->scale(1.0));
    for (Fixture* f : std::as_const(d->fixtures))
        f->paint(painter, true);
    // Marquee and clone grid come after the fixtures, so that they lie on top of them.
    d->marquee->paint(painter);
    d->cloneWidget->paint(painter);
    painter.restore();
}

void FixtureLayer::on_sm_paintInactive(QPainter& painter)
{
    painter.save();
    for (Fixture* f : std::as_const(d->fixtures))
        f->paint(painter, false);
    d->marquee->paint(painter);
    d->cloneWidget->paint(painter);
    painter.restore();
}

void FixtureLayer::on_sm_paintDmxAddresses(QPainter& painter)
{
    painter.save();
    for (Fixture* f : std::as_const(d->fixtures)) {
        for (int i = 0; i < f->nodeCount(); ++i)
            f->node(i)->paintAddress(painter);
    }
    painter.restore();
}

void FixtureLayer::on_sm_paintDragNDrop(QPainter& painter)
{
    on_sm_paintActive(painter);
    on_sm_paintDmxAddresses(painter);
}

void FixtureLayer::on_sm_paintActiveOverlay(QPainter& painter)
{
    painter.save();
    ControllerModel::Instance()->paintConflicts(painter);
    painter.restore();
}

// Brings the property table, the controller and the selection manager in line with this layer's
// selection when it becomes the active one.
void FixtureLayer::on_sm_activateLayer()
{
    if (d->selection->count() > 0) {
        showSelectionInPropertyTable();
        writeSelectionToController();
    } else {
        PropertyTable::Instance()->showDefaultModel();
    }
    SelectionManager* manager = SelectionManager::Instance();
    manager->setSelection(d->selection);
    manager->updateLayerSelection(manager->getClipboardData());
}

// Gives up everything the active layer holds: the property table, the current selection, the
// cursor and a marquee still running.
void FixtureLayer::on_sm_deactivateLayer()
{
    mapWidget()->setFocus(Qt::OtherFocusReason);
    PropertyTable::Instance()->showDefaultModel();
    SelectionManager::Instance()->setSelection(nullptr);
    mapWidget()->resetCursor();
    // The reset above already took the cursor back. Were the flag left set,
    // on_sm_stopCloneFixtures() would pop once too often.
    d->cloneCursorPushed = false;
    // A marquee begun outside the machine ends here too: undo never stays off.
    if (d->marquee->dragging()) {
        d->marquee->stop();
        mapWidget()->stopDrag();
    }
    UndoManager::Instance()->enable(true);
}

void FixtureLayer::on_sm_gotFocus(QFocusEvent*)
{
    // Focus brings back the property table and the manager's selection, but unlike activation it
    // does not ask for a live frame.
    useFixtureLayerSelectionModel();
}

void FixtureLayer::useFixtureLayerSelectionModel()
{
    if (d->selection->count() > 0)
        showSelectionInPropertyTable();
    else
        PropertyTable::Instance()->showDefaultModel();
    SelectionManager::Instance()->setSelection(d->selection);
}

void FixtureLayer::showSelectionInPropertyTable()
{
    PropertyTable::Instance()->setModel(d->selection, d->selection->itemDelegate());
}

// --- reactions to the state machine: selecting and dragging ---

void FixtureLayer::addDeselectCommands(MacroCommand* macro)
{
    // The fixtures' own flags, not the selection, which follows them later.
    for (Fixture* f : std::as_const(d->fixtures)) {
        if (f->active())
            macro->addCommand(f->createSetFixtureActiveCommand(this, false));
    }
}

// A press on a fixture: select it if need be, then, with the left button, begin to drag everything
// that is selected. Movement arrives in on_sm_drag() and is put into commands by on_sm_stopDrag().
void FixtureLayer::on_sm_startDrag(QMouseEvent* e, Fixture* f)
{
    if (!f)
        return;
    const QPointF p = e ? e->position() : QPointF();
    // An active fixture keeps the selection as it is, so that pressing one of several picks drags
    // them all. An inactive one is selected first, by a command of its own apart from the move.
    if (!f->active()) {
        auto* macro = new MacroCommand(this, true);
        if (!extendsSelection())
            addDeselectCommands(macro);
        macro->addCommand(f->createSetFixtureActiveCommand(this, true));
        macro->setDescription(tr("Select Fixtures"));
        runMacro(macro);
    }
    // Other buttons stop here: they select but never drag.
    if (!e || e->button() != Qt::LeftButton)
        return;

    d->dragPos->start(p.x(), p.y());
    bool first = true;
    double minX = 0, minY = 0;
    // Walks the flags in the table and not the selection, which would still lack the fixture
    // activated just above until the batch is applied.
    for (Fixture* s : std::as_const(d->fixtures)) {
        if (!s->active())
            continue;
        minX = first ? s->x() : std::min(minX, s->x());
        minY = first ? s->y() : std::min(minY, s->y());
        first = false;
        if (!s->dragging())
            s->setDragging(true);
    }
    // One corner serves the whole block: for fixtures at (10,40) and (30,20) it is (10,20). Since
    // that corner is what snaps, all fixtures get the same shift and keep their distances.
    d->dragPos->setTopLeftPoint(minX, minY);
    mapWidget()->startDrag();
    mapWidget()->updateDragPos(p.toPoint());
}

void FixtureLayer::on_sm_drag(QMouseEvent* e)
{
    if (!e)
        return;
    d->dragPos->setPos(e->position().x(), e->position().y());
    mapWidget()->updateDragPos(e->position().toPoint());
}

// Ends the drag and turns its distance into one macro with a location command for each dragged
// fixture.
void FixtureLayer::on_sm_stopDrag(QMouseEvent*)
{
    mapWidget()->stopDrag();
    // The qualified call asks the base class for the mouse's own way, without the snapping that
    // the plain deltaPos() below applies.
    const bool moved = d->dragPos->dragging() && !d->dragPos->DragPos::deltaPos().isNull();
    // A mouse that ends where it pressed moves nothing, even where the
    // snapped corner would lie off the selection's own corner.
    const QPointF delta = moved ? panAndScale()->scaleInverse(d->dragPos->deltaPos()) : QPointF();
    // Stopped only now, after the distance was read from it.
    if (d->dragPos->dragging())
        d->dragPos->stop();

    QList<Fixture*> dragged;
    for (Fixture* f : std::as_const(d->fixtures)) {
        // Both flags must be set: a fixture selected after the drag began was not part of it and
        // stays where it is.
        if (!f->active() || !f->dragging())
            continue;
        f->setDragging(false);
        dragged.append(f);
    }
    auto* macro = new MoveFixturesCommand(this, dragged);
    // Without a distance the macro stays empty, and runMacro() then deletes it.
    if (delta.x() != 0.0 || delta.y() != 0.0) {
        for (Fixture* f : std::as_const(dragged))
            macro->addCommand(f->createSetFixtureLocationCommand(this, f->x() + delta.x(), f->y() + delta.y()));
    }
    macro->setDescription(tr("Move Selected Fixtures"));
    runMacro(macro);
}

// --- reactions to the state machine: marquee ---

bool FixtureLayer::marqueeHits(Fixture& f, const QRectF& r) const
{
    // An upright fixture is caught by its centre, a turned one by any area it shares with the
    // marquee. An upright box at (10,10), 20 wide and 10 high, is caught once the marquee covers
    // (20,15).
    if (f.rotation() == 0.0)
        return r.contains(QPointF(f.xT() + f.widthT() * 0.5, f.yT() + f.heightT() * 0.5));
    return convexOverlapsRect(f.polygon(), r);
}

void FixtureLayer::on_sm_startMarquee(QMouseEvent* e)
{
    const QPointF p = e ? e->position() : QPointF();
    // Replaced picks go at once, as seen; the marquee's end records their
    // deselection in its own step.
    QList<QPointer<Fixture>> replaced;
    // With Shift or Control the old picks stay, and the list of replaced ones stays empty.
    if (!extendsSelection()) {
        QList<Fixture*> picks;
        for (Fixture* f : d->selection->fixtures()) {
            // The selection lags behind the flags and the table, so each entry is checked against
            // both before it counts as a pick. It is walked first because it alone knows the order
            // of the picks.
            if (f->active() && d->fixtures.value(f->uid()) == f)
                picks.append(f);
        }
        // Flags not yet batched into the selection come after it.
        for (Fixture* f : std::as_const(d->fixtures)) {
            if (f->active() && !picks.contains(f))
                picks.append(f);
        }
        for (Fixture* f : std::as_const(picks)) {
            f->setActive(false);
            replaced.append(f);
        }
    }
    beginMarquee(p.x(), p.y());
    // Assigned even when empty, which drops whatever an earlier gesture may have left there.
    d->replacedPicks = replaced;
    mapWidget()->startDrag();
    mapWidget()->updateDragPos(p.toPoint());
}

// Runs at each mouse move and compares every fixture with the rectangle. Flags are set directly,
// without commands, since the result is final only when the button is released.
void FixtureLayer::on_sm_marquee(QMouseEvent* e)
{
    if (!e)
        return;
    d->marquee->setPos(e->position().x(), e->position().y());
    // A marquee pulled up or to the left has a negative size, which convexOverlapsRect() would
    // take for empty.
    const QRectF r = d->marquee->rect().normalized();
    for (Fixture* f : std::as_const(d->fixtures)) {
        const bool hit = marqueeHits(*f, r);
        // Only fixtures the marquee switched on are entered, and only those are switched off when
        // it shrinks. If A was picked before and Shift is held, and the marquee catches B, pulling
        // back drops B and leaves A.
        if (hit && !f->active()) {
            f->setActive(true);
            d->marqueeFixtures.insert(f->uid(), f);
        } else if (!hit && f->active() && d->marqueeFixtures.value(f->uid()) == f) {
            f->setActive(false);
            d->marqueeFixtures.remove(f->uid());
        }
    }
    mapWidget()->updateDragPos(e->position().toPoint());
}

void FixtureLayer::on_sm_stopMarquee(QMouseEvent*)
{
    mapWidget()->stopDrag();
    if (d->marquee->dragging())
        d->marquee->stop();
    auto* macro = new MacroCommand(this, true);
    // Taken out of the member in the same move, so that the next gesture starts without them.
    const QList<QPointer<Fixture>> replaced = std::exchange(d->replacedPicks, {});
    // Each command finds the state it changes: the replaced picks selected,
    // the caught fixtures not (unless caught again: they are deselected and
    // selected again, so that an undo gives back their place in the order).
    QSet<Fixture*> deselected;
    // Newest first, so that undoing the step picks them again in their order.
    for (auto it = replaced.crbegin(); it != replaced.crend(); ++it) {
        Fixture* f = *it;
        // Only fixtures still on the map: one taken off meanwhile is no selection.
        if (!f || d->fixtures.value(f->uid()) != f)
            continue;
        f->setActive(true);
        macro->addCommand(f->createSetFixtureActiveCommand(this, false));
        deselected.insert(f);
    }
    // Counted before the selections are added, to choose the description: three deselections and
    // two catches make 5 > 3, a marquee selection; with nothing caught 3 > 3 fails and it reads as
    // a deselection.
    const int deselections = macro->commandCount();
    for (Fixture* f : std::as_const(d->marqueeFixtures)) {
        // A caught fixture may have left the map since. It is still a valid object, as
        // expungeFixture() takes a fixture out of this list before deleting it.
        if (d->fixtures.value(f->uid()) != f)
            continue;
        if (!deselected.contains(f))
            f->setActive(false);
        macro->addCommand(f->createSetFixtureActiveCommand(this, true));
    }
    macro->setDescription(macro->commandCount() > deselections ? tr("Marquee Selection") : tr("Deselect Fixtures"));
    runMacro(macro);
    endMarquee();
}

// --- reactions to the state machine: cloning by dragging ---

namespace {

// Copies follow the addresses of the fixtures they copy, so that the
// controller addresses them in the same order.
void sortByAddress(QList<Fixture*>& fixtures)
{
    // A stable sort, so fixtures with the same lowest address keep the order they were selected
    // in.
    std::stable_sort(fixtures.begin(), fixtures.end(),
                     [](Fixture* a, Fixture* b) { return FixtureLayer::fixtureAddressLessThan(a, b); });
}

} // namespace

CloneFixtureWidget* FixtureLayer::cloneWidget() const { return d->cloneWidget; }

void FixtureLayer::on_sm_startCloneFixtures()
{
    // One push for each gesture: a second start while the cursor is up does nothing, so a single
    // pop undoes it.
    if (d->cloneCursorPushed)
        return;
    mapWidget()->pushCursor(d->cloneCursor);
    d->cloneCursorPushed = true;
}

void FixtureLayer::on_sm_stopCloneFixtures()
{
    if (!d->cloneCursorPushed)
        return;
    mapWidget()->popCursor();
    d->cloneCursorPushed = false;
}

// Compares the machine's state after an event with what is on the map. The dragging states are
// those in which a grid is being pulled; the waiting ones add those in which the clone cursor is
// up with no grid yet. Whatever the new state no longer covers is ended here. A new clone state
// has to be added to these lists, or its grid or cursor disappears after the next event.
void FixtureLayer::settleClone()
{
    using SM = FixtureLayerSM;
    const SM::StateFn s = d->sm->state();
    const bool dragging = s == &SM::cloneFixturesCloneState || s == &SM::hotKeyCloningState
        || s == &SM::waitStopHotKeyCloningState;
    const bool waiting = dragging || s == &SM::cloneFixturesWaitState || s == &SM::waitHotKeyCloningState;
    if (!dragging && d->cloneWidget->dragging()) {
        // A normal end went through stop() in on_sm_stopClone(). A drag still open at this point
        // was cut short, so it is cancelled instead.
        d->cloneWidget->cancel();
        mapWidget()->stopDrag();
        emit needsUpdate();
    }
    if (!waiting)
        on_sm_stopCloneFixtures();
}

// A press with the clone tool: select the fixture if need be, then begin to pull a grid of copies
// of the whole selection.
void FixtureLayer::on_sm_startClone(QMouseEvent* e, Fixture* f)
{
    if (!e || !f)
        return;
    if (!f->active()) {
        auto* macro = new MacroCommand(this, true);
        // The event's modifiers and the keyboard's state are both asked, and either one is enough
        // to keep the old picks.
        if (!(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) && !extendsSelection())
            addDeselectCommands(macro);
        macro->addCommand(f->createSetFixtureActiveCommand(this, true));
        macro->setDescription(tr("Select Fixtures"));
        runMacro(macro);
    }
    // The block is the selection as it stands now, not after the batch delay.
    handleFixtureActivated_DPC();
    QList<Fixture*> block = d->selection->fixtures();
    // Falls back to the pressed fixture, so that the grid has something to copy.
    if (block.isEmpty())
        block.append(f);
    sortByAddress(block);

    // Any press selects; only the left button spans a grid.
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF p = e->position();
    d->cloneWidget->start(block, p.x(), p.y());
    // Never an empty rectangle, even before the mouse moves.
    d->cloneWidget->setPos(p.x() + 3, p.y() + 3);
    // Follows the widget's start, which needs its block and first corner before the map begins to
    // track the mouse.
    mapWidget()->startDrag();
    mapWidget()->updateDragPos(p.toPoint());
}

void FixtureLayer::on_sm_clone(QMouseEvent* e)
{
    if (!e || !d->cloneWidget->dragging())
        return;
    // The far corner of the grid follows the mouse; the block and the first corner stay as they
    // were at the press.
    d->cloneWidget->setPos(e->position().x(), e->position().y());
    mapWidget()->updateDragPos(e->position().toPoint());
}

void FixtureLayer::on_sm_stopClone(QMouseEvent*)
{
    mapWidget()->stopDrag();
    if (d->cloneWidget->dragging())
        d->cloneWidget->stop();
    emit needsUpdate();
}

void FixtureLayer::on_cloneAction_triggered()
{
    if (d->selection->count() == 0)
        return;
    // The inner block ends the dialog's life before the copying starts.
    int rows = 1, cols = 1;
    {
        CloneSelectedFixturesDialog dialog(mapWidget());
        if (dialog.exec() != QDialog::Accepted)
            return;
        rows = dialog.rows();
        cols = dialog.cols();
    }
    // Taken after the dialog: its event loop may have changed the selection.
    QList<Fixture*> block = d->selection->fixtures();
    if (block.isEmpty())
        return;
    // The same order as when cloning by dragging, so that both ways give the copies the same
    // sequence.
    sortByAddress(block);
    d->cloneWidget->clone(block, rows, cols);
}

// --- reactions to the state machine: drag and drop of fixture types ---

void FixtureLayer::on_sm_dragEnterEvent(QDragEnterEvent*) {}
void FixtureLayer::on_sm_dragMoveEvent(QDragMoveEvent*) {}
void FixtureLayer::on_sm_dragLeaveEvent(QDragLeaveEvent*) {}

// Reads the model number from the drag's data and adds a fixture of that model where the mouse let
// go.
void FixtureLayer::on_sm_dropEvent(QDropEvent* e)
{
    if (!e || !e->mimeData() || !acceptDragNDropMimeType(*e->mimeData()))
        return;
    const QByteArray bytes = e->mimeData()->data(QString::fromLatin1(kFixtureTypeFormat));
    QDataStream stream(bytes);
    // The number is read as four bytes, highest first: 00 00 00 05 gives 5. Fewer bytes put the
    // stream into an error state, which the check below catches.
    qint32 type = -1;
    stream >> type;
    // Any program can offer the format: only a whole, known model is added.
    if (stream.status() != QDataStream::Ok)
        type = -1;
    e->setDropAction(Qt::CopyAction);
    e->accept();
    if (type < 0 || type >= FixtureFactory::ModelCount)
        return;
    // Turned into map coordinates first and snapped second, since the grid belongs to the map and
    // not to the screen.
    const QPointF p = panAndScale()->snapToGrid(panAndScale()->toActualCoords(e->position()));
    Command* add = createAddFixtureCommand(this, type, p.x(), p.y(), -1, -1);
    // A command that refuses to run is left to the caller, as in runMacro().
    if (!add->execute())
        delete add;
}

// --- node addresses typed on the map ---

const CircularList<Node*>& FixtureLayer::nodeOrder() const { return d->allNodes; }
NodeAddressEditWidget* FixtureLayer::addressEditor() const { return d->addressEditor; }

// Puts the editable nodes in reading order, row by row from the top and from left to right within
// a row.
void FixtureLayer::buildNodeList()
{
    const QRectF r = boundaryRect();
    QMap<qint64, QList<Node*>> byKey;
    for (Fixture* f : std::as_const(d->fixtures)) {
        for (int i = 0; i < f->editableNodeCount(); ++i) {
            Node* node = f->editableNode(i);
            if (!node)
                continue;
            // With a map 100 wide, nodes at (10,20) and (30,20) from the corner get the keys 2010
            // and 2030, and one at (0,21) gets 2100. QMap keeps its keys sorted, so walking it
            // gives that order. Nodes whose keys fall together share a list and stay in the order
            // they were met.
            const qint64 key = qint64((node->x() - r.left()) + (node->y() - r.top()) * r.width());
            byKey[key].append(node);
        }
    }
    d->allNodes.clear();
    for (const QList<Node*>& nodes : std::as_const(byKey)) {
        for (Node* node : nodes)
            d->allNodes.push_back(node);
    }
}

void FixtureLayer::forgetNodeOrder()
{
    d->allNodes.clear();
}

// Closes the editor without storing its text; whoever wants the text reads it before calling.
// Deleting at once is for the destructor, when the layer cannot wait for the event loop.
void FixtureLayer::forgetAddressEditor(bool destroyNow)
{
    NodeAddressEditWidget* editor = d->addressEditor;
    // Cleared before the editor is touched, so that a call coming back here while it hides or the
    // focus moves finds no editor and returns.
    d->addressEditor = nullptr;
    if (!editor)
        return;
    // Closed means closed: hiding it must not store what it shows.
    disconnect(editor, nullptr, this, nullptr);
    if (destroyNow) {
        delete editor;
        return;
    }
    // The keys go back to the map, for the next Tab.
    const bool hadFocus = editor->hasFocus();
    // It may still be handling the key or focus event that closes it.
    editor->hide();
    editor->deleteLater();
    if (hadFocus)
        mapWidget()->setFocus(Qt::OtherFocusReason);
}

// One editor serves node after node: Tab and its opposite move the current node and come back
// here, where the open editor is filled for the new one. It is made only when none is open.
void FixtureLayer::openAddressEditor()
{
    if (!d->addressEditor) {
        auto* editor = new NodeAddressEditWidget(mapWidget());
        connect(editor, &NodeAddressEditWidget::nextNode, this, &FixtureLayer::on_sm_editNextDmxAddress);
        connect(editor, &NodeAddressEditWidget::previousNode, this, &FixtureLayer::on_sm_editPreviousDmxAddress);
        connect(editor, &NodeAddressEditWidget::gotAddress, this, &FixtureLayer::handleGotAddress);
        connect(editor, &NodeAddressEditWidget::canceled, this, &FixtureLayer::handleSetAddressCanceled);
        d->addressEditor = editor;
    }
    // The ring may be empty, in which case there is no node to fill the editor from.
    if (Node* node = d->allNodes.current())
        node->populateAndFormatEditWidget(d->addressEditor);
}

void FixtureLayer::on_sm_editDmxAddress(Fixture* f)
{
    // Rebuilt at each start, as fixtures may have moved since the last time and the reading order
    // with them.
    buildNodeList();
    if (!f || f->nodeCount() == 0 || d->allNodes.isEmpty())
        return;
    const Node* target = f->node(0);
    // A full circle without the node ends where it started.
    for (int i = 0; i < d->allNodes.size() && d->allNodes.current() != target; ++i)
        d->allNodes.increment();
    // The old editor is closed first, so openAddressEditor() makes a new one for the fixture just
    // pressed.
    forgetAddressEditor(false);
    openAddressEditor();
}

void FixtureLayer::on_sm_editNextDmxAddress()
{
    // The ring is emptied when a fixture is removed or the map is cleared, so it may have to be
    // built before a step. A map without editable nodes leaves it empty, and nothing is opened.
    if (d->allNodes.isEmpty())
        buildNodeList();
    if (d->allNodes.isEmpty())
        return;
    d->allNodes.increment();
    openAddressEditor();
}

void FixtureLayer::on_sm_editPreviousDmxAddress()
{
    if (d->allNodes.isEmpty())
        buildNodeList();
    if (d->allNodes.isEmpty())
        return;
    d->allNodes.decrement();
    openAddressEditor();
}

void FixtureLayer::on_sm_editNoDmxAddress()
{
    if (d->addressEditor) {
        // The order counts: read the text before the editor goes, and store it before
        // forgetNodeOrder(), because handleGotAddress() takes its node from the ring.
        const QString text = d->addressEditor->text();
        forgetAddressEditor(false);
        handleGotAddress(text);
    }
    forgetNodeOrder();
}

void FixtureLayer::handleGotAddress(const QString& addr)
{
    bool ok = false;
    // Text that does not read as a decimal number counts as 0 and goes on, while a negative number
    // is ignored.
    int a = addr.trimmed().toInt(&ok, 10);
    if (!ok)
        a = 0;
    if (a < 0)
        return;
    Node* node = d->allNodes.current();
    if (!node)
        return;
    Fixture* f = node->fixture();
    const int i = f ? f->editableNodeIndex(node) : -1;
    // Typing the address the node already has makes no command, so stepping through nodes without
    // changing them records nothing.
    if (i < 0 || a == f->editableNodeFixtureAddress(i))
        return;
    // A refused address (the node would not fit its port) changes nothing.
    if (Command* c = f->createSetNodeAddressCommand(this, i, a)) {
        if (!c->execute())
            delete c;
    }
}

void FixtureLayer::handleSetAddressCanceled()
{
    forgetAddressEditor(false);
}

void FixtureLayer::invalidateLayer()
{
    // Marks each fixture for recalculation and raises the layout version, so that drawings made
    // for the old layout are not used again.
    for (Fixture* f : std::as_const(d->fixtures))
        f->setDirty();
    geometryChanged();
}

bool FixtureLayer::acceptDragNDropMimeType(const QMimeData& data)
{
    return data.hasFormat(QStringLiteral("data/x-fixture-type"));
}

// --- the fixture table ---

const QHash<QString, Fixture*>& FixtureLayer::fixtures() const { return d->fixtures; }
const QHash<QString, Fixture*>& FixtureLayer::removedFixtures() const { return d->delFixtures; }

QList<Fixture*> FixtureLayer::fixturesInUidOrder() const
{
    // The order of a hash can differ from run to run. Sorted by uid, the same fixtures are written
    // in the same order each time.
    QList<Fixture*> fixtures = d->fixtures.values();
    std::sort(fixtures.begin(), fixtures.end(), [](const Fixture* a, const Fixture* b) { return a->uid() < b->uid(); });
    return fixtures;
}

// Puts a new fixture on the map, or one that an undo brings back. The table and its lists are
// complete before the signals go out.
void FixtureLayer::addFixture(Fixture* fixture)
{
    Q_ASSERT(fixture);
    // It must leave the table of removed fixtures, or the destructor would find it in both and
    // delete it twice.
    d->delFixtures.remove(fixture->uid());
    d->enter(fixture);
    // enter() has already added the frame records, so only the paint order is marked. Calling
    // nodesChanged() here would collect all frames again for each fixture added.
    d->paintOrderDirty = true;
    geometryChanged();

    // Unique connections: a fixture that comes back through undo is not
    // connected twice.
    connect(fixture, &Fixture::activated, this, &FixtureLayer::handleFixtureActivated, Qt::UniqueConnection);
    connect(fixture, &Fixture::needsRepaint, mapWidget(), &MapWidget::requestPaint, Qt::UniqueConnection);
    connect(fixture, &Fixture::locationChanged, this, &FixtureLayer::handleFixtureLocationChanged,
            Qt::UniqueConnection);
    // When a fixture moves, an open address editor would be left standing at the node's old place,
    // so it is closed.
    connect(fixture, &Fixture::locationChanged, this, &FixtureLayer::handleSetAddressCanceled, Qt::UniqueConnection);
    connect(fixture, &Fixture::addressChanged, this, &FixtureLayer::addressChanged, Qt::UniqueConnection);

    d->lastFixtureAdded = fixture;
    emit fixtureAdded(fixture);
    emit needsUpdate();
}

// Takes a fixture off the map without deleting it. The layer still owns it afterwards.
void FixtureLayer::removeFixture(Fixture* fixture)
{
    Q_ASSERT(fixture);
    disconnect(fixture, &Fixture::activated, this, &FixtureLayer::handleFixtureActivated);
    disconnect(fixture, &Fixture::needsRepaint, mapWidget(), &MapWidget::requestPaint);
    disconnect(fixture, &Fixture::locationChanged, this, &FixtureLayer::handleFixtureLocationChanged);
    disconnect(fixture, &Fixture::locationChanged, this, &FixtureLayer::handleSetAddressCanceled);
    disconnect(fixture, &Fixture::addressChanged, this, &FixtureLayer::addressChanged);

    // The selection lets go while the fixture is still in the table.
    d->selection->removeFixture(fixture);
    d->leave(fixture->uid());
    d->delFixtures.insert(fixture->uid(), fixture);
    // The fixture may be expunged later: the node order never outlives its nodes.
    forgetNodeOrder();
    forgetAddressEditor(false);
    // leave() updates the index but not the frame records or the paint order. This marks both, and
    // it must happen before the next frame is drawn.
    nodesChanged();
    d->picture->clear();

    emit needsUpdate();
    emit fixtureDeleted(fixture);
}

void FixtureLayer::expungeFixture(const QString& uid)
{
    // Looks only among removed fixtures, so the uid of one still on the map does nothing.
    Fixture* f = d->delFixtures.take(uid);
    if (!f)
        return;
    // This table holds plain pointers and has to forget the fixture before it is deleted. Pending
    // changes and replaced picks are guarded and turn null by themselves.
    d->marqueeFixtures.remove(uid);
    delete f;
}

Node* FixtureLayer::uid2node(const QString& uid) const
{
    auto [first, last] = std::as_const(d->nodesByUid).equal_range(uid);
    if (first == last)
        return nullptr;
    Node* node = *first;
    // One match is the usual case and is answered at once. Only a repeated uid gathers its
    // candidates and asks for the table's order.
    if (++first == last)
        return node;
    QList<Node*> candidates{node};
    for (; first != last; ++first)
        candidates.append(*first);
    return d->firstInTableOrder(candidates);
}

void FixtureLayer::nodeAdded(Fixture* fixture, Node* node)
{
    // A fixture not yet on the map has no records in its list.
    if (!fixture || !node || d->fixtures.value(fixture->uid()) != fixture) {
        geometryChanged();
        return;
    }
    // The fixture's other nodes were indexed when it entered the table; a node added later has to
    // be entered by itself. nodesChanged() then has its frame record collected.
    d->nodesByUid.insert(node->uid(), node);
    nodesChanged();
}

namespace {

// Width and height a fixture covers on the map: its own, or its turned outline's.
QSizeF coveredSize(const Fixture& f)
{
    // An upright fixture 20 wide and 10 high covers 20 by 10; turned by 90 degrees its outline
    // covers 10 by 20.
    if (f.rotation() == 0.0)
        return QSizeF(f.width(), f.height());
    return f.polygon().boundingRect().size();
}

} // namespace

Node* FixtureLayer::firstNodeOffItsPort(const Fixture& fixture)
{
    // A fixture on no port, or on one that is gone, sends nothing by choice.
    if (fixture.portUid().isEmpty() || !ControllerModel::Instance()->powerSupplyPort(fixture.portUid()))
        return nullptr;
    const QList<Node*>& nodes = fixture.nodes();
    // The fixture's port exists at this point, so a node without one did not find a place on it.
    const auto off = std::find_if(nodes.cbegin(), nodes.cend(), [](const Node* n) { return !n->port(); });
    return off == nodes.cend() ? nullptr : *off;
}

QList<Fixture*> FixtureLayer::fixturesWithNodesOffTheirPort() const
{
    QList<Fixture*> off;
    for (Fixture* f : std::as_const(d->fixtures)) {
        if (firstNodeOffItsPort(*f))
            off.append(f);
    }
    std::sort(off.begin(), off.end(), [](const Fixture* a, const Fixture* b) {
        // Names that match apart from upper and lower case are ordered by the address of the first
        // node off its port. That node is never null here, as the list holds only fixtures that
        // have one.
        const int byName = a->name().compare(b->name(), Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : firstNodeOffItsPort(*a)->address() < firstNodeOffItsPort(*b)->address();
    });
    return off;
}

QRectF FixtureLayer::boundaryRect() const
{
    if (d->fixtures.isEmpty())
        return QRectF(0, 0, 0, 0);
    bool first = true;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (Fixture* f : std::as_const(d->fixtures)) {
        const double x = f->x();
        const double y = f->y();
        const QSizeF size = coveredSize(*f);
        // The first fixture sets all four edges, which keeps the origin out of the result: a lone
        // fixture at (50,60), 20 by 10, gives exactly that box and not one that begins at (0,0).
        if (first) {
            left = x;
            top = y;
            right = x + size.width();
            bottom = y + size.height();
            first = false;
            continue;
        }
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + size.width());
        bottom = std::max(bottom, y + size.height());
    }
    return QRectF(left, top, right - left, bottom - top);
}

// Finds a place for a fixture that comes without one: a grid step in from the left and a grid step
// below the lowest edge. With a grid of 10 and the lowest edge at 90 that is (10,100), and on an
// empty map (10,10).
void FixtureLayer::getNextAvailPosition(double& x, double& y)
{
    double bottom = 0;
    for (Fixture* f : std::as_const(d->fixtures))
        bottom = std::max(bottom, f->y() + f->height());
    const int g = panAndScale()->gridSize();
    const QPointF p = panAndScale()->snapToGrid(QPointF(g, bottom + g));
    x = p.x();
    y = p.y();
}

QList<Fixture*> FixtureLayer::pasteFixtures(const XmlElement& first)
{
    QList<Fixture*> pasted;
    XmlElement e = first;
    while (!e.isNull()) {
        Fixture* f = nullptr;
        QString error;
        // A successful read moves the element on to the next one, which is what ends the loop; a
        // failed read does not.
        if (!Fixture::uniqueFixtureFromElement(e, this, *this, error, f)) {
            // A clipboard element that does not read is skipped; the reader
            // leaves the element where it was, so step past it here.
            qDebug() << "FixtureLayer::pasteFixtures skipped a fixture:" << error;
            delete f;
            e = e.nextSiblingElement(e.tagName());
            continue;
        }
        if (f)
            pasted.append(f);
    }
    if (pasted.isEmpty())
        return pasted;

    double minX = pasted.first()->x();
    double minY = pasted.first()->y();
    for (Fixture* f : std::as_const(pasted)) {
        minX = std::min(minX, f->x());
        minY = std::min(minY, f->y());
    }
    double x0 = 0, y0 = 0;
    getNextAvailPosition(x0, y0);
    // The block moves as a whole. Fixtures at (30,40) and (50,40), with the free place at
    // (10,100), go to (10,100) and (30,100).
    for (Fixture* f : std::as_const(pasted))
        f->setLocation(f->x() - minX + x0, f->y() - minY + y0);
    return pasted;
}

bool FixtureLayer::fixtureAddressLessThan(Fixture*& a, Fixture*& b)
{
    auto lowest = [](Fixture* f) {
        // A fixture without nodes sorts as if it began at address 0. Otherwise the lowest address
        // decides and not that of node 0, which need not be the lowest.
        if (f->nodeCount() == 0)
            return 0;
        int low = f->nodeAddress(0);
        for (int i = 1; i < f->nodeCount(); ++i)
            low = std::min(low, f->nodeAddress(i));
        return low;
    };
    return lowest(a) < lowest(b);
}

bool FixtureLayer::fixtureCenterXLessThan(Fixture*& a, Fixture*& b)
{
    return a->x() + a->width() * 0.5 < b->x() + b->width() * 0.5;
}

bool FixtureLayer::fixtureCenterYLessThan(Fixture*& a, Fixture*& b)
{
    return a->y() + a->height() * 0.5 < b->y() + b->height() * 0.5;
}

Fixture* FixtureLayer::lastFixtureAdded() const { return d->lastFixtureAdded; }
QList<Fixture*> FixtureLayer::selectedFixtures() const { return d->selection->fixtures(); }
FixtureSelection* FixtureLayer::selection() const { return d->selection; }
QPointF FixtureLayer::deltaPos() const { return d->dragPos->deltaPos(); }
void FixtureLayer::setKeepFilePositions(bool keep) { d->keepFilePositions = keep; }
bool FixtureLayer::keepsFilePositions() const { return d->keepFilePositions; }
DragPosWithSnap* FixtureLayer::dragTracker() const { return d->dragPos; }
Marquee* FixtureLayer::marquee() const { return d->marquee; }
FixtureLayerSM* FixtureLayer::stateMachine() const { return d->sm; }

bool FixtureLayer::active() const
{
    return mapWidget()->activeLayer() == FixtureLayerType;
}

QString FixtureLayer::activeAddressLayerPort() const
{
    const AddressLayer* address = mapWidget()->addressLayer();
    return address ? address->getCurrentPortName() : QString();
}

QString FixtureLayer::activeAddressLayerPortNumber() const
{
    const AddressLayer* address = mapWidget()->addressLayer();
    return address ? address->getCurrentPortNumber() : QString();
}

void FixtureLayer::aboutToAddOrDeleteMultipleFixtures()
{
    emit aboutToAddOrDeleteMultipleFixturesSignal();
}

// The machine's marquee starts here, and so can one begun by a direct call. Fixtures caught by an
// earlier gesture are forgotten.
void FixtureLayer::beginMarquee(double x, double y)
{
    d->marquee->start(x, y);
    // Three units off the start, so the rectangle has an area before the mouse moves.
    d->marquee->setPos(x + 3, y + 3);
    d->marqueeFixtures.clear();
    // Whoever ends a marquee has to switch this back on: endMarquee() does, and so do
    // on_sm_deactivateLayer() and the destructor when one is cut short.
    UndoManager::Instance()->enable(false);
}

void FixtureLayer::endMarquee()
{
    if (d->marquee->dragging())
        d->marquee->stop();
    UndoManager::Instance()->enable(true);
}

// --- selection batching ---

void FixtureLayer::handleFixtureActivated(const QString& uid, bool active)
{
    // The signal carries a uid; a fixture that is not in the table has no place in the selection
    // and is passed over.
    Fixture* f = d->fixtures.value(uid);
    if (!f)
        return;
    d->activatedStates.append({f, active});
    // Started anew at each change, so a run of them is applied together: for changes at 0, 150 and
    // 300 ms the batch runs at about 500 ms.
    d->activatedTimer->start(kActivationDelayMs);
}

void FixtureLayer::handleFixtureActivated_DPC()
{
    // Copied and cleared before anything is applied, so that a change reported meanwhile goes into
    // a new list and not into the one being walked.
    const QList<Impl::ActivatedState> pending = d->activatedStates;
    d->activatedStates.clear();
    d->applyingBatch = true;
    // The table's rows and the listeners follow the whole batch once.
    d->selection->beginBatch();
    for (const Impl::ActivatedState& s : pending) {
        if (!s.fixture)
            continue;
        // Applied in the order of arrival, so the last change decides: a fixture switched on and
        // then off ends up outside the selection.
        if (s.active)
            d->selection->addFixture(s.fixture);
        else
            d->selection->removeFixture(s.fixture);
    }
    d->selection->endBatch();
    // Has to be cleared before the end of this method, because writeSelectionToController()
    // returns at once while it is set.
    d->applyingBatch = false;
    // The table shows the selection afresh: its node rows may have changed.
    PropertyTable::Instance()->showDefaultModel();
    if (d->selection->count() > 0)
        showSelectionInPropertyTable();
    emit fixtureSelectionChanged(d->selection->fixtures());
    writeSelectionToController();
}


// --- live output ---

void FixtureLayer::writeSelectionToController()
{
    // Nothing is sent unless this layer is the active one, and during a batch the write at its end
    // stands for all of them.
    if (!active() || d->applyingBatch)
        return;
    ControllerModel* model = ControllerModel::Instance();
    Controller* controller = model->activeController();
    if (!controller || !controller->livePlayEnabled())
        return;
    Controller* own = model->fakeController();
    const QList<ControllerPort*> ownPorts = own ? own->portList() : QList<ControllerPort*>();
    // Fixtures are assigned to ports of the model's own controller, while the frame goes to the
    // connected one. Outputs are paired by position, and the smaller count limits both: 4 against
    // 2 gives two buffers.
    const int n = std::min(controller->portList().size(), ownPorts.size());
    if (n == 0)
        return;

    // All buffers start at 0. With nothing selected they are still sent, which puts out what an
    // earlier selection had lit.
    std::vector<std::vector<char>> storage(size_t(n), std::vector<char>(kDmxBufferSize, 0));
    if (d->selection->count() > 0) {
        const QStringList names = outputPortNames(own);
        for (Fixture* f : d->selection->fixtures()) {
            const int k = names.indexOf(f->portName()); // "Not Associated" matches no output
            if (k < 0 || k >= n)
                continue;
            for (int i = 0; i < f->nodeCount(); ++i) {
                const int address = f->node(i)->address();
                // Addresses count from 0 here, so 0 to 511 fit the buffer; a node without a valid
                // address falls outside and is skipped.
                if (address >= 0 && address < kDmxBufferSize)
                    storage[size_t(k)][size_t(address)] = char(255);
            }
        }
    }
    // These point into storage, which must be neither resized nor left before the controller has
    // been given the frame.
    QList<char*> frames;
    for (auto& buffer : storage)
        frames.append(buffer.data());
    controller->writeLivePlayFrame(frames);
}

// --- requests of the DMX map page ---

void FixtureLayer::handleRemoveFixtureRequest(QList<Fixture*> fixtureList)
{
    // Only fixtures that are both asked for and selected are removed. The list is taken before the
    // macro runs, since each removal changes the selection.
    const QList<Fixture*> selected = d->selection->fixtures();
    auto* macro = new MacroCommand(this, true);
    for (Fixture* f : fixtureList) {
        // Removing takes a fixture out of the selection: no deselect needed.
        if (f && selected.contains(f))
            macro->addCommand(new DeleteFixtureCommand(this, *this, *f));
    }
    if (macro->commandCount() == 0 || !macro->execute())
        delete macro;
}
void FixtureLayer::handleFixturesDragged(QMap<Fixture*, int> fixtures)
{
    if (fixtures.isEmpty())
        return;
    // One macro around all fixtures, with an inner one for each, so that dragging several counts
    // as a single step.
    auto* outer = new MacroCommand(this, true);
    outer->setDescription(tr("Set Fixture DMX Addresses"));
    for (auto it = fixtures.constBegin(); it != fixtures.constEnd(); ++it) {
        Fixture* f = it.key();
        const int offset = it.value();
        auto* inner = new MacroCommand(this, true);
        const int t = f->nodeType();
        // The last start at which a node of this type still fits into a universe.
        const int last = kDmxBufferSize
            - NodeProfileFactory::channelsForProfile(t) * NodeProfileFactory::bytesPerChannelForProfile(t);
        for (int i = 0; i < f->editableNodeCount(); ++i) {
            // Node addresses count from 0 and the command's from 1. With three channels of one
            // byte, last is 509: a node at 505 dragged by 10 stops at 509 and is set to 510. A
            // node at 5 dragged by -10 comes to -5 and is set to 1.
            const int a = std::min(f->editableNode(i)->address() + offset, last);
            const int oneBased = a <= 0 ? 1 : a + 1;
            // A null command means the address was refused, and that node keeps the one it has.
            if (Command* c = f->createSetNodeAddressCommand(this, i, oneBased))
                inner->addCommand(c);
        }
        inner->setDescription(tr("Set Fixture DMX Addresses"));
        outer->addCommand(inner);
    }
    if (!outer->execute())
        delete outer;
}
void FixtureLayer::handleFixtureLocationChanged(Fixture* fixture, qreal x, qreal y)
{
    Q_ASSERT(fixture);
    // Starting from zeros, a fixture at (50,60) with a size of 20 by 10 leaves left and top at 0
    // and moves right and bottom to 70.
    d->left = std::min(d->left, double(x));
    d->top = std::min(d->top, double(y));
    const QSizeF size = coveredSize(*fixture);
    d->right = std::max(d->right, x + size.width());
    d->bottom = std::max(d->bottom, y + size.height());
    const double w = d->right - d->left;
    const double h = d->bottom - d->top;
    // Edges only move outwards, so comparing width and height is enough to notice a change, and
    // moves inside the extent send nothing.
    if (w != d->lastWidth || h != d->lastHeight) {
        d->lastWidth = w;
        d->lastHeight = h;
        emit sizeChanged(QPointF(d->left, d->top), QPointF(d->right, d->bottom));
    }
}

// --- project file ---

QDomElement FixtureLayer::createElement(QDomDocument& doc, bool& ok)
{
    // Built through writeElement(), so an element made in memory and one written to another sink
    // have the same content.
    DomTreeBuilder tree(doc);
    writeElement(tree, ok);
    return tree.element();
}

void FixtureLayer::writeElement(DomElementSink& sink, bool& ok)
{
    ok = true;
    sink.begin(sink.document().createElement(QString::fromLatin1(kFixtureLayerElement)));
    const QList<Fixture*> fixtures = fixturesInUidOrder();
    for (Fixture* f : fixtures) {
        bool fixtureOk = true;
        sink.add(f->createElement(sink.document(), fixtureOk));
        // A fixture that fails does not stop the others: its element stays in, the rest are
        // written, and ok reports the failure at the end.
        if (!fixtureOk) {
            qDebug() << "Fixture failed to create xml element";
            ok = false;
        }
    }
    sink.end();
}

// Reads fixtures one by one and puts each on the map at once. After an error those already read
// stay, and the caller gets false with the error text.
bool FixtureLayer::loadElement(const XmlElement& parent, QString& error)
{
    XmlElement element = parent.firstChildElement(QString::fromLatin1(kFixtureLayerElement));
    if (element.isNull()) {
        error = tr("Found NULL FixtureLayer element");
        return false;
    }
    if (element.tagName() != QString::fromLatin1(kFixtureLayerElement)) {
        error = tr("Expected FixtureLayer element");
        return false;
    }
    XmlElement e = Fixture::firstElement(element);
    // A layer without fixtures is valid and loads as an empty one.
    if (e.isNull())
        return true;
    emit aboutToAddOrDeleteMultipleFixturesSignal();
    // The ports take the map's nodes first and work them out once at the end.
    const ControllerModel::NodeBatch batch;
    // The fixtures stored as selected join the selection together, once
    // reading stops, whether it ends or fails half way.
    struct SelectionBatch
    {
        FixtureLayer& layer;
        bool pending = false;
        ~SelectionBatch()
        {
            if (pending)
                layer.handleFixtureActivated_DPC();
        }
    } selected{*this};
    // Locals go in reverse order, so on each return below the selection takes its fixtures in
    // before the port batch closes.
    for (;;) {
        Fixture* f = nullptr;
        if (!Fixture::fixtureFromElement(e, this, *this, error, f)) {
            delete f; // half read; the fixtures read so far stay on the map
            return false;
        }
        // A read that succeeds without a fixture means there are no more elements.
        if (!f)
            return true;
        addFixture(f);
        if (f->active()) {
            // The flag was set while reading, before addFixture() connected the fixture's signal,
            // so the change has to be entered by hand.
            d->activatedStates.append({f, true});
            selected.pending = true;
        }
    }
}

// --- commands ---

Command* FixtureLayer::createDeleteFixtureCommand(QObject* parent, Fixture* fixture)
{
    Q_ASSERT(fixture);
    return new DeleteFixtureCommand(parent, *this, *fixture);
}

Command* FixtureLayer::createAddFixtureCommand(QObject* parent, int type, double width, double height, double x,
                                              double y, int nodeType, int curveType, double rotation, int profile,
                                              int ioMode, int onBoardCurveType, int huelockEnabled)
{
    return new AddFixtureCommand(parent, *this, type, width, height, x, y, nodeType, curveType, rotation, profile,
                                 ioMode, onBoardCurveType, huelockEnabled);
}

Command* FixtureLayer::createAddFixtureCommand(QObject* parent, int type, double x, double y, int nodeType,
                                              int curveType)
{
    return new AddFixtureCommand(parent, *this, type, x, y, nodeType, curveType, 0);
}

Command* FixtureLayer::createAddFixtureCommand(QObject* parent, int type, int nodeType, int curveType)
{
    double x = 0, y = 0;
    // No position was given, so the fixture goes below those already on the map. The place is
    // worked out now and not when the command runs.
    getNextAvailPosition(x, y);
    return new AddFixtureCommand(parent, *this, type, x, y, nodeType, curveType, 0);
}

Command* FixtureLayer::createAddFixtureCommand(QObject* parent, int type, int address, const QString& name,
                                              int nodeType, int curveType)
{
    return createAddFixtureCommand(parent, type, address, name, nodeType, QString(), QString(), curveType);
}

Command* FixtureLayer::createAddFixtureCommand(QObject* parent, int type, int address, const QString& name,
                                              int nodeType, const QString& supplyName, const QString& portNumber,
                                              int curveType)
{
    AddFixtureCommand::Settings settings;
    settings.type = type;
    // Fills both coordinates through references. The names and the address go into the settings as
    // they came.
    getNextAvailPosition(settings.x, settings.y);
    settings.supplyText = supplyName;
    settings.portText = portNumber;
    settings.name = name;
    settings.address = address;
    settings.nodeType = nodeType;
    settings.curveType = curveType;
    return new AddFixtureCommand(parent, *this, settings);
}

// Limits commands on the DMX page to the port it shows, so that deleting, selecting or deselecting
// all there leaves the fixtures of other ports alone. On other pages every fixture passes.
bool FixtureLayer::takesFixtureOnDmxPage(Fixture* fixture) const
{
    if (mapWidget()->activeLayer() != AddressLayerType)
        return true;
    return fixture->portName() == activeAddressLayerPort();
}

Command* FixtureLayer::createDeleteSelectedFixturesCommand(QObject*)
{
    // Null while a marquee is running, as in the select, deselect and paste commands below, so
    // callers must test the result.
    if (d->marquee->dragging())
        return nullptr;
    auto* macro = new FixtureMacroCommand(this, this, true);
    for (Fixture* f : d->selection->fixtures()) {
        if (!takesFixtureOnDmxPage(f))
            continue;
        // Deselected before it is deleted. Undone in reverse, the fixture is back on the map
        // before it is selected again.
        macro->addCommand(f->createSetFixtureActiveCommand(this, false));
        macro->addCommand(new DeleteFixtureCommand(this, *this, *f));
    }
    macro->setDescription(tr("Delete Fixtures"));
    return macro;
}

Command* FixtureLayer::createSelectAllFixturesCommand(QObject* parent)
{
    if (d->marquee->dragging())
        return nullptr;
    auto* macro = new MacroCommand(parent, true);
    for (Fixture* f : std::as_const(d->fixtures)) {
        // Fixtures already active get no command, so undoing the step leaves them selected.
        if (!f->active() && takesFixtureOnDmxPage(f))
            macro->addCommand(f->createSetFixtureActiveCommand(this, true));
    }
    macro->setDescription(tr("Select All Fixtures"));
    return macro;
}

Command* FixtureLayer::createDeselectAllFixturesCommand(QObject* parent)
{
    if (d->marquee->dragging())
        return nullptr;
    auto* macro = new MacroCommand(parent, true);
    for (Fixture* f : d->selection->fixtures()) {
        if (takesFixtureOnDmxPage(f))
            macro->addCommand(f->createSetFixtureActiveCommand(this, false));
    }
    macro->setDescription(tr("Deselect All Fixtures"));
    return macro;
}

MacroCommand* FixtureLayer::createSelectFixturesCommand(QObject*, const QList<Fixture*>& list)
{
    auto* macro = new MacroCommand(this, true);
    // The caller's list is taken as it is: neither the active flag nor the port shown on the DMX
    // page is checked, and a null entry is not allowed.
    for (Fixture* f : list)
        macro->addCommand(f->createSetFixtureActiveCommand(this, true));
    macro->setDescription(tr("Select all Fixtures"));
    return macro;
}

PasteFixturesCommand* FixtureLayer::createPasteFixturesCommand(QDomElement& copiedFixtures, QObject* parent)
{
    if (d->marquee->dragging())
        return nullptr;
    return new PasteFixturesCommand(copiedFixtures, parent, *this);
}

// --- frames ---

void FixtureLayer::allNodesToBlack()
{
    // Goes over the sorted runs of records instead of fixture by fixture, as commitNodes() does.
    NodeFrame::resetAll(d->frameRunList());
}

// Sends the nodes' colours to the ports and, given a painter, draws them. Without a painter, or on
// the map itself, the bytes go first in one pass; a painter for another device takes the slower
// way node by node.
void FixtureLayer::commitNodes(QPainter* painter)
{
    MapWidget* map = mapWidget();
    if (!painter || painter->device() == map) {
        // One pass over the records, bytes straight into the ports.
        NodeFrame::Reader colours;
        NodeFrame::forEach(d->frameRunList(), [&colours](NodeFrame& frame) { frame.commit(colours); });
        if (!painter)
            return;
        // The map keeps its picture of the nodes from frame to frame.
        painter->save();
        painter->setPen(QColor(Qt::lightGray));
        // When the picture answers that it did not draw, control falls through to the loop below,
        // which draws the nodes one at a time.
        const bool drawn =
            d->picture->paint(*painter, map->visibleRegion().boundingRect(), d->paintList(), layoutVersion());
        painter->restore();
        if (drawn)
            return;
    }
    // An image or a page: every node drawn as it commits.
    painter->save();
    painter->setPen(QColor(Qt::lightGray));
    // The paint list's order decides which of two overlapping nodes lies on top, so it is used
    // here and not the order of the frame records.
    for (Node* node : d->paintList())
        node->commit(painter);
    painter->restore();
}

// To be called whenever nodes join or leave a fixture on the map. It marks frames and paint order
// together and raises the layout version.
void FixtureLayer::nodesChanged()
{
    // An empty table's list is known at once; fixtures added next bring their records.
    if (d->fixtures.isEmpty()) {
        d->frames.clear();
        d->framesSorted = true;
        d->frameRuns.clear();
    }
    // An empty table has nothing to collect. Left clean, the list takes the records of the next
    // fixtures straight from enter().
    d->framesDirty = !d->fixtures.isEmpty();
    d->paintOrderDirty = true;
    geometryChanged();
}

void FixtureLayer::geometryChanged()
{
    ++d->layoutVersion;
}

void FixtureLayer::fixtureDraggingChanged(bool dragging)
{
    // The limit at 0 keeps an end without a start from making the count negative, which would hide
    // the next drag.
    d->draggingFixtures = qMax(0, d->draggingFixtures + (dragging ? 1 : -1));
    geometryChanged();
}

quint64 FixtureLayer::layoutVersion()
{
    // During a drag the offset changes in on_sm_drag() without a call to geometryChanged(), so
    // each question gets a new number until the last fixture is let go.
    if (d->draggingFixtures > 0)
        geometryChanged();
    return d->layoutVersion;
}

// Shows one colour on all nodes of the map, selected or not, through the active controller.
void FixtureLayer::livePreviewColor(const ZqColor& color)
{
    Controller* controller = ControllerModel::Instance()->activeController();
    if (!controller)
        return;
    for (Fixture* f : std::as_const(d->fixtures)) {
        for (int i = 0; i < f->nodeCount(); ++i) {
            Node* n = f->node(i);
            // The order matters: drop the old colour, lay on the new one, then hand it to the
            // port. With a null painter nothing is drawn on the map.
            n->reset();
            n->paint(nullptr, color);
            n->commit(nullptr);
        }
    }
    // Sent once after the loop, so the controller gets a complete frame instead of one for each
    // node.
    controller->writeLivePlayFrame();
}
