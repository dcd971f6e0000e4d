#include "scriptoutput.h"

#include "scripttext.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <vector>

namespace {

// Qt lays out each cell of a table twice, once to find the widths of the
// columns and once to place it, and a table in a cell each time its cell is
// laid out: a table nested n deep is laid out 2^n times. And it pads each
// row to the widest, so a few tags can make a table of many cells. A table
// therefore costs its cells, rows times the widest row, times 2^(depth - 1).
// Measured through the console (bench_scriptconsole), a unit of cost takes
// the pane at most about 60 µs (cells padded out, or rows each holding a
// table), so tables at the bound lay out in well under 100 ms, while tables
// nested 9 deep, or a flat table of 600 cells, still show as markup.
constexpr qint64 kMostLayoutCost = 600;

// The most that the tables the pane holds may cost all together: a resize
// of the window, or its scroll bar coming up, lays all of them out again.
// Measured through the console (bench_scriptconsole), the pane holding
// tables of this cost, each at or near the bound above, is laid out again
// within about 200 ms (ten tables of 600 cells; 70 to 180 ms for the other
// shapes measured).
constexpr qint64 kMostHeldCost = 6000;

// Counts are held below this, far past the bound, so that no sum or shift
// of them overflows.
constexpr qint64 kCountCap = qint64(1) << 30;

qint64 capped(qint64 count)
{
    return std::min(count, kCountCap);
}

qint64 tableCost(qint64 rows, qint64 columns, int depth)
{
    const qint64 cells = capped(capped(std::max<qint64>(rows, 1)) * capped(std::max<qint64>(columns, 1)));
    return capped(cells << std::min(std::max(depth - 1, 0), 30));
}

// What the tags alone tell of the tables Qt would build from an HTML text:
// cheap, and close for markup written the usual way, closed or not. Qt also
// builds tables no tag names (around a cell outside any row, nested in a
// table whose row was closed), so the tags only decide when they already
// cost too much, or when they can hold no table at all.
class TagScan
{
public:
    // Tables at the top count as nested depth deep.
    explicit TagScan(int depth) : m_depth(depth) {}

    void scan(QStringView html);
    qint64 cost();
    bool mayHoldTables() const { return m_mayHoldTables; }

private:
    struct OpenTable
    {
        int depth;
        qint64 rows = 0;
        qint64 widest = 0;
        qint64 row = 0;
        // Columns taken by cells that reach down into later rows.
        qint64 spanned = 0;
    };

    void tag(QStringView name, bool closing, qint64 columns, bool spansRows);
    // Qt makes a table of a row or a cell outside any.
    OpenTable& current();
    void closeTable();

    const int m_depth;
    std::vector<OpenTable> m_open;
    qint64 m_cost = 0;
    bool m_mayHoldTables = false;
};

// A word of a tag as Qt's parser reads it: quoted, or up to a space, '<',
// '>', '=' or "/>".
QStringView readWord(QStringView text, qsizetype& at)
{
    const qsizetype size = text.size();
    if (at < size && (text[at] == u'"' || text[at] == u'\'')) {
        const QChar quote = text[at];
        const qsizetype start = ++at;
        // A single quote after a backslash is part of the word.
        while (at < size && !(text[at] == quote && (quote == u'"' || at == start || text[at - 1] != u'\\')))
            ++at;
        const QStringView word = text.mid(start, at - start);
        if (at < size)
            ++at;
        return word;
    }
    const qsizetype start = at;
    for (; at < size; ++at) {
        const QChar c = text[at];
        if (c == u'>' || c == u'<' || c == u'=' || c.isSpace() || (c == u'/' && at + 1 < size && text[at + 1] == u'>'))
            break;
    }
    return text.mid(start, at - start);
}

void skipSpaces(QStringView text, qsizetype& at)
{
    while (at < text.size() && text[at].isSpace())
        ++at;
}

// A colspan or rowspan as Qt reads it; one spelt with character references
// counts as past any bound.
qint64 spanOf(QStringView value)
{
    if (value.contains(u'&'))
        return kCountCap;
    bool ok = false;
    const qlonglong span = value.trimmed().toLongLong(&ok);
    return ok ? std::clamp<qlonglong>(span, 1, kCountCap) : 1;
}

void TagScan::scan(QStringView html)
{
    const qsizetype size = html.size();
    qsizetype at = 0;
    while ((at = html.indexOf(u'<', at)) >= 0) {
        ++at;
        skipSpaces(html, at);
        if (at < html.size() && html[at] == u'!') {
            // A comment or a declaration, which Qt skips whole.
            const bool comment = html.mid(at + 1).startsWith(u"--");
            const qsizetype end = comment ? html.indexOf(u"-->", at + 3) : html.indexOf(u'>', at);
            at = end < 0 ? size : end + (comment ? 3 : 1);
            continue;
        }
        const bool closing = at < size && html[at] == u'/';
        if (closing)
            ++at;
        const QStringView name = readWord(html, at);
        qint64 columns = 1;
        bool spansRows = false;
        while (!closing) {
            skipSpaces(html, at);
            if (at >= size || html[at] == u'>' || html[at] == u'/')
                break;
            const QStringView key = readWord(html, at);
            if (key.isEmpty())
                break;
            skipSpaces(html, at);
            QStringView value;
            if (at < size && html[at] == u'=') {
                ++at;
                skipSpaces(html, at);
                value = readWord(html, at);
            }
            if (key.compare(u"colspan", Qt::CaseInsensitive) == 0)
                columns = spanOf(value);
            else if (key.compare(u"rowspan", Qt::CaseInsensitive) == 0)
                spansRows = spanOf(value) > 1;
        }
        const qsizetype end = html.indexOf(u'>', at);
        at = end < 0 ? size : end + 1;
        tag(name, closing, columns, spansRows);
    }
}

void TagScan::tag(QStringView name, bool closing, qint64 columns, bool spansRows)
{
    const auto is = [name](const char16_t* table) { return name.compare(table, Qt::CaseInsensitive) == 0; };
    const bool table = is(u"table");
    const bool row = is(u"tr");
    const bool cell = is(u"td") || is(u"th");
    // A character reference can spell any name.
    m_mayHoldTables = m_mayHoldTables || table || row || cell || name.contains(u'&');
    if (closing) {
        if (table)
            closeTable();
    } else if (table) {
        m_open.push_back({m_depth + int(m_open.size()) + 1});
    } else if (row) {
        OpenTable& open = current();
        open.widest = std::max(open.widest, capped(open.row + open.spanned));
        open.row = 0;
        open.rows = capped(open.rows + 1);
    } else if (cell) {
        OpenTable& open = current();
        open.rows = std::max<qint64>(open.rows, 1);
        open.row = capped(open.row + columns);
        if (spansRows)
            open.spanned = capped(open.spanned + columns);
    }
}

TagScan::OpenTable& TagScan::current()
{
    if (m_open.empty())
        m_open.push_back({m_depth + 1});
    return m_open.back();
}

void TagScan::closeTable()
{
    if (m_open.empty())
        return;
    const OpenTable& open = m_open.back();
    // A table without rows is not built.
    if (open.rows > 0)
        m_cost = capped(m_cost + tableCost(open.rows, std::max(open.widest, open.row + open.spanned), open.depth));
    m_open.pop_back();
}

qint64 TagScan::cost()
{
    while (!m_open.empty())
        closeTable();
    return m_cost;
}

// Qt's markdown reader adds the rows of a table one at a time, each in time
// that grows with the table: its tables cost as if nested one deeper.
constexpr int kMarkdownDepth = 1;

// Markdown's pipe tables: the rows of one are lines with no blank line
// between them, its columns at most the cells that the pipes of one line
// part (a pipe at either end of a line parts none).
qint64 pipeTableCost(QStringView markdown)
{
    qint64 cost = 0;
    qint64 lines = 0;
    qint64 widest = 0;
    bool dashes = false;
    bool pipes = false;
    const auto endParagraph = [&] {
        if (dashes && pipes)
            cost = capped(cost + tableCost(lines, widest, kMarkdownDepth + 1));
        lines = 0;
        widest = 0;
        dashes = false;
        pipes = false;
    };
    qsizetype start = 0;
    while (start <= markdown.size()) {
        qsizetype end = start;
        while (end < markdown.size() && markdown[end] != u'\n' && markdown[end] != u'\r')
            ++end;
        const QStringView line = markdown.mid(start, end - start);
        if (std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t'; })) {
            endParagraph();
        } else {
            ++lines;
            const QStringView cells = line.trimmed();
            widest = std::max<qint64>(widest, cells.count(u'|') + 1 - (cells.startsWith(u'|') ? 1 : 0)
                                                  - (cells.size() > 1 && cells.endsWith(u'|') ? 1 : 0));
            dashes = dashes || line.contains(u'-');
            pipes = pipes || line.contains(u'|');
        }
        // "\r\n" ends one line.
        start = end + (markdown.mid(end).startsWith(u"\r\n") ? 2 : 1);
    }
    endParagraph();
    return cost;
}

// The cost of the tables Qt built in a frame, told apart once past most.
qint64 builtCost(const QTextFrame* frame, int depth, qint64 most)
{
    qint64 cost = 0;
    const QList<QTextFrame*> children = frame->childFrames();
    for (const QTextFrame* child : children) {
        int childDepth = depth;
        if (const auto* table = qobject_cast<const QTextTable*>(child))
            cost = capped(cost + tableCost(table->rows(), table->columns(), ++childDepth));
        if (cost > most)
            return cost;
        cost = capped(cost + builtCost(child, childDepth, most));
    }
    return cost;
}

// The cost of laying out the tables of markup a script wrote. Building it
// reads the style sheets and background images it names: the document that
// measures it has them read as the pane reads them, by its parent.
qint64 layoutCost(const QString& text, bool markdown, QObject* resources)
{
    TagScan tags(markdown ? kMarkdownDepth : 0);
    tags.scan(text);
    qint64 cost = tags.cost();
    if (markdown)
        cost = capped(cost + pipeTableCost(text));
    // Markdown hands Qt's HTML parser pieces of itself that no scan of the
    // whole sees as tags; its pipe tables the scan bounds by itself.
    const bool mayHoldTables = markdown ? text.contains(u'<') : tags.mayHoldTables();
    if (cost > kMostLayoutCost || !mayHoldTables)
        return cost;
    // What Qt builds decides; a document of its own builds without laying
    // anything out.
    QTextDocument built(resources);
    if (markdown)
        built.setMarkdown(text);
    else
        built.setHtml(text);
    return builtCost(built.rootFrame(), markdown ? kMarkdownDepth : 0, kMostLayoutCost);
}

} // namespace

ScriptOutput::ScriptOutput(QTextEdit* pane, QObject* parent) : QObject(parent), m_pane(pane)
{
    connect(pane, &QTextEdit::textChanged, this, &ScriptOutput::textChanged);
    connect(pane, &QTextEdit::undoAvailable, this, &ScriptOutput::undoAvailable);
    connect(pane, &QTextEdit::redoAvailable, this, &ScriptOutput::redoAvailable);
    connect(pane, &QTextEdit::copyAvailable, this, &ScriptOutput::copyAvailable);
    connect(pane, &QTextEdit::selectionChanged, this, &ScriptOutput::selectionChanged);
    connect(pane, &QTextEdit::cursorPositionChanged, this, &ScriptOutput::cursorPositionChanged);
    // Changed by other hands (Reset Environment, an undo), the pane is
    // measured again when next written to.
    connect(pane->document(), &QTextDocument::contentsChanged, this, [this] { m_heldKnown = false; });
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

qint64 ScriptOutput::heldCost()
{
    if (!m_heldKnown)
        setHeldCost(builtCost(m_pane->document()->rootFrame(), 0, kMostHeldCost));
    return m_heldCost;
}

void ScriptOutput::setHeldCost(qint64 cost)
{
    m_heldCost = capped(cost);
    m_heldKnown = true;
}

bool ScriptOutput::shownAsPlainText(const QString& text, Markup markup, qint64 held, QString* shown, qint64* cost)
{
    *cost = 0;
    if (text.size() > ScriptText::kMostShown) {
        *shown = ScriptText::shortened(text);
        return true;
    }
    if (markup == Markup::AutoText && !Qt::mightBeRichText(text))
        return false;
    *cost = layoutCost(text, markup == Markup::Markdown, m_pane);
    if (*cost > kMostLayoutCost) {
        *shown = tr("%1 (shown as plain text: its tables nest too deeply or have too many cells to show quickly)")
                     .arg(text);
        return true;
    }
    if (*cost > 0 && capped(held + *cost) > kMostHeldCost) {
        *shown = tr("%1 (shown as plain text: the output pane holds too many tables to show more quickly; "
                    "output.clear() empties it)")
                     .arg(text);
        return true;
    }
    return false;
}

void ScriptOutput::write(const QString& text, Markup markup, Placing placing,
                         void (QTextEdit::*asMarkup)(const QString&))
{
    if (!m_pane)
        return;
    const qint64 held = placing == Placing::Replaces ? 0 : heldCost();
    QString shown;
    qint64 cost = 0;
    if (shownAsPlainText(text, markup, held, &shown, &cost)) {
        if (placing == Placing::Replaces)
            m_pane->setPlainText(shown);
        else if (placing == Placing::Inserts)
            m_pane->insertPlainText(shown);
        else
            appendPlainText(shown);
        setHeldCost(held);
    } else {
        // Qt lays the pane out again after each block that a markdown text
        // adds, in time that grows with the square of the blocks; in one edit
        // it lays it out once.
        const bool oneEdit = markup == Markup::Markdown;
        QTextCursor edit(m_pane->document());
        if (oneEdit)
            edit.beginEditBlock();
        (m_pane->*asMarkup)(text);
        if (oneEdit)
            edit.endEditBlock();
        setHeldCost(held + cost);
    }
}

void ScriptOutput::appendPlainText(const QString& text)
{
    QTextCursor end(m_pane->document());
    end.movePosition(QTextCursor::End);
    if (!m_pane->document()->isEmpty())
        end.insertBlock();
    end.insertText(text);
}

void ScriptOutput::setPlainText(const QString& text)
{
    if (!m_pane)
        return;
    m_pane->setPlainText(ScriptText::shortened(text));
    setHeldCost(0);
}

void ScriptOutput::setHtml(const QString& text)
{
    write(text, Markup::Html, Placing::Replaces, &QTextEdit::setHtml);
}

void ScriptOutput::setMarkdown(const QString& markdown)
{
    write(markdown, Markup::Markdown, Placing::Replaces, &QTextEdit::setMarkdown);
}

void ScriptOutput::setText(const QString& text)
{
    write(text, Markup::AutoText, Placing::Replaces, &QTextEdit::setText);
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
    if (!m_pane)
        return;
    m_pane->clear();
    setHeldCost(0);
}

void ScriptOutput::selectAll()
{
    if (m_pane)
        m_pane->selectAll();
}

void ScriptOutput::insertPlainText(const QString& text)
{
    if (!m_pane)
        return;
    const qint64 held = heldCost();
    m_pane->insertPlainText(ScriptText::shortened(text));
    setHeldCost(held);
}

void ScriptOutput::insertHtml(const QString& text)
{
    write(text, Markup::Html, Placing::Inserts, &QTextEdit::insertHtml);
}

void ScriptOutput::append(const QString& text)
{
    // append() takes markup too, as setText() does.
    write(text, Markup::AutoText, Placing::Appends, &QTextEdit::append);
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
