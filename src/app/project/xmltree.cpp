#include "xmltree.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QHash>
#include <QXmlStreamReader>

#include <limits>
#include <unordered_map>

namespace {
// Indexes are 32-bit: a document beyond them is refused rather than wrapped.
constexpr qsizetype kMaxIndex = std::numeric_limits<qint32>::max();
} // namespace

// Builds a tree item by item, in document order.
class XmlTreeBuilder
{
public:
    XmlTreeBuilder() : m_tree(std::make_shared<XmlTree>()) {}

    bool full() const
    {
        return qsizetype(m_tree->m_items.size()) >= kMaxIndex || qsizetype(m_tree->m_attributes.size()) >= kMaxIndex
            || m_tree->m_chars.size() >= kMaxIndex / 2;
    }

    // Room for what a text of that many bytes can hold, so the storage grows
    // without copying itself over and over; room never written costs no memory.
    void reserveFor(qsizetype bytes)
    {
        m_tree->m_chars.reserve(qMin(bytes, kMaxIndex / 2));
        m_tree->m_items.reserve(std::size_t(bytes / 32));
        m_tree->m_attributes.reserve(std::size_t(bytes / 16));
    }

    qint32 startElement(QStringView name)
    {
        XmlTree::Item item;
        item.name = nameIndex(name);
        item.begin = qint32(m_tree->m_attributes.size());
        const qint32 index = append(item);
        m_open.push_back(Open{index, -1});
        return index;
    }
    void attribute(QStringView name, QStringView value)
    {
        m_tree->m_attributes.push_back(XmlTree::Attribute{nameIndex(name), addChars(value), qint32(value.size())});
        ++m_tree->m_items[std::size_t(m_open.back().element)].count;
    }
    void endElement() { m_open.pop_back(); }
    void text(QStringView text)
    {
        if (m_open.empty() || text.isEmpty())
            return;
        XmlTree::Item item;
        item.begin = addChars(text);
        item.count = qint32(text.size());
        append(item);
    }

    void doctype(QStringView name) { m_tree->m_doctypeName = name.toString(); }
    std::shared_ptr<XmlTree> finish() { return std::move(m_tree); }

private:
    struct Open
    {
        qint32 element;
        qint32 lastChild;
    };

    // Names are looked up as the reader hands them out, without a copy; the
    // keys view the tree's own names, whose characters never move.
    qint32 nameIndex(QStringView name)
    {
        const auto found = m_nameIndexes.find(name);
        if (found != m_nameIndexes.end())
            return found->second;
        const qint32 index = qint32(m_tree->m_names.size());
        m_tree->m_names.append(name.toString());
        m_nameIndexes.emplace(QStringView(m_tree->m_names.constLast()), index);
        return index;
    }
    qint32 addChars(QStringView text)
    {
        const qint32 begin = qint32(m_tree->m_chars.size());
        m_tree->m_chars.append(text);
        return begin;
    }
    // The item as the last child of the open element, or as the root.
    qint32 append(XmlTree::Item item)
    {
        const qint32 index = qint32(m_tree->m_items.size());
        if (m_open.empty()) {
            m_tree->m_root = index;
        } else {
            Open& parent = m_open.back();
            item.parent = parent.element;
            if (parent.lastChild < 0)
                m_tree->m_items[std::size_t(parent.element)].firstChild = index;
            else
                m_tree->m_items[std::size_t(parent.lastChild)].next = index;
            parent.lastChild = index;
        }
        m_tree->m_items.push_back(item);
        return index;
    }

    std::shared_ptr<XmlTree> m_tree;
    std::vector<Open> m_open;
    struct ViewHash
    {
        std::size_t operator()(QStringView view) const { return qHash(view); }
    };
    std::unordered_map<QStringView, qint32, ViewHash> m_nameIndexes;
};

std::shared_ptr<const XmlTree> XmlTree::parse(const QByteArray& text, ParseError* error)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(true);
    XmlTreeBuilder builder;
    builder.reserveFor(text.size());
    while (!reader.atEnd() && !reader.hasError()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            builder.startElement(reader.qualifiedName());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& a : attributes)
                builder.attribute(a.qualifiedName(), a.value());
            break;
        }
        case QXmlStreamReader::EndElement:
            builder.endElement();
            break;
        case QXmlStreamReader::DTD:
            builder.doctype(reader.dtdName());
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA() || !reader.isWhitespace())
                builder.text(reader.text());
            break;
        default:
            break;
        }
        if (builder.full())
            reader.raiseError(QStringLiteral("The document is too large"));
    }
    if (reader.hasError()) {
        if (error)
            *error = ParseError{reader.errorString(), reader.lineNumber(), reader.columnNumber()};
        return nullptr;
    }
    return builder.finish();
}

namespace {
// The node after index in document order within the subtree of root, or -1;
// children are skipped when descend is false.
template <typename Items>
qint32 nextInSubtree(const Items& items, qint32 index, qint32 root, bool descend = true)
{
    if (descend && items[std::size_t(index)].firstChild >= 0)
        return items[std::size_t(index)].firstChild;
    while (index != root) {
        if (items[std::size_t(index)].next >= 0)
            return items[std::size_t(index)].next;
        index = items[std::size_t(index)].parent;
    }
    return -1;
}

QDomNode nextInDom(const QDomNode& node, const QDomNode& root)
{
    if (node.hasChildNodes())
        return node.firstChild();
    QDomNode at = node;
    while (at != root) {
        if (!at.nextSibling().isNull())
            return at.nextSibling();
        at = at.parentNode();
    }
    return QDomNode();
}
} // namespace

XmlElement XmlTree::elementFromDom(const QDomNode& node)
{
    QDomNode top = node;
    while (!top.parentNode().isNull())
        top = top.parentNode();
    if (top.isDocument())
        top = top.toDocument().documentElement();
    if (top.isNull() || !top.isElement())
        return XmlElement();

    XmlTreeBuilder builder;
    qint32 found = -1;
    // Elements still open, by their DOM node, to close them on the way up.
    std::vector<QDomNode> open;
    for (QDomNode at = top; !at.isNull(); at = nextInDom(at, top)) {
        while (!open.empty() && at.parentNode() != open.back()) {
            open.pop_back();
            builder.endElement();
        }
        if (at.isElement()) {
            const qint32 index = builder.startElement(at.nodeName());
            const QDomNamedNodeMap attributes = at.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomNode a = attributes.item(i);
                builder.attribute(a.nodeName(), a.nodeValue());
            }
            if (at == node)
                found = index;
            open.push_back(at);
        } else if (at.isText()) { // CDATA sections included
            builder.text(at.nodeValue());
        }
    }
    std::shared_ptr<const XmlTree> tree = builder.finish();
    return XmlElement(tree, found >= 0 ? found : tree->m_root);
}

XmlElement XmlTree::documentElement() const
{
    if (m_root < 0)
        return XmlElement();
    return XmlElement(shared_from_this(), m_root);
}

qint32 XmlTree::elementFrom(qint32 index, const QString& name) const
{
    for (; index >= 0; index = m_items[std::size_t(index)].next) {
        const Item& item = m_items[std::size_t(index)];
        if (item.name >= 0 && (name.isEmpty() || nameOf(item) == name))
            return index;
    }
    return -1;
}

XmlElement::XmlElement(const QDomElement& element) : XmlElement(XmlTree::elementFromDom(element)) {}

XmlElement::XmlElement(std::shared_ptr<const XmlTree> tree, qint32 index) : m_tree(std::move(tree)), m_index(index) {}

XmlElement XmlElement::at(qint32 index) const
{
    return index < 0 ? XmlElement() : XmlElement(m_tree, index);
}

QString XmlElement::tagName() const
{
    return isNull() ? QString() : m_tree->nameOf(item());
}

QString XmlElement::attribute(const QString& name, const QString& defaultValue) const
{
    if (isNull())
        return defaultValue;
    const XmlTree::Item& e = item();
    for (qint32 i = e.begin, end = e.begin + e.count; i < end; ++i) {
        const XmlTree::Attribute& a = m_tree->m_attributes[std::size_t(i)];
        if (m_tree->m_names[a.name] == name)
            return m_tree->chars(a.begin, a.length);
    }
    return defaultValue;
}

bool XmlElement::hasAttribute(const QString& name) const
{
    if (isNull())
        return false;
    const XmlTree::Item& e = item();
    for (qint32 i = e.begin, end = e.begin + e.count; i < end; ++i) {
        if (m_tree->m_names[m_tree->m_attributes[std::size_t(i)].name] == name)
            return true;
    }
    return false;
}

QString XmlElement::text() const
{
    QString text;
    if (isNull())
        return text;
    const auto& items = m_tree->m_items;
    for (qint32 i = m_index; i >= 0; i = nextInSubtree(items, i, m_index)) {
        const XmlTree::Item& at = items[std::size_t(i)];
        if (at.name < 0)
            text.append(QStringView(m_tree->m_chars).mid(at.begin, at.count));
    }
    return text;
}

XmlElement XmlElement::parentElement() const
{
    return isNull() ? XmlElement() : at(item().parent);
}

XmlElement XmlElement::firstChildElement(const QString& tagName) const
{
    return isNull() ? XmlElement() : at(m_tree->elementFrom(item().firstChild, tagName));
}

XmlElement XmlElement::nextSiblingElement(const QString& tagName) const
{
    return isNull() ? XmlElement() : at(m_tree->elementFrom(item().next, tagName));
}

QList<XmlElement> XmlElement::elementsByTagName(const QString& tagName) const
{
    QList<XmlElement> found;
    if (isNull())
        return found;
    const auto& items = m_tree->m_items;
    for (qint32 i = nextInSubtree(items, m_index, m_index); i >= 0; i = nextInSubtree(items, i, m_index)) {
        const XmlTree::Item& at = items[std::size_t(i)];
        if (at.name >= 0 && m_tree->nameOf(at) == tagName)
            found.append(XmlElement(m_tree, i));
    }
    return found;
}

QDomElement XmlElement::toDom(QDomDocument& doc, const std::function<bool(const XmlElement&)>& skipChildren) const
{
    if (isNull())
        return QDomElement();
    const auto& items = m_tree->m_items;
    QDomElement top;
    // The DOM element made for each open element of the subtree.
    std::vector<std::pair<qint32, QDomElement>> open;
    for (qint32 i = m_index; i >= 0;) {
        const XmlTree::Item& at = items[std::size_t(i)];
        while (!open.empty() && open.back().first != at.parent)
            open.pop_back();
        bool descend = false;
        if (at.name >= 0) {
            QDomElement e = doc.createElement(m_tree->nameOf(at));
            for (qint32 a = at.begin, end = at.begin + at.count; a < end; ++a) {
                const XmlTree::Attribute& attribute = m_tree->m_attributes[std::size_t(a)];
                e.setAttribute(m_tree->m_names[attribute.name], m_tree->chars(attribute.begin, attribute.length));
            }
            if (open.empty())
                top = e;
            else
                open.back().second.appendChild(e);
            descend = !(skipChildren && skipChildren(XmlElement(m_tree, i)));
            open.emplace_back(i, e);
        } else if (!open.empty()) {
            open.back().second.appendChild(doc.createTextNode(m_tree->chars(at.begin, at.count)));
        }
        i = nextInSubtree(items, i, m_index, descend);
    }
    return top;
}
