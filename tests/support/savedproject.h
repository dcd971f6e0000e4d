#pragma once

#include "project/project.h"

#include <QBuffer>
#include <QDomDocument>

// The open project's file as it would be written, saved as a copy (the
// project stays as modified as it was); empty when it was not saved.
inline QByteArray savedProjectBytes()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!Project::Instance()->save(&buffer, QStringLiteral("Show"), true))
        return QByteArray();
    return buffer.data();
}

// The same file read back; a null document when it was not saved or could
// not be read.
inline QDomDocument savedProjectDocument()
{
    const QByteArray bytes = savedProjectBytes();
    QDomDocument doc;
    if (bytes.isEmpty() || !doc.setContent(bytes))
        return QDomDocument();
    return doc;
}
