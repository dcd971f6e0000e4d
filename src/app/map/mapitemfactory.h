#pragma once

class MapItem;
class QObject;

// Base of the factories that build the element picker's item trees.
class MapItemFactory
{
public:
    MapItemFactory() = default;
    virtual ~MapItemFactory() = default;

    // The root of a new tree, owned by parent.
    virtual MapItem* createItemTree(QObject* parent) = 0;
};
