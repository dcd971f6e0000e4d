#include "scriptbuiltins.h"

#include "scriptpatterns.h"
#include "scripttext.h"

#include <QDebug>
#include <QFile>
#include <QJSEngine>

namespace {

const char* const kFileName = "lumaplot-script-builtins";

QString standInsSource()
{
    QFile file(QStringLiteral(":/script/scriptbuiltins.js"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

ScriptBuiltins::ScriptBuiltins(QJSEngine* engine) : QObject(engine) {}

QString ScriptBuiltins::fileName()
{
    return QString::fromLatin1(kFileName);
}

void ScriptBuiltins::install(QJSEngine* engine)
{
    auto* builtins = new ScriptBuiltins(engine);
    // The engine, as parent, deletes the helper; the script collector must not.
    QJSEngine::setObjectOwnership(builtins, QJSEngine::CppOwnership);
    QJSValue bounds = engine->newObject();
    bounds.setProperty(QStringLiteral("sliceLength"), kSliceLength);
    bounds.setProperty(QStringLiteral("deepestList"), kDeepestList);
    bounds.setProperty(QStringLiteral("deepestGroups"), ScriptPatterns::kDeepestGroups);
    // Read once per process and shared by every engine, whichever thread installs first.
    static const QString source = standInsSource();
    // A script that fails to evaluate gives an error, which cannot be called: call() then returns
    // undefined, and the object check below catches it like a throw inside the function.
    const QJSValue installed = engine->evaluate(source, fileName()).call({bounds, engine->newQObject(builtins)});
    // Only a fault of the program's own could get here; the engine's own then stay.
    if (installed.isError() || !installed.isObject()) {
        qWarning().noquote() << "Script: the built-ins' stand-ins were not installed:" << installed.toString();
        return;
    }
    builtins->m_display = installed.property(QStringLiteral("display"));
}

QString ScriptBuiltins::display(QJSEngine* engine, const QJSValue& value, int most)
{
    constexpr int deepestShown = ScriptText::kDeepestShown;
    auto* builtins = engine->findChild<ScriptBuiltins*>(QString(), Qt::FindDirectChildrenOnly);
    if (!builtins || !builtins->m_display.isCallable())
        return value.toString();
    // Gives a pair, the text and why it was cut; a throw gives no array.
    const QJSValue shown = builtins->m_display.call({value, most, deepestShown});
    if (!shown.isArray())
        return value.toString();
    const QString text = shown.property(0).toString();
    const QString cut = shown.property(1).toString();
    if (cut == QLatin1String("long"))
        return ScriptText::cutShort(text);
    if (cut == QLatin1String("deep"))
        return ScriptText::cutDeep(text, deepestShown);
    return text;
}

// Reached from script through the object install() passes; reads no state.
QString ScriptBuiltins::patternProblem(const QString& pattern) const
{
    return ScriptPatterns::patternProblem(pattern);
}
