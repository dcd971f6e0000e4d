#pragma once

#include <QDir>
#include <QJSEngine>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QThread;
class QWidget;
class ScriptBridge;
class ScriptInterpreterWidget;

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
// to signals included: the GUI thread has it run and handles events until it
// ends, so stop() reaches it whatever started it.
class ScriptInterpreter : public QObject
{
    Q_OBJECT
public:
    explicit ScriptInterpreter(QObject* parent = nullptr);
    ~ScriptInterpreter() override;

    // A new engine, then the start-up scripts; always true.
    bool initialize();
    // None until initialize(); replaced by reset(). It lives on the script
    // thread: hand it to evaluate(), never use it directly.
    QJSEngine* engine() const { return m_engine; }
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
    // yet still runs). Nothing happens when none runs.
    void stop();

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
    // Around all script code running in this interpreter's engine, the
    // outermost evaluation or the handlers of signals.
    void evaluationStarted();
    void evaluationFinished();
    // A function connected to a signal was stopped, or failed: what the
    // user is told of it.
    void handlerReported(const QString& message);

private:
    friend class ScriptBridge;
    struct AddedObject
    {
        QPointer<QObject> object;
        QString name;
    };
    void addObjectInternal(QObject* object, const QString& name, bool remember);
    // Detaches the engine and its bridge (the bridge closed, so script code
    // still running ends); the job that deletes them on the script thread,
    // or none without an engine.
    std::function<void()> takeEngine();
    void deleteEngine();
    // Runs job on the script thread and waits, handling events, until it is done.
    void onScriptThread(const std::function<void()>& job);
    // The same for a job that runs script code: evaluationStarted() and
    // evaluationFinished() around it, and stop() ends it.
    void runScriptCode(const std::function<void()>& job);
    ScriptEvaluation run(const QString& program, const QString& fileName, int lineNumber);
    // A signal with handlers was heard (GUI thread): they run soon, as
    // script code of their own, or before the running script ends.
    void signalQueued();
    void deliverSignals();

    QThread* m_thread = nullptr;
    // Lives on the script thread; the jobs for it are queued to it.
    QObject* m_threadContext = nullptr;
    QJSEngine* m_engine = nullptr;
    ScriptBridge* m_bridge = nullptr;
    QList<AddedObject> m_objects;
    QDir m_scriptsFolder{QString()};
    QStringList m_startupScripts;
    int m_depth = 0;
    bool m_deliveryPosted = false;
};
