#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QByteArray;
class QDomDocument;
class QDomElement;
class QDomNode;
class XmlElement;

// A parsed XML document held compactly for reading: one record per element
// and text, one per attribute, and every name and text in shared storage.
// A project's map holds an element for every node of every fixture and
// group, a hundred thousand and more in a large rig; as a DOM each costs
// kilobytes, here a few dozen bytes. Read-only once parsed; its elements
// keep it alive.
class XmlTree : public std::enable_shared_from_this<XmlTree>
{
public:
    struct ParseError
    {
        QString message;
        qint64 line = 0;
        qint64 column = 0;
    };

    // The document in text, read as the DOM's parser reads it: namespaces
    // processed, text of white space alone dropped, comments and processing
    // instructions left out. Null on an error, which is then described.
    static std::shared_ptr<const XmlTree> parse(const QByteArray& text, ParseError* error = nullptr);
    // The same through Qt's general reader alone, which parse leaves the
    // documents to that its own quick reader does not take.
    static std::shared_ptr<const XmlTree> parseGenerally(const QByteArray& text, ParseError* error = nullptr);
    // As parse, for a text that may hold characters no document may (control
    // characters but tab, line feed and carriage return, U+FFFE, U+FFFF, a
    // surrogate without its pair), as they stand or as character references,
    // as our files saved before their writer left them out do: those are left
    // out of the decoded text, in whatever encoding a byte order mark or the
    // XML declaration names, and counted in dropped. Everything else reads as
    // parse reads it.
    static std::shared_ptr<const XmlTree> parseDroppingRefused(const QByteArray& text, qsizetype* dropped,
                                                               ParseError* error = nullptr);
    // The element that node is, in a copy of the whole DOM tree holding it
    // (the document element when node is no element of it).
    static XmlElement elementFromDom(const QDomNode& node);

    XmlElement documentElement() const;
    // The name the document type declaration gives, empty without one.
    QString doctypeName() const { return m_doctypeName; }

private:
    friend class XmlElement;
    friend class XmlTreeBuilder;

    // An element (name >= 0) or a run of text (name -1), linked to its
    // parent, first child and next sibling by index (-1 for none).
    struct Item
    {
        qint32 name = -1;
        qint32 parent = -1;
        qint32 firstChild = -1;
        qint32 next = -1;
        // Attributes of an element, characters of a text.
        qint32 begin = 0;
        qint32 count = 0;
    };
    struct Attribute
    {
        qint32 name;
        qint32 begin;
        qint32 length;
    };

    QString chars(qint32 begin, qint32 length) const { return QString(m_chars.constData() + begin, length); }
    const QString& nameOf(const Item& item) const { return m_names[item.name]; }
    // The index of the first element among item and its next siblings with
    // that name (any name when empty), or -1.
    qint32 elementFrom(qint32 item, const QString& name) const;

    std::vector<Item> m_items;
    std::vector<Attribute> m_attributes;
    QList<QString> m_names;
    QString m_chars;
    qint32 m_root = -1;
    QString m_doctypeName;
};

// One element of an XmlTree, read as a DOM element is read. A null element
// answers empty to everything. Copies share the tree.
class XmlElement
{
public:
    XmlElement() = default;
    // The element in a tree copied from the whole DOM document holding it,
    // so its siblings and parents are there as in the DOM. Copying costs what
    // the document holds: readers take a DOM element this way at their entry,
    // not element by element.
    XmlElement(const QDomElement& element); // NOLINT: implicit, DOM documents read the same way

    bool isNull() const { return !m_tree; }
    QString tagName() const;
    QString attribute(const QString& name, const QString& defaultValue = QString()) const;
    bool hasAttribute(const QString& name) const;
    // The concatenated text of every text below the element, in order.
    QString text() const;
    XmlElement parentElement() const;
    XmlElement firstChildElement(const QString& tagName = QString()) const;
    XmlElement nextSiblingElement(const QString& tagName = QString()) const;
    // Every element of that name below this one, in document order.
    QList<XmlElement> elementsByTagName(const QString& tagName) const;

    // The element and everything below it as a DOM element of doc; the
    // children of an element for which skipChildren answers true are left out.
    QDomElement toDom(QDomDocument& doc, const std::function<bool(const XmlElement&)>& skipChildren = {}) const;

    bool operator==(const XmlElement& other) const { return m_tree == other.m_tree && m_index == other.m_index; }
    bool operator!=(const XmlElement& other) const { return !(*this == other); }

private:
    friend class XmlTree;
    XmlElement(std::shared_ptr<const XmlTree> tree, qint32 index);
    const XmlTree::Item& item() const { return m_tree->m_items[std::size_t(m_index)]; }
    XmlElement at(qint32 index) const;

    std::shared_ptr<const XmlTree> m_tree;
    qint32 m_index = -1;
};
