#pragma once

#include "domelementsink.h"

#include <QList>

// Builds the elements into one tree in the document, as a model's own
// createElement returns it.
class DomTreeBuilder : public DomElementSink
{
public:
    explicit DomTreeBuilder(QDomDocument& document) : m_document(document) {}

    QDomDocument& document() override { return m_document; }
    void begin(const QDomElement& element) override;
    void add(const QDomElement& child) override;
    void end() override;

    // The top element begun, with all it received.
    QDomElement element() const { return m_top; }

private:
    QDomDocument& m_document;
    QDomElement m_top;
    QList<QDomElement> m_open;
};
