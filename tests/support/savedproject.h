#pragma once

#include "project/project.h"

#include <QBuffer>
#include <QDomDocument>

// The open project as its file would hold it, saved as a copy (the project
// stays as modified as it was) and read back; a null document when it was
// not saved or could not be read.
inline QDomDocument savedProjectDocument()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDomDocument doc;
    if (!Project::Instance()->save(&buffer, QStringLiteral("Show"), true) || !doc.setContent(buffer.data()))
        return QDomDocument();
    return doc;
}
