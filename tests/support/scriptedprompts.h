#pragma once

#include "shell/prompts.h"

#include <QList>
#include <QQueue>

// Answers every prompt from a script and records what was asked. Installs
// itself for its lifetime. With no scripted answer a prompt is dismissed:
// message boxes close with their cancel-like button, inputs are cancelled.
class ScriptedPrompts : public Prompts
{
public:
    struct Call
    {
        QString kind; // "message", "text", "list", "directory", "open", "save", "color", "menu", "print"
        PromptRequest request; // message boxes
        QString title;
        QString label;
        QString text;
        QStringList items; // list entries, or a menu's action texts
        QList<bool> enabled; // a menu's actions: whether each could be chosen
        QWidget* parent = nullptr;
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    void answerButton(QMessageBox::StandardButton button);
    void answerCustomButton(int index);
    void answerText(const QString& text); // accepted input / chosen list item / chosen path
    void answerCancel();
    void answerColor(const QColor& color);
    void answerMenuAction(QAction* action);
    // For menus built while the event is handled: the entry with this text.
    void answerMenuEntry(const QString& text);
    // The print dialog accepted, printing into a PDF file at path.
    void answerPrintToFile(const QString& path);

    QList<Call> calls;
    Call lastCall() const { return calls.isEmpty() ? Call() : calls.last(); }
    // The message boxes asked so far, as "title|text".
    QStringList messageBoxes() const;
    int pendingAnswers() const { return m_answers.size(); }

    PromptAnswer messageBox(const PromptRequest& request) override;
    bool getText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                 QString* result) override;
    bool chooseFromList(const QString& prompt, const QStringList& items, QString* choice) override;
    QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
    QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override;
    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override;
    QColor getColor(const QColor& initial, QWidget* parent, const QString& title) override;
    QAction* execMenu(QMenu* menu, const QPoint& globalPos) override;
    bool printDialog(QPrinter* printer, QWidget* parent) override;

private:
    struct Answer
    {
        bool accepted = false;
        PromptAnswer button;
        QString text;
        QColor color;
        QAction* action = nullptr;
        QString menuEntry;
    };
    bool take(Answer* answer);
    QString path(const QString& kind, QWidget* parent, const QString& caption, const QString& dir,
                 const QString& filter);

    QQueue<Answer> m_answers;
};
