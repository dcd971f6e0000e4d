/*
 * Runs script text through an engine wrapper and compares the result's text, or the state of a C++
 * object, with what is expected. A test that needs an engine makes its own interpreter, calls
 * initialize() and hands over its objects by name, so no script state passes from one test to the
 * next. The tests of replaced built-ins rely on a process-wide set-up hook that saves the engine's
 * originals first; both are then run on equal input and compared. Tests with endless or very long
 * scripts add a watchdog and check that it did not fire. Functions ending in _data supply the rows
 * for the test they are named after, and the checks of patterns, literals and unfinished commands
 * need no interpreter.
 */
#include "script/scriptbuiltins.h"
#include "script/scriptinterpreter.h"
#include "script/scriptpatterns.h"
#include "script/scriptsyntaxcheck.h"

#include "support/faketimers.h"
#include "support/scriptwatchdog.h"
#include "support/stubbornbuiltin.h"
#include "support/testmain.h"

#include <QFile>
#include <QJSEngine>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>

namespace {

// Something a program might show to scripts.
class Lamp : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel)
public:
    explicit Lamp(QObject* parent = nullptr) : QObject(parent) {}
    int level() const { return m_level; }
    // Stores whatever arrives, without a range check of its own. A level still at its starting
    // value therefore shows that a refused write was turned away before it reached the lamp.
    void setLevel(int level) { m_level = level; }
    // The default argument makes moc register two forms, so a script may pass one value or two:
    // twice(4) is 8 and twice(4, 1) is 9. A call without values matches neither form, which the
    // first test expects to be a TypeError.
    Q_INVOKABLE int twice(int value, int offset = 0) const { return 2 * value + offset; }
    // Called by a script, this returns normally in C++; the error shows up in the script at the
    // place of the call. The result of throwScriptError() is dropped here because a script is
    // running whenever a script calls this.
    Q_INVOKABLE void refuse() { ScriptInterpreter::throwScriptError(QJSValue::RangeError, "too bright"); }
    // What arrives of each kind of number, and of a list.
    Q_INVOKABLE int whole(int value) const { return value; }
    // The value goes back as a script number, which is a double, so large results lose digits when
    // written as text: -2^63 comes back as -9223372036854776000.
    Q_INVOKABLE qint64 wide(qint64 value) const { return value; }
    Q_INVOKABLE uint natural(uint value) const { return value; }
    Q_INVOKABLE double real(double value) const { return value; }
    Q_INVOKABLE int count(const QVariantList& items) const
    {
        // Notes that the call arrived, even though the method is const. A test that stops the
        // script while the list is still being converted compares this with 0 to prove the call
        // was not made.
        ++m_counted;
        return int(items.size());
    }
    // Pings, then hands back its crowd of children.
    Q_INVOKABLE QObjectList crowd()
    {
        // The signal comes first, so that a directly connected stop() has been requested before
        // the list of children is handed back for conversion. The other way round there would be
        // nothing left to stop.
        emit pinged();
        return children();
    }
    // Gives scripts a call whose one effect is a signal. Tests connect it to stop() to request the
    // stop from inside a running script or handler, at a known point.
    Q_INVOKABLE void ping() { emit pinged(); }

public slots:
    // A plain public slot without Q_INVOKABLE, so that the tests cover both ways a method becomes
    // callable from scripts; m_on is the evidence that the call arrived.
    void switchOn() { m_on = true; }

private slots:
    // moc records private slots as well, so this one has to be sorted out by its access. The test
    // expects typeof lamp.secret to be undefined.
    void secret() {}

signals:
    // Scripts use a signal in two ways: lamp.blinked() raises it and lamp.blinked.connect(f)
    // listens to it. The tests do both.
    void blinked();
    void pinged();

public:
    bool m_on = false;
    mutable int m_counted = 0;

private:
    // The start value matters: tests compare with 3 after refused or stopped writes, so a change
    // here has to be carried into them.
    int m_level = 3;
};

// A lamp with more: scripts see only what this class adds.
class DimmerLamp : public Lamp
{
    Q_OBJECT
public:
    using Lamp::Lamp;
    // The single member in this class's own meta-object. C++ code can call twice() or switchOn()
    // on a DimmerLamp, but through the name dimmer a script has to find dim() and none of those.
    Q_INVOKABLE int dim() const { return 1; }
};

// Runs a program and gives its last value as text. The flags of the evaluation are dropped, so an
// uncaught error comes back as its message, such as "TypeError: nope", and fails a comparison with
// the expected text. The engine is asked for on each call, which matters after reset(), when the
// interpreter has a new one.
QString eval(ScriptInterpreter& interpreter, const char* program)
{
    return ScriptInterpreter::evaluate(interpreter.engine(), QString::fromUtf8(program)).value.toString();
}

} // namespace

// The engine wrapper: what scripts see of the program's objects, resets,
// start-up scripts, errors and the test for complete commands.
class TestScriptInterpreter : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs private slots as tests in the order declared here. A slot whose name ends in
    // _data is not a test: it is called first to fill the table, and the slot of the same name
    // without the ending then runs once per row.
    void objectsShowOnlyTheirOwnMembers();
    void programRunsWhileAScriptDoes();
    void resetKeepsObjectsOnly();
    void startupScriptsRunFirst();
    void scriptFileErrorsGoToTheDebugOutput();
    void uncaughtExceptionsCarryLineAndFrames();
    void programErrorsReachTheRunningScript();
    void valuesAreCheckedBeforeConversion_data();
    void valuesAreCheckedBeforeConversion();
    void handlersAreScriptCodeThatStops();
    void stopEndsAChainOfHandlers();
    void stopDuringAListConversion_data();
    void stopDuringAListConversion();
    void everyCallIsBracketedOnce();
    void goesWithoutWaitingForABuiltIn();
    void standInsGiveWhatTheEnginesOwnGive_data();
    void standInsGiveWhatTheEnginesOwnGive();
    void standInsLookLikeTheEnginesOwn();
    void standInsTakeNewAsTheEnginesOwn_data();
    void standInsTakeNewAsTheEnginesOwn();
    void standInsMendTheEnginesOwnFaults();
    void standInsMendWrongResults_data();
    void standInsMendWrongResults();
    void patternsTheEngineCannotTake_data();
    void patternsTheEngineCannotTake();
    void literalsFoundInPrograms_data();
    void literalsFoundInPrograms();
    void scriptsFolderIsAnnounced();
    void completeCommands_data();
    void completeCommands();
    void checkingACommandRunsNoneOfIt();
};

// Checks both directions across the border: calls, property writes and signal connections made in
// script have to show up on the C++ objects, and members that come from a base class have to stay
// out of sight.
void TestScriptInterpreter::objectsShowOnlyTheirOwnMembers()
{
    ScriptInterpreter interpreter;
    interpreter.initialize();
    Lamp lamp;
    DimmerLamp dimmer;
    // Owned by the lamp as its child, so it needs no deletion of its own. Locals go in reverse
    // order: the lamps, and this child with them, are destroyed while the interpreter that knows
    // them still exists.
    auto* bulb = new Lamp(&lamp);
    // The object name is what scripts use to reach a child, here as lamp.bulb. Its level is set to
    // 9 so that it cannot be mistaken for the lamp's own, which is 3 at first and 7 later.
    bulb->setObjectName(QStringLiteral("bulb"));
    bulb->setLevel(9);
    interpreter.addObject(&lamp, QStringLiteral("lamp"));
    interpreter.addObject(&dimmer, QStringLiteral("dimmer"));

    QCOMPARE(eval(interpreter, "lamp.twice(4)"), QStringLiteral("8"));
    QCOMPARE(eval(interpreter, "lamp.twice(4, 1)"), QStringLiteral("9"));
    QCOMPARE(eval(interpreter, "lamp.level = 7; lamp.level"), QStringLiteral("7"));
    // Asks the C++ object as well. Reading the level back in script alone would also succeed if
    // the write had merely put a value on the script's side.
    QCOMPARE(lamp.level(), 7);
    eval(interpreter, "lamp.switchOn()");
    QVERIFY(lamp.m_on);
    QCOMPARE(eval(interpreter, "typeof lamp.blinked.connect"), QStringLiteral("function"));
    // Ending with 'ok' gives the program a known value, so the comparison does not depend on what
    // connect() returns.
    QCOMPARE(eval(interpreter, "var heard = 0; lamp.blinked.connect(function () { heard++; }); 'ok'"),
             QStringLiteral("ok"));
    // Raised by the program while no script runs. By the time the next evaluation reads heard, the
    // handler must have run, so that evaluation gives 1 and not 0.
    emit lamp.blinked();
    QCOMPARE(eval(interpreter, "heard"), QStringLiteral("1"));
    // Named children are reachable by name, as scripts see them too.
    QCOMPARE(eval(interpreter, "lamp.bulb.level"), QStringLiteral("9"));
    // typeof turns a missing member into the text "undefined" rather than an error, and the member
    // list below relies on this as well.
    QCOMPARE(eval(interpreter, "typeof lamp.nothing"), QStringLiteral("undefined"));

    // Three origins are covered: secret is private, objectName, deleteLater and destroyed come
    // from QObject, and the dimmer names come from Lamp. A member that became visible would answer
    // "function", "string", "number" or the like.
    const char* hidden[] = {"lamp.secret", "lamp.objectName", "lamp.deleteLater", "lamp.destroyed",
                            "dimmer.twice", "dimmer.switchOn", "dimmer.level"};
    for (const char* member : hidden)
        QCOMPARE(eval(interpreter, (QByteArray("typeof ") + member).constData()), QStringLiteral("undefined"));
    QCOMPARE(eval(interpreter, "dimmer.dim()"), QStringLiteral("1"));
    // Members are called with what they take, and nothing else.
    QVERIFY(eval(interpreter, "try { lamp.twice(); 'called' } catch (e) { e.name }") == QLatin1String("TypeError"));
    // Text that reads as a number is converted on the way in, so '3' arrives as 3 and 2 * 3 + 0
    // gives 6.
    QCOMPARE(eval(interpreter, "lamp.twice('3')"), QStringLiteral("6"));
}

void TestScriptInterpreter::programRunsWhileAScriptDoes()
{
    // A stop is taken up however long it takes a loaded machine: nothing is let go meanwhile.
    FakeTimers timers;
    // Installed before the interpreter is made, so the interpreter lives under the fake timers
    // from its first moment. Declared first, they also outlast it, because locals are destroyed in
    // reverse order.
    timers.install();
    ScriptInterpreter interpreter;
    interpreter.initialize();
    Lamp lamp;
    interpreter.addObject(&lamp, QStringLiteral("lamp"));
    // The script runs on a thread of its own; the program's objects answer
    // on theirs, one call at a time.
    QThread* scriptThread = nullptr;
    // Starts out null and is filled when the slot runs, so the comparison below fails both when
    // the slot ran in another thread and when it did not run at all.
    connect(&lamp, &Lamp::blinked, this, [&] { scriptThread = QThread::currentThread(); });
    QCOMPARE(eval(interpreter, "lamp.blinked(); lamp.level"), QStringLiteral("3"));
    QCOMPARE(scriptThread, QThread::currentThread());

    // An endless script ends when the program stops it, while it runs.
    ScriptWatchdog watchdog(interpreter.engine());
    // The flag is needed because a failing QVERIFY inside the lambda returns from the lambda and
    // not from the test. Checked after the evaluation, it shows that the slot got as far as
    // calling stop().
    bool stopped = false;
    // Added to the connection made above, not in place of it: both lambdas run on each blinked().
    // This one requests the stop while the script is still inside its call to the lamp, before it
    // enters the endless loop.
    connect(&lamp, &Lamp::blinked, this, [&] {
        QVERIFY(interpreter.isEvaluating());
        interpreter.stop();
        stopped = true;
    });
    const ScriptEvaluation result =
        ScriptInterpreter::evaluate(interpreter.engine(), QStringLiteral("lamp.blinked(); while (true) {}"));
    // Asked before the other results, since a script that had to be ended by the watchdog would
    // prove nothing about stop().
    QVERIFY(!watchdog.fired());
    QVERIFY(stopped);
    QVERIFY(result.interrupted);
    QVERIFY(!interpreter.isEvaluating());
    // And the engine takes the next script.
    QCOMPARE(eval(interpreter, "6 * 7"), QStringLiteral("42"));
    // A stop with nothing to stop must leave no request behind. Were it remembered, the harmless
    // evaluation on the next line would be cut short instead of giving its text.
    interpreter.stop();
    QCOMPARE(eval(interpreter, "'not stopped'"), QStringLiteral("not stopped"));
}

// A reset swaps the engine: script variables go with the old one, while the objects registered by
// name are put into the new one, except for those deleted in the meantime.
void TestScriptInterpreter::resetKeepsObjectsOnly()
{
    ScriptInterpreter interpreter;
    interpreter.initialize();
    auto lamp = std::make_unique<Lamp>();
    auto gone = std::make_unique<Lamp>();
    interpreter.addObject(lamp.get(), QStringLiteral("lamp"));
    interpreter.addObject(gone.get(), QStringLiteral("gone"));
    eval(interpreter, "var kept = 5");
    // Kept for comparing addresses and nothing else. After reset() this pointer must not be used
    // to reach an engine.
    QJSEngine* before = interpreter.engine();
    // Deleted between registration and reset, so the interpreter still has the name when it fills
    // the new engine and has to notice that the object behind it is gone.
    gone.reset();

    interpreter.reset();
    QVERIFY(interpreter.engine() != before);
    QCOMPARE(eval(interpreter, "typeof kept"), QStringLiteral("undefined"));
    QCOMPARE(eval(interpreter, "lamp.twice(2)"), QStringLiteral("4"));
    // An object deleted meanwhile is not shown again.
    QCOMPARE(eval(interpreter, "typeof gone"), QStringLiteral("undefined"));
}

void TestScriptInterpreter::startupScriptsRunFirst()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("start.js")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script counts its own runs in a global: the first run in an engine finds no runs and
    // makes 0 + 1 = 1, a second run in the same engine would make 2. sawLamp freezes what typeof
    // lamp gave at that moment, before later steps can change it.
    file.write("var runs = (typeof runs === 'undefined' ? 0 : runs) + 1; var sawLamp = typeof lamp;");
    // Closed before the interpreter exists, so that the whole text is on disk when initialize()
    // runs it.
    file.close();
    ScriptInterpreter interpreter;
    // Registered ahead of initialize(), which is the step that runs it here: no other call between
    // the two could have set runs to 1.
    interpreter.addStartupScript(file.fileName());
    interpreter.initialize();
    Lamp lamp;
    interpreter.addObject(&lamp, QStringLiteral("lamp"));
    QCOMPARE(eval(interpreter, "runs"), QStringLiteral("1"));
    // Start-up scripts run before the objects are put into a new engine.
    interpreter.reset();
    // The 1 shows a new engine in which the script ran once, not twice. The word undefined shows
    // the order within reset(): lamp was already registered by then, yet the script did not see
    // it.
    QCOMPARE(eval(interpreter, "runs + ' ' + sawLamp"), QStringLiteral("1 undefined"));
}

void TestScriptInterpreter::scriptFileErrorsGoToTheDebugOutput()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.js"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The error sits on the second line on purpose, so the reported line has to be worked out and
    // cannot be a default of 1.
    file.write("var a = 1;\nthrow new Error('broken');\n");
    file.close();
    ScriptInterpreter interpreter;
    interpreter.initialize();
    // The expected message must be announced before the call that prints it. Qt Test also fails
    // the test if an announced message does not come, so this checks the output as well as hiding
    // it. The same goes for the missing file below.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("bad\\.js Uncaught exception at line 2:Error: broken"));
    interpreter.evaluateScript(path);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Failed to evaluate script: .*missing\\.js"));
    interpreter.evaluateScript(dir.filePath(QStringLiteral("missing.js")));
}

void TestScriptInterpreter::uncaughtExceptionsCarryLineAndFrames()
{
    ScriptInterpreter interpreter;
    interpreter.initialize();
    ScriptEvaluation result = ScriptInterpreter::evaluate(
        interpreter.engine(), QStringLiteral("function f() {\n  throw new TypeError('nope');\n}\nf();"));
    QVERIFY(result.uncaughtException);
    QCOMPARE(result.lineNumber, 2);
    QCOMPARE(result.value.toString(), QStringLiteral("TypeError: nope"));
    QCOMPARE(result.backtrace, QStringList({"f@:2", "%entry@:4"}));

    result = ScriptInterpreter::evaluate(interpreter.engine(), QStringLiteral("1;\nthrow 'plain';"));
    QVERIFY(result.uncaughtException);
    QCOMPARE(result.lineNumber, 2);
    QCOMPARE(result.value.toString(), QStringLiteral("plain"));

    // An error made but not thrown is just a value.
    result = ScriptInterpreter::evaluate(interpreter.engine(), QStringLiteral("new Error('kept')"));
    // The value alone cannot tell the two cases apart, since it is an error object whether it was
    // thrown or simply the last value. That is what the separate uncaughtException flag is for.
    QVERIFY(!result.uncaughtException);
    QVERIFY(result.backtrace.isEmpty());
}

void TestScriptInterpreter::programErrorsReachTheRunningScript()
{
    // With no script running there is nobody to receive the error, and the result says so. The
    // same is checked further down after a script has ended, so that no state of an earlier run
    // counts as a listener.
    QVERIFY(!ScriptInterpreter::throwScriptError(QJSValue::RangeError, "nobody listens"));
    ScriptInterpreter interpreter;
    interpreter.initialize();
    Lamp lamp;
    interpreter.addObject(&lamp, QStringLiteral("lamp"));
    const ScriptEvaluation result =
        ScriptInterpreter::evaluate(interpreter.engine(), QStringLiteral("lamp.refuse(); 'went on'"));
    // The text 'went on' would be the program's value if the error did not end the script at the
    // call. Getting the RangeError instead shows that the statements after the call were not
    // reached.
    QVERIFY(result.uncaughtException);
    QCOMPARE(result.value.toString(), QStringLiteral("RangeError: too bright"));
    QCOMPARE(eval(interpreter, "try { lamp.refuse(); } catch (e) { e.name }"), QStringLiteral("RangeError"));
    QVERIFY(!ScriptInterpreter::throwScriptError(QJSValue::RangeError, "after the script"));

    // The error is the script's, at the script's line: the code that carries
    // calls to the program is none of the user's.
    const ScriptEvaluation deeper = ScriptInterpreter::evaluate(
        interpreter.engine(), QStringLiteral("function f() {\n  lamp.refuse();\n}\n\nf();"));
    // Lines of the program: f opens on 1, refuse() is on 2, the brace on 3, 4 is blank, f() is on
    // 5. The exact comparison of the frames leaves no room for an extra entry from the code
    // between script and program.
    QCOMPARE(deeper.lineNumber, 2);
    QCOMPARE(deeper.backtrace, QStringList({"f@:2", "%entry@:5"}));
    // Here the error arises in checking the argument, before whole() is entered. It has to carry
    // the user's line in the same way as an error raised by the program's own code.
    const ScriptEvaluation oneLine =
        ScriptInterpreter::evaluate(interpreter.engine(), QStringLiteral("lamp.whole('x')"));
    QVERIFY(oneLine.uncaughtException);
    QCOMPARE(oneLine.lineNumber, 1);
    QCOMPARE(oneLine.backtrace, QStringList({"%entry@:1"}));
}

void TestScriptInterpreter::valuesAreCheckedBeforeConversion_data()
{
    QTest::addColumn<QString>("program");
    // The error's name, or what the program received.
    QTest::addColumn<QString>("outcome");
    // Words the error message holds.
    QTest::addColumn<QString>("named");

    // Nothing but numbers, texts, true and false, lists and the program's objects.
    QTest::newRow("symbol") << "lamp.whole(Symbol('s'))" << "TypeError" << "whole: argument 1";
    // Arguments are counted from 1 in messages. The first value is acceptable here, so the message
    // has to name the second and not simply the first one looked at.
    QTest::newRow("symbol, second argument") << "lamp.twice(1, Symbol())" << "TypeError" << "argument 2";
    QTest::newRow("symbol in a list") << "lamp.count([1, [Symbol('s')]])" << "TypeError" << "count: argument 1";
    QTest::newRow("symbol written") << "lamp.level = Symbol('s')" << "TypeError" << "level";
    QTest::newRow("function") << "lamp.whole(function () {})" << "TypeError" << "a function";
    QTest::newRow("plain object") << "lamp.count({ length: 2 })" << "TypeError" << "an object";
    // Five entries of five different kinds, among them null and one of the program's objects,
    // arrive as five items. In the next row the inner lists are not flattened: [[1, [2]], 3] has
    // two items.
    QTest::newRow("list") << "lamp.count([1, 'two', true, null, lamp])" << "5" << "";
    QTest::newRow("lists within lists") << "lamp.count([[1, [2]], 3])" << "2" << "";
    // Neither the program's stack nor its memory goes on a list.
    QTest::newRow("list holding itself") << "(function () { var a = [1]; a.push(a); return lamp.count(a); })()"
                                         << "RangeError" << "count: argument 1 holds lists within lists";
    QTest::newRow("a million and one places")
        << "(function () { var a = []; a.length = 1000001; return lamp.count(a); })()" << "RangeError"
        << "more than 1000000";
    // The limit includes a million: 1000000 places pass and 1000001 are refused. Setting length
    // stores no values, so it is the places that are counted, empty ones too.
    QTest::newRow("a million places") << "(function () { var a = []; a.length = 1000000; return lamp.count(a); })()"
                                      << "1000000" << "";

    // Numbers are checked against what the parameter holds, never wrapped or cut.
    QTest::newRow("above int") << "lamp.whole(1e10)" << "RangeError" << "argument 1 (value) is 10000000000";
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would arrive as 1, a valid int, and the script
    // would get no sign of the mistake, so the test has to come before the conversion.
    QTest::newRow("wraps to 1") << "lamp.whole(4294967297)" << "RangeError" << "outside -2147483648 to 2147483647";
    QTest::newRow("below int") << "lamp.whole(-2147483649)" << "RangeError" << "whole: argument 1";
    QTest::newRow("highest int") << "lamp.whole(2147483647)" << "2147483647" << "";
    QTest::newRow("lowest int") << "lamp.whole(-2147483648)" << "-2147483648" << "";
    // A fraction is refused rather than rounded: 2.5 becomes neither 2 nor 3. The same holds for
    // the 64-bit parameter in the next row and for property writes such as level = 7.5.
    QTest::newRow("fraction") << "lamp.whole(2.5)" << "RangeError" << "2.5, not a whole number";
    QTest::newRow("fraction of a wide number") << "lamp.wide(0.5)" << "RangeError" << "not a whole number";
    QTest::newRow("NaN") << "lamp.whole(NaN)" << "RangeError" << "NaN, not a finite number";
    QTest::newRow("Infinity") << "lamp.real(Infinity)" << "RangeError" << "Infinity, not a finite number";
    QTest::newRow("-Infinity") << "lamp.wide(-Infinity)" << "RangeError" << "not a finite number";
    // Text is held to the same rules as numbers once converted. A text that gives no finite number
    // is refused, while '3' further down arrives as 3.
    QTest::newRow("text of infinity") << "lamp.real('inf')" << "RangeError" << "not a finite number";
    // 2^63 is 9223372036854775808, one above the largest qint64. A double holds 2^63 exactly but
    // not 2^63 - 1, which rounds up to it, so a check that compares doubles has to refuse the
    // value that equals the rounded limit.
    QTest::newRow("2^63") << "lamp.wide(Math.pow(2, 63))" << "RangeError" << "9223372036854775807";
    // The lowest qint64 is a power of two and fits a double exactly, so it is accepted. The
    // expected text ends in 6000 because a script writes just enough digits to identify the
    // double.
    QTest::newRow("-2^63") << "lamp.wide(-Math.pow(2, 63))" << "-9223372036854776000" << "";
    QTest::newRow("below unsigned") << "lamp.natural(-1)" << "RangeError" << "outside 0 to 4294967295";
    QTest::newRow("highest unsigned") << "lamp.natural(4294967295)" << "4294967295" << "";
    QTest::newRow("real") << "lamp.real(2.5)" << "2.5" << "";
    QTest::newRow("text of a number") << "lamp.whole('3')" << "3" << "";
    QTest::newRow("written above int") << "lamp.level = 1e10" << "RangeError" << "level";
    QTest::newRow("written fraction") << "lamp.level = 7.5" << "RangeError" << "level";
}

void TestScriptInterpreter::valuesAreCheckedBeforeConversion()
{
    QFETCH(QString, program);
    QFETCH(QString, outcome);
    QFETCH(QString, named);
    ScriptInterpreter interpreter;
    interpreter.initialize();
    Lamp lamp;
    interpreter.addObject(&lamp, QStringLiteral("lamp"));
    // Caught where the script can catch it: the program goes on.
    const QString result =
        eval(interpreter, qPrintable(QStringLiteral("try { String(%1) } catch (e) { e.name + ': ' + e.message }")
                                         .arg(program)));
    // A call that works gives the text of its result, a refused one gives the error's name, a
    // colon and its message. The outcome is therefore tested at the front and the words in
    // question anywhere behind it.
    QVERIFY2(result.startsWith(outcome), qPrintable(result));
    QVERIFY2(result.contains(named), qPrintable(result));
    // Nothing refused reached the lamp.
    QCOMPARE(lamp.level(), 3);
    // A refusal must leave the object usable: the next valid call still gives 2 * 4 = 8.
    QCOMPARE(eval(interpreter, "lamp.twice(4)"), QStringLiteral("8"));
}

void TestScriptInterpreter::handlersAreScriptCodeThatStops()
{
    // A stop is taken up however long it takes a loaded machine: nothing is let go meanwhile.
    FakeTimers timers;
    timers.install();
    ScriptInterpreter interpreter;
    interpreter.initialize();
    Lamp lamp;
    interpreter.addObject(&lamp, QStringLiteral("lamp"));
    // The handler counts itself, calls ping() and then loops for good. The ping is what lets the
    // program ask for the stop while the handler is certainly running. Since heard is a global, it
    // still tells afterwards how often a handler got started.
    QCOMPARE(eval(interpreter, "var heard = 0; lamp.blinked.connect(function () { heard++; lamp.ping(); while (true) {} }); 'ok'"),
             QStringLiteral("ok"));
    QStringList events;
    connect(&interpreter, &ScriptInterpreter::evaluationStarted, this, [&] { events << "start"; });
    connect(&interpreter, &ScriptInterpreter::evaluationFinished, this, [&] { events << "end"; });
    // The handler runs as script code of its own, which the program stops
    // like any other while it runs.
    bool stopped = false;
    connect(&lamp, &Lamp::pinged, this, [&] {
        QVERIFY(interpreter.isEvaluating());
        interpreter.stop();
        stopped = true;
    });
    // Made once for the whole test and asked again after each of the three parts below, so it also
    // tells which part needed it.
    ScriptWatchdog watchdog(interpreter.engine());
    QTest::ignoreMessage(QtDebugMsg, "Script: a signal handler was stopped.");
    emit lamp.blinked();
    // Emitting starts nothing that this thread would wait for, so events have to be served until
    // the handler has come and gone. Both conditions are needed: stopped turns true while the
    // handler is still running, and isEvaluating() can be false before it has begun.
    QVERIFY(watchdog.serveEventsUntil([&] { return stopped && !interpreter.isEvaluating(); }));
    QVERIFY(!watchdog.fired());
    QCOMPARE(events, QStringList({"start", "end"}));

    // Heard while a script runs, the handler runs before the script counts
    // as ended; stopping it leaves the script's own result alone.
    stopped = false;
    events.clear();
    QTest::ignoreMessage(QtDebugMsg, "Script: a signal handler was stopped.");
    // The value 1 shows the order: the script raises the signal and reads heard before the new
    // handler has added to it. The count is 2 only once the script is through, and the stopped
    // handler does not mark the script as interrupted.
    const ScriptEvaluation after =
        ScriptInterpreter::evaluate(interpreter.engine(), QStringLiteral("lamp.blinked(); heard"));
    QVERIFY(!watchdog.fired());
    QVERIFY(stopped);
    QVERIFY(!after.interrupted);
    QCOMPARE(after.value.toString(), QStringLiteral("1"));
    QCOMPARE(eval(interpreter, "heard"), QStringLiteral("2"));
    // Two pairs for three pieces of script code: one for the evaluation in which the handler also
    // ran, and one for the eval() that read heard just above. A handler with a bracket of its own
    // would make a third pair.
    QCOMPARE(events, QStringList({"start", "end", "start", "end"}));

    // Heard before a script starts, the handler runs first; stopping it
    // does not stop the script, which runs and gives its own result.
    stopped = false;
    emit lamp.blinked();
    // Announcing the message after the emit is in time, because the handler does not run inside
    // the emit. It runs once the evaluation below begins, ahead of that script.
    QTest::ignoreMessage(QtDebugMsg, "Script: a signal handler was stopped.");
    const ScriptEvaluation behind =
        ScriptInterpreter::evaluate(interpreter.engine(), QStringLiteral("heard + 10"));
    QVERIFY(!watchdog.fired());
    QVERIFY(stopped);
    QVERIFY(!behind.interrupted);
    // By now heard has grown by one in each part, from 1 to 2 to 3, so 3 + 10 gives 13. A value of
    // 12 would mean that the script ran ahead of the waiting handler.
    QCOMPARE(behind.value.toString(), QStringLiteral("13"));
}

void TestScriptInterpreter::stopEndsAChainOfHandlers()
{
    // A stop is taken up however long it takes a loaded machine: nothing is let go meanwhile.
    FakeTimers timers;
    timers.install();
    ScriptInterpreter interpreter;
    interpreter.initialize();
    Lamp lamp;
    interpreter.addObject(&lamp, QStringLiteral("lamp"));
    // Each handler raises the signal again: a chain far longer than it takes to stop it.
    eval(interpreter, "var heard = 0; lamp.blinked.connect(function () { if (++heard < 50) lamp.blinked(); lamp.ping(); })");
    int pings = 0;
    // Each handler pings once, so the third ping comes from the third handler, which has by then
    // raised the signal for a fourth. Testing for equality requests the stop once; a fourth ping
    // would not repeat it but would show up in the comparison with 3 below.
    connect(&lamp, &Lamp::pinged, this, [&] {
        if (++pings == 3)
            interpreter.stop();
    });
    ScriptWatchdog watchdog(interpreter.engine());
    QTest::ignoreMessage(QtDebugMsg, "Script: a signal handler was stopped.");
    emit lamp.blinked();
    QVERIFY(watchdog.serveEventsUntil([&] { return pings >= 3 && !interpreter.isEvaluating(); }));
    QVERIFY(!watchdog.fired());
    QCOMPARE(pings, 3);
    // Reading heard starts another evaluation, which would run any handler still waiting and give
    // 4. The 3 shows that the stop dropped the rest of the chain along with the handler it
    // interrupted.
    QCOMPARE(eval(interpreter, "heard"), QStringLiteral("3"));
}

void TestScriptInterpreter::stopDuringAListConversion_data()
{
    QTest::addColumn<QString>("program");
    // A list of a hundred thousand places, the one at "at" a getter that
    // makes the program stop the script when it is read.
    const QString list = QStringLiteral(
        "function stopping(at) { var a = new Array(100000).fill(lamp); Object.defineProperty(a, at, "
        "{ get: function () { lamp.ping(); return lamp; } }); return a; } ");
    // Stopped at the very first place, with 99999 still to read. The rows with 50000 and 99999
    // move the stop to the middle and to the end, where the last place is read and no further one
    // follows at which a stop could be noticed.
    QTest::newRow("first place") << list + "lamp.count(stopping(0))";
    QTest::newRow("a middle place") << list + "lamp.count(stopping(50000))";
    QTest::newRow("last place") << list + "lamp.count(stopping(99999))";
    // The getter is met two levels down, so the stop has to end the work on the inner list and on
    // both lists around it.
    QTest::newRow("a list within a list") << list + "lamp.count([1, [stopping(10)], 2])";
    // The first argument is already in order when the second makes the script stop. The call must
    // not go ahead with a part of its arguments.
    QTest::newRow("second argument") << list + "lamp.twice(1, stopping(10))";
    // Takes the way of a property write instead of a call. The level is compared afterwards to
    // show that the setter was not reached.
    QTest::newRow("written") << list + "lamp.level = stopping(10)";
    // Stopped while the program works: the long list it hands back is not made.
    QTest::newRow("handed back") << "lamp.crowd()";
}

void TestScriptInterpreter::stopDuringAListConversion()
{
    // A stop is taken up however long it takes a loaded machine: nothing is let go meanwhile.
    FakeTimers timers;
    timers.install();
    QFETCH(QString, program);
    ScriptInterpreter interpreter;
    interpreter.initialize();
    Lamp lamp;
    // Plain children owned by the lamp, which deletes them. They exist for crowd(), whose answer
    // has to be long enough for a stop to matter while it is being handed back.
    for (int i = 0; i < 100000; ++i)
        new QObject(&lamp);
    interpreter.addObject(&lamp, QStringLiteral("lamp"));
    // Sender and receiver live in the test's thread and ping() runs there too, so stop() is called
    // straight from the emit, before ping() or crowd() returns to the script.
    connect(&lamp, &Lamp::pinged, &interpreter, &ScriptInterpreter::stop);
    ScriptWatchdog watchdog(interpreter.engine());
    const ScriptEvaluation result = ScriptInterpreter::evaluate(interpreter.engine(), program);
    QVERIFY(!watchdog.fired());
    QVERIFY(result.interrupted);
    QCOMPARE(result.value.toString(), QStringLiteral("The script was stopped."));
    // Nothing of the stopped call reached the program, and the engine goes on.
    QCOMPARE(lamp.m_counted, 0);
    QCOMPARE(lamp.level(), 3);
    // An ordinary list of 1000 goes through at once, so neither the stop nor the half-converted
    // list has left anything behind in the engine.
    QCOMPARE(eval(interpreter, "var a = new Array(1000).fill(lamp); lamp.count(a)"), QStringLiteral("1000"));
}

void TestScriptInterpreter::everyCallIsBracketedOnce()
{
    ScriptInterpreter interpreter;
    interpreter.initialize();
    QStringList events;
    // The slot starts an evaluation from within the start signal. If that inner one announced
    // itself as well, the slot would call itself without end; the expected list of one start and
    // one end shows that it stays silent.
    connect(&interpreter, &ScriptInterpreter::evaluationStarted, this, [&] {
        events << "start";
        // Evaluations while one runs belong to it.
        ScriptInterpreter::evaluate(interpreter.engine(), QStringLiteral("1"));
    });
    connect(&interpreter, &ScriptInterpreter::evaluationFinished, this, [&] { events << "end"; });
    // The script ends in an uncaught exception, so the end signal has to come on this way out too
    // and not just after a normal result.
    ScriptInterpreter::evaluate(interpreter.engine(), QStringLiteral("throw 1"));
    QCOMPARE(events, QStringList({"start", "end"}));
}

void TestScriptInterpreter::goesWithoutWaitingForABuiltIn()
{
    StubbornBuiltin builtin;
    // A bare pointer, because the lambda below deletes the interpreter in the middle of the
    // evaluation. An owner in this scope would delete it a second time.
    auto* interpreter = new ScriptInterpreter;
    interpreter->initialize();
    // Turns null when the object is destroyed, so it can be asked after the deletion, when the
    // plain pointer may no longer be used.
    const QPointer<ScriptInterpreter> alive(interpreter);
    // Deleted while a built-in that looks at no stop runs, as by the window
    // that owns it: it neither waits for the built-in nor leaves the
    // evaluation waiting.
    connect(&builtin, &StubbornBuiltin::entered, this, [interpreter] { delete interpreter; }, Qt::SingleShotConnection);
    // evaluate() is static and is still on the stack when the interpreter goes, so it has to come
    // back with a result without touching the deleted object. The engine pointer is fetched before
    // the call begins, while the interpreter is alive.
    const ScriptEvaluation result = ScriptInterpreter::evaluate(interpreter->engine(), QStringLiteral("hold()"));
    QVERIFY(!alive);
    QVERIFY(result.letGo);
    QVERIFY(result.value.toString().startsWith(QStringLiteral("The script did not stop in time and was let go")));
    // The built-in is still inside its call, which proves that neither the deletion nor the
    // evaluation waited for it. Waiting with a limit of 0 then fails, since the script's thread is
    // still there.
    QVERIFY(builtin.isHolding());
    QVERIFY(!ScriptInterpreter::waitForScriptThreads(0));
    // Its thread ends by itself once the built-in does.
    builtin.release();
    // The wait comes after release(), since before it the thread could not end. It also keeps the
    // test from returning, and destroying builtin, while the thread may still be inside it.
    QVERIFY(ScriptInterpreter::waitForScriptThreads(60000));
}

namespace {

// Every built-in a stand-in replaces: where it is, and the key it is under.
struct Replaced
{
    // A script expression for the object that holds the built-in, empty for a global. It is pasted
    // into script strings in double quotes, so any quotes inside it must be single ones, as in
    // Object.getPrototypeOf(''[Symbol.iterator]()).
    QString holder;
    QString key;
    // Script code that finds it.
    QString path() const
    {
        if (holder.isEmpty())
            return key;
        // Symbols cannot follow a dot: fill gives Array.prototype.fill, while Symbol.match gives
        // RegExp.prototype[Symbol.match].
        return key.startsWith(QLatin1String("Symbol.")) ? QStringLiteral("%1[%2]").arg(holder, key)
                                                        : QStringLiteral("%1.%2").arg(holder, key);
    }
    // The key as script code.
    QString keyCode() const { return key.startsWith(QLatin1String("Symbol.")) ? key : QStringLiteral("'%1'").arg(key); }
};
const QList<Replaced> replacedBuiltins = {
    {"Array.prototype", "fill"},
    {"Array.prototype", "copyWithin"},
    {"Array.prototype", "slice"},
    {"Array.prototype", "join"},
    {"Array.prototype", "toString"},
    {"Array.prototype", "toLocaleString"},
    {"String.prototype", "repeat"},
    {"String.prototype", "padStart"},
    {"String.prototype", "padEnd"},
    {"String.prototype", "match"},
    {"String.prototype", "search"},
    {"String.prototype", "replace"},
    {"String.prototype", "split"},
    {"Object.getPrototypeOf([][Symbol.iterator]())", "next"},
    {"Object.getPrototypeOf(''[Symbol.iterator]())", "next"},
    {"Object.getPrototypeOf(new Map()[Symbol.iterator]())", "next"},
    {"Object.getPrototypeOf(new Set()[Symbol.iterator]())", "next"},
    {"Object.getPrototypeOf(Object.getPrototypeOf((function* () {})()))", "next"},
    {"", "Proxy"},
    {"Proxy", "revocable"},
    {"", "RegExp"},
    {"RegExp.prototype", "compile"},
    {"RegExp.prototype", "exec"},
    {"RegExp.prototype", "test"},
    {"RegExp.prototype", "toString"},
    {"RegExp.prototype", "Symbol.match"},
    {"RegExp.prototype", "Symbol.replace"},
    {"RegExp.prototype", "Symbol.search"},
    {"RegExp.prototype", "Symbol.split"},
    {"Error.prototype", "toString"},
    {"Date.prototype", "toJSON"},
    {"Function.prototype", "toString"},
    {"", "WeakMap"},
    {"WeakMap.prototype", "set"},
    {"WeakMap.prototype", "delete"},
    {"", "WeakSet"},
    {"WeakSet.prototype", "add"},
    {"WeakSet.prototype", "delete"},
};

// Keeps the engine's own built-ins, and their places' attributes, before
// the stand-ins take their place: enginesOwn[path], enginesOwnSlot[path].
void keepTheEnginesOwn()
{
    // The hook belongs to the class, not to one interpreter, so it has to be set before
    // initialize() and cleared when the test ends. It is given the engine itself and runs the
    // saving script there directly.
    ScriptInterpreter::setEngineSetUp([](QJSEngine* engine) {
        QString keep = QStringLiteral("var enginesOwn = {}, enginesOwnSlot = {};\n");
        for (const Replaced& replaced : replacedBuiltins) {
            // At the top level of a program, this is the global object, so globals such as Proxy
            // can be looked up as its properties in the same way as a method on a prototype.
            const QString holder = replaced.holder.isEmpty() ? QStringLiteral("this") : replaced.holder;
            // One line of script per built-in, for example enginesOwn["Array.prototype.fill"] =
            // Array.prototype.fill, followed by the same key in enginesOwnSlot with the property
            // descriptor. The path thus serves both as key and as expression.
            keep += QStringLiteral("enginesOwn[\"%1\"] = %1; enginesOwnSlot[\"%1\"] = Object.getOwnPropertyDescriptor(%2, %3);\n")
                        .arg(replaced.path(), holder, replaced.keyCode());
        }
        // Ends the whole program if the script fails. With a path missing from enginesOwn, the
        // later comparisons would have nothing to compare with and their messages would point
        // elsewhere.
        const QJSValue kept = engine->evaluate(keep);
        if (kept.isError())
            qFatal("%s", qPrintable(kept.toString()));
    });
}

} // namespace

void TestScriptInterpreter::standInsGiveWhatTheEnginesOwnGive_data()
{
    // What the method is called on, made afresh for each of the two runs.
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("arguments");

    // Large enough that the stand-ins hand it over in several slices.
    static_assert(3 * ScriptBuiltins::kSliceLength < 200000);
    const QString small = QStringLiteral("[1, 2, 3, 4, 5]");
    // Places 1 and 3 are absent, not undefined. The comparing script tells the two apart, writing
    // "_" for an absent place, so a method that fills holes by accident is noticed.
    const QString holes = QStringLiteral("[1, , 3, , 5]");
    // Filled by a plain loop, so that the list is made without any of the replaced methods. The
    // number in each place equals its index, which makes a value copied to the wrong place change
    // the checksum.
    const QString large = QStringLiteral("(function () { var a = []; for (var i = 0; i < 200000; ++i) a[i] = i; return a; })()");
    // Three values in 200000 places, far apart, so that whole stretches hold nothing. The places
    // between have to stay absent.
    const QString sparse = QStringLiteral("(function () { var a = new Array(200000); a[3] = 'a'; a[70000] = 'b'; a[199999] = 'c'; return a; })()");
    // Makes one place read-only, so a write to it fails part of the way through. Places before it
    // have been changed by then and later ones have not, and both versions must leave the same
    // half-done list behind.
    const QString lockedAt = QStringLiteral("(function () { var a = %1; Object.defineProperty(a, %2, { value: 0, writable: false }); return a; })()");

    // A length read again gives another; one that is an object converts itself.
    const QString statefulLength = QStringLiteral(
        "({ get length() { log.push('length'); return this.reads = (this.reads || 0) + 3; }, 0: 'a', 1: 'b', 3: 'd' })");
    // The log records each conversion of the length, so the comparison covers how often it is
    // converted and at what point among the other steps, not just the number 4.
    const QString convertedLength = QStringLiteral(
        "({ length: { valueOf: function () { log.push('valueOf'); return 4; } }, 1: 'b', 2: 'c' })");
    // Writing place 1 empties the list in mid-run. By the language's rules fill(9) then carries on
    // with places 2, 3 and 4, leaving a list of length 5 whose first two places are absent. The
    // accessor must be configurable, as setting length to 0 could not remove it otherwise.
    const QString shortenedBySetter = QStringLiteral(
        "(function () { var a = [1, 2, 3, 4, 5]; Object.defineProperty(a, 1, { set: function (v) { log.push('set'); a.length = 0; },"
        " configurable: true }); return a; })()");

    // The arguments are the text of a script list, handed to apply(). Like the receiver they are
    // pasted into a function of the comparing script, so a row may use its names: o is the
    // receiver, log collects what happened, and o.length = 2 shortens the very list being filled.
    struct Row
    {
        const char* name;
        QString receiver;
        const char* arguments;
    };
    // With no arguments at all the engine's own reads a value that is not
    // there (standInsMendTheEnginesOwnFaults()).
    const QList<Row> fills = {
        {"value only", small, "[9]"},
        {"start", small, "[9, 1]"},
        {"negative start", small, "[9, -2]"},
        {"start past the end", small, "[9, 7]"},
        {"start before the beginning", small, "[9, -10]"},
        {"start and end", small, "[9, 1, 3]"},
        {"negative end", small, "[9, 0, -1]"},
        {"start after end", small, "[9, 3, 1]"},
        {"end undefined", small, "[9, 1, undefined]"},
        {"null places", small, "[9, null, null]"},
        {"NaN places", small, "[9, NaN, NaN]"},
        {"fractions", small, "[9, 1.5, -1.5]"},
        {"texts", small, "[9, '1', '4']"},
        {"objects with valueOf", small, "[9, { valueOf: function () { return 1; } }, { valueOf: function () { return -1; } }]"},
        {"Infinity start", small, "[9, Infinity]"},
        {"Infinity end", small, "[9, 1, Infinity]"},
        {"-Infinity", small, "[9, -Infinity, -Infinity]"},
        {"2^63", small, "[9, Math.pow(2, 63), Math.pow(2, 63)]"},
        {"1e300 end", small, "[9, 2, 1e300]"},
        {"-1e300 start", small, "[9, -1e300]"},
        {"symbol", small, "[9, Symbol('s')]"},
        {"holes", holes, "[0, 1]"},
        {"array-like", "({ length: 3, 0: 'a', 5: 'f' })", "[9, -2]"},
        {"array-like, length a text", "({ length: '2' })", "[9]"},
        {"array-like, negative length", "({ length: -3 })", "[9]"},
        {"a text", "'abc'", "[9]"},
        {"a number", "5", "[9]"},
        {"null", "null", "[9]"},
        {"undefined", "undefined", "[9]"},
        {"frozen", "Object.freeze([1, 2, 3])", "[9]"},
        {"a place that cannot change", lockedAt.arg(small).arg(2), "[9]"},
        {"typed array", "new Int8Array(4)", "[300, 1, -1]"},
        {"large", large, "[9]"},
        {"large, negative start", large, "[9, -150000]"},
        {"large, both ends inside", large, "[9, 1000, -1000]"},
        {"large, start after end", large, "[9, 70000, 65536]"},
        {"large, Infinity end", large, "[9, 5, Infinity]"},
        {"large sparse", sparse, "['x', 100]"},
        {"large array-like", "({ length: 200000, 7: 'seven' })", "[7, 5]"},
        {"large, a place that cannot change in a later slice", lockedAt.arg(large).arg(150000), "[9]"},
        {"large frozen", QStringLiteral("Object.freeze(%1)").arg(large), "[9, 1]"},
        {"a proxy", "logging([1, 2, 3, 4, 5])", "[9, 1, -1]"},
        {"a proxy of an array-like", "logging({ length: 4, 0: 'a', 2: 'c' })", "[9, 1]"},
        {"a length getter", statefulLength, "[9]"},
        {"a length that converts itself", convertedLength, "[9, 1]"},
        {"a start that shortens the array", small, "[9, { valueOf: function () { log.push('start'); o.length = 2; return 1; } }]"},
        {"an infinite length", "({ length: Infinity })", "[9, { valueOf: function () { log.push('start'); return 0; } }]"},
        {"an infinite length from a getter", "({ get length() { log.push('length'); return Infinity; } })", "[9]"},
        {"a place's setter that shortens the array", shortenedBySetter, "[9]"},
    };
    // The method's name goes in front, because "start", "holes" and others recur in the tables
    // below and row names should tell the rows apart.
    for (const Row& row : fills)
        QTest::addRow("fill, %s", row.name) << row.receiver << "Array.prototype.fill" << row.arguments;

    // Target comes first, then start and end. The direction matters where the ranges overlap: [1,
    // 0] on [1, 2, 3, 4, 5] must give [1, 1, 2, 3, 4], which takes copying from the end, while [0,
    // 3] gives [4, 5, 3, 4, 5] going forward. The large rows put such overlaps across the border
    // of a slice.
    const QList<Row> copies = {
        {"ahead", small, "[0, 3]"},
        {"back", small, "[1, 0]"},
        {"with end", small, "[0, 1, 3]"},
        {"negative places", small, "[-2, -4, -1]"},
        {"start after end", small, "[0, 3, 1]"},
        {"overlapping back", small, "[2, 0]"},
        {"holes", holes, "[0, 1]"},
        {"holes back", holes, "[1, 0]"},
        {"array-like", "({ length: 5, 0: 'a', 2: 'c' })", "[1, 0]"},
        {"Infinity", small, "[1, 0, Infinity]"},
        {"-Infinity", small, "[-Infinity, 2]"},
        {"2^63", small, "[1, 0, Math.pow(2, 63)]"},
        {"NaN", small, "[NaN, 2, NaN]"},
        {"texts", small, "['1', '0', '3']"},
        {"objects with valueOf", small, "[{ valueOf: function () { return 2; } }, { valueOf: function () { return 0; } }]"},
        {"symbol", small, "[Symbol('s'), 0]"},
        {"null", "null", "[0, 1]"},
        {"a text", "'abc'", "[0, 1]"},
        {"frozen", "Object.freeze([1, 2, 3])", "[0, 1]"},
        {"a place that cannot change", lockedAt.arg(small).arg(1), "[0, 2]"},
        {"large ahead by one", large, "[0, 1]"},
        {"large back by one", large, "[1, 0]"},
        {"large back by more than a slice", large, "[70000, 0, 140000]"},
        {"large back, a few places apart", large, "[5, 0]"},
        {"large to the second half", large, "[100000, 0]"},
        {"large from the second half", large, "[0, 100000]"},
        {"large, negative places", large, "[-150000, -190000, -10]"},
        {"large sparse back", sparse, "[2, 0]"},
        {"large sparse ahead", sparse, "[0, 3]"},
        {"large, a place that cannot change in a later slice", lockedAt.arg(large).arg(150000), "[0, 1]"},
        {"large, a place that cannot change, back", lockedAt.arg(large).arg(100), "[1, 0]"},
        {"large array-like", "({ length: 200000, 0: 'a', 150000: 'b' })", "[1, 0]"},
        {"a proxy", "logging([1, 2, 3, 4, 5])", "[0, 3]"},
        {"a proxy, back", "logging([1, 2, 3, 4, 5])", "[1, 0]"},
        {"a proxy of holes", "logging([1, , 3, , 5])", "[0, 1]"},
        {"a length getter", statefulLength, "[0, 1]"},
        {"a length that converts itself", convertedLength, "[0, 1]"},
        {"a start that shortens the array", small, "[0, { valueOf: function () { log.push('start'); o.length = 2; return 1; } }]"},
        {"a place's setter that shortens the array", shortenedBySetter, "[1, 0]"},
    };
    for (const Row& row : copies)
        QTest::addRow("copyWithin, %s", row.name) << row.receiver << "Array.prototype.copyWithin" << row.arguments;

    // Holes at the end are what the engine's own gets wrong
    // (standInsMendWrongResults()); those inside are kept by both.
    const QList<Row> slices = {
        {"whole", small, "[]"},
        {"start", small, "[2]"},
        {"negative places", small, "[-3, -1]"},
        {"start after end", small, "[3, 1]"},
        {"Infinity", small, "[-Infinity, Infinity]"},
        {"2^63", small, "[Math.pow(2, 63)]"},
        {"NaN and undefined", small, "[NaN, undefined]"},
        {"texts", small, "['1', '3']"},
        {"objects with valueOf", small, "[{ valueOf: function () { return 1; } }, { valueOf: function () { return -1; } }]"},
        {"symbol", small, "[Symbol('s')]"},
        {"holes inside", holes, "[0, 3]"},
        {"array-like", "({ length: 3, 0: 'a', 2: 'c' })", "[0]"},
        {"a text", "'abc'", "[1]"},
        {"arguments", "(function () { return arguments; })(1, 2, 3)", "[1]"},
        {"null", "null", "[]"},
        {"large sparse", sparse, "[2]"},
        {"a proxy", "logging([1, 2, 3, 4, 5])", "[1, -1]"},
        {"a proxy of holes", "logging([1, , 3, , 5])", "[0]"},
        {"a length getter", statefulLength, "[0, 2]"},
        {"a length that converts itself", convertedLength, "[1, 3]"},
    };
    // In the row for holes, slice(0, 3) of [1, , 3, , 5] has to give 1, an absent place and 3, so
    // the part taken ends in a place that is there.
    for (const Row& row : slices)
        QTest::addRow("slice, %s", row.name) << row.receiver << "Array.prototype.slice" << row.arguments;

    // Texts the engine can hold; longer ones it gets wrong.
    const QList<Row> texts = {
        {"repeat", "'ab'", "[3]"},
        {"repeat, none", "'ab'", "[]"},
        {"repeat, zero", "'ab'", "[0]"},
        {"repeat, fraction", "'ab'", "[2.7]"},
        {"repeat, a text", "'ab'", "['2']"},
        {"repeat, negative", "'ab'", "[-1]"},
        {"repeat, Infinity", "'ab'", "[Infinity]"},
        {"repeat, empty Infinity", "''", "[Infinity]"},
        {"repeat, empty many", "''", "[Math.pow(2, 40)]"},
        {"repeat, NaN", "'ab'", "[NaN]"},
        {"repeat, symbol", "'ab'", "[Symbol('s')]"},
        {"repeat, on a number", "12", "[2]"},
        {"repeat, on an object", "({ toString: function () { return 'o'; }, valueOf: function () { return 1; } })", "[2]"},
        {"repeat, on null", "null", "[2]"},
        {"repeat, on a symbol", "Symbol('s')", "[2]"},
        {"repeat, a million", "'ab'", "[1e6]"},
    };
    // These names already begin with the method, so nothing is put in front. A count with a
    // fraction is cut, not rounded: 2.7 repeats 'ab' twice.
    for (const Row& row : texts)
        QTest::addRow("%s", row.name) << row.receiver << "String.prototype.repeat" << row.arguments;
    // A length of 7 with 'xyz' leaves five characters to add, so the filler is repeated and cut:
    // 'xyzxyab' at the start, 'abxyzxy' at the end. A symbol as filler is an error only if padding
    // is needed; with a length of 1 the text is returned before the filler is looked at.
    const QList<Row> pads = {
        {"spaces", "'ab'", "[5]"},
        {"filler", "'ab'", "[7, 'xyz']"},
        {"no length", "'ab'", "[]"},
        {"shorter", "'abcdef'", "[3, 'x']"},
        {"empty filler", "'ab'", "[5, '']"},
        {"undefined filler", "'ab'", "[5, undefined]"},
        {"object filler", "'ab'", "[5, { toString: function () { return '-'; } }]"},
        {"symbol filler", "'ab'", "[5, Symbol('s')]"},
        {"symbol filler, shorter", "'ab'", "[1, Symbol('s')]"},
        {"negative", "'ab'", "[-5, 'x']"},
        {"text length", "'ab'", "['4', 'x']"},
        {"symbol length", "'ab'", "[Symbol('s')]"},
        {"on a number", "7", "[3, '0']"},
        {"on null", "null", "[3]"},
        {"Infinity, empty filler", "'ab'", "[Infinity, '']"},
    };
    // Both methods take the same arguments, so they share the table, and each row is added once
    // for padStart and once for padEnd with the method in its name.
    for (const char* method : {"padStart", "padEnd"}) {
        for (const Row& row : pads)
            QTest::addRow("%s, %s", method, row.name) << row.receiver << QStringLiteral("String.prototype.%1").arg(QLatin1String(method)) << row.arguments;
    }

    // Lists turned into text, and what borrows their methods.
    const QString nested = QStringLiteral("[1, [2, [3, [4]]], null, undefined]");
    // In the nested list the separator applies to the outer level alone: inner lists are turned
    // into text by their own toString, with commas, and null and undefined leave their places
    // empty. Joined with '/', the list gives 1/2,3,4//.
    const QList<Row> joins = {
        {"small", small, "[]"},
        {"separator", small, "['-']"},
        {"undefined separator", small, "[undefined]"},
        {"separator that converts itself", small, "[{ toString: function () { log.push('separator'); return '+'; } }]"},
        {"symbol separator", small, "[Symbol('s')]"},
        {"nested", nested, "['/']"},
        {"a proxy", "logging([1, 2, [3]])", "[]"},
        {"array-like", "({ length: 3, 0: 'a', 2: 'c' })", "['-']"},
        {"a length getter", statefulLength, "[]"},
        {"a text", "'abc'", "['.']"},
        {"a symbol inside", "[1, Symbol('s')]", "[]"},
        {"null", "null", "[]"},
    };
    for (const Row& row : joins)
        QTest::addRow("join, %s", row.name) << row.receiver << "Array.prototype.join" << row.arguments;
    // toString asks the receiver for its join and calls whatever function it finds, so an object
    // with a join of its own answers 'j'. If join is no function, the general text of an object is
    // given instead.
    const QList<Row> toStrings = {
        {"small", small, "[]"},
        {"nested", nested, "[]"},
        {"its own join", "({ join: function () { log.push('join'); return 'j'; } })", "[]"},
        {"a join that is no function", "({ join: 5 })", "[]"},
        {"a proxy", "logging([1, [2]])", "[]"},
        {"a typed array", "new Int8Array([1, -2])", "[]"},
        {"a text", "'str'", "[]"},
        {"null", "null", "[]"},
    };
    for (const Row& row : toStrings)
        QTest::addRow("toString, %s", row.name) << row.receiver << "Array.prototype.toString" << row.arguments;
    // The wanted text depends on the locale of the machine for numbers and dates. Comparing with
    // the engine's own result on the same machine avoids writing any such text into the test.
    const QList<Row> localeStrings = {
        {"small", small, "[]"},
        {"nested", "[1234.5, [true, [new Date(0)]], null]", "[]"},
        {"a proxy", "logging([1, [2]])", "[]"},
        {"array-like", "({ length: 2, 1: 7 })", "[]"},
        {"null", "null", "[]"},
    };
    for (const Row& row : localeStrings)
        QTest::addRow("toLocaleString, %s", row.name) << row.receiver << "Array.prototype.toLocaleString" << row.arguments;
    // The method reads name and message from any object, not just from errors: { name: 'N',
    // message: 'M' } gives "N: M", and an object with neither gives "Error". A receiver that is no
    // object is refused.
    const QList<Row> errors = {
        {"an error", "new Error('m')", "[]"},
        {"a type error", "new TypeError('t')", "[]"},
        {"name and message", "({ name: 'N', message: 'M' })", "[]"},
        {"no name", "({ name: '', message: 'M' })", "[]"},
        {"no message", "({ name: 'N', message: '' })", "[]"},
        {"neither", "({})", "[]"},
        {"a proxy", "logging({ name: 'N', message: 'M' })", "[]"},
        {"a message that converts itself", "({ message: { toString: function () { log.push('message'); return 'x'; } } })", "[]"},
        {"a number", "5", "[]"},
    };
    for (const Row& row : errors)
        QTest::addRow("Error toString, %s", row.name) << row.receiver << "Error.prototype.toString" << row.arguments;
    // Here too any object will do: source 'x' and flags 'y' give /x/y. The proxy row checks that
    // the two are asked for in the same order.
    const QList<Row> regExpTexts = {
        {"a regular expression", "/a\\/b/gi", "[]"},
        {"source and flags", "({ source: 'x', flags: 'y' })", "[]"},
        {"a proxy", "logging({ source: 's', flags: 'f' })", "[]"},
        {"a number", "5", "[]"},
    };
    for (const Row& row : regExpTexts)
        QTest::addRow("RegExp toString, %s", row.name) << row.receiver << "RegExp.prototype.toString" << row.arguments;
    // The receiver is first turned into a number, and a number that is not finite gives null
    // without a call to toISOString. The row with 'never' would show that text if the check were
    // left out.
    const QList<Row> dates = {
        {"a date", "new Date(0)", "[]"},
        {"a key", "new Date(0)", "['when']"},
        {"no time", "new Date(NaN)", "[]"},
        {"its own toISOString", "({ toISOString: function () { log.push('iso'); return 'iso'; } })", "[]"},
        {"not finite", "({ valueOf: function () { return Infinity; }, toISOString: function () { return 'never'; } })", "[]"},
        {"null", "null", "[]"},
    };
    for (const Row& row : dates)
        QTest::addRow("Date toJSON, %s", row.name) << row.receiver << "Date.prototype.toJSON" << row.arguments;

    // Regular expressions made, and used.
    const QList<Row> made = {
        {"a pattern and flags", "undefined", "['a+', 'g']"},
        {"a regular expression", "undefined", "[/x/gi]"},
        {"a regular expression, other flags", "undefined", "[/x/g, 'i']"},
        {"nothing", "undefined", "[]"},
        {"undefined", "undefined", "[undefined]"},
        {"a number", "undefined", "[5]"},
        {"a slash", "undefined", "['a/b']"},
        {"an object", "undefined", "[{ toString: function () { log.push('toString'); return 'o'; } }]"},
        {"flags that convert themselves", "undefined", "['f', { toString: function () { log.push('flags'); return 'm'; } }]"},
        {"an object that matches like one",
         "undefined", "[(function () { var r = { source: 'q', flags: 'm' }; r[Symbol.match] = true; return r; })()]"},
        {"a proxy", "undefined", "[logging({ source: 'p' })]"},
        {"a pattern that is none", "undefined", "['(']"},
        {"flags that are none", "undefined", "['a', 'gg']"},
        {"a symbol", "undefined", "[Symbol('s')]"},
    };
    for (const Row& row : made)
        QTest::addRow("RegExp, %s", row.name) << row.receiver << "RegExp" << row.arguments;
    // compile changes the receiver itself, so the interesting part is the receiver afterwards. The
    // comparing script writes a regular expression as its text followed by lastIndex, which shows
    // the new pattern.
    const QList<Row> compiles = {
        {"a pattern", "/a/", "['b', 'g']"},
        {"a regular expression", "/a/", "[/c/i]"},
        {"nothing", "/a/", "[]"},
        {"a pattern that is none", "/a/", "['(']"},
        {"an object", "({})", "['b']"},
    };
    for (const Row& row : compiles)
        QTest::addRow("compile, %s", row.name) << row.receiver << "RegExp.prototype.compile" << row.arguments;
    // A record with a field for the method, because the rows below mix methods of two prototypes
    // and cannot share one name as the tables above do.
    struct Use
    {
        const char* name;
        const char* method;
        QString receiver;
        QString arguments;
    };
    // Logs when the pattern is converted to text, so converting it twice, or at a different
    // moment, makes a difference even if the match comes out the same.
    const QString converted = QStringLiteral("{ toString: function () { log.push('toString'); return 'a'; } }");
    // State left on the regular expression counts as well. The sticky row starts at lastIndex 1 in
    // 'bab', finds the a there and leaves lastIndex at 2. The replacing function logs where it was
    // called, which for the letter a in 'banana' is 1, 3 and 5.
    const QList<Use> uses = {
        {"exec", "RegExp.prototype.exec", "/a(b)?/g", "['xab']"},
        {"exec, sticky", "RegExp.prototype.exec", "(function () { var r = /a/y; r.lastIndex = 1; return r; })()", "['bab']"},
        {"exec, nothing", "RegExp.prototype.exec", "/u/", "[]"},
        {"exec, an object", "RegExp.prototype.exec", "({})", "['a']"},
        {"test", "RegExp.prototype.test", "/b/", "['abc']"},
        {"match symbol", "RegExp.prototype[Symbol.match]", "/a/g", "['banana']"},
        {"replace symbol", "RegExp.prototype[Symbol.replace]", "/a/g", "['banana', 'o']"},
        {"replace symbol, a function", "RegExp.prototype[Symbol.replace]", "/a/g", "['banana', function (m, at) { log.push(at); return '-'; }]"},
        {"search symbol", "RegExp.prototype[Symbol.search]", "/n/", "['banana']"},
        {"split symbol", "RegExp.prototype[Symbol.split]", "/,/", "['a,b,c', 2]"},
        {"match", "String.prototype.match", "'banana'", "[/a/g]"},
        {"match, a text", "String.prototype.match", "'banana'", "['n+']"},
        {"match, nothing", "String.prototype.match", "'banana'", "[]"},
        {"match, an object", "String.prototype.match", "'banana'", QStringLiteral("[%1]").arg(converted)},
        {"match, a number", "String.prototype.match", "'a5'", "[5]"},
        {"match, on null", "String.prototype.match", "null", "[/a/]"},
        {"search", "String.prototype.search", "'banana'", "[/n/]"},
        {"search, a text", "String.prototype.search", "'banana'", "['na']"},
        {"search, nothing", "String.prototype.search", "'banana'", "[]"},
        {"search, an object", "String.prototype.search", "'banana'", "[{ toString: function () { log.push('toString'); return 'n'; } }]"},
        {"replace", "String.prototype.replace", "'banana'", "[/a/g, 'o']"},
        {"replace, a text", "String.prototype.replace", "'banana'", "['a', 'o']"},
        {"replace, a function", "String.prototype.replace", "'banana'", "['an', function () { log.push('called'); return '-'; }]"},
        {"replace, nothing", "String.prototype.replace", "'banana'", "[]"},
        {"split", "String.prototype.split", "'a,b,c'", "[/,/]"},
        {"split, a text", "String.prototype.split", "'a,b,c'", "[',', 2]"},
        {"split, nothing", "String.prototype.split", "'a,b,c'", "[]"},
        {"split, on null", "String.prototype.split", "null", "[',']"},
    };
    for (const Use& use : uses)
        QTest::addRow("%s", use.name) << use.receiver << use.method << use.arguments;

    // Weak maps and sets: what they hold, and what they refuse.
    const QString holding = QStringLiteral(
        "(function () { var k = {}; keys.push(k); var m = new WeakMap([[k, 'v']]); return m; })()");
    // A weak map cannot be listed, so the key has to be reachable some other way. The receiver
    // text held in holding stores its key in keys, and the argument keys[keys.length - 1],
    // evaluated after the receiver in the same run, picks up that key. It also keeps the key from
    // being collected.
    QTest::addRow("weak map set") << "new WeakMap()" << "WeakMap.prototype.set" << "[{}, 1]";
    QTest::addRow("weak map set, a key that is no object") << "new WeakMap()" << "WeakMap.prototype.set" << "[1, 1]";
    QTest::addRow("weak map set, not a weak map") << "({})" << "WeakMap.prototype.set" << "[{}, 1]";
    QTest::addRow("weak map set, again") << holding << "WeakMap.prototype.set" << "[keys[keys.length - 1], 'w']";
    QTest::addRow("weak map delete") << holding << "WeakMap.prototype.delete" << "[keys[keys.length - 1]]";
    QTest::addRow("weak map delete, absent") << "new WeakMap()" << "WeakMap.prototype.delete" << "[{}]";
    QTest::addRow("weak map delete, not a weak map") << "new Map()" << "WeakMap.prototype.delete" << "[{}]";
    QTest::addRow("weak set add") << "new WeakSet()" << "WeakSet.prototype.add" << "[{}]";
    QTest::addRow("weak set add, no object") << "new WeakSet()" << "WeakSet.prototype.add" << "['a']";
    QTest::addRow("weak set delete") << "new WeakSet()" << "WeakSet.prototype.delete" << "[{}]";

    // Proxies made by calling, not by new; a stand-in telling itself.
    QTest::addRow("Proxy, called") << "undefined" << "Proxy" << "[{}, {}]";
    QTest::addRow("Proxy revocable") << "Proxy" << "Proxy.revocable" << "[{}, {}]";
    QTest::addRow("Proxy revocable, no handler") << "Proxy" << "Proxy.revocable" << "[{}, 5]";
    QTest::addRow("Proxy revocable, no target") << "Proxy" << "Proxy.revocable" << "[5, {}]";
    QTest::addRow("function toString") << "function abc(x) { return x; }" << "Function.prototype.toString" << "[]";
    QTest::addRow("function toString, a built-in") << "Math.max" << "Function.prototype.toString" << "[]";
    QTest::addRow("function toString, a stand-in") << "Array.prototype.fill" << "Function.prototype.toString" << "[]";
    QTest::addRow("function toString, bound") << "(function () {}).bind(null)" << "Function.prototype.toString" << "[]";
    QTest::addRow("function toString, a number") << "5" << "Function.prototype.toString" << "[]";

    // Each iterator's next on its own kind, on one that is done, and on another kind.
    const QString arrayNext = QStringLiteral("Object.getPrototypeOf([][Symbol.iterator]()).next");
    // The iterator's answer is an object with value and done, which the comparing script writes as
    // its keys and their values, here value=7,done=false.
    QTest::addRow("array next") << "[7, 8][Symbol.iterator]()" << arrayNext << "[]";
    QTest::addRow("array next, done") << "(function () { var i = [][Symbol.iterator](); i.next(); return i; })()" << arrayNext << "[]";
    QTest::addRow("array next, on a typed array") << "new Int8Array([5]).entries()" << arrayNext << "[]";
    QTest::addRow("array next, on arguments") << "(function () { return arguments[Symbol.iterator](); })(4)" << arrayNext << "[]";
    QTest::addRow("array next, on another kind") << "({})" << arrayNext << "[]";
    QTest::addRow("text next") << "('a' + String.fromCodePoint(0x1F600))[Symbol.iterator]()" << "Object.getPrototypeOf(''[Symbol.iterator]()).next" << "[]";
    QTest::addRow("text next, on another kind") << "[][Symbol.iterator]()" << "Object.getPrototypeOf(''[Symbol.iterator]()).next" << "[]";
    QTest::addRow("map next") << "new Map([[1, 2]]).entries()" << "Object.getPrototypeOf(new Map()[Symbol.iterator]()).next" << "[]";
    QTest::addRow("set next") << "new Set([3]).values()" << "Object.getPrototypeOf(new Set()[Symbol.iterator]()).next" << "[]";
    QTest::addRow("set next, on null") << "null" << "Object.getPrototypeOf(new Set()[Symbol.iterator]()).next" << "[]";
    const QString generatorNext = QStringLiteral("Object.getPrototypeOf(Object.getPrototypeOf((function* () {})())).next");
    // The value passed to next() becomes the result of the yield at which the generator waits. In
    // the row with 21 one next() has already been made, so got is 21 and the answer is 42.
    const QString generator = QStringLiteral("(function* () { var got = yield 1; yield got * 2; })()");
    QTest::addRow("generator next") << generator << generatorNext << "[]";
    QTest::addRow("generator next, a value") << QStringLiteral("(function () { var g = %1; g.next(); return g; })()").arg(generator) << generatorNext << "[21]";
    QTest::addRow("generator next, throwing") << "(function* () { throw new Error('inside'); })()" << generatorNext << "[]";
    QTest::addRow("generator next, running") << "(function () { var g = (function* () { g.next(); })(); return g; })()" << generatorNext << "[]";
}

void TestScriptInterpreter::standInsGiveWhatTheEnginesOwnGive()
{
    QFETCH(QString, receiver);
    QFETCH(QString, method);
    QFETCH(QString, arguments);
    // Comes before the interpreter is made, since initialize() below is what runs the hook in the
    // new engine.
    keepTheEnginesOwn();
    // A failing QVERIFY or QCOMPARE leaves the function early, so the hook is taken back by a
    // guard. Left in place, it would run in the engines of later tests.
    const auto restore = qScopeGuard([] { ScriptInterpreter::setEngineSetUp(nullptr); });
    ScriptInterpreter interpreter;
    interpreter.initialize();
    QCOMPARE(eval(interpreter, qPrintable(QStringLiteral("%1 !== enginesOwn[\"%1\"]").arg(method))), QStringLiteral("true"));

    // Each run on a receiver of its own: every place it holds, what the
    // call gave back and what it threw.
    const QString compare = QStringLiteral(R"JS(
        (function () {
            // A short receiver place by place, a long one by how many
            // places it holds and a sum over them.
            function describe(o) {
                if (o === null || (typeof o !== 'object' && typeof o !== 'function'))
                    return typeof o + ' ' + String(o);
                if (o instanceof RegExp)
                    return 'regular expression ' + String(o) + ' ' + o.lastIndex;
                var length = Math.floor(Number(o.length)) > 0 ? Math.floor(Number(o.length)) : 0;
                if (length > 1e7)
                    return 'length ' + length + ' ' + Object.keys(o).join();
                var short = length <= 1000, present = 0, sum = 0, places = [];
                for (var i = 0; i < length; ++i) {
                    if (!(i in o)) {
                        if (short)
                            places.push('_');
                        continue;
                    }
                    var value = o[i];
                    ++present;
                    if (short)
                        places.push(String(value));
                    if (typeof value === 'number') {
                        sum = (sum * 31 + value + i) | 0;
                        continue;
                    }
                    value = String(value);
                    for (var c = 0; c < value.length; ++c)
                        sum = (sum * 31 + value.charCodeAt(c) + i) | 0;
                }
                var others = short ? Object.keys(o).filter(function (key) { return !(String(key >>> 0) === key && key < length); }) : [];
                return [length, present, sum, places.join(), others.map(function (key) { return key + '=' + String(o[key]); })].join(' ');
            }
            // What a receiver or an argument was asked, in order; keys a receiver holds.
            var log, keys = [];
            function logging(target) {
                function key(k) { return typeof k === 'symbol' ? k.toString() : String(k); }
                return new Proxy(target, {
                    get: function (t, k, r) { log.push('get ' + key(k)); return Reflect.get(t, k, r); },
                    set: function (t, k, v, r) { log.push('set ' + key(k)); return Reflect.set(t, k, v, r); },
                    has: function (t, k) { log.push('has ' + key(k)); return Reflect.has(t, k); },
                    deleteProperty: function (t, k) { log.push('delete ' + key(k)); return Reflect.deleteProperty(t, k); },
                    defineProperty: function (t, k, d) { log.push('define ' + key(k)); return Reflect.defineProperty(t, k, d); },
                    getOwnPropertyDescriptor: function (t, k) { log.push('own ' + key(k)); return Reflect.getOwnPropertyDescriptor(t, k); }
                });
            }
            function run(f) {
                log = [];
                var o = %1, args = %2, given, thrown = '';
                try {
                    given = f.apply(o, args);
                } catch (e) {
                    thrown = e.name + ': ' + e.message;
                }
                var asked = log.join();
                return [describe(o), given === o && given !== undefined ? 'itself' : describe(given), thrown, asked].join(' | ');
            }
            var own = run(enginesOwn["%3"]), standIn = run(%3);
            return own === standIn ? 'same: ' + own.slice(0, 200) : 'engine: ' + own.slice(0, 2000) + '\nstand-in: ' + standIn.slice(0, 2000);
        })()
    )JS")
                                .arg(receiver, arguments, method);
    ScriptWatchdog watchdog(interpreter.engine());
    // The script makes receiver and arguments anew for each run and joins four parts: the receiver
    // afterwards, the value given, the error and the log. For fill with [9, 1] the receiver shows
    // 1,9,9,9,9 and the value is 'itself'. The log is read before the receiver is described,
    // because describing a logging proxy adds entries of its own.
    const ScriptEvaluation result = ScriptInterpreter::evaluate(interpreter.engine(), compare);
    QVERIFY(!watchdog.fired());
    // An error of the method under test is caught inside the script and becomes part of the
    // comparison. One that arrives here comes from the script around it, for example from a
    // receiver text that does not parse.
    QVERIFY2(!result.uncaughtException, qPrintable(result.value.toString()));
    QVERIFY2(result.value.toString().startsWith(QLatin1String("same: ")), qPrintable(result.value.toString()));
}

void TestScriptInterpreter::standInsLookLikeTheEnginesOwn()
{
    keepTheEnginesOwn();
    const auto restore = qScopeGuard([] { ScriptInterpreter::setEngineSetUp(nullptr); });
    ScriptInterpreter interpreter;
    interpreter.initialize();
    // Name, length, a prototype of its own (none for a method), how it
    // tells itself, and its place's attributes.
    const QString look = QStringLiteral(
        "(function (f, d) { return [f.name, f.length, Object.prototype.hasOwnProperty.call(f, 'prototype'),"
        " Function.prototype.toString.call(f), d.writable, d.enumerable, d.configurable].join(); })");
    for (const Replaced& replaced : replacedBuiltins) {
        const QString path = replaced.path();
        const QString holder = replaced.holder.isEmpty() ? QStringLiteral("this") : replaced.holder;
        const QString standIn = eval(interpreter, qPrintable(QStringLiteral("%1(%2, Object.getOwnPropertyDescriptor(%3, %4))")
                                                                 .arg(look, path, holder, replaced.keyCode())));
        QCOMPARE(standIn, eval(interpreter, qPrintable(QStringLiteral("%1(enginesOwn[\"%2\"], enginesOwnSlot[\"%2\"])").arg(look, path))));
        // The line begins with the function's name, so a comma in front would mean that it has
        // none. Two functions without a name would be equal and pass the comparison above.
        QVERIFY2(!standIn.startsWith(QLatin1Char(',')), qPrintable(standIn));
        QCOMPARE(eval(interpreter, qPrintable(QStringLiteral("%1 !== enginesOwn[\"%1\"]").arg(path))), QStringLiteral("true"));
    }
    // Walking an array's places or the prototype's names finds neither.
    QCOMPARE(eval(interpreter, "var seen = []; for (var key in [1, 2]) seen.push(key); seen.join()"), QStringLiteral("0,1"));
    QCOMPARE(eval(interpreter, "Object.keys(Array.prototype).length + Object.keys(String.prototype).length"), QStringLiteral("0"));

    // An error a stand-in passes on is at the user's line, among the user's frames.
    const ScriptEvaluation thrown = ScriptInterpreter::evaluate(
        interpreter.engine(), QStringLiteral("var frozen = Object.freeze([1, 2]);\nfunction f() {\n  frozen.fill(0);\n}\nf();"));
    QVERIFY(thrown.uncaughtException);
    QVERIFY2(thrown.value.toString().startsWith(QLatin1String("TypeError")), qPrintable(thrown.value.toString()));
    QCOMPARE(thrown.lineNumber, 3);
    QCOMPARE(thrown.backtrace, QStringList({"f@:3", "%entry@:5"}));
    // So is the one a spread too long for the engine's stack ends in.
    const ScriptEvaluation spread = ScriptInterpreter::evaluate(
        interpreter.engine(), QStringLiteral("function g() {\n  return Math.max(...new Array(3e6));\n}\ng();"));
    QVERIFY(spread.uncaughtException);
    QVERIFY2(spread.value.toString().startsWith(QLatin1String("RangeError")), qPrintable(spread.value.toString()));
    QCOMPARE(spread.lineNumber, 2);
    QCOMPARE(spread.backtrace, QStringList({"g@:2", "%entry@:4"}));
}

void TestScriptInterpreter::standInsTakeNewAsTheEnginesOwn_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("arguments");
    // With no arguments, each built-in of the list is tried as new f(). Methods are expected to
    // refuse this, and the wording of the refusal is compared too.
    for (const Replaced& replaced : replacedBuiltins)
        QTest::addRow("%s", qPrintable(replaced.path())) << replaced.path() << QString();
    QTest::addRow("Proxy, a target and a handler") << "Proxy" << "{}, {}";
    QTest::addRow("Proxy, no handler") << "Proxy" << "{}";
    QTest::addRow("RegExp, a pattern") << "RegExp" << "'a+', 'g'";
    QTest::addRow("RegExp, a regular expression") << "RegExp" << "/b/i";
    QTest::addRow("WeakMap, entries") << "WeakMap" << "[[{}, 1], [function () {}, 2]]";
    QTest::addRow("WeakMap, an entry that is no object") << "WeakMap" << "[1]";
    QTest::addRow("WeakMap, a key that is no object") << "WeakMap" << "[[1, 2]]";
    QTest::addRow("WeakMap, no list") << "WeakMap" << "5";
    QTest::addRow("WeakSet, values") << "WeakSet" << "[{}, {}]";
    QTest::addRow("WeakSet, a value that is no object") << "WeakSet" << "['a']";
}

void TestScriptInterpreter::standInsTakeNewAsTheEnginesOwn()
{
    QFETCH(QString, path);
    QFETCH(QString, arguments);
    keepTheEnginesOwn();
    const auto restore = qScopeGuard([] { ScriptInterpreter::setEngineSetUp(nullptr); });
    ScriptInterpreter interpreter;
    interpreter.initialize();
    // A method refuses new as the engine's own does; a constructor makes the same.
    const QString made = QStringLiteral(
        "(function (f) { try { var made = new f(%1); return 'made ' + Object.prototype.toString.call(made) + ' '"
        " + String(made) + ' ' + (Object.getPrototypeOf(made) === f.prototype); } catch (e) { return e.name + ': ' + e.message; } })")
                             .arg(arguments);
    // The probe is a script function that takes the constructor. For new RegExp('a+', 'g') it
    // gives "made [object RegExp] /a+/g true", where true says that the object has the
    // constructor's own prototype; otherwise it gives the error's name and message.
    const QString standIn = eval(interpreter, qPrintable(QStringLiteral("%1(%2)").arg(made, path)));
    QCOMPARE(standIn, eval(interpreter, qPrintable(QStringLiteral("%1(enginesOwn[\"%2\"])").arg(made, path))));
}

void TestScriptInterpreter::standInsMendTheEnginesOwnFaults()
{
    ScriptInterpreter interpreter;
    interpreter.initialize();
    // The engine's own fill, handed no value, fills with one of the engine's
    // own that is no script value (through apply, one that crashes the
    // program once shown): the places get undefined.
    QCOMPARE(eval(interpreter, "var b = [1, 2]; b.fill(); [b.length, typeof b[0], String(b[1]), 1 in b].join()"),
             QStringLiteral("2,undefined,undefined,true"));
    QCOMPARE(eval(interpreter, "var c = [1, 2]; c.fill.apply(c, []); [typeof c[0], String(c[1])].join()"),
             QStringLiteral("undefined,undefined"));
    // Its copyWithin runs off its stack past about half a million places,
    // and the program with it.
    eval(interpreter, "var a = []; for (var i = 0; i < 1e6; ++i) a[i] = i;");
    // Moves a million numbers down by one, so each place holds its index plus one. The last place
    // has nothing to its right to copy from and keeps 999999, which is why the last two values are
    // equal.
    QCOMPARE(eval(interpreter, "a.copyWithin(0, 1); [a[0], a[499999], a[999998], a[999999]].join()"),
             QStringLiteral("1,500000,999999,999999"));
    // Works on what the line above left behind. Moving up by one keeps a[0] at 1 and copies it to
    // a[1], while a[500000] gets the former a[499999], which is 500000. Copying from the front
    // would spread the 1 over the whole list.
    QCOMPARE(eval(interpreter, "a.copyWithin(1, 0); [a[0], a[1], a[500000], a[999999]].join()"),
             QStringLiteral("1,1,500000,999999"));
}

void TestScriptInterpreter::standInsMendWrongResults_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("result");
    // The engine's own slice left out the holes at the end.
    QTest::addRow("slice, all holes") << "new Array(5).slice().length" << "5";
    // The literal has four places, the last comma closing the list: 1, a hole, 3, a hole. The copy
    // must keep the length of 4 and leave place 3 absent, not set to undefined.
    QTest::addRow("slice, holes at the end") << "var a = [1, , 3, , ].slice(); [a.length, 3 in a, a[2]].join()" << "4,false,3";
    // Takes places 1, 2 and 3 of five, all of them holes, so the length of 3 cannot come from any
    // value that was copied.
    QTest::addRow("slice, part of the holes") << "new Array(5).slice(1, -1).length" << "3";
    QTest::addRow("slice, array-like") << "Array.prototype.slice.call({ length: 3, 0: 'a' }).length" << "3";
    QTest::addRow("slice, huge sparse") << "var b = new Array(1e9); b[5] = 1; var c = b.slice(); [c.length, c[5]].join()" << "1000000000,1";
    // Texts longer than the engine holds: repeat gave an empty one or one
    // of a negative length, padStart and padEnd the text unchanged.
    const QString tooLong = QStringLiteral("RangeError: Invalid string length");
    // 2^31 is 2147483648, one more than a signed 32-bit length can hold. The next row reaches the
    // same total from a smaller count, 2 times 2^30, so it is the length of the result that has to
    // be checked.
    QTest::addRow("repeat 2^31") << "'x'.repeat(Math.pow(2, 31))" << tooLong;
    QTest::addRow("repeat to 2^31") << "'xx'.repeat(Math.pow(2, 30))" << tooLong;
    // Cut to 32 bits this count would be 1 and the result a harmless 'abc'. The same trick is in
    // the padEnd row, where 2^32 + 5 would shrink to a length of 5.
    QTest::addRow("repeat past 2^32") << "'abc'.repeat(Math.pow(2, 32) + 1)" << tooLong;
    QTest::addRow("padStart 2^31") << "'x'.padStart(Math.pow(2, 31))" << tooLong;
    QTest::addRow("padEnd past 2^32") << "'x'.padEnd(Math.pow(2, 32) + 5, 'ab')" << tooLong;
    QTest::addRow("padStart 2^53, nothing to pad with") << "'x'.padStart(Math.pow(2, 53), '')" << "x";
    // A call spread over millions of values ran off the engine's stack
    // and crashed the program: each kind of built-in iterator.
    const QString tooMany = QStringLiteral("RangeError: Maximum call stack size exceeded.");
    QTest::addRow("spread, array") << "Array.of(...new Array(3e6))" << tooMany;
    QTest::addRow("spread, constructing") << "new Array(...new Array(3e6))" << tooMany;
    QTest::addRow("spread, typed array") << "Math.max(...new Uint8Array(3e6))" << tooMany;
    QTest::addRow("spread, text") << "Math.max(...' '.repeat(3e6))" << tooMany;
    // The engine fills a set or a map slowly: these spread a small one
    // over a stack mostly taken by arguments given through apply.
    const QString onAFullStack = QStringLiteral("var count = Array.from({ length: 4e4 }, function (v, i) { return i; });"
                                                " (function () { return Math.max(...%1); }).apply(null, new Array(520000))");
    // Forty thousand values are fewer than the hundred thousand that a row below spreads without
    // trouble. What makes this one too many is the 520000 arguments already on the stack, so the
    // check must go by the room left and not by a fixed count.
    QTest::addRow("spread, set") << onAFullStack.arg(QLatin1String("new Set(count)")) << tooMany;
    QTest::addRow("spread, map") << onAFullStack.arg(QLatin1String("new Map(count.map(function (i) { return [i, i]; })).keys()")) << tooMany;
    // The counterpart to the rows above: with the same 520000 arguments in place, a spread of two
    // values still fits and must work.
    QTest::addRow("spread, nearly full stack") << "(function () { return Math.max(...[1, 2]); }).apply(null, new Array(520000))" << "2";
    // A generator has no length that could be asked beforehand, so the limit has to take effect
    // while the values are coming in.
    QTest::addRow("spread, generator") << "var n = 0; Math.max(...(function* () { while (n++ < 3e6) yield 1; })())" << tooMany;
    // The 400000 arguments already lie on the stack, and spreading them asks for room for as many
    // again.
    QTest::addRow("spread, arguments") << "(function () { return Math.max(...arguments); }).apply(null, new Array(4e5))" << tooMany;
    // What fits is spread as before.
    QTest::addRow("spread, a hundred thousand") << "Math.max(...Array.from({ length: 1e5 }, function (v, i) { return i; }))" << "99999";
    // The engine's own copyWithin crashed on a length of 2^32 or more; its
    // fill refuses one, and so does copyWithin now.
    const QString outOfRange = QStringLiteral("RangeError: Array length out of range.");
    // 2^32 is one more than the greatest length an array can have. The two rows after it reach
    // such a length through a getter and through a proxy, where it is known only once it has been
    // asked for.
    QTest::addRow("copyWithin, 2^32 places") << "Array.prototype.copyWithin.call({ length: Math.pow(2, 32) }, 0, 1)" << outOfRange;
    QTest::addRow("copyWithin, 2^32 places from a getter")
        << "Array.prototype.copyWithin.call({ get length() { return Infinity; } }, 0, 1)" << outOfRange;
    QTest::addRow("copyWithin, 2^32 places of a proxy")
        << "Array.prototype.copyWithin.call(new Proxy({ length: Math.pow(2, 40) }, {}), 0, 1)" << outOfRange;
    // Its slice of an array-like past 2^32 places counted them modulo 2^32.
    QTest::addRow("slice, past 2^32 places")
        << "var s = Array.prototype.slice.call({ length: Math.pow(2, 32) + 2, 4294967296: 'x' }, 4294967295); [s.length, s[1]].join()"
        << "3,x";
    // A list that holds itself, or a method turned into text by itself,
    // crashed the program: the list's own place is empty, as in other engines.
    QTest::addRow("a list that holds itself") << "var a = [1, 2]; a.push(a); String(a)" << "1,2,";
    // The circle goes through a second list and from join into toString: a.join('-') writes 1,
    // then the inner list as "2," with the outer list's place left empty. A guard that knew only
    // the list of the current call would miss it.
    QTest::addRow("a list that holds itself, joined") << "var a = [1, [2]]; a[1].push(a); a.join('-')" << "1-2,";
    QTest::addRow("a list that holds itself, for the locale") << "var a = [1]; a.push(a); a.toLocaleString()" << "1,";
    // Turning the error into text needs the text of its message, which is the same error again.
    // The inner round contributes nothing, so the name alone remains.
    QTest::addRow("an error that is its own message") << "var e = new Error(); e.message = e; String(e)" << "Error";
    // toString calls whatever is found under join, which is now toString itself, so it goes round
    // without end. The script gets an error it can catch.
    QTest::addRow("join turned into toString")
        << "Array.prototype.join = Array.prototype.toString; String([1])" << tooMany;
    // The engine's own weak maps and sets crashed the program once keys
    // they held were collected while they lived.
    QTest::addRow("weak map, keys let go") << "var m = new WeakMap(); for (var i = 0; i < 3e4; ++i) m.set({}, i); 'kept'" << "kept";
    // Each object becomes unreachable right after it is added, so the collector can take it while
    // the set lives on. 'kept' says nothing about the contents; it shows that the program reached
    // its end.
    QTest::addRow("weak set, keys let go") << "var s = new WeakSet(); for (var i = 0; i < 3e4; ++i) s.add({}); 'kept'" << "kept";
    // Deletes the keys with even numbers, 0 to 98, and leaves the odd ones. Asking at both ends, 0
    // and 1, 98 and 99, shows that the removal of one key does not disturb its neighbours.
    QTest::addRow("weak map, keys deleted")
        << "var k = [], m = new WeakMap(); for (var i = 0; i < 100; ++i) { k.push({}); m.set(k[i], i); } for (i = 0; i < 100; i += 2) m.delete(k[i]);"
           " [m.has(k[0]), m.get(k[1]), m.has(k[98]), m.get(k[99])].join()"
        << "false,1,false,99";
    QTest::addRow("weak map, whatever Object.prototype holds")
        << "Object.prototype.get = function () {}; var m = new WeakMap([[Object, 1]]); m.get(Object)" << "1";
    QTest::addRow("a typed array's toString as join")
        << "var t = Object.getPrototypeOf(Int8Array.prototype).toString; String({ toString: t, join: t })" << tooMany;
}

void TestScriptInterpreter::standInsMendWrongResults()
{
    QFETCH(QString, program);
    QFETCH(QString, result);
    ScriptInterpreter interpreter;
    interpreter.initialize();
    ScriptWatchdog watchdog(interpreter.engine());
    // An uncaught error is compared by its text, which is why the table can list "RangeError: ..."
    // beside ordinary results.
    QCOMPARE(ScriptInterpreter::evaluate(interpreter.engine(), program).value.toString(), result);
    QVERIFY(!watchdog.fired());
}

void TestScriptInterpreter::patternsTheEngineCannotTake_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("refused");
    // Builds depth groups around one another: nested(2, "(", "a", ")") is ((a)).
    const auto nested = [](int depth, const QString& open, const QString& inner, const QString& close) {
        return open.repeated(depth) + inner + close.repeated(depth);
    };
    // Wraps from the inside out, so the first count is the innermost: {2, 1000} gives
    // (?:(?:a?){2}){1000}. What counts for the bound is the product of the numbers, here 2000.
    const auto repeated = [](const QList<int>& counts) {
        QString pattern = QStringLiteral("a?");
        for (int count : counts)
            pattern = QStringLiteral("(?:%1){%2}").arg(pattern).arg(count);
        return pattern;
    };
    QTest::newRow("plain") << "a+b*c?" << false;
    QTest::newRow("empty") << "" << false;
    // A thousand groups in a row are accepted, although far fewer are refused once they are
    // nested. It is the depth that is bounded, not the number of groups.
    QTest::newRow("groups side by side") << QStringLiteral("(a)").repeated(1000) << false;
    QTest::newRow("nested to the bound") << nested(ScriptPatterns::kDeepestGroups, "(", "a", ")") << false;
    QTest::newRow("nested past the bound") << nested(ScriptPatterns::kDeepestGroups + 1, "(", "a", ")") << true;
    QTest::newRow("groups of every kind") << nested(ScriptPatterns::kDeepestGroups + 1, "(?:", "a", ")") << true;
    // Five kinds of opening, thirty times over, nest 150 deep. Lookarounds and named groups must
    // count toward the same depth as plain ones.
    QTest::newRow("lookarounds and names")
        << QStringLiteral("(?=(?!(?<n>(?<=(?<!").repeated(30) + QStringLiteral(")))))").repeated(30) << true;
    // In this row and the next two the parentheses stand for characters and open no group. In the
    // class with an escaped bracket, the escaped ] does not end the class, so the parenthesis
    // after it is still inside.
    QTest::newRow("escaped parentheses") << QStringLiteral("\\(").repeated(500) << false;
    QTest::newRow("parentheses in a class") << QStringLiteral("[(]").repeated(500) << false;
    QTest::newRow("a class with an escaped bracket") << QStringLiteral("[\\](]").repeated(500) << false;
    // Closing what was not opened is no matter of depth and is not refused here. A depth counter
    // has to bear more closings than openings.
    QTest::newRow("unbalanced closing") << QStringLiteral(")").repeated(500) << false;
    // A large count is accepted as long as it stands alone; counts matter once they multiply one
    // another.
    QTest::newRow("one counted group, many times") << "(?:ab){1000000}" << false;
    QTest::newRow("counted within counted, at the bound") << repeated({10, 10, 10}) << false;
    // 10 * 10 * 11 is 1100 and refused, while 10 * 10 * 10 = 1000 just passes. The rows of twos
    // narrow it down from the other side: nine levels make 512, ten make 1024.
    QTest::newRow("counted within counted, past the bound") << repeated({10, 10, 11}) << true;
    QTest::newRow("twice, nine deep") << repeated({2, 2, 2, 2, 2, 2, 2, 2, 2}) << false;
    QTest::newRow("twice, ten deep") << repeated({2, 2, 2, 2, 2, 2, 2, 2, 2, 2}) << true;
    QTest::newRow("a large count around a small one") << repeated({2, 1000}) << true;
    // The smaller number of a range is what multiplies: {1,1000} counts as 1, so three of them
    // stay at 1. An open {10,} counts as 10, and the next row reaches 10 * 10 * 11 = 1100.
    QTest::newRow("at least once, nested") << "(?:(?:(?:a?){1,1000}){1,1000}){1,1000}" << false;
    QTest::newRow("at least twice, open") << "(?:(?:(?:a?){10,}){10,}){11,}" << true;
    QTest::newRow("counted side by side") << QStringLiteral("(?:a?){1000}").repeated(100) << false;
    // Braces without a number are ordinary characters and multiply nothing. In the next row +
    // stands for at least once, so the product stays at 1000.
    QTest::newRow("braces that count nothing") << "(?:(?:a){x}){y}" << false;
    QTest::newRow("a count in the inner group only") << "(?:(?:a){1000})+" << false;
    // The inner count belongs to a class of characters and not to a group, so it does not multiply
    // with the outer one.
    QTest::newRow("a count of a class within counted") << "(?:[ab]{1000}){1000}" << false;
}

void TestScriptInterpreter::patternsTheEngineCannotTake()
{
    QFETCH(QString, pattern);
    QFETCH(bool, refused);
    // An empty text means that the pattern is acceptable; otherwise it is the message for the
    // user, whose beginning is checked below.
    const QString problem = ScriptPatterns::patternProblem(pattern);
    QCOMPARE(!problem.isEmpty(), refused);
    if (refused)
        QVERIFY2(problem.startsWith(QLatin1String("The regular expression /")), qPrintable(problem));
}

void TestScriptInterpreter::literalsFoundInPrograms_data()
{
    QTest::addColumn<QString>("program");
    // The line of the literal refused; 0 for none.
    QTest::addColumn<int>("line");
    // 101 groups inside one another, which is refused in a regular expression but means nothing
    // elsewhere. Rows that expect 0 thus show that the text was not taken for a literal.
    const QString deep = QString(101, QLatin1Char('(')) + QString(101, QLatin1Char(')'));
    QTest::newRow("a literal") << QStringLiteral("var r = /%1/;").arg(deep) << 1;
    QTest::newRow("an ordinary literal") << "var r = /((a)|b)+/g;" << 0;
    QTest::newRow("on the third line") << QStringLiteral("var a = 1;\nvar b = 2;\nvar r = /%1/;").arg(deep) << 3;
    QTest::newRow("lines ended by CR LF") << QStringLiteral("var a = 1;\r\nvar b = 2;\r\nvar r = /%1/;").arg(deep) << 3;
    // Whether a slash starts a literal or divides depends on what comes before it. After return,
    // after a block and after an opening parenthesis it starts one; after a closing parenthesis, a
    // number, a name or i++ it divides.
    QTest::newRow("after return") << QStringLiteral("function f() {\n  return /%1/;\n}").arg(deep) << 2;
    QTest::newRow("after a block") << QStringLiteral("if (x) {}\n/%1/.test(s)").arg(deep) << 2;
    QTest::newRow("an argument") << QStringLiteral("s.replace(/%1/g, '')").arg(deep) << 1;
    // The slash in [/] does not end the literal. Ending it there would leave the deep groups
    // outside and report nothing.
    QTest::newRow("a slash in a class") << QStringLiteral("var r = /[/]%1/;").arg(deep) << 1;
    // Two divisions with deep parentheses between them look just like a literal from the first
    // slash to the second. The name a in front decides that they are not.
    QTest::newRow("divisions") << QStringLiteral("var q = a / %1 / b;").arg(QString(101, QLatin1Char('(')) + "1" + QString(101, QLatin1Char(')'))) << 0;
    QTest::newRow("divisions after a call") << QStringLiteral("var q = f(x) / 2 / %1;").arg(deep) << 0;
    QTest::newRow("after an increment") << QStringLiteral("var q = i++ / 2 / %1;").arg(deep) << 0;
    QTest::newRow("in a text") << QStringLiteral("var t = '/%1/';").arg(deep) << 0;
    QTest::newRow("in a text with escapes") << QStringLiteral("var t = \"\\\"/%1/\";").arg(deep) << 0;
    QTest::newRow("in a comment") << QStringLiteral("// /%1/\nvar a = 1;").arg(deep) << 0;
    QTest::newRow("in a block comment") << QStringLiteral("/* /%1/\n */ var a = 1;").arg(deep) << 0;
    QTest::newRow("in a template's text") << QStringLiteral("var t = `/%1/`;").arg(deep) << 0;
    QTest::newRow("in a template's expression") << QStringLiteral("var t = `a\n${ {a: /%1/}.a }`;").arg(deep) << 2;
    // A finished template is a value, so the slash after it divides even at the start of a new
    // line.
    QTest::newRow("after a template") << QStringLiteral("var t = `${x}`\n/%1/.test(t)").arg(deep) << 0;
    // Five tens multiply to 100000. Literals are thus held to the same rule on counts as patterns
    // tested alone.
    QTest::newRow("repeated groups") << "var r = /(?:(?:(?:(?:a?){10}){10}){10}){10}/;" << 1;
    QTest::newRow("no program") << "" << 0;
    QTest::newRow("a slash alone") << "/" << 0;
}

void TestScriptInterpreter::literalsFoundInPrograms()
{
    QFETCH(QString, program);
    QFETCH(int, line);
    const ScriptPatterns::ProgramProblem problem = ScriptPatterns::programProblem(program);
    // The line has a meaning only when something was found, so it is read behind found(), and 0
    // stands for no finding.
    QCOMPARE(problem.found() ? problem.line : 0, line);
}

void TestScriptInterpreter::scriptsFolderIsAnnounced()
{
    QTemporaryDir dir;
    ScriptInterpreter interpreter;
    // Has to exist before the folder is set, as a spy records nothing that was emitted earlier.
    // The signal carries the absolute path as text, while scriptsFolder() returns a QDir, so both
    // are compared.
    QSignalSpy changed(&interpreter, &ScriptInterpreter::scriptsFolderChanged);
    interpreter.setScriptsFolder(QDir(dir.path()));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QDir(dir.path()).absolutePath());
    QCOMPARE(interpreter.scriptsFolder(), QDir(dir.path()));
}

void TestScriptInterpreter::completeCommands_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("complete");
    // Incomplete means that more typing could still finish the command. The rows with "1 )", "a b"
    // and an unterminated text are errors that no further line can mend, so they count as complete
    // and go to the engine, which can then report them.
    QTest::newRow("expression") << "1 + 2" << true;
    QTest::newRow("open operator") << "1 +" << false;
    // The same beginning as the row above, now with its second operand: a line end after an
    // operator does not count as the end of the command.
    QTest::newRow("continued on a second line") << "1 +\n2" << true;
    QTest::newRow("open bracket") << "var a = [1,\n2" << false;
    QTest::newRow("open block") << "function f() {" << false;
    QTest::newRow("if without a body") << "if (x)" << false;
    QTest::newRow("member access cut off") << "a." << false;
    QTest::newRow("stray closing bracket") << "1 )" << true;
    QTest::newRow("two names") << "a b" << true;
    QTest::newRow("unterminated string") << "'abc" << true;
    // A comment at the end hides whatever is put behind it on the same line, so the check must not
    // lose its own closing code to it.
    QTest::newRow("comment") << "x = 3 // note" << true;
}

void TestScriptInterpreter::completeCommands()
{
    QFETCH(QString, program);
    QFETCH(bool, complete);
    // Used without an interpreter: the check needs the text of the command and nothing else.
    ScriptSyntaxCheck check;
    QCOMPARE(check.canEvaluate(program), complete);
}

void TestScriptInterpreter::checkingACommandRunsNoneOfIt()
{
    ScriptInterpreter interpreter;
    interpreter.initialize();
    ScriptSyntaxCheck check;
    // Assigned without var, ran would become a global wherever the command was run, which makes a
    // run easy to detect. The last line of the test looks for it in the interpreter's engine.
    QVERIFY(check.canEvaluate(QStringLiteral("ran = 1")));
    // Text that closes the check's own wrapper is still never run, not even
    // in the check's engine: run, this would fail far below the text and
    // make it look unfinished.
    QVERIFY(check.canEvaluate(QStringLiteral("}); ran = 2; eval('\\n\\n\\n\\n\\n\\nnull.x'); (function(){")));
    QCOMPARE(eval(interpreter, "typeof ran"), QStringLiteral("undefined"));
}

// The classes with Q_OBJECT are defined in this source file and not in a header, so the output of
// moc is included at its end, where it can see them.
LP_TEST_MAIN(TestScriptInterpreter)
#include "tst_scriptinterpreter.moc"
