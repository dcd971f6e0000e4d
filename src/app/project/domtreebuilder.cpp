/*
 * Grows one tree through a stack of open elements; their handles share nodes with the tree, so
 * later children land in it.
 */
#include "domtreebuilder.h"

void DomTreeBuilder::begin(const QDomElement& element)
{
    if (m_open.isEmpty())
        m_top = element;
    else
        m_open.last().appendChild(element);
    m_open.append(element);
}

void DomTreeBuilder::add(const QDomElement& child)
{
    if (!child.isNull() && !m_open.isEmpty())
        m_open.last().appendChild(child);
}

void DomTreeBuilder::end()
{
    if (!m_open.isEmpty())
        m_open.removeLast();
}
