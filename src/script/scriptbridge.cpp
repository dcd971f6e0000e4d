#include "scriptbridge.h"

#include "scriptbuiltins.h"
#include "scriptinterpreter.h"
#include "scriptsignalrelay.h"
#include "scripttext.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QJSEngine>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <cmath>
#include <limits>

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
    var apply = Reflect.apply;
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
        // Calls a signal's handler and tells whether it threw: a thrown text
        // or number is a failure as much as a thrown Error.
        deliver: function (handler, args) {
            try {
                return { threw: false, value: apply(handler, undefined, args) };
            } catch (e) {
                return { threw: true, value: e };
            }
        },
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

QString bridgeTr(const char* text)
{
    return QCoreApplication::translate("ScriptBridge", text);
}

// A number as scripts write it ("1e+21", "NaN", "2.5").
QString scriptNumber(double number)
{
    return QJSValue(number).toString();
}

// What a value is that the program never takes, without running any of its
// script code (an object's own toString could run for ever).
QString kindOf(const QJSValue& value)
{
    if (value.isCallable())
        return bridgeTr("a function");
    if (value.isObject())
        return bridgeTr("an object that is no list and none of the program's objects");
    return bridgeTr("a symbol");
}

// Whether the type is a whole number, and the numbers it holds: lowest up to
// (not including) beyond, both powers of two and so exact as doubles.
bool wholeNumberRange(QMetaType type, double& lowest, double& beyond)
{
    bool isSigned = true;
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        break;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        isSigned = false;
        break;
    default:
        if (!(type.flags() & QMetaType::IsEnumeration))
            return false;
        break;
    }
    const int bits = int(type.sizeOf()) * 8;
    beyond = std::ldexp(1.0, isSigned ? bits - 1 : bits);
    lowest = isSigned ? -beyond : 0.0;
    return true;
}

bool isRealNumber(QMetaType type)
{
    return type.id() == QMetaType::Double || type.id() == QMetaType::Float;
}

// Why a number does not fit a parameter of that type; empty when it fits.
// Checked before any conversion, which would wrap or cut it silently.
QString numberComplaint(double number, QMetaType type)
{
    double lowest = 0;
    double beyond = 0;
    const bool whole = wholeNumberRange(type, lowest, beyond);
    if (!whole && !isRealNumber(type))
        return QString();
    if (!std::isfinite(number))
        return bridgeTr("is %1, not a finite number").arg(scriptNumber(number));
    if (whole && std::trunc(number) != number)
        return bridgeTr("is %1, not a whole number").arg(scriptNumber(number));
    if (whole && (number < lowest || number >= beyond)) {
        // beyond - 1 is no double for 64 bits: the highest whole number in two halves.
        const quint64 half = quint64(beyond / 2);
        return bridgeTr("is %1, outside %2 to %3")
            .arg(scriptNumber(number), QString::number(qint64(lowest)), QString::number(half - 1 + half));
    }
    if (type.id() == QMetaType::Float && std::fabs(number) > double(std::numeric_limits<float>::max()))
        return bridgeTr("is %1, too large for this number").arg(scriptNumber(number));
    return QString();
}

const char* const kFacesFile = "lumaplot-script-faces";

// Any member of an object the program has freed, read, written or called.
QString goneMessage(const QString& member)
{
    return QStringLiteral("the object behind %1 no longer exists").arg(member);
}

} // namespace

// Calls of the script thread into the GUI thread and whether the GUI thread
// took one up; shared with calls still queued when the bridge goes.
struct ScriptBridge::CallSync
{
    enum State { Waiting, Running, Done, Abandoned };
    QMutex lock;
    QWaitCondition changed;
};

QString ScriptBridge::facesFileName()
{
    return QString::fromLatin1(kFacesFile);
}

ScriptBridge::ScriptBridge(QJSEngine* engine, ScriptInterpreter* interpreter)
    : m_engine(engine), m_interpreter(interpreter), m_guiThread(interpreter->thread()),
      m_calls(std::make_shared<CallSync>())
{
    qRegisterMetaType<ScriptObjectRef>();
    // The engine must never collect its bridge.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    m_self = engine->newQObject(this);
    const QJSValue factory = engine->evaluate(QString::fromLatin1(kFaceFactory), facesFileName()).call({m_self});
    m_makeFace = factory.property(QStringLiteral("face"));
    m_idOf = factory.property(QStringLiteral("idOf"));
    m_deliver = factory.property(QStringLiteral("deliver"));
    onGui([this] {
        m_relay = new ScriptSignalRelay([this](int id, int signalIndex, const QVariantList& arguments) {
            Delivery delivery{id, signalIndex, {}};
            for (const QVariant& argument : arguments)
                delivery.arguments.append(toTransport(argument));
            {
                QMutexLocker locked(&m_pendingLock);
                m_pending.append(delivery);
            }
            // The handlers are script code like any other: the interpreter
            // runs them, and its Stop ends them.
            m_interpreter->signalQueued();
        });
    });
}

ScriptBridge::~ScriptBridge()
{
    m_faces.clear();
    m_handlers.clear();
}

void ScriptBridge::close()
{
    {
        // Under the calls' lock, so a call about to wait sees it.
        QMutexLocker locked(&m_calls->lock);
        m_closing = true;
        m_calls->changed.wakeAll();
    }
    // Interrupted for good: script code still to come ends at once too.
    m_engine->setInterrupted(true);
    delete m_relay;
    m_relay = nullptr;
    dropPending();
}

bool ScriptBridge::endPiece()
{
    if (!m_engine->isInterrupted())
        return false;
    if (!m_closing)
        m_engine->setInterrupted(false);
    ++m_stopsTaken;
    return true;
}

bool ScriptBridge::stopped() const
{
    return m_engine->isInterrupted();
}

bool ScriptBridge::throwIfStopped()
{
    if (!stopped())
        return false;
    m_engine->throwError(bridgeTr("The script was stopped."));
    return true;
}

void ScriptBridge::runPromiseReactions()
{
    // The engine queues them as events of its script thread: handled here
    // until none is left, those they queue in turn included. Once stopped,
    // each ends as it starts, so the queue runs dry.
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    while (dispatcher && dispatcher->processEvents(QEventLoop::ExcludeUserInputEvents)) {
    }
}

bool ScriptBridge::onGui(const std::function<void()>& work)
{
    if (QThread::currentThread() == m_guiThread) {
        work();
        return true;
    }
    const std::shared_ptr<CallSync> calls = m_calls;
    const auto state = std::make_shared<CallSync::State>(CallSync::Waiting);
    // Not a blocking queued call: the GUI thread may be closing the bridge,
    // and then it neither runs the call nor waits for it. Posted under the
    // lock close() takes, so the interpreter is still there to take it.
    QMutexLocker locked(&calls->lock);
    if (m_closing)
        return false;
    QMetaObject::invokeMethod(
        m_interpreter,
        [calls, state, &work] {
            {
                QMutexLocker locked(&calls->lock);
                if (*state == CallSync::Abandoned)
                    return;
                *state = CallSync::Running;
            }
            work();
            QMutexLocker locked(&calls->lock);
            *state = CallSync::Done;
            calls->changed.wakeAll();
        },
        Qt::QueuedConnection);
    while (*state != CallSync::Done) {
        if (m_closing && *state == CallSync::Waiting) {
            *state = CallSync::Abandoned;
            return false;
        }
        calls->changed.wait(&calls->lock);
    }
    return true;
}

bool ScriptBridge::hasPending() const
{
    QMutexLocker locked(&m_pendingLock);
    return !m_pending.isEmpty();
}

void ScriptBridge::deliverPending()
{
    for (;;) {
        Delivery next;
        {
            QMutexLocker locked(&m_pendingLock);
            if (m_pending.isEmpty())
                return;
            next = m_pending.takeFirst();
        }
        if (!deliver(next)) {
            // Stopped: the signals waiting behind go too, or a handler that
            // raises its own signal again would outlast every Stop.
            dropPending();
            return;
        }
    }
}

void ScriptBridge::dropPending()
{
    QMutexLocker locked(&m_pendingLock);
    m_pending.clear();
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
    if (stopped())
        return QJSValue(QJSValue::NullValue);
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
    // Stopped: no faces are made (script code), and a list ends here.
    if (!value.isValid() || stopped())
        return QJSValue(QJSValue::UndefinedValue);
    if (value.metaType() == QMetaType::fromType<ScriptObjectRef>())
        return faceOf(value.value<ScriptObjectRef>());
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList items = value.toList();
        QJSValue array = m_engine->newArray(uint(items.size()));
        for (int i = 0; i < items.size() && !stopped(); ++i)
            array.setProperty(quint32(i), toScript(items.at(i)));
        return array;
    }
    return m_engine->toScriptValue(value);
}

// Only numbers, texts, true and false, lists of these and the program's own
// objects reach the program; null and undefined stand for no value. Anything
// else (a symbol, a function, any other object) is refused before it is
// converted: the engine's own conversion of a symbol does not survive it.
// Lists are taken only as deep and as long as no list the program takes
// ever is: a list that holds itself, or a sparse one of a billion places,
// would otherwise take the program's stack or memory.
QJSValue::ErrorType ScriptBridge::fromScript(const QJSValue& value, QVariant& out, QString& why)
{
    qsizetype items = 0;
    return fromScript(value, out, why, 0, items);
}

QJSValue::ErrorType ScriptBridge::fromScript(const QJSValue& value, QVariant& out, QString& why, int depth,
                                             qsizetype& items)
{
    constexpr int kDeepest = 32;
    constexpr qsizetype kMostItems = 1000000;
    if (value.isUndefined() || value.isNull()) {
        out = QVariant();
        return QJSValue::NoError;
    }
    if (value.isBool()) {
        out = QVariant(value.toBool());
        return QJSValue::NoError;
    }
    if (value.isNumber()) {
        out = QVariant(value.toNumber());
        return QJSValue::NoError;
    }
    if (value.isString()) {
        out = QVariant(value.toString());
        return QJSValue::NoError;
    }
    // Stopped, not a step further into the script's values: the lookups
    // below run script code (a face's, or a getter's of the script's own).
    if (stopped())
        return QJSValue::GenericError;
    const QJSValue known = m_idOf.call({value});
    if (stopped())
        return QJSValue::GenericError;
    const int id = known.toInt();
    if (id >= 0) {
        out = QVariant::fromValue(ScriptObjectRef{id, nullptr});
        return QJSValue::NoError;
    }
    if (!value.isArray()) {
        why = bridgeTr("is or holds %1, which the program does not take").arg(kindOf(value));
        return QJSValue::TypeError;
    }
    if (depth == kDeepest) {
        why = bridgeTr("holds lists within lists more than %1 deep").arg(kDeepest);
        return QJSValue::RangeError;
    }
    const double length = value.property(QStringLiteral("length")).toNumber();
    if (stopped())
        return QJSValue::GenericError;
    items += qsizetype(length);
    if (items > kMostItems) {
        why = bridgeTr("holds more than %1 list places").arg(kMostItems);
        return QJSValue::RangeError;
    }
    QVariantList list;
    for (quint32 i = 0; i < quint32(length); ++i) {
        QVariant item;
        const QJSValue next = value.property(i);
        if (stopped())
            return QJSValue::GenericError;
        const QJSValue::ErrorType refused = fromScript(next, item, why, depth + 1, items);
        if (refused != QJSValue::NoError)
            return refused;
        list.append(item);
    }
    out = list;
    return QJSValue::NoError;
}

bool ScriptBridge::toParameter(const QVariant& value, QMetaType type, QVariant& out, QString* complaint) const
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
    const auto fits = [&](double number) {
        const QString why = numberComplaint(number, type);
        if (!why.isEmpty() && complaint)
            *complaint = why;
        return why.isEmpty();
    };
    const bool isNumber = value.metaType() == QMetaType::fromType<double>();
    if (isNumber && !fits(value.toDouble()))
        return false;
    out = value;
    if (!out.isValid())
        out = QVariant(type);
    if (!out.convert(type))
        return false;
    // A text read as a real number ("inf") is checked as the number it gave.
    return isNumber || !isRealNumber(type) || fits(out.toDouble());
}

bool ScriptBridge::invoke(QObject* target, const QString& name, const QVariantList& arguments, QVariant& result,
                          QJSValue::ErrorType& errorType, QString& error)
{
    const QMetaObject* meta = target->metaObject();
    const QByteArray wanted = name.toLatin1();
    bool named = false;
    // Why the first method of that name and number of arguments refused them.
    QString complaint;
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
            QString why;
            fits = toParameter(arguments.at(p), method.parameterMetaType(p), parameter, &why);
            if (!why.isEmpty() && complaint.isEmpty()) {
                // The parameter's own name, where the member declares one, tells which value it is.
                const QByteArray parameterName = method.parameterNames().value(p);
                const QString which = parameterName.isEmpty()
                                          ? bridgeTr("argument %1").arg(p + 1)
                                          : bridgeTr("argument %1 (%2)").arg(p + 1).arg(QString::fromLatin1(parameterName));
                complaint = bridgeTr("%1: %2 %3.").arg(name, which, why);
            }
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
            errorType = QJSValue::TypeError;
            error = QStringLiteral("%1 could not be called").arg(name);
            return false;
        }
        result = toTransport(answer);
        return true;
    }
    if (!complaint.isEmpty()) {
        errorType = QJSValue::RangeError;
        error = complaint;
        return false;
    }
    errorType = QJSValue::TypeError;
    error = named ? QStringLiteral("%1 does not take these arguments").arg(name)
                  : QStringLiteral("%1 is not a function").arg(name);
    return false;
}

QJSValue ScriptBridge::call(int id, const QString& name, const QJSValue& args)
{
    QVariantList arguments;
    const int length = args.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < length; ++i) {
        QVariant argument;
        QString why;
        const QJSValue::ErrorType refused = fromScript(args.property(quint32(i)), argument, why);
        if (refused != QJSValue::NoError) {
            if (!throwIfStopped())
                m_engine->throwError(refused, bridgeTr("%1: argument %2 %3.").arg(name).arg(i + 1).arg(why));
            return QJSValue(QJSValue::UndefinedValue);
        }
        arguments.append(argument);
    }
    QVariant result;
    QJSValue::ErrorType errorType = QJSValue::TypeError;
    QString error;
    const bool called = onGui([&] {
        QObject* target = m_objects.value(id);
        if (!target) {
            error = goneMessage(name);
            return;
        }
        callInProgress() = this;
        invoke(target, name, arguments, result, errorType, error);
        callInProgress() = nullptr;
    });
    if (!called) {
        m_engine->throwError(bridgeTr("The program is closing."));
        return QJSValue(QJSValue::UndefinedValue);
    }
    if (throwPending())
        return QJSValue(QJSValue::UndefinedValue);
    if (!error.isEmpty()) {
        m_engine->throwError(errorType, error);
        return QJSValue(QJSValue::UndefinedValue);
    }
    return toScript(result);
}

QJSValue ScriptBridge::read(int id, const QString& name)
{
    QVariant result;
    bool gone = false;
    onGui([&] {
        QObject* target = m_objects.value(id);
        gone = !target;
        if (gone)
            return;
        const QMetaProperty property = ownProperty(target, name);
        if (!property.isValid())
            return;
        // A getter may refuse too (an object that is gone).
        callInProgress() = this;
        result = toTransport(property.read(target));
        callInProgress() = nullptr;
    });
    if (gone) {
        m_engine->throwError(QJSValue::TypeError, goneMessage(name));
        return QJSValue(QJSValue::UndefinedValue);
    }
    if (throwPending())
        return QJSValue(QJSValue::UndefinedValue);
    return toScript(result);
}

void ScriptBridge::write(int id, const QString& name, const QJSValue& value)
{
    QVariant given;
    QString complaint;
    bool readOnly = false;
    bool gone = false;
    const QJSValue::ErrorType refused = fromScript(value, given, complaint);
    if (refused != QJSValue::NoError) {
        if (!throwIfStopped())
            m_engine->throwError(refused, bridgeTr("%1: the value %2.").arg(name, complaint));
        return;
    }
    onGui([&] {
        QObject* target = m_objects.value(id);
        gone = !target;
        if (gone)
            return;
        const QMetaProperty property = ownProperty(target, name);
        if (!property.isValid())
            return;
        // One that is only read, as the output pane's readOnly, stays as it is.
        if (!property.isWritable()) {
            readOnly = true;
            return;
        }
        QVariant converted;
        callInProgress() = this;
        if (toParameter(given, property.metaType(), converted, &complaint))
            property.write(target, converted);
        callInProgress() = nullptr;
    });
    if (gone || readOnly) {
        m_engine->throwError(QJSValue::TypeError,
                             gone ? goneMessage(name) : bridgeTr("%1 can only be read.").arg(name));
        return;
    }
    if (!complaint.isEmpty()) {
        m_engine->throwError(QJSValue::RangeError, bridgeTr("%1: the value %2.").arg(name, complaint));
        return;
    }
    throwPending();
}

QJSValue ScriptBridge::child(int id, const QString& name)
{
    QVariant found;
    onGui([&] {
        QObject* parent = m_objects.value(id);
        // Qt names the parts it builds its own classes from "qt_...": they
        // are no objects of the program's, and would open all of Qt's members.
        if (!parent || name.isEmpty() || name.startsWith(QLatin1String("qt_")))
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

bool ScriptBridge::deliver(const Delivery& delivery)
{
    const QList<QJSValue> handlers = m_handlers.value(qMakePair(delivery.id, delivery.signalIndex));
    if (handlers.isEmpty())
        return true;
    QJSValue values = m_engine->newArray(uint(delivery.arguments.size()));
    for (int i = 0; i < delivery.arguments.size(); ++i)
        values.setProperty(quint32(i), toScript(delivery.arguments.at(i)));
    for (const QJSValue& handler : handlers) {
        const QJSValue outcome = m_deliver.call({handler, values});
        runPromiseReactions();
        if (endPiece()) {
            // Let go meanwhile, it was not stopped: the interpreter has told of it.
            if (!m_closing)
                qDebug().noquote() << "Script: a signal handler was stopped.";
            report(QString(), true);
            return false;
        }
        if (outcome.isError() || outcome.property(QStringLiteral("threw")).toBool()) {
            const QJSValue thrown = outcome.isError() ? outcome : outcome.property(QStringLiteral("value"));
            // Told as the console tells any value: a list only as far as it can be shown.
            const QString error = ScriptText::shortened(
                thrown.isObject() ? ScriptBuiltins::display(m_engine, thrown, int(ScriptText::kMostShown))
                                  : thrown.toString());
            qDebug().noquote() << "Script: a signal handler failed:" << error;
            report(bridgeTr("A function connected to a signal failed: %1").arg(error));
        }
    }
    return true;
}

void ScriptBridge::report(const QString& message, bool stopped)
{
    // From the script thread: the interpreter tells it on its own. Posted
    // under the lock close() takes, so the interpreter is still there to take
    // it; once closed (let go), the interpreter has told the user already,
    // and the end of what was let go is no stop.
    QMutexLocker locked(&m_calls->lock);
    if (m_closing)
        return;
    ScriptInterpreter* interpreter = m_interpreter;
    QMetaObject::invokeMethod(
        interpreter, [interpreter, message, stopped] { interpreter->reportHandler(message, stopped); }, Qt::QueuedConnection);
}
