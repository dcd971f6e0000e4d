#pragma once

#include <QHash>
#include <QJSValue>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class QJSEngine;
class QThread;
class ScriptInterpreter;
class ScriptSignalRelay;

// A program object as it travels between the GUI thread and the script
// thread: its number in the bridge and its class.
struct ScriptObjectRef
{
    int id = -1;
    const QMetaObject* meta = nullptr;
};
Q_DECLARE_METATYPE(ScriptObjectRef)

// Carries scripts' calls to the program's objects across to the GUI thread.
// It lives on the script thread with its engine; scripts reach it only
// through the faces it makes, never by name. Each call waits until the GUI
// thread has run it; an error the program raised meanwhile is thrown into
// the script when it returns. Signals of the program's objects wait in a
// queue until the interpreter has the script thread run their handlers.
class ScriptBridge : public QObject
{
    Q_OBJECT
public:
    ScriptBridge(QJSEngine* engine, ScriptInterpreter* interpreter);
    ~ScriptBridge() override;

    // GUI thread, before the bridge goes: script code running now is
    // interrupted for good, a call waiting for the GUI thread is refused,
    // and no signal is heard any more.
    void close();
    // Script thread, after a piece of script code: whether stop() ended it.
    // The engine then takes script code again, unless the bridge is closing.
    bool endPiece();
    // How many stops endPiece() has taken up (any thread).
    quint64 stopsTaken() const { return m_stopsTaken; }
    // Script thread: runs the promise reactions script code left queued, and
    // those they queue, until none is left.
    static void runPromiseReactions();

    // The face of object (GUI thread objects only); null for none.
    QJSValue face(QObject* object);

    // What a face offers: its members, called from its scripts.
    Q_INVOKABLE QJSValue call(int id, const QString& name, const QJSValue& args);
    Q_INVOKABLE QJSValue read(int id, const QString& name);
    Q_INVOKABLE void write(int id, const QString& name, const QJSValue& value);
    Q_INVOKABLE QJSValue child(int id, const QString& name);
    Q_INVOKABLE void connectSignal(int id, const QString& name, const QJSValue& handler);
    Q_INVOKABLE void disconnectSignal(int id, const QString& name, const QJSValue& handler);

    // On the GUI thread, while a call runs: the error to throw once it returns.
    static bool raise(QJSValue::ErrorType type, const QString& message);
    // Whether signals wait for their handlers (any thread).
    bool hasPending() const;
    // Script thread: runs the handlers of the signals heard so far, in
    // order, and of those they raise, until none waits or Stop ends one.
    void deliverPending();
    // The signals heard so far go unheard (any thread).
    void dropPending();
    // The name of the faces' own script code in backtraces; frames there are
    // the program's, never the user's.
    static QString facesFileName();

private:
    struct Delivery
    {
        int id;
        int signalIndex;
        QVariantList arguments;
    };
    struct CallSync;
    // Runs the handlers of one signal; false when Stop ended one of them.
    bool deliver(const Delivery& delivery);
    // Script thread: a handler's end the user is told of (handlerReported()):
    // the message of one that failed, or that it was stopped.
    void report(const QString& message, bool stopped = false);
    // Runs work on the GUI thread and waits for it; false when the bridge
    // closed before the GUI thread took it up, and work never ran.
    bool onGui(const std::function<void()>& work);
    // Throws the error the last call left, if any; true when it did.
    bool throwPending();
    QJSValue toScript(const QVariant& value);
    // The error for a value the program never takes, with the reason (see
    // the definition); NoError for one it does.
    QJSValue::ErrorType fromScript(const QJSValue& value, QVariant& out, QString& why);
    QJSValue::ErrorType fromScript(const QJSValue& value, QVariant& out, QString& why, int depth, qsizetype& items);
    QJSValue faceOf(const ScriptObjectRef& ref);
    // Whether the running script code was stopped. Once it is, nothing may
    // call into the engine's script code from within a call the script made:
    // each such call the engine cuts short leaves its stack the worse, and a
    // list's worth of them (one for every item) crashes its collector.
    bool stopped() const;
    // Raises the stop in the script when there was one; true then.
    bool throwIfStopped();
    // GUI thread: the object's number, given on first sight.
    ScriptObjectRef refOf(QObject* object);
    QVariant toTransport(const QVariant& value);
    // False when value does not fit type; a value of the right kind that the
    // type cannot hold (out of its range, a fraction for a whole number, not
    // finite) leaves the reason in complaint.
    bool toParameter(const QVariant& value, QMetaType type, QVariant& out, QString* complaint) const;
    bool invoke(QObject* target, const QString& name, const QVariantList& arguments, QVariant& result,
                QJSValue::ErrorType& errorType, QString& error);

    QJSEngine* m_engine;
    // Used only while the bridge is open: an engine let go outlives it.
    ScriptInterpreter* m_interpreter;
    QThread* m_guiThread;
    QJSValue m_makeFace;
    QJSValue m_idOf;
    QJSValue m_deliver;
    QJSValue m_self;
    // Script thread.
    QHash<int, QJSValue> m_faces;
    QHash<QPair<int, int>, QList<QJSValue>> m_handlers;
    QHash<QPair<int, QString>, int> m_signalIndex;
    // GUI thread.
    QHash<int, QPointer<QObject>> m_objects;
    QHash<QObject*, int> m_ids;
    int m_nextId = 1;
    ScriptSignalRelay* m_relay = nullptr;
    QJSValue::ErrorType m_errorType = QJSValue::NoError;
    QString m_error;
    // Both threads.
    std::shared_ptr<CallSync> m_calls;
    std::atomic<bool> m_closing{false};
    std::atomic<quint64> m_stopsTaken{0};
    mutable QMutex m_pendingLock;
    QList<Delivery> m_pending;
};
