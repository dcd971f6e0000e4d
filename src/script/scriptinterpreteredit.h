#pragma once

#include "scriptsyntaxcheck.h"

#include <QStringList>
#include <QTextCharFormat>
#include <QTextEdit>

class QJSEngine;

// The console's command line: numbered prompts ("1> "), commands evaluated
// on Return once they are complete, results below them (errors in red), and
// a history recalled with Control+P and Control+N. Only the command after the
// current prompt can be edited; the transcript above it can be read and
// copied. While a command, or any other script code, runs the console
// takes no input, and Escape stops it.
class ScriptInterpreterEdit : public QTextEdit
{
    Q_OBJECT
public:
    ScriptInterpreterEdit(QJSEngine* engine, QWidget* parent);
    ~ScriptInterpreterEdit() override;

    // A new engine: the text is cleared and prompts count from 1 again; the
    // history stays, its next Control+P giving the newest command.
    void reset(QJSEngine* engine);
    // The engine the next command goes to, the text kept (one that did not
    // stop was let go, and a fresh one took its place).
    void setEngine(QJSEngine* engine) { m_engine = engine; }
    void evaluateString(const QString& text, bool addToHistory);
    // Shows "Evaluating script <name>..." as the command and evaluates the
    // contents, which stay out of the history.
    void evaluateFileContents(const QString& fileName, const QString& contents);
    void appendReturnValue(const QString& text, bool isError);
    // A message of script code that ran apart from the command (a function
    // connected to a signal that was stopped or failed), in red: below the
    // command while one runs, else above the prompt, whose command stays as
    // typed.
    void appendNote(const QString& text);
    // One step through the history; false when there is no entry there.
    bool moveCommandHistory(int delta);

    QStringList history() const { return m_history; }
    // Whether a command or script file runs now.
    bool isRunning() const { return m_running; }
    // Script code started elsewhere (a function connected to a signal) runs
    // now, or has ended.
    void setScriptRunning(bool running);
    int historyPosition() const { return m_historyPosition; }
    int promptNumber() const { return m_promptNumber; }

signals:
    // Escape while script code runs.
    void stopRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool addsText(QKeyEvent* event);
    // Puts the cursor at the end when it, or its selection, reaches before the command.
    void moveIntoCommand();
    void updateEditable();
    void writePrompt();
    QString getMarker() const;
    QString getCurrentExpression() const;
    int indexOfCommandPrompt() const;
    void selectCurrentCommand();
    void replaceCurrentCommand(const QString& text);
    void appendParagraph(const QString& text, const QTextCharFormat& format);

    QJSEngine* m_engine;
    int m_promptNumber = 0;
    QStringList m_history;
    int m_historyPosition = -1;
    bool m_running = false;
    bool m_scriptRunning = false;
    QTextCharFormat m_normalFormat;
    ScriptSyntaxCheck m_syntax;
};
