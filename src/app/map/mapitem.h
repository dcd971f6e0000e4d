#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

class QDataStream;

// A node of the element picker's tree of item types (fixtures, groups,
// effects, annotations). An item owns its children; what it shows and what it
// puts in a drag are up to the item type.
class MapItem : public QObject
{
    Q_OBJECT
public:
    explicit MapItem(MapItem* parent);
    ~MapItem() override;

    MapItem* parentItem() const { return m_parentItem; }
    void appendChild(MapItem* child);
    QList<MapItem*> children() const { return m_children; }
    int childCount() const { return m_children.size(); }
    MapItem* child(int row) const { return m_children.value(row); }

    virtual QVariant data(int role) const;
    virtual QStringList mimeTypes();
    // Writes the drag payload of one mime type; false when the item has none.
    virtual bool mimeData(const QString& mimeType, QDataStream& stream);

private:
    MapItem* m_parentItem;
    QList<MapItem*> m_children;
};
