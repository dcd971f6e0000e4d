#pragma once

#include "map/mapitemfactory.h"

#include <QList>
#include <QString>

class Group;
class GroupType;
class MapWidget;
class Path;
class QObject;

// Makes groups and their outlines and the picker's group types: the default outline of each group type
// and the outline of a group combined from several.
class GroupFactory : public MapItemFactory
{
public:
    // The picker's tree: a root, one category, and under it the rectangular
    // and circular types. Returns the category, whose children are shown.
    MapItem* createItemTree(QObject* parent) override;
    static QList<GroupType*> CreateGroupTypes(QObject* parent);
    // 0 rectangular, 1 circular, 2 polygon; any other number is the rectangle.
    static Group* CreateGroup(QObject* parent, MapWidget& map, int type);
    static Group* CreateGroup(QObject* parent, MapWidget& map, QString& typeName);
    // Exact, case-sensitive; -1 for an unknown name.
    static int translateGroupTypeNameToInt(const QString& name);
    // A new registered path holding the type's default outline; the points
    // get parent as their parent.
    static Path* createPathFromGroupType(QObject* parent, int type);
    // One registered path with the outlines of all groups, relative to the
    // smallest group origin; shapes are cut every 4 points of each group.
    static Path* createPathFromGroupList(QObject* parent, QList<Group*> groups);
};
