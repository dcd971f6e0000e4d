/*
 * Exercises the timeline canvas with synthetic mouse, key, and drag-and-drop events, and checks
 * effects, selection, undo steps, prompts and painted pixels. init() builds a rig at 4 pixels per
 * frame, with frame 0 drawn 10 pixels from the left; m_rig->at(frame, row) turns timeline
 * positions into widget points, and the expected numbers follow from that scale. Effects are
 * placed directly in the show, after which input goes to the canvas and changes come back through
 * the show, the selection and the undo manager. Undo manager, preferences and override cursor are
 * shared by the whole process, so a test has to leave them as the next one expects.
 */
#include "support/dropdata.h"
#include "support/scriptedprompts.h"
#include "support/signallog.h"
#include "support/testmain.h"
#include "support/timelinerig.h"
#include "support/undotext.h"

#include "colorlib/palettelibrary.h"
#include "effects/effectfactory.h"
#include "map/mapitem.h"
#include "map/mapitemtypemodel.h"
#include "selection/effectselection.h"
#include "selection/selectionmanager.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "undo/macrocommand.h"
#include "undo/undomanager.h"

#include <QAction>
#include <QDataStream>
#include <QMimeData>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

namespace {
// With the default LeftButton this is a drag. Pass Qt::NoButton for a hover, which is what arms
// and disarms the resize handles.
void move(QWidget* w, QPoint p, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Drag data as the effect library writes it: the id as one 32-bit integer.
std::unique_ptr<QMimeData> effectType(const QByteArray& payload)
{
    return DropData::mimeData({{QStringLiteral("data/x-effect-type"), payload}});
}

// QDataStream writes big-endian by default, so id 13 becomes the four bytes 00 00 00 0d.
QByteArray id32(qint32 id)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << id;
    return bytes;
}

// Library drags delivered straight to the canvas, as a drag in progress does.
bool dragEnter(QWidget* w, const QMimeData* data, QPoint at)
{
    QDragEnterEvent e(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Events may start out accepted. Refusing first means that a true result comes from the canvas
    // itself.
    e.ignore();
    // QWidget::event() is protected while QObject::event() is public, hence the cast; the call is
    // virtual and still reaches the canvas. It bypasses QApplication's own drag handling, which
    // may keep state between events.
    static_cast<QObject*>(w)->event(&e);
    return e.isAccepted();
}

bool dragMove(QWidget* w, const QMimeData* data, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QDragMoveEvent e(at, Qt::CopyAction, data, Qt::LeftButton, mods);
    e.ignore();
    static_cast<QObject*>(w)->event(&e);
    return e.isAccepted();
}

void dragLeave(QWidget* w)
{
    QDragLeaveEvent e;
    static_cast<QObject*>(w)->event(&e);
}

// Renders the whole widget anew for one pixel; to compare several pixels of one state, keep a
// single grabbed image instead.
QRgb pixel(QWidget* w, QPoint p)
{
    return w->grab().toImage().pixel(p);
}
} // namespace

// The timeline canvas driven as a user drives it: clicks, drags, keys,
// menus, library drops, autoscroll and what it paints.
class TestTimelineWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tabPassesTheEditableEffectAndKeepsTheFocus();
    void pressReportsGroupedRowsFirst_data();
    void pressReportsGroupedRowsFirst();
    void controlClickDeselectsAndDragsTheRest();
    void dragMovesTheSelectionAsOneStep();
    void modifierOnAResizeHandle_data();
    void modifierOnAResizeHandle();
    void rightResizeByMouse();
    void marqueeSelectsWhatItCovers();
    void rightClickMenus();
    void backgroundColourFromTheMenu();
    void arrowsStepThePlayhead();
    void backspaceDeletesTheSelection();

    void dropAddsAnEffectWhereThePreviewStood();
    void belowTheLastRowPreviewsButRefuses();
    void altDuringALibraryDragStillSnaps();
    void dropOnAnOccupiedPlaceAddsNothing();
    void leaveRestoresTheSelection();
    void foreignPayloadsAreIgnored_data();
    void foreignPayloadsAreIgnored();
    void pickerDragDataAddsItsType();

    void autoScrollWhileDragging_data();
    void autoScrollWhileDragging();
    void markedRangeTint_data();
    void markedRangeTint();

    void selectNoEffectsCommand();
    void selectByPaletteCommand();
    void setPaletteForSelectedCommand();

    void withoutAShowNothingHappens();
    void loadingAnotherShowModelWhileShown();

private:
    // Start and duration are in frames: add(0, 20, 50) covers frames 20 to 69 of row 0.
    Effect* add(int row, qint64 start, qint64 duration) { return ShowTestBed::place(m_rig->show(), row, start, duration); }
    EffectSelection* sel() const { return m_rig->canvas->effectSelection(); }
    TimelineWidget* canvas() const { return m_rig->canvas; }

    TimelineRig* m_rig = nullptr;
    ScriptedPrompts* m_prompts = nullptr;
};

void TestTimelineWidget::init()
{
    m_prompts = new ScriptedPrompts;
    m_rig = new TimelineRig;
    // Pixel offsets in the tests assume this scale: a drag of 40 pixels is 10 frames.
    QCOMPARE(m_rig->location->pixelsPerFrame(), 4.0);
    QCOMPARE(m_rig->show()->groupName(0), QString("Second"));
    QCOMPARE(m_rig->show()->canvasHeightInRows(), 7);
    UndoManager::Instance()->clear();
}

void TestTimelineWidget::cleanup()
{
    delete m_rig;
    m_rig = nullptr;
    delete m_prompts;
    m_prompts = nullptr;
    // The override cursor belongs to the application, not to the canvas, and would leak into the
    // next test. Tests that hover a resize handle therefore move the pointer off it before they
    // end.
    QVERIFY(!QApplication::overrideCursor());
}

void TestTimelineWidget::tabPassesTheEditableEffectAndKeepsTheFocus()
{
    Effect* a = add(0, 0, 50);
    Effect* b = add(1, 0, 50);
    QVERIFY(sel()->removeAllAndAddEffects({a, b}, "Select"));
    // The first effect in the list becomes the editable one, so Tab has something to pass on to b.
    QVERIFY(a->editable());
    m_rig->window.activateWindow();
    // Keyboard focus needs an active window, and activation is asynchronous on most platforms.
    QVERIFY(QTest::qWaitForWindowActive(&m_rig->window));
    canvas()->setFocus();
    QTest::keyClick(canvas(), Qt::Key_Tab);
    QVERIFY(b->editable());
    QVERIFY(!a->editable());
    // Tab would normally move the focus to another widget, so the canvas has to consume the key.
    QCOMPARE(QApplication::focusWidget(), canvas());
}

void TestTimelineWidget::pressReportsGroupedRowsFirst_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("signalNames");
    QTest::addColumn<int>("clicked");
    QTest::newRow("row of a group") << 1 << QStringList{"rowClicked", "mousePressed"} << 1;
    // A row without a group emits no rowClicked, so the headers keep their unset clicked row, -1.
    QTest::newRow("row without a group") << 3 << QStringList{"mousePressed"} << -1;
}

void TestTimelineWidget::pressReportsGroupedRowsFirst()
{
    QFETCH(int, row);
    QFETCH(QStringList, signalNames);
    QFETCH(int, clicked);
    // The log keeps the order across different signals; the spy beside it adds the row that was
    // passed along.
    SignalLog log(canvas());
    QSignalSpy rows(canvas(), &TimelineWidget::rowClicked);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, m_rig->at(30, row));
    QCOMPARE(log.names, signalNames);
    if (!rows.isEmpty())
        QCOMPARE(rows.first().first().toInt(), row);
    QCOMPARE(m_rig->rows->clickedRow(), clicked);
    // A press also makes this canvas's selection the current one in the selection manager.
    QCOMPARE(SelectionManager::Instance()->selection(), static_cast<IClipboardSelection*>(sel()));
    QVERIFY(canvas()->hasFocus());
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, m_rig->at(30, row));
}

void TestTimelineWidget::controlClickDeselectsAndDragsTheRest()
{
    Effect* a = add(0, 20, 50);
    Effect* b = add(0, 110, 50);
    QVERIFY(sel()->removeAllAndAddEffects({a, b}, "Select"));
    UndoManager::Instance()->clear();
    // Frame 40 lies inside a, which covers frames 20 to 69, so the Control press hits a selected
    // effect.
    const QPoint p = m_rig->at(40, 0);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::ControlModifier, p);
    QVERIFY(!a->active());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
    // The drag goes on with what is still selected: 40 pixels are 10 frames, which takes b from
    // 110 to 120 while a stays at 20.
    move(canvas(), p + QPoint(40, 0));
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, p + QPoint(40, 0));
    QCOMPARE(b->startFrame(), qint64(120));
    QCOMPARE(a->startFrame(), qint64(20));
    QCOMPARE(sel()->selection(), QList<Effect*>{b});
    QCOMPARE(lastUndoText(), QString("Move Selected Effect"));
    // Two steps were recorded: the first undo takes back the move, the second the deselection of
    // a.
    UndoManager::Instance()->undo();
    UndoManager::Instance()->undo();
    QCOMPARE(b->startFrame(), qint64(110));
    QVERIFY(a->active());
}

void TestTimelineWidget::dragMovesTheSelectionAsOneStep()
{
    // A drag onto another row; the guides are drawn while it runs.
    Effect* a = add(0, 20, 50);
    QVERIFY(sel()->removeAllAndAddEffect(a, "Select"));
    UndoManager::Instance()->clear();
    const QPoint p = m_rig->at(40, 0);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, p);
    // 40 pixels right are 10 frames, and 50 pixels down lead from row 0 to row 2.
    move(canvas(), p + QPoint(40, 50));
    QCOMPARE(a->startFrame(), qint64(30)); // live
    const QImage during = canvas()->grab().toImage();
    // The guide stands at the effect's new start: 10 pixels of margin plus frame 30 at 4 pixels
    // each gives x = 130. It is sampled at y = 260, well below the dragged effect.
    const int guide = 10 + 30 * 4;
    QCOMPARE(QColor(during.pixel(guide, 260)), QColor(Qt::darkGray));
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, p + QPoint(40, 50));
    QCOMPARE(a->startFrame(), qint64(30));
    QCOMPARE(a->row(), 2);
    // The live changes during the drag add no steps of their own, so one undo restores both frame
    // and row.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    UndoManager::Instance()->undo();
    QCOMPARE(a->startFrame(), qint64(20));
    QCOMPARE(a->row(), 0);
}

void TestTimelineWidget::modifierOnAResizeHandle_data()
{
    QTest::addColumn<int>("modifier");
    QTest::addColumn<int>("selected");
    QTest::newRow("Shift adds it") << int(Qt::ShiftModifier) << 2;
    QTest::newRow("Control replaces the selection") << int(Qt::ControlModifier) << 1;
}

void TestTimelineWidget::modifierOnAResizeHandle()
{
    QFETCH(int, modifier);
    QFETCH(int, selected);
    Effect* a = add(0, 0, 50);
    Effect* b = add(0, 100, 50);
    QVERIFY(sel()->removeAllAndAddEffect(a, "Select"));
    // b covers frames 100 to 149, so frame 148 is close enough to its right edge to count as the
    // handle.
    const QPoint handle = m_rig->at(148, 0);
    // The hover has to come before the press, since it is what sets mayResize() and the cursor.
    move(canvas(), handle, Qt::NoButton);
    QVERIFY(b->mayResize());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::KeyboardModifiers(modifier), handle);
    QVERIFY(b->active());
    QCOMPARE(a->active(), selected == 2);
    QCOMPARE(sel()->count(), selected);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, handle);
    // The middle of b is no handle: this clears mayResize() and the override cursor that cleanup()
    // checks for.
    move(canvas(), m_rig->at(120, 0), Qt::NoButton);
    QVERIFY(!b->mayResize());
    // The press on the handle changed the selection, but without a drag the length stays as it
    // was.
    QCOMPARE(b->duration(), qint64(50));
}

void TestTimelineWidget::rightResizeByMouse()
{
    Effect* a = add(0, 0, 50);
    const QPoint handle = m_rig->at(48, 0);
    move(canvas(), handle, Qt::NoButton);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, handle);
    move(canvas(), handle + QPoint(60, 0));
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, handle + QPoint(60, 0));
    // 60 pixels at 4 per frame are 15 frames: 50 + 15 = 65.
    QCOMPARE(a->duration(), qint64(65));
    QCOMPARE(lastUndoText(), QString("Resize Selected Effect"));
    // Leaves the handle for an empty place so that the resize cursor is dropped before cleanup().
    move(canvas(), m_rig->at(20, 3), Qt::NoButton);
}

// Touching is enough to be selected: the first marquee ends at frame 70, inside b's frames 60 to
// 89. c has the same frames but lies on row 3, out of reach.
void TestTimelineWidget::marqueeSelectsWhatItCovers()
{
    Effect* a = add(0, 20, 30);
    Effect* b = add(1, 60, 30);
    Effect* c = add(3, 60, 30);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, m_rig->at(10, 0));
    move(canvas(), m_rig->at(70, 1));
    // During the drag the effects are just marked; they become active on release.
    QVERIFY(a->marqueeSelected() && b->marqueeSelected() && !c->marqueeSelected());
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, m_rig->at(70, 1));
    QVERIFY(a->active() && b->active() && !c->active());
    QCOMPARE(lastUndoText(), QString("Select Effects"));
    // Shift adds what the next marquee covers.
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::ShiftModifier, m_rig->at(10, 3));
    move(canvas(), m_rig->at(70, 3));
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, m_rig->at(70, 3));
    // Shift kept a and b and added c; a plain marquee starts a new selection.
    QCOMPARE(sel()->count(), 3);
}

void TestTimelineWidget::rightClickMenus()
{
    Effect* a = add(0, 20, 50);
    Effect* b = add(1, 20, 50);
    QVERIFY(sel()->removeAllAndAddEffect(a, "Select"));
    UndoManager::Instance()->clear();

    // Frame 150 is past the end of a, so this is empty space, and the press itself opens the menu.
    QTest::mousePress(canvas(), Qt::RightButton, Qt::NoModifier, m_rig->at(150, 0));
    QVERIFY(!a->active());
    QCOMPARE(m_prompts->lastCall().kind, QString("menu"));
    QCOMPARE(m_prompts->lastCall().items, (QStringList{"Change Timeline Background Color...", "Paste"}));
    // The step is the deselection of a; opening the menu records nothing.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QTest::mouseRelease(canvas(), Qt::RightButton, Qt::NoModifier, m_rig->at(150, 0));

    // On an effect: it is selected, and the Edit menu's four are offered.
    QTest::mousePress(canvas(), Qt::RightButton, Qt::NoModifier, m_rig->at(30, 1));
    QCOMPARE(sel()->selection(), QList<Effect*>{b});
    QVERIFY(b->editable());
    QCOMPARE(m_prompts->lastCall().items, (QStringList{"Cut", "Copy", "Paste", "Delete"}));
    QCOMPARE(m_prompts->lastCall().enabled.value(0), true);
    QTest::mouseRelease(canvas(), Qt::RightButton, Qt::NoModifier, m_rig->at(30, 1));

    // Nothing selected and a right click on empty space: no step.
    QTest::mousePress(canvas(), Qt::RightButton, Qt::NoModifier, m_rig->at(150, 4));
    // Counted after a first press has cleared the selection of b, so that the second press really
    // finds nothing selected.
    const int steps = UndoManager::Instance()->undoCount();
    QTest::mousePress(canvas(), Qt::RightButton, Qt::NoModifier, m_rig->at(150, 4));
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);
}

void TestTimelineWidget::backgroundColourFromTheMenu()
{
    m_prompts->answerMenuEntry("Change Timeline Background Color...");
    // Two prompts follow from one press, the menu and then the colour dialog, so both answers are
    // queued beforehand. lastCall() then reports the dialog.
    m_prompts->answerColor(QColor(10, 20, 30));
    QTest::mousePress(canvas(), Qt::RightButton, Qt::NoModifier, m_rig->at(150, 0));
    QCOMPARE(m_prompts->lastCall().kind, QString("color"));
    QCOMPARE(m_prompts->lastCall().title, QString("Timeline Background Color"));
    QCOMPARE(Preferences::Instance()->timelineBgColor(), QColor(10, 20, 30));
    QCOMPARE(canvas()->backgroundColor(), QColor(10, 20, 30));
    // Checks the painting too: frame 150 of row 2 is empty and shows the plain background.
    QCOMPARE(QColor(pixel(canvas(), m_rig->at(150, 2))), QColor(10, 20, 30));
    // A cancelled dialog changes nothing.
    m_prompts->answerMenuEntry("Change Timeline Background Color...");
    m_prompts->answerCancel();
    QTest::mousePress(canvas(), Qt::RightButton, Qt::NoModifier, m_rig->at(150, 0));
    QCOMPARE(canvas()->backgroundColor(), QColor(10, 20, 30));
    // Preferences outlive the rig, and other tests, such as markedRangeTint(), compare with a
    // white background.
    Preferences::Instance()->setTimelineBgColor(Qt::white);
}

void TestTimelineWidget::arrowsStepThePlayhead()
{
    Effect* a = add(0, 0, 50);
    QVERIFY(sel()->removeAllAndAddEffect(a, "Select"));
    canvas()->setFocus();
    QTest::keyClick(canvas(), Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(m_rig->show()->playheadLocation(), qint64(10));
    QTest::keyClick(canvas(), Qt::Key_Right);
    QTest::keyClick(canvas(), Qt::Key_Left);
    QTest::keyClick(canvas(), Qt::Key_Left);
    // Shift steps by 10 frames and a plain arrow by 1: 10 + 1 - 1 - 1 = 9.
    QCOMPARE(m_rig->show()->playheadLocation(), qint64(9));
    // Stepping the playhead clears the selection as well.
    QVERIFY(!a->active());
    QVERIFY(!m_rig->show()->simulating());
    QCOMPARE(m_rig->horizontal.value(), 0); // the view does not follow
}

void TestTimelineWidget::backspaceDeletesTheSelection()
{
    Effect* a = add(0, 0, 50);
    QVERIFY(sel()->removeAllAndAddEffect(a, "Select"));
    canvas()->setFocus();
    QTest::keyClick(canvas(), Qt::Key_Backspace);
    // Deleting marks the effect and keeps the object, so the pointer remains usable here.
    QVERIFY(a->deleted());
    QCOMPARE(lastUndoText(), QString("Delete Effect"));
}

// Follows one library drag from start to end: entering creates a preview in the show, moving
// carries it along, and dropping puts a real effect in its place and selects it.
void TestTimelineWidget::dropAddsAnEffectWhereThePreviewStood()
{
    auto data = effectType(id32(13));
    QVERIFY(dragEnter(canvas(), data.get(), m_rig->at(60, 1)));
    Effect* preview = m_rig->show()->dropEffect();
    QVERIFY(preview);
    QCOMPARE(preview->duration(), qint64(200));
    QVERIFY(dragMove(canvas(), data.get(), m_rig->at(70, 2)));
    QCOMPARE(preview->startFrame(), qint64(70));
    QCOMPARE(preview->row(), 2);
    QVERIFY(DropData::sendDrop(canvas(), data.get(), m_rig->at(70, 2)));
    QVERIFY(!m_rig->show()->dropEffect());
    const QList<Effect*> effects = m_rig->show()->listEffects();
    QCOMPARE(effects.size(), 1);
    // Fetched from the show instead of reusing the preview pointer, because the preview is no
    // longer held after the drop.
    Effect* added = effects.first();
    QCOMPARE(added->startFrame(), qint64(70));
    QCOMPARE(added->row(), 2);
    QCOMPARE(added->duration(), qint64(200));
    QCOMPARE(added->property("typeId").toInt(), 13);
    QCOMPARE(sel()->selection(), QList<Effect*>{added});
    // One step: undoing it takes the effect away.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(lastUndoText(), QString("Add Effect"));
    UndoManager::Instance()->undo();
    QVERIFY(m_rig->show()->listEffects().isEmpty());
}

void TestTimelineWidget::belowTheLastRowPreviewsButRefuses()
{
    auto data = effectType(id32(0));
    const QPoint below = m_rig->at(60, 9);
    // Entering is accepted even here, since Qt sends no further move events to a widget that
    // refuses the enter event. The refusal comes with the move and the drop.
    QVERIFY(dragEnter(canvas(), data.get(), below));
    Effect* preview = m_rig->show()->dropEffect();
    QVERIFY(preview);
    // Seven rows end at row 6, so the preview is held there although the pointer is at row 9.
    QCOMPARE(preview->row(), 6);
    QVERIFY(!dragMove(canvas(), data.get(), below));
    QVERIFY(!DropData::sendDrop(canvas(), data.get(), below));
    QVERIFY(m_rig->show()->listEffects().isEmpty());
    // A refused drop must take the preview away too, or it would stay behind in the show.
    QVERIFY(!m_rig->show()->dropEffect());
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

void TestTimelineWidget::altDuringALibraryDragStillSnaps()
{
    add(0, 0, 100);
    auto data = effectType(id32(0));
    QVERIFY(dragEnter(canvas(), data.get(), m_rig->at(150, 0)));
    // One free frame after the neighbour: Alt held, and still it closes.
    QVERIFY(dragMove(canvas(), data.get(), m_rig->at(101, 0), Qt::AltModifier));
    // The neighbour covers frames 0 to 99. The pointer at 101 would leave frame 100 free, so the
    // preview is pulled back to 100.
    QCOMPARE(m_rig->show()->dropEffect()->startFrame(), qint64(100));
    QVERIFY(DropData::sendDrop(canvas(), data.get(), m_rig->at(101, 0)));
    QCOMPARE(sel()->selection().value(0)->startFrame(), qint64(100));
}

void TestTimelineWidget::dropOnAnOccupiedPlaceAddsNothing()
{
    // Covers frames 0 to 299, so a drop at frame 50 of the same row has no room.
    add(1, 0, 300);
    auto data = effectType(id32(0));
    QVERIFY(dragEnter(canvas(), data.get(), m_rig->at(50, 1)));
    QVERIFY(!DropData::sendDrop(canvas(), data.get(), m_rig->at(50, 1)));
    QCOMPARE(m_rig->show()->listEffects().size(), 1);
    QVERIFY(m_rig->show()->effectsInValidLocations());
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    // The drop is refused silently, without a message box.
    QVERIFY(m_prompts->calls.isEmpty());
}

void TestTimelineWidget::leaveRestoresTheSelection()
{
    Effect* a = add(0, 0, 50);
    QVERIFY(sel()->removeAllAndAddEffect(a, "Select"));
    auto data = effectType(id32(0));
    QVERIFY(dragEnter(canvas(), data.get(), m_rig->at(100, 2)));
    QCOMPARE(sel()->count(), 1);
    // While the drag is over the canvas, the preview alone is selected in place of a.
    QVERIFY(sel()->selection().first() != a);
    QVERIFY(dragMove(canvas(), data.get(), m_rig->at(110, 3)));
    dragLeave(canvas());
    QCOMPARE(sel()->selection(), QList<Effect*>{a});
    QVERIFY(!m_rig->show()->dropEffect());
    // The preview must not remain among the show's effects once the pointer has left.
    QCOMPARE(m_rig->show()->listEffects(), QList<Effect*>{a});
}

void TestTimelineWidget::foreignPayloadsAreIgnored_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("two bytes") << QByteArray::fromHex("000d");
    QTest::newRow("an id without a row") << id32(19);
    QTest::newRow("a negative id") << id32(-1);
    // The first four bytes alone would be a valid id. The payload has to be exactly one integer
    // long, so trailing data makes it invalid.
    QTest::newRow("two ids") << QByteArray(id32(13) + id32(0));
    QTest::newRow("nothing") << QByteArray();
}

void TestTimelineWidget::foreignPayloadsAreIgnored()
{
    QFETCH(QByteArray, payload);
    auto data = effectType(payload);
    QVERIFY(!dragEnter(canvas(), data.get(), m_rig->at(60, 1)));
    QVERIFY(!m_rig->show()->dropEffect());
    QVERIFY(!dragMove(canvas(), data.get(), m_rig->at(60, 1)));
    QVERIFY(!DropData::sendDrop(canvas(), data.get(), m_rig->at(60, 1)));
    QVERIFY(m_rig->show()->listEffects().isEmpty());
    // A value that none of the payloads contains, to show that a failed decode leaves the output
    // argument untouched.
    int type = -2;
    QVERIFY(!TimelineWidget::effectTypeFromMimeData(data.get(), type));
    QCOMPARE(type, -2);
}

// Takes the data from the real item model instead of id32(), so that the format written there and
// the one read by the canvas cannot drift apart unnoticed.
void TestTimelineWidget::pickerDragDataAddsItsType()
{
    // Declared first and so destroyed last, after the model that refers to the item tree created
    // for it.
    QObject owner;
    EffectFactory factory;
    MapItemTypeModel model;
    model.setRootItem(factory.createItemTree(&owner));
    // mimeData() hands a new object to the caller. Row 6 of the model is the entry whose type id
    // is 13.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(6, 0)}));
    QVERIFY(data);
    QVERIFY(dragEnter(canvas(), data.get(), m_rig->at(60, 0)));
    QVERIFY(dragMove(canvas(), data.get(), m_rig->at(65, 0)));
    QVERIFY(DropData::sendDrop(canvas(), data.get(), m_rig->at(65, 0)));
    QCOMPARE(m_rig->show()->listEffects().size(), 1);
    QCOMPARE(m_rig->show()->listEffects().first()->property("typeId").toInt(), 13);
}

void TestTimelineWidget::autoScrollWhileDragging_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<QList<int>>("steps");
    // The step grows by one pixel per tick, so four ticks scroll up by 1 + 2 + 3 + 4 = 10 pixels
    // in total.
    QTest::newRow("20 px above the top") << -20 << QList<int>{-1, -2, -3, -4};
    // Still inside the canvas: the first tick scrolls by nothing and stops the timer.
    QTest::newRow("inside the top band") << 5 << QList<int>{0};
}

void TestTimelineWidget::autoScrollWhileDragging()
{
    QFETCH(int, y);
    QFETCH(QList<int>, steps);
    // A small canvas over many rows: page steps of 300 and 100 pixels.
    delete m_rig;
    // Replaces the rig made by init(); cleanup() deletes this one.
    m_rig = new TimelineRig(QSize(300, 100));
    for (int i = 0; i < 30; ++i)
        m_rig->show()->showGroupList()->appendRow(nullptr);
    // The rows were appended directly to the list, so the location has to recompute the scroll
    // ranges before the bar is sent to its new maximum.
    m_rig->location->handleShowResized();
    m_rig->vertical.setValue(m_rig->vertical.maximum());
    const int top = m_rig->vertical.value();
    // Starting at the bottom leaves room to scroll up, well beyond the largest step of 300
    // expected below.
    QVERIFY(top >= 600);
    // The effect is placed relative to the visible part, because after scrolling down row 0 is out
    // of view.
    const ActiveLocation l = m_rig->location->activeLocation();
    Effect* a = add(l.firstRow + 1, l.firstFrame + 10, 20);
    auto* timer = canvas()->findChild<QTimer*>();
    QVERIFY(timer);

    const QPoint p = m_rig->at(l.firstFrame + 15, l.firstRow + 1);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, p);
    move(canvas(), QPoint(p.x(), y));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 50);
    for (int expected : steps) {
        const int before = m_rig->vertical.value();
        // Called directly instead of waiting for the 50 ms timer, which keeps the number of ticks
        // exact.
        canvas()->doAutoScroll();
        QCOMPARE(m_rig->vertical.value() - before, expected);
    }
    QCOMPARE(timer->isActive(), steps.last() != 0);
    if (steps.last() != 0) {
        // The drag follows the scrolled content: the effect stays under the pointer.
        QCOMPARE(a->row(), m_rig->location->convertPointToRow(y));
        // The step stops growing at the larger page step.
        int last = 0;
        for (int i = 0; i < 400; ++i) {
            // Putting the bar back before a tick keeps it from reaching its end, so that just the
            // step size grows. 400 ticks are more than enough to pass the limit of 300.
            m_rig->vertical.setValue(top);
            canvas()->doAutoScroll();
            last = top - m_rig->vertical.value();
        }
        QCOMPARE(last, 300);
    }
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x(), y));
    QVERIFY(!timer->isActive());
}

void TestTimelineWidget::markedRangeTint_data()
{
    QTest::addColumn<qint64>("firstFrame");
    QTest::addColumn<int>("tintFrom");
    QTest::newRow("frame 0 in view") << qint64(0) << 10;
    // With frame 0 scrolled away the margin is gone too, so the tint starts at the widget's edge.
    QTest::newRow("frame 0 scrolled out of view") << qint64(100) << 0;
}

void TestTimelineWidget::markedRangeTint()
{
    QFETCH(qint64, firstFrame);
    QFETCH(int, tintFrom);
    Show* show = m_rig->show();
    show->setMarkOutFrame(quint64(firstFrame + 50));
    m_rig->horizontal.setValue(int(firstFrame * 4));
    QCOMPARE(m_rig->location->activeLocation().firstFrame, firstFrame);
    const QImage image = canvas()->grab().toImage();
    const int y = 35; // inside row 1, away from the lines
    // Five frames past the mark in both cases, since the mark moves with the scroll position.
    // Scrolled by 100 frames, x = 230 shows frame (230 + 400 - 10) / 4 = 155, and the mark is at
    // 150.
    const int outX = 10 + 55 * 4;
    const QColor tinted = QColor(image.pixel(tintFrom + 2, y));
    const QColor plain = QColor(image.pixel(outX, y));
    QCOMPARE(plain, QColor(Qt::white));
    QVERIFY2(tinted.blue() > tinted.red(), qPrintable(tinted.name()));
    if (tintFrom > 0) {
        // Left of frame 0 only the grey margin, untinted.
        QCOMPARE(QColor(image.pixel(tintFrom - 3, y)), QColor(Qt::lightGray));
    }
    // The largest quint64 stands for no mark at all, so the tint disappears.
    show->setMarkOutFrame(quint64(-1));
    QCOMPARE(QColor(canvas()->grab().toImage().pixel(tintFrom + 2, y)), QColor(Qt::white));
}

void TestTimelineWidget::selectNoEffectsCommand()
{
    Effect* a = add(0, 0, 50);
    Effect* b = add(1, 0, 50);
    QVERIFY(sel()->removeAllAndAddEffects({a, b}, "Select"));
    UndoManager::Instance()->clear();
    std::unique_ptr<MacroCommand> owned(canvas()->createSelectNoEffectsCommand(nullptr));
    QVERIFY(owned);
    QVERIFY(a->active() && b->active()); // built, not run
    // Executing places the command on the undo stack, so the unique_ptr has to give it up first.
    MacroCommand* command = owned.release();
    QVERIFY(command->execute());
    QCOMPARE(sel()->count(), 0);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    UndoManager::Instance()->undo();
    QCOMPARE(sel()->count(), 2);
}

void TestTimelineWidget::selectByPaletteCommand()
{
    // The cast holds because the test bed places TestEffect objects; setPalette() is called
    // through that type.
    auto* a = static_cast<TestEffect*>(add(0, 0, 50));
    auto* b = static_cast<TestEffect*>(add(1, 0, 50));
    auto* c = static_cast<TestEffect*>(add(2, 0, 50));
    a->setPalette("p1");
    b->setPalette("p2");
    c->setPalette("p1");
    MacroCommand* command = canvas()->createSelectEffectsByPaletteUidCommand(nullptr, "p1");
    QVERIFY(command);
    // Creating the command selects nothing yet; that happens in execute().
    QCOMPARE(sel()->count(), 0);
    QVERIFY(command->execute());
    QVERIFY(a->active() && !b->active() && c->active());
    // Of the two matches, a and c, the last one becomes the editable effect.
    QCOMPARE(sel()->editableEffect(), c);
    UndoManager::Instance()->undo();
    QCOMPARE(sel()->count(), 0);
    // A palette nothing plays: an empty macro.
    std::unique_ptr<MacroCommand> none(canvas()->createSelectEffectsByPaletteUidCommand(nullptr, "p9"));
    // No match gives a macro without commands, not a null pointer; null is the answer when there
    // is no show. It is not executed, so the unique_ptr keeps it.
    QCOMPARE(none->commandCount(), 0);
}

void TestTimelineWidget::setPaletteForSelectedCommand()
{
    const QString p1 = PaletteLibrary::Instance()->createPalette({"#ff0000"});
    const QString p2 = PaletteLibrary::Instance()->createPalette({"#00ff00", "#0000ff"});
    auto* a = static_cast<TestEffect*>(add(0, 0, 50));
    auto* b = static_cast<TestEffect*>(add(1, 0, 50));
    auto* c = static_cast<TestEffect*>(add(2, 0, 50));
    a->setPalette(p1);
    b->setPalette(p2);
    c->setPalette(p1);
    QVERIFY(sel()->removeAllAndAddEffects({a, b}, "Select"));
    UndoManager::Instance()->clear();
    MacroCommand* command = canvas()->createSetPaletteUidForSelectedEffectsCommand(nullptr, p2);
    QVERIFY(command);
    QCOMPARE(command->commandCount(), 1); // b has it already, c is not selected
    // Building the command leaves the palettes alone; a changes on execute().
    QCOMPARE(a->palette(), p1);
    QVERIFY(command->execute());
    QCOMPARE(a->palette(), p2);
    QCOMPARE(c->palette(), p1);
    UndoManager::Instance()->undo();
    QCOMPARE(a->palette(), p1);
}

void TestTimelineWidget::withoutAShowNothingHappens()
{
    Effect* a = add(0, 0, 50);
    QVERIFY(sel()->removeAllAndAddEffect(a, "Select"));
    UndoManager::Instance()->clear();
    // Detaches the show from the location alone. The rig still holds it, so the checks at the end
    // can tell that the input below did not reach it.
    m_rig->location->setShow(nullptr);
    QVERIFY(!canvas()->show());
    // Losing the show empties the selection, and the final undo count of 0 shows that this is no
    // undo step.
    QCOMPARE(sel()->count(), 0);
    const QPoint p = m_rig->at(20, 0);
    move(canvas(), p, Qt::NoButton);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(canvas(), Qt::LeftButton, Qt::NoModifier, p);
    canvas()->setFocus();
    QTest::keyClick(canvas(), Qt::Key_Backspace);
    QTest::keyClick(canvas(), Qt::Key_Right);
    long long frame = 0;
    int row = 0;
    QMouseEvent over(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // overEffect() takes the mouse event itself, so one is built by hand, with variables to
    // receive frame and row.
    QVERIFY(!canvas()->overEffect(&over, frame, row));
    QVERIFY(!canvas()->overLeftResize(a, 0, 0));
    QVERIFY(!canvas()->createSelectEffectsByPaletteUidCommand(nullptr, "p1"));
    QVERIFY(!canvas()->createSetPaletteUidForSelectedEffectsCommand(nullptr, "p1"));
    auto data = effectType(id32(0));
    QVERIFY(!dragEnter(canvas(), data.get(), p));
    QVERIFY(!DropData::sendDrop(canvas(), data.get(), p));
    // Painting has to cope without a show as well.
    canvas()->grab();
    QVERIFY(!a->deleted());
    QCOMPARE(m_rig->show()->playheadLocation(), qint64(0));
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QVERIFY(m_prompts->calls.isEmpty());
    QCOMPARE(canvas()->sizeHint(), QSize(400, 500));
}

void TestTimelineWidget::loadingAnotherShowModelWhileShown()
{
    // What the show chooser does when the model changes its active show.
    connect(ShowModel::Instance(), &ShowModel::activeShowChanged, m_rig->location, &TimelineLocation::setShow);
    Effect* a = add(0, 0, 50);
    QVERIFY(sel()->removeAllAndAddEffect(a, "Select"));
    // Gives the headers a clicked row that refers to the old show, which they must let go of
    // during the load.
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, m_rig->at(20, 1));
    QCOMPARE(m_rig->rows->clickedRow(), 1);
    QDomDocument doc;
    bool ok = false;
    // Saves the current shows, with their one effect, as the document that is loaded back below.
    doc.appendChild(ShowModel::Instance()->createElement(doc, ok, QString()));
    QVERIFY(ok);
    // A QPointer turns null when its object is destroyed, which is how the check after the load
    // knows that the old show is gone.
    QPointer<Show> old = m_rig->show();

    QString error;
    // The old shows are destroyed during the load, while still shown.
    const QMetaObject::Connection repaint = connect(ShowModel::Instance(), &ShowModel::modelUpdated, this, [this]() {
        // Repaints both widgets whenever the model reports an update, so a pointer to a destroyed
        // show would be used right there.
        canvas()->grab();
        m_rig->rows->grab();
    });
    QVERIFY(ShowModel::Instance()->loadDocument(doc, error));
    // The model and this test object both outlive the test, so the lambda would otherwise run in
    // later tests with a rig that has been deleted.
    disconnect(repaint);
    QVERIFY(!old);
    Show* loaded = ShowModel::Instance()->activeShow();
    QVERIFY(loaded);
    // The new show arrived through the activeShowChanged connection made at the top.
    QCOMPARE(canvas()->show(), loaded);
    canvas()->grab();
    m_rig->rows->grab();
    // A hover and a click on the loaded effect check that the canvas works with the new objects,
    // not with effects remembered from the old show.
    move(canvas(), m_rig->at(20, 0), Qt::NoButton);
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, m_rig->at(20, 0));
    QCOMPARE(loaded->listEffects().size(), 1);
    QVERIFY(loaded->listEffects().first()->active());
}

LP_TEST_MAIN(TestTimelineWidget)
#include "tst_timelinewidget.moc"
