#pragma once

#include <QHash>
#include <QJSValue>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVariant>

#include <functional>

class QJSEngine;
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
// the script when it returns.
class ScriptBridge : public QObject
{
    Q_OBJECT
public:
    ScriptBridge(QJSEngine* engine, ScriptInterpreter* interpreter);
    ~ScriptBridge() override;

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
    // On the script thread: a signal of an object with handlers was emitted.
    void deliver(int id, int signalIndex, const QVariantList& arguments);

private:
    // Runs work on the GUI thread and waits for it.
    void onGui(const std::function<void()>& work);
    // Throws the error the last call left, if any; true when it did.
    bool throwPending();
    QJSValue toScript(const QVariant& value);
    QVariant fromScript(const QJSValue& value);
    QJSValue faceOf(const ScriptObjectRef& ref);
    // GUI thread: the object's number, given on first sight.
    ScriptObjectRef refOf(QObject* object);
    QVariant toTransport(const QVariant& value);
    bool toParameter(const QVariant& value, QMetaType type, QVariant& out) const;
    bool invoke(QObject* target, const QString& name, const QVariantList& arguments, QVariant& result,
                QString& error);

    QJSEngine* m_engine;
    ScriptInterpreter* m_interpreter;
    QJSValue m_makeFace;
    QJSValue m_idOf;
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
};
