/*
 * Drives the group layer with mouse and drop events on a shown map and checks what each gesture
 * leaves behind in positions, selection and undo steps. MapEvents sends press, move and release to
 * the map widget, the layer's state machine turns them into selecting, dragging or marqueeing, and
 * the undo manager is then read for the number and name of the steps. Widget points equal map
 * units because the scale is 1.0. Groups are placed by their centre, so one added at 200 covers 75
 * to 325.
 */
#include "support/mapevents.h"
#include "support/testmain.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/grouplayer.h"
#include "map/grouplayersm.h"
#include "map/mapwidget.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcommon/keyboardstate.h"

#include <QApplication>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollArea>

// The group page driven with the mouse and keys on a shown map: clicks,
// Option-clicks through stacked groups, drags, marquees and their undo steps.
class TestGroupLayerInput : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pressSelectsAndDrags();
    void optionClicksCycleUpwardsAndWrap();
    void dragOverHandleMovesOnlyGroupsWithThatHandle();
    void dragCutByToolIsOneStep_data();
    void dragCutByToolIsOneStep();
    void pressOnEmptySpaceDeselects_data();
    void pressOnEmptySpaceDeselects();
    void shiftMarqueeUndoDeselectsOnlyItsGroups();
    void marqueeUndoBringsBackThePicksItReplaced();
    void dropOfGroupTypeCreatesGroupAtThePoint();

private:
    // A square group of 250 map units centred on (cx, cy).
    Group* add(const QString& name, double cx, double cy);
    QString lastStep() const;
    int steps() const { return UndoManager::Instance()->undoCount(); }
    GroupLayer* layer() const { return m_map->groupLayer(); }

    QScrollArea* m_area = nullptr;
    MapWidget* m_map = nullptr;
};

void TestGroupLayerInput::init()
{
    Preferences* prefs = Preferences::Instance();
    // Large enough for the points used below: the farthest group edge is at x = 1275 (centre 1150
    // plus 125) and the lowest press at y = 900.
    prefs->setMapWidth(2000);
    prefs->setMapHeight(1500);
    UndoManager::Instance()->clear();
    m_map = new MapWidget;
    m_area = MapEvents::show(m_map);
    QVERIFY(QTest::qWaitForWindowExposed(m_area));
    m_map->setActiveLayer(GroupLayerType);
    // At another scale the pixel positions in the tests would no longer match the map units.
    QCOMPARE(m_map->currentScale(), 1.0);
}

void TestGroupLayerInput::cleanup()
{
    ZqCommonUtils::KeyboardState::setOverride(false);
    UndoManager::Instance()->clear();
    // layer() reads m_map, and the map goes away with its scroll area, so the layer is emptied
    // before m_area is deleted.
    layer()->clear();
    delete m_area;
    m_area = nullptr;
    m_map = nullptr;
}

// Creating a group selects it and records a step. Both are wiped here, so a test starts with
// nothing selected and an empty undo stack. It also means that add() must come before a test's own
// selecting, which it would otherwise clear.
Group* TestGroupLayerInput::add(const QString& name, double cx, double cy)
{
    Command* add = GroupListModel::Instance()->createAddNewGroupCommand(nullptr, *m_map, 0, name, cx, cy);
    add->execute();
    layer()->clearGroupSelection();
    UndoManager::Instance()->clear();
    return GroupListModel::Instance()->groupList().last();
}

QString TestGroupLayerInput::lastStep() const
{
    const Command* c = UndoManager::Instance()->lastCommand();
    // Without a recorded step this gives an empty text, so a comparison fails normally instead of
    // reading through a null pointer.
    return c ? c->description() : QString();
}

void TestGroupLayerInput::pressSelectsAndDrags()
{
    Group* a = add("A", 200, 200);
    Group* b = add("B", 600, 200);
    MapEvents::press(m_map, {600, 200});
    QVERIFY(b->active() && !a->active());
    QCOMPARE(layer()->currentGroup(), b);
    // The press alone selects the group, records that step and enters dragging. The auto-scroll
    // timer runs until the release.
    QCOMPARE(steps(), 1);
    QCOMPARE(lastStep(), QString("Select group"));
    QCOMPARE(layer()->stateMachine()->stateName(), QString("dragging"));
    QVERIFY(m_map->autoScrollTimerId() != 0);
    MapEvents::release(m_map, {600, 200});
    QCOMPARE(steps(), 1); // no movement, no drag step
    QCOMPARE(m_map->autoScrollTimerId(), 0);

    // A right press selects too but starts no drag.
    MapEvents::press(m_map, {200, 200}, Qt::RightButton);
    QVERIFY(a->active() && !b->active());
    QCOMPARE(layer()->stateMachine()->stateName(), QString("active"));
    QTest::mouseRelease(m_map, Qt::RightButton, Qt::NoModifier, {200, 200});

    // A drag of the selected group is one step.
    MapEvents::press(m_map, {200, 200});
    // The mouse moves by (60, 30), so the corner of A goes from (75, 75) to (135, 105), and the
    // undo brings x back to 75.
    MapEvents::moveTo(m_map, {260, 230});
    MapEvents::release(m_map, {260, 230});
    QCOMPARE(lastStep(), QString("Drag groups"));
    QCOMPARE(a->x(), 135.0);
    QCOMPARE(a->y(), 105.0);
    UndoManager::Instance()->undo();
    QCOMPARE(a->x(), 75.0);
}

void TestGroupLayerInput::optionClicksCycleUpwardsAndWrap()
{
    Group* bottom = add("Bottom", 300, 300);
    Group* middle = add("Middle", 320, 320);
    Group* top = add("Top", 340, 340);
    QList<Group*> picked;
    for (int i = 0; i < 4; ++i) {
        // The point lies in all three groups: Bottom covers 175 to 425, Middle 195 to 445 and Top
        // 215 to 465. Each Option-click replaces the selected group with the next one up, and the
        // fourth wraps from Top back to Bottom.
        MapEvents::press(m_map, {330, 330}, Qt::LeftButton, Qt::AltModifier);
        MapEvents::release(m_map, {330, 330});
        picked << layer()->currentGroup();
        QCOMPARE(layer()->selectedGroups().size(), 1);
    }
    QCOMPARE(picked, QList<Group*>({bottom, middle, top, bottom}));
}

void TestGroupLayerInput::dragOverHandleMovesOnlyGroupsWithThatHandle()
{
    Group* a = add("A", 200, 200); // 75 .. 325
    Group* b = add("B", 700, 200);
    // prepare_SetCurrentGroup() gets no event to read modifiers from, so Shift comes from
    // KeyboardState. Without it B would replace A in the selection.
    ZqCommonUtils::KeyboardState::setOverride(true, Qt::ShiftModifier);
    layer()->prepare_SetCurrentGroup(a->uid());
    layer()->prepare_SetCurrentGroup(b->uid());
    ZqCommonUtils::KeyboardState::setOverride(false);
    QCOMPARE(layer()->selectedGroups().size(), 2);
    UndoManager::Instance()->clear();

    // A's right handle: only A changes.
    const QPoint handle(int(a->xApparent() + a->widthApparent() + 3), int(a->yApparent() + a->heightApparent() / 2));
    QVERIFY(a->overResizeWidget(handle) != 0);
    const double bx = b->x();
    const double bw = b->width();
    MapEvents::moveTo(m_map, handle);
    MapEvents::press(m_map, handle);
    MapEvents::moveTo(m_map, handle + QPoint(40, 0));
    MapEvents::release(m_map, handle + QPoint(40, 0));
    // 250 + 40 = 290. B is selected as well, but the pointer is on no handle of B, so its place
    // and width stay as they were.
    QCOMPARE(a->width(), 290.0);
    QCOMPARE(b->x(), bx);
    QCOMPARE(b->width(), bw);
    QCOMPARE(steps(), 1);
}

void TestGroupLayerInput::dragCutByToolIsOneStep_data()
{
    QTest::addColumn<bool>("deactivate");
    QTest::newRow("the node order tool (o)") << false;
    QTest::newRow("another page") << true;
}

void TestGroupLayerInput::dragCutByToolIsOneStep()
{
    QFETCH(bool, deactivate);
    Group* a = add("A", 200, 200);
    MapEvents::press(m_map, {200, 200});
    MapEvents::moveTo(m_map, {250, 200});
    QCOMPARE(a->x(), 125.0); // live
    // Drops the step that the press recorded for selecting A, so the single step counted below can
    // only be the drag.
    UndoManager::Instance()->clear();
    if (deactivate)
        m_map->setActiveLayer(FixtureLayerType);
    else
        layer()->handleChangeNodeOrderToggled(true);
    // Either interruption ends the drag like a release: the timer stops, and the move made so far,
    // from 75 to 125, becomes a step.
    QCOMPARE(m_map->autoScrollTimerId(), 0);
    QCOMPARE(steps(), 1);
    QCOMPARE(lastStep(), QString("Drag groups"));
    QCOMPARE(a->x(), 125.0);
    // The release that follows finds no drag any more.
    MapEvents::release(m_map, {260, 200});
    QCOMPARE(steps(), 1);
    // The step holds the position from the start of the drag, so undo goes back to 75 although the
    // history was cleared half way.
    UndoManager::Instance()->undo();
    QCOMPARE(a->x(), 75.0);
}

void TestGroupLayerInput::pressOnEmptySpaceDeselects_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("something selected") << true;
    QTest::newRow("nothing selected") << false;
}

void TestGroupLayerInput::pressOnEmptySpaceDeselects()
{
    QFETCH(bool, selected);
    Group* a = add("A", 200, 200);
    Group* b = add("B", 600, 200);
    if (selected) {
        ZqCommonUtils::KeyboardState::setOverride(true, Qt::ShiftModifier);
        layer()->prepare_SetCurrentGroup(a->uid());
        layer()->prepare_SetCurrentGroup(b->uid());
        ZqCommonUtils::KeyboardState::setOverride(false);
    }
    UndoManager::Instance()->clear();
    // This point is clear of both groups, which reach no further than x = 725 and y = 325. A press
    // and release without movement is named as deselecting, not as a marquee, and it records a
    // step only if it changed the selection.
    MapEvents::press(m_map, {1200, 900});
    QVERIFY(!a->active() && !b->active()); // at once
    MapEvents::release(m_map, {1200, 900});
    QCOMPARE(steps(), selected ? 1 : 0);
    if (!selected)
        return;
    QCOMPARE(lastStep(), QString("Deselect groups"));
    UndoManager::Instance()->undo();
    QVERIFY(a->active() && b->active());
}

void TestGroupLayerInput::shiftMarqueeUndoDeselectsOnlyItsGroups()
{
    Group* a = add("A", 200, 200);
    Group* b = add("B", 600, 200);
    Group* c = add("C", 1000, 200);
    MapEvents::press(m_map, {200, 200});
    MapEvents::release(m_map, {200, 200});
    UndoManager::Instance()->clear();

    // Shift is set here as well as in the press event, because code that has no event at hand asks
    // KeyboardState.
    ZqCommonUtils::KeyboardState::setOverride(true, Qt::ShiftModifier);
    // The press is at y = 30, above the groups' top edge at 75, so it starts a marquee, which then
    // covers x from 500 to 1200. B begins at 475 and is caught although part of it lies outside. A
    // ends at 325 and is selected only by the earlier click.
    MapEvents::press(m_map, {500, 30}, Qt::LeftButton, Qt::ShiftModifier);
    MapEvents::moveTo(m_map, {1200, 400});
    MapEvents::release(m_map, {1200, 400});
    ZqCommonUtils::KeyboardState::setOverride(false);
    QVERIFY(a->active() && b->active() && c->active());
    QCOMPARE(steps(), 1);
    QCOMPARE(lastStep(), QString("Marquee Selection"));

    UndoManager::Instance()->undo();
    QVERIFY(a->active());
    QVERIFY(!b->active() && !c->active());
}

void TestGroupLayerInput::marqueeUndoBringsBackThePicksItReplaced()
{
    // Five picks, Shift-clicked one by one in this order; three groups below them.
    QList<Group*> picks;
    // The centres are 250 apart, so P0 to P4 stand edge to edge from x = 25 to 1275. They are
    // picked out of left-to-right order, so a selection restored by position would not equal
    // picks.
    for (int i : {3, 0, 4, 1, 2})
        picks << add(QStringLiteral("P%1").arg(i), 150 + 250 * i, 200);
    QList<Group*> caught;
    for (int i = 0; i < 3; ++i)
        caught << add(QStringLiteral("C%1").arg(i), 150 + 250 * i, 650);
    ZqCommonUtils::KeyboardState::setOverride(true, Qt::ShiftModifier);
    for (Group* g : picks) {
        const QPoint centre(int(g->x() + g->width() / 2), int(g->y() + g->height() / 2));
        MapEvents::press(m_map, centre, Qt::LeftButton, Qt::ShiftModifier);
        MapEvents::release(m_map, centre);
    }
    ZqCommonUtils::KeyboardState::setOverride(false);
    QCOMPARE(layer()->selectedGroups(), picks);
    const int before = steps();

    // A marquee round the three, without Shift: they replace the five.
    MapEvents::press(m_map, {20, 480});
    MapEvents::moveTo(m_map, {760, 880});
    MapEvents::release(m_map, {760, 880});
    QCOMPARE(steps(), before + 1);
    QCOMPARE(lastStep(), QString("Marquee Selection"));
    QCOMPARE(QSet<Group*>(layer()->selectedGroups().cbegin(), layer()->selectedGroups().cend()),
             QSet<Group*>(caught.cbegin(), caught.cend()));

    // One undo: exactly the five, in the order they were picked.
    UndoManager::Instance()->undo();
    QCOMPARE(layer()->selectedGroups(), picks);
    for (Group* g : picks)
        QVERIFY(g->active());
    for (Group* g : caught)
        QVERIFY(!g->active());
    UndoManager::Instance()->redo();
    QCOMPARE(layer()->selectedGroups().size(), 3);
    for (Group* g : picks)
        QVERIFY(!g->active());
}

void TestGroupLayerInput::dropOfGroupTypeCreatesGroupAtThePoint()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(0);
    QMimeData data;
    data.setData("data/x-group-type", bytes);
    QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Accepting this event puts the state machine into its drag-and-drop state, from which it
    // handles the drop below.
    QApplication::sendEvent(m_map, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // QWidget::event() is protected, so the call goes through QObject, where it is public. Being
    // virtual, it still reaches the map widget.
    static_cast<QObject*>(m_map)->event(&drop);
    QCOMPARE(GroupListModel::Instance()->groupList().size(), 1);
    Group* g = GroupListModel::Instance()->groupList().first();
    // The drop point becomes the centre of the new group, not its corner.
    QCOMPARE(g->x() + g->width() / 2, 400.0);
    QCOMPARE(g->y() + g->height() / 2, 300.0);
    QCOMPARE(lastStep(), QString("Create New Group"));
    QCOMPARE(layer()->currentGroup(), g);
}

LP_TEST_MAIN(TestGroupLayerInput)
#include "tst_grouplayerinput.moc"
