#pragma once

#include <QDomDocument>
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
// Runs a duplicate that copies and pastes through the clipboard, then puts
// back the clipboard's data of format as it was (other kinds are not kept).
void duplicateKeepingClipboard(const QString& format, const std::function<void()>& copyAndPaste);

} // namespace ClipboardDocument
