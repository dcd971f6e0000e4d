/*
 * Turns a DOM tree into XML text whose attribute order is the same in every run. toString walks
 * the top-level nodes and appendNode recurses below them, all appending to one QString;
 * toByteArray and nodeText are other entries to the same walk. The order comes from a process-wide
 * table that the two declare functions fill and attributeOrder reads, so a declaration must
 * precede the first write that relies on it. Attribute values and plain texts pass through
 * appendEscaped, which shares its test for permitted characters with writable.
 */
#include "domtext.h"

#include <QDomDocument>
#include <QHash>

#include <algorithm>
#include <climits>
#include <vector>

namespace ZqCommonUtils {
namespace DomText {

namespace {

// What is declared for one tag name. An empty kindAttribute means the tag has no kinds; otherwise
// that attribute's value on the element selects the list in kinds that follows names.
struct DeclaredOrder
{
    QStringList names;
    QString kindAttribute;
    QHash<QString, QStringList> kinds;
};

QHash<QString, DeclaredOrder>& declaredOrders()
{
    // Built on the first call, so file-static declarations in other sources can register whatever
    // order the statics are initialised in.
    static QHash<QString, DeclaredOrder> orders;
    return orders;
}

// The number of UTF-16 units of the character at i that a document may
// hold (a surrogate pair is one character), 0 when it may not hold it.
qsizetype heldLength(const QChar* chars, qsizetype i, qsizetype size)
{
    const char16_t c = chars[i].unicode();
    // A high surrogate without its partner, also at the very end, falls through to isXmlChar,
    // which refuses the whole surrogate range; so does a low surrogate met alone.
    if (QChar::isHighSurrogate(c) && i + 1 < size && chars[i + 1].isLowSurrogate())
        return 2;
    return isXmlChar(c) ? 1 : 0;
}

// What the toolkit escapes: "<" and "&" always, ">" after "]]", the double
// quote where asked; in attribute values also the white space a reader would
// fold (line feed, carriage return, tab); in text the carriage return alone.
// Characters no document may hold are left out: written, they made a file
// that no reader opens.
void appendEscaped(QString& out, const QString& text, bool quotes, bool attribute)
{
    const QChar* chars = text.constData();
    const qsizetype size = text.size();
    // Unchanged characters are copied in runs: start is the first unit not yet written, and
    // replace flushes the run before it adds the substitute. For a<b it writes "a" and "&lt;", and
    // the append after the loop writes "b".
    qsizetype start = 0;
    const auto replace = [&](qsizetype at, QLatin1StringView by) {
        out.append(chars + start, at - start);
        out.append(by);
        start = at + 1;
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        // Units from 0x20 up to the surrogates are always permitted, so ordinary text skips the
        // lookup.
        if (c < 0x20 || c >= 0xD800) {
            const qsizetype held = heldLength(chars, i, size);
            if (held == 0) {
                // The empty substitute still flushes the run before the character and steps over
                // it.
                replace(i, QLatin1StringView());
                continue;
            }
            if (held == 2) {
                // Steps over the low surrogate, so the pair stays whole in the pending run.
                ++i;
                continue;
            }
        }
        switch (c) {
        case u'<':
            replace(i, QLatin1StringView("&lt;"));
            break;
        case u'&':
            replace(i, QLatin1StringView("&amp;"));
            break;
        case u'"':
            if (quotes)
                replace(i, QLatin1StringView("&quot;"));
            break;
        case u'>':
            // Looked for in what is written: a character left out between
            // "]]" and ">" brings them together.
            out.append(chars + start, i - start);
            // The ">" opens the next run unless it is replaced below. As out also holds what was
            // written earlier, a "]]" ending one text node and a ">" starting the next are caught
            // too.
            start = i;
            if (out.endsWith(QLatin1StringView("]]")))
                replace(i, QLatin1StringView("&gt;"));
            break;
        case u'\n':
            if (attribute)
                replace(i, QLatin1StringView("&#xa;"));
            break;
        case u'\r':
            replace(i, QLatin1StringView("&#xd;"));
            break;
        case u'\t':
            if (attribute)
                replace(i, QLatin1StringView("&#x9;"));
            break;
        default:
            break;
        }
    }
    out.append(chars + start, size - start);
}

void appendIndent(QString& out, int indent, int depth)
{
    if (indent > 0)
        out.resize(out.size() + qsizetype(depth) * indent, QLatin1Char(' '));
}

// Only -1 suppresses the break: an indent of 0 gives separate lines without leading spaces.
void appendNewLine(QString& out, int indent)
{
    // -1 writes everything on one line.
    if (indent != -1)
        out.append(QLatin1Char('\n'));
}

QString quoted(const QString& value)
{
    // Single quotes are the default; a value such as a'b gets double quotes.
    const QChar quote = value.contains(QLatin1Char('\'')) ? QLatin1Char('"') : QLatin1Char('\'');
    return quote + value + quote;
}

void appendDocumentType(QString& out, const QDomDocumentType& type)
{
    if (type.name().isEmpty())
        return;
    out.append(QLatin1String("<!DOCTYPE ")).append(type.name());
    // Tested for null, not for empty: an identifier that is present but empty is still written, as
    // ''.
    if (!type.publicId().isNull()) {
        out.append(QLatin1String(" PUBLIC ")).append(quoted(type.publicId()));
        if (!type.systemId().isNull())
            out.append(QLatin1Char(' ')).append(quoted(type.systemId()));
    } else if (!type.systemId().isNull()) {
        out.append(QLatin1String(" SYSTEM ")).append(quoted(type.systemId()));
    }
    // This break does not depend on indent, so it is written even when the rest is on one line.
    out.append(QLatin1String(">\n"));
}

struct Attribute
{
    int rank; // place in the declared order, INT_MAX when not declared
    QString name;
    QString value;
};

void appendAttributes(QString& out, const QDomElement& element)
{
    const QDomNamedNodeMap map = element.attributes();
    const int count = map.count();
    if (count == 0)
        return;
    const QStringList order = attributeOrder(element);
    std::vector<Attribute> attributes;
    attributes.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        // indexOf finds the first place, so a name listed both for the tag and for its kind ranks
        // by the tag's list.
        const qsizetype at = order.indexOf(attribute.name());
        // With the declared order id, name, the attributes b, name, a, id get the ranks INT_MAX,
        // 1, INT_MAX, 0 and are written as id, name, a, b.
        attributes.push_back({at < 0 ? INT_MAX : int(at), attribute.name(), attribute.value()});
    }
    // Names are unique within an element, so comparing them settles every tie and the result does
    // not depend on the order in which the map lists them.
    std::sort(attributes.begin(), attributes.end(), [](const Attribute& a, const Attribute& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.name < b.name;
    });
    for (const Attribute& attribute : attributes) {
        out.append(QLatin1Char(' ')).append(attribute.name).append(QLatin1String("=\""));
        appendEscaped(out, attribute.value, true, true);
        out.append(QLatin1Char('"'));
    }
}

// Each element or comment writes its own indentation before and line break after itself, and drops
// either one next to a text. With indent 1, an element a holding an empty b gives "<a>", " <b/>"
// and "</a>" on three lines, while an a holding only a text stays on one.
void appendNode(QString& out, const QDomNode& node, int indent, int depth)
{
    // No white space is written where it would become part of a text.
    const bool afterText = node.previousSibling().isText();
    const bool beforeText = node.nextSibling().isText();
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        const QDomElement element = node.toElement();
        if (!afterText)
            appendIndent(out, indent, depth);
        out.append(QLatin1Char('<')).append(element.tagName());
        appendAttributes(out, element);
        const QDomNode first = node.firstChild();
        if (first.isNull()) {
            out.append(QLatin1String("/>"));
        } else {
            out.append(QLatin1Char('>'));
            if (!first.isText())
                appendNewLine(out, indent);
            for (QDomNode child = first; !child.isNull(); child = child.nextSibling())
                appendNode(out, child, indent, depth + 1);
            // A last child that is a text wrote no line break, so spaces here would be added to
            // that text.
            if (!node.lastChild().isText())
                appendIndent(out, indent, depth);
            out.append(QLatin1String("</")).append(element.tagName()).append(QLatin1Char('>'));
        }
        if (!beforeText)
            appendNewLine(out, indent);
        break;
    }
    case QDomNode::TextNode:
        // Double quotes are escaped only in a text whose parent is not an element, which includes
        // a detached text.
        appendEscaped(out, node.nodeValue(), !node.parentNode().isElement(), false);
        break;
    case QDomNode::CDATASectionNode:
        out.append(QLatin1String("<![CDATA[")).append(node.nodeValue()).append(QLatin1String("]]>"));
        break;
    case QDomNode::CommentNode: {
        if (!afterText)
            appendIndent(out, indent, depth);
        const QString value = node.nodeValue();
        out.append(QLatin1String("<!--")).append(value);
        // A comment never ends in "--->".
        if (value.endsWith(QLatin1Char('-')))
            out.append(QLatin1Char(' '));
        out.append(QLatin1String("-->"));
        if (!beforeText)
            appendNewLine(out, indent);
        break;
    }
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction instruction = node.toProcessingInstruction();
        out.append(QLatin1String("<?")).append(instruction.target()).append(QLatin1Char(' '));
        // Like the document type, an instruction ends its line whatever indent is.
        out.append(instruction.data()).append(QLatin1String("?>\n"));
        break;
    }
    case QDomNode::EntityReferenceNode:
        out.append(QLatin1Char('&')).append(node.nodeName()).append(QLatin1Char(';'));
        break;
    // Other node types write nothing here; the document type is written by toString.
    default:
        break;
    }
}

} // namespace

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

QString writable(const QString& text)
{
    const QChar* chars = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    // Most texts hold nothing to leave out: they are returned as they are.
    while (i < size) {
        const qsizetype held = heldLength(chars, i, size);
        if (held == 0)
            break;
        i += held;
    }
    if (i == size)
        return text;
    QString out;
    // At least one unit is left out from here on, so size - 1 is always enough.
    out.reserve(size - 1);
    out.append(chars, i);
    while (i < size) {
        const qsizetype held = heldLength(chars, i, size);
        out.append(chars + i, held);
        // A refused unit appended nothing above, but must still be stepped over or the loop would
        // not end.
        i += held == 0 ? 1 : held;
    }
    return out;
}

bool declareAttributeOrder(const QString& tagName, const QStringList& names)
{
    // Creates the entry when the tag is new. Both declare functions share it, so the tag's names
    // and its kinds may be declared in either order.
    DeclaredOrder& order = declaredOrders()[tagName];
    Q_ASSERT_X(order.names.isEmpty(), "DomText::declareAttributeOrder", qPrintable(tagName + " declared twice"));
    order.names = names;
    return true;
}

bool declareKindAttributeOrder(const QString& tagName, const QString& kindAttribute, const QString& kind,
                               const QStringList& names)
{
    DeclaredOrder& order = declaredOrders()[tagName];
    // One tag can have only one kindAttribute, because attributeOrder reads a single attribute to
    // choose the list. These checks vanish in builds without assertions, where a later declaration
    // replaces the earlier one.
    Q_ASSERT_X(order.kindAttribute.isEmpty() || order.kindAttribute == kindAttribute,
               "DomText::declareKindAttributeOrder", qPrintable(tagName + " has kinds of another attribute"));
    Q_ASSERT_X(!order.kinds.contains(kind), "DomText::declareKindAttributeOrder",
               qPrintable(tagName + " kind " + kind + " declared twice"));
    order.kindAttribute = kindAttribute;
    order.kinds.insert(kind, names);
    return true;
}

QStringList attributeOrder(const QDomElement& element)
{
    // constFind adds no entry for an undeclared tag, as operator[] would.
    const auto found = declaredOrders().constFind(element.tagName());
    if (found == declaredOrders().cend())
        return {};
    if (found->kindAttribute.isEmpty())
        return found->names;
    // A value without a declared kind yields an empty list, leaving just the tag's own names.
    return found->names + found->kinds.value(element.attribute(found->kindAttribute));
}

QString toString(const QDomDocument& document, int indent)
{
    QString out;
    bool typeWritten = false;
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // The document type follows the XML declaration, when there is one.
        if (!typeWritten && !(node.isProcessingInstruction() && node.nodeName() == QLatin1String("xml"))) {
            // Written once, before the first node other than the XML declaration.
            appendDocumentType(out, document.doctype());
            typeWritten = true;
        }
        appendNode(out, node, indent, 0);
    }
    return out;
}

QByteArray toByteArray(const QDomDocument& document, int indent)
{
    return toString(document, indent).toUtf8();
}

QString nodeText(const QDomNode& node, int indent, int depth)
{
    // A document starts at depth 0, so depth is ignored for it.
    if (node.isDocument())
        return toString(node.toDocument(), indent);
    QString out;
    // The node's real siblings still count: an element followed by a text ends without a line
    // break here too.
    appendNode(out, node, indent, depth);
    return out;
}

} // namespace DomText
} // namespace ZqCommonUtils
