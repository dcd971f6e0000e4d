/*
 * Drives the main window with real clicks and key presses, and through its script engine, to pin
 * down what scripts can reach, what they may change and how a running one is stopped. Each test
 * builds its own window with startWindow(), then evaluates code straight through run() or types it
 * into the console opened from the Tools menu. Results are read from the undo history, the
 * project's modified flag and the text the project would be saved as, which together show that a
 * refused call left no trace. Those models are singletons that outlive the window, so cleanup()
 * empties them before the window goes. The stop tests hook the window's stopShowPlayback signal,
 * which a script emits itself, to act at a known point while that script is still running.
 */
#include "effects/effect.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/project.h"
#include "script/scriptinterpreter.h"
#include "script/scriptinterpreteredit.h"
#include "script/scriptinterpreterwidget.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"
#include "undo/undomanager.h"
#include "zqcommon/apppaths.h"

#include "support/faketimers.h"
#include "support/fakevisualizer.h"
#include "support/savedproject.h"
#include "support/scriptedprompts.h"
#include "support/scriptwatchdog.h"
#include "support/shownwindow.h"
#include "support/stubbornbuiltin.h"
#include "support/testmain.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using ZqCommonUtils::AppPaths;

// The script console as the main window offers it: only with the marker
// file beside the program, "LP3" for scripts, and the one console dialog.
class TestScriptWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these four by name: the first two run once around the whole class, init() and
    // cleanup() around each test and, for a test with a table, around each of its rows. Each row
    // therefore gets fresh settings and a fresh window.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the ending. The
    // two are matched by name alone, so renaming one without the other leaves the test without its
    // rows.
    void markerFileDecides_data();
    void markerFileDecides();
    void createFixtureIsOneUndoStep();
    void createGroupTwiceGivesTwoNames();
    void addEffectToGroupAddsItsRow();
    void onlyTheApiIsReachable_data();
    void onlyTheApiIsReachable();
    void apiSignalsReachScripts();
    void scriptEditsAreUndoSteps();
    void numbersGivenByHandAreKept();
    void refusedValuesAreScriptErrors_data();
    void refusedValuesAreScriptErrors();
    void typedCallsOutsideWhatTheyTakeAreRefused_data();
    void typedCallsOutsideWhatTheyTakeAreRefused();
    void positionsAcrossTheWholeMapAreTaken();
    void standInsActOnlyOnObjectsInTheProject_data();
    void standInsActOnlyOnObjectsInTheProject();
    void nodeOrderEntriesOfGoneNodesGiveNoNode();
    void handedOutObjectsOutliveTheScript();
    void valuesAreCheckedBeforeTheyArrive_data();
    void valuesAreCheckedBeforeTheyArrive();
    void aSizeTheFixtureHasStaysAsItIs();
    void namesAreBoundedAsTheTableBoundsThem_data();
    void namesAreBoundedAsTheTableBoundsThem();
    void closingTheConsoleStopsItsScript();
    void closingTheWindowLeavesABuiltInBehind();
    void stopWhileAListGoesToAFixture();
    void stopEndsTheHandlersItsCommandQueued();
    void endlessHandlerEnds_data();
    void endlessHandlerEnds();
    void scriptWindowIsOneFixedDialog();

private:
    // Checks with QVERIFY inside, which on failure returns from this helper and not from the test
    // that called it. The failure is recorded, but the test's next line still runs. The same goes
    // for chooseScriptWindow().
    void startWindow(bool withMarker);
    // "Script Window" chosen from the Tools menu with the mouse.
    void chooseScriptWindow();
    // The console of the script window, typed into and answering.
    ScriptInterpreterWidget* console() const;
    // Goes through console(), so the script window must have been opened first. The tests read the
    // console straight after it returns, which means the command has to be finished, or stopped,
    // by then.
    void typeLine(const QString& text);
    QStringList consoleLines() const;
    QJSValue run(const QString& program);
    // The console opened from the Tools menu.
    ScriptInterpreterEdit* openConsole();
    // Types the command into the console and presses Return, as the user
    // does; answers what the console printed for it.
    QString type(ScriptInterpreterEdit* console, const QString& command);
    // The Edit menu's entry whose text starts so.
    QAction* editAction(const QString& start) const;
    // Takes the group's row out of the active show, as deleting a row does.
    static void hideRowOf(const QString& groupUid);
    // What the project file would hold, without the moment of saving.
    static QString projectText();

    // Holds bin, which stands in for the program's folder, and Scripts beside it. Both are shared
    // by the whole run; between tests only the marker file in bin comes and goes.
    QTemporaryDir m_root;
    // May be null in cleanup(): tests that check the window's end destroy it themselves.
    std::unique_ptr<Quillon> m_window;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

// Everything here is set for the whole process and has to be in place before the first window is
// built: the networks are given to the class, not to a window, and the application folder decides
// where the marker file and the Scripts folder are looked for.
void TestScriptWindow::initTestCase()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    QDir(m_root.path()).mkpath(QStringLiteral("bin"));
    QDir(m_root.path()).mkpath(QStringLiteral("Scripts"));
    // No test runs this script. It is there so that the console's script list has an entry, which
    // scriptWindowIsOneFixedDialog() expects to find selected as a.js. The file is closed, and so
    // written out, when the function returns.
    QFile script(m_root.filePath(QStringLiteral("Scripts/a.js")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("LP3.snapToGrid()");
    AppPaths::setApplicationDir(m_root.filePath(QStringLiteral("bin")));
}

void TestScriptWindow::cleanupTestCase()
{
    AppPaths::setApplicationDir(QString());
}

void TestScriptWindow::init()
{
    QSettings().clear();
    // No update check from these windows.
    QSettings().setValue("update_never_check", true);
    // Preferences is a singleton that keeps its values from one test to the next, and
    // apiSignalsReachScripts() switches snapping off in it. The reload has to follow the clearing
    // above, or the values of the test before would stay in force.
    Preferences::Instance()->reload();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TestScriptWindow::cleanup()
{
    // The models outlive the window: empty them while its map still exists.
    if (m_window)
        m_window->doNewProject();
    // The window goes before the prompts object, so that the scripted answers are still there for
    // as long as a window exists.
    m_window.reset();
    m_prompts.reset();
    // Without this a later test that starts without the marker would find the one left here. When
    // there was none, remove() just answers false, which does not matter.
    QFile::remove(m_root.filePath(QStringLiteral("bin/script.txt")));
}

void TestScriptWindow::startWindow(bool withMarker)
{
    // The marker is made before the window, because the window's menus and script engine are
    // settled by the time it is shown. Leaving the block closes the file. Without the marker
    // nothing needs doing, since cleanup() has removed any earlier one.
    if (withMarker) {
        QFile marker(m_root.filePath(QStringLiteral("bin/script.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly)); // empty: its content is never read
    }
    QVERIFY(showMainWindow(m_window));
}

void TestScriptWindow::chooseScriptWindow()
{
    // Menu titles carry an ampersand for their keyboard shortcut, which is removed before
    // comparing. text() returns a copy, so the menu itself keeps its shortcut.
    QMenu* tools = nullptr;
    for (QAction* action : m_window->menuBar()->actions()) {
        if (action->text().remove(QLatin1Char('&')) == QLatin1String("Tools"))
            tools = action->menu();
    }
    QVERIFY(tools);
    // An entry of the menu bar is no widget of its own, so the click goes to the bar at the middle
    // of the rectangle that the entry takes up. The click on the menu's entry below is aimed in
    // the same way.
    QTest::mouseClick(m_window->menuBar(), Qt::LeftButton, {},
                      m_window->menuBar()->actionGeometry(tools->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(tools));
    // value(0) gives null for an empty menu, where at(0) would be out of range, so the check below
    // can report it.
    QAction* entry = tools->actions().value(0);
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("Script Window"));
    QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(entry).center());
    // Keeps the event loop going until the menu has closed, so that the clicks and keys that
    // follow are not sent while it is still open.
    QTRY_VERIFY(!tools->isVisible());
}

// Answers null when the dialog or its console is not there, so callers check the result before
// typing.
ScriptInterpreterEdit* TestScriptWindow::openConsole()
{
    chooseScriptWindow();
    ScriptInterpreterWidget* widget = console();
    return widget ? widget->console() : nullptr;
}

// Cuts the answer out of the console's whole text. For 40 + 2 at prompt 1 the text is "1> 40 + 2",
// "42", "2> " on three lines: the command ends at position 9, the next prompt's line break is at
// 12, and the three characters between, trimmed, are 42. The command must be a single line and the
// console must be waiting at its prompt.
QString TestScriptWindow::type(ScriptInterpreterEdit* console, const QString& command)
{
    // Read before typing, because the number has moved on by the time the command is answered. The
    // number read afterwards marks the end of the answer.
    const QString prompt = QStringLiteral("%1> ").arg(console->promptNumber());
    QTest::keyClicks(console, command);
    QTest::keyClick(console, Qt::Key_Return);
    // The command's line, the answer, then the next prompt.
    const QString text = console->toPlainText();
    // Both places are searched from the end, so an earlier command with the same text, or output
    // that looks like a prompt, is passed over in favour of the latest one.
    const int from = text.lastIndexOf(prompt + command) + prompt.size() + command.size();
    const int to = text.lastIndexOf(QStringLiteral("\n%1> ").arg(console->promptNumber()));
    return text.mid(from, to - from).trimmed();
}

// Compares only the start of the text, so that Undo and Redo are found even when further words
// follow them. Answers null when no entry matches.
QAction* TestScriptWindow::editAction(const QString& start) const
{
    for (QAction* menu : m_window->menuBar()->actions()) {
        if (menu->text().remove(QLatin1Char('&')) != QLatin1String("Edit"))
            continue;
        for (QAction* action : menu->menu()->actions()) {
            if (action->text().remove(QLatin1Char('&')).startsWith(start))
                return action;
        }
    }
    return nullptr;
}

// Looks the row up by the group's uid but hides it by the row's own uid, which is a different one.
// Does nothing when there is no active show or the group has no row. It returns right after
// hiding, since the rows it was counting through have then changed.
void TestScriptWindow::hideRowOf(const QString& groupUid)
{
    Show* show = ShowModel::Instance()->activeShow();
    for (int row = 0; show && row < show->canvasHeightInRows(); ++row) {
        if (show->showGroupAtRow(row)->groupUid() == groupUid) {
            show->showGroupList()->setShowGroupPresent(show->showGroupAtRow(row)->uid(), false);
            return;
        }
    }
}

// Null until "Script Window" has been chosen for the first time, because the dialog is not there
// before that.
ScriptInterpreterWidget* TestScriptWindow::console() const
{
    return m_window->scriptWindow() ? m_window->scriptWindow()->findChild<ScriptInterpreterWidget*>() : nullptr;
}

void TestScriptWindow::typeLine(const QString& text)
{
    QTest::keyClicks(console()->console(), text);
    QTest::keyClick(console()->console(), Qt::Key_Return);
}

QStringList TestScriptWindow::consoleLines() const
{
    return console()->console()->toPlainText().split(QLatin1Char('\n'));
}

// Two results can be compared as plain text to tell whether anything that is saved has changed.
// The saving time has to go, since two saves of the same project would otherwise differ by it.
QString TestScriptWindow::projectText()
{
    QDomDocument doc = savedProjectDocument();
    if (doc.isNull())
        return QStringLiteral("<not saved>");
    doc.documentElement().removeAttribute(QStringLiteral("saveDate"));
    return doc.toString();
}

// Evaluates without the console, in the engine's global scope, so a var made in one call can be
// used in the next. After an uncaught exception the result is the error object, and the warning
// shows it in the test log. Tests that expect an exception call evaluate() themselves, because the
// flag that tells of it is not passed on here. Needs a window started with the marker; without it
// there is no engine.
QJSValue TestScriptWindow::run(const QString& program)
{
    const ScriptEvaluation result = ScriptInterpreter::evaluate(m_window->scriptEngine(), program);
    if (result.uncaughtException)
        qWarning().noquote() << "script error:" << result.value.toString();
    return result.value;
}

// The menus column is the full list of titles in their order, so a menu that is added, moved or
// renamed fails the test too. The two rows differ in Tools alone.
void TestScriptWindow::markerFileDecides_data()
{
    QTest::addColumn<bool>("marker");
    QTest::addColumn<QStringList>("menus");
    QTest::newRow("with script.txt") << true
                                     << QStringList({"File", "Edit", "View", "Layer", "Shows", "Tools", "Help"});
    QTest::newRow("without") << false << QStringList({"File", "Edit", "View", "Layer", "Shows", "Help"});
}

void TestScriptWindow::markerFileDecides()
{
    QFETCH(bool, marker);
    QFETCH(QStringList, menus);
    startWindow(marker);
    QStringList titles;
    QMenu* tools = nullptr;
    for (QAction* action : m_window->menuBar()->actions()) {
        titles << action->text().remove(QLatin1Char('&'));
        if (titles.last() == QLatin1String("Tools"))
            tools = action->menu();
    }
    QCOMPARE(titles, menus);
    QCOMPARE(m_window->scriptEngine() != nullptr, marker);
    // Without the marker neither the interpreter nor the menu action may exist. The test has to
    // end here, because the checks below need an engine.
    if (!marker) {
        QVERIFY(!m_window->scriptInterpreter());
        QVERIFY(!m_window->scriptWindowAction());
        return;
    }
    QVERIFY(tools);
    QCOMPARE(tools->actions().size(), 1);
    QCOMPARE(tools->actions().at(0)->text(), QStringLiteral("Script Window"));
    QCOMPARE(tools->actions().at(0), m_window->scriptWindowAction());
    QCOMPARE(run("typeof LP3").toString(), QStringLiteral("object"));
    // Both folders go through QDir::absolutePath(), which resolves dots and doubled separators, so
    // two spellings of the same folder compare equal.
    QCOMPARE(m_window->scriptInterpreter()->scriptsFolder().absolutePath(),
             QDir(m_root.filePath(QStringLiteral("Scripts"))).absolutePath());
}

// Checks that a fixture made by a script is the one the map holds, at the place asked for, and
// that a single undo removes it. Counts are compared with the count at the start, not with fixed
// numbers.
void TestScriptWindow::createFixtureIsOneUndoStep()
{
    startWindow(true);
    FixtureLayer* fixtures = m_window->mapWidget()->fixtureLayer();
    const int steps = UndoManager::Instance()->undoCount();
    const QString uid = run("var f = LP3.createFixture(0, 10, 20); f.uid()").toString();
    QVERIFY(fixtures->lastFixtureAdded());
    QCOMPARE(uid, fixtures->lastFixtureAdded()->uid());
    QCOMPARE(fixtures->fixtures().size(), 1);
    Fixture* fixture = *fixtures->fixtures().cbegin();
    QCOMPARE(fixture->type(), 0);
    QCOMPARE(QPointF(fixture->x(), fixture->y()), QPointF(10, 20));
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
    UndoManager::Instance()->undo();
    QCOMPARE(fixtures->fixtures().size(), 0);

    // A model, node type or curve type the program does not have is refused, and no step.
    for (const char* odd : {"LP3.createFixture(99999, 10, 20)", "LP3.createFixture(0, 10, 20, 999)",
                            "LP3.createFixture(0, 10, 20, -7)", "LP3.createFixture(0, 10, 20, -1, 3)",
                            "LP3.createFixture(0, 10, 20, -1, -2)"}) {
        // In the last two calls -1 is a node type that is taken, so only the curve type can be
        // what is refused; curve types run from 0 to 2, which makes 3 the first one past the end.
        // An error turned into text starts with its name, hence the comparison with RangeError.
        const ScriptEvaluation refused =
            ScriptInterpreter::evaluate(m_window->scriptEngine(), QString::fromLatin1(odd));
        QVERIFY2(refused.uncaughtException && refused.value.toString().startsWith(QStringLiteral("RangeError")), odd);
    }
    // The earlier undo brought the count back to where it began, so equality here means that none
    // of the five refused calls added a step.
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);
    QCOMPARE(fixtures->fixtures().size(), 0);
}

// Both groups are made in one evaluation at the same place. The first name is fixed as Group1,
// while the second only has to start alike and differ, so the test does not tie down how the
// number is chosen. A group's name is read as a property here, whereas a fixture's is a call,
// f.name().
void TestScriptWindow::createGroupTwiceGivesTwoNames()
{
    startWindow(true);
    const QString names = run("LP3.createGroup(0, 100, 100).name + '|' + LP3.createGroup(0, 100, 100).name")
                              .toString();
    const QStringList both = names.split(QLatin1Char('|'));
    QCOMPARE(both.size(), 2);
    QCOMPARE(both.first(), QStringLiteral("Group1"));
    QVERIFY(both.last().startsWith(QStringLiteral("Group")));
    QVERIFY(both.first() != both.last());
    QCOMPARE(GroupListModel::Instance()->groupList().size(), 2);
}

void TestScriptWindow::addEffectToGroupAddsItsRow()
{
    startWindow(true);
    // isNull() is true for script null alone and not for undefined, so this also requires that the
    // function really answers.
    QVERIFY(run("LP3.getActiveGroup()").isNull());
    run("var g = LP3.createGroup(0, 100, 100)");
    Show* show = ShowModel::Instance()->activeShow();
    QVERIFY(show);
    const QString group = run("g.uid()").toString();
    // Counts the rows that show this group. A count, rather than a yes or no, also catches a row
    // that was added twice.
    const auto rowsOfGroup = [show, group] {
        int rows = 0;
        for (int row = 0; row < show->canvasHeightInRows(); ++row)
            rows += show->showGroupAtRow(row)->groupUid() == group ? 1 : 0;
        return rows;
    };
    // The row is taken out first, so that the single row found at the end can only have come from
    // adding the effect.
    hideRowOf(group);
    const int effects = show->listEffects().size();
    QCOMPARE(rowsOfGroup(), 0);
    QCOMPARE(run("var e = LP3.addEffectToGroup(g.uid(), 0); e.group().uid() === g.uid()").toBool(), true);
    QCOMPARE(show->listEffects().size(), effects + 1);
    QCOMPARE(show->listActiveEffects().size(), 1);
    QCOMPARE(run("e.uid()").toString(), show->listActiveEffects().first()->uid());
    QCOMPARE(rowsOfGroup(), 1);
    // A group uid that does not exist is answered with null, not with an exception, unlike an
    // effect type out of range.
    QVERIFY(run("LP3.addEffectToGroup('{no-such-group}', 0)").isNull());
}

// The object column is a script expression, evaluated after the test has made f, g and e, so it
// can be a call such as f.node(0). Only the members listed are checked: one newly opened to
// scripts belongs in reachable, and one that must stay closed in hidden.
void TestScriptWindow::onlyTheApiIsReachable_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QStringList>("reachable");
    QTest::addColumn<QStringList>("hidden");
    // Members that any QObject brings along. They are added to the hidden list of every row, since
    // a script that reached deleteLater or setParent could take an object away from the program
    // that owns it.
    const QStringList qobject{"objectName", "deleteLater", "destroyed", "setParent", "setProperty", "parent"};
    QTest::newRow("LP3") << "LP3"
                         << QStringList{"openProject", "offerToSaveAndOpenProject", "connectToActiveController",
                                        "livePreviewColor", "createFixture", "createGroup", "addEffectToGroup",
                                        "getActiveGroup", "snapToGrid", "setSnapToGrid", "stopShowPlayback",
                                        "reloadFavoriteColors"}
                         << qobject + QStringList{"close", "openScriptWindow", "handleNewProjectAction", "show",
                                                  "createMenus"};
    QTest::newRow("fixture")
        << "f"
        << QStringList{"uid", "type", "curveType", "setCurveType", "onBoardCurveType", "setOnBoardCurveType", "ioMode",
                       "setIOModeID", "currentIOModeIDIndex", "ioModeForIndex", "huelockEnabled", "setHueLockEnabled",
                       "currentHueLockEnabledIndex", "bitsPerChannel", "bitsPerChannelIndex", "setRotation",
                       "rotation", "name", "setName", "setLocation", "x", "setX", "y", "setY", "center", "width",
                       "setWidth", "height", "setHeight", "portUid", "portName", "active", "setActive", "node",
                       "locationChanged", "huelockEnabledChanged"}
        << qobject + QStringList{"setUid", "setNodeType", "setPortUid", "setColor", "handleNodeAddrChanged",
                                 "loadElement", "createSetFixtureXCommand", "nodes", "setHuelockProfileID"};
    QTest::newRow("group")
        << "g"
        << QStringList{"uid", "name", "setName", "x", "setX", "y", "setY", "width", "setWidth", "height", "setHeight",
                       "active", "setActive", "curNodeNum", "setNodeOrder", "nodeOrder", "orderOfNode", "getMode",
                       "setMode", "isSorted", "xApparent", "yApparent", "widthApparent", "heightApparent", "ctrlMode",
                       "setReuseExistingOrder", "orderNumberOfActiveNodes", "numberOfPossibleNodes", "numberOfNodes",
                       "changeNodeOrder",
                       "orderedNodesAtPoint", "setNodeOrderAtExactPoint", "needsRepaint", "dimensionsChanged"}
        << qobject + QStringList{"setUid", "handleStartDrag", "on_sm_startDrag", "on_sm_drag", "clearCache",
                                 "handleExcludeOddNodes", "setNodeOrderNumbers", "setSorted", "setCtrlMode",
                                 "setDirty"};
    QTest::newRow("effect")
        << "e"
        << QStringList{"uid", "showUid", "effectTypeName", "active", "setActive", "startFrame", "setStartFrame",
                       "endFrame", "durationEnd", "setDurationEnd", "duration", "currentDuration", "setDuration",
                       "effectRepeat", "setEffectRepeat", "fadeIn", "setFadeIn", "fadeInColor", "setFadeInColor",
                       "fadeOut", "setFadeOut", "fadeOutColor", "setFadeOutColor", "row", "setRow", "group",
                       "propertiesChanged"}
        << qobject + QStringList{"setUid", "setShowUid", "setDeleted", "doAnimateEditWidget", "handlePropertyChanged",
                                 "setEffectTypeName"};
    QTest::newRow("node") << "f.node(0)" << QStringList{"needsRepaint", "addrChanged"}
                          << qobject + QStringList{"address", "setX", "setAddress", "createProfile"};
    QTest::newRow("node order entry") << "g.nodeOrder()[0]" << QStringList{"getNode", "getOrderNumber"}
                                      << qobject + QStringList{"setOrderNumber"};
}

void TestScriptWindow::onlyTheApiIsReachable()
{
    QFETCH(QString, object);
    QFETCH(QStringList, reachable);
    QFETCH(QStringList, hidden);
    startWindow(true);
    // The group covers the fixture, so its node order has entries.
    run("var f = LP3.createFixture(0, 100, 100); var g = LP3.createGroup(0, 100, 100);"
        "var e = LP3.addEffectToGroup(g.uid(), 0);");
    // Asking typeof for a missing member gives undefined without an exception, but only on
    // something that exists. This makes sure first that the expression yields an object.
    QCOMPARE(run("typeof " + object).toString(), QStringLiteral("object"));
    for (const QString& member : reachable)
        QVERIFY2(run(QStringLiteral("typeof %1.%2").arg(object, member)).toString() != QLatin1String("undefined"),
                 qPrintable(member));
    for (const QString& member : hidden)
        QVERIFY2(run(QStringLiteral("typeof %1.%2").arg(object, member)).toString() == QLatin1String("undefined"),
                 qPrintable(member));
}

// Covers both directions: a signal emitted by the window runs a script's function, and a script
// calling the signal emits it in the window.
void TestScriptWindow::apiSignalsReachScripts()
{
    startWindow(true);
    run("LP3.setSnapToGrid(false)");
    QVERIFY(!Preferences::Instance()->snapToGrid());
    QCOMPARE(run("LP3.snapToGrid()").toBool(), false);

    // The window's signals reach scripts, and a script's reach the window.
    QCOMPARE(run("var stops = 0; LP3.stopShowPlayback.connect(function () { stops++; }); stops").toInt(), 0);
    // Attached after the script's own handler and counting on the C++ side. It ends at 2, one
    // emission from the test and one from the script, and the script's counter must agree.
    QSignalSpy stopped(m_window.get(), &Quillon::stopShowPlayback);
    emit m_window->stopShowPlayback();
    QCOMPARE(run("stops").toInt(), 1);
    run("LP3.stopShowPlayback()");
    QCOMPARE(stopped.count(), 2);
    QCOMPARE(run("stops").toInt(), 2);

    // A handed-out object's signal carries that object as scripts know it.
    run("var f = LP3.createFixture(0, 100, 100); var movedBy = null;"
        "f.locationChanged.connect(function (which, x, y) { movedBy = which; });");
    // The comparison uses ===, so the handler has to receive the very object that createFixture()
    // handed out. A fresh wrapper around the same fixture would fail, and so would scripts that
    // look their objects up by identity.
    run("f.setX(150)");
    QCOMPARE(run("movedBy === f").toBool(), true);
    // Asking twice must give the same object as well. The numbers() helper of
    // numbersGivenByHandAreKept() finds nodes by this identity.
    QCOMPARE(run("f.node(0) === f.node(0)").toBool(), true);
}

void TestScriptWindow::scriptEditsAreUndoSteps()
{
    startWindow(true);
    Project* project = Project::Instance();
    run("var f = LP3.createFixture(0, 10, 20); var g = LP3.createGroup(0, 100, 100);"
        "var e = LP3.addEffectToGroup(g.uid(), 0);");
    // The set-up has already made undo steps. Resetting the change count makes the project count
    // as unmodified from here on, while those steps stay in the history below the noted count.
    project->resetChangeCount();
    UndoManager* undo = UndoManager::Instance();
    const int steps = undo->undoCount();

    run("var unrelated = f.x() + 1");
    QVERIFY(!project->modified());
    QCOMPARE(undo->undoCount(), steps);

    // Each edit is the step the property table makes, and undo takes it back.
    const QString before = projectText();
    run("f.setX(300); f.setWidth(40); f.setCurveType(2); g.setName('Front'); f.setRotation(90);"
        "e.setDuration(400); e.setEffectRepeat(3); e.setFadeIn(10)");
    // Eight calls, eight steps: edits that follow each other directly are not merged, even those
    // on the same object.
    QCOMPARE(undo->undoCount(), steps + 8);
    QVERIFY(project->modified());
    QVERIFY(m_window->isWindowModified());
    QCOMPARE(run("[f.x(), f.width(), f.curveType(), g.name, f.rotation(), e.duration(), e.effectRepeat(), e.fadeIn()].join()")
                 .toString(),
             QStringLiteral("300,40,2,Front,90,400,3,10"));
    // Stops at the noted count and not at zero, because the steps below it made the objects under
    // test.
    while (undo->undoCount() > steps)
        undo->undo();
    // Undoing back to the point of the reset must clear the modified flag again, not merely
    // restore the values.
    QVERIFY(!project->modified());
    QCOMPARE(projectText(), before);
}

// Follows one numbering through a change, two undos and two redos. The fixtures stand at x 40, 100
// and 160, and the set-up moves entry 2 to place 0, which turns a, b, c into c, a, b. numbers()
// finds each entry's fixture by comparing nodes with ===.
void TestScriptWindow::numbersGivenByHandAreKept()
{
    startWindow(true);
    // The group covers the nodes of three fixtures a, b, c; c is moved to
    // the front by hand. numbers() gives each entry as fixture and number.
    run("var g = LP3.createGroup(0, 100, 100); var fs = [];"
        "for (var i = 0; i < 3; ++i) fs.push(LP3.createFixture(0, 40 + 60 * i, 100));"
        "g.setNodeOrder(2, 0, false);"
        "function numbers() { return g.nodeOrder().map(function (e) {"
        "    return 'abc'[fs.findIndex(function (f) { return f.node(0) === e.getNode(); })] + e.getOrderNumber();"
        "}).join(' '); }");
    Project* project = Project::Instance();
    project->resetChangeCount();
    UndoManager* undo = UndoManager::Instance();
    const int steps = undo->undoCount();
    const QString before = projectText();
    // The attribute holds the switch that setReuseExistingOrder() sets, so the switch is part of
    // the saved project, and its change from 0 to 1 is looked for in the text further down.
    QVERIFY(before.contains(QStringLiteral("nodeOrderSameIndex=\"0\"")));
    QCOMPARE(run("numbers()").toString(), QStringLiteral("c1 a2 b3"));

    // The switch alone renumbers nothing; with it, the first node takes the
    // second's number and the second keeps it, as numbering by hand with
    // Ctrl held does.
    run("g.setReuseExistingOrder(true)");
    QCOMPARE(undo->undoCount(), steps + 1);
    QCOMPARE(undo->lastCommand()->description(), QStringLiteral("Change Node Order"));
    QVERIFY(project->modified());
    QCOMPARE(run("numbers()").toString(), QStringLiteral("c1 a2 b3"));
    // With the switch off, the same function moved an entry to another place and numbered the rest
    // after it. With it on, the entries keep their places: c takes the 2 that a already has, which
    // gives c2 a2 b3.
    run("g.setNodeOrder(0, 1, false)");
    QCOMPARE(run("numbers()").toString(), QStringLiteral("c2 a2 b3"));
    const QString after = projectText();
    QVERIFY(after.contains(QStringLiteral("nodeOrderSameIndex=\"1\"")));

    // The first undo takes back the numbering, the second the switch. Numbers, saved text and
    // modified flag must all be as they were before either.
    undo->undo();
    undo->undo();
    QCOMPARE(undo->undoCount(), steps);
    QCOMPARE(run("numbers()").toString(), QStringLiteral("c1 a2 b3"));
    QCOMPARE(projectText(), before);
    QVERIFY(!project->modified());
    undo->redo();
    undo->redo();
    QCOMPARE(run("numbers()").toString(), QStringLiteral("c2 a2 b3"));
    QCOMPARE(projectText(), after);
}

// Each call is wrong in one respect and is made on the f, g and e that the test creates. All are
// expected to fail with a RangeError, including the fixture passed where a node order entry
// belongs.
void TestScriptWindow::refusedValuesAreScriptErrors_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("fixture width below zero") << "f.setWidth(-5)";
    QTest::newRow("fixture height not a number") << "f.setHeight(NaN)";
    QTest::newRow("group width not a number") << "g.setWidth(NaN)";
    QTest::newRow("group height infinite") << "g.setHeight(Infinity)";
    QTest::newRow("node order entry past the end") << "g.setNodeOrder(99, 0, false)";
    QTest::newRow("node order entry below zero") << "g.setNodeOrder(-1, 0, false)";
    QTest::newRow("node order move below zero") << "g.setNodeOrder(0, -3, false)";
    QTest::newRow("node order move past the end") << "g.setNodeOrder(0, 99, false)";
    QTest::newRow("effect to a row the show lacks") << "e.setRow(99)";
    QTest::newRow("effect repeated no times") << "e.setEffectRepeat(0)";
    QTest::newRow("IO mode the profile lacks") << "f.setIOModeID(999)";
    QTest::newRow("curve type past the list") << "f.setCurveType(77)";
    QTest::newRow("curve type below the list") << "f.setOnBoardCurveType(-1)";
    QTest::newRow("Huelock state the mode lacks") << "f.setHueLockEnabled(5)";
    QTest::newRow("fixture wider than the table allows") << "f.setWidth(2001)";
    QTest::newRow("fixture turned past a full turn") << "f.setRotation(400)";
    QTest::newRow("fixture moved off any map") << "f.setLocation(1e9, 5)";
    QTest::newRow("fixture without a name") << "f.setName('')";
    QTest::newRow("group narrower than the table allows") << "g.setWidth(5)";
    QTest::newRow("group left of the map") << "g.setX(-1)";
    QTest::newRow("numbering mode past the six") << "g.setMode(9)";
    QTest::newRow("entry that is no entry") << "g.changeNodeOrder(f)";
    QTest::newRow("negative fade") << "e.setFadeIn(-1)";
    QTest::newRow("fade colour that names nothing") << "e.setFadeOutColor('no such colour')";
    QTest::newRow("negative start") << "e.setStartFrame(-5)";
}

void TestScriptWindow::refusedValuesAreScriptErrors()
{
    QFETCH(QString, call);
    startWindow(true);
    // The group covers the fixture, so its node order has entries.
    run("var f = LP3.createFixture(0, 100, 100); var g = LP3.createGroup(0, 100, 100);"
        "var e = LP3.addEffectToGroup(g.uid(), 0);");
    // Guards the node order rows: with an empty order every index would be refused, and those rows
    // would pass without showing anything about the limits.
    QVERIFY(run("g.nodeOrder().length").toInt() > 0);
    Project* project = Project::Instance();
    project->resetChangeCount();
    const int steps = UndoManager::Instance()->undoCount();
    const QString before = projectText();

    const ScriptEvaluation refused = ScriptInterpreter::evaluate(m_window->scriptEngine(), call);
    QVERIFY(refused.uncaughtException);
    QVERIFY2(refused.value.toString().startsWith(QStringLiteral("RangeError")), qPrintable(refused.value.toString()));
    // The three checks catch different traces: the text a value that was changed after all, the
    // count an undo step that does nothing, and the flag a project wrongly marked as changed.
    QCOMPARE(projectText(), before);
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);
    QVERIFY(!project->modified());
}

// The names column is looked for inside the console's answer, so a row may give just the part that
// matters to it. The limits are written out in the texts, so a change to the map's size or to the
// lists of models and types has to be followed here.
void TestScriptWindow::typedCallsOutsideWhatTheyTakeAreRefused_data()
{
    QTest::addColumn<QString>("call");
    // What the refusal names: the member, the argument and what it takes. A
    // value that is no finite number is refused before the member is reached.
    QTest::addColumn<QString>("names");
    const QString fixture = QStringLiteral("createFixture cannot take ");
    const QString group = QStringLiteral("createGroup cannot take ");
    // The %1 is filled in with the number as scripts print it, so 1e12 appears as 1e+12.
    const QString x = QStringLiteral("this x: %1 is not a number from 0 to 5000.");
    const QString y = QStringLiteral("this y: %1 is not a number from 0 to 3125.");
    QTest::newRow("fixture y not a number") << "LP3.createFixture(0, 100, NaN)" << "createFixture: argument 3 (y) is NaN, not a finite number.";
    QTest::newRow("fixture x not a number") << "LP3.createFixture(0, NaN, 100)" << "createFixture: argument 2 (x) is NaN, not a finite number.";
    QTest::newRow("fixture x infinite") << "LP3.createFixture(0, Infinity, 100)" << "argument 2 (x) is Infinity, not a finite number.";
    QTest::newRow("fixture y minus infinity") << "LP3.createFixture(0, 100, -Infinity)" << "argument 3 (y) is -Infinity, not a finite number.";
    // Both coordinates lie outside the map and the refusal names x, so x is the first of the two
    // to be checked.
    QTest::newRow("fixture far off the map") << "LP3.createFixture(0, 1e12, 1e12)" << fixture + x.arg("1e+12");
    QTest::newRow("fixture at the largest numbers") << "LP3.createFixture(0, 10, 1e308)" << fixture + y.arg("1e+308");
    QTest::newRow("fixture left of the map") << "LP3.createFixture(0, -1, 10)" << fixture + x.arg("-1");
    QTest::newRow("fixture model past the catalogue")
        << "LP3.createFixture(99, 10, 10)" << fixture + "this fixture model: 99 is not a fixture model from 0 to 46";
    QTest::newRow("fixture model below the catalogue") << "LP3.createFixture(-2, 10, 10)"
                                                       << "this fixture model: -2 is not a fixture model from 0 to 46";
    QTest::newRow("node type past the profiles") << "LP3.createFixture(0, 10, 10, 99)"
                                                 << "this node type: 99 is not a node type from 0 to 11";
    QTest::newRow("node type below the profiles") << "LP3.createFixture(0, 10, 10, -2)"
                                                  << "this node type: -2 is not a node type from 0 to 11";
    // The -1 before the curve type is accepted as a node type, although the refusal of -2 gives
    // the range as 0 to 11. That leaves the curve type as the one argument to be refused.
    QTest::newRow("curve type past the curves") << "LP3.createFixture(0, 10, 10, -1, 99)"
                                                << "this curve type: 99 is not a curve type from 0 to 2";
    QTest::newRow("curve type below the curves") << "LP3.createFixture(0, 10, 10, -1, -2)"
                                                 << "this curve type: -2 is not a curve type from 0 to 2";
    QTest::newRow("group centre not a number") << "LP3.createGroup(0, NaN, 10)"
                                               << "createGroup: argument 2 (x_center) is NaN, not a finite number.";
    QTest::newRow("group centre infinite") << "LP3.createGroup(0, 10, Infinity)"
                                           << "createGroup: argument 3 (y_center) is Infinity, not a finite number.";
    QTest::newRow("group centre minus infinity") << "LP3.createGroup(0, -Infinity, 10)" << "argument 2 (x_center) is -Infinity";
    QTest::newRow("group at the largest numbers") << "LP3.createGroup(0, 1e308, 1e308)" << "this x_center: 1e+308";
    QTest::newRow("group type past the shapes") << "LP3.createGroup(99, 10, 10)"
                                                << group + "this group type: 99 is not a group type from 0 to 2.";
    QTest::newRow("group type below the shapes") << "LP3.createGroup(-1, 10, 10)"
                                                 << "this group type: -1 is not a group type from 0 to 2.";
    QTest::newRow("effect type past the effects")
        << "LP3.addEffectToGroup(g.uid(), 99)"
        << "addEffectToGroup cannot take this effect type: 99 is not an effect type (0 to 18, 20, 22 to 27).";
    QTest::newRow("effect type below the effects") << "LP3.addEffectToGroup(g.uid(), -1)" << "this effect type: -1";
    // The effect types are not one unbroken range: 19 lies between two that exist, 18 and 20. A
    // check against the lowest and highest type alone would let it through.
    QTest::newRow("effect type in a gap") << "LP3.addEffectToGroup(g.uid(), 19)" << "this effect type: 19";
    QTest::newRow("fixture moved left of the map") << "f.setX(-99999)" << "cannot take " + x.arg("-99999");
    QTest::newRow("fixture moved far below the map") << "f.setY(1e12)" << "cannot take " + y.arg("1e+12");
    QTest::newRow("fixture moved past the map's edge") << "f.setX(5001)" << "cannot take " + x.arg("5001");
    QTest::newRow("fixture moved to no number") << "f.setLocation(10, NaN)" << "setLocation: argument 2 (y) is NaN, not a finite number.";
    QTest::newRow("fixture moved to infinity") << "f.setLocation(-Infinity, 10)" << "argument 1 (x) is -Infinity, not a finite number.";
    QTest::newRow("group moved to no number") << "g.setX(NaN)"
                                              << "setX: argument 1 (x) is NaN, not a finite number.";
}

// Types the calls into the console, so it also covers what the user gets to read. The group's row
// is hidden before the steps are counted, and everything noted as the state before is taken after
// the set-up.
void TestScriptWindow::typedCallsOutsideWhatTheyTakeAreRefused()
{
    QFETCH(QString, call);
    QFETCH(QString, names);
    startWindow(true);
    ScriptInterpreterEdit* console = openConsole();
    QVERIFY(console);
    type(console, "var f = LP3.createFixture(0, 100, 100); var g = LP3.createGroup(0, 300, 300)");
    // Without a row the effect's would be a step of its own.
    hideRowOf(run("g.uid()").toString());
    Project* project = Project::Instance();
    project->resetChangeCount();
    const int steps = UndoManager::Instance()->undoCount();
    const QString before = projectText();

    const QString answer = type(console, call);
    QVERIFY2(answer.contains(QStringLiteral("RangeError: ")) && answer.contains(names), qPrintable(answer));
    QCOMPARE(projectText(), before);
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);
    QVERIFY(!project->modified());
    // The map is drawn as before.
    m_window->mapWidget()->repaint();
    // After a refusal the console must be back at its prompt and answer the next command.
    QCOMPARE(type(console, "40 + 2"), QStringLiteral("42"));
}

// The other side of the refusals: the limits themselves, 0 and 5000 across and 0 and 3125 down,
// are still taken, both when a fixture is made and when it is moved.
void TestScriptWindow::positionsAcrossTheWholeMapAreTaken()
{
    startWindow(true);
    ScriptInterpreterEdit* console = openConsole();
    QVERIFY(console);
    const int steps = UndoManager::Instance()->undoCount();
    QCOMPARE(type(console, "var f = LP3.createFixture(0, 0, 0); [f.x(), f.y()].join()"), QStringLiteral("0,0"));
    QCOMPARE(type(console, "var h = LP3.createFixture(0, 5000, 3125, 0, 2); [h.x(), h.y(), h.curveType()].join()"),
             QStringLiteral("5000,3125,2"));
    QCOMPARE(type(console, "f.setLocation(5000, 3125); f.setX(0); [f.x(), f.y()].join()"), QStringLiteral("0,3125"));
    QCOMPARE(type(console, "LP3.createGroup(2, 2500, 1500) !== null"), QStringLiteral("true"));
    QCOMPARE(type(console, "LP3.addEffectToGroup(LP3.getActiveGroup().uid(), 25) !== null"), QStringLiteral("true"));
    // The six steps are two fixtures, setLocation(), setX(), the group and the effect. Moving both
    // coordinates in one call is therefore one step and not two.
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 6);
}

// In each row make must leave its object in o, and read must print something, since its answer is
// later compared with the first one. Commands in before add steps underneath, which is why an
// effect can be undone while its group stays.
void TestScriptWindow::standInsActOnlyOnObjectsInTheProject_data()
{
    QTest::addColumn<QString>("before"); // made first, and kept
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("read"); // refused as the edit is once the object is gone
    QTest::newRow("fixture") << QString() << "var o = LP3.createFixture(0, 300, 300)" << "o.setX(50)" << "o.x()";
    QTest::newRow("fixture's name") << QString() << "var o = LP3.createFixture(0, 300, 300)" << "o.setName('Gone')"
                                    << "o.name()";
    QTest::newRow("group") << QString() << "var o = LP3.createGroup(0, 300, 300)" << "o.setName('Gone')" << "o.name";
    QTest::newRow("group's node order") << QString() << "var o = LP3.createGroup(0, 300, 300)"
                                        << "o.setNodeOrderAtExactPoint(300, 300, false, false)"
                                        << "o.nodeOrder().length";
    QTest::newRow("effect") << "var g = LP3.createGroup(0, 300, 300)" << "var o = LP3.addEffectToGroup(g.uid(), 0)"
                            << "o.setDuration(400)" << "o.uid()";
    QTest::newRow("effect's fade") << "var g = LP3.createGroup(0, 300, 300)"
                                   << "var o = LP3.addEffectToGroup(g.uid(), 0)" << "o.setFadeInDelta(5)"
                                   << "o.showUid()";
}

void TestScriptWindow::standInsActOnlyOnObjectsInTheProject()
{
    QFETCH(QString, before);
    QFETCH(QString, make);
    QFETCH(QString, edit);
    QFETCH(QString, read);
    startWindow(true);
    ScriptInterpreterEdit* console = openConsole();
    QVERIFY(console);
    UndoManager* undo = UndoManager::Instance();
    QAction* undoAction = editAction(QStringLiteral("Undo"));
    QAction* redoAction = editAction(QStringLiteral("Redo"));
    QVERIFY(undoAction && redoAction);
    if (!before.isEmpty())
        type(console, before);
    type(console, make);
    // Kept as the answer that the same read must give again after the redo and after the edit has
    // been undone.
    const QString made = type(console, read);
    QVERIFY(!made.isEmpty());
    const int steps = undo->undoCount();

    // Undone, the object waits for a redo: the stand-in neither reads nor
    // changes it, and the redo stays.
    undoAction->trigger();
    // A redo still waiting means the object is only set aside. If the refused calls below made a
    // step, this redo would be lost, so the count is checked again after them.
    QCOMPARE(undo->redoCount(), 1);
    const QString unchanged = projectText();
    // Every member refuses alike, those that only read too.
    for (const QString& member : {edit, read}) {
        const QString refused = type(console, member);
        QVERIFY2(refused.contains(QStringLiteral("TypeError: ")) && refused.contains(QStringLiteral("no longer exists")),
                 qPrintable(refused));
    }
    QCOMPARE(undo->undoCount(), steps - 1);
    QCOMPARE(undo->redoCount(), 1);
    QCOMPARE(projectText(), unchanged);

    // Undo and Redo go on as before; redone, the object is the stand-in's again.
    undoAction->trigger();
    // How many redos wait depends on the row. Where before made a group, the second undo has taken
    // that back too, and one redo would not bring the object back.
    while (undo->redoCount() > 0)
        redoAction->trigger();
    QCOMPARE(undo->undoCount(), steps);
    QCOMPARE(type(console, read), made);
    const QString edited = type(console, edit);
    QVERIFY2(!edited.contains(QStringLiteral("Error")), qPrintable(edited));
    // Works whatever number of steps the edit made, including none. The test does not require a
    // particular number.
    while (undo->undoCount() > steps)
        undoAction->trigger();
    QCOMPARE(type(console, read), made);

    // Undone and then dropped with the redo by a new step, the object is freed.
    undoAction->trigger();
    type(console, "LP3.createFixture(0, 10, 10)");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(undo->redoCount(), 0);
    const int now = undo->undoCount();
    for (const QString& member : {edit, read}) {
        const QString gone = type(console, member);
        QVERIFY2(gone.contains(QStringLiteral("TypeError: ")) && gone.contains(QStringLiteral("no longer exists")),
                 qPrintable(gone));
    }
    // The refused calls made no step, and the undo that follows takes back the small fixture that
    // dropped the redo, so the history still works after an object was freed.
    QCOMPARE(undo->undoCount(), now);
    undoAction->trigger();
    QCOMPARE(undo->undoCount(), now - 1);
}

// A script can keep a node order entry for longer than the node exists. The entry must then answer
// with no node and number 0 instead of leading to freed memory.
void TestScriptWindow::nodeOrderEntriesOfGoneNodesGiveNoNode()
{
    startWindow(true);
    ScriptInterpreterEdit* console = openConsole();
    QVERIFY(console);
    // Numbered after the fixture came, the group's order holds its node.
    type(console, "var g = LP3.createGroup(0, 100, 100); var f = LP3.createFixture(0, 100, 100);"
                  "g.setMode(1); var n = g.nodeOrder()[0]");
    QCOMPARE(type(console, "n.getNode() !== null && n.getOrderNumber() > 0"), QStringLiteral("true"));
    // The fixture undone, then freed when a new step drops the redo.
    editAction(QStringLiteral("Undo"))->trigger();
    // The first undo takes back the numbering that setMode(1) made, this one the fixture. Both are
    // needed before the new group can drop the fixture for good.
    editAction(QStringLiteral("Undo"))->trigger();
    type(console, "LP3.createGroup(0, 900, 900)");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(UndoManager::Instance()->redoCount(), 0);
    // Confirms that the map no longer holds the fixture among the removed ones, so what follows
    // really tests a freed node.
    QCOMPARE(m_window->mapWidget()->fixtureLayer()->removedFixtures().size(), 0);
    // join() writes null as an empty text, so ",0" stands for no node and number 0.
    QCOMPARE(type(console, "[n.getNode(), n.getOrderNumber()].join()"), QStringLiteral(",0"));
    const QString renumbered = type(console, "g.changeNodeOrder(n)");
    QVERIFY2(renumbered.contains(QStringLiteral("RangeError: ")), qPrintable(renumbered));
}

// A script engine may delete an object it owns once no script refers to it. The variables are all
// set to null, so a collection would take the group, effect, fixture or node with it if handing
// them out had made them the engine's.
void TestScriptWindow::handedOutObjectsOutliveTheScript()
{
    startWindow(true);
    run("var g = LP3.createGroup(0, 100, 100); var e = LP3.addEffectToGroup(g.uid(), 0);"
        "var f = LP3.createFixture(0, 10, 20); var n = f.node(0); var again = e.group();"
        "g = e = f = n = again = null;");
    const int groups = GroupListModel::Instance()->groupList().size();
    // The engine collects on its own thread.
    QJSEngine* engine = m_window->scriptEngine();
    // The call is queued to the engine's thread and waits there until the collection is over, so
    // the checks below see its result. This kind of connection would lock up for good if the
    // engine lived on the calling thread.
    QMetaObject::invokeMethod(engine, [engine] { engine->collectGarbage(); }, Qt::BlockingQueuedConnection);
    // Delivers deletions that the collection may have left pending; otherwise an object about to
    // be destroyed would still be counted as present.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(GroupListModel::Instance()->groupList().size(), groups);
    QCOMPARE(m_window->mapWidget()->fixtureLayer()->fixtures().size(), 1);
    QVERIFY((*m_window->mapWidget()->fixtureLayer()->fixtures().cbegin())->node(0));
    QCOMPARE(ShowModel::Instance()->activeShow()->listActiveEffects().size(), 1);
}

// Symbols cannot be turned into text or numbers, which makes them a TypeError. A number of the
// wrong size or kind is a RangeError.
void TestScriptWindow::valuesAreCheckedBeforeTheyArrive_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    QTest::newRow("symbol to the window") << "LP3.createFixture(Symbol('s'), 10, 20)" << "TypeError";
    QTest::newRow("symbol in a list to the window") << "LP3.setSnapToGrid([Symbol()])" << "TypeError";
    QTest::newRow("symbol to a fixture") << "f.uid(Symbol('s'))" << "TypeError";
    QTest::newRow("symbol as a name") << "f.setName(Symbol())" << "TypeError";
    QTest::newRow("symbol in a list as a name") << "g.setName(['x', Symbol()])" << "TypeError";
    QTest::newRow("symbol written as a name") << "g.name = Symbol('s')" << "TypeError";
    QTest::newRow("repeat past int") << "e.setEffectRepeat(1e10)" << "RangeError";
    // This is 2 to the power of 32, plus 1, so cut down to 32 bits it would become 1. That is the
    // repeat the effect already has, and a silent cut would look like a call that changed nothing.
    QTest::newRow("repeat wrapping to 1") << "e.setEffectRepeat(4294967297)" << "RangeError";
    QTest::newRow("repeat not a number") << "e.setEffectRepeat(NaN)" << "RangeError";
    QTest::newRow("duration infinite") << "e.setDuration(Infinity)" << "RangeError";
    QTest::newRow("fade with a fraction") << "e.setFadeIn(10.5)" << "RangeError";
    QTest::newRow("row with a fraction") << "e.setRow(0.5)" << "RangeError";
    QTest::newRow("curve type with a fraction") << "f.setCurveType(1.5)" << "RangeError";
    QTest::newRow("fixture width with a fraction") << "f.setWidth(40.5)" << "RangeError";
    QTest::newRow("group width with a fraction") << "g.setWidth(50.5)" << "RangeError";
    QTest::newRow("fixture model with a fraction") << "LP3.createFixture(0.5, 10, 20)" << "RangeError";
}

// The call is wrapped in a try block that yields the word taken when nothing is thrown and the
// error's name otherwise, so one comparison covers both a missing and a wrong error.
void TestScriptWindow::valuesAreCheckedBeforeTheyArrive()
{
    QFETCH(QString, call);
    QFETCH(QString, error);
    startWindow(true);
    run("var f = LP3.createFixture(0, 100, 100); var g = LP3.createGroup(0, 100, 100);"
        "var e = LP3.addEffectToGroup(g.uid(), 0);");
    Project::Instance()->resetChangeCount();
    const int steps = UndoManager::Instance()->undoCount();
    const QString before = projectText();

    // Caught by the script, which goes on; nothing reached the project.
    QCOMPARE(run(QStringLiteral("try { %1; 'taken' } catch (x) { x.name }").arg(call)).toString(), error);
    QCOMPARE(projectText(), before);
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);
    QVERIFY(!Project::Instance()->modified());
    // The engine still answers after the exception, and the repeat and the group's name have their
    // first values.
    QCOMPARE(run("e.effectRepeat() + ' ' + g.name").toString(), QStringLiteral("1 Group1"));
}

// The width is set on the fixture itself, past the checks made on scripts. The script then changes
// the height alone, and the answer must show 40.5 unrounded. Should the call be refused, the
// error's message is returned instead and shows up in the comparison.
void TestScriptWindow::aSizeTheFixtureHasStaysAsItIs()
{
    startWindow(true);
    run("var f = LP3.createFixture(0, 100, 100)");
    // Resized on the map to a fraction of a unit.
    (*m_window->mapWidget()->fixtureLayer()->fixtures().cbegin())->setWidth(40.5);
    // Only the size a script gives must be whole.
    QCOMPARE(run("try { f.setHeight(30); f.width() + ' ' + f.height() } catch (x) { x.message }").toString(),
             QStringLiteral("40.5 30"));
}

// 32767 characters is the longest name taken, so 32768 is the first one refused. Calling setName()
// and writing the group's name property have the same bound, and both are tried on each side of
// it.
void TestScriptWindow::namesAreBoundedAsTheTableBoundsThem_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("taken");
    QTest::newRow("fixture, one past") << "f.setName('n'.repeat(32768))" << false;
    QTest::newRow("group, one past") << "g.setName('n'.repeat(32768))" << false;
    QTest::newRow("group's name written, one past") << "g.name = 'n'.repeat(32768)" << false;
    QTest::newRow("group, twenty million") << "g.setName('n'.repeat(2e7))" << false;
    QTest::newRow("fixture, at the bound") << "f.setName('n'.repeat(32767))" << true;
    QTest::newRow("group's name written, at the bound") << "g.name = 'n'.repeat(32767)" << true;
}

void TestScriptWindow::namesAreBoundedAsTheTableBoundsThem()
{
    QFETCH(QString, call);
    QFETCH(bool, taken);
    startWindow(true);
    run("var f = LP3.createFixture(0, 100, 100); var g = LP3.createGroup(0, 300, 300);");
    Project::Instance()->resetChangeCount();
    const int steps = UndoManager::Instance()->undoCount();
    const QString before = projectText();

    const ScriptEvaluation result = ScriptInterpreter::evaluate(m_window->scriptEngine(), call);
    if (taken) {
        QVERIFY2(!result.uncaughtException, qPrintable(result.value.toString()));
        QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
        // The call's first letter tells which object was named. The length is read back because a
        // name cut short would also have been taken without an error.
        const QString name = call.startsWith(QLatin1Char('f')) ? QStringLiteral("f.name()") : QStringLiteral("g.name");
        QCOMPARE(run(name + QStringLiteral(".length")).toInt(), 32767);
        return;
    }
    // The longest name the property table's editor takes, named in the refusal.
    QVERIFY(result.uncaughtException);
    const QString error = result.value.toString();
    // Only the start of the error is shown on failure, which keeps a very long text out of the
    // test log.
    QVERIFY2(error.startsWith(QStringLiteral("RangeError: ")) && error.contains(QStringLiteral("at most 32767")),
             qPrintable(error.left(200)));
    QCOMPARE(projectText(), before);
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);
    QVERIFY(!Project::Instance()->modified());
}

// Shows that closing the dialog ends the command typed in it. The command emits stopShowPlayback
// before its endless loop, and the function connected here then closes the dialog while the script
// is still running.
void TestScriptWindow::closingTheConsoleStopsItsScript()
{
    // A stop is taken up however long it takes a loaded machine: nothing is let go meanwhile.
    FakeTimers timers;
    timers.install();
    startWindow(true);
    chooseScriptWindow();
    QDialog* dialog = m_window->scriptWindow();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Escape in the output pane closes the console's dialog while the
    // command runs: the command ends with it.
    bool pressed = false;
    connect(
        m_window.get(), &Quillon::stopShowPlayback, this,
        [&] {
            // The key goes to the output pane on purpose. Escape in the console itself stops the
            // script without closing the dialog, a case that endlessHandlerEnds() tries
            // separately.
            QTest::keyClick(console()->ui().outputEdit, Qt::Key_Escape);
            pressed = true;
        },
        Qt::SingleShotConnection);
    // Watches the engine while the endless loop runs. It must not have fired afterwards: the loop
    // has to be ended by the stop, not by the watchdog.
    ScriptWatchdog watchdog(m_window->scriptEngine());
    typeLine(QStringLiteral("LP3.stopShowPlayback(); while (true) {}"));
    QVERIFY(!watchdog.fired());
    QVERIFY(pressed);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!m_window->scriptInterpreter()->isEvaluating());

    // Opened again, it tells what happened and takes the next command.
    chooseScriptWindow();
    QCOMPARE(consoleLines().mid(1), QStringList({"Stopped: The script was stopped.", "2> "}));
    typeLine(QStringLiteral("6 * 7"));
    QCOMPARE(consoleLines().mid(3), QStringList({"42", "3> "}));
}

// Covers a script stuck inside a built-in function, where no stop can take hold. Closing must
// neither wait for it nor pull the engine away from under it. StubbornBuiltin signals when the
// script's hold() has been entered, and the window is closed from there.
void TestScriptWindow::closingTheWindowLeavesABuiltInBehind()
{
    StubbornBuiltin builtin;
    startWindow(true);
    // As the program runs: its event loop ends when the last window closes.
    const QMetaObject::Connection quits =
        connect(qApp, &QGuiApplication::lastWindowClosed, qApp, &QCoreApplication::quit);
    bool closed = false;
    connect(
        &builtin, &StubbornBuiltin::entered, this,
        [&] {
            // The answer is set before close(), which asks its question within the call. The
            // question comes because the command made a fixture first, which left the project with
            // unsaved changes.
            m_prompts->answerButton(QMessageBox::Discard);
            m_window->close();
            closed = true;
        },
        Qt::SingleShotConnection);
    // Queued now and run once exec() has started, so that the whole command happens inside the
    // program's event loop.
    QTimer::singleShot(0, this, [&] {
        chooseScriptWindow();
        typeLine(QStringLiteral("LP3.createFixture(0, 100, 100); hold()"));
    });
    // The built-in never comes back; the window closes all the same, and the
    // program's event loop ends.
    QCOMPARE(QCoreApplication::exec(), 0);
    // The connection belongs to the application, not to this test. Left in place, it would make
    // later tests quit their event loops whenever their last window closes.
    disconnect(quits);
    QVERIFY(closed);
    QVERIFY(!m_window->isVisible());
    QVERIFY(builtin.isHolding());
    // The window goes, and its interpreter, without waiting for the built-in:
    // only its thread is left, which is what the program's end looks for.
    m_window->doNewProject();
    // Leaves the pointer null, so cleanup() passes over the window that this test has already
    // emptied and destroyed.
    m_window.reset();
    QVERIFY(builtin.isHolding());
    // A wait of 0 only asks: the answer is false while the script's thread is still inside the
    // built-in. After release() the thread can finish, and the second wait allows it up to a
    // minute.
    QVERIFY(!ScriptInterpreter::waitForScriptThreads(0));
    builtin.release();
    QVERIFY(ScriptInterpreter::waitForScriptThreads(60000));
}

// Covers a stop that arrives while an argument is being read, before the function it is meant for
// has been reached.
void TestScriptWindow::stopWhileAListGoesToAFixture()
{
    // A stop is taken up however long it takes a loaded machine: nothing is let go meanwhile.
    FakeTimers timers;
    timers.install();
    startWindow(true);
    chooseScriptWindow();
    const int steps = UndoManager::Instance()->undoCount();
    connect(
        m_window.get(), &Quillon::stopShowPlayback, this,
        [&] { QTest::mouseClick(console()->ui().stopButton, Qt::LeftButton); }, Qt::SingleShotConnection);
    // Stopped while the list is read, a hundred places in.
    ScriptWatchdog watchdog(m_window->scriptEngine());
    // The getter at place 100 runs only when setX() has its list read. It emits the signal whose
    // handler presses Stop, with 99,899 places still to go, so the reading itself has to notice
    // the stop.
    typeLine(QStringLiteral("var f = LP3.createFixture(0, 100, 100); var list = new Array(100000).fill(f);"
                            " Object.defineProperty(list, 100, { get: function () { LP3.stopShowPlayback(); return f; } });"
                            " f.setX(list)"));
    QVERIFY(!watchdog.fired());
    QCOMPARE(consoleLines().mid(1), QStringList({"Stopped: The script was stopped.", "2> "}));
    typeLine(QStringLiteral("f.x()"));
    // The fixture is still at the x of 100 it was made with, so the stopped call never moved it.
    QCOMPARE(consoleLines().mid(3), QStringList({"100", "3> "}));
    // Only the fixture was made.
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
}

// Moving the fixture to 77 queues its handler, and the command is then stopped in its own endless
// loop. The handler must be dropped with it. If it ran, it would emit the signal a second time and
// then loop for ever itself.
void TestScriptWindow::stopEndsTheHandlersItsCommandQueued()
{
    startWindow(true);
    chooseScriptWindow();
    // Nothing is let go on the way, however slow the machine: the one stop alone ends it all.
    FakeTimers timers;
    timers.install();
    // Stop once, as the command runs; a handler of the fixture's that runs
    // after it would call for another.
    int calls = 0;
    // Stays connected, unlike the hooks of the other stop tests, so that a second emission is
    // counted. The second branch stops such a handler, which lets the test fail on the count
    // instead of hanging.
    const QMetaObject::Connection stops = connect(m_window.get(), &Quillon::stopShowPlayback, this, [&] {
        if (++calls == 1)
            QTest::mouseClick(console()->ui().stopButton, Qt::LeftButton);
        else
            m_window->scriptInterpreter()->stop();
    });
    // The connected function uses the local counter, so it must be gone before this function
    // returns. The guard sees to that even when a failed check returns early.
    const auto unhook = qScopeGuard([stops] { disconnect(stops); });
    ScriptWatchdog watchdog(m_window->scriptEngine());
    typeLine(QStringLiteral("var f = LP3.createFixture(0, 400, 300);"
                            " f.locationChanged.connect(function () { LP3.stopShowPlayback(); while (true) {} });"
                            " f.setX(77); LP3.stopShowPlayback(); while (true) {}"));
    // Gives a handler that is still queued the chance to run before the count is checked.
    QCoreApplication::processEvents();
    QVERIFY(!watchdog.fired());
    QCOMPARE(calls, 1);
    QVERIFY(!m_window->scriptInterpreter()->isEvaluating());
    QCOMPARE(consoleLines().mid(1), QStringList({"Stopped: The script was stopped.", "2> "}));
    typeLine(QStringLiteral("f.x()"));
    // The move to 77 came before the stop and stays: stopping a command does not take back what it
    // has already done.
    QCOMPARE(consoleLines().mid(3), QStringList({"77", "3> "}));
}

// The word selects the action taken while the handler runs. The test compares the first three, and
// window is what remains for its last branch.
void TestScriptWindow::endlessHandlerEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Stop button") << "stop";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("console closed") << "console";
    QTest::newRow("window closed") << "window";
}

// Here the endless function is started by an undo and not by a command, so no typed line is
// waiting for it. The handler is connected after setX(150), which keeps it from running during the
// set-up, and the undo then moves the fixture back to 100 and sets it off.
void TestScriptWindow::endlessHandlerEnds()
{
    // A stop is taken up however long it takes a loaded machine: nothing is let go meanwhile.
    FakeTimers timers;
    timers.install();
    QFETCH(QString, how);
    startWindow(true);
    chooseScriptWindow();
    typeLine(QStringLiteral("var f = LP3.createFixture(0, 100, 100); f.setX(150);"
                            " f.locationChanged.connect(function () { LP3.stopShowPlayback(); while (true) {} }); 1"));
    QCOMPARE(consoleLines().mid(1), QStringList({"1", "2> "}));
    bool acted = false;
    connect(
        m_window.get(), &Quillon::stopShowPlayback, this,
        [&] {
            // A script that runs as a signal handler must enable the Stop button just as a typed
            // command does. If this check fails, only the connected function returns, and acted
            // stays false.
            QVERIFY(console()->ui().stopButton->isEnabled());
            if (how == QLatin1String("stop")) {
                QTest::mouseClick(console()->ui().stopButton, Qt::LeftButton);
            } else if (how == QLatin1String("escape")) {
                QTest::keyClick(console()->console(), Qt::Key_Escape);
            } else if (how == QLatin1String("console")) {
                QTest::keyClick(console()->ui().outputEdit, Qt::Key_Escape);
            } else {
                m_prompts->answerButton(QMessageBox::Discard);
                m_window->close();
            }
            acted = true;
        },
        Qt::SingleShotConnection);

    // The fixture moves back, and its handler runs for ever unless stopped.
    ScriptWatchdog watchdog(m_window->scriptEngine());
    // The message is expected and kept out of the log. Qt Test also fails the test if it never
    // comes, so this checks that the stop was reported.
    QTest::ignoreMessage(QtDebugMsg, "Script: a signal handler was stopped.");
    UndoManager::Instance()->undo();
    // Both conditions are needed: the interpreter is also idle before the handler has started, so
    // being idle alone would end the wait too early.
    QVERIFY(watchdog.serveEventsUntil(
        [&] { return acted && !m_window->scriptInterpreter()->isEvaluating(); }));
    QVERIFY(!watchdog.fired());
    if (how == QLatin1String("window")) {
        QVERIFY(!m_window->isVisible());
        // The window goes, and the script engine with it.
        m_window->doNewProject();
        m_window.reset();
        QVERIFY(!watchdog.fired());
        return;
    }
    // In this row the action closed the dialog, so it has to be opened again before anything can
    // be typed into it.
    if (how == QLatin1String("console"))
        chooseScriptWindow();
    // The message takes the place of the waiting prompt, which moves below it and keeps its number
    // 2, since a stopped handler is not a command. The x of 100 shows that the undo itself went
    // through.
    typeLine(QStringLiteral("f.x()"));
    QVERIFY(!watchdog.fired());
    // The console tells what was stopped.
    QCOMPARE(consoleLines().mid(2), QStringList({"Stopped: a function connected to a signal was stopped.",
                                                 "2> f.x()", "100", "3> "}));
}

// The dialog is made when first chosen and then kept: closing only hides it, and choosing the
// entry again shows the same object with its history. It is not modal, so the main window can be
// used beside it.
void TestScriptWindow::scriptWindowIsOneFixedDialog()
{
    startWindow(true);
    QVERIFY(!m_window->scriptWindow());
    chooseScriptWindow();
    QDialog* dialog = m_window->scriptWindow();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->size(), QSize(524, 666));
    QCOMPARE(dialog->sizePolicy(), QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    auto* console = dialog->findChild<ScriptInterpreterWidget*>();
    QVERIFY(console);
    QVERIFY(console->ui().setScriptsFolderButton->isVisibleTo(dialog));
    // The name comes from the script that initTestCase() wrote, so the list was filled from the
    // Scripts folder without the user choosing one.
    QCOMPARE(console->ui().scriptComboBox->currentText(), QStringLiteral("a.js"));
    QTest::keyClicks(console->console(), QStringLiteral("40 + 2"));
    QTest::keyClick(console->console(), Qt::Key_Return);

    dialog->close();
    chooseScriptWindow();
    // Compares with the pointer from before the closing. A dialog that deleted itself on closing
    // would break this and lose the typed history checked below.
    QCOMPARE(m_window->scriptWindow(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(console->console()->history(), QStringList{"40 + 2"});
}

// The moc file has to be included after the class, because a class with Q_OBJECT that is defined
// in a source file gets its meta-object code from there. Without it the test would not link.
LP_TEST_MAIN(TestScriptWindow)
#include "tst_scriptwindow.moc"
