/*
 * Draws the same map nodes twice, directly through Node::commit() and through
 * SimulationPicture::paint(), and compares the two images pixel by pixel. A new map with five
 * fixtures is built before each test, and helpers list its nodes and give them colours. Most tests
 * then change one thing between paints, such as colours, layout or zoom, and read
 * changedNodeCount() to learn how much was drawn again. The last test drops this map and checks a
 * shown map widget while a show is simulated.
 */
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "map/simulationpicture.h"
#include "project/fixture.h"
#include "project/node.h"
#include "zqcolor/zqcolor.h"

#include "support/showtestbed.h"
#include "support/testmain.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// The map's own drawing of the nodes: each with a light grey pen and a brush
// of its display colour, antialiased, in painting order.
QImage drawnNodeByNode(QSize size, const std::vector<Node*>& nodes)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QColor(Qt::lightGray));
    for (Node* node : nodes)
        node->commit(&painter);
    return image;
}

// Uses the white image and painter settings of drawnNodeByNode(), so that the two results can be
// compared. A null image tells the caller that paint() refused.
QImage drawnByPicture(SimulationPicture& picture, QSize size, const QRect& visible, const std::vector<Node*>& nodes,
                      quint64 layout)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QColor(Qt::lightGray));
    if (!picture.paint(painter, visible, nodes, layout))
        return QImage();
    return image;
}

// The largest difference in red, green or blue; alpha plays no part. For (250, 10, 200) and (248,
// 10, 205) it is 5.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Pixels of the rectangle that differ visibly.
int differingPixels(const QImage& a, const QImage& b, const QRect& within)
{
    int count = 0;
    // QRect's bottom() and right() name the last row and column inside, so both loops include
    // them. The rectangle has to lie within both images, as pixel() needs valid coordinates.
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            // A distance of 40 still passes and 41 counts.
            if (channelDistance(a.pixel(x, y), b.pixel(x, y)) > 40)
                ++count;
        }
    }
    return count;
}

} // namespace

// The kept picture of a playing show's nodes: it shows what drawing every
// node would, follows the colours frame by frame redrawing only the nodes
// whose colour changed, and is drawn again when the view or the layout
// changes.
class TestSimulationPicture : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showsWhatDrawingEachNodeShows_data();
    void showsWhatDrawingEachNodeShows();
    void redrawsOnlyNodesWhoseColourChanged();
    void followsTheLayout();
    void turnedPainterIsRefused();
    void playingShowOnTheShownMap();

private:
    Fixture* addFixture(double x, double y, int columns, int rows, Node::Shape shape, double rotation = 0);
    void colourAll(int seed);
    std::vector<Node*> nodes() const;

    std::unique_ptr<MapWidget> m_map;
    // A grid of squares, unturned and overlapped by nothing.
    Fixture* m_grid = nullptr;
};

void TestSimulationPicture::init()
{
    m_map = std::make_unique<MapWidget>();
    // A grid of squares, a row of ellipses, a turned fixture and two that overlap.
    m_grid = addFixture(10, 10, 6, 4, Node::Rectangle);
    addFixture(10, 80, 5, 1, Node::Ellipse);
    addFixture(120, 20, 3, 3, Node::Rectangle, 30);
    addFixture(90, 100, 2, 2, Node::Rectangle);
    addFixture(97, 107, 2, 2, Node::Rectangle);
    colourAll(1);
}

void TestSimulationPicture::cleanup()
{
    m_map.reset();
}

Fixture* TestSimulationPicture::addFixture(double x, double y, int columns, int rows, Node::Shape shape,
                                           double rotation)
{
    FixtureLayer* layer = m_map->fixtureLayer();
    auto* f = new Fixture(layer, *layer, -1, "RectangularFixture", 0);
    f->setLocation(x, y);
    for (int r = 0; r < rows; ++r) {
        // Nodes of 10 units stand 12 apart, which leaves a gap of 2, so nodes of one fixture do
        // not overlap.
        for (int c = 0; c < columns; ++c)
            f->addNode(*new Node(*m_map, f, 0, 12.0 * c, 12.0 * r, 10, 10, shape));
    }
    if (rotation != 0)
        f->setRotation(rotation);
    layer->addFixture(f);
    return f;
}

void TestSimulationPicture::colourAll(int seed)
{
    // Number i gives (67i, 151i, 29i) modulo 256: 1 gives (67, 151, 29) and 2 gives (134, 46, 58).
    // The factors are odd, so no two of the 46 nodes share a red, green or blue value.
    int i = seed;
    for (Node* node : nodes()) {
        node->reset();
        // No painter is passed: the colour shows later, when commit() or the picture draws the
        // node.
        node->paint(nullptr, ZqColor::fromRgb8((i * 67) % 256, (i * 151) % 256, (i * 29) % 256));
        ++i;
    }
}

std::vector<Node*> TestSimulationPicture::nodes() const
{
    std::vector<Node*> list;
    for (Fixture* f : m_map->fixtureLayer()->fixtures()) {
        for (Node* node : f->nodes())
            list.push_back(node);
    }
    return list;
}

void TestSimulationPicture::showsWhatDrawingEachNodeShows_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("visible");
    QTest::newRow("at 1, all of it") << 1.0 << QRect(0, 0, 260, 200);
    QTest::newRow("at 1, scrolled") << 1.0 << QRect(45, 25, 150, 120);
    QTest::newRow("zoomed out") << 0.37 << QRect(0, 0, 100, 80);
    QTest::newRow("zoomed in, scrolled") << 2.6 << QRect(150, 90, 300, 260);
}

void TestSimulationPicture::showsWhatDrawingEachNodeShows()
{
    QFETCH(double, scale);
    QFETCH(QRect, visible);
    m_map->zoomTo({scale, QPointF()});
    const QSize size(700, 600);
    SimulationPicture picture(*m_map);
    const std::vector<Node*> all = nodes();
    const QImage expected = drawnNodeByNode(size, all);
    const QImage shown = drawnByPicture(picture, size, visible, all, m_map->fixtureLayer()->layoutVersion());
    QVERIFY(!shown.isNull());
    QVERIFY(picture.visibleNodeCount() > 0);
    // Only pixels shared by two nodes' edges may differ, and nothing outside the visible part is drawn.
    const int differing = differingPixels(expected, shown, visible);
    // At most one pixel in a hundred may differ: for 260 by 200 that is 520 of 52000.
    QVERIFY2(differing * 100 <= visible.width() * visible.height(), qPrintable(QString::number(differing)));
    // Samples the strip to the right of the visible part, every seventh pixel each way. With
    // right() at 259 it starts at 261, so column 260 is not checked.
    const QRect outside(visible.right() + 2, 0, size.width() - visible.right() - 2, size.height());
    for (int x = outside.left(); x < outside.right(); x += 7) {
        for (int y = 0; y < size.height(); y += 7)
            QCOMPARE(shown.pixel(x, y), qRgb(255, 255, 255));
    }
    // Where nodes are a few pixels wide and more, a node's middle shows its colour, exactly.
    for (Node* node : m_grid->nodes()) {
        const QPointF middle = m_map->toApparentCoords(QPointF(node->x() + 5, node->y() + 5));
        // Middles within 2 pixels of the visible edge are left out, and so is the scale of 0.37,
        // where a node is only 3.7 pixels wide.
        if (scale >= 1 && visible.adjusted(2, 2, -2, -2).contains(middle.toPoint()))
            QCOMPARE(shown.pixel(middle.toPoint()), node->displayColor().rgb());
    }
}

void TestSimulationPicture::redrawsOnlyNodesWhoseColourChanged()
{
    const QSize size(300, 200);
    const QRect visible(0, 0, 300, 200);
    SimulationPicture picture(*m_map);
    const std::vector<Node*> all = nodes();
    const quint64 layout = m_map->fixtureLayer()->layoutVersion();
    drawnByPicture(picture, size, visible, all, layout);
    // Nothing was kept before the first paint, so all nodes count as changed.
    QCOMPARE(picture.changedNodeCount(), int(all.size()));

    // The same colours again: nothing to draw.
    QImage shown = drawnByPicture(picture, size, visible, all, layout);
    // Each call paints on a new white image, so with nothing redrawn the whole content comes from
    // what the picture kept.
    QCOMPARE(picture.changedNodeCount(), 0);
    QCOMPARE(differingPixels(drawnNodeByNode(size, all), shown, visible) * 100 <= 300 * 200, true);

    // Three nodes change: three are drawn again, and show their new colours.
    for (Node* node : {all.front(), m_grid->node(7), all.back()}) {
        node->reset();
        node->paint(nullptr, ZqColor::fromRgb8(250, 10, 200));
    }
    shown = drawnByPicture(picture, size, visible, all, layout);
    QCOMPARE(picture.changedNodeCount(), 3);
    QVERIFY(differingPixels(drawnNodeByNode(size, all), shown, visible) * 100 <= 300 * 200);
    Node* seven = m_grid->node(7);
    const QPointF middle = m_map->toApparentCoords(QPointF(seven->x() + 5, seven->y() + 5));
    QVERIFY(channelDistance(shown.pixel(middle.toPoint()), qRgb(250, 10, 200)) <= 2);
}

void TestSimulationPicture::followsTheLayout()
{
    const QSize size(300, 200);
    const QRect visible(0, 0, 300, 200);
    SimulationPicture picture(*m_map);
    FixtureLayer* layer = m_map->fixtureLayer();
    // layoutVersion() is read afresh for each paint; a number kept from before the move would tell
    // the picture that nothing had moved.
    drawnByPicture(picture, size, visible, nodes(), layer->layoutVersion());

    m_grid->setLocation(m_grid->x() + 37, m_grid->y() + 19);
    const QImage shown = drawnByPicture(picture, size, visible, nodes(), layer->layoutVersion());
    // No colour changed since the first paint, so a count of all nodes comes from the new layout.
    QCOMPARE(picture.changedNodeCount(), int(nodes().size())); // drawn anew
    QVERIFY(differingPixels(drawnNodeByNode(size, nodes()), shown, visible) * 100 <= 300 * 200);

    // Zoomed: the nodes' outlines change with the view.
    m_map->zoomTo({1.7, QPointF()});
    const QImage zoomed = drawnByPicture(picture, size, visible, nodes(), layer->layoutVersion());
    QVERIFY(differingPixels(drawnNodeByNode(size, nodes()), zoomed, visible) * 100 <= 300 * 200);
}

void TestSimulationPicture::turnedPainterIsRefused()
{
    SimulationPicture picture(*m_map);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.rotate(10);
    QVERIFY(!picture.paint(painter, QRect(0, 0, 100, 100), nodes(), 1));
    painter.resetTransform();
    QVERIFY(!picture.paint(painter, QRect(), nodes(), 1));
    // The same painter and nodes are accepted once the turn is gone and the rectangle is not
    // empty, so neither refusal spoils the picture for a later paint.
    QVERIFY(picture.paint(painter, QRect(0, 0, 100, 100), nodes(), 1));
}

// Through the map's own paint: the frame's colours reach the shown map, the
// next frame's too.
void TestSimulationPicture::playingShowOnTheShownMap()
{
    // The bed brings its own map, so the one from init() goes first. m_grid belonged to it and
    // must not be used in this test.
    m_map.reset();
    ShowTestBed bed;
    auto fixtureAt = [&bed](double x, double y) {
        FixtureLayer* layer = bed.map.fixtureLayer();
        auto* f = new Fixture(layer, *layer, -1, "RectangularFixture", 0);
        f->setLocation(x, y);
        f->addNode(*new Node(bed.map, f, 0, 0, 0, 10, 10, Node::Rectangle));
        layer->addFixture(f);
        return f;
    };
    Fixture* left = fixtureAt(20, 20);
    Fixture* right = fixtureAt(60, 20);
    bed.group(QStringLiteral("G"), 0, 0, 100, 60);
    Show* show = bed.show();
    ShowModel::Instance()->setShowActive(show->uid());
    // The first effect covers 0 to 10 and the second 10 to 20, so playhead 3 falls in the red one
    // and 12 in the blue one.
    TestEffect* first = ShowTestBed::place(show, 0, 0, 10);
    TestEffect* second = ShowTestBed::place(show, 0, 10, 10);
    first->hookColor = ZqColor::fromRgb8(255, 0, 0);
    second->hookColor = ZqColor::fromRgb8(0, 0, 255);
    bed.map.resize(200, 120);
    bed.map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bed.map));
    bed.map.setActiveLayer(EffectLayerType);
    show->setSimulating(true);

    auto shownAt = [&](Fixture* f) {
        // grab() makes the widget render itself, so the pixel comes from the map's own paint code.
        // The offset of 5 is the middle of the 10-unit node.
        const QImage image = bed.map.grab().toImage();
        return image.pixel(bed.map.toApparentCoords(QPointF(f->x() + 5, f->y() + 5)).toPoint());
    };
    show->setPlayheadLocation(3, 1);
    show->simulateShowAtPlayhead();
    QVERIFY(channelDistance(shownAt(left), qRgb(255, 0, 0)) <= 2);
    QVERIFY(channelDistance(shownAt(right), qRgb(255, 0, 0)) <= 2);
    show->setPlayheadLocation(12, 1);
    // The map has already shown red by now, so a kept picture that missed the new colours would
    // fail the checks below.
    show->simulateShowAtPlayhead();
    QVERIFY(channelDistance(shownAt(left), qRgb(0, 0, 255)) <= 2);
    QVERIFY(channelDistance(shownAt(right), qRgb(0, 0, 255)) <= 2);
    show->setSimulating(false);
}

LP_TEST_MAIN(TestSimulationPicture)
#include "tst_simulationpicture.moc"
