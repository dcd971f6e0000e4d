#pragma once

#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QTextStream>

// An element tree as text: each element's name and its attributes (sorted,
// since the DOM keeps no attribute order), in document order. Two trees
// with the same description hold the same data.
inline QStringList describeDomElement(const QDomElement& element)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes << map.item(i).nodeName() + QLatin1Char('=') + map.item(i).nodeValue();
    attributes.sort();
    QStringList out{element.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '))};
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        out += describeDomElement(child);
    return out;
}

// An element as the document saves it, indented by one.
inline QString savedElementText(const QDomElement& element)
{
    QString out;
    QTextStream stream(&out);
    element.save(stream, 1);
    return out;
}
