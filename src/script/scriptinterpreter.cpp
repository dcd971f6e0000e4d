#include "scriptinterpreter.h"

#include "scriptinterpreterwidget.h"

#include <QDebug>
#include <QFile>
#include <QMetaMethod>
#include <QTextStream>

namespace {

// The engines evaluating right now, innermost last.
QList<QJSEngine*>& runningEngines()
{
    static QList<QJSEngine*> engines;
    return engines;
}

// Builds the script face of an object: a proxy that passes on only the
// members the object's own class declares, then its named children.
const char* const kWrapperFactory = R"JS(
(function (target, members, children) {
    var own = Object.create(null);
    for (var i = 0; i < members.length; ++i)
        own[members[i]] = true;
    return new Proxy({}, {
        get: function (store, key) {
            if (typeof key === "string") {
                if (own[key])
                    return target[key];
                if (Object.prototype.hasOwnProperty.call(store, key))
                    return store[key];
                var child = children.child(target, key);
                if (child !== undefined)
                    return child;
            }
            return store[key];
        },
        set: function (store, key, value) {
            if (typeof key === "string" && own[key])
                target[key] = value;
            else
                store[key] = value;
            return true;
        },
        has: function (store, key) {
            return (typeof key === "string" && own[key] === true) || key in store;
        }
    });
})
)JS";

QStringList ownMemberNames(const QMetaObject* meta)
{
    QStringList names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const bool visible = method.methodType() == QMetaMethod::Signal
                          || (method.access() == QMetaMethod::Public && method.methodType() != QMetaMethod::Constructor);
        const QString name = QString::fromLatin1(method.name());
        if (visible && !names.contains(name))
            names << name;
    }
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(meta->property(i).name());
        if (!names.contains(name))
            names << name;
    }
    return names;
}

} // namespace

// Wraps objects for one interpreter; its child() is what the wrappers call
// to reach an object's named children.
class ScriptObjectWrapper : public QObject
{
    Q_OBJECT
public:
    explicit ScriptObjectWrapper(QObject* parent) : QObject(parent) {}

    void setEngine(QJSEngine* engine)
    {
        m_engine = engine;
        m_factory = engine->evaluate(QString::fromLatin1(kWrapperFactory));
        m_self = engine->newQObject(this);
    }

    QJSValue wrap(QObject* object)
    {
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        const QStringList names = ownMemberNames(object->metaObject());
        QJSValue members = m_engine->newArray(uint(names.size()));
        for (int i = 0; i < names.size(); ++i)
            members.setProperty(quint32(i), names.at(i));
        return m_factory.call({m_engine->newQObject(object), members, m_self});
    }

    Q_INVOKABLE QJSValue child(QObject* parent, const QString& name)
    {
        if (!parent || name.isEmpty())
            return QJSValue(QJSValue::UndefinedValue);
        for (QObject* child : parent->children()) {
            if (child->objectName() == name)
                return wrap(child);
        }
        return QJSValue(QJSValue::UndefinedValue);
    }

private:
    QJSEngine* m_engine = nullptr;
    QJSValue m_factory;
    QJSValue m_self;
};

ScriptInterpreter::ScriptInterpreter(QObject* parent) : QObject(parent) {}

ScriptInterpreter::~ScriptInterpreter() = default;

bool ScriptInterpreter::initialize()
{
    m_engine = new QJSEngine(this);
    // The wrapper goes with the engine it serves.
    m_wrapper = new ScriptObjectWrapper(m_engine);
    QJSEngine::setObjectOwnership(m_wrapper, QJSEngine::CppOwnership);
    m_wrapper->setEngine(m_engine);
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
                           << result.value.toString();
}

void ScriptInterpreter::reset()
{
    delete m_engine;
    m_engine = nullptr;
    m_wrapper = nullptr;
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
    m_engine->globalObject().setProperty(name, m_wrapper->wrap(object));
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

ScriptEvaluation ScriptInterpreter::evaluate(QJSEngine* engine, const QString& program, const QString& fileName,
                                             int lineNumber)
{
    ScriptEvaluation result;
    if (!engine)
        return result;
    auto* owner = qobject_cast<ScriptInterpreter*>(engine->parent());
    if (owner && owner->m_depth++ == 0)
        emit owner->evaluationStarted();

    QStringList trace;
    runningEngines().append(engine);
    result.value = engine->evaluate(program, fileName, lineNumber, &trace);
    runningEngines().removeLast();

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
        if (result.value.isError()) {
            result.lineNumber = result.value.property(QStringLiteral("lineNumber")).toInt();
            const QString stack = result.value.property(QStringLiteral("stack")).toString();
            if (result.value.property(QStringLiteral("stack")).isString() && !stack.isEmpty())
                result.backtrace = stack.split(QLatin1Char('\n'));
        }
    }

    if (owner && --owner->m_depth == 0)
        emit owner->evaluationFinished();
    return result;
}

bool ScriptInterpreter::throwScriptError(QJSValue::ErrorType type, const QString& message)
{
    if (runningEngines().isEmpty())
        return false;
    runningEngines().last()->throwError(type, message);
    return true;
}

void ScriptInterpreter::refuseValue(const QString& message)
{
    if (!throwScriptError(QJSValue::RangeError, message))
        qDebug().noquote() << message;
}

#include "scriptinterpreter.moc"
