#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

class QDataStream;

// A node of an element picker item tree. The parent item is the QObject
// parent, so a tree goes with its root.
class MapItem : public QObject
{
    Q_OBJECT
public:
    explicit MapItem(MapItem* parent);

    // Appends to the ordered children; does not reparent.
    void appendChild(MapItem* child);
    MapItem* child(int row) const;
    int childCount() const;
    int row() const;
    MapItem* parentItem() const;
    int columnCount() const { return 1; }

    virtual QVariant data(int role) const = 0;
    virtual QStringList mimeTypes() const = 0;
    // Writes the item's drag record for that type; false when it has none.
    virtual bool mimeData(const QString& mimeType, QDataStream& stream) const = 0;

private:
    MapItem* m_parentItem;
    QList<MapItem*> m_children;
};
