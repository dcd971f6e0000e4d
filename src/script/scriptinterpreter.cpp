#include "scriptinterpreter.h"

#include "scriptbridge.h"
#include "scriptinterpreterwidget.h"
#include "scripttext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

// Which interpreter runs which engine (GUI thread).
QHash<QJSEngine*, ScriptInterpreter*>& interpreters()
{
    static QHash<QJSEngine*, ScriptInterpreter*> known;
    return known;
}

// A result that needs no engine to be read: the GUI thread reads it while
// the engine may already run the next script.
QJSValue standalone(const QJSValue& value)
{
    if (value.isUndefined())
        return QJSValue(QJSValue::UndefinedValue);
    if (value.isNull())
        return QJSValue(QJSValue::NullValue);
    if (value.isBool())
        return QJSValue(value.toBool());
    if (value.isNumber())
        return QJSValue(value.toNumber());
    return QJSValue(value.toString());
}

// Whether a frame of a backtrace ("function@file:line") lies in the faces'
// own script code, which the user never wrote.
bool isFacesFrame(const QString& frame)
{
    // The engine may write the file name as a URL ("file:...").
    const qsizetype at = frame.indexOf(QLatin1Char('@'));
    const qsizetype colon = frame.lastIndexOf(QLatin1Char(':'));
    return at >= 0 && colon > at
           && QStringView(frame).mid(at + 1, colon - at - 1).endsWith(ScriptBridge::facesFileName());
}

ScriptEvaluation evaluateHere(QJSEngine* engine, ScriptBridge* bridge, const QString& program,
                              const QString& fileName, int lineNumber)
{
    ScriptEvaluation result;
    QStringList trace;
    const QJSValue value = engine->evaluate(program, fileName, lineNumber, &trace);
    if (bridge->endPiece()) {
        result.interrupted = true;
        result.uncaughtException = true;
        result.value = QJSValue(QCoreApplication::translate("ScriptInterpreter", "The script was stopped."));
        return result;
    }
    result.value = standalone(value);
    // Only an exception that nothing caught leaves a trace.
    if (!trace.isEmpty()) {
        result.uncaughtException = true;
        // A frame reads "function:line:column:file".
        for (const QString& frame : std::as_const(trace)) {
            const QString function = frame.section(QLatin1Char(':'), 0, 0);
            const QString line = frame.section(QLatin1Char(':'), 1, 1);
            const QString file = frame.section(QLatin1Char(':'), 3);
            result.backtrace << QStringLiteral("%1@%2:%3").arg(function, file, line);
        }
        result.lineNumber = trace.first().section(QLatin1Char(':'), 1, 1).toInt();
        if (value.isError()) {
            result.lineNumber = value.property(QStringLiteral("lineNumber")).toInt();
            const QJSValue stack = value.property(QStringLiteral("stack"));
            if (stack.isString() && !stack.toString().isEmpty())
                result.backtrace = stack.toString().split(QLatin1Char('\n'));
        }
        // An error the program raised in a call is thrown in the faces' code:
        // the user's frames, and the line, are those that called it.
        if (std::any_of(result.backtrace.cbegin(), result.backtrace.cend(), isFacesFrame)) {
            result.backtrace.erase(std::remove_if(result.backtrace.begin(), result.backtrace.end(), isFacesFrame),
                                   result.backtrace.end());
            const QString innermost = result.backtrace.value(0);
            result.lineNumber = innermost.mid(innermost.lastIndexOf(QLatin1Char(':')) + 1).toInt();
        }
    }
    return result;
}

} // namespace

ScriptInterpreter::ScriptInterpreter(QObject* parent) : QObject(parent)
{
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("script engine"));
    m_threadContext = new QObject;
    m_threadContext->moveToThread(m_thread);
    m_thread->start();
}

ScriptInterpreter::~ScriptInterpreter()
{
    // Handles no events: script code still running is interrupted for good,
    // a call of it into the program is refused, and the engine goes with
    // its thread, after whatever was queued there.
    const std::function<void()> deleteOld = takeEngine();
    QMetaObject::invokeMethod(
        m_threadContext,
        [deleteOld] {
            if (deleteOld)
                deleteOld();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait();
    // Its thread has ended: nothing else can touch it now.
    delete m_threadContext;
}

void ScriptInterpreter::onScriptThread(const std::function<void()>& job)
{
    bool done = false;
    QPointer<QObject> waiter(this);
    // The waiting side handles events, among them the script's calls into
    // the program and the user's Stop.
    QEventLoop loop;
    QMetaObject::invokeMethod(
        m_threadContext,
        [&job, &done, &loop] {
            job();
            QMetaObject::invokeMethod(
                &loop,
                [&done, &loop] {
                    done = true;
                    loop.quit();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    while (!done) {
        // An application that is quitting ends every loop at once: wait event by event then.
        if (loop.exec() != 0 && !done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

std::function<void()> ScriptInterpreter::takeEngine()
{
    if (!m_engine)
        return {};
    interpreters().remove(m_engine);
    m_bridge->close();
    QJSEngine* engine = std::exchange(m_engine, nullptr);
    ScriptBridge* bridge = std::exchange(m_bridge, nullptr);
    return [engine, bridge] {
        delete bridge;
        delete engine;
    };
}

void ScriptInterpreter::deleteEngine()
{
    if (const std::function<void()> deleteOld = takeEngine())
        onScriptThread(deleteOld);
}

bool ScriptInterpreter::initialize()
{
    deleteEngine();
    onScriptThread([this] {
        m_engine = new QJSEngine;
        m_bridge = new ScriptBridge(m_engine, this);
    });
    interpreters().insert(m_engine, this);
    for (const QString& script : std::as_const(m_startupScripts))
        evaluateScript(script);
    return true;
}

void ScriptInterpreter::evaluateScript(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Failed to evaluate script:" << fileName;
        return;
    }
    const QString program = QTextStream(&file).readAll();
    file.close();
    const ScriptEvaluation result = evaluate(m_engine, program);
    if (result.uncaughtException)
        qDebug().nospace().noquote() << fileName << " Uncaught exception at line " << result.lineNumber << ":"
                                     << ScriptText::shortened(result.value.toString());
}

void ScriptInterpreter::reset()
{
    initialize();
    for (const AddedObject& added : std::as_const(m_objects)) {
        if (added.object)
            addObjectInternal(added.object, added.name, false);
    }
}

void ScriptInterpreter::addObject(QObject* object, const QString& name)
{
    addObjectInternal(object, name, true);
}

void ScriptInterpreter::addObjectInternal(QObject* object, const QString& name, bool remember)
{
    if (!object)
        return;
    if (!m_engine)
        initialize();
    QJSEngine* engine = m_engine;
    ScriptBridge* bridge = m_bridge;
    onScriptThread([engine, bridge, object, name] { engine->globalObject().setProperty(name, bridge->face(object)); });
    if (remember)
        m_objects.append({object, name});
}

void ScriptInterpreter::addStartupScript(const QString& fileName)
{
    m_startupScripts.append(fileName);
}

void ScriptInterpreter::setScriptsFolder(const QDir& dir)
{
    m_scriptsFolder = dir;
    emit scriptsFolderChanged(dir.absolutePath());
}

ScriptInterpreterWidget* ScriptInterpreter::createScriptInterpreterWidget(QWidget* parent, bool showFileButtons)
{
    if (!m_engine && !initialize())
        return nullptr;
    return new ScriptInterpreterWidget(this, parent, showFileButtons);
}

void ScriptInterpreter::stop()
{
    if (m_engine && m_depth > 0)
        m_engine->setInterrupted(true);
}

void ScriptInterpreter::runScriptCode(const std::function<void()>& job)
{
    QPointer<ScriptInterpreter> self(this);
    if (m_depth++ == 0)
        emit evaluationStarted();
    onScriptThread(job);
    // The interpreter may have gone while the script ran.
    if (!self)
        return;
    // The script thread has nothing left to run now: a stop that came after
    // the job's last script code ended must not end the next job's first.
    if (m_bridge)
        m_bridge->endPiece();
    if (--m_depth == 0)
        emit evaluationFinished();
    if (m_bridge && m_bridge->hasPending())
        signalQueued();
}

ScriptEvaluation ScriptInterpreter::run(const QString& program, const QString& fileName, int lineNumber)
{
    ScriptEvaluation result;
    QJSEngine* engine = m_engine;
    ScriptBridge* bridge = m_bridge;
    if (!engine)
        return result;
    runScriptCode([&] {
        // Signals heard before the script came first, and those it raised
        // are heard before it counts as ended.
        bridge->deliverPending();
        result = evaluateHere(engine, bridge, program, fileName, lineNumber);
        bridge->deliverPending();
    });
    return result;
}

void ScriptInterpreter::signalQueued()
{
    if (m_deliveryPosted)
        return;
    m_deliveryPosted = true;
    // From the event loop, not from inside whatever emitted the signal.
    QMetaObject::invokeMethod(this, &ScriptInterpreter::deliverSignals, Qt::QueuedConnection);
}

void ScriptInterpreter::deliverSignals()
{
    m_deliveryPosted = false;
    // A running job hears them before it ends.
    if (m_depth > 0 || !m_bridge || !m_bridge->hasPending())
        return;
    ScriptBridge* bridge = m_bridge;
    runScriptCode([bridge] { bridge->deliverPending(); });
}

ScriptEvaluation ScriptInterpreter::evaluate(QJSEngine* engine, const QString& program, const QString& fileName,
                                             int lineNumber)
{
    ScriptInterpreter* owner = engine ? interpreters().value(engine) : nullptr;
    if (!owner)
        return ScriptEvaluation();
    return owner->run(program, fileName, lineNumber);
}

bool ScriptInterpreter::throwScriptError(QJSValue::ErrorType type, const QString& message)
{
    return ScriptBridge::raise(type, message);
}

void ScriptInterpreter::refuseValue(const QString& message)
{
    if (!throwScriptError(QJSValue::RangeError, message))
        qDebug().noquote() << message;
}
