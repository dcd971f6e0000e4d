#include "scriptbridge.h"

#include "scriptinterpreter.h"
#include "scriptsignalrelay.h"

#include <QDebug>
#include <QJSEngine>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QThread>

#include <algorithm>

namespace {

// The property of that name the object's own class declares (none that
// QObject or another base adds), or an invalid one.
QMetaProperty ownProperty(QObject* target, const QString& name)
{
    const QMetaObject* meta = target->metaObject();
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    return index >= meta->propertyOffset() ? meta->property(index) : QMetaProperty();
}

// The face of one program object: each member the object's own class
// declares goes to the bridge by the object's number; a signal also offers
// connect() and disconnect(); other names find the object's named children.
// Only the bridge's owner keeps idOf(), which tells the number behind a face.
const char* const kFaceFactory = R"JS(
(function (bridge) {
    var ids = new WeakMap();
    function face(id, methods, signals, properties) {
        var kinds = Object.create(null);
        var i;
        for (i = 0; i < methods.length; ++i)
            kinds[methods[i]] = "method";
        for (i = 0; i < signals.length; ++i)
            kinds[signals[i]] = "signal";
        // A property is read as one, also where a method has its name.
        for (i = 0; i < properties.length; ++i)
            kinds[properties[i]] = "property";
        var members = Object.create(null);
        function member(name) {
            if (members[name])
                return members[name];
            var f = function () {
                return bridge.call(id, name, Array.prototype.slice.call(arguments));
            };
            if (kinds[name] === "signal") {
                f.connect = function (handler) { bridge.connectSignal(id, name, handler); };
                f.disconnect = function (handler) { bridge.disconnectSignal(id, name, handler); };
            }
            members[name] = f;
            return f;
        }
        var proxy = new Proxy({}, {
            get: function (store, key) {
                if (typeof key === "string") {
                    var kind = kinds[key];
                    if (kind === "property")
                        return bridge.read(id, key);
                    if (kind)
                        return member(key);
                    if (Object.prototype.hasOwnProperty.call(store, key))
                        return store[key];
                    var child = bridge.child(id, key);
                    if (child !== undefined)
                        return child;
                }
                return store[key];
            },
            set: function (store, key, value) {
                if (typeof key === "string" && kinds[key] === "property")
                    bridge.write(id, key, value);
                else
                    store[key] = value;
                return true;
            },
            has: function (store, key) {
                return (typeof key === "string" && kinds[key] !== undefined) || key in store;
            }
        });
        ids.set(proxy, id);
        return proxy;
    }
    return {
        face: face,
        idOf: function (value) {
            var id = (typeof value === "object" && value !== null) ? ids.get(value) : undefined;
            return id === undefined ? -1 : id;
        }
    };
})
)JS";

bool isOwnMember(const QMetaMethod& method)
{
    return method.methodType() == QMetaMethod::Signal
        || (method.access() == QMetaMethod::Public && method.methodType() != QMetaMethod::Constructor);
}

QJSValue namesOf(QJSEngine* engine, const QStringList& names)
{
    QJSValue array = engine->newArray(uint(names.size()));
    for (int i = 0; i < names.size(); ++i)
        array.setProperty(quint32(i), names.at(i));
    return array;
}

// The bridge whose call the GUI thread runs now.
ScriptBridge*& callInProgress()
{
    static ScriptBridge* bridge = nullptr;
    return bridge;
}

} // namespace

ScriptBridge::ScriptBridge(QJSEngine* engine, ScriptInterpreter* interpreter)
    : m_engine(engine), m_interpreter(interpreter)
{
    qRegisterMetaType<ScriptObjectRef>();
    // The engine must never collect its bridge.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    m_self = engine->newQObject(this);
    const QJSValue factory = engine->evaluate(QString::fromLatin1(kFaceFactory)).call({m_self});
    m_makeFace = factory.property(QStringLiteral("face"));
    m_idOf = factory.property(QStringLiteral("idOf"));
    onGui([this] {
        m_relay = new ScriptSignalRelay([this](int id, int signalIndex, const QVariantList& arguments) {
            QVariantList carried;
            for (const QVariant& argument : arguments)
                carried.append(toTransport(argument));
            // The handlers run on the script thread, in the order the signals came.
            QMetaObject::invokeMethod(
                this, [this, id, signalIndex, carried] { deliver(id, signalIndex, carried); }, Qt::QueuedConnection);
        });
    });
}

ScriptBridge::~ScriptBridge()
{
    ScriptSignalRelay* relay = m_relay;
    onGui([relay] { delete relay; });
    m_faces.clear();
    m_handlers.clear();
}

void ScriptBridge::onGui(const std::function<void()>& work)
{
    if (QThread::currentThread() == m_interpreter->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(m_interpreter, work, Qt::BlockingQueuedConnection);
}

bool ScriptBridge::raise(QJSValue::ErrorType type, const QString& message)
{
    ScriptBridge* bridge = callInProgress();
    if (!bridge)
        return false;
    // The first refusal of a call is the one the script hears.
    if (bridge->m_error.isEmpty()) {
        bridge->m_errorType = type;
        bridge->m_error = message;
    }
    return true;
}

bool ScriptBridge::throwPending()
{
    if (m_error.isEmpty())
        return false;
    m_engine->throwError(m_errorType, m_error);
    m_error.clear();
    m_errorType = QJSValue::NoError;
    return true;
}

ScriptObjectRef ScriptBridge::refOf(QObject* object)
{
    if (!object)
        return {};
    int id = m_ids.value(object, 0);
    if (id == 0 || !m_objects.value(id)) {
        id = m_nextId++;
        m_ids.insert(object, id);
        m_objects.insert(id, object);
        QObject::connect(object, &QObject::destroyed, m_relay, [this, object] {
            m_objects.remove(m_ids.take(object));
        });
    }
    return {id, object->metaObject()};
}

QVariant ScriptBridge::toTransport(const QVariant& value)
{
    const QMetaType type = value.metaType();
    if (type.flags() & QMetaType::PointerToQObject)
        return QVariant::fromValue(refOf(*static_cast<QObject* const*>(value.constData())));
    if (type == QMetaType::fromType<QVariantList>()) {
        QVariantList carried;
        for (const QVariant& item : value.toList())
            carried.append(toTransport(item));
        return carried;
    }
    if (type == QMetaType::fromType<QObjectList>()) {
        QVariantList carried;
        for (QObject* item : value.value<QObjectList>())
            carried.append(QVariant::fromValue(refOf(item)));
        return carried;
    }
    return value;
}

QJSValue ScriptBridge::face(QObject* object)
{
    ScriptObjectRef ref;
    onGui([&] { ref = refOf(object); });
    return faceOf(ref);
}

QJSValue ScriptBridge::faceOf(const ScriptObjectRef& ref)
{
    if (ref.id < 0 || !ref.meta)
        return QJSValue(QJSValue::NullValue);
    const auto known = m_faces.constFind(ref.id);
    if (known != m_faces.constEnd())
        return *known;
    // The class's own members only; the class data is the same on every thread.
    QStringList methods, signalNames, properties;
    for (int i = ref.meta->methodOffset(); i < ref.meta->methodCount(); ++i) {
        const QMetaMethod method = ref.meta->method(i);
        if (!isOwnMember(method))
            continue;
        QStringList& list = method.methodType() == QMetaMethod::Signal ? signalNames : methods;
        const QString name = QString::fromLatin1(method.name());
        if (!list.contains(name))
            list.append(name);
    }
    for (int i = ref.meta->propertyOffset(); i < ref.meta->propertyCount(); ++i)
        properties.append(QString::fromLatin1(ref.meta->property(i).name()));
    const QJSValue made = m_makeFace.call({ref.id, namesOf(m_engine, methods), namesOf(m_engine, signalNames),
                                           namesOf(m_engine, properties)});
    m_faces.insert(ref.id, made);
    return made;
}

QJSValue ScriptBridge::toScript(const QVariant& value)
{
    if (!value.isValid())
        return QJSValue(QJSValue::UndefinedValue);
    if (value.metaType() == QMetaType::fromType<ScriptObjectRef>())
        return faceOf(value.value<ScriptObjectRef>());
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList items = value.toList();
        QJSValue array = m_engine->newArray(uint(items.size()));
        for (int i = 0; i < items.size(); ++i)
            array.setProperty(quint32(i), toScript(items.at(i)));
        return array;
    }
    return m_engine->toScriptValue(value);
}

QVariant ScriptBridge::fromScript(const QJSValue& value)
{
    const int id = m_idOf.call({value}).toInt();
    if (id >= 0)
        return QVariant::fromValue(ScriptObjectRef{id, nullptr});
    if (value.isArray()) {
        QVariantList items;
        const int length = value.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < length; ++i)
            items.append(fromScript(value.property(quint32(i))));
        return items;
    }
    if (value.isUndefined() || value.isNull())
        return QVariant();
    return value.toVariant();
}

bool ScriptBridge::toParameter(const QVariant& value, QMetaType type, QVariant& out) const
{
    if (type == QMetaType::fromType<QVariant>()) {
        out = QVariant::fromValue(value);
        return true;
    }
    if (type.flags() & QMetaType::PointerToQObject) {
        QObject* object = nullptr;
        if (value.metaType() == QMetaType::fromType<ScriptObjectRef>()) {
            object = m_objects.value(value.value<ScriptObjectRef>().id);
            if (!object || !type.metaObject() || !object->metaObject()->inherits(type.metaObject()))
                return false;
        } else if (value.isValid()) {
            return false;
        }
        out = QVariant(type, &object);
        return true;
    }
    // A program object never passes for a number or a text.
    if (value.metaType() == QMetaType::fromType<ScriptObjectRef>())
        return false;
    out = value;
    if (!out.isValid())
        out = QVariant(type);
    return out.convert(type);
}

bool ScriptBridge::invoke(QObject* target, const QString& name, const QVariantList& arguments, QVariant& result,
                          QString& error)
{
    const QMetaObject* meta = target->metaObject();
    const QByteArray wanted = name.toLatin1();
    bool named = false;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != wanted || !isOwnMember(method))
            continue;
        named = true;
        if (method.parameterCount() != arguments.size() || arguments.size() > 10)
            continue;
        QVariantList converted;
        bool fits = true;
        for (int p = 0; p < arguments.size() && fits; ++p) {
            QVariant parameter;
            fits = toParameter(arguments.at(p), method.parameterMetaType(p), parameter);
            converted.append(parameter);
        }
        if (!fits)
            continue;
        QGenericArgument given[10];
        const QList<QByteArray> types = method.parameterTypes();
        for (int p = 0; p < converted.size(); ++p)
            given[p] = QGenericArgument(types.at(p).constData(), converted.at(p).constData());
        const QMetaType returned = method.returnMetaType();
        QVariant answer;
        QGenericReturnArgument back;
        if (returned.isValid() && returned.id() != QMetaType::Void) {
            answer = QVariant(returned);
            back = QGenericReturnArgument(method.typeName(), answer.data());
        }
        if (!method.invoke(target, Qt::DirectConnection, back, given[0], given[1], given[2], given[3], given[4],
                           given[5], given[6], given[7], given[8], given[9])) {
            error = QStringLiteral("%1 could not be called").arg(name);
            return false;
        }
        result = toTransport(answer);
        return true;
    }
    error = named ? QStringLiteral("%1 does not take these arguments").arg(name)
                  : QStringLiteral("%1 is not a function").arg(name);
    return false;
}

QJSValue ScriptBridge::call(int id, const QString& name, const QJSValue& args)
{
    QVariantList arguments;
    const int length = args.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < length; ++i)
        arguments.append(fromScript(args.property(quint32(i))));
    QVariant result;
    QString error;
    onGui([&] {
        QObject* target = m_objects.value(id);
        if (!target) {
            error = QStringLiteral("the object behind %1 no longer exists").arg(name);
            return;
        }
        callInProgress() = this;
        invoke(target, name, arguments, result, error);
        callInProgress() = nullptr;
    });
    if (throwPending())
        return QJSValue(QJSValue::UndefinedValue);
    if (!error.isEmpty()) {
        m_engine->throwError(QJSValue::TypeError, error);
        return QJSValue(QJSValue::UndefinedValue);
    }
    return toScript(result);
}

QJSValue ScriptBridge::read(int id, const QString& name)
{
    QVariant result;
    onGui([&] {
        QObject* target = m_objects.value(id);
        if (!target)
            return;
        const QMetaProperty property = ownProperty(target, name);
        if (property.isValid())
            result = toTransport(property.read(target));
    });
    return toScript(result);
}

void ScriptBridge::write(int id, const QString& name, const QJSValue& value)
{
    const QVariant given = fromScript(value);
    onGui([&] {
        QObject* target = m_objects.value(id);
        if (!target)
            return;
        const QMetaProperty property = ownProperty(target, name);
        if (!property.isValid())
            return;
        QVariant converted;
        callInProgress() = this;
        if (toParameter(given, property.metaType(), converted))
            property.write(target, converted);
        callInProgress() = nullptr;
    });
    throwPending();
}

QJSValue ScriptBridge::child(int id, const QString& name)
{
    QVariant found;
    onGui([&] {
        QObject* parent = m_objects.value(id);
        if (!parent || name.isEmpty())
            return;
        for (QObject* c : parent->children()) {
            if (c->objectName() == name) {
                found = QVariant::fromValue(refOf(c));
                return;
            }
        }
    });
    return found.isValid() ? toScript(found) : QJSValue(QJSValue::UndefinedValue);
}

void ScriptBridge::connectSignal(int id, const QString& name, const QJSValue& handler)
{
    if (!handler.isCallable()) {
        m_engine->throwError(QJSValue::TypeError, QStringLiteral("%1.connect takes a function").arg(name));
        return;
    }
    int signalIndex = -1;
    onGui([&] {
        QObject* sender = m_objects.value(id);
        if (!sender)
            return;
        const QMetaObject* meta = sender->metaObject();
        const QByteArray wanted = name.toLatin1();
        // An overloaded signal is heard in the form with the most arguments.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && method.name() == wanted
                && (signalIndex < 0 || method.parameterCount() > meta->method(signalIndex).parameterCount()))
                signalIndex = i;
        }
        if (signalIndex >= 0)
            m_relay->listen(sender, signalIndex, id);
    });
    if (signalIndex < 0)
        return;
    m_signalIndex.insert(qMakePair(id, name), signalIndex);
    m_handlers[qMakePair(id, signalIndex)].append(handler);
}

void ScriptBridge::disconnectSignal(int id, const QString& name, const QJSValue& handler)
{
    const auto index = m_signalIndex.constFind(qMakePair(id, name));
    if (index == m_signalIndex.constEnd())
        return;
    QList<QJSValue>& handlers = m_handlers[qMakePair(id, *index)];
    const auto found = std::find_if(handlers.begin(), handlers.end(),
                                    [&handler](const QJSValue& known) { return known.strictlyEquals(handler); });
    if (found != handlers.end())
        handlers.erase(found);
}

void ScriptBridge::deliver(int id, int signalIndex, const QVariantList& arguments)
{
    const QList<QJSValue> handlers = m_handlers.value(qMakePair(id, signalIndex));
    if (handlers.isEmpty())
        return;
    QJSValueList values;
    for (const QVariant& argument : arguments)
        values.append(toScript(argument));
    for (QJSValue handler : handlers) {
        const QJSValue result = handler.call(values);
        if (result.isError())
            qDebug().noquote() << "Script: a signal handler failed:" << result.toString();
    }
}
