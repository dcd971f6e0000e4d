#pragma once

#include "domelementsink.h"

#include <QList>
#include <QString>

class QIODevice;

// Writes a document to a device as it is made, in the very text the whole
// document gives with an indentation of two (ZqCommonUtils::DomText: UTF-8,
// the document type first, attributes in their fixed order): each child
// handed over is written out at once and let go, so only the element at hand
// is ever held as a tree.
//
// The top element is made in document() and appended to it, with its
// attributes set and no children, before it is begun.
class DomStreamWriter : public DomElementSink
{
public:
    // The document carries the document type the text starts with.
    DomStreamWriter(QIODevice* device, const QDomDocument& document);

    QDomDocument& document() override { return m_document; }
    void begin(const QDomElement& element) override;
    void add(const QDomElement& child) override;
    void end() override;

    // False once the device refused bytes; nothing more is written then.
    bool ok() const { return m_ok; }

private:
    struct Open
    {
        QDomElement element;
        bool started = false; // its start tag is written: it has children
    };

    // Writes the start tags of the open elements not yet written.
    void startOpenElements();
    // The element's text at depth (its indentation in steps), children and all.
    QString textAt(const QDomElement& element, int depth);
    void write(const QString& text);

    QIODevice* m_device;
    QDomDocument m_document;
    QList<Open> m_open;
    bool m_ok = true;
};
