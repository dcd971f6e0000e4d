/*
 * Builds, packs and checks the XML documents in which copied items travel through the clipboard
 * held by SelectionManager. A document gets a root with a version, is stored under a format, and
 * is accepted again only if format, root name and version pass. Duplicating borrows the same
 * clipboard and then puts the earlier content back.
 */
#include "clipboarddocument.h"

#include "selectionmanager.h"
#include "zqcommon/domtext.h"

#include <QDebug>

#include <QMimeData>

static const QString FILE_VERSION_ATTRIBUTE = QStringLiteral("fileVersion");
static const QString FILE_VERSION = QStringLiteral("0.96");

QDomDocument ClipboardDocument::create(const QString& rootName)
{
    QDomImplementation implementation;
    QDomDocument doc(implementation.createDocumentType(rootName, QString(), QString()));
    QDomElement root = doc.createElement(rootName);
    root.setAttribute(FILE_VERSION_ATTRIBUTE, FILE_VERSION);
    doc.appendChild(root);
    return doc;
}

QMimeData* ClipboardDocument::toMimeData(const QDomDocument& doc, const QString& format)
{
    // The caller receives ownership of the new object.
    auto* mime = new QMimeData;
    mime->setData(format, ZqCommonUtils::DomText::toByteArray(doc, 1));
    return mime;
}

// Rely on doc only when the answer is true: it is already filled when the root name or version is
// refused.
bool ClipboardDocument::read(const QMimeData* data, const QString& format, const QString& rootName,
                             const QString& what, QDomDocument& doc)
{
    if (!data || !data->hasFormat(format))
        return false;
    const QString prefix = QStringLiteral("Error pasting %1:").arg(what);
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(data->data(format), false, &message, &line, &column)) {
        qDebug().nospace() << qPrintable(prefix) << " \"" << qPrintable(message) << "\" at " << line << ","
                           << column;
        return false;
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != rootName) {
        qDebug().nospace() << qPrintable(prefix) << "  unknown root tag name: \"" << qPrintable(root.tagName())
                           << "\"";
        return false;
    }
    // Plain text order, as the versions have always been compared.
    const QString version = root.attribute(FILE_VERSION_ATTRIBUTE, QStringLiteral("0.0"));
    // A root without a version is accepted. In text order "0.95" passes and "0.97" is refused,
    // while "0.100" sorts before "0.96" and passes.
    if (root.hasAttribute(FILE_VERSION_ATTRIBUTE) && FILE_VERSION < version) {
        qDebug().nospace() << qPrintable(prefix) << " pasted " << qPrintable(what) << " have version \""
                           << qPrintable(version) << "\" expected " << qPrintable(FILE_VERSION);
        return false;
    }
    return true;
}

void ClipboardDocument::duplicateKeepingClipboard(const QString& format, const std::function<void()>& copyAndPaste)
{
    SelectionManager* sm = SelectionManager::Instance();
    const QMimeData* current = sm->getClipboardData();
    // Keeps the bytes rather than the pointer, since copyAndPaste may replace the clipboard's data
    // object. Content in other formats is not kept.
    const QByteArray kept = current ? current->data(format) : QByteArray();
    copyAndPaste();
    // Removes what the duplicate copied; if nothing was kept, the clipboard stays empty.
    sm->clearClipboardData();
    if (!kept.isEmpty()) {
        auto* restored = new QMimeData;
        restored->setData(format, kept);
        sm->setClipboardData(restored);
    }
}

void ClipboardDocument::setClipboard(QMimeData* data)
{
    SelectionManager::Instance()->setClipboardData(data);
}
