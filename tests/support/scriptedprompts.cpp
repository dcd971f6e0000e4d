/*
 * Stands in for the program's dialogs: a test queues its answers beforehand, and a prompt takes
 * the next one from the front and returns without showing anything. Each prompt first appends a
 * Call to calls and only then asks take() for its answer, so an unanswered prompt is recorded too.
 * One queue serves every kind of prompt and an answer isn't matched to a kind, so answers must be
 * queued in the order the prompts will come.
 */
#include "scriptedprompts.h"

#include <QAction>
#include <QMenu>
#include <QPrinter>

ScriptedPrompts::ScriptedPrompts()
{
    Prompts::setInstance(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    // Passes null rather than an earlier instance, so the lives of two of these objects should not
    // overlap.
    Prompts::setInstance(nullptr);
}

void ScriptedPrompts::answerButton(QMessageBox::StandardButton button)
{
    Answer a;
    a.accepted = true;
    a.button.button = button;
    m_answers.enqueue(a);
}

void ScriptedPrompts::answerCustomButton(int index)
{
    Answer a;
    a.accepted = true;
    a.button.customIndex = index;
    m_answers.enqueue(a);
}

void ScriptedPrompts::answerText(const QString& text)
{
    Answer a;
    a.accepted = true;
    a.text = text;
    m_answers.enqueue(a);
}

void ScriptedPrompts::answerCancel()
{
    // A default Answer is not accepted, which take() reports just like an empty queue. Unlike an
    // empty queue it uses up a place, so answers queued after it reach later prompts.
    m_answers.enqueue(Answer());
}

void ScriptedPrompts::answerColor(const QColor& color)
{
    Answer a;
    a.accepted = true;
    a.color = color;
    m_answers.enqueue(a);
}

void ScriptedPrompts::answerMenuAction(QAction* action)
{
    Answer a;
    a.accepted = true;
    // Only the pointer is kept, so the action must still exist when execMenu takes it.
    a.action = action;
    m_answers.enqueue(a);
}

void ScriptedPrompts::answerMenuEntry(const QString& text)
{
    Answer a;
    a.accepted = true;
    a.menuEntry = text;
    m_answers.enqueue(a);
}

void ScriptedPrompts::answerPrintToFile(const QString& path)
{
    answerText(path);
}

// True only for an accepted answer; the caller's Answer is overwritten in either case.
bool ScriptedPrompts::take(Answer* answer)
{
    if (m_answers.isEmpty()) {
        *answer = Answer();
        return false;
    }
    *answer = m_answers.dequeue();
    return answer->accepted;
}

QStringList ScriptedPrompts::messageBoxes() const
{
    QStringList boxes;
    for (const Call& call : calls) {
        if (call.kind == QLatin1String("message"))
            boxes << call.title + QLatin1Char('|') + call.text;
    }
    return boxes;
}

PromptAnswer ScriptedPrompts::messageBox(const PromptRequest& request)
{
    Call c;
    c.kind = QStringLiteral("message");
    c.request = request;
    c.title = request.title;
    c.text = request.text;
    c.parent = request.parent;
    calls.append(c);

    Answer a;
    if (take(&a))
        return a.button;
    // Dismissed (Escape): the box's cancel-like button.
    PromptAnswer dismissed;
    // The first of these the box offers wins: Yes, No and Cancel gives Cancel, Yes and No gives
    // No. A box with none of them returns the default PromptAnswer.
    for (QMessageBox::StandardButton b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        if (request.buttons.testFlag(b)) {
            dismissed.button = b;
            break;
        }
    }
    return dismissed;
}

bool ScriptedPrompts::getText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                              QString* result)
{
    Call c;
    c.kind = QStringLiteral("text");
    c.title = title;
    c.label = label;
    c.text = text;
    c.parent = parent;
    calls.append(c);
    Answer a;
    if (!take(&a))
        return false;
    // An accepted empty text counts as input here, unlike in chooseFromList. On a cancel, result
    // stays untouched.
    if (result)
        *result = a.text;
    return true;
}

bool ScriptedPrompts::chooseFromList(const QString& prompt, const QStringList& items, QString* choice)
{
    Call c;
    c.kind = QStringLiteral("list");
    c.label = prompt;
    c.items = items;
    calls.append(c);
    Answer a;
    // The text is not compared with items, so the script has to name a real entry.
    if (!take(&a) || a.text.isEmpty())
        return false;
    if (choice)
        *choice = a.text;
    return true;
}

QString ScriptedPrompts::path(const QString& kind, QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter)
{
    Call c;
    c.kind = kind;
    c.title = caption;
    c.text = dir;
    c.label = filter;
    c.parent = parent;
    calls.append(c);
    Answer a;
    // A cancel gives a null string, as QFileDialog's own functions do.
    return take(&a) ? a.text : QString();
}

QString ScriptedPrompts::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return path(QStringLiteral("directory"), parent, caption, dir, QString());
}

QString ScriptedPrompts::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter)
{
    return path(QStringLiteral("open"), parent, caption, dir, filter);
}

QString ScriptedPrompts::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter)
{
    return path(QStringLiteral("save"), parent, caption, dir, filter);
}

QColor ScriptedPrompts::getColor(const QColor& initial, QWidget* parent, const QString& title)
{
    Call c;
    c.kind = QStringLiteral("color");
    c.title = title;
    // HexArgb keeps the alpha: opaque red is recorded as #ffff0000.
    c.text = initial.name(QColor::HexArgb);
    c.parent = parent;
    calls.append(c);
    Answer a;
    return take(&a) ? a.color : QColor();
}

// Triggering the action runs its directly connected slots before this returns, so a prompt they
// open takes the next queued answer.
QAction* ScriptedPrompts::execMenu(QMenu* menu, const QPoint&)
{
    Call c;
    c.kind = QStringLiteral("menu");
    for (QAction* action : menu->actions()) {
        c.items.append(action->text());
        c.enabled.append(action->isEnabled());
    }
    calls.append(c);
    Answer a;
    if (!take(&a))
        return nullptr;
    // An action given by pointer wins over a text. The text must match in full, including any
    // mnemonic ampersand, and among equal texts the last entry is taken.
    if (!a.action && !a.menuEntry.isEmpty()) {
        for (QAction* action : menu->actions())
            if (action->text() == a.menuEntry)
                a.action = action;
    }
    if (!a.action)
        return nullptr;
    // As a shown menu does: choosing an enabled entry triggers it.
    if (a.action->isEnabled())
        a.action->trigger();
    return a.action;
}

bool ScriptedPrompts::printDialog(QPrinter* printer, QWidget* parent)
{
    Call c;
    c.kind = QStringLiteral("print");
    c.parent = parent;
    calls.append(c);
    Answer a;
    // take() comes first, so the answer is used up even without a printer.
    if (!take(&a) || !printer)
        return false;
    // Set explicitly, so a path without a .pdf suffix still gets a PDF.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(a.text);
    return true;
}
