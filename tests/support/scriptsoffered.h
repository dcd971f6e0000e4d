#pragma once

#include "script/scriptinterpreter.h"
#include "shell/quillon.h"
#include "zqcommon/apppaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QTemporaryDir>

// The main window offers scripts only while the marker file lies beside the
// program: a program folder of its own with the marker, for as long as this
// lives.
class ScriptsOffered
{
public:
    ScriptsOffered()
    {
        QDir(m_root.path()).mkpath(QStringLiteral("bin"));
        QFile marker(m_root.filePath(QStringLiteral("bin/script.txt")));
        m_ok = marker.open(QIODevice::WriteOnly); // empty: its content is never read
        ZqCommonUtils::AppPaths::setApplicationDir(m_root.filePath(QStringLiteral("bin")));
    }
    ~ScriptsOffered() { ZqCommonUtils::AppPaths::setApplicationDir(QString()); }
    ScriptsOffered(const ScriptsOffered&) = delete;
    ScriptsOffered& operator=(const ScriptsOffered&) = delete;

    bool ok() const { return m_ok; }

private:
    QTemporaryDir m_root;
    bool m_ok = false;
};

// The program run in the window's script engine; an uncaught error is warned of.
inline QJSValue runScript(Quillon& window, const QString& program)
{
    const ScriptEvaluation result = ScriptInterpreter::evaluate(window.scriptEngine(), program);
    if (result.uncaughtException)
        qWarning().noquote() << "script error:" << result.value.toString();
    return result.value;
}
