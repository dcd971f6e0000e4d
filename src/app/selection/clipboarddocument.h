#pragma once

#include <QDomDocument>
#include <QList>
#include <QString>

#include <functional>

class QMimeData;

// The XML documents the selections put on the clipboard: a document type and
// root of the same name, stamped with the file version they were written for.
namespace ClipboardDocument {

// An empty document with the root element named rootName and its version.
QDomDocument create(const QString& rootName);
// The document's text (indented by one) as new mime data under format.
QMimeData* toMimeData(const QDomDocument& doc, const QString& format);
// Reads the clipboard data of format into doc. False, with a debug line that
// starts "Error pasting <what>:", for data that is missing, not XML, has
// another root or was written by a newer version.
bool read(const QMimeData* data, const QString& format, const QString& rootName, const QString& what,
          QDomDocument& doc);
// Hands the data to the clipboard through the selection manager.
void setClipboard(QMimeData* data);
// A document of the items' own elements (those that write themselves) under
// rootName, put on the clipboard under format.
template <typename Item>
void copyToClipboard(const QList<Item*>& items, const QString& rootName, const QString& format)
{
    QDomDocument doc = create(rootName);
    QDomElement root = doc.documentElement();
    for (Item* item : items) {
        bool ok = false;
        const QDomElement e = item->createElement(doc, ok);
        if (ok)
            root.appendChild(e);
    }
    setClipboard(toMimeData(doc, format));
}
// Runs a duplicate that copies and pastes through the clipboard, then puts
// back the clipboard's data of format as it was (other kinds are not kept).
void duplicateKeepingClipboard(const QString& format, const std::function<void()>& copyAndPaste);

} // namespace ClipboardDocument
