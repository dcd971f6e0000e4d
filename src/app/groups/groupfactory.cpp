/*
 * Builds the picker's group types and the outlines that groups draw. Picker types go through
 * makeType, which also sets their name and artwork. Outlines are new paths from the PathLibrary
 * singleton: createPathFromGroupType lays fixed points in a box of 250 by 250, while
 * createPathFromGroupList copies the points of existing groups into one path. Nothing here keeps
 * state between calls.
 */
#include "groupfactory.h"

#include "bezierpoint.h"
#include "group.h"
#include "grouptype.h"
#include "map/mapwidget.h"
#include "path.h"
#include "pathlibrary.h"
#include "point.h"

#include <QCoreApplication>

// Names and artwork of the types the picker offers.
static void describe(GroupType* type)
{
    // makeType is called with 0 and 1 only, so the else branch stands for 1; a further type in the
    // picker needs a branch of its own.
    if (type->type() == 0) {
        type->setDisplayName(QObject::tr("Rectangular Group"));
        type->setSvgFile(QStringLiteral(":/groupIcons/rectangularGroup.svg"));
    } else {
        type->setDisplayName(QObject::tr("Circular Group"));
        type->setSvgFile(QStringLiteral(":/groupIcons/circularGroup.svg"));
    }
}

static GroupType* makeType(GroupType* parent, int type)
{
    auto* item = new GroupType(parent, type, QCoreApplication::translate("GroupType", ""));
    describe(item);
    if (parent)
        parent->appendChild(item);
    return item;
}

MapItem* GroupFactory::createItemTree(QObject* parent)
{
    // -1 marks a node that is no group type. Such nodes bypass makeType, so describe gives them no
    // name or picture.
    auto* root = new GroupType(nullptr, -1, QString());
    root->setParent(parent);
    auto* category = new GroupType(root, -1, QString());
    root->appendChild(category);
    makeType(category, 0);
    makeType(category, 1);
    return category;
}

QList<GroupType*> GroupFactory::CreateGroupTypes(QObject* parent)
{
    Q_UNUSED(parent)
    return {makeType(nullptr, 0), makeType(nullptr, 1)};
}

Group* GroupFactory::CreateGroup(QObject* parent, MapWidget& map, int type)
{
    Q_UNUSED(type)
    return new Group(parent, map);
}

Group* GroupFactory::CreateGroup(QObject* parent, MapWidget& map, QString& typeName)
{
    return CreateGroup(parent, map, translateGroupTypeNameToInt(typeName));
}

// The numbers are those createPathFromGroupType switches on, so the two must change together.
int GroupFactory::translateGroupTypeNameToInt(const QString& name)
{
    if (name == QLatin1String("Rectangular Group"))
        return 0;
    if (name == QLatin1String("Circular Group"))
        return 1;
    if (name == QLatin1String("Polygon Group"))
        return 2;
    return -1;
}

Path* GroupFactory::createPathFromGroupType(QObject* parent, int type)
{
    Path* path = PathLibrary::Instance()->createNewPath();
    switch (type) {
    case 1:
        // The arguments are the anchor, then its left and right control. Each control lies 67.5
        // from its anchor (125 - 57.5 at the top point), about 0.54 of the radius of 125, so the
        // four curves come close to a circle.
        path->addPoint(new BezierPoint(parent, 125, 0, 57.5, 0, 192.5, 0));
        path->addPoint(new BezierPoint(parent, 250, 125, 250, 57.5, 250, 192.5));
        path->addPoint(new BezierPoint(parent, 125, 250, 192.5, 250, 57.5, 250));
        path->addPoint(new BezierPoint(parent, 0, 125, 0, 192.5, 0, 57.5));
        break;
    case 2:
        // Both controls sit on the anchor itself, which makes the sides straight.
        for (const QPointF& p : {QPointF(15.625, 15.625), QPointF(234.375, 15.625), QPointF(234.375, 234.375),
                                 QPointF(15.625, 234.375)})
            path->addPoint(new BezierPoint(parent, p.x(), p.y(), p.x(), p.y(), p.x(), p.y()));
        // Cuts after four points, the same place where createPathFromGroupList cuts a copied
        // outline.
        path->startNewShape();
        path->addPoint(new BezierPoint(parent, 0, 0, 125, 125, 250, 0));
        path->addPoint(new BezierPoint(parent, 250, 250, 125, 125, 0, 250));
        break;
    default:
        for (const QPointF& p : {QPointF(0, 0), QPointF(250, 0), QPointF(250, 250), QPointF(0, 250)})
            path->addPoint(new Point(parent, p.x(), p.y()));
        break;
    }
    return path;
}

Path* GroupFactory::createPathFromGroupList(QObject* parent, QList<Group*> groups)
{
    Path* path = PathLibrary::Instance()->createNewPath();
    double minX = 99999.9;
    double minY = 99999.9;
    // Needs a pass of its own, as each offset depends on the smallest x and y of all groups.
    // Groups at x 100 and 300 give minX 100 and offsets 0 and 200. An empty list skips both loops
    // and yields a path without points.
    for (Group* g : std::as_const(groups)) {
        minX = qMin(minX, g->x());
        minY = qMin(minY, g->y());
    }
    bool first = true;
    for (Group* g : std::as_const(groups)) {
        if (!first)
            path->startNewShape();
        first = false;
        const QPointF offset(g->x() - minX, g->y() - minY);
        Path* source = g->path();
        if (!source)
            continue;
        const int n = source->numPoints();
        for (int i = 0; i < n; ++i) {
            // Index 0 is left out because the cut between two groups is made above. Six points
            // give the shapes 0 to 3 and 4 to 5, as in the type 2 outline.
            if (i > 0 && i % 4 == 0)
                path->startNewShape();
            Point* p = source->pointAt(unsigned(i));
            const QPointF a = p->pt() + offset;
            const QPointF l = p->cl() + offset;
            const QPointF r = p->cr() + offset;
            path->addPoint(new BezierPoint(parent, a.x(), a.y(), l.x(), l.y(), r.x(), r.y()));
        }
    }
    return path;
}
