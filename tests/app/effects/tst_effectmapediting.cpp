/*
 * Drives an editable effect with synthetic mouse events and compares the state of its edit widget
 * after each step. EffectScene supplies a show with the effect in it and a fake map whose widget
 * the effect shows and hides. moveTo calls the effect directly, sendMouse goes through the
 * widget's own event handling, and emitted widget signals stand for what the widget would report.
 * Undo counts come from one shared UndoManager, so the tests that check them expect it to be empty
 * at the start.
 */
#include "support/arrives.h"
#include "support/testeffect.h"
#include "support/testmain.h"

#include "undo/command.h"
#include "undo/undomanager.h"

#include <QApplication>
#include <QMouseEvent>

// The map's edit widget for the editable effect: opening over the group's
// centre, hiding after the pointer leaves, and a drag in it as one undo step.
class TestEffectMapEditing : public QObject
{
    Q_OBJECT
private slots:
    void opensInThreeStepsCentredOnTheGroup();
    void leavingAndComingBackKeepsItOpen();
    void hidesAfterThePointerStaysAway();
    void dragInTheWidgetIsOneUndoStep();
    void effectWithoutPropertiesNeverOpens();
    void effectWithoutGroupIgnoresTheMouse();
    void uneditableEffectStopsListening();
};

// The result tells that the effect took the move and is not a hit test: an editable effect with a
// group also gives true off the hot spot, even while its widget stays Hidden.
static bool moveTo(Effect* e, const QPointF& pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    return e->handleMouseMove(&event);
}

static void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    // Qt puts the button that caused a press or release in button and the ones still held in
    // buttons. A move is caused by none, so it carries NoButton even during a drag.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

static const QPointF kCentre(150, 125); // group at (100, 100), 100 x 50, no zoom
static const QPointF kAway(400, 400);

// Makes the effect editable and opens its widget to full size, tick by tick.
static void openWidget(Effect* e)
{
    e->setEditable(true);
    moveTo(e, kCentre);
    for (int i = 0; i < 3; ++i)
        e->doAnimateEditWidget();
}

void TestEffectMapEditing::opensInThreeStepsCentredOnTheGroup()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    e->setEditable(true);
    QCOMPARE(e->editWidgetState(), int(Effect::Hidden));
    QVERIFY(moveTo(e, kCentre));
    QCOMPARE(e->editWidgetState(), int(Effect::Opening));
    QWidget& w = scene.map.widget;
    QVERIFY(w.isVisible());
    auto placed = [&w]() { return QRect(w.pos(), w.size()); };
    // 150 - 20.5 and 125 - 20.5 give 129.5 and 104.5, and the position drops the fraction.
    QCOMPARE(placed(), QRect(129, 104, 41, 41));
    QCOMPARE(scene.map.widget.properties().size(), 1);
    QCOMPARE(scene.map.widget.properties().first().value, QVariant(5));
    e->doAnimateEditWidget();
    QCOMPARE(placed(), QRect(104, 79, 90, 90)); // centred on the unrounded 90.2
    e->doAnimateEditWidget();
    QCOMPARE(placed(), QRect(87, 62, 125, 125));
    e->doAnimateEditWidget();
    QCOMPARE(e->editWidgetState(), int(Effect::Open));
    QCOMPARE(w.size(), QSize(125, 125));

    // A pan moves the hot spot with the group.
    e->setEditable(false);
    e->setEditable(true);
    // Switching editable off and on has put the state back to Hidden. With the pan the group's
    // centre lies at (350, 125), so the old centre no longer opens the widget.
    scene.map.pan = QPointF(200, 0);
    QVERIFY(moveTo(e, kCentre));
    QCOMPARE(e->editWidgetState(), int(Effect::Hidden));
    QVERIFY(moveTo(e, kCentre + QPointF(200, 0)));
    QCOMPARE(e->editWidgetState(), int(Effect::Opening));
}

void TestEffectMapEditing::leavingAndComingBackKeepsItOpen()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    openWidget(e);
    QCOMPARE(e->editWidgetState(), int(Effect::Open));
    QVERIFY(moveTo(e, kAway));
    QCOMPARE(e->editWidgetState(), int(Effect::WaitingToHide));
    moveTo(e, kCentre);
    QCOMPARE(e->editWidgetState(), int(Effect::Open));
    // Moving from the hot spot onto the widget itself keeps it open too.
    moveTo(e, kAway);
    emit scene.map.widget.gotMouseEnterEvent();
    QCOMPARE(e->editWidgetState(), int(Effect::Open));
}

void TestEffectMapEditing::hidesAfterThePointerStaysAway()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    e->setEditable(true);
    moveTo(e, kCentre);
    QTRY_COMPARE(e->editWidgetState(), int(Effect::Open));
    moveTo(e, kAway);
    // Leaving only starts a wait, so the event loop has to run here; the limit is ArrivesMs in
    // place of the default five seconds of QTRY_COMPARE.
    QTRY_COMPARE_WITH_TIMEOUT(e->editWidgetState(), int(Effect::Hidden), ArrivesMs);
    QVERIFY(!scene.map.widget.isVisible());
    // The widget's own request hides it as well.
    moveTo(e, kCentre);
    QTRY_COMPARE(e->editWidgetState(), int(Effect::Open));
    emit scene.map.widget.hideMe();
    // hideMe skips WaitingToHide: the state is Hiding as soon as the signal returns, and Hidden
    // comes later from the event loop.
    QCOMPARE(e->editWidgetState(), int(Effect::Hiding));
    QTRY_COMPARE(e->editWidgetState(), int(Effect::Hidden));
}

void TestEffectMapEditing::dragInTheWidgetIsOneUndoStep()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    openWidget(e);
    EffectPropertyEditWidget* w = &scene.map.widget;
    const QPoint press = w->iconRect(0).center(); // the level's icon
    sendMouse(w, QEvent::MouseButtonPress, press, Qt::LeftButton);
    // Up is negative y. Each 10 pixels away from the press point adds one to the level of 5, so
    // the last move, at 40, gives 9.
    for (int dy : {10, 20, 30, 40}) // six, seven, eight, nine
        sendMouse(w, QEvent::MouseMove, press - QPoint(0, dy), Qt::LeftButton);
    QCOMPARE(e->level(), 9);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    // The release is what records the change: the count is 0 before it and 1 after. Its buttons
    // argument is NoButton because the left button is already up.
    sendMouse(w, QEvent::MouseButtonRelease, press - QPoint(0, 40), Qt::NoButton);

    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Change Effect Properties"));
    QCOMPARE(e->level(), 9);
    UndoManager::Instance()->undo();
    QCOMPARE(e->level(), 5);
    UndoManager::Instance()->redo();
    QCOMPARE(e->level(), 9);
}

void TestEffectMapEditing::effectWithoutPropertiesNeverOpens()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    e->offersLevel = false;
    e->setEditable(true);
    // The same move over the centre opens the widget in the other tests; with no property to
    // offer, the effect refuses it.
    QVERIFY(!moveTo(e, kCentre));
    QCOMPARE(e->editWidgetState(), int(Effect::Hidden));
    QVERIFY(!scene.map.widget.isVisible());
}

void TestEffectMapEditing::effectWithoutGroupIgnoresTheMouse()
{
    FakePanAndScale map;
    TestEffect e(nullptr, &map);
    e.setEditable(true);
    QVERIFY(!moveTo(&e, kCentre));
    QCOMPARE(e.editWidgetState(), int(Effect::Hidden));
}

void TestEffectMapEditing::uneditableEffectStopsListening()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    e->setEditable(true);
    moveTo(e, kCentre);
    e->setEditable(false);
    QVERIFY(!scene.map.widget.isVisible());
    // Whatever the widget reports next belongs to another effect.
    emit scene.map.widget.startChangingProperty({"level"});
    // A listening effect would take the 42 here and record it at the stop signal, so level 5 and
    // an undo count of 0 show that it is disconnected.
    emit scene.map.widget.propertyChanged({"level"}, {42});
    emit scene.map.widget.stopChangingProperty({"level"});
    QCOMPARE(e->level(), 5);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

LP_TEST_MAIN(TestEffectMapEditing)
#include "tst_effectmapediting.moc"
