#pragma once

#include <QList>
#include <QString>

class Group;
class MapWidget;
class Path;
class QObject;

// Makes groups and their outlines: the default outline of each group type
// and the outline of a group combined from several.
class GroupFactory
{
public:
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
