/*
 * Checks where cloned fixtures land, what they carry over, and that a clone that makes copies is
 * one undo step. init() resets the preferences, controller model and undo stack and shows a map;
 * place() puts fixtures on it and select() makes them the block to clone. Cloning then starts
 * through clone() on the clone widget, through the clone action and its modal dialog, or through a
 * press, moves and a release on the map. Results are read from a fixtureAdded spy, the undo count
 * and a recorded painting of the preview.
 */
#include "controllers/controllermodel.h"
#include "map/clonefixturewidget.h"
#include "map/cloneselectedfixturesdialog.h"
#include "map/fixturelayer.h"
#include "map/fixturelayersm.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "selection/fixtureselection.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcommon/keyboardstate.h"

#include "support/recordingpaintdevice.h"
#include "support/scriptedprompts.h"
#include "support/shownfixturemap.h"
#include "support/testmain.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>

#include <functional>

using Offsets = QList<QPointF>;

// Cloning the selected fixtures into grids: by rows and columns, by a drag
// with the clone tool or the C key held, on a shown map.
class TestFixtureClone : public ShownFixtureMap
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void gridOfRowsAndColumns_data();
    void gridOfRowsAndColumns();
    void copiesCarryTheFixturesSettings();
    void copyNearTheFarEdgesIsHeldInside();
    void cellCopiesFollowTheBlocksAddressOrder();
    void dialogFromTheMenuRemembersAcceptedCounts();
    void dialogNeedsASelection();

    void dragClones_data();
    void dragClones();
    void dragWithinTheBlocksCellCreatesNothing();
    void previewWithoutACountedRowDrawsNoLabel();
    void pressOnAnUnselectedFixture_data();
    void pressOnAnUnselectedFixture();
    void toolOffMidDragClonesNothing();

private:
    // A catalogue fixture of the given box, patched and on the map.
    Fixture* place(double x, double y, double w, double h);
    // Flushes the layer's batched selection change as well, so that a test can clone in its next
    // statement instead of waiting for the timer.
    void select(const QList<Fixture*>& fixtures);
    // Runs body once the modal dialog is up.
    QTimer* whenDialogShows(const std::function<void(CloneSelectedFixturesDialog*)>& body);
    // Where each copy made since the spy started lies, relative to the fixture at origin.
    static Offsets offsets(const QSignalSpy& added, QPointF origin);
    // Texts the clone widget's preview draws, columns before rows as in "3 x 2"; paintedCopies,
    // when given, receives the number of images drawn, one for each previewed copy.
    QStringList labels(int* paintedCopies = nullptr);
    // Counts from the last clear() of the undo manager, which is why tests that select first often
    // clear it again before they clone.
    int steps() const { return UndoManager::Instance()->undoCount(); }

};

void TestFixtureClone::init()
{
    // The expected positions depend on these values: the pitches on a grid of 30 and the copies
    // held inside on a map of 2000 x 1500.
    Preferences* prefs = Preferences::Instance();
    prefs->setMapWidth(2000);
    prefs->setMapHeight(1500);
    prefs->setGridSize(30);
    prefs->setSnapToGrid(true);
    // The dialog starts from the counts stored under these two keys, so values left by an earlier
    // run would replace the 1 x 1 that the menu test expects.
    QSettings().remove(QStringLiteral("CFD_Rows"));
    QSettings().remove(QStringLiteral("CFD_Cols"));
    ControllerModel::Instance()->clear(true);
    UndoManager::Instance()->clear();
    UndoManager::Instance()->enable(true);

    // A failed check in init() keeps the test function from running without a map. The clear()
    // after it makes steps() start at zero whatever showing the map may have recorded.
    QVERIFY(showMap());
    UndoManager::Instance()->clear();
}

void TestFixtureClone::cleanup()
{
    closeMap();
    ControllerModel::Instance()->clear(true);
}

Fixture* TestFixtureClone::place(double x, double y, double w, double h)
{
    Fixture* f = FixtureFactory::CreateFixture(m_layer, *m_layer, 0, -1);
    f->setWidth(w);
    f->setHeight(h);
    f->setLocation(x, y);
    // Both calls come before a test creates its fixtureAdded spy, so the spy reports copies and
    // not the block itself.
    ControllerModel::Instance()->insertFixture(f);
    m_layer->addFixture(f);
    return f;
}

void TestFixtureClone::select(const QList<Fixture*>& fixtures)
{
    for (Fixture* f : fixtures)
        f->setActive(true);
    m_layer->handleFixtureActivated_DPC();
}

// The modal dialog blocks the statement that opens it, so this must be called first: a timer polls
// every 10 ms from the dialog's own event loop and hands the dialog to body. The body has to close
// it, or the blocked statement does not return.
QTimer* TestFixtureClone::whenDialogShows(const std::function<void(CloneSelectedFixturesDialog*)>& body)
{
    auto* poll = new QTimer(this);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, this, [poll, body]() {
        auto* dialog = qobject_cast<CloneSelectedFixturesDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before body runs, because body may process events and would otherwise be entered
        // again. The timer is inside its own timeout signal here, hence deleteLater() and not
        // delete.
        poll->stop();
        poll->deleteLater();
        body(dialog);
    });
    poll->start();
    return poll;
}

// Positions are read from the fixtures when this is called, not when the signal came, in the order
// the copies were added. An origin of (0, 0) gives plain map positions.
Offsets TestFixtureClone::offsets(const QSignalSpy& added, QPointF origin)
{
    Offsets result;
    for (const QList<QVariant>& args : added) {
        const auto* f = args.at(0).value<Fixture*>();
        result.append(QPointF(f->x(), f->y()) - origin);
    }
    return result;
}

QStringList TestFixtureClone::labels(int* paintedCopies)
{
    // As large as the map, and painted by the clone widget alone, so texts and images of fixtures
    // or background do not get into the counts.
    RecordingPaintDevice device(QSize(2000, 1500));
    QPainter painter(&device);
    m_layer->cloneWidget()->paint(painter);
    painter.end();
    QStringList texts;
    for (const RecordingPaintDevice::Text& t : device.texts)
        texts.append(t.text);
    if (paintedCopies)
        *paintedCopies = int(device.images.size());
    return texts;
}

// --- by rows and columns ---

void TestFixtureClone::gridOfRowsAndColumns_data()
{
    QTest::addColumn<int>("grid");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<Offsets>("expected");

    // The pitch is the first multiple of the grid beyond the block's size: for 100 x 50 on a grid
    // of 30 that is 120 x 60. A multiple equal to the size does not count, so 100 on a grid of 50
    // gives 150, and a grid of 1 gives 101 x 51.
    const QPointF at(60, 40);
    QTest::newRow("2 rows, 3 columns: pitch 120 x 60, row by row")
        << 30 << at << 2 << 3 << Offsets{{120, 0}, {240, 0}, {0, 60}, {120, 60}, {240, 60}};
    // Negative counts run up or left and include the block. From y = 100 the copy lands at 40;
    // from y = 40 it would land at -20, above the map, and is dropped.
    QTest::newRow("-2 rows: one copy above") << 30 << QPointF(60, 100) << -2 << 1 << Offsets{{0, -60}};
    QTest::newRow("-2 rows with the top under 60: none") << 30 << at << -2 << 1 << Offsets{};
    // From x = 300 the copies land at 180 and 60. From x = 150 the first lands at 30 and the
    // second would start at -90, so one remains.
    QTest::newRow("-3 columns: leftwards, nearest first")
        << 30 << QPointF(300, 40) << 1 << -3 << Offsets{{-120, 0}, {-240, 0}};
    QTest::newRow("-3 columns: cells left of the map are left out")
        << 30 << QPointF(150, 40) << 1 << -3 << Offsets{{-120, 0}};
    QTest::newRow("grid 0 counts as 1") << 0 << at << 2 << 2 << Offsets{{101, 0}, {0, 51}, {101, 51}};
    QTest::newRow("a width the grid divides gets a whole grid of gap")
        << 50 << at << 1 << 2 << Offsets{{150, 0}};
    for (int n : {1, 0, -1})
        QTest::newRow(qPrintable(QStringLiteral("%1 x %1 is the block alone").arg(n)))
            << 30 << at << n << n << Offsets{};
}

void TestFixtureClone::gridOfRowsAndColumns()
{
    QFETCH(int, grid);
    QFETCH(QPointF, at);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(Offsets, expected);

    // Set before clone(), which derives the pitch from it; init() puts the grid back to 30 for the
    // next row.
    Preferences::Instance()->setGridSize(grid);
    Fixture* block = place(at.x(), at.y(), 100, 50);
    QSignalSpy added(m_layer, &FixtureLayer::fixtureAdded);
    m_layer->cloneWidget()->clone({block}, rows, cols);

    QCOMPARE(offsets(added, at), expected);
    QCOMPARE(m_layer->fixtures().size(), 1 + expected.size());
    // The whole grid is one step however many copies it holds, and a clone that makes nothing must
    // not leave an empty step on the stack.
    QCOMPARE(steps(), expected.isEmpty() ? 0 : 1);
    QVERIFY(!m_layer->cloneWidget()->dragging());
    if (expected.isEmpty())
        return;
    QCOMPARE(lastStep(), QString("Clone Fixture"));
    UndoManager::Instance()->undo();
    QCOMPARE(m_layer->fixtures().size(), 1);
    UndoManager::Instance()->redo();
    QCOMPARE(m_layer->fixtures().size(), 1 + expected.size());
}

// Rotation, curves and hue lock are given values of their own first, so that a copy left at its
// defaults would fail. Properties not set here are compared with the block.
void TestFixtureClone::copiesCarryTheFixturesSettings()
{
    Fixture* block = place(60, 40, 100, 50);
    block->setRotation(30);
    block->setCurveType(2);
    block->setOnBoardCurveType(1);
    block->setHueLockEnabled(1);
    QSignalSpy added(m_layer, &FixtureLayer::fixtureAdded);
    m_layer->cloneWidget()->clone({block}, 1, 2);
    QCOMPARE(added.size(), 1);
    const auto* copy = added.at(0).at(0).value<Fixture*>();
    QVERIFY(copy->uid() != block->uid());
    QCOMPARE(copy->type(), block->type());
    QCOMPARE(copy->width(), 100.0);
    QCOMPARE(copy->height(), 50.0);
    QCOMPARE(copy->rotation(), 30.0);
    QCOMPARE(copy->nodeType(), block->nodeType());
    QCOMPARE(copy->curveType(), 2);
    QCOMPARE(copy->onBoardCurveType(), 1);
    QCOMPARE(copy->ioMode(), block->ioMode());
    QCOMPARE(copy->huelockProfileIDInt(), block->huelockProfileIDInt());
    QCOMPARE(copy->huelockEnabled(), 1);
    // A copy of its own address: the project's controller gave it the next free one.
    QVERIFY(!copy->portUid().isEmpty());
    QVERIFY(copy->nodeAddress(0) != block->nodeAddress(0));
    // The turned outline sets the pitch: about 112 wide, so 120 on a grid of 30.
    const QSizeF pitch = m_layer->cloneWidget()->pitch();
    // A box 100 x 50 turned by 30 degrees is 100 cos 30 + 50 sin 30 = 86.6 + 25 = 111.6 wide.
    QVERIFY(pitch.width() > 100 && pitch.width() <= 150);
}

// With a pitch of 120 x 60 the next cell starts at (1970, 1460), where a copy would end at (2070,
// 1510). It is moved back to x = 2000 - 100 = 1900 and y = 1500 - 50 = 1450 instead of being
// dropped.
void TestFixtureClone::copyNearTheFarEdgesIsHeldInside()
{
    Fixture* block = place(1850, 1400, 100, 50);
    QSignalSpy added(m_layer, &FixtureLayer::fixtureAdded);
    m_layer->cloneWidget()->clone({block}, 2, 2);
    QCOMPARE(added.size(), 3);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE(offsets(added, QPointF(0, 0)),
             (Offsets{{1900, 1400}, {1850, 1450}, {1900, 1450}})); // map 2000 x 1500
}

void TestFixtureClone::cellCopiesFollowTheBlocksAddressOrder()
{
    Fixture* a = place(60, 40, 40, 50);
    Fixture* b = place(120, 40, 40, 50);
    // b takes the lower addresses: within a cell its copy comes first.
    a->setNodeAddress(0, 30);
    b->setNodeAddress(0, 0);
    // Together the two span x = 60 to 160, so the block is 100 wide and the pitch 120. The copy of
    // b lands at 240 and that of a at 180, which are offsets 180 and 120 from (60, 40); b comes
    // first although a is first in the selection list.
    select({a, b});
    ScriptedPrompts prompts;
    whenDialogShows([](CloneSelectedFixturesDialog* dialog) {
        auto* rows = dialog->findChild<QSpinBox*>("m_rows");
        rows->setValue(1);
        dialog->findChild<QSpinBox*>("m_cols")->setValue(2);
        dialog->accept();
    });
    QSignalSpy added(m_layer, &FixtureLayer::fixtureAdded);
    m_layer->findChild<QAction*>("cloneAction")->trigger();
    QCOMPARE(offsets(added, QPointF(60, 40)), (Offsets{{180, 0}, {120, 0}}));
    QCOMPARE(steps(), 1);
}

// Goes through real key presses, a click on OK and the context menu, so the wiring between the
// menu, dialog, settings and clone widget is covered too.
void TestFixtureClone::dialogFromTheMenuRemembersAcceptedCounts()
{
    Fixture* block = place(60, 40, 100, 50);
    select({block});

    // Typed into the spin boxes and confirmed with OK.
    whenDialogShows([](CloneSelectedFixturesDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Clone Fixtures"));
        QCOMPARE(dialog->size(), QSize(256, 166));
        auto* rows = dialog->findChild<QSpinBox*>("m_rows");
        auto* cols = dialog->findChild<QSpinBox*>("m_cols");
        QCOMPARE(rows->value(), 1);
        QCOMPARE(cols->value(), 1);
        QCOMPARE(rows->minimum(), -999);
        QCOMPARE(cols->maximum(), 999);
        rows->setFocus();
        rows->selectAll();
        QTest::keyClicks(rows, "4");
        cols->setFocus();
        cols->selectAll();
        QTest::keyClicks(cols, "2");
        auto* box = dialog->findChild<QDialogButtonBox*>();
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ScriptedPrompts prompts;
    prompts.answerMenuEntry("Clone...");
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(500, 500), m_map->mapToGlobal(QPoint(500, 500)));
    QApplication::sendEvent(m_map, &menu);
    // 4 rows by 2 columns are 8 cells, and the block fills one of them.
    QCOMPARE(m_layer->fixtures().size(), 8);
    QCOMPARE(steps(), 1);
    QCOMPARE(lastStep(), QString("Clone Fixture"));

    // Reopened: the last accepted counts; Cancel after typing stores nothing.
    int shownRows = 0, shownCols = 0;
    whenDialogShows([&](CloneSelectedFixturesDialog* dialog) {
        auto* rows = dialog->findChild<QSpinBox*>("m_rows");
        shownRows = rows->value();
        shownCols = dialog->findChild<QSpinBox*>("m_cols")->value();
        // Typing 9 changes the spin box but Cancel must drop it: the stored count stays 4 and no
        // fixture or undo step is added.
        rows->selectAll();
        QTest::keyClicks(rows, "9");
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    m_layer->findChild<QAction*>("cloneAction")->trigger();
    QCOMPARE(shownRows, 4);
    QCOMPARE(shownCols, 2);
    QCOMPARE(steps(), 1);
    QCOMPARE(m_layer->fixtures().size(), 8);
    QCOMPARE(QSettings().value("CFD_Rows").toInt(), 4);
    QCOMPARE(QSettings().value("CFD_Cols").toInt(), 2);
}

void TestFixtureClone::dialogNeedsASelection()
{
    place(60, 40, 100, 50);
    bool shown = false;
    QTimer* poll = whenDialogShows([&](CloneSelectedFixturesDialog* dialog) {
        shown = true;
        dialog->reject();
    });
    m_layer->findChild<QAction*>("cloneAction")->trigger();
    // Three polling intervals, enough for the timer to notice a dialog that opened without
    // blocking.
    QTest::qWait(30);
    // Without a dialog the timer never stops itself, and its body refers to the local variable
    // shown, so it must not outlive this function.
    delete poll;
    QVERIFY(!shown);
    QCOMPARE(steps(), 0);
}

// --- by dragging ---

void TestFixtureClone::dragClones_data()
{
    QTest::addColumn<bool>("hotKey");
    QTest::newRow("C held") << true;
    QTest::newRow("clone tool") << false;
}

void TestFixtureClone::dragClones()
{
    QFETCH(bool, hotKey);

    Fixture* block = place(60, 40, 100, 50);
    select({block});
    UndoManager::Instance()->clear();
    if (hotKey)
        key(Qt::Key_C, true);
    else
        m_layer->handleCloneFixturesToggled(true);
    QCOMPARE(m_map->cursorStackSize(), 1);

    QSignalSpy added(m_layer, &FixtureLayer::fixtureAdded);
    // Inside the block, whose cells start at x = 60, 180 and 300 and at y = 40 and 100. The
    // pointer ends in the third column and second row, giving 6 cells, 5 of them copies.
    press(QPoint(100, 60));
    QVERIFY(m_layer->cloneWidget()->dragging());
    moveTo(QPoint(200, 80));
    moveTo(QPoint(310, 110)); // the third column starts at 300, the second row at 100
    int previewed = 0;
    QCOMPARE(labels(&previewed), QStringList{"3 x 2"});
    QCOMPARE(previewed, 5);
    release(QPoint(310, 110));

    QCOMPARE(offsets(added, QPointF(60, 40)), (Offsets{{120, 0}, {240, 0}, {0, 60}, {120, 60}, {240, 60}}));
    QCOMPARE(steps(), 1);
    QCOMPARE(lastStep(), QString("Clone Fixture"));
    QVERIFY(!m_layer->cloneWidget()->dragging());
    QVERIFY(labels().isEmpty());

    // The mode stays for the next drag until it is left.
    QCOMPARE(m_map->cursorStackSize(), 1);
    if (hotKey)
        key(Qt::Key_C, false);
    else
        m_layer->handleCloneFixturesToggled(false);
    QCOMPARE(m_map->cursorStackSize(), 0);
    QCOMPARE(m_layer->stateMachine()->stateName(), QString("active"));
}

void TestFixtureClone::dragWithinTheBlocksCellCreatesNothing()
{
    Fixture* block = place(60, 40, 100, 50);
    select({block});
    UndoManager::Instance()->clear();
    m_layer->handleCloneFixturesToggled(true);
    press(QPoint(100, 60));
    // The block ends at (160, 90) and the next cell starts at (180, 100), so the pointer is in the
    // gap, which still belongs to the block's own cell.
    moveTo(QPoint(170, 95)); // past the block, short of the next cell
    int copies = -1;
    QCOMPARE(labels(&copies), QStringList{"1 x 1"});
    QCOMPARE(copies, 0);
    release(QPoint(170, 95));
    QCOMPARE(m_layer->fixtures().size(), 1);
    QCOMPARE(steps(), 0);
}

void TestFixtureClone::previewWithoutACountedRowDrawsNoLabel()
{
    // Turned, its outline box reaches above the map's top.
    Fixture* block = place(200, 0, 100, 20);
    block->setRotation(45);
    select({block});
    m_layer->handleCloneFixturesToggled(true);
    // The turned fixture no longer fills its upright box, so the press aims at the middle of its
    // real outline to be sure of hitting it.
    const QPoint centre = block->actualPolygon().boundingRect().center().toPoint();
    press(centre);
    QVERIFY(m_layer->cloneWidget()->dragging());
    QVERIFY(m_layer->cloneWidget()->sourceRect().top() < 0);
    moveTo(centre + QPoint(200, 0)); // still in the first row
    int copies = -1;
    QVERIFY(labels(&copies).isEmpty());
    QCOMPARE(copies, 0);
    m_map->repaint(); // the layer's own painting survives it too
    release(centre + QPoint(200, 0));
    // Cells of the first row start above the map: none is made.
    QCOMPARE(m_layer->fixtures().size(), 1);
}

void TestFixtureClone::pressOnAnUnselectedFixture_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("copies");
    QTest::newRow("plain: selected alone") << Qt::KeyboardModifiers(Qt::NoModifier) << 1;
    QTest::newRow("Shift: added, both cloned") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 2;
}

// The press lands in b while a is selected. Alone, b has a pitch of 60; with a, the block is 100
// wide and has 120. In both cases x = 140 stays in the first column and y = 130 in the second row,
// so each selected fixture gets one copy.
void TestFixtureClone::pressOnAnUnselectedFixture()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, copies);

    Fixture* a = place(60, 40, 40, 40);
    Fixture* b = place(120, 40, 40, 40);
    select({a});
    UndoManager::Instance()->clear();
    m_layer->handleCloneFixturesToggled(true);
    // The modifiers are given both to the keyboard state and to the event so that the two agree.
    // The override is lifted before the first check, since a failing check returns from the
    // function and would leave it on for later tests.
    ZqCommonUtils::KeyboardState::setOverride(true, modifiers);
    press(QPoint(140, 60), Qt::LeftButton, modifiers);
    ZqCommonUtils::KeyboardState::setOverride(false);
    QCOMPARE(steps(), 1);
    QCOMPARE(lastStep(), QString("Select Fixtures"));
    QVERIFY(b->active());
    QCOMPARE(a->active(), copies == 2);
    // The block is the selection at once, not after the batch delay.
    QCOMPARE(m_layer->cloneWidget()->fixtures().size(), copies);

    moveTo(QPoint(140, 130)); // the second row starts at 100
    release(QPoint(140, 130));
    QCOMPARE(steps(), 2);
    QCOMPARE(lastStep(), QString("Clone Fixture"));
    QCOMPARE(m_layer->fixtures().size(), 2 + copies);
}

void TestFixtureClone::toolOffMidDragClonesNothing()
{
    Fixture* block = place(60, 40, 100, 50);
    select({block});
    UndoManager::Instance()->clear();
    QSignalSpy repaints(m_layer, &FixtureLayer::needsUpdate);
    m_layer->handleCloneFixturesToggled(true);
    press(QPoint(100, 60));
    // Far enough for 3 columns and 3 rows, so a release that still counted would add 8 copies.
    moveTo(QPoint(400, 200));
    m_layer->handleCloneFixturesToggled(false);
    QVERIFY(repaints.size() > 0);
    QCOMPARE(m_layer->stateMachine()->stateName(), QString("active"));
    QVERIFY(!m_layer->cloneWidget()->dragging());
    QCOMPARE(m_map->cursorStackSize(), 0);
    QCOMPARE(m_map->autoScrollTimerId(), 0);
    release(QPoint(400, 200));
    QCOMPARE(m_layer->fixtures().size(), 1);
    QCOMPARE(steps(), 0);
}

// The class has Q_OBJECT in a .cpp file, so moc's output for it is included below, after the class
// definition it needs.
LP_TEST_MAIN(TestFixtureClone)
#include "tst_fixtureclone.moc"
