/*
 * Drives groups through the layer's mouse and menu handlers, or through the group itself, and
 * checks the numbering, the exclusions, the undo steps and the painted output. A test typically
 * places nodes on the map in m_rig, adds a group over them with currentGroup, enters an editing
 * state and sends hand-made mouse events. The undo manager and the group list are reached through
 * Instance() and outlive a test, so init and cleanup reset what the tests share. Expected texts
 * such as "C1 A2" give a node's name followed by its number, counted from 1.
 */
#include "support/maprig.h"
#include "support/recordingpaintdevice.h"
#include "support/testmain.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "groups/groupsm.h"
#include "map/grouplayer.h"
#include "project/orderednode.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QAction>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>

// What a group does in the map's node tools: numbering by hand, closing the
// gaps it leaves, excluding nodes one at a time or every second one, and
// how it draws itself in each editing state.
class TestGroupEditing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clicksNumberNodesUntilTheLastEndsTheTool();
    void dragNumbersEachNodeOnceInARow();
    void closingGapsFromTheMenu();
    void autoNumberSpot_data();
    void autoNumberSpot();
    void releaseTogglesExclusion();
    void everySecondNodeKeepsEarlierExclusionsForUndo_data();
    void everySecondNodeKeepsEarlierExclusionsForUndo();
    void numbersFromFifteenPixels_data();
    void numbersFromFifteenPixels();
    void nameLabelAtLeastTenPixelsBold();
    void frameAndHandlesOnlyWhenSelected_data();
    void frameAndHandlesOnlyWhenSelected();

private:
    // A group of the default outline (250 x 250) at (90, 90), selected and current.
    Group* currentGroup(const QString& name = QStringLiteral("G"));
    void click(QPointF at);
    void releaseAt(QPointF at);
    GroupLayer* layer() const { return m_rig->map.groupLayer(); }
    UndoManager* undo() const { return UndoManager::Instance(); }

    MapRig* m_rig = nullptr;
};

// The undo stack is emptied before a fresh map is made, because the tests compare exact undo
// counts.
void TestGroupEditing::init()
{
    undo()->clear();
    m_rig = new MapRig;
    m_rig->map.setActiveLayer(GroupLayerType);
}

// The order matters: the undo stack goes first, while the map and groups its commands were made
// for still exist. The layer is cleared next and the map deleted last, because layer() reaches
// through m_rig.
void TestGroupEditing::cleanup()
{
    undo()->clear();
    layer()->clear();
    delete m_rig;
    m_rig = nullptr;
}

// The add command centres the group on (215, 215), so the 250 unit outline starts at 215 - 125 =
// 90 and ends at 340 in both directions. Nodes at 100 to 140 are inside, one at 600 is not. The
// undo stack is emptied afterwards so that the add is not counted by the tests.
Group* TestGroupEditing::currentGroup(const QString& name)
{
    Command* add = GroupListModel::Instance()->createAddNewGroupCommand(nullptr, m_rig->map, 0, name, 215, 215);
    add->execute();
    Group* g = GroupListModel::Instance()->groupList().last();
    undo()->clear();
    return g;
}

// Calls the layer's handlers directly, with no widget or event loop. As in Qt, the release names
// the left button as the one that changed but reports no button still held.
void TestGroupEditing::click(QPointF at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    layer()->handleMousePress(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    layer()->handleMouseRelease(&release);
}

void TestGroupEditing::releaseAt(QPointF at)
{
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    layer()->handleMouseRelease(&release);
}

// Click points lie 5 units right of and below a node's placed position, so (145, 105) hits C at
// (140, 100). Each of the first three clicks gives the next number to the node under it and is one
// undo step.
void TestGroupEditing::clicksNumberNodesUntilTheLastEndsTheTool()
{
    m_rig->place("A", 100, 100);
    m_rig->place("B", 120, 100);
    m_rig->place("C", 140, 100);
    Node* outside = m_rig->place("X", 600, 600);
    Group* g = currentGroup();
    g->orderNodes(0, true, 2);
    QCOMPARE(m_rig->describe(g->coveredNodes()), QString("A1 B2 C3"));
    QSignalSpy pointer(layer(), &GroupLayer::clickPointerButton);

    layer()->handleChangeNodeOrderToggled(true);
    QCOMPARE(g->stateMachine()->currentState(), GroupSM::NodeOrderEditState);
    click({145, 105});
    click({105, 105});
    click({125, 105});
    QCOMPARE(m_rig->describe(g->coveredNodes()), QString("C1 A2 B3"));
    QVERIFY(!g->isSorted());
    QCOMPARE(undo()->undoCount(), 3);
    QCOMPARE(undo()->lastCommand()->description(), QString("Change Node Order"));
    // orderOfNode counts from 0 where the text counts from 1, and answers -1 for a node that is
    // not in the group.
    QCOMPARE(g->orderOfNode(m_rig->nodes["C"]), 0);
    QCOMPARE(g->orderOfNode(outside), -1);
    QCOMPARE(pointer.count(), 0);

    // Past the last node the numbering ends and the pointer tool comes back.
    click({105, 105});
    // The fourth click hits A but changes no number and adds no undo step.
    QCOMPARE(pointer.count(), 1);
    QCOMPARE(pointer.last().at(0).toBool(), true);
    QCOMPARE(g->stateMachine()->currentState(), GroupSM::ActiveState);
    QCOMPARE(m_rig->describe(g->coveredNodes()), QString("C1 A2 B3"));
    QCOMPARE(undo()->undoCount(), 3);
}

void TestGroupEditing::dragNumbersEachNodeOnceInARow()
{
    m_rig->place("A", 100, 100);
    m_rig->place("B", 120, 100);
    m_rig->place("C", 140, 100);
    Group* g = currentGroup();
    g->orderNodes(0, true, 2);
    layer()->handleChangeNodeOrderToggled(true);
    // A move names no changed button; the held ones are in the argument after it, and they decide
    // whether the drag numbers.
    auto moveTo = [this](QPointF at, Qt::MouseButtons held = Qt::LeftButton) {
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, held, Qt::NoModifier);
        layer()->handleMouseMove(&move);
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(145, 105), QPointF(145, 105), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    layer()->handleMousePress(&press);
    QCOMPARE(undo()->undoCount(), 1);
    moveTo({123, 105});
    moveTo({127, 105}); // still on B: numbered once
    QCOMPARE(undo()->undoCount(), 2);
    moveTo({105, 105});
    QCOMPARE(undo()->undoCount(), 3);
    releaseAt({105, 105});
    QCOMPARE(m_rig->describe(g->coveredNodes()), QString("C1 B2 A3"));
    moveTo({125, 105}, Qt::NoButton); // no button: no numbering
    QCOMPARE(undo()->undoCount(), 3);
}

void TestGroupEditing::closingGapsFromTheMenu()
{
    m_rig->place("A", 10, 10);
    m_rig->place("B", 30, 10);
    m_rig->place("C", 50, 10);
    m_rig->place("D", 70, 10);
    // A and B share number 2. Closing the gaps renumbers the distinct values in order, 2 to 1, 5
    // to 2 and 9 to 3, so nodes that share a number go on sharing it.
    Group* g = m_rig->sameIndexGroup({{"A", 2}, {"B", 2}, {"C", 5}, {"D", 9}});
    QVERIFY(g);
    layer()->addGroup(g);
    QVERIFY(g->enableRemoveNodeOrderGaps());
    undo()->clear();

    layer()->on_removeGapsGroupAction_triggered();
    QCOMPARE(m_rig->describe(g->allCoveredNodes()), QString("A1 B1 C2 D3"));
    QVERIFY(!g->enableRemoveNodeOrderGaps());
    QCOMPARE(undo()->undoCount(), 1);
    QCOMPARE(undo()->lastCommand()->description(), QString("Remove node order gaps"));
    undo()->undo();
    QCOMPARE(m_rig->describe(g->allCoveredNodes()), QString("A2 B2 C5 D9"));
}

// The spot's side is 15 % of the group's size on screen, held between 5 and 50 pixels: 10 pixels
// would give 1.5 and is raised to 5, while 1000 would give 150 and is cut to 50.
void TestGroupEditing::autoNumberSpot_data()
{
    QTest::addColumn<double>("pixels"); // the group's width and height on screen
    QTest::addColumn<double>("spot");
    QTest::newRow("10 pixels: the smallest spot") << 10.0 << 5.0;
    QTest::newRow("100 pixels: 15 %") << 100.0 << 15.0;
    QTest::newRow("1000 pixels: the largest spot") << 1000.0 << 50.0;
}

void TestGroupEditing::autoNumberSpot()
{
    QFETCH(double, pixels);
    QFETCH(double, spot);
    Group* g = currentGroup();
    m_rig->map.setScale(pixels / g->width());
    const QPointF corner(g->xApparent(), g->yApparent());
    // A tenth of a pixel on either side of the limit pins the size. The two misses each leave the
    // spot along one axis, so its width and its height are both checked.
    QVERIFY(g->overAutoNumberNodeWidget(corner + QPointF(spot - 0.1, spot - 0.1)));
    QVERIFY(!g->overAutoNumberNodeWidget(corner + QPointF(spot + 0.1, 1)));
    QVERIFY(!g->overAutoNumberNodeWidget(corner + QPointF(1, spot + 0.1)));
}

void TestGroupEditing::releaseTogglesExclusion()
{
    Node* a = m_rig->place("A", 100, 100);
    m_rig->place("B", 120, 100);
    Group* g = currentGroup();
    g->orderNodes(0, true, 2);
    layer()->handleExcludeNodesToggled(true);
    QCOMPARE(g->stateMachine()->currentState(), GroupSM::ExcludeNodesState);

    // A press alone changes nothing; the release toggles.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(105, 105), QPointF(105, 105), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    layer()->handleMousePress(&press);
    QCOMPARE(undo()->undoCount(), 0);
    releaseAt({105, 105});
    QCOMPARE(m_rig->describe(g->excludedNodes()).left(1), QString("A"));
    QCOMPARE(undo()->lastCommand()->description(), QString("Exclude Nodes"));
    // B closes the place A leaves: its number drops from 2 to 1.
    QCOMPARE(m_rig->describe(g->coveredNodes()), QString("B1"));
    releaseAt({105, 105});
    QVERIFY(g->excludedNodes().isEmpty());
    QCOMPARE(undo()->lastCommand()->description(), QString("Include Nodes"));
    QCOMPARE(undo()->undoCount(), 2);

    undo()->undo();
    QCOMPARE(Group::orderedNodeNodes(g->excludedNodes()), QList<Node*>({a}));
    undo()->undo();
    QVERIFY(g->excludedNodes().isEmpty());
    releaseAt({400, 400}); // no node: nothing
    QCOMPARE(undo()->undoCount(), 0);
}

// Odd and even refer to the address counted from 1, not to the place in the group. Addresses 0, 3,
// 6, 9 count as 1, 4, 7, 10, so even excludes 3 and 9. Addresses 0, 4, 8 count as 1, 5, 9, so even
// excludes nothing.
void TestGroupEditing::everySecondNodeKeepsEarlierExclusionsForUndo_data()
{
    QTest::addColumn<QList<int>>("addresses");
    QTest::addColumn<bool>("odd"); // handleExcludeOddNodes rather than handleExcludeEvenNodes
    QTest::addColumn<QList<int>>("excluded");
    QTest::newRow("single channel, even") << QList<int>{0, 1, 2, 3, 4, 5} << false << QList<int>{1, 3, 5};
    QTest::newRow("single channel, odd") << QList<int>{0, 1, 2, 3, 4, 5} << true << QList<int>{0, 2, 4};
    QTest::newRow("three channels, even") << QList<int>{0, 3, 6, 9} << false << QList<int>{3, 9};
    QTest::newRow("four channels, even") << QList<int>{0, 4, 8} << false << QList<int>{};
}

void TestGroupEditing::everySecondNodeKeepsEarlierExclusionsForUndo()
{
    QFETCH(QList<int>, addresses);
    QFETCH(bool, odd);
    QFETCH(QList<int>, excluded);
    for (int i = 0; i < addresses.size(); ++i)
        m_rig->place(QString::number(addresses.at(i)), 100 + 20 * i, 100)->setAddress(addresses.at(i));
    Group* g = currentGroup();
    g->orderNodes(0, true, 2);
    // An earlier exclusion of the last node, undoable on its own.
    g->createExcludeNodesCommand(nullptr, {g->coveredNodes().last()})->execute();
    const QList<Node*> before = Group::orderedNodeNodes(g->excludedNodes());
    QCOMPARE(before.size(), 1);

    if (odd)
        g->handleExcludeOddNodes();
    else
        g->handleExcludeEvenNodes();
    QList<int> got;
    for (Node* n : Group::orderedNodeNodes(g->excludedNodes()))
        got << n->address();
    // The new exclusions replace the earlier one instead of adding to it: in the odd case 5 was
    // excluded before and is included again. Undo therefore has to restore the whole earlier set.
    QCOMPARE(got, excluded);
    QCOMPARE(undo()->lastCommand()->description(), QString("Exclude Nodes from Group"));
    QCOMPARE(undo()->undoCount(), 2);

    undo()->undo();
    QCOMPARE(Group::orderedNodeNodes(g->excludedNodes()), before);
}

namespace {

// The scale at which 26 map units measure at least the pixels, by a hair at most.
double scaleFor26(double pixels)
{
    // The division can round down and leave 26 * s just under the wanted pixels, which would put
    // the 15 pixel case below its threshold. Stepping to the next double makes the product reach
    // it.
    double s = pixels / 26.0;
    while (26.0 * s < pixels)
        s = std::nextafter(s, 1.0);
    return s;
}

QList<RecordingPaintDevice::Text> paintedTexts(Group* g)
{
    RecordingPaintDevice device;
    QPainter painter(&device);
    g->paint(painter, true);
    painter.end();
    return device.texts;
}

} // namespace

void TestGroupEditing::numbersFromFifteenPixels_data()
{
    QTest::addColumn<double>("pixels");
    QTest::addColumn<int>("numbers");
    QTest::newRow("14 pixels per 26 units: none") << 14.0 << 0;
    QTest::newRow("15 pixels per 26 units: one per node") << 15.0 << 2;
}

// The group's own name is left out of the count, since the same paint call can draw it and the
// limit tested here is that of the node numbers.
void TestGroupEditing::numbersFromFifteenPixels()
{
    QFETCH(double, pixels);
    QFETCH(int, numbers);
    m_rig->place("A", 100, 100);
    m_rig->place("B", 120, 100);
    Group* g = currentGroup();
    g->orderNodes(0, true, 2);
    m_rig->map.setScale(scaleFor26(pixels));
    QStringList drawn;
    for (const auto& t : paintedTexts(g)) {
        if (t.text != g->name())
            drawn << t.text;
    }
    QCOMPARE(drawn.size(), numbers);
    if (numbers)
        QCOMPARE(drawn, QStringList({"1", "2"}));
}

// No node is placed, so the name is the one text painted. At scale 0.25 the label would be 32 *
// 0.25 = 8 pixels high and is raised to the minimum of 10.
void TestGroupEditing::nameLabelAtLeastTenPixelsBold()
{
    Group* g = currentGroup("Stage left");
    m_rig->map.setScale(0.25); // 32 map units measure 8 pixels
    const auto texts = paintedTexts(g);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first().text, QString("Stage left"));
    QCOMPARE(texts.first().font.pixelSize(), 10);
    QCOMPARE(texts.first().font.weight(), QFont::Bold);
    QCOMPARE(texts.first().color.alpha(), 150);
}

void TestGroupEditing::frameAndHandlesOnlyWhenSelected_data()
{
    QTest::addColumn<QString>("look");
    QTest::addColumn<bool>("decorated");
    QTest::newRow("selected") << "selected" << true;
    QTest::newRow("not selected") << "inactive" << false;
    QTest::newRow("editing points") << "points" << false;
    QTest::newRow("numbering") << "order" << false;
    QTest::newRow("excluding") << "exclude" << false;
}

// A new group is already selected, so that row needs no branch. The group is painted twice: the
// recording keeps pen styles, which tell a dashed frame from other rectangles, and the image shows
// the colour of the handle.
void TestGroupEditing::frameAndHandlesOnlyWhenSelected()
{
    QFETCH(QString, look);
    QFETCH(bool, decorated);
    Group* g = currentGroup();
    if (look == "inactive")
        g->setActive(false);
    else if (look == "points")
        g->handleStartEditPoints();
    else if (look == "order")
        g->handleStartChangeNodeOrder();
    else if (look == "exclude")
        g->handleStartExcludeNodes();

    RecordingPaintDevice device;
    QPainter recorder(&device);
    g->paint(recorder, true);
    recorder.end();
    bool dashedFrame = false;
    for (const auto& r : device.rects)
        dashedFrame = dashedFrame || r.pen.style() == Qt::DashLine;
    QCOMPARE(dashedFrame, decorated);

    // The top handle sits 3 pixels above the outline, white inside.
    QImage image(500, 500, QImage::Format_ARGB32);
    // On a black ground a white pixel can only come from the paint call.
    image.fill(Qt::black);
    QPainter painter(&image);
    g->paint(painter, true);
    painter.end();
    const QPoint topHandle(int(g->xApparent() + g->widthApparent() / 2), int(g->yApparent() - 3));
    QCOMPARE(image.pixelColor(topHandle) == QColor(Qt::white), decorated);
}

LP_TEST_MAIN(TestGroupEditing)
#include "tst_groupediting.moc"
