/*
 * Sends mouse, context-menu and tooltip events to the timeline's row headers and checks what they
 * do to the show and to the undo stack. QtTest runs init() and cleanup() around a test or data
 * row, so it starts from a fresh rig of seven rows, with "Second" on row 0 and "First" on row 1.
 * Events are delivered directly to m_rig->rows at points computed from the widget's own
 * rectangles. Menus are answered by m_prompts, so an answer has to be queued before its menu
 * opens. The undo manager is shared between tests and emptied in init(), which lets the tests
 * compare absolute step counts.
 */
#include "support/scriptedprompts.h"
#include "support/testmain.h"
#include "support/timelinerig.h"
#include "support/undotext.h"

#include "selection/effectselection.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QTest>

namespace {
// A drag move: button() is NoButton because a move changes no button, while buttons() carries
// LeftButton. sendEvent() returns after the widget has handled it, so checks can follow at once.
void move(QWidget* w, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
} // namespace

// The row headers driven with the mouse and their context menu: buttons act
// on release over themselves, a dragged header is one undo step, and the
// menu's row operations.
class TestTimelineRowWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clickedRowStartsUnset();
    void deleteButtonActsOnReleaseOverIt_data();
    void deleteButtonActsOnReleaseOverIt();
    void cloneButtonAndSimulationSwitch();
    void draggedHeader_data();
    void draggedHeader();
    void deleteUnusedRows_data();
    void deleteUnusedRows();
    void menuOffersRemovingGapsOnlyWithGaps_data();
    void menuOffersRemovingGapsOnlyWithGaps();
    void deletingARowDeselectsItsEffects();
    void toolTips_data();
    void toolTips();
    void headersPaintTheirRows();

private:
    // Mouse events take whole pixels, so the centre is rounded to the nearest one.
    QPoint centre(const QRectF& r) const { return r.center().toPoint(); }
    QRectF row(int n) const { return m_rig->rows->rowRect(n); }
    // A spot on the header that must stay clear of the buttons: drags start here, and toolTips()
    // expects no tip here. The row need not exist; body(10) is a point below the seven rows.
    QPoint body(int n) const { return QPoint(80, centre(row(n)).y()); }
    // Delivered synchronously, so the menu has been opened and answered by the time this returns.
    void menu(int n) const
    {
        const QPoint p = body(n);
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, m_rig->rows->mapToGlobal(p));
        QApplication::sendEvent(m_rig->rows, &e);
    }
    Show* show() const { return m_rig->show(); }

    TimelineRig* m_rig = nullptr;
    // Created before the rig and deleted after it, so prompts stay scripted for as long as the
    // rig's widgets exist.
    ScriptedPrompts* m_prompts = nullptr;
};

void TestTimelineRowWidget::init()
{
    m_prompts = new ScriptedPrompts;
    m_rig = new TimelineRig;
    // The row numbers in the tests below rest on this layout. If the rig changes, init() fails
    // here and QtTest skips the test instead of reporting a puzzling failure further on.
    QCOMPARE(show()->groupName(0), QString("Second"));
    QCOMPARE(show()->groupName(1), QString("First"));
    QCOMPARE(show()->canvasHeightInRows(), 7);
    // The manager is a singleton and would carry steps over from the previous test.
    UndoManager::Instance()->clear();
}

void TestTimelineRowWidget::cleanup()
{
    delete m_rig;
    m_rig = nullptr;
    delete m_prompts;
    m_prompts = nullptr;
}

// Follows clickedRow() from its unset value -1 through presses on a row without a group, on one
// with a group, and below the rows.
void TestTimelineRowWidget::clickedRowStartsUnset()
{
    QCOMPARE(m_rig->rows->clickedRow(), -1);
    QCOMPARE(TimelineRowWidget::Instance(), m_rig->rows);
    // A row without a group only becomes the clicked row.
    QTest::mouseClick(m_rig->rows, Qt::LeftButton, Qt::NoModifier, body(3));
    QCOMPARE(m_rig->rows->clickedRow(), 3);
    QVERIFY(!show()->showGroupAtRow(3)->dragging());
    // Press and release are sent apart because dragging() is true just between them. Without a
    // move in between, the release leaves no undo step.
    QTest::mousePress(m_rig->rows, Qt::LeftButton, Qt::NoModifier, body(1));
    QCOMPARE(m_rig->rows->clickedRow(), 1);
    QVERIFY(show()->showGroupAtRow(1)->dragging());
    QTest::mouseRelease(m_rig->rows, Qt::LeftButton, Qt::NoModifier, body(1));
    QVERIFY(!show()->showGroupAtRow(1)->dragging());
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    // Below the rows nothing is clicked.
    QTest::mouseClick(m_rig->rows, Qt::LeftButton, Qt::NoModifier, body(10));
    // Row 10 does not exist, so the row from the previous press stays recorded.
    QCOMPARE(m_rig->rows->clickedRow(), 1);
}

void TestTimelineRowWidget::deleteButtonActsOnReleaseOverIt_data()
{
    QTest::addColumn<QString>("path"); // where the pointer goes after the press
    QTest::addColumn<bool>("deleted");
    QTest::newRow("released where pressed") << "" << true;
    QTest::newRow("moved off and released") << "off" << false;
    QTest::newRow("moved off and back") << "off back" << true;
    QTest::newRow("released on the next row's button") << "next" << false;
}

// The button is decided by where the release lands, not by the press alone. With "off back" the
// pointer visits body(0), returns to the button, and the release there deletes the row.
void TestTimelineRowWidget::deleteButtonActsOnReleaseOverIt()
{
    QFETCH(QString, path);
    QFETCH(bool, deleted);
    const QPoint button = centre(TimelineRowWidget::deleteRect(row(0)));
    QTest::mousePress(m_rig->rows, Qt::LeftButton, Qt::NoModifier, button);
    QPoint at = button;
    // SkipEmptyParts matters for the empty path: without it, split() would yield one empty step,
    // which falls through to the next row's button.
    for (const QString& step : path.split(' ', Qt::SkipEmptyParts)) {
        at = step == "off" ? body(0) : step == "back" ? button : centre(TimelineRowWidget::deleteRect(row(1)));
        move(m_rig->rows, at);
    }
    QTest::mouseRelease(m_rig->rows, Qt::LeftButton, Qt::NoModifier, at);
    // A deletion leaves 7 - 1 = 6 rows and "First" moves up to row 0.
    QCOMPARE(show()->canvasHeightInRows(), deleted ? 6 : 7);
    QCOMPARE(show()->groupName(0), QString(deleted ? "First" : "Second"));
    QCOMPARE(UndoManager::Instance()->undoCount(), deleted ? 1 : 0);
    if (deleted) {
        QCOMPARE(lastUndoText(), QString("Delete Timeline Row"));
        UndoManager::Instance()->undo();
        QCOMPARE(show()->groupName(0), QString("Second"));
    }
}

void TestTimelineRowWidget::cloneButtonAndSimulationSwitch()
{
    const QPoint clone = centre(TimelineRowWidget::cloneRect(row(1)));
    QTest::mouseClick(m_rig->rows, Qt::LeftButton, Qt::NoModifier, clone);
    // The clone adds one row, 7 to 8, and "First" is then found on row 2, directly under the row
    // that was cloned.
    QCOMPARE(show()->canvasHeightInRows(), 8);
    QCOMPARE(show()->groupName(2), QString("First"));
    QCOMPARE(lastUndoText(), QString("Clone Timeline Row"));

    const QPoint simulate = centre(TimelineRowWidget::simulateRect(row(0)));
    QVERIFY(show()->showGroupAtRow(0)->canSimulate());
    QTest::mouseClick(m_rig->rows, Qt::LeftButton, Qt::NoModifier, simulate);
    QVERIFY(!show()->showGroupAtRow(0)->canSimulate());
    QTest::mouseClick(m_rig->rows, Qt::LeftButton, Qt::NoModifier, simulate);
    QVERIFY(show()->showGroupAtRow(0)->canSimulate());
    // Rows without a group have no buttons.
    QTest::mouseClick(m_rig->rows, Qt::LeftButton, Qt::NoModifier, centre(TimelineRowWidget::cloneRect(row(4))));
    QCOMPARE(show()->canvasHeightInRows(), 8);
    // The single step is the clone. Switching the simulation off and on, and the click on row 4,
    // recorded nothing.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
}

void TestTimelineRowWidget::draggedHeader_data()
{
    QTest::addColumn<QList<int>>("path"); // rows the pointer moves over; 20 is below the rows
    QTest::addColumn<int>("endRow");
    QTest::addColumn<int>("steps");
    // Ending where it began counts as no change, so no step is expected although the header passed
    // three other rows.
    QTest::newRow("down three and back") << QList<int>{1, 2, 3, 2, 1, 0} << 0 << 0;
    QTest::newRow("down two") << QList<int>{1, 2} << 2 << 1;
    QTest::newRow("released below the last row") << QList<int>{1, 3, 6, 20} << 6 << 1;
    // A fast pointer can skip the rows in between; the header must still end on row 6, the last
    // one.
    QTest::newRow("jumped below the rows at once") << QList<int>{20} << 6 << 1;
}

void TestTimelineRowWidget::draggedHeader()
{
    QFETCH(QList<int>, path);
    QFETCH(int, endRow);
    QFETCH(int, steps);
    const QStringList before{show()->groupName(0), show()->groupName(1), show()->groupName(2)};
    QTest::mousePress(m_rig->rows, Qt::LeftButton, Qt::NoModifier, body(0));
    QPoint at = body(0);
    for (int n : path) {
        // The marker 20 is not used as a row number: it becomes a point two pixels above the
        // widget's lower edge.
        at = n == 20 ? QPoint(80, m_rig->rows->height() - 2) : body(n);
        move(m_rig->rows, at);
    }
    QTest::mouseRelease(m_rig->rows, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(show()->groupName(endRow), QString("Second"));
    // However many rows the header passes, the drag is one step. The path {1, 3, 6, 20} sends four
    // moves and still expects a count of 1.
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);
    QVERIFY(!show()->showGroupAtRow(endRow)->dragging());
    if (steps) {
        QCOMPARE(lastUndoText(), QString("Move Timeline Row"));
        UndoManager::Instance()->undo();
    }
    // Holds for both outcomes: after the undo, or directly when the drag ended at its start.
    QCOMPARE((QStringList{show()->groupName(0), show()->groupName(1), show()->groupName(2)}), before);
}

void TestTimelineRowWidget::deleteUnusedRows_data()
{
    QTest::addColumn<int>("withEffects"); // rows 0 and 1 from the top that hold an effect
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<int>("rowsLeft");
    // Both group rows are empty, so 7 - 2 = 5 remain. The rows without a group also hold no
    // effects, yet they are not counted as unused.
    QTest::newRow("two empty rows of groups") << 0 << "Delete 2 Unused Timeline Rows" << 5;
    QTest::newRow("one") << 1 << "Delete Unused Timeline Row" << 6;
    QTest::newRow("none") << 2 << "" << 7;
}

void TestTimelineRowWidget::deleteUnusedRows()
{
    QFETCH(int, withEffects);
    QFETCH(QString, undoText);
    QFETCH(int, rowsLeft);
    for (int n = 0; n < withEffects; ++n)
        ShowTestBed::place(show(), n, 0, 50);
    m_prompts->answerMenuEntry("Delete Unused Timeline Rows");
    // Opened on row 1, but the entry works on the whole show: with no effects placed, row 0 is
    // deleted as well.
    menu(1);
    QCOMPARE(m_prompts->lastCall().kind, QString("menu"));
    QCOMPARE(show()->canvasHeightInRows(), rowsLeft);
    // Placing the effects records no step, so the count reflects the menu entry alone.
    QCOMPARE(UndoManager::Instance()->undoCount(), undoText.isEmpty() ? 0 : 1);
    QCOMPARE(lastUndoText(), undoText);
    if (!undoText.isEmpty()) {
        UndoManager::Instance()->undo();
        QCOMPARE(show()->canvasHeightInRows(), 7);
    }
}

void TestTimelineRowWidget::menuOffersRemovingGapsOnlyWithGaps_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no gap") << qint64(0) << false;
    QTest::newRow("a gap before the effect") << qint64(10) << true;
}

// The effect ends at frame 0 in both cases: moved there from frame 10, or there from the start
// with the entry disabled. The undo count tells the two apart.
void TestTimelineRowWidget::menuOffersRemovingGapsOnlyWithGaps()
{
    QFETCH(qint64, start);
    QFETCH(bool, enabled);
    Effect* effect = ShowTestBed::place(show(), 1, start, 50);
    m_prompts->answerMenuEntry("Remove Gaps in Timeline Row");
    menu(1);
    const ScriptedPrompts::Call call = m_prompts->lastCall();
    QCOMPARE(call.items, (QStringList{"Clone Timeline Row", "Delete Timeline Row", "Toggle Timeline Row Simulation",
                                      "Remove Gaps in Timeline Row", "", "Delete Unused Timeline Rows"}));
    // Index 3 is "Remove Gaps in Timeline Row" in the list above.
    QCOMPARE(call.enabled.at(3), enabled);
    QCOMPARE(effect->startFrame(), qint64(0));
    QCOMPARE(UndoManager::Instance()->undoCount(), enabled ? 1 : 0);
    // No menu on a row without a group.
    const int calls = m_prompts->calls.size();
    menu(4);
    // An unchanged number of recorded prompts shows that no menu was opened.
    QCOMPARE(m_prompts->calls.size(), calls);
}

void TestTimelineRowWidget::deletingARowDeselectsItsEffects()
{
    EffectSelection* selection = m_rig->canvas->effectSelection();
    Effect* effect = ShowTestBed::place(show(), 0, 0, 50);
    QVERIFY(selection->removeAllAndAddEffect(effect, "Select"));
    // Selecting the effect recorded a step of its own; dropping it lets the count below cover the
    // deletion alone.
    UndoManager::Instance()->clear();
    m_prompts->answerMenuEntry("Delete Timeline Row");
    menu(0);
    QCOMPARE(show()->canvasHeightInRows(), 6);
    QCOMPARE(selection->count(), 0);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(lastUndoText(), QString("Delete Timeline Row"));
    // Deselecting and deleting form one step, so a single undo brings back the row and the
    // selection.
    UndoManager::Instance()->undo();
    QCOMPARE(show()->canvasHeightInRows(), 7);
    QCOMPARE(selection->selection(), QList<Effect*>{effect});
}

void TestTimelineRowWidget::toolTips_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("switchedOff");
    QTest::addColumn<QString>("tip");
    QTest::newRow("clone") << "clone" << false << "Clone Timeline Row";
    QTest::newRow("delete") << "delete" << false << "Delete Timeline Row";
    QTest::newRow("switch of a simulated row") << "switch" << false << "Turn OFF simulation for this row.";
    QTest::newRow("switch of a row switched off") << "switch" << true << "Turn ON simulation for this row.";
    QTest::newRow("the name") << "body" << false << "";
}

void TestTimelineRowWidget::toolTips()
{
    QFETCH(QString, part);
    QFETCH(bool, switchedOff);
    QFETCH(QString, tip);
    if (switchedOff)
        show()->showGroupAtRow(0)->toggleSimulate();
    const QPoint p = part == "clone"    ? centre(TimelineRowWidget::cloneRect(row(0)))
        : part == "delete"              ? centre(TimelineRowWidget::deleteRect(row(0)))
        : part == "switch"              ? centre(TimelineRowWidget::simulateRect(row(0)))
                                        : body(0);
    // No label left from an earlier row.
    QToolTip::hideText();
    // A hidden label may still wait for its deleteLater(). No event loop runs here, so pending
    // deletions are carried out by hand before the next tip is requested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QHelpEvent e(QEvent::ToolTip, p, m_rig->rows->mapToGlobal(p));
    QApplication::sendEvent(m_rig->rows, &e);
    QCOMPARE(QToolTip::text(), tip);
    // Events start out accepted, so over the name the widget has to ignore this one explicitly.
    QCOMPARE(e.isAccepted(), !tip.isEmpty());
    QToolTip::hideText();
}

void TestTimelineRowWidget::headersPaintTheirRows()
{
    // The clicked row is tinted; a row of another group is not; a row
    // without a group stays a white box even when clicked.
    QTest::mouseClick(m_rig->rows, Qt::LeftButton, Qt::NoModifier, body(1));
    // Widget coordinates index the image directly, which holds at a device pixel ratio of 1.
    QImage image = m_rig->rows->grab().toImage();
    const int x = 95;
    // The tint is recognised by blue exceeding red, which leaves its exact shade free; on white
    // the two are equal.
    QVERIFY(QColor(image.pixel(x, body(1).y())).blue() > QColor(image.pixel(x, body(1).y())).red());
    QCOMPARE(QColor(image.pixel(x, body(0).y())), QColor(Qt::white));
    QTest::mouseClick(m_rig->rows, Qt::LeftButton, Qt::NoModifier, body(3));
    image = m_rig->rows->grab().toImage();
    QCOMPARE(QColor(image.pixel(x, body(3).y())), QColor(Qt::white));
    // Clicking row 3 also takes the tint away from row 1.
    QCOMPARE(QColor(image.pixel(x, body(1).y())), QColor(Qt::white));
    // The switch shows whether the row simulates.
    const QPoint lamp = centre(TimelineRowWidget::simulateRect(row(0)));
    const QRgb on = image.pixel(lamp);
    show()->showGroupAtRow(0)->toggleSimulate();
    QVERIFY(m_rig->rows->grab().toImage().pixel(lamp) != on);
}

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the class has no meta-object to link against.
LP_TEST_MAIN(TestTimelineRowWidget)
#include "tst_timelinerowwidget.moc"
