#pragma once

#include <QString>

#include <memory>

class QJSEngine;

// Tells a whole program from one the user is still typing: the console
// evaluates on Return only when the text is complete, so "1 +" continues on
// the next line. A program counts as unfinished when the parser runs off its
// end; any other syntax error makes it complete, to be evaluated and reported.
class ScriptSyntaxCheck
{
public:
    ScriptSyntaxCheck();
    ~ScriptSyntaxCheck();

    bool canEvaluate(const QString& program);

private:
    // Parses in an engine of its own, so nothing the text could run ever
    // reaches the user's engine.
    std::unique_ptr<QJSEngine> m_engine;
};
