/*
 * Links picker tree nodes both ways: a node built with a parent has row -1 until that parent's
 * appendChild lists it, while a root has row 0.
 */
#include "mapitem.h"

MapItem::MapItem(MapItem* parent) : QObject(parent), m_parentItem(parent) {}

void MapItem::appendChild(MapItem* child)
{
    m_children.append(child);
}

MapItem* MapItem::child(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

int MapItem::childCount() const
{
    return m_children.size();
}

int MapItem::row() const
{
    if (!m_parentItem)
        return 0;
    return m_parentItem->m_children.indexOf(const_cast<MapItem*>(this));
}

MapItem* MapItem::parentItem() const
{
    return m_parentItem;
}
