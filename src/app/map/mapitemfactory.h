#pragma once

class MapItem;
class QObject;

// Builds one branch of the element picker's item-type tree.
class MapItemFactory
{
public:
    virtual ~MapItemFactory() = default;
    // The branch node whose children the picker shows; the tree's root gets parent.
    virtual MapItem* createItemTree(QObject* parent) = 0;
};
