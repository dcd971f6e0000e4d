#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;
class QDomNode;

namespace ZqCommonUtils {

// The text of our XML files, made from a DOM document. The toolkit writes an
// element's attributes in the order of a hash seeded anew in every process,
// so the same project saved in two starts of the program gave two different
// files. Here the text is the very one the toolkit writes (document type,
// indentation, line ends, escaping), with each element's attributes in a
// fixed order: those declared for the element's name, in their declared
// order, then any others by name. Unlike the toolkit's, the text never holds
// a character that a document may not (control characters but tab, line
// feed and carriage return, U+FFFE, U+FFFF, a surrogate without its pair):
// such characters in attribute values and texts are left out, as a reader
// that opens our older files with them leaves them out.
//
// Written for the documents the program makes: elements and text, without
// namespaces; comments, CDATA sections and processing instructions are
// written as the toolkit writes them too.
namespace DomText {

// The attributes of elements named tagName are written in this order. The
// writer of such elements declares it once, as a file-static (so before
// anything is written). Returns true, for the static to hold.
bool declareAttributeOrder(const QString& tagName, const QStringList& names);
// For elements whose attributes differ by kind: on elements named tagName
// whose kindAttribute has the value kind, these names follow the declared
// ones. Each kind's writer declares its own, once.
bool declareKindAttributeOrder(const QString& tagName, const QString& kindAttribute, const QString& kind,
                               const QStringList& names);
// The declared order for an element, empty when its name has none.
QStringList attributeOrder(const QDomElement& element);

// Whether a document may hold the character: XML's Char, so never a
// surrogate code point (in a pair, the two stand for a character that may).
bool isXmlChar(char32_t c);
// The text as it is written: without the characters a document may not
// hold. Names and texts pass through it where they come in, so that what
// the window shows, and what names are compared with, is what is saved.
QString writable(const QString& text);

// The whole document, as QDomDocument::toString(indent) writes it.
QString toString(const QDomDocument& document, int indent);
// The same in UTF-8, as QDomDocument::toByteArray(indent) gives it.
QByteArray toByteArray(const QDomDocument& document, int indent);
// A node and everything under it, as it is written inside a document at
// depth (its indentation in steps of indent; the document's top element is
// at 0).
QString nodeText(const QDomNode& node, int indent, int depth);

} // namespace DomText
} // namespace ZqCommonUtils
