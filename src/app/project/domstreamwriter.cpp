#include "domstreamwriter.h"

#include "zqcommon/domtext.h"

#include <QIODevice>

namespace {
constexpr int kIndent = 2;
} // namespace

DomStreamWriter::DomStreamWriter(QIODevice* device, const QDomDocument& document)
    : m_device(device), m_document(document)
{
}

void DomStreamWriter::begin(const QDomElement& element)
{
    startOpenElements();
    m_open.append(Open{element, false});
}

void DomStreamWriter::add(const QDomElement& child)
{
    if (child.isNull() || m_open.isEmpty())
        return;
    startOpenElements();
    write(textAt(child, int(m_open.size())));
}

void DomStreamWriter::end()
{
    if (m_open.isEmpty())
        return;
    const Open open = m_open.takeLast();
    const int depth = int(m_open.size());
    if (!open.started)
        write(textAt(open.element, depth)); // the empty form, <name .../>
    else
        write(QString(depth * kIndent, QLatin1Char(' ')) + QLatin1String("</") + open.element.tagName()
              + QLatin1String(">\n"));
}

void DomStreamWriter::startOpenElements()
{
    for (qsizetype i = 0; i < m_open.size(); ++i) {
        Open& open = m_open[i];
        if (open.started)
            continue;
        open.started = true;
        // Written without children, an element ends in "/>" and a new line;
        // with element children its start tag is the same with ">".
        QString text = textAt(open.element, int(i));
        text.chop(3);
        write(text + QLatin1String(">\n"));
    }
}

QString DomStreamWriter::textAt(const QDomElement& element, int depth)
{
    // The top element is written with the document type before it.
    if (depth == 0) {
        Q_ASSERT(m_document.documentElement() == element);
        return ZqCommonUtils::DomText::toString(m_document, kIndent);
    }
    return ZqCommonUtils::DomText::nodeText(element, kIndent, depth);
}

void DomStreamWriter::write(const QString& text)
{
    if (!m_ok)
        return;
    const QByteArray bytes = text.toUtf8();
    if (!m_device || m_device->write(bytes) != bytes.size())
        m_ok = false;
}
