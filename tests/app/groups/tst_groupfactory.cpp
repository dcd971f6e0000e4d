/*
 * Checks how group types are named, listed, dragged and drawn for the picker, and how the outlines
 * of several groups become one path. The picker tests build their objects without a map, while the
 * combining tests hand groups or an empty list to createPathFromGroupList and inspect the shapes
 * and points that come back. New paths are registered in the path library, which is shared by the
 * tests.
 */
#include "support/maprig.h"
#include "support/testmain.h"

#include "groups/bezierpoint.h"
#include "groups/group.h"
#include "groups/groupcontextmenu.h"
#include "groups/groupfactory.h"
#include "groups/grouptype.h"
#include "groups/path.h"
#include "groups/pathlibrary.h"

#include <QAction>
#include <QDataStream>
#include <QSignalSpy>

// Group types for the element picker and outlines of combined groups.
class TestGroupFactory : public QObject
{
    Q_OBJECT
private slots:
    void typeNames_data();
    void typeNames();
    void itemTree();
    void dragRecord();
    void artworkRenderedOncePerSize();
    void contextMenuAdds();
    void combineTwoRectangles();
    void combineEmptyList();
    void combineCutsEveryFourPoints();
};

// The name must match exactly, including case; other names give -1 instead of falling back to a
// default type.
void TestGroupFactory::typeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("rectangular") << "Rectangular Group" << 0;
    QTest::newRow("circular") << "Circular Group" << 1;
    QTest::newRow("polygon") << "Polygon Group" << 2;
    QTest::newRow("case matters") << "rectangular group" << -1;
    QTest::newRow("unknown") << "Star" << -1;
}

void TestGroupFactory::typeNames()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QCOMPARE(GroupFactory::translateGroupTypeNameToInt(name), type);
}

void TestGroupFactory::itemTree()
{
    QObject owner;
    GroupFactory factory;
    MapItem* category = factory.createItemTree(&owner);
    QCOMPARE(category->childCount(), 2);
    QCOMPARE(category->child(0)->data(Qt::DisplayRole).toString(), QStringLiteral("Rectangular Group"));
    QCOMPARE(category->child(1)->data(Qt::ToolTipRole).toString(), QStringLiteral("Circular Group"));
    QVERIFY(category->parentItem());
    QCOMPARE(category->parentItem()->parent(), &owner);
    // Made without a parent, these types have no owner to delete them, so the test does it.
    const QList<GroupType*> types = GroupFactory::CreateGroupTypes(nullptr);
    QCOMPARE(types.size(), 2);
    QCOMPARE(types.at(1)->type(), 1);
    qDeleteAll(types);
}

// The type travels as a 32 bit integer, which QDataStream writes with the high byte first, so type
// 1 becomes 00 00 00 01. A format the type does not offer is refused before a byte is written.
void TestGroupFactory::dragRecord()
{
    GroupType circle(nullptr, 1, "Circular Group");
    QCOMPARE(circle.mimeTypes(), QStringList{"data/x-group-type"});
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QVERIFY(!circle.mimeData("data/x-annotation-type", out));
        QVERIFY(bytes.isEmpty());
        QVERIFY(circle.mimeData("data/x-group-type", out));
    }
    QCOMPARE(bytes, QByteArray::fromHex("00000001"));
}

// The second request for the same size is served without rendering again. A file that cannot be
// found gives a 1 x 1 pixmap, not a null one.
void TestGroupFactory::artworkRenderedOncePerSize()
{
    GroupType rect(nullptr, 0, "Rectangular Group");
    rect.setSvgFile(":/groupIcons/rectangularGroup.svg");
    const QPixmap first = rect.data(Qt::DecorationRole).value<QPixmap>();
    rect.data(Qt::DecorationRole);
    QCOMPARE(rect.renderCount(), 1);
    QCOMPARE(first.size(), QSize(40, 40));
    GroupType missing(nullptr, 0, "x");
    missing.setSvgFile(":/groupIcons/none.svg");
    QCOMPARE(missing.pixmap(40).size(), QSize(1, 1));
}

void TestGroupFactory::contextMenuAdds()
{
    QWidget picker;
    GroupContextMenu menu(&picker);
    QSignalSpy spy(&menu, &GroupContextMenu::add);
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(menu.actions().first()->text(), QStringLiteral("Add to Map"));
    QCOMPARE(picker.contextMenuPolicy(), Qt::ActionsContextMenu);
    menu.actions().first()->trigger();
    QCOMPARE(spy.count(), 1);
}

// Points are stored relative to the top left of all the groups, here (100, 50). The second
// rectangle starts at (400, 50), so its first corner, point 4, is (300, 0), and the opposite one,
// point 6, is (300 + 250, 0 + 250).
void TestGroupFactory::combineTwoRectangles()
{
    MapRig rig;
    Group a(nullptr, rig.map);
    Group b(nullptr, rig.map);
    a.addDefaultPath();
    b.addDefaultPath();
    a.setX(100);
    a.setY(50);
    b.setX(400);
    b.setY(50);
    Path* path = GroupFactory::createPathFromGroupList(nullptr, {&a, &b});
    QCOMPARE(PathLibrary::Instance()->getPath(path->uid()), path);
    QCOMPARE(path->numShapes(), 2);
    QCOMPARE(path->numPoints(), 8);
    for (int i = 0; i < 8; ++i) {
        Point* p = path->pointAt(i);
        QVERIFY(qobject_cast<BezierPoint*>(p));
        // Control points lying on their own point keep the edges straight although the points are
        // Bezier points.
        QCOMPARE(p->cl(), p->pt());
        QCOMPARE(p->cr(), p->pt());
    }
    QCOMPARE(path->pointAt(4)->pt(), QPointF(300, 0));
    QCOMPARE(path->pointAt(6)->pt(), QPointF(550, 250));
    qDeleteAll(path->shape(0) + path->shape(1));
}

// No groups still give a usable path rather than null: one shape, with no points in it.
void TestGroupFactory::combineEmptyList()
{
    Path* path = GroupFactory::createPathFromGroupList(nullptr, {});
    QCOMPARE(path->numShapes(), 1);
    QCOMPARE(path->numPoints(), 0);
}

// Shapes are cut by counting points, not by where a group's outline ends, so one outline of six
// points comes back as a shape of four and a shape of two.
void TestGroupFactory::combineCutsEveryFourPoints()
{
    MapRig rig;
    Group g(nullptr, rig.map);
    Path* six = PathLibrary::Instance()->createNewPath();
    for (int i = 0; i < 6; ++i)
        six->addPoint(10.0 * i, i % 2 ? 40.0 : 0.0);
    g.addPath(six);
    Path* path = GroupFactory::createPathFromGroupList(nullptr, {&g});
    QCOMPARE(path->numShapes(), 2);
    QCOMPARE(path->shape(0).size(), 4);
    QCOMPARE(path->shape(1).size(), 2);
    qDeleteAll(path->shape(0) + path->shape(1));
}

LP_TEST_MAIN(TestGroupFactory)
#include "tst_groupfactory.moc"
