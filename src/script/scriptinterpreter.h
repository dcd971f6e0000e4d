#pragma once

#include <QDir>
#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QWidget;
class ScriptInterpreterWidget;
class ScriptObjectWrapper;

// What one evaluation gave: its value, or the uncaught exception with the
// line it was thrown on and the frames that led there.
struct ScriptEvaluation
{
    QJSValue value;
    bool uncaughtException = false;
    int lineNumber = 0;
    QStringList backtrace; // "function@file:line", innermost first
};

// One script engine with the objects the program shows to scripts, the
// conversions of the model types scripts receive, the start-up scripts and
// the folder of the user's scripts. reset() gives a fresh engine with the
// same objects and conversions. Everything runs on the GUI thread; a script
// runs to its end before anything else happens.
class ScriptInterpreter : public QObject
{
    Q_OBJECT
public:
    explicit ScriptInterpreter(QObject* parent = nullptr);
    ~ScriptInterpreter() override;

    // A new engine, then the start-up scripts; always true.
    bool initialize();
    // None until initialize(); replaced by reset().
    QJSEngine* engine() const { return m_engine; }
    // Runs one script file; failures go to the debug output only.
    void evaluateScript(const QString& fileName);
    void reset();

    // Makes object (not owned) the global name. Scripts see only what the
    // object's own class declares (properties, signals, public slots and
    // invokable methods) and its named children, never what it inherits.
    void addObject(QObject* object, const QString& name);
    void addStartupScript(const QString& fileName);

    // Kept in memory only: each start begins with the program's default.
    void setScriptsFolder(const QDir& dir);
    QDir scriptsFolder() const { return m_scriptsFolder; }

    // The conversions a value of type T takes into and out of scripts; kept
    // across resets. The interpreter converts through them whatever the
    // program hands to scripts (toScriptValue) or takes back (fromScriptValue).
    template <typename T>
    void registerMetaType(QJSValue (*toScript)(QJSEngine*, const T&), void (*fromScript)(const QJSValue&, T&))
    {
        Conversion conversion;
        conversion.toScript = [toScript](QJSEngine* engine, const void* value) {
            return toScript(engine, *static_cast<const T*>(value));
        };
        conversion.fromScript = [fromScript](const QJSValue& value, void* out) {
            fromScript(value, *static_cast<T*>(out));
        };
        m_types.insert(QMetaType::fromType<T>().id(), conversion);
    }

    template <typename T>
    QJSValue toScriptValue(const T& value)
    {
        if (!m_engine)
            initialize();
        const auto it = m_types.constFind(QMetaType::fromType<T>().id());
        return it != m_types.constEnd() ? it->toScript(m_engine, &value) : m_engine->toScriptValue(value);
    }

    template <typename T>
    T fromScriptValue(const QJSValue& value)
    {
        T result{};
        const auto it = m_types.constFind(QMetaType::fromType<T>().id());
        if (it != m_types.constEnd())
            it->fromScript(value, &result);
        else if (m_engine)
            result = m_engine->fromScriptValue<T>(value);
        return result;
    }

    // The console window on this interpreter (made with an engine if there is none yet).
    ScriptInterpreterWidget* createScriptInterpreterWidget(QWidget* parent, bool showFileButtons);

    // Every evaluation goes through here, so that the engine's interpreter
    // hears of it (evaluationStarted(), evaluationFinished()) and the program
    // can raise errors in the script that called it.
    static ScriptEvaluation evaluate(QJSEngine* engine, const QString& program, const QString& fileName = QString(),
                                     int lineNumber = 1);
    // While a script runs: raises message as an error of that type in it and
    // answers true. Outside scripts false, and nothing happens.
    static bool throwScriptError(QJSValue::ErrorType type, const QString& message);
    // A value the program refuses: the running script's RangeError, or a
    // debug line when no script asked for it.
    static void refuseValue(const QString& message);

signals:
    void scriptsFolderChanged(QString folderPath);
    // Around every outermost evaluation in this interpreter's engine.
    void evaluationStarted();
    void evaluationFinished();

private:
    struct Conversion
    {
        std::function<QJSValue(QJSEngine*, const void*)> toScript;
        std::function<void(const QJSValue&, void*)> fromScript;
    };
    struct AddedObject
    {
        QPointer<QObject> object;
        QString name;
    };
    void addObjectInternal(QObject* object, const QString& name, bool remember);

    QJSEngine* m_engine = nullptr;
    QList<AddedObject> m_objects;
    QDir m_scriptsFolder{QString()};
    QStringList m_startupScripts;
    QHash<int, Conversion> m_types;
    // Belongs to the engine it wraps objects for.
    ScriptObjectWrapper* m_wrapper = nullptr;
    int m_depth = 0;
};
