#include "domstreamwriter.h"

#include <QIODevice>
#include <QTextStream>

namespace {
constexpr int kIndent = 2;
// What stands in for the elements above one written alone.
const QString kWrapper = QStringLiteral("w");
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
    QString text;
    QTextStream stream(&text);
    if (depth == 0) {
        // The top element, as the document writes it: after the document type.
        Q_ASSERT(m_document.documentElement() == element);
        m_document.save(stream, kIndent);
        stream.flush();
        return text;
    }
    // A node saved alone is indented as a child of the top element; deeper
    // ones are saved inside wrappers whose lines are then cut off. Each
    // wrapper at level k takes 2k spaces and "<w>" before, "</w>" after.
    QDomNode outer = element;
    for (int level = depth - 1; level >= 1; --level) {
        QDomElement wrapper = m_document.createElement(kWrapper);
        wrapper.appendChild(outer);
        outer = wrapper;
    }
    outer.save(stream, kIndent);
    stream.flush();
    qsizetype before = 0;
    qsizetype after = 0;
    for (int level = 1; level < depth; ++level) {
        before += level * kIndent + kWrapper.size() + 3;
        after += level * kIndent + kWrapper.size() + 4;
    }
    return text.mid(before, text.size() - before - after);
}

void DomStreamWriter::write(const QString& text)
{
    if (!m_ok)
        return;
    const QByteArray bytes = text.toUtf8();
    if (!m_device || m_device->write(bytes) != bytes.size())
        m_ok = false;
}
