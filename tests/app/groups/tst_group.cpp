/*
 * Tests Group: reading and writing its element, finding and numbering the nodes its outline
 * covers, resizing, moving and point editing with undo, and handing the nodes to effects. A test
 * places named fixtures on a fresh MapRig, lays a group over them with makeGroup() and compares
 * short texts from describe() such as "A1 B2", a node's name followed by its order number. The
 * group works out its covered nodes on demand, so several tests call coveredNodes() or entryOf()
 * before they use the order. UndoManager, GroupListModel and PathLibrary are singletons shared
 * between the tests; cleanup() empties the first two before it deletes the rig.
 */
#include "support/maprig.h"
#include "support/recordingeffect.h"
#include "support/testfixtures.h"
#include "support/testmain.h"

#include "groups/bezierpoint.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "groups/nodeorderwidget.h"
#include "groups/groupsm.h"
#include "groups/path.h"
#include "groups/pathlibrary.h"
#include "groups/point.h"
#include "map/dragposwithsnap.h"
#include "map/grouplayer.h"
#include "project/orderednode.h"
#include "undo/command.h"
#include "undo/setgroupwidthcommand.h"
#include "undo/undomanager.h"

#include <QJSEngine>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

// The group model: file element, covered nodes, ordering, gestures and
// rendering onto the nodes.
class TestGroup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void roundTripKeepsEverything_data();
    void roundTripKeepsEverything();
    void emptyElementDefaults();
    void layoutSequenceAndSortedMode_data();
    void layoutSequenceAndSortedMode();
    void nodeOrderWithoutExcludedNodes();
    void longHandOrderLoadsAsWritten();
    void pasteGivesFreshIdentities();
    void dataRoles();
    void groupMayOutliveItsMap();
    void layoutChooserMadeWhenFirstAsked();

    void setWidthLimitsAndSteps();
    void widthCommandIsOneStepWithItsRedo();
    void handleOneDragClampsInOneStep();
    void resizeWithoutMovementRecordsNothing();
    void flatOutlineRefusesResize();
    void moveIsOneStepWithOrderAndExclusions();
    void pressFrameIsThreeUnitsWide_data();
    void pressFrameIsThreeUnitsWide();
    void pointDragLeftOfOriginRezeroes();
    void penAddsPointAtClick();

    void plainNumberingWithExclusion();
    void excludingUncoveredNodeChangesNothing();
    void rowNumbering_data();
    void rowNumbering();
    void sameIndexKeepsNumbers();
    void sameIndexFillsFromOne();
    void sameIndexZeroEntries();
    void removeGapsAndUndo();
    void numberingByHandStepAndUndo_data();
    void numberingByHandStepAndUndo();

    void orderingTable_data();
    void orderingTable();
    void orderingBeyondTheIntRange_data();
    void orderingBeyondTheIntRange();
    void emptyGroupOnlyStoresSettings();
    void tinyNodesOrderWithoutDivisionByZero();
    void samePositionKeepsTheEarlierEntry_data();
    void samePositionKeepsTheEarlierEntry();
    void setNodeOrderByHand();

    void renderListPath();
    void renderListPathUnscaled();
    void renderListPathWithOneColor_data();
    void renderListPathWithOneColor();
    void renderColorListPath();
    void renderImagePath();
    void renderEmptyGroup();
    void renderPointsFollowTheNodesAndTheMap_data();
    void renderPointsFollowTheNodesAndTheMap();
    void emptyGroupFindsNodesThatArrive_data();
    void emptyGroupFindsNodesThatArrive();
    void scriptConversion();
    void paintFromColorListCounts_data();
    void paintFromColorListCounts();
    void halfTransparentBlendsTwiceOffTheListPath();

private:
    MapRig* m_rig = nullptr;
    Group* makeGroup(double x = 90, double y = 90);
    QString describe(Group* g, const QList<OrderedNode*>& list) const;
};

void TestGroup::init()
{
    UndoManager::Instance()->clear();
    m_rig = new MapRig;
}

void TestGroup::cleanup()
{
    // The group list and the undo steps can still refer to groups on this map, so both are emptied
    // before the rig and its map go.
    GroupListModel::Instance()->clear();
    UndoManager::Instance()->clear();
    delete m_rig;
    m_rig = nullptr;
}

// The default path is a square of four points, 250 wide and high. At the default position the
// group reaches from 90 to 340, so a fixture at 100 lies inside and one at 400 outside.
Group* TestGroup::makeGroup(double x, double y)
{
    auto* g = new Group(&m_rig->map, m_rig->map);
    g->addDefaultPath();
    g->setX(x);
    g->setY(y);
    return g;
}

QString TestGroup::describe(Group* g, const QList<OrderedNode*>& list) const
{
    Q_UNUSED(g)
    return m_rig->describe(list);
}

// Calls coveredNodes() for its effect and not for its result: it brings the order up to date with
// the nodes under the outline. The entry returned belongs to the group, and the result is null for
// a node that has none.
static OrderedNode* entryOf(Group* g, Node* node)
{
    g->coveredNodes();
    for (OrderedNode* on : g->nodeOrder()) {
        if (on->getNode() == node)
            return on;
    }
    return nullptr;
}

void TestGroup::roundTripKeepsEverything_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::newRow("sorted") << true;
    QTest::newRow("same index") << false;
}

void TestGroup::roundTripKeepsEverything()
{
    QFETCH(bool, sorted);
    m_rig->place("A", 100, 100);
    m_rig->place("B", 120, 100);
    m_rig->place("C", 140, 100);
    // The fractions show that the position is written and read without being cut to whole numbers.
    Group* g = makeGroup(90.25, 80.5);
    g->setName("Wall wash");
    // A fifth point of another type joins the four of the default path, so that point types and
    // control points have to survive as well.
    g->path()->addPoint(new BezierPoint(g, 125, 260, 200, 255.5, 50, 255.5));
    g->setExcludedNodes({entryOf(g, m_rig->nodes["B"])});
    if (sorted) {
        // A mode counts by its remainder by 6. 8 % 6 is 2, a raster mode, so the raster flag
        // passed with it is true.
        g->orderNodes(3, true, 8);
    } else {
        // The counterpart of the sorted case: the group keeps existing numbers instead of being
        // ordered by a layout. The checks at the end expect exactly one of the two switches to be
        // on.
        g->setSorted(false);
        g->setReuseExistingOrder(true);
    }
    // Brings the order up to date before it is written down, so that the text taken here and the
    // written element describe the same state.
    g->coveredNodes();
    const QString before = describe(g, g->nodeOrder());
    const QString excludedBefore = describe(g, g->excludedNodes());

    QDomDocument doc;
    bool ok = false;
    QDomElement e = g->createElement(doc, ok);
    QVERIFY(ok);
    e.setAttribute("width", 999); // the outline, not the attribute, gives the size
    QDomElement root = doc.createElement("List");
    root.appendChild(e);
    XmlElement first = Group::firstElement(root);
    QString error;
    Group* read = nullptr;
    QVERIFY(Group::groupFromElement(first, &m_rig->map, error, m_rig->map, read));
    // Reading moves the element on to the next group in the list. There was just one, so it ends
    // up null.
    QVERIFY(first.isNull());
    // Plain reading keeps the identity of the group and of its path, in contrast to pasting, which
    // is tested further down.
    QCOMPARE(read->uid(), g->uid());
    QCOMPARE(read->name(), QStringLiteral("Wall wash"));
    QCOMPARE(read->x(), 90.25);
    QCOMPARE(read->y(), 80.5);
    QCOMPARE(read->path()->uid(), g->path()->uid());
    QCOMPARE(read->path()->numPoints(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(read->path()->pointAt(i)->type(), g->path()->pointAt(i)->type());
        QCOMPARE(read->path()->pointAt(i)->pt(), g->path()->pointAt(i)->pt());
        QCOMPARE(read->path()->pointAt(i)->cl(), g->path()->pointAt(i)->cl());
        QCOMPARE(read->path()->pointAt(i)->cr(), g->path()->pointAt(i)->cr());
    }
    QCOMPARE(read->width(), g->width());
    QCOMPARE(read->height(), g->height());
    QCOMPARE(describe(read, read->nodeOrder()), before);
    QCOMPARE(describe(read, read->excludedNodes()), excludedBefore);
    // An excluded node is stored with its number, so B is still 2 after reading.
    QCOMPARE(excludedBefore, QStringLiteral("B2"));
    QCOMPARE(read->isSorted(), sorted);
    QCOMPARE(read->reuseExistingOrder(), !sorted);
    QCOMPARE(read->getMode(), g->getMode());
    QCOMPARE(read->getRaster(), g->getRaster());
    QCOMPARE(read->getLayout(), g->getLayout());
    QCOMPARE(read->active(), g->active());
}

// An element without attributes or children still gives a usable group: a placeholder name, an
// empty uid, position 0, 0, an outline 250 wide, and neither active nor sorted.
void TestGroup::emptyElementDefaults()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<List><Group/></List>")));
    XmlElement e = Group::firstElement(doc.documentElement());
    QString error;
    Group* g = nullptr;
    QVERIFY(Group::groupFromElement(e, &m_rig->map, error, m_rig->map, g));
    QCOMPARE(g->name(), QStringLiteral("empty attribute"));
    QCOMPARE(g->uid(), QString());
    QCOMPARE(QPointF(g->x(), g->y()), QPointF(0, 0));
    QCOMPARE(g->width(), 250.0);
    QVERIFY(!g->active());
    QVERIFY(g->nodeOrder().isEmpty());
    QVERIFY(g->excludedNodes().isEmpty());
    QVERIFY(!g->isSorted());
}

void TestGroup::layoutSequenceAndSortedMode_data()
{
    QTest::addColumn<int>("sorted");
    QTest::addColumn<int>("mode");
    // The element carries both LayoutSequence 5 and nodeOrderMode 11. They have the same remainder
    // by 6, so the stored number itself shows which of the two was taken.
    QTest::newRow("not sorted: the sequence") << 0 << 5;
    QTest::newRow("sorted: ordering sets the full mode") << 1 << 11;
}

void TestGroup::layoutSequenceAndSortedMode()
{
    QFETCH(int, sorted);
    QFETCH(int, mode);
    m_rig->place("A", 100, 100);
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<Group x=\"90\" y=\"90\" LayoutSequence=\"5\" nodeOrderMode=\"11\" "
                                          "nodeOrderSorted=\"%1\"><NodeOrder/><ExcludedNodes/></Group>")
                               .arg(sorted)));
    XmlElement e = doc.documentElement();
    QString error;
    Group* g = nullptr;
    QVERIFY(Group::groupFromElement(e, &m_rig->map, error, m_rig->map, g));
    QCOMPARE(g->getMode(), mode);
}

// A node order is read even when the element has no list of excluded nodes. A keeps its 7 and the
// entry whose uid matches no node is dropped, but both order switches stay off although the
// element sets them to 1.
void TestGroup::nodeOrderWithoutExcludedNodes()
{
    Node* a = m_rig->place("A", 100, 100);
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<Group x=\"90\" y=\"90\" nodeOrderSorted=\"1\" nodeOrderSameIndex=\"1\">"
                                          "<NodeOrder><node uid=\"%1\" nodeOrderOrderNumber=\"7\"/>"
                                          "<node uid=\"{gone}\" nodeOrderOrderNumber=\"2\"/></NodeOrder></Group>")
                               .arg(a->uid())));
    XmlElement e = doc.documentElement();
    QString error;
    Group* g = nullptr;
    QVERIFY(Group::groupFromElement(e, &m_rig->map, error, m_rig->map, g));
    QCOMPARE(describe(g, g->nodeOrder()), QStringLiteral("A7"));
    QVERIFY(!g->isSorted());
    QVERIFY(!g->reuseExistingOrder());
}

// A hand-made order naming ten thousand nodes, in no order the map knows,
// with uids of nodes that are gone among them: read back entry for entry.
void TestGroup::longHandOrderLoadsAsWritten()
{
    FixtureLayer& layer = *m_rig->map.fixtureLayer();
    QList<Node*> nodes;
    for (int f = 0; f < 100; ++f) {
        Fixture* fixture = makeTestFixture(layer, 100, 0, &layer);
        // The fixtures lie at 1000 and beyond, well outside a group at 90. The order is later read
        // with nodeOrder() alone, so the test sees the entries as they were loaded.
        fixture->setLocation(1000 + f * 20, 1000);
        layer.addFixture(fixture);
        nodes += fixture->nodes();
    }
    // A fixed seed gives the same shuffle on every run, so a failure can be repeated. The unsigned
    // multiplication may wrap, which is well defined.
    quint32 state = 63;
    for (qsizetype i = nodes.size() - 1; i > 0; --i) {
        // Shuffles from the back: entry i changes places with one from 0 to i. The lowest 8 bits
        // are shifted away because the low bits of such a generator repeat after few steps.
        state = state * 1664525u + 1013904223u;
        nodes.swapItemsAt(i, qsizetype((state >> 8) % quint32(i + 1)));
    }
    QString xml = QStringLiteral("<Group x=\"90\" y=\"90\"><NodeOrder>");
    QStringList expected;
    for (int i = 0; i < nodes.size(); ++i) {
        // The numbers jump and repeat: entry 0 gets 1, entry 1 gets 8, and entry 5000 gets 1
        // again, since 35000 % 5000 is 0. An order rebuilt by counting would not match.
        const int number = 1 + (i * 7) % 5000;
        xml += QStringLiteral("<node uid=\"%1\" nodeOrderOrderNumber=\"%2\"/>").arg(nodes[i]->uid()).arg(number);
        expected << nodes[i]->uid() + QLatin1Char('#') + QString::number(number);
        // One entry in a thousand is followed by a uid that no node has. These ten are left out of
        // the expected list, so loading has to skip them without shifting what follows.
        if (i % 1000 == 0)
            xml += QStringLiteral("<node uid=\"{gone %1}\" nodeOrderOrderNumber=\"3\"/>").arg(i);
    }
    xml += QStringLiteral("</NodeOrder></Group>");
    QDomDocument doc;
    QVERIFY(doc.setContent(xml));
    XmlElement e = doc.documentElement();
    QString error;
    Group* g = nullptr;
    QVERIFY(Group::groupFromElement(e, &m_rig->map, error, m_rig->map, g));
    QStringList loaded;
    for (OrderedNode* on : g->nodeOrder())
        loaded << on->getNode()->uid() + QLatin1Char('#') + QString::number(on->getOrderNumber());
    QCOMPARE(loaded.size(), 10000);
    // Compares uid and number position by position, so a wrong sequence fails even when the set of
    // entries is right.
    QCOMPARE(loaded, expected);
}

void TestGroup::pasteGivesFreshIdentities()
{
    Group* g = makeGroup();
    QDomDocument doc;
    bool ok = false;
    QDomElement root = doc.createElement("CopiedGroups");
    root.appendChild(g->createElement(doc, ok));
    QString error;
    Group* p1 = nullptr;
    Group* p2 = nullptr;
    // Both elements start from the same copied list, as when one copy is pasted twice. The two
    // results have to differ from each other as well as from the original.
    XmlElement e1 = Group::firstElement(root);
    XmlElement e2 = Group::firstElement(root);
    QVERIFY(Group::uniqueGroupFromElement(e1, &m_rig->map, error, m_rig->map, p1));
    QVERIFY(Group::uniqueGroupFromElement(e2, &m_rig->map, error, m_rig->map, p2));
    QVERIFY(p1->uid() != p2->uid() && p1->uid() != g->uid() && !p1->uid().isEmpty());
    QVERIFY(p1->path()->uid() != p2->path()->uid() && p1->path()->uid() != g->path()->uid());
    // The pasted paths got uids of their own, so the library still finds the original path under
    // its uid.
    QCOMPARE(PathLibrary::Instance()->getPath(g->path()->uid()), g->path());
}

void TestGroup::dataRoles()
{
    Group* g = makeGroup();
    g->setName("Stage");
    QCOMPARE(g->data(Qt::DisplayRole).toString(), QStringLiteral("Stage"));
    QCOMPARE(g->data(Qt::EditRole).toString(), QStringLiteral("Stage"));
    QCOMPARE(g->data(Qt::ToolTipRole).toString(), QStringLiteral("Group \"Stage\""));
    QVERIFY(!g->data(Qt::DecorationRole).isValid());
}

void TestGroup::groupMayOutliveItsMap()
{
    auto* map = new MapWidget;
    // The group gets no parent, so deleting the map does not delete it, and the test has to do so
    // itself.
    auto* g = new Group(nullptr, *map);
    g->addDefaultPath();
    QVERIFY(g->nodeOrderWidget());
    delete map; // takes the layout chooser with it
    // Once the map is gone the group reports no chooser. It neither returns the old pointer nor
    // makes a new widget.
    QVERIFY(!g->nodeOrderWidget());
    delete g; // the chooser is not deleted twice
}

// The chooser is made when first asked for, with the layout the group last
// gave it (a loaded or undone order) before it existed.
void TestGroup::layoutChooserMadeWhenFirstAsked()
{
    Group* g = makeGroup();
    QVERIFY(!m_rig->map.findChild<NodeOrderWidget*>());
    g->restoreOrderImage(5, true, 3);
    // Restoring an order must not create the widget. The group remembers the values and passes
    // them on when the chooser is first asked for.
    QVERIFY(!m_rig->map.findChild<NodeOrderWidget*>());

    NodeOrderWidget* chooser = g->nodeOrderWidget();
    QVERIFY(chooser);
    // Layouts come in pairs, two for a starting corner, so layout 5 shows as quarter 5 / 2 = 2 in
    // whole numbers.
    QCOMPARE(chooser->quarter(), 2);
    QCOMPARE(chooser->mode(), 3);
    QVERIFY(chooser->raster());
    QCOMPARE(g->nodeOrderWidget(), chooser);

    // Made, it follows the group directly.
    g->restoreOrderImage(0, false, 0);
    QCOMPARE(chooser->quarter(), 0);
    QCOMPARE(chooser->mode(), 0);
    QVERIFY(!chooser->raster());
}

void TestGroup::setWidthLimitsAndSteps()
{
    Group* g = makeGroup();
    UndoManager* um = UndoManager::Instance();
    // Setting the width the group already has records no undo step.
    g->setWidth(g->width());
    QCOMPARE(um->undoCount(), 0);
    g->setWidth(3);
    // A width of 3 is raised to the smallest allowed one, 10. It is still one step, and undoing it
    // returns to 250 and not to some value in between.
    QCOMPARE(g->width(), 10.0);
    QCOMPARE(um->undoCount(), 1);
    QCOMPARE(um->lastCommand()->description(), QStringLiteral("Resize group"));
    um->undo();
    QCOMPARE(g->width(), 250.0);
    g->setHeight(100);
    QCOMPARE(g->height(), 100.0);
    QCOMPARE(g->width(), 250.0);
}

void TestGroup::widthCommandIsOneStepWithItsRedo()
{
    Group* g = makeGroup();
    UndoManager* um = UndoManager::Instance();
    auto* command = g->createSetGroupWidthCommand(nullptr, 400);
    // Executing the command also records it. Undoing and redoing then move that one step between
    // the two stacks without adding another.
    QVERIFY(command->execute());
    QCOMPARE(g->width(), 400.0);
    QCOMPARE(um->undoCount(), 1);
    um->undo();
    QCOMPARE(g->width(), 250.0);
    QCOMPARE(um->undoCount(), 0);
    QCOMPARE(um->redoCount(), 1);
    um->redo();
    QCOMPARE(g->width(), 400.0);
    QCOMPARE(um->undoCount(), 1);
    QCOMPARE(um->redoCount(), 0);
    // The upper limit is applied when the command is made: 50000 becomes 35000. A value that is
    // too small is kept in the command as given.
    QCOMPARE(static_cast<SetGroupWidthCommand*>(g->createSetGroupWidthCommand(nullptr, 50000))->value(), 35000.0);
    QCOMPARE(static_cast<SetGroupWidthCommand*>(g->createSetGroupWidthCommand(nullptr, -5))->value(), -5.0);
}

// Builds an outline with known round sizes, starting at the origin, so that the tests can work out
// where the handles lie.
static Path* rectanglePath(double w, double h)
{
    Path* path = PathLibrary::Instance()->createNewPath();
    path->addPoint(0, 0);
    path->addPoint(w, 0);
    path->addPoint(w, h);
    path->addPoint(0, h);
    return path;
}

// Sends a mouse move with no button held. The group learns from it which handle is under the
// pointer, so a resize test has to call this before handleStartDrag().
static void mouseMove(Group* g, const QPointF& pos)
{
    QMouseEvent e(QEvent::MouseMove, pos, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    g->handleMouseMove(&e);
}

void TestGroup::handleOneDragClampsInOneStep()
{
    auto* g = new Group(&m_rig->map, m_rig->map);
    g->addPath(rectanglePath(100, 50));
    g->setX(200);
    g->setY(100);
    const QPointF handle(197, 97); // handle 1 lies 3 pixels outside the top-left corner
    QCOMPARE(g->overResizeWidget(handle), 1);
    mouseMove(g, handle);
    QCOMPARE(g->stateMachine()->currentState(), GroupSM::GroupMayResizeState);
    g->handleStartDrag(handle);
    // The right edge stays at 200 + 100 = 300. Moving the left edge 200 to the right would pass
    // it, so the width stops at 10 and x at 300 - 10 = 290.
    g->handleDrag(QPointF(100, 0));
    g->handleDrag(QPointF(100, 0));
    QCOMPARE(g->width(), 10.0);
    QCOMPARE(g->x(), 290.0);
    g->handleStopDrag(handle + QPointF(200, 0));
    QCOMPARE(g->width(), 10.0);
    QCOMPARE(g->x(), 290.0);
    QCOMPARE(g->height(), 50.0);
    UndoManager* um = UndoManager::Instance();
    // The two drags and the release make one step, which holds width and position together: undo
    // brings back 100 and 200, redo 10 and 290.
    QCOMPARE(um->undoCount(), 1);
    QCOMPARE(um->lastCommand()->description(), QStringLiteral("Resize group"));
    um->undo();
    QCOMPARE(g->width(), 100.0);
    QCOMPARE(g->x(), 200.0);
    um->redo();
    QCOMPARE(g->width(), 10.0);
    QCOMPARE(g->x(), 290.0);
}

void TestGroup::resizeWithoutMovementRecordsNothing()
{
    auto* g = new Group(&m_rig->map, m_rig->map);
    g->addPath(rectanglePath(100, 50));
    mouseMove(g, QPointF(g->x() + 103, g->y() + 25)); // handle 4
    g->handleStartDrag(QPointF(g->x() + 103, g->y() + 25));
    g->handleStopDrag(QPointF(g->x() + 103, g->y() + 25));
    // A press and release on a handle without a drag in between leaves the undo list empty.
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QCOMPARE(g->width(), 100.0);
}

void TestGroup::flatOutlineRefusesResize()
{
    auto* g = new Group(&m_rig->map, m_rig->map);
    Path* flat = PathLibrary::Instance()->createNewPath();
    // Two points on one vertical line give an outline with a height of 80 and no width, which no
    // factor can stretch.
    flat->addPoint(0, 0);
    flat->addPoint(0, 80);
    g->addPath(flat);
    // Without width the left and right handles overlap; the right one wins.
    const QPointF handle(g->x() + 3, g->y() + 40);
    QCOMPARE(g->overResizeWidget(handle), 4);
    mouseMove(g, handle);
    g->handleStartDrag(handle);
    g->handleDrag(QPointF(30, 0));
    g->handleStopDrag(handle + QPointF(30, 0));
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QCOMPARE(g->x(), 100.0);
    QCOMPARE(flat->pointAt(1)->pt(), QPointF(0, 80));
    g->setHeight(200);
    // The height is refused as well, although it is not 0 itself: an outline that is flat in one
    // direction is not resized in the other either.
    QCOMPARE(g->height(), 80.0);
}

void TestGroup::moveIsOneStepWithOrderAndExclusions()
{
    m_rig->place("A", 100, 100);
    m_rig->place("B", 400, 100);
    // The group reaches from 90 to 340. After the drag by 100 it reaches from 190 to 440, which
    // leaves A at 100 and takes in B at 400.
    Group* g = makeGroup(90, 90); // covers A only
    // The layer is given just the uid of the group to drag, so the group is put in the list model
    // first.
    GroupListModel::Instance()->addGroup(g);
    g->setExcludedNodes({entryOf(g, m_rig->nodes["A"])});
    const QString orderBefore = describe(g, g->nodeOrder());
    QCOMPARE(orderBefore, QStringLiteral("A1"));
    GroupLayer* layer = m_rig->map.groupLayer();
    layer->prepare_SetCurrentGroup(g->uid());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(150, 150), QPointF(150, 150), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    layer->on_sm_startDrag(&press);
    QMouseEvent move(QEvent::MouseMove, QPointF(250, 150), QPointF(250, 150), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    layer->on_sm_drag(&move);
    QCOMPARE(g->x(), 190.0); // live
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(250, 150), QPointF(250, 150), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    layer->on_sm_stopDrag(&release);
    UndoManager* um = UndoManager::Instance();
    QCOMPARE(um->undoCount(), 1);
    QCOMPARE(um->lastCommand()->description(), QStringLiteral("Drag groups"));
    QCOMPARE(g->x(), 190.0);
    QCOMPARE(g->y(), 90.0);
    // The group has looked for its nodes again at the new place and starts numbering at 1.
    QCOMPARE(describe(g, g->coveredNodes()), QStringLiteral("B1"));
    QVERIFY(g->excludedNodes().isEmpty()); // A is no longer covered
    um->undo();
    QCOMPARE(g->x(), 90.0);
    // The one step also holds the order and the exclusions. Restoring the position alone would
    // cover A again but lose that it was excluded.
    QCOMPARE(describe(g, g->nodeOrder()), orderBefore);
    QCOMPARE(describe(g, g->excludedNodes()), QStringLiteral("A1"));
}

// The group's left edge is at 100, so x = 98 lies within the frame of 3 around it and x = 96 does
// not.
void TestGroup::pressFrameIsThreeUnitsWide_data()
{
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<bool>("reaches");
    QTest::newRow("2 outside") << QPointF(98, 150) << true;
    QTest::newRow("4 outside") << QPointF(96, 150) << false;
}

void TestGroup::pressFrameIsThreeUnitsWide()
{
    QFETCH(QPointF, press);
    QFETCH(bool, reaches);
    Group* g = makeGroup(100, 100);
    g->handleStartPenMode();
    QMouseEvent e(QEvent::MouseButtonPress, press, press, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    g->handleMousePress(&e);
    // In pen mode a press that reaches the group adds a point, so the number of points tells
    // whether the press got through.
    QCOMPARE(g->path()->numPoints(), reaches ? 5 : 4);
}

void TestGroup::pointDragLeftOfOriginRezeroes()
{
    Group* g = makeGroup(100, 100);
    g->handleStartEditPoints();
    auto press = [&](QPointF p) {
        QMouseEvent e(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        g->handleMousePress(&e);
    };
    press(QPointF(100, 100)); // selects the top-left point
    UndoManager* um = UndoManager::Instance();
    // Clears whatever the press recorded, so that the count below is about the drag alone.
    um->clear();
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 100), QPointF(80, 100), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    g->handleMouseMove(&move);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(80, 100), QPointF(80, 100), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    g->handleMouseRelease(&up);
    // The move and the group's new position are one step.
    QCOMPARE(um->undoCount(), 1);
    QCOMPARE(um->lastCommand()->description(), QStringLiteral("Move Points"));
    QCOMPARE(g->x(), 80.0);
    // The point was dragged to -20. The group moves left by 20 and the points shift right by 20,
    // so that the outline starts at 0 again and the point at 250 now reads 270. On the map the
    // other points have not moved.
    QCOMPARE(g->path()->pointAt(0)->pt(), QPointF(0, 0));
    QCOMPARE(g->path()->pointAt(1)->pt(), QPointF(270, 0));
    um->undo();
    // Undo has to take back the position and the points together. Either one alone would leave the
    // outline displaced by 20.
    QCOMPARE(g->x(), 100.0);
    QCOMPARE(g->path()->pointAt(0)->pt(), QPointF(0, 0));
    QCOMPARE(g->path()->pointAt(1)->pt(), QPointF(250, 0));
}

void TestGroup::penAddsPointAtClick()
{
    Group* g = makeGroup(100, 100);
    g->handleStartPenMode();
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(100, 100), QPointF(100, 100), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    g->handleMousePress(&e);
    QCOMPARE(g->path()->numPoints(), 5);
    // The click lies on the existing top-left point, yet the pen appends a new one. Its place is
    // stored relative to the group: 100 - 100 = 0.
    QCOMPARE(g->path()->pointAt(4)->pt(), QPointF(0, 0));
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Add Point"));
    UndoManager::Instance()->undo();
    QCOMPARE(g->path()->numPoints(), 4);
}

void TestGroup::plainNumberingWithExclusion()
{
    m_rig->place("A", 100, 100);
    m_rig->place("B", 120, 100);
    m_rig->place("C", 140, 100);
    Group* g = makeGroup();
    QCOMPARE(describe(g, g->coveredNodes()), QStringLiteral("A1 B2 C3"));
    g->setExcludedNodes({entryOf(g, m_rig->nodes["B"])});
    // An excluded node does not use up a number: B shows 2 and C gets the same 2. Leaving out the
    // excluded ones, as coveredNodes() does, gives 1 and 2 without a gap.
    QCOMPARE(describe(g, g->allCoveredNodes()), QStringLiteral("A1 B2 C2"));
    QCOMPARE(describe(g, g->coveredNodes()), QStringLiteral("A1 C2"));
    QCOMPARE(g->numberOfNodes(), 2);
}

void TestGroup::excludingUncoveredNodeChangesNothing()
{
    m_rig->place("A", 100, 100);
    Node* far = m_rig->place("Z", 900, 900);
    Group* g = makeGroup();
    const QString before = describe(g, g->allCoveredNodes());
    auto* outside = new OrderedNode(far, 1);
    // The entry is made by hand for a node outside the outline and given the group as parent,
    // which then deletes it.
    outside->setParent(g);
    g->setExcludedNodes({outside});
    QCOMPARE(describe(g, g->allCoveredNodes()), before);
    QCOMPARE(describe(g, g->coveredNodes()), before);
}

void TestGroup::rowNumbering_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("numbers");
    // Mode 4 gives a row one number. From the top the two active rows get 1 and 2, and the
    // excluded middle one gets 0.
    QTest::newRow("layout 0") << 0 << "top1 middle0 bottom2";
    // Counted from the bottom, the active rows get 1 and 2 again, but here the excluded row is
    // given 3, after the active ones.
    QTest::newRow("layout 4") << 4 << "top2 middle3 bottom1";
}

void TestGroup::rowNumbering()
{
    QFETCH(int, layout);
    QFETCH(QString, numbers);
    m_rig->place("top", 20, 10.4);
    m_rig->place("middle", 20, 20.6);
    m_rig->place("bottom", 20, 30.0);
    Group* g = makeGroup(0, 0);
    g->setExcludedNodes({entryOf(g, m_rig->nodes["middle"])});
    g->orderNodes(layout, false, 4);
    QStringList got;
    for (OrderedNode* on : g->allCoveredNodes())
        got << m_rig->nameOf(on->getNode()) + QString::number(on->getOrderNumber());
    // Both lists are sorted because this test is about the number a node gets and not about the
    // sequence of the entries.
    got.sort();
    QStringList want = numbers.split(' ');
    want.sort();
    QCOMPARE(got, want);
    // The excluded middle row is not counted, neither as a row nor as an order number.
    QCOMPARE(g->rowColumnCount(), 2);
    QCOMPARE(g->orderNumberOfActiveNodes(), 2);
}

static Group* readSameIndexGroup(MapRig& rig, const QList<QPair<QString, int>>& kept)
{
    return rig.sameIndexGroup(kept);
}

void TestGroup::sameIndexKeepsNumbers()
{
    m_rig->place("A", 10, 10);
    m_rig->place("B", 30, 10);
    Node* c = m_rig->place("C", 50, 10);
    Node* d = m_rig->place("D", 600, 10);
    Group* g = readSameIndexGroup(*m_rig, {{"A", 1}, {"B", 2}, {"C", 5}});
    QVERIFY(g->reuseExistingOrder());
    QCOMPARE(describe(g, g->allCoveredNodes()), QStringLiteral("A1 B2 C5"));
    c->fixture()->setLocation(700, 10);
    d->fixture()->setLocation(70, 10);
    // Makes the group work out its covered nodes again after C has moved out and D has moved in.
    g->clearCache();
    // A and B keep their numbers. D does not inherit the 5 of the node that left but gets the
    // lowest free number, 3.
    QCOMPARE(describe(g, g->allCoveredNodes()), QStringLiteral("A1 B2 D3"));
}

void TestGroup::sameIndexFillsFromOne()
{
    m_rig->place("A", 10, 10);
    m_rig->place("B", 30, 10);
    m_rig->place("C", 50, 10);
    Group* g = readSameIndexGroup(*m_rig, {{"A", 1}, {"B", 5}});
    // C has no stored number. It gets the lowest free one, 2, and not the one after the highest,
    // 6.
    QCOMPARE(describe(g, g->allCoveredNodes()), QStringLiteral("A1 B5 C2"));
}

void TestGroup::sameIndexZeroEntries()
{
    m_rig->place("A", 10, 10);
    m_rig->place("B", 30, 10);
    m_rig->place("C", 50, 10);
    Group* g = readSameIndexGroup(*m_rig, {{"A", 4}, {"B", 0}, {"C", 0}});
    // Entries read with number 0 are numbered on from the highest number present: B shares A's 4
    // and C gets 5.
    QCOMPARE(describe(g, g->allCoveredNodes()), QStringLiteral("A4 B4 C5"));
}

void TestGroup::removeGapsAndUndo()
{
    m_rig->place("A", 10, 10);
    m_rig->place("B", 30, 10);
    m_rig->place("C", 50, 10);
    m_rig->place("D", 70, 10);
    // 2 and 4 to 6 are missing, and B and C share 3. Closing the gaps has to keep that sharing: 1,
    // 3, 3, 7 becomes 1, 2, 2, 3.
    Group* g = readSameIndexGroup(*m_rig, {{"A", 1}, {"B", 3}, {"C", 3}, {"D", 7}});
    QVERIFY(g->enableRemoveNodeOrderGaps());
    QCOMPARE(describe(g, g->allCoveredNodes()), QStringLiteral("A1 B3 C3 D7"));
    Command* gaps = g->createRemoveNodeOrderGapsCommand();
    QVERIFY(gaps->execute());
    QCOMPARE(describe(g, g->allCoveredNodes()), QStringLiteral("A1 B2 C2 D3"));
    // There is no gap left, so the command is no longer offered. After the undo it is offered
    // again.
    QVERIFY(!g->enableRemoveNodeOrderGaps());
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Remove Node Order Gaps"));
    UndoManager::Instance()->undo();
    QCOMPARE(describe(g, g->allCoveredNodes()), QStringLiteral("A1 B3 C3 D7"));
    QVERIFY(g->enableRemoveNodeOrderGaps());
    UndoManager::Instance()->redo();
    QCOMPARE(describe(g, g->allCoveredNodes()), QStringLiteral("A1 B2 C2 D3"));
}

void TestGroup::numberingByHandStepAndUndo_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("numbered");
    // C numbered first: it takes A's place, or, given a number to share
    // (with Control held, or by a script), A's number, which switches keeping
    // the numbers on in the same step.
    QTest::newRow("a click") << "click" << "C1 A2 B3";
    QTest::newRow("with Control") << "control" << "A1 B2 C1";
    QTest::newRow("by a script, shared") << "script" << "A1 B2 C1";
}

// One step, undone: the order and the keep-numbers switch as they were;
// redone: as the step left them.
void TestGroup::numberingByHandStepAndUndo()
{
    QFETCH(QString, way);
    QFETCH(QString, numbered);
    m_rig->place("A", 100, 100);
    m_rig->place("B", 120, 100);
    Node* c = m_rig->place("C", 140, 100);
    Group* g = makeGroup();
    // Starts from a sorted group, so that the test can tell whether undo brings the sorted state
    // back.
    g->orderNodes(0, true, 2);
    QCOMPARE(describe(g, g->coveredNodes()), QStringLiteral("A1 B2 C3"));
    QVERIFY(!g->reuseExistingOrder());
    if (way == QLatin1String("script")) {
        // The point lies inside C, which reaches from 140 to 150 and from 100 to 110.
        QVERIFY(g->setNodeOrderAtExactPoint(145, 105, true, false));
    } else {
        g->setCtrlMode(way == QLatin1String("control"));
        // The command takes the entry's position in the order, counted from 0, and not its order
        // number.
        const int index = g->nodeOrder().indexOf(entryOf(g, c));
        QVERIFY(g->createSetGroupNodeOrderCommand(nullptr, index)->execute());
    }
    const bool shared = way != QLatin1String("click");
    QCOMPARE(describe(g, g->coveredNodes()), numbered);
    QCOMPARE(g->reuseExistingOrder(), shared);
    // After a plain click the next one continues at the following place, so the counter goes to 1.
    // A shared number leaves it at 0, so that the next node can get the same number.
    QCOMPARE(g->curNodeNum(), shared ? 0 : 1);
    QVERIFY(!g->isSorted());
    UndoManager* um = UndoManager::Instance();
    QCOMPARE(um->undoCount(), 1);
    um->undo();
    QCOMPARE(describe(g, g->coveredNodes()), QStringLiteral("A1 B2 C3"));
    QVERIFY(!g->reuseExistingOrder());
    QCOMPARE(g->curNodeNum(), 0);
    // A script's numbering unsorts the group before its step.
    QCOMPARE(g->isSorted(), way != QLatin1String("script"));
    um->redo();
    QCOMPARE(describe(g, g->coveredNodes()), numbered);
    QCOMPARE(g->reuseExistingOrder(), shared);
}

// Layouts 0 and 1 start at the top left, 2 and 3 at the top right, 4 and 5 at the bottom right, 6
// and 7 at the bottom left. Of each pair, one goes along the rows first and the other along the
// columns. Modes 0 and 1 turn back at the end of a line, modes 2 and 3 begin the next line on the
// same side. In a square of four nodes the two modes of such a pair give the same result.
void TestGroup::orderingTable_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("order");
    // Four nodes of size 10 in a square, 10 units apart; mode % 6 > 1 is raster.
    QTest::newRow("layout 0 mode 0") << 0 << 0 << "TL1 TR2 BR3 BL4";
    QTest::newRow("layout 0 mode 1") << 0 << 1 << "TL1 TR2 BR3 BL4";
    QTest::newRow("layout 0 mode 2") << 0 << 2 << "TL1 TR2 BL3 BR4";
    QTest::newRow("layout 0 mode 3") << 0 << 3 << "TL1 TR2 BL3 BR4";
    // Mode 4 gives a whole row one number, counted from the side the layout starts on: the top row
    // is 1, the bottom row 2. The sequence of the entries may still begin elsewhere, here with TR.
    QTest::newRow("layout 0 mode 4") << 0 << 4 << "TR1 BR2 TL1 BL2";
    // Mode 5 does the same by column: the left column is 1, the right one 2.
    QTest::newRow("layout 0 mode 5") << 0 << 5 << "TL1 TR2 BL1 BR2";
    // The same corner as layout 0, but down the column first and then back up: TL, BL, BR, TR.
    QTest::newRow("layout 1 mode 0") << 1 << 0 << "TL1 BL2 BR3 TR4";
    QTest::newRow("layout 1 mode 1") << 1 << 1 << "TL1 BL2 BR3 TR4";
    QTest::newRow("layout 1 mode 2") << 1 << 2 << "TL1 BL2 TR3 BR4";
    QTest::newRow("layout 1 mode 3") << 1 << 3 << "TL1 BL2 TR3 BR4";
    QTest::newRow("layout 1 mode 4") << 1 << 4 << "TL1 BL2 TR1 BR2";
    QTest::newRow("layout 1 mode 5") << 1 << 5 << "BL1 BR2 TL1 TR2";
    QTest::newRow("layout 2 mode 0") << 2 << 0 << "TR1 BR2 BL3 TL4";
    QTest::newRow("layout 2 mode 1") << 2 << 1 << "TR1 BR2 BL3 TL4";
    QTest::newRow("layout 2 mode 2") << 2 << 2 << "TR1 BR2 TL3 BL4";
    QTest::newRow("layout 2 mode 3") << 2 << 3 << "TR1 BR2 TL3 BL4";
    QTest::newRow("layout 2 mode 4") << 2 << 4 << "TR1 BR2 TL1 BL2";
    QTest::newRow("layout 2 mode 5") << 2 << 5 << "TR1 BR1 TL2 BL2";
    QTest::newRow("layout 3 mode 0") << 3 << 0 << "TR1 TL2 BL3 BR4";
    QTest::newRow("layout 3 mode 1") << 3 << 1 << "TR1 TL2 BL3 BR4";
    QTest::newRow("layout 3 mode 2") << 3 << 2 << "TR1 TL2 BR3 BL4";
    QTest::newRow("layout 3 mode 3") << 3 << 3 << "TR1 TL2 BR3 BL4";
    QTest::newRow("layout 3 mode 4") << 3 << 4 << "TR1 TL1 BR2 BL2";
    QTest::newRow("layout 3 mode 5") << 3 << 5 << "TR1 TL2 BR1 BL2";
    QTest::newRow("layout 4 mode 0") << 4 << 0 << "BR1 BL2 TL3 TR4";
    QTest::newRow("layout 4 mode 1") << 4 << 1 << "BR1 BL2 TL3 TR4";
    QTest::newRow("layout 4 mode 2") << 4 << 2 << "BR1 BL2 TR3 TL4";
    QTest::newRow("layout 4 mode 3") << 4 << 3 << "BR1 BL2 TR3 TL4";
    QTest::newRow("layout 4 mode 4") << 4 << 4 << "BL1 TL2 BR1 TR2";
    QTest::newRow("layout 4 mode 5") << 4 << 5 << "BR1 BL2 TR1 TL2";
    QTest::newRow("layout 5 mode 0") << 5 << 0 << "BR1 TR2 TL3 BL4";
    QTest::newRow("layout 5 mode 1") << 5 << 1 << "BR1 TR2 TL3 BL4";
    QTest::newRow("layout 5 mode 2") << 5 << 2 << "BR1 TR2 BL3 TL4";
    QTest::newRow("layout 5 mode 3") << 5 << 3 << "BR1 TR2 BL3 TL4";
    QTest::newRow("layout 5 mode 4") << 5 << 4 << "BR1 TR2 BL1 TL2";
    QTest::newRow("layout 5 mode 5") << 5 << 5 << "TR1 TL2 BR1 BL2";
    QTest::newRow("layout 6 mode 0") << 6 << 0 << "BL1 TL2 TR3 BR4";
    QTest::newRow("layout 6 mode 1") << 6 << 1 << "BL1 TL2 TR3 BR4";
    QTest::newRow("layout 6 mode 2") << 6 << 2 << "BL1 TL2 BR3 TR4";
    QTest::newRow("layout 6 mode 3") << 6 << 3 << "BL1 TL2 BR3 TR4";
    QTest::newRow("layout 6 mode 4") << 6 << 4 << "BL1 TL2 BR1 TR2";
    QTest::newRow("layout 6 mode 5") << 6 << 5 << "BL1 TL1 BR2 TR2";
    QTest::newRow("layout 7 mode 0") << 7 << 0 << "BL1 BR2 TR3 TL4";
    QTest::newRow("layout 7 mode 1") << 7 << 1 << "BL1 BR2 TR3 TL4";
    QTest::newRow("layout 7 mode 2") << 7 << 2 << "BL1 BR2 TL3 TR4";
    QTest::newRow("layout 7 mode 3") << 7 << 3 << "BL1 BR2 TL3 TR4";
    QTest::newRow("layout 7 mode 4") << 7 << 4 << "BL1 BR1 TL2 TR2";
    QTest::newRow("layout 7 mode 5") << 7 << 5 << "BL1 BR2 TL1 TR2";
}

void TestGroup::orderingTable()
{
    QFETCH(int, layout);
    QFETCH(int, mode);
    QFETCH(QString, order);
    m_rig->place("TL", 100, 100);
    m_rig->place("TR", 110, 100);
    m_rig->place("BL", 100, 110);
    m_rig->place("BR", 110, 110);
    Group* g = makeGroup(90, 90);
    // The raster flag is derived from the mode, so that the two arguments agree.
    g->orderNodes(layout, mode % 6 > 1, mode);
    QCOMPARE(describe(g, g->coveredNodes()), order);
    QVERIFY(g->isSorted());
}

void TestGroup::orderingBeyondTheIntRange_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QString>("order");
    // Orders of the table above, zigzag, raster, rows and columns.
    const struct
    {
        int layout;
        int mode;
        const char* order;
    } orders[] = {{0, 0, "TL1 TR2 BR3 BL4"}, {0, 2, "TL1 TR2 BL3 BR4"}, {0, 4, "TR1 BR2 TL1 BL2"},
                  {0, 5, "TL1 TR2 BL1 BR2"}, {5, 0, "BR1 TR2 TL3 BL4"}, {5, 5, "TR1 TL2 BR1 BL2"}};
    // Where a hand-edited file may put a layout.
    const struct
    {
        const char* name;
        QPointF at;
    } places[] = {{"1e15 left", {-1e15, 0}}, {"1e15 right", {1e15, 0}}, {"3e9 up", {0, -3e9}},
                  {"3e9 right and down", {3e9, 3e9}}};
    for (const auto& p : places) {
        for (const auto& o : orders)
            QTest::addRow("%s, layout %d mode %d", p.name, o.layout, o.mode) << o.layout << o.mode << p.at << o.order;
    }
}

// The square of the table above far off the map, its fixtures where a file
// puts them, as they are while it opens: ordered as near the map.
void TestGroup::orderingBeyondTheIntRange()
{
    QFETCH(int, layout);
    QFETCH(int, mode);
    QFETCH(QPointF, at);
    QFETCH(QString, order);
    // Set before the first fixture is placed, so that it holds for all four.
    m_rig->map.fixtureLayer()->setKeepFilePositions(true);
    m_rig->place("TL", at.x() + 100, at.y() + 100);
    m_rig->place("TR", at.x() + 110, at.y() + 100);
    m_rig->place("BL", at.x() + 100, at.y() + 110);
    m_rig->place("BR", at.x() + 110, at.y() + 110);
    Group* g = makeGroup(at.x() + 90, at.y() + 90);
    // Out of order first, so that ordering has something to do.
    g->setNodeOrder(3, 0, false);
    g->orderNodes(layout, mode % 6 > 1, mode);
    QCOMPARE(describe(g, g->coveredNodes()), order);
}

// The group lies where no node is. Ordering it has nothing to number, but the layout, the mode and
// the sorted state are still kept for later.
void TestGroup::emptyGroupOnlyStoresSettings()
{
    Group* g = makeGroup(1000, 1000);
    g->orderNodes(5, true, 3);
    QVERIFY(g->isSorted());
    QCOMPARE(g->getLayout(), 5);
    QCOMPARE(g->getMode(), 3);
    QVERIFY(g->nodeOrder().isEmpty());
}

// The square of the ordering table in small: nodes of size 2 with their corners 4 apart. It has to
// come out in the same order as the large one for layout 0 and mode 0.
void TestGroup::tinyNodesOrderWithoutDivisionByZero()
{
    m_rig->place("TL", 100, 100, 2);
    m_rig->place("TR", 104, 100, 2);
    m_rig->place("BL", 100, 104, 2);
    m_rig->place("BR", 104, 104, 2);
    Group* g = makeGroup(90, 90);
    g->orderNodes(0, false, 0);
    QCOMPARE(describe(g, g->coveredNodes()), QStringLiteral("TL1 TR2 BR3 BL4"));
}

void TestGroup::samePositionKeepsTheEarlierEntry_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("mode");
    QTest::newRow("rows from the top left, raster") << 0 << 2;
    QTest::newRow("rows from the top right, raster") << 3 << 2;
    QTest::newRow("rows from the top left, zigzag") << 0 << 0;
    QTest::newRow("columns from the bottom right, zigzag") << 5 << 1;
    QTest::newRow("whole rows") << 0 << 4;
    QTest::newRow("whole columns") << 1 << 5;
}

// Of two nodes on one spot (a fixture cloned onto another), the one earlier
// in the order keeps its place and the other stays behind the ordered
// entries; ordering the group again, as reading it from a file does, gives
// the very same order.
void TestGroup::samePositionKeepsTheEarlierEntry()
{
    QFETCH(int, layout);
    QFETCH(int, mode);
    // Makes three spots with two nodes each, A0 with B0 and so on. With the single node below that
    // is seven nodes on four spots.
    for (int i = 0; i < 3; ++i) {
        m_rig->place(QStringLiteral("A%1").arg(i), 100 + 60 * i, 100);
        m_rig->place(QStringLiteral("B%1").arg(i), 100 + 60 * i, 100);
    }
    m_rig->place("other", 130, 160);
    Group* g = makeGroup(90, 90);
    g->setWidth(300);
    const QList<Node*> before = Group::orderedNodeNodes(g->coveredNodes());
    QList<Node*> behind;
    for (Node* node : before) {
        const QString name = m_rig->nameOf(node);
        Node* twin = m_rig->nodes.value((name.startsWith('A') ? "B" : "A") + name.mid(1));
        // A node goes behind when its twin comes earlier in the order. The node "other" has no
        // twin: the name built for it is not in the map, so the lookup gives null and it is
        // skipped.
        if (twin && before.indexOf(twin) < before.indexOf(node))
            behind << node;
    }
    QCOMPARE(behind.size(), 3);

    g->orderNodes(layout, mode % 6 > 1, mode);
    const QList<Node*> order = Group::orderedNodeNodes(g->nodeOrder());
    // The first four entries are one node for each spot. The three twins follow in the sequence
    // they had before.
    QCOMPARE(order.mid(4), behind);
    const QString numbers = describe(g, g->coveredNodes());
    // Repeated twice, because a pair that merely changed places on each ordering would look right
    // again after the second time.
    for (int again = 0; again < 2; ++again) {
        g->orderNodes(layout, mode % 6 > 1, mode);
        QCOMPARE(Group::orderedNodeNodes(g->nodeOrder()), order);
        QCOMPARE(describe(g, g->coveredNodes()), numbers);
    }
}

void TestGroup::setNodeOrderByHand()
{
    m_rig->place("A", 100, 100);
    m_rig->place("B", 120, 100);
    m_rig->place("C", 140, 100);
    Group* g = makeGroup();
    g->coveredNodes();
    // Moves the entry at position 2 to position 0. The others move back by one and the numbers are
    // given anew, and the group no longer counts as sorted.
    g->setNodeOrder(2, 0, false);
    QCOMPARE(describe(g, g->coveredNodes()), QStringLiteral("C1 A2 B3"));
    QVERIFY(!g->isSorted());
}

void TestGroup::renderListPath()
{
    Node* a = m_rig->place("A", 100, 100);
    m_rig->place("B", 120, 110);
    Node* c = m_rig->place("C", 140, 100);
    m_rig->map.setScale(2.0);
    Group* g = makeGroup(90, 90);
    g->setExcludedNodes({entryOf(g, c)});
    // Known colours beforehand show afterwards which nodes the effect has painted.
    a->paint(nullptr, ZqColor(Qt::blue));
    c->paint(nullptr, ZqColor(Qt::green));
    // The flags choose how the group talks to the effect: as a list effect, as a colour-list
    // effect, and with points in map pixels instead of map units.
    RecordingEffect effect(nullptr, m_rig->map, true, false, true);
    EffectRow row_effect(g, &effect);
    g->paintSimulation(nullptr, &effect, 10);
    QCOMPARE(effect.listCalls, 1);
    // Centres in map pixels relative to the group's screen origin.
    QCOMPARE(effect.listPoints, QList<QPointF>({QPointF(30, 30), QPointF(70, 50)}));
    QCOMPARE(effect.renderBounds(), QRectF(0, 0, 500, 500));
    QCOMPARE(a->currentColor().getQColor(), QColor(Qt::red));
    QCOMPARE(c->currentColor().getQColor(), QColor(Qt::green)); // excluded: untouched
}

void TestGroup::renderListPathUnscaled()
{
    m_rig->place("A", 100, 100);
    // With a scale of 2, the expected 15 can be told apart from the 30 that map pixels would give.
    m_rig->map.setScale(2.0);
    Group* g = makeGroup(90, 90);
    RecordingEffect effect(nullptr, m_rig->map, true, false, false);
    EffectRow row_effect(g, &effect);
    g->paintSimulation(nullptr, &effect, 10);
    QCOMPARE(effect.listPoints, QList<QPointF>({QPointF(15, 15)})); // map units relative to the group
}

// A list effect is lent the nodes' colours with its points; one that colours
// the whole group alike is asked for its colour alone. Either way the colour
// is laid over each node's own.
void TestGroup::renderListPathWithOneColor_data()
{
    QTest::addColumn<bool>("uniform");
    QTest::newRow("a colour a point") << false;
    QTest::newRow("one colour") << true;
}

void TestGroup::renderListPathWithOneColor()
{
    QFETCH(bool, uniform);
    Node* a = m_rig->place("A", 100, 100);
    Node* b = m_rig->place("B", 120, 100);
    Group* g = makeGroup(90, 90);
    a->paint(nullptr, ZqColor(Qt::blue));
    b->paint(nullptr, ZqColor(Qt::green));
    RecordingEffect effect(nullptr, m_rig->map, true, false);
    effect.uniform = uniform;
    // White at half strength halves the distance to white: blue 0, 0, 255 becomes 128, 128, 255
    // and green 0, 255, 0 becomes 128, 255, 128.
    effect.answer = ZqColor::fromRgbF(1, 1, 1, 0.5);
    EffectRow row(g, &effect);
    g->paintSimulation(nullptr, &effect, 10);

    QCOMPARE(effect.listCalls, uniform ? 0 : 1);
    QCOMPARE(effect.uniformCalls, uniform ? 1 : 0);
    QList<QColor> lent;
    for (const ZqColor& c : std::as_const(effect.listUnder))
        lent << c.getQColor();
    // The lent colours follow the covered nodes one by one. For a uniform effect no list is
    // passed, so both sides of the comparison stay empty.
    QList<QColor> under;
    if (!uniform) {
        for (OrderedNode* on : g->coveredNodes())
            under << (on->getNode() == a ? QColor(Qt::blue) : QColor(Qt::green));
    }
    QCOMPARE(lent, under);
    // Allows a difference of 1 in each channel, since half of 255 is not a whole number.
    auto near = [](const QColor& got, const QColor& want) {
        return qAbs(got.red() - want.red()) <= 1 && qAbs(got.green() - want.green()) <= 1
            && qAbs(got.blue() - want.blue()) <= 1;
    };
    QVERIFY2(near(a->currentColor().getQColor(), QColor(128, 128, 255)),
             qPrintable(a->currentColor().getQColor().name()));
    QVERIFY2(near(b->currentColor().getQColor(), QColor(128, 255, 128)),
             qPrintable(b->currentColor().getQColor().name()));
}

void TestGroup::renderColorListPath()
{
    m_rig->place("A", 100, 100);
    m_rig->place("B", 120, 100);
    m_rig->place("C", 140, 100);
    m_rig->map.setScale(2.0);
    Group* g = makeGroup(90, 90);
    g->coveredNodes();
    g->setNodeOrder(2, 0, false); // C, A, B
    RecordingEffect effect(nullptr, m_rig->map, false, true);
    EffectRow row_effect(g, &effect);
    g->paintSimulation(nullptr, &effect, 10);
    // The effect is given the position in the order, counted from 0, and not the order number,
    // which starts at 1.
    QCOMPARE(effect.ordinals, QList<int>({0, 1, 2}));
    // Node corners in map-view pixels, not relative to the group.
    QCOMPARE(effect.points, QList<QPointF>({QPointF(280, 200), QPointF(200, 200), QPointF(240, 200)}));
    QCOMPARE(effect.imageCalls, 0);
}

void TestGroup::renderImagePath()
{
    Node* a = m_rig->place("A", 100, 100);
    Group* g = makeGroup(90, 90);
    RecordingEffect effect(nullptr, m_rig->map, false, false);
    EffectRow row_effect(g, &effect);
    effect.answer = ZqColor(Qt::yellow);
    g->paintSimulation(nullptr, &effect, 10);
    QCOMPARE(effect.imageCalls, 1);
    // At scale 1 the image is as large as the group's outline, 250 by 250.
    QCOMPARE(effect.mapImage().size(), QSize(250, 250));
    QCOMPARE(effect.ordinals, QList<int>({0}));
    QCOMPARE(effect.points, QList<QPointF>({QPointF(15, 15)})); // the centre, relative to the origin
    QCOMPARE(a->currentColor().getQColor(), QColor(Qt::yellow));
}

// An effect is still called once for a group without nodes, with no points or no ordinals. It
// therefore has to cope with empty input.
void TestGroup::renderEmptyGroup()
{
    Group* g = makeGroup(900, 900);
    RecordingEffect list(nullptr, m_rig->map, true, false);
    EffectRow row_list(g, &list);
    g->paintSimulation(nullptr, &list, 10);
    QCOMPARE(list.listCalls, 1);
    QVERIFY(list.listPoints.isEmpty());
    RecordingEffect image(nullptr, m_rig->map, false, false);
    EffectRow row_image(g, &image);
    g->paintSimulation(nullptr, &image, 10);
    QCOMPARE(image.imageCalls, 1);
    QVERIFY(image.ordinals.isEmpty());
}

// The points handed to list effects are kept between frames; every change
// that moves a node or the map's view of it shows in the next frame.
void TestGroup::renderPointsFollowTheNodesAndTheMap_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("scaled");
    for (bool scaled : {true, false}) {
        const char* kind = scaled ? "map pixels" : "map units";
        // "nothing" covers the kept points themselves: a second frame without a change has to hand
        // over the same ones.
        for (const char* change : {"nothing", "fixture moved", "fixture turned", "fixture widened", "map zoomed",
                                   "group moved", "fixture dragged"})
            QTest::addRow("%s, %s", change, kind) << QString::fromLatin1(change) << scaled;
    }
}

void TestGroup::renderPointsFollowTheNodesAndTheMap()
{
    QFETCH(QString, change);
    QFETCH(bool, scaled);
    Node* a = m_rig->place("A", 100, 100);
    m_rig->place("B", 140, 120);
    m_rig->map.setScale(2.0);
    Group* g = makeGroup(90, 90);
    RecordingEffect effect(nullptr, m_rig->map, true, false, scaled);
    EffectRow row(g, &effect);
    // The first frame fills the kept points. The change below comes after it, so points that were
    // not renewed would show up in the second frame.
    g->paintSimulation(nullptr, &effect, 10);

    Fixture* fixture = a->fixture();
    if (change == "fixture moved") {
        fixture->setLocation(110, 130);
    } else if (change == "fixture turned") {
        fixture->setRotation(30);
    } else if (change == "fixture widened") {
        fixture->setWidth(fixture->width() * 1.5);
    } else if (change == "map zoomed") {
        m_rig->map.setScale(3.0);
    } else if (change == "group moved") {
        g->setX(80);
    } else if (change == "fixture dragged") {
        FixtureLayer* layer = m_rig->map.fixtureLayer();
        // The tracker holds the distance of the drag and the flag makes the fixture take part in
        // it. The fixture's stored location is not changed here.
        layer->dragTracker()->start(0, 0);
        layer->dragTracker()->setPos(24, 12);
        fixture->setDragging(true);
    }
    g->paintSimulation(nullptr, &effect, 11);

    // Works the points out afresh from what the nodes report now, so a drag offset is included
    // without the test having to know how it is snapped.
    QList<QPointF> expected;
    const QPointF origin = m_rig->map.toApparentCoords(QPointF(g->x(), g->y()));
    for (OrderedNode* on : g->coveredNodes()) {
        const Node* n = on->getNode();
        const QPointF centre(n->x() + 0.5 * n->width(), n->y() + 0.5 * n->height());
        // In map pixels both the centre and the origin are converted before they are subtracted;
        // in map units the plain difference is enough.
        expected << (scaled ? m_rig->map.toApparentCoords(centre) - origin : centre - QPointF(g->x(), g->y()));
    }
    // Makes sure that no change pushed a node out of the group, which would leave less to compare.
    QCOMPARE(expected.size(), 2);
    QCOMPARE(effect.listPoints, expected);
    fixture->setDragging(false);
}

// A group that covers no node is not worked out again every frame, yet it
// finds the nodes that come into its outline.
void TestGroup::emptyGroupFindsNodesThatArrive_data()
{
    QTest::addColumn<bool>("moveIn");
    QTest::newRow("fixture added") << false;
    QTest::newRow("fixture moved in") << true;
}

void TestGroup::emptyGroupFindsNodesThatArrive()
{
    QFETCH(bool, moveIn);
    Node* outside = m_rig->place("out", 600, 600);
    Group* g = makeGroup(90, 90);
    QVERIFY(g->coveredNodes().isEmpty());
    // Asked a second time on purpose, so that the empty result is already known when the node
    // arrives. The test does not call clearCache(): the arrival itself has to make the group look
    // again.
    QVERIFY(g->coveredNodes().isEmpty());
    Node* arrived = moveIn ? outside : m_rig->place("in", 100, 100);
    if (moveIn)
        outside->fixture()->setLocation(100, 100);
    QCOMPARE(Group::orderedNodeNodes(g->coveredNodes()), QList<Node*>({arrived}));
}

void TestGroup::scriptConversion()
{
    Group* g = makeGroup();
    g->setName("Arch");
    QJSEngine engine;
    const QJSValue wrapped = groupToScriptValue(&engine, g);
    engine.globalObject().setProperty("g", wrapped);
    QCOMPARE(engine.evaluate("g.name").toString(), QStringLiteral("Arch"));
    QCOMPARE(engine.evaluate("g.uid()").toString(), g->uid());
    engine.evaluate("g.setX(42)");
    QCOMPARE(g->x(), 42.0);
    Group* back = nullptr;
    groupFromScriptValue(wrapped, back);
    QCOMPARE(back, g);
    // An object of another type gives null. The pointer must not keep the group from the
    // conversion before.
    groupFromScriptValue(engine.newQObject(new QObject(&engine)), back);
    QVERIFY(!back);
    // Wrapping an object for a script may hand it to the engine, which would then delete it during
    // garbage collection. The group has to stay with the C++ side.
    QCOMPARE(QJSEngine::objectOwnership(g), QJSEngine::CppOwnership);

    // A script that let go of an order record it was given must not free it:
    // the group's lists and undo steps still hold it.
    m_rig->place("A", 100, 100);
    g->setX(90); // the group looks for nodes again
    QCOMPARE(g->coveredNodes().size(), 1);
    QPointer<OrderedNode> record = g->coveredNodes().first();
    // The wrapper is not stored, so nothing in the script refers to the record and the next
    // collection may drop it.
    engine.newQObject(record.data());
    engine.collectGarbage();
    // Carries out pending deletions now, so that a record given up by the engine would be gone and
    // the guarded pointer null before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(record);
    QCOMPARE(g->coveredNodes().first(), record.data());
}

// Covers both mismatches. With 3 colours for 5 nodes two nodes stay unpainted, and with 5 colours
// for 3 nodes two colours are left over.
void TestGroup::paintFromColorListCounts_data()
{
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("colors");
    QTest::newRow("3 colours, 5 nodes") << 5 << 3;
    QTest::newRow("5 colours, 3 nodes") << 3 << 5;
}

void TestGroup::paintFromColorListCounts()
{
    QFETCH(int, nodes);
    QFETCH(int, colors);
    for (int i = 0; i < nodes; ++i)
        m_rig->place(QString("N%1").arg(i), 100 + 20 * i, 100);
    Group* g = makeGroup();
    QImage image(400, 400, QImage::Format_ARGB32);
    QPainter painter(&image);
    g->paintFromColorList(painter, QList<ZqColor>(colors, ZqColor(Qt::red)), QPainterPath());
    int painted = 0;
    // Looks at the colour the nodes hold and not at the pixels of the image, whose contents are
    // not set up here.
    for (Node* n : m_rig->nodes)
        painted += n->currentColor().getQColor() == QColor(Qt::red) ? 1 : 0;
    QCOMPARE(painted, qMin(nodes, colors));
}

void TestGroup::halfTransparentBlendsTwiceOffTheListPath()
{
    Node* a = m_rig->place("A", 100, 100);
    Group* g = makeGroup();
    const ZqColor half = ZqColor::fromRgbF(1, 1, 1, 0.5);
    RecordingEffect list(nullptr, m_rig->map, true, false);
    list.answer = half;
    EffectRow listRow(g, &list);
    // Both passes start from a reset node, so that the second does not blend over the result of
    // the first.
    a->reset();
    g->paintSimulation(nullptr, &list, 10);
    const int once = a->currentColor().getQColor().red();
    RecordingEffect colorList(nullptr, m_rig->map, false, true);
    colorList.answer = half;
    EffectRow colorListRow(g, &colorList);
    a->reset();
    g->paintSimulation(nullptr, &colorList, 10);
    const int twice = a->currentColor().getQColor().red();
    // The list path lays the colour on once: half of 255 over 0 is about 128.
    QVERIFY2(qAbs(once - 128) <= 1, qPrintable(QString::number(once)));
    // The colour-list path lays it on twice: half of 255 plus half of the first result, 127.5 +
    // 64, is about 191.
    QVERIFY2(qAbs(twice - 191) <= 1, qPrintable(QString::number(twice)));
}

LP_TEST_MAIN(TestGroup)
#include "tst_group.moc"
