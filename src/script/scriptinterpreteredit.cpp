#include "scriptinterpreteredit.h"

#include "scriptinterpreter.h"
#include "scripttext.h"

#include <QDebug>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

ScriptInterpreterEdit::ScriptInterpreterEdit(QJSEngine* engine, QWidget* parent)
    : QTextEdit(parent), m_engine(engine), m_normalFormat(currentCharFormat())
{
    // The transcript is history: its own undo would take prompts and results back.
    setUndoRedoEnabled(false);
    connect(this, &QTextEdit::cursorPositionChanged, this, &ScriptInterpreterEdit::updateEditable);
    connect(this, &QTextEdit::selectionChanged, this, &ScriptInterpreterEdit::updateEditable);
    writePrompt();
}

ScriptInterpreterEdit::~ScriptInterpreterEdit() = default;

void ScriptInterpreterEdit::reset(QJSEngine* engine)
{
    m_engine = engine;
    clear();
    m_promptNumber = 0;
    // As after an evaluation: the first Control+P recalls the newest command.
    m_historyPosition = m_history.isEmpty() ? -1 : int(m_history.size());
    writePrompt();
}

QString ScriptInterpreterEdit::getMarker() const
{
    return QStringLiteral("%1>").arg(m_promptNumber);
}

int ScriptInterpreterEdit::indexOfCommandPrompt() const
{
    const QString marker = getMarker();
    return int(toPlainText().lastIndexOf(marker)) + int(marker.size());
}

QString ScriptInterpreterEdit::getCurrentExpression() const
{
    const QStringList parts = toPlainText().split(getMarker(), Qt::KeepEmptyParts, Qt::CaseSensitive);
    return parts.isEmpty() ? QString() : parts.last();
}

void ScriptInterpreterEdit::appendParagraph(const QString& text, const QTextCharFormat& format)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // The first paragraph of an empty document is already there.
    if (!document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), format);
    else
        cursor.setCharFormat(format);
    cursor.insertText(text, format);
}

void ScriptInterpreterEdit::writePrompt()
{
    ++m_promptNumber;
    appendParagraph(QStringLiteral("%1> ").arg(m_promptNumber), m_normalFormat);
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    setCurrentCharFormat(m_normalFormat);
}

void ScriptInterpreterEdit::selectCurrentCommand()
{
    QTextCursor cursor = textCursor();
    const int end = document()->characterCount() - 1;
    cursor.setPosition(qBound(0, indexOfCommandPrompt() + 1, end));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void ScriptInterpreterEdit::replaceCurrentCommand(const QString& text)
{
    selectCurrentCommand();
    QTextCursor cursor = textCursor();
    cursor.insertText(text, m_normalFormat);
    setTextCursor(cursor);
}

void ScriptInterpreterEdit::appendReturnValue(const QString& text, bool isError)
{
    QTextCharFormat format = m_normalFormat;
    if (isError)
        format.setForeground(QColor(Qt::red));
    appendParagraph(text, format);
}

void ScriptInterpreterEdit::appendNote(const QString& text)
{
    const QString shown = ScriptText::shortened(text);
    // While a command runs there is no prompt yet: the note comes before it.
    if (m_running) {
        appendReturnValue(shown, true);
        return;
    }
    const int marker = int(toPlainText().lastIndexOf(getMarker()));
    if (marker < 0) {
        appendReturnValue(shown, true);
        writePrompt();
        return;
    }
    QTextCharFormat format = m_normalFormat;
    format.setForeground(QColor(Qt::red));
    // The prompt opens its paragraph: the note becomes the paragraph before it.
    QTextCursor cursor(document()->findBlock(marker));
    cursor.insertText(shown, format);
    cursor.insertBlock(QTextBlockFormat(), m_normalFormat);
}

bool ScriptInterpreterEdit::moveCommandHistory(int delta)
{
    const int position = m_historyPosition + delta;
    if (m_historyPosition == -1 || position < 0 || position >= m_history.size())
        return false;
    m_historyPosition = position;
    replaceCurrentCommand(m_history.at(position));
    return true;
}

void ScriptInterpreterEdit::evaluateString(const QString& text, bool addToHistory)
{
    if (!m_engine) {
        qDebug() << "NULL ScriptEngine";
        return;
    }
    if (text.isEmpty())
        return;
    if (addToHistory) {
        m_history.append(text.trimmed());
        m_historyPosition = int(m_history.size());
    }
    m_running = true;
    setReadOnly(true);
    const ScriptEvaluation result = ScriptInterpreter::evaluate(m_engine, text, QString(), 1);
    m_running = false;
    updateEditable();
    // Texts a script made are shown shortened: their whole length would
    // take the window for minutes, or all of the machine's memory.
    const QString value = ScriptText::shortened(result.value.toString());
    if (result.letGo) {
        // It was not stopped, and the words say so themselves.
        appendReturnValue(value, true);
    } else if (result.interrupted) {
        appendReturnValue(tr("Stopped: %1").arg(value), true);
    } else if (result.uncaughtException) {
        QString message = tr("Uncaught exception at line %1 : %2").arg(result.lineNumber).arg(value);
        // Each frame on a line of its own under the message.
        for (const QString& frame : ScriptText::shortenedTrace(result.backtrace))
            message += QStringLiteral("\n\t%1").arg(frame);
        appendReturnValue(message, true);
    } else {
        appendReturnValue(value, false);
    }
    writePrompt();
}

void ScriptInterpreterEdit::evaluateFileContents(const QString& fileName, const QString& contents)
{
    replaceCurrentCommand(tr("Evaluating script %1...").arg(fileName));
    evaluateString(contents, false);
}

bool ScriptInterpreterEdit::addsText(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste))
        return true;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return true;
    default:
        break;
    }
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

void ScriptInterpreterEdit::moveIntoCommand()
{
    QTextCursor cursor = textCursor();
    const int editStart = indexOfCommandPrompt();
    if (std::min(cursor.position(), cursor.anchor()) >= editStart)
        return;
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void ScriptInterpreterEdit::setScriptRunning(bool running)
{
    m_scriptRunning = running;
    if (running)
        setReadOnly(true);
    else
        updateEditable();
}

void ScriptInterpreterEdit::updateEditable()
{
    if (m_running || m_scriptRunning)
        return;
    // Only the command is open to edits; above it the transcript can be
    // selected and copied, never changed (a cut, a paste or a drop included).
    const QTextCursor cursor = textCursor();
    setReadOnly(std::min(cursor.position(), cursor.anchor()) < indexOfCommandPrompt());
}

void ScriptInterpreterEdit::keyPressEvent(QKeyEvent* event)
{
    // While script code runs the console takes no input; Escape stops it.
    if (m_running || m_scriptRunning) {
        if (event->key() == Qt::Key_Escape)
            emit stopRequested();
        event->accept();
        return;
    }
    // Typing with the cursor in the history types at the end of the command;
    // what would take text away there takes nothing.
    if (addsText(event))
        moveIntoCommand();
    else if (isReadOnly() && event->matches(QKeySequence::Cut))
        return;
    const int position = textCursor().position();
    const int editStart = indexOfCommandPrompt();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
        if (position > editStart)
            QTextEdit::keyPressEvent(event);
        return;
    case Qt::Key_Delete:
        if (position >= editStart)
            QTextEdit::keyPressEvent(event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The prompt was typed over with the mouse: start afresh rather than
        // take the whole console for a command.
        if (!toPlainText().contains(getMarker())) {
            writePrompt();
            return;
        }
        const QString command = getCurrentExpression();
        if (!command.trimmed().isEmpty() && m_syntax.canEvaluate(command)) {
            evaluateString(command, true);
            return;
        }
        break;
    }
    case Qt::Key_A:
        if (control) {
            selectCurrentCommand();
            return;
        }
        break;
    case Qt::Key_P:
        if (control && moveCommandHistory(-1))
            return;
        break;
    case Qt::Key_N:
        if (control && moveCommandHistory(1))
            return;
        break;
    default:
        break;
    }
    QTextEdit::keyPressEvent(event);
}
