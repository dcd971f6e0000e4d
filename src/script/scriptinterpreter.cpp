#include "scriptinterpreter.h"

#include "scriptbridge.h"
#include "scriptbuiltins.h"
#include "scriptinterpreterwidget.h"
#include "scriptpatterns.h"
#include "scripttext.h"

#include "zqcommon/timer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <utility>

#include <unistd.h>

namespace {

// Which interpreter runs which engine (GUI thread).
QHash<QJSEngine*, ScriptInterpreter*>& interpreters()
{
    static QHash<QJSEngine*, ScriptInterpreter*> known;
    return known;
}

// A result that needs no engine to be read: the GUI thread reads it while
// the engine may already run the next script. The value stands on its own:
// a number, a text, true or false, null or undefined, and any object as
// what the console shows of it.
QJSValue standalone(QJSEngine* engine, const QJSValue& value)
{
    if (value.isUndefined())
        return QJSValue(QJSValue::UndefinedValue);
    if (value.isNull())
        return QJSValue(QJSValue::NullValue);
    if (value.isBool())
        return QJSValue(value.toBool());
    if (value.isNumber())
        return QJSValue(value.toNumber());
    if (!value.isObject())
        return QJSValue(value.toString());
    // Room left for the note of a list cut short, within what the console shows of a text.
    constexpr int kNoteRoom = 100;
    return QJSValue(ScriptBuiltins::display(engine, value, int(ScriptText::kMostShown) - kNoteRoom));
}

// Whether a frame of a backtrace ("function@file:line") lies in script code
// of the program's own (the faces, the stoppable built-ins), which the user
// never wrote.
bool isProgramFrame(const QString& frame)
{
    // The engine may write the file name as a URL ("file:...").
    const qsizetype at = frame.indexOf(QLatin1Char('@'));
    const qsizetype colon = frame.lastIndexOf(QLatin1Char(':'));
    if (at < 0 || colon <= at)
        return false;
    const QStringView file = QStringView(frame).mid(at + 1, colon - at - 1);
    return file.endsWith(ScriptBridge::facesFileName()) || file.endsWith(ScriptBuiltins::fileName());
}

ScriptEvaluation evaluateHere(QJSEngine* engine, ScriptBridge* bridge, const QString& program,
                              const QString& fileName, int lineNumber)
{
    ScriptEvaluation result;
    QStringList trace;
    const QJSValue value = engine->evaluate(program, fileName, lineNumber, &trace);
    // What the script left queued is still its own code.
    ScriptBridge::runPromiseReactions();
    if (bridge->endPiece()) {
        result.interrupted = true;
        result.uncaughtException = true;
        result.value = QJSValue(QCoreApplication::translate("ScriptInterpreter", "The script was stopped."));
        return result;
    }
    result.value = standalone(engine, value);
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
        // An error the program raised in a call is thrown in the faces' code,
        // one of a built-in in the stand-in's: the user's frames, and the
        // line, are those that called it.
        if (std::any_of(result.backtrace.cbegin(), result.backtrace.cend(), isProgramFrame)) {
            result.backtrace.erase(std::remove_if(result.backtrace.begin(), result.backtrace.end(), isProgramFrame),
                                   result.backtrace.end());
            // The engine leaves out the frames of calls made last in a
            // function: innermost, those were the program's own.
            while (!result.backtrace.isEmpty() && result.backtrace.first().startsWith(QLatin1String("[elided tail calls]")))
                result.backtrace.removeFirst();
            const QString innermost = result.backtrace.value(0);
            result.lineNumber = innermost.mid(innermost.lastIndexOf(QLatin1Char(':')) + 1).toInt();
        }
    }
    return result;
}

// The threads of engines let go or replaced, until they have ended (GUI thread).
QList<QThread*>& retiredThreads()
{
    static QList<QThread*> threads;
    return threads;
}

void forgetThread(QThread* thread)
{
    retiredThreads().removeOne(thread);
}

bool waitForThread(QThread* thread, QDeadlineTimer deadline)
{
    if (!thread->wait(deadline))
        return false;
    forgetThread(thread);
    delete thread;
    return true;
}

std::function<qint64()>& memoryReading()
{
    static std::function<qint64()> reading;
    return reading;
}

// The process's resident size, in bytes.
qint64 residentMemory()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long long size = 0;
    long long resident = 0;
    const int read = std::fscanf(statm, "%lld %lld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? qint64(resident) * sysconf(_SC_PAGESIZE) : 0;
}

qint64 memoryInUse()
{
    return memoryReading() ? memoryReading()() : residentMemory();
}

std::function<void(QJSEngine*)>& engineSetUp()
{
    static std::function<void(QJSEngine*)> setUp;
    return setUp;
}

// How often the memory in use is looked at while script code runs: at the
// fastest growth seen (some 400 MB a second) a few tens of megabytes pass.
constexpr int kMemoryCheckMs = 100;
// The script thread's stack (see initialize()).
constexpr uint kScriptStackSize = 256u << 20;
// How long the end of an interpreter waits for its thread: one busy in a
// built-in then runs on alone, and the program is not kept from ending.
constexpr int kThreadEndWaitMs = 500;
// How long a reset waits for the thread of the engine it replaces, whose
// code has ended, to free it: only then is what the scripts held counted anew.
constexpr int kEngineFreedWaitMs = 5000;

} // namespace

// One script thread with its engine and bridge. Shared by the interpreter and
// the jobs queued to it, so that one the interpreter let go lives on until
// its thread has deleted the engine and ended.
struct ScriptInterpreter::Worker
{
    QThread* thread = nullptr;
    // On the thread: its jobs arrive here.
    QObject* context = nullptr;
    // Made and deleted on the thread.
    QJSEngine* engine = nullptr;
    ScriptBridge* bridge = nullptr;
    // GUI thread: the waits for its jobs, whether it was let go, and
    // whether its engine and bridge are made. Until they are (events are
    // handled meanwhile), nothing on the GUI thread reaches either.
    QList<QEventLoop*> waits;
    bool letGo = false;
    bool ready = false;
    // The jobs queued to it, run in order, one at a time: a job that handles
    // events on the thread (promise reactions) never starts the next inside itself.
    QMutex lock;
    std::deque<std::function<void()>> jobs;
    bool busy = false; // script thread

    static void post(const std::shared_ptr<Worker>& worker, std::function<void()> job)
    {
        {
            QMutexLocker locked(&worker->lock);
            worker->jobs.push_back(std::move(job));
        }
        QMetaObject::invokeMethod(worker->context, [worker] { worker->runJobs(); }, Qt::QueuedConnection);
    }

    void runJobs()
    {
        if (busy)
            return;
        busy = true;
        for (;;) {
            std::function<void()> job;
            {
                QMutexLocker locked(&lock);
                if (jobs.empty())
                    break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
        busy = false;
    }
};

ScriptInterpreter::ScriptInterpreter(QObject* parent) : QObject(parent) {}

ScriptInterpreter::~ScriptInterpreter()
{
    // Handles no events: script code still running is interrupted for good,
    // a call of it into the program is refused, and the engine goes with its
    // thread, after whatever was queued there. A built-in of the engine that
    // looks at no stop keeps its thread for as long as it runs: the
    // interpreter goes without it.
    const std::shared_ptr<Worker> worker = m_worker;
    retireWorker();
    if (worker)
        waitForThread(worker->thread, QDeadlineTimer(kThreadEndWaitMs));
}

QJSEngine* ScriptInterpreter::engine() const
{
    return hasEngine() ? m_worker->engine : nullptr;
}

bool ScriptInterpreter::hasEngine() const
{
    return m_worker && m_worker->ready;
}

bool ScriptInterpreter::onScriptThread(const std::shared_ptr<Worker>& worker, const std::function<void()>& job)
{
    // Where the job says it is done; the wait may be over (let go) long before.
    struct Done
    {
        QMutex lock;
        bool done = false;
        QEventLoop* loop = nullptr;
    };
    // One retired meanwhile takes no more jobs: its thread is ending.
    if (worker->letGo)
        return false;
    const auto done = std::make_shared<Done>();
    const auto isDone = [&done] {
        QMutexLocker locked(&done->lock);
        return done->done;
    };
    // The waiting side handles events, among them the script's calls into
    // the program and the user's Stop.
    QEventLoop loop;
    done->loop = &loop;
    Worker::post(worker, [job, done] {
        job();
        QMutexLocker locked(&done->lock);
        done->done = true;
        if (done->loop)
            QMetaObject::invokeMethod(done->loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    worker->waits.append(&loop);
    while (!isDone() && !worker->letGo) {
        // An application that is quitting ends every loop at once: wait event by event then.
        if (loop.exec() != 0 && !isDone() && !worker->letGo)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    worker->waits.removeOne(&loop);
    QMutexLocker locked(&done->lock);
    done->loop = nullptr;
    return done->done;
}

void ScriptInterpreter::retireWorker()
{
    const std::shared_ptr<Worker> worker = std::exchange(m_worker, nullptr);
    if (!worker)
        return;
    if (worker->ready) {
        interpreters().remove(worker->engine);
        worker->bridge->close();
    }
    // Whoever waits for one of its jobs has the answer now.
    worker->letGo = true;
    for (QEventLoop* wait : std::as_const(worker->waits))
        wait->quit();
    // Kept until it has ended, however long a built-in keeps it.
    QThread* thread = worker->thread;
    retiredThreads().append(thread);
    connect(thread, &QThread::finished, thread, [thread] {
        forgetThread(thread);
        thread->deleteLater();
    });
    Worker::post(worker, [worker] {
        delete std::exchange(worker->bridge, nullptr);
        delete std::exchange(worker->engine, nullptr);
        worker->context->deleteLater();
        QThread::currentThread()->quit();
    });
}

bool ScriptInterpreter::initialize()
{
    retireWorker();
    const auto worker = std::make_shared<Worker>();
    worker->thread = new QThread;
    worker->thread->setObjectName(QStringLiteral("script engine"));
    worker->context = new QObject;
    worker->context->moveToThread(worker->thread);
    // A stack with room for the deepest pattern the engine's own compiler
    // takes (a million characters), which it works through recursively: some
    // of it is only met at run time, in a literal of text given to eval. Only
    // what is used of it is ever taken from the machine.
    worker->thread->setStackSize(kScriptStackSize);
    worker->thread->start();
    if (!worker->thread->isRunning()) {
        // The system would not give it: the usual stack, and patterns checked as ever.
        worker->thread->setStackSize(0);
        worker->thread->start();
    }
    m_worker = worker;
    const bool made = onScriptThread(worker, [worker, interpreter = this] {
        worker->engine = new QJSEngine;
        if (engineSetUp())
            engineSetUp()(worker->engine);
        ScriptBuiltins::install(worker->engine);
        worker->bridge = new ScriptBridge(worker->engine, interpreter);
    });
    // Replaced again while it was made: the later one stands.
    if (!made || m_worker != worker)
        return true;
    worker->ready = true;
    interpreters().insert(worker->engine, this);
    emit engineChanged();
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
    const ScriptEvaluation result = evaluate(engine(), program);
    if (result.uncaughtException)
        qDebug().nospace().noquote() << fileName << " Uncaught exception at line " << result.lineNumber << ":"
                                     << ScriptText::shortened(result.value.toString());
}

void ScriptInterpreter::reset()
{
    // Its thread is deleted once it has freed the engine (events are handled meanwhile).
    const QPointer<QThread> replaced = m_worker ? m_worker->thread : nullptr;
    const bool codeEnded = m_worker && m_depth == 0;
    initialize();
    // With the engine went what its scripts held, unless script code let go
    // still runs: what that holds, and frees, is still counted.
    if (codeEnded && (!replaced || waitForThread(replaced, QDeadlineTimer(kEngineFreedWaitMs))) && !m_holding)
        m_held = 0;
    // A copy: the objects are added while events are handled, which may add more.
    const QList<AddedObject> objects = m_objects;
    for (const AddedObject& added : objects) {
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
    if (!m_worker)
        initialize();
    // Remembered first: an engine made while this one is added has it too.
    if (remember)
        m_objects.append({object, name});
    const std::shared_ptr<Worker> worker = m_worker;
    onScriptThread(worker, [worker, object, name] {
        // A stop that came after the last script code ended is no stop of this.
        worker->bridge->endPiece();
        worker->engine->globalObject().setProperty(name, worker->bridge->face(object));
    });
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
    if (!m_worker && !initialize())
        return nullptr;
    return new ScriptInterpreterWidget(this, parent, showFileButtons);
}

void ScriptInterpreter::stop()
{
    stopFor(StopReason::User);
}

void ScriptInterpreter::stopFor(StopReason reason)
{
    if (!hasEngine() || m_depth == 0)
        return;
    // Running out of memory is what the user most needs to hear of.
    if (reason == StopReason::Memory || m_stopReason == StopReason::None)
        m_stopReason = reason;
    QJSEngine* engine = m_worker->engine;
    const bool pending = engine->isInterrupted();
    engine->setInterrupted(true);
    // A stop the engine has not taken up yet keeps its own time.
    if (pending && m_letGoTimer && m_letGoTimer->isActive())
        return;
    m_stopsTakenAtStop = m_worker->bridge->stopsTaken();
    if (!m_letGoTimer) {
        m_letGoTimer = ZqCommonUtils::Timer::create(this);
        m_letGoTimer->setSingleShot(true);
        connect(m_letGoTimer, &ZqCommonUtils::Timer::timeout, this, &ScriptInterpreter::letGoIfStillStopped);
    }
    m_letGoTimer->start(letGoAfterMs);
}

void ScriptInterpreter::letGoIfStillStopped()
{
    if (!hasEngine() || m_depth == 0 || !m_worker->engine->isInterrupted())
        return;
    const quint64 taken = m_worker->bridge->stopsTaken();
    if (taken != m_stopsTakenAtStop) {
        // That stop was taken up; the one pending now came later and has time of its own.
        m_stopsTakenAtStop = taken;
        m_letGoTimer->start(letGoAfterMs);
        return;
    }
    letGo();
}

void ScriptInterpreter::letGo()
{
    // Its calls into the program are refused from now on, and whatever it
    // still runs ends with it; its thread deletes it once it comes back.
    // Until then what it holds counts with the console's.
    QThread* thread = m_worker->thread;
    ++m_letGoRunning;
    connect(thread, &QThread::finished, this, [this] {
        --m_letGoRunning;
        updateHeld();
    });
    retireWorker();
    m_wasLetGo = true;
    watchLetGo(thread);
}

void ScriptInterpreter::watchLetGo(QThread* thread)
{
    // Past the bound and still growing: past where it was let go, by more
    // than the program's own memory moves by meanwhile.
    constexpr qint64 kStillGrowing = qint64(64) << 20;
    m_letGoThread = thread;
    m_letGoWarnAbove = std::max(m_memoryAtStart + memoryBound(), memoryInUse()) + kStillGrowing;
    m_letGoMemoryAtStart = m_memoryAtStart;
    if (!m_letGoWatch) {
        m_letGoWatch = ZqCommonUtils::Timer::create(this);
        connect(m_letGoWatch, &ZqCommonUtils::Timer::timeout, this, &ScriptInterpreter::checkLetGoMemory);
    }
    m_letGoWatch->start(kMemoryCheckMs);
}

void ScriptInterpreter::checkLetGoMemory()
{
    if (!m_letGoThread || m_letGoThread->isFinished()) {
        delete std::exchange(m_letGoWatch, nullptr);
        return;
    }
    const qint64 used = memoryInUse();
    if (used <= m_letGoWarnAbove)
        return;
    // Once: what the user can do about it does not change.
    delete std::exchange(m_letGoWatch, nullptr);
    emit letGoStillGrowing(used - m_letGoMemoryAtStart);
}

void ScriptInterpreter::checkMemory()
{
    if (held() > memoryBound())
        stopFor(StopReason::Memory);
}

void ScriptInterpreter::updateHeld()
{
    const bool running = m_depth > 0 || m_letGoRunning > 0;
    if (running == m_holding)
        return;
    const qint64 used = memoryInUse();
    if (running)
        m_heldFrom = used;
    else
        m_held = std::max<qint64>(0, m_held + used - m_heldFrom);
    m_holding = running;
}

qint64 ScriptInterpreter::held() const
{
    return m_holding ? std::max<qint64>(0, m_held + memoryInUse() - m_heldFrom) : m_held;
}

qint64 ScriptInterpreter::letGoGrowth() const
{
    if (!m_letGoThread || m_letGoThread->isFinished())
        return -1;
    return memoryInUse() - m_letGoMemoryAtStart;
}

QString ScriptInterpreter::stopMessage(bool letGo) const
{
    const QString bound = memoryBoundText();
    // Let go, the script was not stopped: it may still run, and the user should know.
    const QString fresh = tr("A fresh engine takes the next command, without the variables defined before.");
    if (letGo && m_stopReason == StopReason::Memory)
        return tr("The console's scripts held more than %1 of memory and the script did not stop in time, so it "
                  "was let go: it may still run in the background, and use more memory, until it ends.")
                   .arg(bound)
               + QLatin1Char(' ') + fresh;
    if (letGo)
        return tr("The script did not stop in time and was let go: it may still run in the background until it "
                  "ends.")
               + QLatin1Char(' ') + fresh;
    // What they hold stays held after the stop: the user is told how to free it.
    if (m_stopReason == StopReason::Memory)
        return tr("The script was stopped: the console's scripts hold more than %1 of memory. Reset Environment "
                  "frees it, with the variables defined before.")
            .arg(bound);
    return tr("The script was stopped.");
}

QString ScriptInterpreter::handlerLetGoMessage() const
{
    const QString fresh = tr("A fresh engine takes the next command, without the variables defined before.");
    if (m_stopReason == StopReason::Memory)
        return tr("The console's scripts held more than %1 of memory and a function connected to a signal did not "
                  "stop in time, so it was let go: it may still run in the background, and use more memory, until "
                  "it ends.")
                   .arg(memoryBoundText())
               + QLatin1Char(' ') + fresh;
    return tr("A function connected to a signal did not stop in time and was let go: it may still run in the "
              "background until it ends.")
           + QLatin1Char(' ') + fresh;
}

namespace {
qint64& boundSet()
{
    static qint64 bytes = 0;
    return bytes;
}
} // namespace

QString ScriptInterpreter::memoryBoundText()
{
    return QLocale().formattedDataSize(memoryBound(), 0, QLocale::DataSizeTraditionalFormat);
}

void ScriptInterpreter::setMemoryBound(qint64 bytes)
{
    boundSet() = bytes;
}

qint64 ScriptInterpreter::memoryBound()
{
    if (boundSet() > 0)
        return boundSet();
    constexpr qint64 kGigabyte = qint64(1) << 30;
    const qint64 machine = qint64(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    return machine > 0 ? std::min(kGigabyte, machine / 4) : kGigabyte;
}

void ScriptInterpreter::setMemoryInUse(std::function<qint64()> reading)
{
    memoryReading() = std::move(reading);
}

void ScriptInterpreter::setEngineSetUp(std::function<void(QJSEngine*)> setUp)
{
    engineSetUp() = std::move(setUp);
}

bool ScriptInterpreter::waitForScriptThreads(int ms)
{
    const QDeadlineTimer deadline(ms);
    const QList<QThread*> threads = retiredThreads();
    for (QThread* thread : threads)
        waitForThread(thread, deadline);
    return retiredThreads().isEmpty();
}

bool ScriptInterpreter::runScriptCode(const std::function<void()>& job, QString* stoppedWith)
{
    QPointer<ScriptInterpreter> self(this);
    const std::shared_ptr<Worker> worker = m_worker;
    // What the scripts hold near the bound may be what a stopped one left
    // behind and no variable keeps: the engine collects it first, so that it
    // is no longer counted (the engine otherwise collects only as it makes more).
    bool collectFirst = false;
    if (m_depth++ == 0) {
        m_stopReason = StopReason::None;
        m_memoryAtStart = memoryInUse();
        updateHeld();
        collectFirst = held() > memoryBound() / 2;
        m_memoryTimer = ZqCommonUtils::Timer::create(this);
        connect(m_memoryTimer, &ZqCommonUtils::Timer::timeout, this, &ScriptInterpreter::checkMemory);
        m_memoryTimer->start(kMemoryCheckMs);
        emit evaluationStarted();
    }
    const bool ranToEnd = onScriptThread(worker, !collectFirst ? job : [worker, job] {
        worker->engine->collectGarbage();
        job();
    });
    // The interpreter may have gone while the script ran.
    if (!self)
        return ranToEnd;
    if (stoppedWith)
        *stoppedWith = stopMessage(!ranToEnd);
    // The script thread has nothing left to run now: a stop that came after
    // the job's last script code ended must not end the next job's first.
    if (ranToEnd && m_worker == worker)
        worker->bridge->endPiece();
    if (--m_depth == 0) {
        delete std::exchange(m_memoryTimer, nullptr);
        delete std::exchange(m_letGoTimer, nullptr);
        updateHeld();
        emit evaluationFinished();
        if (!self)
            return ranToEnd;
        // The engine was let go: a fresh one with the same objects takes the next script.
        if (std::exchange(m_wasLetGo, false))
            reset();
    }
    if (hasEngine() && m_worker->bridge->hasPending())
        signalQueued();
    return ranToEnd;
}

ScriptEvaluation ScriptInterpreter::run(const QString& program, const QString& fileName, int lineNumber)
{
    const std::shared_ptr<Worker> worker = m_worker;
    if (!worker)
        return ScriptEvaluation();
    // Read on the GUI thread only once the job has run; the job may outlive this call.
    const auto result = std::make_shared<ScriptEvaluation>();
    QString stoppedWith;
    const bool ranToEnd = runScriptCode(
        [worker, result, program, fileName, lineNumber] {
            // Signals heard before the script came first, and those it raised
            // are heard before it counts as ended. A stop ends the script and
            // everything it left waiting: one Stop, not one for each handler.
            worker->bridge->deliverPending();
            *result = evaluateHere(worker->engine, worker->bridge, program, fileName, lineNumber);
            if (result->interrupted)
                worker->bridge->dropPending();
            else
                worker->bridge->deliverPending();
        },
        &stoppedWith);
    if (!ranToEnd) {
        // Also when the interpreter went meanwhile: nothing of it is touched here.
        if (stoppedWith.isEmpty())
            stoppedWith = tr("The script did not stop in time and was let go: it may still run in the background "
                             "until it ends.");
        ScriptEvaluation letGo;
        letGo.uncaughtException = true;
        letGo.interrupted = true;
        letGo.letGo = true;
        letGo.value = QJSValue(stoppedWith);
        return letGo;
    }
    if (result->interrupted)
        result->value = QJSValue(stoppedWith);
    return *result;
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
    // A running job hears them before it ends; an engine still being made
    // has heard none.
    if (m_depth > 0 || !hasEngine() || !m_worker->bridge->hasPending())
        return;
    const QPointer<ScriptInterpreter> self(this);
    const std::shared_ptr<Worker> worker = m_worker;
    const bool ranToEnd = runScriptCode([worker] { worker->bridge->deliverPending(); });
    // Let go, the handler tells nothing of itself any more (its bridge is
    // closed): the user hears of it here, as it is.
    if (!ranToEnd && self)
        emit handlerReported(handlerLetGoMessage());
}

void ScriptInterpreter::reportHandler(const QString& message, bool stopped)
{
    if (!stopped) {
        emit handlerReported(message);
        return;
    }
    // Stopped by the memory bound, the user needs to hear how to free what the scripts hold.
    if (m_stopReason == StopReason::Memory)
        emit handlerReported(tr("Stopped: a function connected to a signal was stopped: the console's scripts hold "
                                "more than %1 of memory. Reset Environment frees it, with the variables defined before.")
                                 .arg(memoryBoundText()));
    else
        emit handlerReported(tr("Stopped: a function connected to a signal was stopped."));
}

ScriptEvaluation ScriptInterpreter::evaluate(QJSEngine* engine, const QString& program, const QString& fileName,
                                             int lineNumber)
{
    ScriptInterpreter* owner = engine ? interpreters().value(engine) : nullptr;
    if (!owner)
        return ScriptEvaluation();
    // The engine compiles a program's regular expression literals before
    // it runs any of it: one it cannot take is refused first, as the stand-ins
    // refuse such a pattern given to RegExp.
    const ScriptPatterns::ProgramProblem problem = ScriptPatterns::programProblem(program, lineNumber);
    if (problem.found()) {
        ScriptEvaluation refused;
        refused.uncaughtException = true;
        refused.lineNumber = problem.line;
        refused.value = QJSValue(QStringLiteral("RangeError: %1").arg(problem.message));
        refused.backtrace << QStringLiteral("%entry@%1:%2").arg(fileName).arg(problem.line);
        return refused;
    }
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
