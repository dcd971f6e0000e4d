/*
 * Checks the editable outline model, from single points up to whole outlines, by comparing exact
 * coordinates before, during and after an edit. A drag or resize changes the positions that are
 * reported without storing them; the stop call puts move commands into a macro, and executing that
 * macro stores the result, which undo can take back. Tests that use an outline need their path in
 * the shared PathLibrary, because the outline is handed just a uid. The shared UndoManager is
 * emptied before each test, whereas nothing here empties the library.
 */
#include "support/testmain.h"

#include "groups/bezierpoint.h"
#include "groups/groupfactory.h"
#include "groups/hotspot.h"
#include "groups/paintablepath.h"
#include "groups/path.h"
#include "groups/pathlibrary.h"
#include "groups/point.h"
#include "groups/pointfactory.h"
#include "groups/vector2.h"
#include "undo/macrocommand.h"
#include "undo/pointmovebycommand.h"
#include "undo/undomanager.h"

#include <QPainterPath>

// Points, paths, the path library, default outlines and the outline object.
class TestGroupOutline : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and again before each data row. They share one
    // UndoManager, so without the clear an undoCount() of 1 or 3 expected below would also include
    // commands left by earlier tests.
    void init() { UndoManager::Instance()->clear(); }

    // A slot ending in _data fills the rows for the slot of the same name without that ending. Qt
    // Test finds the pair by name, so the two have to be renamed together.
    void pointHitRectangle_data();
    void pointHitRectangle();
    void hitTestUsesStoredPosition();
    void readPoint_data();
    void readPoint();
    void factoryBezierKeepsHandlesAtOrigin();
    void bezierMovesAnchorOnlyButCopyMovesAll();
    void grabbedLeftHandleFollowsDrag();
    void handleHotspotStartZeroesBothOffsets();
    void pointCommandsUndo();

    void twoPointShapeIsClosedStraight();
    void flatIndexesAndOutOfRange();
    void assignmentCopiesPointsKeepsUid();
    void pathRoundTripKeepsShapesAndHandles();
    void readingKeepsEveryShape();
    void pathWithoutUidGetsFreshUid();
    void removePointNotInPath();

    void defaultOutlines_data();
    void defaultOutlines();
    void twoDefaultPathsDiffer();

    void painterPathCachedUntilChange();
    void bezierBulgeWiderThanAnchors();
    void resizeSquareByFifty();
    void zeroWidthOutlineRefusesResize();
    void rezeroOffset();
    void clickSelectionSteps();
    void controlClickTogglesOnePoint();
    void stopDragWithoutSelectionAddsNothing();
    void committedDragKeepsFollowingHandles();
    void rezeroMovesHandlesWithAnchors();
};

// Gives the 250 by 250 rectangle with plain corners at index 0 (0, 0), 1 (250, 0), 2 (250, 250)
// and 3 (0, 250); tests below click and compare by these indexes. The factory has already put the
// path in the PathLibrary, so callers neither add nor delete it.
static Path* squarePath()
{
    return GroupFactory::createPathFromGroupType(nullptr, 0);
}

// The outline gets the path's uid and no pointer, so the path has to be in the PathLibrary first.
// Later edits to the path still reach the outline. The caller owns the returned Vector2, but not
// the path through it.
static Vector2* outlineOf(Path* path)
{
    auto* v = new Vector2;
    v->addPaintablePath(new PaintablePath(QPen(), QBrush(), false, path->uid()));
    return v;
}

// The rectangle is laid around the click and tested against the anchor, which makes the reach
// lopsided: 6 to the left or above, but 2 to the right or below. Edges count as hits, since 4 + 6
// = 10 and 12 - 2 = 10 pass, while 12.5 - 2 = 10.5 and 3.5 + 6 = 9.5 miss.
void TestGroupOutline::pointHitRectangle_data()
{
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<bool>("hit");
    // Anchor at (10, 10); the rectangle spans (x - 2, y - 2) to (x + 6, y + 6).
    QTest::newRow("6 left and 6 above") << QPointF(4, 4) << true;
    QTest::newRow("on the anchor") << QPointF(10, 10) << true;
    QTest::newRow("2 right and 2 below") << QPointF(12, 12) << true;
    QTest::newRow("2.5 right") << QPointF(12.5, 10) << false;
    QTest::newRow("6.5 left") << QPointF(3.5, 10) << false;
}

// contains() just answers the question, whereas click() also selects the point and leaves one
// command in the undo manager. A miss has to leave both untouched, hence the expected count of 0.
void TestGroupOutline::pointHitRectangle()
{
    QFETCH(QPointF, click);
    QFETCH(bool, hit);
    Point p(nullptr, 10, 10);
    QCOMPARE(p.contains(click.x(), click.y()), hit);
    QCOMPARE(p.click(click.x(), click.y()), hit);
    QCOMPARE(p.selected(), hit);
    QCOMPARE(UndoManager::Instance()->undoCount(), hit ? 1 : 0);
}

// dragTo() sets an offset that pt() adds, 10 + 100 = 110, but contains() goes on testing the
// stored anchor. During a drag the point is therefore still hit where the drag began.
void TestGroupOutline::hitTestUsesStoredPosition()
{
    Point p(nullptr, 10, 10);
    p.startDragging();
    p.dragTo(QPointF(100, 0));
    QCOMPARE(p.pt(), QPointF(110, 10));
    QVERIFY(p.contains(10, 10));
    QVERIFY(!p.contains(110, 10));
}

// Odd input falls back instead of failing: type 7 becomes 0, and a coordinate that isn't a number
// becomes 0. Plain points report their anchor for both handles. A bezier without handle attributes
// also gets handles on the anchor, but rounded, so they can differ from it slightly.
void TestGroupOutline::readPoint_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("type");
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QPointF>("left");
    QTest::addColumn<QPointF>("right");
    QTest::newRow("type 7, ptx no number")
        << "<Point type=\"7\" ptx=\"abc\" pty=\"3\"/>" << 0 << QPointF(0, 3) << QPointF(0, 3) << QPointF(0, 3);
    QTest::newRow("bezier without handles")
        << "<Point type=\"1\" ptx=\"2\" pty=\"3\"/>" << 1 << QPointF(2, 3) << QPointF(2, 3) << QPointF(2, 3);
    QTest::newRow("bezier handles rounded to six digits")
        << "<Point type=\"1\" ptx=\"1.2345678\" pty=\"3\"/>" << 1 << QPointF(1.2345678, 3) << QPointF(1.23457, 3)
        << QPointF(1.23457, 3);
    QTest::newRow("bezier with handles")
        << "<Point type=\"1\" ptx=\"5\" pty=\"6\" clx=\"1\" cly=\"2\" crx=\"9\" cry=\"8\"/>" << 1 << QPointF(5, 6)
        << QPointF(1, 2) << QPointF(9, 8);
    QTest::newRow("no attributes") << "<Point/>" << 0 << QPointF(0, 0) << QPointF(0, 0) << QPointF(0, 0);
}

// pointFromElement() takes the element by reference and steps it on to the next point, so a reader
// can loop until it is null. The new point has no parent path here, and the test deletes it.
void TestGroupOutline::readPoint()
{
    QFETCH(QString, xml);
    QFETCH(int, type);
    QFETCH(QPointF, anchor);
    QFETCH(QPointF, left);
    QFETCH(QPointF, right);
    QDomDocument doc;
    QVERIFY(doc.setContent("<Points>" + xml + "</Points>"));
    XmlElement e = Point::firstElement(doc.documentElement());
    QString error;
    Point* p = nullptr;
    QVERIFY(Point::pointFromElement(e, nullptr, error, p));
    QVERIFY(p);
    QVERIFY(e.isNull()); // moved past the only point
    QCOMPARE(p->type(), type);
    QCOMPARE(qobject_cast<BezierPoint*>(p) != nullptr, type == 1);
    QCOMPARE(p->pt(), anchor);
    QCOMPARE(p->cl(), left);
    QCOMPARE(p->cr(), right);
    delete p;
}

// A bezier created from an anchor alone has both handles at the absolute origin, not on the anchor
// as when it is read from XML. Its curve is pulled towards (0, 0) until the handles are placed.
void TestGroupOutline::factoryBezierKeepsHandlesAtOrigin()
{
    Point* p = PointFactory::createPoint(nullptr, 1, 10, 20);
    QCOMPARE(p->type(), 1);
    QCOMPARE(p->pt(), QPointF(10, 20));
    QCOMPARE(p->cl(), QPointF(0, 0));
    QCOMPARE(p->cr(), QPointF(0, 0));
    delete p;
}

// Handles are absolute coordinates, so moveBy() alone changes the form of the curve: the anchor
// goes to 15 while the handles stay at 0 and 20. copy() adds its offset to all three, giving x =
// 15 + 5 = 20, 0 + 5 = 5 and 20 + 5 = 25.
void TestGroupOutline::bezierMovesAnchorOnlyButCopyMovesAll()
{
    BezierPoint p(nullptr, 10, 10, 0, 10, 20, 10);
    p.moveBy(QPointF(5, 5));
    QCOMPARE(p.pt(), QPointF(15, 15));
    QCOMPARE(p.cl(), QPointF(0, 10));
    QCOMPARE(p.cr(), QPointF(20, 10));
    Point* c = p.copy(nullptr, QPointF(5, 5), 1, 1);
    QCOMPARE(c->pt(), QPointF(20, 20));
    QCOMPARE(c->cl(), QPointF(5, 15));
    QCOMPARE(c->cr(), QPointF(25, 15));
    delete c;
}

// A press on one handle selects the point and ties that handle to the next drag. Anchor and left
// handle both shift by (3, 4), while the right handle keeps (80, 50).
void TestGroupOutline::grabbedLeftHandleFollowsDrag()
{
    BezierPoint p(nullptr, 50, 50, 20, 50, 80, 50);
    QVERIFY(p.click(20, 50)); // the left handle only
    QVERIFY(p.selected());
    QCOMPARE(UndoManager::Instance()->undoCount(), 0); // a handle grab records nothing
    p.startDragging();
    p.dragTo(QPointF(3, 4));
    QCOMPARE(p.pt(), QPointF(53, 54));
    QCOMPARE(p.cl(), QPointF(23, 54));
    QCOMPARE(p.cr(), QPointF(80, 50));
    p.stopDragging();
    p.setSelected(false);
    QVERIFY(!p.selected());
}

// A bezier numbers its hotspots anchor 0, left handle 1, right handle 2. dragBy() sets a pending
// offset, so the left handle reads -10 + 1 = -9. Starting a new drag on the left handle drops the
// right handle's offset as well, and both read their stored positions again.
void TestGroupOutline::handleHotspotStartZeroesBothOffsets()
{
    BezierPoint p(nullptr, 0, 0, -10, 0, 10, 0);
    QCOMPARE(p.numHotspots(), 3);
    p.hotspotAt(1)->dragBy(QPointF(1, 1));
    p.hotspotAt(2)->dragBy(QPointF(2, 2));
    QCOMPARE(p.cl(), QPointF(-9, 1));
    QCOMPARE(p.cr(), QPointF(12, 2));
    p.hotspotAt(1)->startDragging();
    QCOMPARE(p.cl(), QPointF(-10, 0));
    QCOMPARE(p.cr(), QPointF(10, 0));
}

// execute() also enters the command in the undo manager, which is why undo() can revert it without
// being told which one. Moving the left handle by command leaves the right one alone.
void TestGroupOutline::pointCommandsUndo()
{
    Point p(nullptr, 1, 1);
    QVERIFY(p.createPointMoveByCommand(nullptr, QPointF(3, -2))->execute());
    QCOMPARE(p.pt(), QPointF(4, -1));
    UndoManager::Instance()->undo();
    QCOMPARE(p.pt(), QPointF(1, 1));

    BezierPoint b(nullptr, 0, 0, -5, 0, 5, 0);
    QVERIFY(b.createClMoveByCommand(nullptr, QPointF(1, 1))->execute());
    QCOMPARE(b.cl(), QPointF(-4, 1));
    UndoManager::Instance()->undo();
    QCOMPARE(b.cl(), QPointF(-5, 0));
    QCOMPARE(b.cr(), QPointF(5, 0));

    // A selection command sits in the undo list like a move, yet it must not count as a change to
    // the document.
    QVERIFY(p.createSelectPointCommand(nullptr, true)->execute());
    QVERIFY(!UndoManager::Instance()->lastCommand()->modifiesDocument());
}

// The argument is a scale, so x = 10 is drawn at 20. The closing segment back to the start is a
// cubic too, which gives 1 + 2 * 3 = 7 elements with the segment ends at indexes 3 and 6.
void TestGroupOutline::twoPointShapeIsClosedStraight()
{
    Path path;
    path.addPoint(0, 0);
    path.addPoint(10, 0);
    const QPainterPath* pp = path.painterPath(2.0);
    QCOMPARE(pp->elementCount(), 7); // move, then two cubics of three elements
    QCOMPARE(QPointF(pp->elementAt(0)), QPointF(0, 0));
    QCOMPARE(QPointF(pp->elementAt(3)), QPointF(20, 0));
    QCOMPARE(QPointF(pp->elementAt(1)), QPointF(0, 0)); // coincident controls: a straight line
    QCOMPARE(QPointF(pp->elementAt(6)), QPointF(0, 0));
}

// Hotspots are numbered straight through the path, one for a plain point and three for a bezier: 1
// + 3 = 4, with index 1 the second anchor. An index equal to the count yields null.
void TestGroupOutline::flatIndexesAndOutOfRange()
{
    Path path;
    path.addPoint(0, 0);
    path.addPoint(10, 10, 5, 10, 15, 10);
    QCOMPARE(path.numPoints(), 2);
    QCOMPARE(path.numHotspots(), 4);
    QVERIFY(!path.pointAt(2));
    QVERIFY(!path.hotspotAt(4));
    QCOMPARE(path.hotspotAt(0)->x(), 0.0);
    QCOMPARE(path.hotspotAt(1)->x(), 10.0);
    QCOMPARE(path.hotspotAt(2)->x(), 5.0);
    QCOMPARE(path.hotspotAt(3)->x(), 15.0);
}

// Assignment takes over the geometry but not the identity: b keeps its uid and gets Point objects
// of its own, unselected even where the source point was selected. A new Path starts with one
// shape, so startNewShape() brings a to two.
void TestGroupOutline::assignmentCopiesPointsKeepsUid()
{
    Path a;
    a.addPoint(1, 2);
    a.startNewShape();
    a.addPoint(3, 4, 0, 4, 6, 4);
    a.pointAt(0)->setSelected(true);
    Path b;
    const QString uid = b.uid();
    b = a;
    QCOMPARE(b.uid(), uid);
    QCOMPARE(b.numShapes(), 2); // b's own empty shape went with clear()
    QCOMPARE(b.numPoints(), 2);
    QVERIFY(b.pointAt(0) != a.pointAt(0));
    QVERIFY(!b.pointAt(0)->selected());
    QCOMPARE(b.pointAt(1)->cl(), QPointF(0, 4));
}

// Type 2 has two shapes and curve handles, so this covers the shape boundary as well as the
// coordinates. The path read back shares its uid with the one in the library, but the test owns it
// and deletes it.
void TestGroupOutline::pathRoundTripKeepsShapesAndHandles()
{
    Path* path = GroupFactory::createPathFromGroupType(nullptr, 2);
    QDomDocument doc;
    bool ok = false;
    XmlElement e = path->createElement(doc, ok);
    QVERIFY(ok);
    QString error;
    Path* read = nullptr;
    QVERIFY(Path::pathFromElement(e, nullptr, error, read));
    QCOMPARE(read->uid(), path->uid());
    QCOMPARE(read->numShapes(), 2);
    QCOMPARE(read->numPoints(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(read->pointAt(i)->pt(), path->pointAt(i)->pt());
        QCOMPARE(read->pointAt(i)->cl(), path->pointAt(i)->cl());
        QCOMPARE(read->pointAt(i)->cr(), path->pointAt(i)->cr());
    }
    delete read;
}

// An empty Points element still becomes a shape, so the three shapes hold 0 + 2 + 1 points. Flat
// point indexes pass over the empty one, and index 2 is the first point of the third shape.
void TestGroupOutline::readingKeepsEveryShape()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<Path uid=\"{p}\"><Points/>"
                                          "<Points><Point ptx=\"1\" pty=\"2\"/><Point ptx=\"3\" pty=\"4\"/></Points>"
                                          "<Points><Point ptx=\"5\" pty=\"6\"/></Points></Path>")));
    XmlElement e = doc.documentElement();
    QString error;
    Path* path = nullptr;
    QVERIFY(Path::pathFromElement(e, nullptr, error, path));
    QCOMPARE(path->numShapes(), 3);
    QCOMPARE(path->numPoints(), 3);
    QCOMPARE(path->pointAt(2)->pt(), QPointF(5, 6));
    delete path;
}

// Each call steps e to the next Path, which is how the same line reads both elements. A path
// without a uid attribute gets a generated one in braces, and it has to be unique because the
// library looks paths up by it.
void TestGroupOutline::pathWithoutUidGetsFreshUid()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<List><Path><Points><Point/></Points></Path>"
                                          "<Path><Points><Point/></Points></Path></List>")));
    XmlElement e = Path::firstElement(doc.documentElement());
    QString error;
    Path* a = nullptr;
    Path* b = nullptr;
    QVERIFY(Path::pathFromElement(e, nullptr, error, a));
    QVERIFY(Path::pathFromElement(e, nullptr, error, b));
    QVERIFY(e.isNull());
    QVERIFY(a->uid() != b->uid());
    QVERIFY(a->uid().startsWith('{'));
    // addPath() takes a reference but keeps that very object, as getPath() returns the same
    // address. The paths therefore have to outlive this test, so they are on the heap and not
    // deleted here.
    PathLibrary::Instance()->addPath(*a);
    PathLibrary::Instance()->addPath(*b);
    QCOMPARE(PathLibrary::Instance()->getPath(a->uid()), a);
    QCOMPARE(PathLibrary::Instance()->getPath(b->uid()), b);
}

void TestGroupOutline::removePointNotInPath()
{
    Path path;
    path.addPoint(0, 0);
    Point stranger(nullptr, 1, 1);
    QVERIFY(!path.removePoint(&stranger));
    QCOMPARE(path.numPoints(), 1);
}

// A type outside 0 to 2 falls back to the rectangle, so -1 and 7 expect the same numbers as 0.
void TestGroupOutline::defaultOutlines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("shapes");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("pointType");
    QTest::newRow("rectangle") << 0 << 1 << 4 << 0;
    QTest::newRow("circle") << 1 << 1 << 4 << 1;
    QTest::newRow("polygon") << 2 << 2 << 6 << 1;
    QTest::newRow("type -1 is the rectangle") << -1 << 1 << 4 << 0;
    QTest::newRow("type 7 is the rectangle") << 7 << 1 << 4 << 0;
}

void TestGroupOutline::defaultOutlines()
{
    QFETCH(int, type);
    QFETCH(int, shapes);
    QFETCH(int, points);
    QFETCH(int, pointType);
    Path* path = GroupFactory::createPathFromGroupType(nullptr, type);
    QCOMPARE(PathLibrary::Instance()->getPath(path->uid()), path);
    QCOMPARE(path->numShapes(), shapes);
    QCOMPARE(path->numPoints(), points);
    QCOMPARE(path->pointAt(0)->type(), pointType);
    std::unique_ptr<Vector2> v(outlineOf(path));
    // Starting from 99 shows that topLeft() writes both values; starting from 0, a call that wrote
    // nothing would pass.
    double x = 99, y = 99;
    v->topLeft(x, y);
    QCOMPARE(QPointF(x, y), QPointF(0, 0));
    QCOMPARE(v->width(), 250.0);
    QCOMPARE(v->height(), 250.0);
    // Handles lie 67.5 from their anchor: 125 - 67.5 = 57.5 and 125 + 67.5 = 192.5. cl faces the
    // previous point and cr the next, so at the last point, on the left edge, cl is the lower one.
    if (type == 1) {
        QCOMPARE(path->pointAt(0)->pt(), QPointF(125, 0));
        QCOMPARE(path->pointAt(0)->cl(), QPointF(57.5, 0));
        QCOMPARE(path->pointAt(0)->cr(), QPointF(192.5, 0));
        QCOMPARE(path->pointAt(3)->cl(), QPointF(0, 192.5));
        QCOMPARE(path->pointAt(3)->cr(), QPointF(0, 57.5));
    }
    // Counts and bounds alone would not tell two four-point outlines apart, so the fallback is
    // compared corner by corner with a real rectangle.
    if (type == 7 || type == -1) {
        Path* square = squarePath();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(path->pointAt(i)->pt(), square->pointAt(i)->pt());
    }
}

// Two calls build two separate paths with the same geometry, so each circle can be edited without
// touching the other.
void TestGroupOutline::twoDefaultPathsDiffer()
{
    Path* a = GroupFactory::createPathFromGroupType(nullptr, 1);
    Path* b = GroupFactory::createPathFromGroupType(nullptr, 1);
    QVERIFY(a->uid() != b->uid());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(a->pointAt(i)->cr(), b->pointAt(i)->cr());
}

// The move goes straight to the path, so the outline has to notice by itself that its cached
// drawing is stale. The new right edge is (250 + 10) * 2 = 520.
void TestGroupOutline::painterPathCachedUntilChange()
{
    Path* path = squarePath();
    std::unique_ptr<Vector2> v(outlineOf(path));
    QPainterPath* first = v->painterPath(2.0);
    QCOMPARE(v->painterPath(2.0), first);
    QCOMPARE(first->boundingRect(), QRectF(0, 0, 500, 500));
    path->pointAt(1)->moveBy(QPointF(10, 0));
    // The bounds are compared and not the pointers, because a rebuilt path may land at the old
    // address.
    QPainterPath* second = v->painterPath(2.0);
    QCOMPARE(second->boundingRect(), QRectF(0, 0, 520, 500));
}

// topLeft() looks at the anchors while height() follows the curve. Halfway along the first segment
// y is 0.75 * -40 = -30, so the outline is taller than the 50 between its anchors although its top
// is still reported as 0. Top plus height is thus not the bottom edge here.
void TestGroupOutline::bezierBulgeWiderThanAnchors()
{
    Path* path = PathLibrary::Instance()->createNewPath();
    path->addPoint(0, 0, 0, 0, 50, -40);
    path->addPoint(100, 0, 60, -40, 100, 0);
    path->addPoint(100, 50);
    std::unique_ptr<Vector2> v(outlineOf(path));
    double x = 0, y = 0;
    v->topLeft(x, y);
    QCOMPARE(y, 0.0);
    QVERIFY(v->height() > 50.0); // the curve bulges above the anchors
}

// The resize scales x by (250 + 50) / 250 = 1.2 and leaves y alone. stopResize() puts one command
// per hotspot into the macro and drops the preview, so corner 1 reads 250 again until execute()
// stores 300. A single undo() reverts the whole macro.
void TestGroupOutline::resizeSquareByFifty()
{
    Path* path = squarePath();
    std::unique_ptr<Vector2> v(outlineOf(path));
    QVERIFY(v->startResize(0, 0));
    v->doResize(50, 0);
    QCOMPARE(v->width(), 300.0);
    auto* macro = new MacroCommand(nullptr, true);
    v->stopResize(macro, 50, 0);
    QCOMPARE(macro->commandCount(), path->numHotspots());
    QCOMPARE(path->pointAt(1)->pt(), QPointF(250, 0)); // not yet committed
    QVERIFY(macro->execute());
    QCOMPARE(path->pointAt(0)->pt(), QPointF(0, 0));
    QCOMPARE(path->pointAt(1)->pt(), QPointF(300, 0));
    QCOMPARE(path->pointAt(2)->pt(), QPointF(300, 250));
    QCOMPARE(path->pointAt(3)->pt(), QPointF(0, 250));
    UndoManager::Instance()->undo();
    QCOMPARE(path->pointAt(2)->pt(), QPointF(250, 250));
}

// Scaling needs a division by the old width, which has no finite result for 0, so startResize()
// declines. doResize() and stopResize() may still be called after that and must then move no point
// and add no command.
void TestGroupOutline::zeroWidthOutlineRefusesResize()
{
    Path* path = PathLibrary::Instance()->createNewPath();
    path->addPoint(10, 0);
    path->addPoint(10, 100);
    std::unique_ptr<Vector2> v(outlineOf(path));
    QCOMPARE(v->width(), 0.0);
    QVERIFY(!v->startResize(0, 0));
    v->doResize(30, 30);
    auto* macro = new MacroCommand(nullptr, true);
    v->stopResize(macro, 30, 30);
    QCOMPARE(macro->commandCount(), 0);
    QCOMPARE(path->pointAt(1)->pt(), QPointF(10, 100));
    QVERIFY(qIsFinite(path->pointAt(1)->pt().x()));
    // This macro was never executed, so it still belongs to the test.
    delete macro;
}

// The offset comes back through the reference argument as minus the smallest x and y of the
// anchors, here 10 and 20.
void TestGroupOutline::rezeroOffset()
{
    Path* path = PathLibrary::Instance()->createNewPath();
    path->addPoint(10, 20);
    path->addPoint(50, 20);
    path->addPoint(30, 60);
    std::unique_ptr<Vector2> v(outlineOf(path));
    QPointF offset;
    MacroCommand* rezero = v->createRezeroPointsCommand(offset);
    QCOMPARE(offset, QPointF(-10, -20));
    QCOMPARE(rezero->commandCount(), 3); // plain points: one move each
    QVERIFY(rezero->execute());
    QCOMPARE(path->pointAt(0)->pt(), QPointF(0, 0));
}

void TestGroupOutline::clickSelectionSteps()
{
    Path* path = squarePath();
    std::unique_ptr<Vector2> v(outlineOf(path));
    UndoManager* um = UndoManager::Instance();
    v->click(QPointF(250, 0));
    QCOMPARE(um->undoCount(), 1);
    QCOMPARE(um->lastCommand()->description(), QStringLiteral("Select Point"));
    v->click(QPointF(250, 0)); // a press on a selected point keeps the selection
    QCOMPARE(um->undoCount(), 1);
    // Clicking another point while one is selected takes two commands, a deselect and a select, so
    // the count goes from 1 to 3. The shift click below adds a point without the deselect.
    v->click(QPointF(0, 250));
    QCOMPARE(um->undoCount(), 3);
    QVERIFY(!path->pointAt(1)->selected());
    QVERIFY(path->pointAt(3)->selected());
    v->shiftClick(QPointF(0, 0));
    QVERIFY(path->pointAt(0)->selected() && path->pointAt(3)->selected());
}

// On a selected point the control click drops that point alone. On a spot without a point it
// clears what is left, and the description turns plural even though one point remained.
void TestGroupOutline::controlClickTogglesOnePoint()
{
    Path* path = squarePath();
    std::unique_ptr<Vector2> v(outlineOf(path));
    path->pointAt(0)->setSelected(true);
    path->pointAt(1)->setSelected(true);
    v->controlClick(QPointF(0, 0));
    QVERIFY(!path->pointAt(0)->selected());
    QVERIFY(path->pointAt(1)->selected());
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Deselect Point"));
    v->controlClick(QPointF(120, 120));
    QVERIFY(!path->pointAt(1)->selected());
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Deselect Points"));
}

void TestGroupOutline::stopDragWithoutSelectionAddsNothing()
{
    Path* path = squarePath();
    std::unique_ptr<Vector2> v(outlineOf(path));
    MacroCommand macro(nullptr, false);
    v->drag(QPointF(5, 5));
    v->stopDrag(&macro, QPointF());
    QCOMPARE(macro.commandCount(), 0);
    path->pointAt(2)->setSelected(true);
    path->pointAt(2)->startDragging();
    v->drag(QPointF(5, 5));
    QCOMPARE(path->pointAt(2)->pt(), QPointF(255, 255));
    // stopDrag() is handed a null QPointF, yet the macro moves the point by (5, 5): the distance
    // comes from the offset gathered in drag(). That offset is cleared here, so pt() reads 250
    // until execute().
    v->stopDrag(&macro, QPointF());
    QCOMPARE(macro.commandCount(), 1);
    QCOMPARE(path->pointAt(2)->pt(), QPointF(250, 250));
    QVERIFY(macro.execute());
    QCOMPARE(path->pointAt(2)->pt(), QPointF(255, 255));
}

// Pressing the anchor makes both handles follow, and the macro has to move them too, since moving
// the anchor alone would leave them behind. All three go up by 20, and one undo() brings them
// back.
void TestGroupOutline::committedDragKeepsFollowingHandles()
{
    Path* circle = GroupFactory::createPathFromGroupType(nullptr, 1);
    std::unique_ptr<Vector2> v(outlineOf(circle));
    Point* top = circle->pointAt(0);
    v->click(QPointF(125, 0));
    QVERIFY(top->selected());
    top->startDragging();
    v->drag(QPointF(0, -20));
    MacroCommand* macro = new MacroCommand(nullptr, true);
    v->stopDrag(macro, QPointF());
    QVERIFY(macro->execute());
    QCOMPARE(top->pt(), QPointF(125, -20));
    QCOMPARE(top->cl(), QPointF(57.5, -20));
    QCOMPARE(top->cr(), QPointF(192.5, -20));
    QCOMPARE(circle->pointAt(1)->cl(), QPointF(250, 57.5)); // unselected points keep theirs
    UndoManager::Instance()->undo();
    QCOMPARE(top->pt(), QPointF(125, 0));
    QCOMPARE(top->cl(), QPointF(57.5, 0));
}

// The offset is taken from the anchors, so the left handle at x = 0 doesn't count and ends at 0 -
// 10 = -10. If the handles stayed put, rezeroing would bend the curve.
void TestGroupOutline::rezeroMovesHandlesWithAnchors()
{
    Path* path = PathLibrary::Instance()->createNewPath();
    path->addPoint(10, 20, 0, 20, 30, 20);
    path->addPoint(40, 50);
    std::unique_ptr<Vector2> v(outlineOf(path));
    QPointF offset;
    QVERIFY(v->createRezeroPointsCommand(offset)->execute());
    QCOMPARE(offset, QPointF(-10, -20));
    QCOMPARE(path->pointAt(0)->pt(), QPointF(0, 0));
    QCOMPARE(path->pointAt(0)->cl(), QPointF(-10, 0));
    QCOMPARE(path->pointAt(0)->cr(), QPointF(20, 0));
}

// The .moc include is needed because a Q_OBJECT class is defined in a .cpp file.
LP_TEST_MAIN(TestGroupOutline)
#include "tst_groupoutline.moc"
