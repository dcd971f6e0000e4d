#include "scriptoutput.h"

#include "scripttext.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

ScriptOutput::ScriptOutput(QTextEdit* pane, QObject* parent) : QObject(parent), m_pane(pane)
{
    connect(pane, &QTextEdit::textChanged, this, &ScriptOutput::textChanged);
    connect(pane, &QTextEdit::undoAvailable, this, &ScriptOutput::undoAvailable);
    connect(pane, &QTextEdit::redoAvailable, this, &ScriptOutput::redoAvailable);
    connect(pane, &QTextEdit::copyAvailable, this, &ScriptOutput::copyAvailable);
    connect(pane, &QTextEdit::selectionChanged, this, &ScriptOutput::selectionChanged);
    connect(pane, &QTextEdit::cursorPositionChanged, this, &ScriptOutput::cursorPositionChanged);
}

QString ScriptOutput::toPlainText() const { return m_pane ? m_pane->toPlainText() : QString(); }
QString ScriptOutput::toHtml() const { return m_pane ? m_pane->toHtml() : QString(); }
QString ScriptOutput::toMarkdown() const { return m_pane ? m_pane->toMarkdown() : QString(); }
QString ScriptOutput::documentTitle() const { return m_pane ? m_pane->documentTitle() : QString(); }
QString ScriptOutput::placeholderText() const { return m_pane ? m_pane->placeholderText() : QString(); }
bool ScriptOutput::isReadOnly() const { return !m_pane || m_pane->isReadOnly(); }

void ScriptOutput::setDocumentTitle(const QString& title)
{
    if (m_pane)
        m_pane->setDocumentTitle(ScriptText::shortened(title));
}

void ScriptOutput::setPlaceholderText(const QString& text)
{
    if (m_pane)
        m_pane->setPlaceholderText(ScriptText::shortened(text));
}

void ScriptOutput::setFontPointSize(qreal size)
{
    if (m_pane)
        m_pane->setFontPointSize(size);
}

void ScriptOutput::setFontFamily(const QString& family)
{
    if (m_pane)
        m_pane->setFontFamily(ScriptText::shortened(family));
}

void ScriptOutput::setFontWeight(int weight)
{
    if (m_pane)
        m_pane->setFontWeight(weight);
}

void ScriptOutput::setFontUnderline(bool underline)
{
    if (m_pane)
        m_pane->setFontUnderline(underline);
}

void ScriptOutput::setFontItalic(bool italic)
{
    if (m_pane)
        m_pane->setFontItalic(italic);
}

void ScriptOutput::setTextColor(const QColor& color)
{
    if (m_pane)
        m_pane->setTextColor(color);
}

void ScriptOutput::setTextBackgroundColor(const QColor& color)
{
    if (m_pane)
        m_pane->setTextBackgroundColor(color);
}

void ScriptOutput::setAlignment(int alignment)
{
    if (m_pane)
        m_pane->setAlignment(Qt::Alignment(alignment));
}

bool ScriptOutput::tooLongForMarkup(const QString& text, void (QTextEdit::*plain)(const QString&))
{
    if (text.size() <= ScriptText::kMostShown)
        return false;
    (m_pane->*plain)(ScriptText::shortened(text));
    return true;
}

void ScriptOutput::setPlainText(const QString& text)
{
    if (m_pane)
        m_pane->setPlainText(ScriptText::shortened(text));
}

void ScriptOutput::setHtml(const QString& text)
{
    if (m_pane && !tooLongForMarkup(text, &QTextEdit::setPlainText))
        m_pane->setHtml(text);
}

void ScriptOutput::setMarkdown(const QString& markdown)
{
    if (m_pane && !tooLongForMarkup(markdown, &QTextEdit::setPlainText))
        m_pane->setMarkdown(markdown);
}

void ScriptOutput::setText(const QString& text)
{
    if (m_pane && !tooLongForMarkup(text, &QTextEdit::setPlainText))
        m_pane->setText(text);
}

void ScriptOutput::copy()
{
    if (m_pane)
        m_pane->copy();
}

void ScriptOutput::undo()
{
    if (m_pane)
        m_pane->undo();
}

void ScriptOutput::redo()
{
    if (m_pane)
        m_pane->redo();
}

void ScriptOutput::clear()
{
    if (m_pane)
        m_pane->clear();
}

void ScriptOutput::selectAll()
{
    if (m_pane)
        m_pane->selectAll();
}

void ScriptOutput::insertPlainText(const QString& text)
{
    if (m_pane)
        m_pane->insertPlainText(ScriptText::shortened(text));
}

void ScriptOutput::insertHtml(const QString& text)
{
    if (m_pane && !tooLongForMarkup(text, &QTextEdit::insertPlainText))
        m_pane->insertHtml(text);
}

void ScriptOutput::append(const QString& text)
{
    // append() takes markup too, as setText() does.
    if (!m_pane)
        return;
    if (text.size() > ScriptText::kMostShown) {
        QTextCursor end(m_pane->document());
        end.movePosition(QTextCursor::End);
        if (!m_pane->document()->isEmpty())
            end.insertBlock();
        end.insertText(ScriptText::shortened(text));
        return;
    }
    m_pane->append(text);
}

void ScriptOutput::scrollToAnchor(const QString& name)
{
    if (m_pane)
        m_pane->scrollToAnchor(name);
}

void ScriptOutput::zoomIn(int range)
{
    if (m_pane)
        m_pane->zoomIn(range);
}

void ScriptOutput::zoomOut(int range)
{
    if (m_pane)
        m_pane->zoomOut(range);
}
