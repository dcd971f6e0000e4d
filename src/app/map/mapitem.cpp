#include "map/mapitem.h"

MapItem::MapItem(MapItem* parent) : m_parentItem(parent) {}

MapItem::~MapItem()
{
    qDeleteAll(m_children);
}

void MapItem::appendChild(MapItem* child)
{
    Q_ASSERT(child);
    m_children.append(child);
}

QVariant MapItem::data(int) const
{
    return QVariant();
}

QStringList MapItem::mimeTypes()
{
    return {};
}

bool MapItem::mimeData(const QString&, QDataStream&)
{
    return false;
}
