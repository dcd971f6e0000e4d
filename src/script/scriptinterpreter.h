#pragma once

#include <QDir>
#include <QJSEngine>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;
class QWidget;
class ScriptBridge;
class ScriptInterpreterWidget;
namespace ZqCommonUtils {
class Timer;
}

// What one evaluation gave: its value, or the uncaught exception with the
// line it was thrown on and the frames that led there. The value stands on
// its own: a number, a text, true or false, null or undefined, and any
// object as its text.
struct ScriptEvaluation
{
    QJSValue value;
    bool uncaughtException = false;
    // The evaluation was stopped (stop()) before it ended.
    bool interrupted = false;
    // It did not stop in time: its engine was let go, and a fresh one with
    // the same objects takes the next script.
    bool letGo = false;
    int lineNumber = 0;
    QStringList backtrace; // "function@file:line", innermost first
};

// One script engine with the objects the program shows to scripts, the
// start-up scripts and the folder of the user's scripts. reset() gives a
// fresh engine with the same objects.
//
// The engine runs on a thread of its own, so that the program stays
// responsive while a script runs and stop() can end one that never would.
// Scripts never touch the program's objects themselves: each object they see
// is a face that passes the members its own class declares (properties,
// signals, public slots, invokable methods) and its named children to the
// object on the GUI thread, one call at a time, waiting for the answer.
// Objects handed back by those members get faces of their own.
//
// All script code runs as an evaluation does, the functions scripts connected
// to signals and the promise reactions a script leaves queued included: the
// GUI thread has it run and handles events until it ends, so stop() reaches it
// whatever started it, and so does the memory bound (memoryBound()).
// The engine's built-ins that fill or copy a range a script gives are
// replaced by stand-ins that work in slices (ScriptBuiltins), so a stop ends
// them too. Script code that still does not come back (another built-in busy
// with a huge list or text looks at no stop) is let go with its engine and
// thread, and a fresh engine takes the next script; while that thread runs
// on, letGoStillGrowing() tells once when its memory keeps growing.
class ScriptInterpreter : public QObject
{
    Q_OBJECT
public:
    explicit ScriptInterpreter(QObject* parent = nullptr);
    ~ScriptInterpreter() override;

    // A new engine, then the start-up scripts; always true.
    bool initialize();
    // None until initialize(); replaced by reset() and when a stop lets one
    // go (engineChanged()). It lives on the script thread: hand it to
    // evaluate(), never use it directly.
    QJSEngine* engine() const;
    // Runs one script file; failures go to the debug output only.
    void evaluateScript(const QString& fileName);
    void reset();

    // Makes object (not owned) the global name.
    void addObject(QObject* object, const QString& name);
    void addStartupScript(const QString& fileName);

    // Kept in memory only: each start begins with the program's default.
    void setScriptsFolder(const QDir& dir);
    QDir scriptsFolder() const { return m_scriptsFolder; }

    // The console window on this interpreter (made with an engine if there is none yet).
    ScriptInterpreterWidget* createScriptInterpreterWidget(QWidget* parent, bool showFileButtons);

    // Whether script code runs now: an evaluation, or the functions
    // connected to a signal.
    bool isEvaluating() const { return m_depth > 0; }
    // Ends the script code running now as soon as the engine can, and with
    // it the signal handlers waiting to run after it (an evaluation not begun
    // yet still runs). Nothing happens when none runs. Script code that has
    // not come back after letGoAfterMs is let go: the caller has its answer
    // at once, and the engine's thread ends by itself once the engine looks
    // at the stop again.
    void stop();
    static constexpr int letGoAfterMs = 500;

    // How much memory the console's scripts may hold, all together: 1 GB,
    // or a quarter of the machine's memory where that is less. Far above
    // anything the program's objects ask of a script, and well below what
    // the system would end the program for. What they hold is what the
    // program's memory grew by while their code ran (this engine's, and
    // that of engines let go that still run), since reset() last freed an
    // engine whose code had ended; script code that would pass it is stopped.
    static qint64 memoryBound();
    // The bound as the user is told it ("1 GB").
    static QString memoryBoundText();
    // Another bound, for tests that measure what the engine really holds; 0 restores it.
    static void setMemoryBound(qint64 bytes);
    // Where the memory in use is read (the resident size by default);
    // tests set their own, nullptr restores it.
    static void setMemoryInUse(std::function<qint64()> reading);
    // Extra set-up of every new engine, on its thread, before any script
    // runs in it (tests give engines a built-in of their own); nullptr for none.
    static void setEngineSetUp(std::function<void(QJSEngine*)> setUp);
    // How much the program's memory has grown since the script code let go
    // last began, read now; -1 once that code has ended.
    qint64 letGoGrowth() const;
    // Waits, handling no events, until the threads of engines let go or
    // replaced have ended, at most ms; true when none runs any more. A thread
    // that still runs then runs code of Qt's that the process's own end
    // would pull away from under it.
    static bool waitForScriptThreads(int ms);

    // Every evaluation goes through here, from the GUI thread: the engine's
    // interpreter hears of it (evaluationStarted(), evaluationFinished()),
    // and the GUI thread goes on handling events until it ends.
    static ScriptEvaluation evaluate(QJSEngine* engine, const QString& program, const QString& fileName = QString(),
                                     int lineNumber = 1);
    // While a script's call into the program runs: raises message as an
    // error of that type in the script once the call returns, and answers
    // true. Outside such a call false, and nothing happens.
    static bool throwScriptError(QJSValue::ErrorType type, const QString& message);
    // A value the program refuses: the calling script's RangeError, or a
    // debug line when no script asked for it.
    static void refuseValue(const QString& message);

signals:
    void scriptsFolderChanged(QString folderPath);
    // engine() is another one now (initialize(), reset(), or a stop that let one go).
    void engineChanged();
    // Around all script code running in this interpreter's engine, the
    // outermost evaluation or the handlers of signals.
    void evaluationStarted();
    void evaluationFinished();
    // A function connected to a signal was stopped, or failed: what the
    // user is told of it.
    void handlerReported(const QString& message);
    // Script code that was let go still runs, and the program's memory has
    // grown past the bound and on since: grownBy bytes since that code
    // began. Told once for each let go.
    void letGoStillGrowing(qint64 grownBy);

private:
    friend class ScriptBridge;
    struct AddedObject
    {
        QPointer<QObject> object;
        QString name;
    };
    // One script thread with its engine and bridge (see the definition).
    struct Worker;
    enum class StopReason { None, User, Memory };
    void addObjectInternal(QObject* object, const QString& name, bool remember);
    // Whether the worker's engine and bridge are made and may be used here.
    bool hasEngine() const;
    // Detaches the worker (its bridge closed, so script code still running
    // ends, and the waits for its jobs over), has its thread delete the
    // engine and end, and keeps the thread until it has; nothing without one.
    void retireWorker();
    // Runs job on the worker's thread and waits, handling events, until it
    // is done; false when the worker was let go first and the job may still run.
    bool onScriptThread(const std::shared_ptr<Worker>& worker, const std::function<void()>& job);
    // The same for a job that runs script code: evaluationStarted() and
    // evaluationFinished() around it, and stop() ends it.
    // True when it ran to its end, false when its engine was let go first;
    // stoppedWith, when given, tells why a stop came, if one did.
    bool runScriptCode(const std::function<void()>& job, QString* stoppedWith = nullptr);
    ScriptEvaluation run(const QString& program, const QString& fileName, int lineNumber);
    // A signal with handlers was heard (GUI thread): they run soon, as
    // script code of their own, or before the running script ends.
    void signalQueued();
    void deliverSignals();
    // What the user is told of a function connected to a signal that failed
    // (message), or was stopped (handlerReported()).
    void reportHandler(const QString& message, bool stopped);
    void stopFor(StopReason reason);
    // The stop has had its time: script code that has not come back is let go.
    void letGoIfStillStopped();
    void letGo();
    // Watches the memory while the thread of script code let go still runs.
    void watchLetGo(QThread* thread);
    void checkLetGoMemory();
    void checkMemory();
    // Counts from now on, or no longer, what the memory grows by, as script
    // code starts to run or has all ended.
    void updateHeld();
    // What the console's scripts hold now (memoryBound()).
    qint64 held() const;
    // What the user is told of the script code stopped, or let go.
    QString stopMessage(bool letGo) const;
    QString handlerLetGoMessage() const;

    std::shared_ptr<Worker> m_worker;
    QList<AddedObject> m_objects;
    QDir m_scriptsFolder{QString()};
    QStringList m_startupScripts;
    int m_depth = 0;
    bool m_deliveryPosted = false;
    // While script code runs: why it was stopped, whether an engine was let
    // go meanwhile, and the memory in use when it began.
    StopReason m_stopReason = StopReason::None;
    bool m_wasLetGo = false;
    qint64 m_memoryAtStart = 0;
    // The stops the engine had taken up when the pending one was made.
    quint64 m_stopsTakenAtStop = 0;
    // Children of the interpreter, made from the timer source when needed.
    ZqCommonUtils::Timer* m_letGoTimer = nullptr;
    ZqCommonUtils::Timer* m_memoryTimer = nullptr;
    // The thread of the script code let go last, while it runs, and the
    // memory in use above which the user is told it still grows.
    QPointer<QThread> m_letGoThread;
    qint64 m_letGoWarnAbove = 0;
    qint64 m_letGoMemoryAtStart = 0;
    ZqCommonUtils::Timer* m_letGoWatch = nullptr;
    // What the console's scripts held when their code last ended, and while
    // it runs (m_holding) the memory in use when it began.
    qint64 m_held = 0;
    bool m_holding = false;
    qint64 m_heldFrom = 0;
    // The threads of engines let go whose code still runs.
    int m_letGoRunning = 0;
};
