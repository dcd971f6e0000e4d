#pragma once

#include <QDomDocument>
#include <QtGlobal>

// Parses a test's own XML into doc and returns its root element; a test whose
// XML does not parse is broken, so stop at once.
inline QDomElement parseTestXml(QDomDocument& doc, const QString& xml)
{
    if (!doc.setContent(xml))
        qFatal("test XML does not parse: %s", qPrintable(xml));
    return doc.documentElement();
}
