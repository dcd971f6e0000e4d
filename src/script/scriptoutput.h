#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

class QTextEdit;

// The console's output pane as scripts see it, the global "output": the
// members its text-edit class declares to write, format and read its text,
// and its signals; each text a script writes is shown as the console shows
// any (a long one shortened), and markup whose tables would take too long
// to lay out, alone or with those the pane already holds, as plain text.
// The pane stays read-only and keeps its document: readOnly can only be
// read, and neither the document nor the members that change how the pane
// is edited (or cut and paste, which a read-only pane ignores) are offered.
class ScriptOutput : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString plainText READ toPlainText WRITE setPlainText)
    Q_PROPERTY(QString html READ toHtml WRITE setHtml)
    Q_PROPERTY(QString markdown READ toMarkdown WRITE setMarkdown)
    Q_PROPERTY(QString documentTitle READ documentTitle WRITE setDocumentTitle)
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText)
    Q_PROPERTY(bool readOnly READ isReadOnly)
public:
    // pane is not owned; the stand-in answers nothing once it is gone.
    ScriptOutput(QTextEdit* pane, QObject* parent);

    QString toPlainText() const;
    QString toHtml() const;
    QString toMarkdown() const;
    QString documentTitle() const;
    void setDocumentTitle(const QString& title);
    QString placeholderText() const;
    void setPlaceholderText(const QString& text);
    bool isReadOnly() const;

public slots:
    void setFontPointSize(qreal size);
    void setFontFamily(const QString& family);
    void setFontWeight(int weight);
    void setFontUnderline(bool underline);
    void setFontItalic(bool italic);
    void setTextColor(const QColor& color);
    void setTextBackgroundColor(const QColor& color);
    void setAlignment(int alignment);

    void setPlainText(const QString& text);
    void setHtml(const QString& text);
    void setMarkdown(const QString& markdown);
    void setText(const QString& text);

    void copy();
    void undo();
    void redo();
    void clear();
    void selectAll();

    void insertPlainText(const QString& text);
    void insertHtml(const QString& text);
    void append(const QString& text);

    void scrollToAnchor(const QString& name);
    void zoomIn(int range = 1);
    void zoomOut(int range = 1);

signals:
    void textChanged();
    void undoAvailable(bool available);
    void redoAvailable(bool available);
    void copyAvailable(bool available);
    void selectionChanged();
    void cursorPositionChanged();

private:
    enum class Markup { Html, Markdown, AutoText };
    // Where a text goes: in place of what the pane holds, at its cursor, or
    // after all it holds.
    enum class Placing { Replaces, Inserts, Appends };

    // The cost of laying out the tables the pane holds, measured again only
    // when something other than a write changed the pane.
    qint64 heldCost();
    void setHeldCost(qint64 cost);
    // Whether markup a script wrote goes in as plain text, and then shown,
    // the text that goes in instead: a text too long to show whole, shortened
    // (cut anywhere, its markup could hide the note of what was left out),
    // or one whose tables would take Qt too long to lay out, alone or with
    // the tables the pane holds (of cost held), with a note why. cost is
    // what its tables cost. AutoText is HTML that setText() and append() take
    // as markup only when it looks like markup.
    bool shownAsPlainText(const QString& text, Markup markup, qint64 held, QString* shown, qint64* cost);
    // Writes the text to the pane by asMarkup, or what is shown instead as
    // plain text, placed the same way.
    void write(const QString& text, Markup markup, Placing placing, void (QTextEdit::*asMarkup)(const QString&));
    void appendPlainText(const QString& text);

    QPointer<QTextEdit> m_pane;
    qint64 m_heldCost = 0;
    bool m_heldKnown = true;
};
