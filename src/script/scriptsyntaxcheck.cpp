#include "scriptsyntaxcheck.h"

#include "scriptpatterns.h"

#include <QJSEngine>
#include <QStringList>

ScriptSyntaxCheck::ScriptSyntaxCheck() = default;
ScriptSyntaxCheck::~ScriptSyntaxCheck() = default;

bool ScriptSyntaxCheck::canEvaluate(const QString& program)
{
    // Parsing compiles the regular expression literals, here on the window's
    // thread: one the engine cannot take is left to the evaluation, which
    // refuses it in words.
    if (ScriptPatterns::programProblem(program).found())
        return true;
    if (!m_engine)
        m_engine = std::make_unique<QJSEngine>();
    // Wrapped in a function that is never called. Text that closes the
    // wrapper early ("}); ...") still parses, so the program first throws:
    // a script is parsed whole before its first statement runs, and once it
    // parsed the throw ends it before anything the text holds can run. The
    // wrapper's head is line 0, the text starts on line 1 and the closing
    // line follows it.
    const int closingLine = int(program.count(QLatin1Char('\n'))) + 2;
    QStringList trace;
    const QJSValue result = m_engine->evaluate(
        QStringLiteral("throw 0; (function(){\n") + program + QStringLiteral("\n})"), QString(), 0, &trace);
    if (trace.isEmpty() || !result.isError())
        return true;
    // A frame reads "function:line:column:file".
    const int errorLine = trace.first().section(QLatin1Char(':'), 1, 1).toInt();
    return errorLine < closingLine;
}
