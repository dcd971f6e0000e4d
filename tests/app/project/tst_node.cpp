/*
 * Checks how a fixture's node is loaded from and saved to XML, how its colour becomes bytes in a
 * power supply port, and what it shows on the map, in the address editor and to scripts. Each test
 * builds its own FixtureTestBed and makes a fixture through it, giving the node count, node type
 * and first address. For output, the fixture is given a port uid, then a node is reset, coloured
 * and committed, and the port's buffer is read back at the node's address. Drawing tests paint
 * onto a transparent image and look for pixels that are no longer transparent. Tests with a _data
 * partner run once per row of its table.
 */
#include "support/fixturetestbed.h"
#include "support/testmain.h"

#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "map/nodeaddresseditwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/nodeprofile.h"
#include "undo/command.h"

#include <QDomDocument>
#include <QImage>
#include <QJSEngine>
#include <QPainter>

#include <memory>

namespace {
// Copies the bytes out, so a result kept in a variable does not change when a later commit writes
// to the same buffer. There is no range check: from + count must stay inside the port's buffer.
QByteArray portBytes(const PowerSupplyPort* port, int from, int count)
{
    return QByteArray(reinterpret_cast<const char*>(port->buffer()) + from, count);
}

// The bytes one frame of the colour on the node leaves in its port.
QByteArray committed(PowerSupplyPort* port, Node* node, const ZqColor& colour)
{
    // Clearing first means that bytes from an earlier render can't pass for this one: a node that
    // writes nothing yields zeros.
    port->clearBuffer();
    node->reset();
    ZqColor c = colour;
    node->setCurrentColor(c);
    // A null painter leaves out the drawing, so only the port is written.
    node->commit(nullptr);
    // Address and size are read after the commit from the node as it now is, so the right bytes
    // are found even when a change of node type has altered either of them.
    return portBytes(port, node->address(), node->profile()->nodeBytes());
}

// Loads a "Node" element with one attribute set into a new node of f.
bool loadNode(FixtureTestBed& bed, Fixture* f, const QString& attribute, const QString& value, bool keepUid,
              Node*& node, QString& error)
{
    // keepUid picks the loader: nodeFromElement keeps the uid stored in the element, while
    // uniqueNodeFromElement is used where the element has none to keep. The loader's own result is
    // returned, and its message is left in error.
    QDomDocument doc;
    QDomElement e = doc.createElement("Node");
    e.setAttribute(attribute, value);
    XmlElement eXml = e;
    return keepUid ? Node::nodeFromElement(eXml, bed.map, f, error, node)
                   : Node::uniqueNodeFromElement(eXml, bed.map, f, error, node);
}

// The image must have been filled with transparent beforehand, since any pixel with alpha above
// zero counts as painted. An image without pixels gives false.
bool anyPainted(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}
} // namespace

// Qt Test calls each private slot as a test of its own, and a slot ending in _data fills the table
// for the slot of the same name, whose QFETCH names and types must match the columns.
class TestNode : public QObject
{
    Q_OBJECT
private slots:
    void elementWithoutAttributes();
    void portUidOnLoad_data();
    void portUidOnLoad();
    void addressVisibility_data();
    void addressVisibility();
    void elementRoundTrip();
    void commitWritesSixteenBitBytesIntoThePort();
    void commitWithoutPortWritesNothing();
    void onBoardCurveSurvivesProfileChanges();
    void fixtureSettingsReachTheBytes_data();
    void fixtureSettingsReachTheBytes();
    void mapColourFollowsThePaints();
    void freshNodesStartClean();
    void nodeOfADeletedPortWritesNothing();
    void addressLabelSizeAndVisibility_data();
    void addressLabelSizeAndVisibility();
    void imageSamplesAndShapes();
    void positionTurnsWithTheFixture();
    void scriptBridge();
    void addressEditorAndOverlapMarker();
};

void TestNode::elementWithoutAttributes()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(0, 0, 0);
    QDomDocument doc;
    XmlElement e = doc.createElement("Node");
    Node* node = nullptr;
    QString error;
    QVERIFY(Node::uniqueNodeFromElement(e, bed.map, f, error, node));
    QCOMPARE(node->address(), 0);
    QVERIFY(node->addressVisible());
    QCOMPARE(node->nodeX(), 0.0);
    QCOMPARE(node->nodeY(), 0.0);
    QCOMPARE(node->width(), 10.0);
    QCOMPARE(node->height(), 10.0);
    QCOMPARE(node->profile()->type(), 0);
    QCOMPARE(node->shape(), Node::Rectangle);
    QCOMPARE(node->portUid(), QString());
    // The loader has added the node to the fixture itself, which was made with no nodes, so the
    // test must not add it again.
    QCOMPARE(f->nodeCount(), 1);

    XmlElement again = doc.createElement("Node");
    Node* kept = nullptr;
    QVERIFY(!Node::nodeFromElement(again, bed.map, f, error, kept));
    QCOMPARE(error, QString("Couldn't find port "));
    // A failed load can still leave a node behind, which falls to the caller to delete. Deleting a
    // null pointer does nothing.
    delete kept;
}

void TestNode::portUidOnLoad_data()
{
    QTest::addColumn<QString>("portUid");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty: no port") << "" << true << "";
    QTest::newRow("unknown port") << "{nowhere}" << false << "Couldn't find port {nowhere}";
}

void TestNode::portUidOnLoad()
{
    QFETCH(QString, portUid);
    QFETCH(bool, loads);
    QFETCH(QString, error);
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(0, 0, 0);
    Node* node = nullptr;
    QString text;
    QCOMPARE(loadNode(bed, f, "portUid", portUid, true, node, text), loads);
    QCOMPARE(text, error);
    // The node is used in the failing row too, so the loader has to hand one back even when it
    // returns false.
    QVERIFY(!node->port());
}

void TestNode::addressVisibility_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("visible");
    QTest::newRow("0 hides") << "0" << false;
    QTest::newRow("2 shows") << "2" << true;
    // Text that is no number converts to 0 and so hides the address, whereas a missing attribute
    // leaves it visible, as elementWithoutAttributes checks.
    QTest::newRow("text reads as 0") << "yes" << false;
}

void TestNode::addressVisibility()
{
    QFETCH(QString, value);
    QFETCH(bool, visible);
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(0, 0, 0);
    Node* node = nullptr;
    QString error;
    QVERIFY(loadNode(bed, f, "addressVisible", value, false, node, error));
    QCOMPARE(node->addressVisible(), visible);
}

void TestNode::elementRoundTrip()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(0, 9, 0);
    f->setPortUid(bed.ports().at(0)->uid());
    // Address 40, position (2.5, 3.25) and size 12 x 7.5 differ from the defaults, so a value lost
    // on the way would not be hidden by a default.
    auto* node = new Node(bed.map, f, 40, 2.5, 3.25, 12, 7.5, Node::Ellipse);
    f->addNode(*node);
    node->setPortUid(f->portUid());
    node->setAddressVisible(false);
    QDomDocument doc;
    bool ok = false;
    const QDomElement e = node->createElement(doc, ok);
    QVERIFY(ok);
    QStringList names;
    const QDomNamedNodeMap attributes = e.attributes();
    // The exact count makes the test fail when an attribute is added to or dropped from the saved
    // form, even if no other check names it.
    QCOMPARE(attributes.count(), 10);
    QCOMPARE(e.attribute("nodeType"), QString("9"));
    QCOMPARE(e.attribute("shape"), QString("1"));
    QCOMPARE(e.attribute("addressVisible"), QString("0"));

    XmlElement copy = e;
    Node* loaded = nullptr;
    QString error;
    QVERIFY2(Node::nodeFromElement(copy, bed.map, f, error, loaded), qPrintable(error));
    // Keeping the uid is what sets nodeFromElement apart. The first node still exists here, so two
    // nodes carry the same uid for the rest of the test.
    QCOMPARE(loaded->uid(), node->uid());
    QCOMPARE(loaded->address(), 40);
    QCOMPARE(loaded->nodeY(), 3.25);
    QCOMPARE(loaded->profile()->nodeBytes(), 8);
    QCOMPARE(loaded->port(), bed.ports().at(0));
    QDomDocument again;
    bool ok2 = false;
    QCOMPARE(loaded->createElement(again, ok2).attributes().count(), 10);
}

void TestNode::commitWritesSixteenBitBytesIntoThePort()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(1, 1, 10); // one 16-bit RGB node at address 10
    PowerSupplyPort* port = bed.ports().at(0);
    f->setPortUid(port->uid());
    QCOMPARE(f->node(0)->address(), 10);
    port->clearBuffer();
    Node* node = f->node(0);
    node->reset();
    ZqColor colour = ZqColor::fromRgb16(0x0102, 0xa0b0, 0xfffe);
    node->setCurrentColor(colour);
    node->commit(nullptr);
    // Each channel is written high byte first: 0x0102 becomes 01 02. Three channels of two bytes
    // fill positions 10 to 15.
    QCOMPARE(portBytes(port, 10, 6), QByteArray("\x01\x02\xa0\xb0\xff\xfe", 6));
    // Positions 9 and 16 border the node's six bytes and must keep the zeros that clearBuffer
    // left.
    QCOMPARE(portBytes(port, 9, 1), QByteArray(1, '\0'));
    QCOMPARE(portBytes(port, 16, 1), QByteArray(1, '\0'));
}

void TestNode::commitWithoutPortWritesNothing()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(1, 0, 0);
    PowerSupplyPort* port = bed.ports().at(0);
    // The fixture is never given this port; its buffer is watched to see that a node without a
    // port does not fall back on the first one.
    port->clearBuffer();
    Node* node = f->node(0);
    node->reset();
    ZqColor white = ZqColor::fromRgb8(255, 255, 255);
    node->paint(nullptr, white);
    QCOMPARE(node->displayColor(), QColor(Qt::white));
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    node->commit(&painter);
    // The painter has to be finished before the image's pixels are read.
    painter.end();
    QCOMPARE(portBytes(port, 0, 3), QByteArray(3, '\0'));
    QVERIFY(anyPainted(canvas)); // still drawn
}

void TestNode::onBoardCurveSurvivesProfileChanges()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(2, 0, 0);
    PowerSupplyPort* port = bed.ports().at(0);
    f->setPortUid(port->uid());
    const ZqColor warmWhite = ZqColor::fromxyY(0.42, 0.39, 0.6);
    // f is captured by reference, so after the fixture is replaced further down the same lambda
    // renders the reopened one. It must not be called between the delete and the new assignment.
    auto render = [&] { return committed(port, f->node(1), warmWhite); };
    const QByteArray onBoardNormal = render();
    f->setOnBoardCurveType(0);
    const QByteArray onBoardLinear = render();
    QVERIFY(onBoardLinear != onBoardNormal); // the setting shows in the bytes

    // A node-type change there and back rebuilds every profile.
    QVERIFY(f->setNodeType(4));
    QVERIFY(f->setNodeType(0));
    QCOMPARE(f->node(1)->profile()->onBoardCurveType(), 0);
    QCOMPARE(render(), onBoardLinear);

    // So does an IO-mode change there and back.
    const int mode = f->ioMode();
    QVERIFY(f->setIOModeID(ColorUtils::IO_RGBW));
    QVERIFY(f->setIOModeID(mode));
    QCOMPARE(render(), onBoardLinear);

    // And reopening the project.
    QDomDocument doc;
    bool ok = false;
    XmlElement e = f->createElement(doc, ok);
    // The element was built before this, so the reopened fixture can take its settings only from
    // the saved form and not from the old object.
    delete f;
    Fixture* reopened = nullptr;
    QString error;
    QVERIFY2(Fixture::fixtureFromElement(e, &bed.layer, bed.layer, error, reopened), qPrintable(error));
    f = reopened;
    QCOMPARE(f->node(1)->profile()->onBoardCurveType(), 0);
    // This also covers the port assignment: committed clears the buffer, and a reopened node
    // without its port would leave only zeros there.
    QCOMPARE(render(), onBoardLinear);
}

// Every colour setting of the fixture changed after its nodes exist: the
// committed bytes are those the output pipeline gives for the new settings.
void TestNode::fixtureSettingsReachTheBytes_data()
{
    using C = ColorUtils;
    QTest::addColumn<int>("nodeType");
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("ioMode");
    QTest::addColumn<int>("huelock");
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("onBoardCurve");
    // Type, profile, IO mode and hue lock repeat what the test sets first, so this row covers
    // setters called with the value already in place.
    QTest::newRow("as made") << 4 << int(C::TESMOR_MV4_RGBW) << int(C::IO_RGB_TO_RGBW) << 1 << 0 << 1;
    QTest::newRow("matched, onboard tungsten") << 4 << int(C::TESMOR_MV4_RGBW) << int(C::IO_RGBW) << 0 << 0 << 2;
    QTest::newRow("pass-through, normal curve") << 4 << int(C::TESMOR_MV4_RGBW) << int(C::IO_RGBW) << 1 << 1 << 1;
    QTest::newRow("another profile") << 4 << int(C::KESTOVA_TR4_RGBW) << int(C::IO_RGBW) << 0 << 0 << 1;
    // The only row that changes the node type, from 4 to 9, and with it the number of bytes per
    // channel.
    QTest::newRow("sixteen bits") << 9 << int(C::TESMOR_MV4_RGBW) << int(C::IO_RGBW) << 0 << 2 << 0;
}

void TestNode::fixtureSettingsReachTheBytes()
{
    QFETCH(int, nodeType);
    QFETCH(int, profile);
    QFETCH(int, ioMode);
    QFETCH(int, huelock);
    QFETCH(int, curve);
    QFETCH(int, onBoardCurve);
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(2, 4, 0);
    f->setHuelockProfileID(ColorUtils::TESMOR_MV4_RGBW);
    QVERIFY(f->setIOModeID(ColorUtils::IO_RGB_TO_RGBW));
    f->setHueLockEnabled(1);
    PowerSupplyPort* port = bed.ports().at(0);
    f->setPortUid(port->uid());
    const ZqColor colour = ZqColor::fromRgb8(200, 90, 30);
    // Whatever the nodes keep from the first settings is filled in by this render, so a setter
    // that failed to refresh it would show up as stale bytes in the final comparison.
    committed(port, f->node(1), colour); // the settings as made have been used once

    // Changing the node type rebuilds the profiles, so the settings that follow land on the
    // rebuilt ones.
    QVERIFY(f->setNodeType(nodeType));
    f->setHuelockProfileID(ColorUtils::HuelockProfileID(profile));
    QVERIFY(f->setIOModeID(ioMode));
    f->setHueLockEnabled(huelock);
    f->setCurveType(curve);
    f->setOnBoardCurveType(onBoardCurve);
    // Fetched only after every setting has changed, because a pointer taken earlier could refer to
    // a profile that has since been replaced.
    const NodeProfile* p = f->node(1)->profile();
    // The expected bytes come straight from the row's settings; only the channel count and the
    // bytes per channel are taken from the node's profile.
    const QList<unsigned char> expected =
        ColorUtils::updateBuffer(curve, onBoardCurve, colour, huelock == 1, p->channelCount(), p->bytesPerChannel(),
                                 ColorUtils::IOModeID(ioMode), ColorUtils::HuelockProfileID(profile));
    QCOMPARE(committed(port, f->node(1), colour),
             QByteArray(reinterpret_cast<const char*>(expected.constData()), int(expected.size())));
}

// The map shows what the last paint gave: the current colour after a colour
// paint or a reset, a screen colour given as such, and setting the current
// colour alone leaves what it shows.
void TestNode::mapColourFollowsThePaints()
{
    FixtureTestBed bed;
    Node* node = bed.makeFixture(1, 0, 0)->node(0);
    // Before the first reset or paint the node has no colour to show, so the map colour is an
    // invalid QColor and not black.
    QCOMPARE(node->displayColor(), QColor());
    node->reset();
    QCOMPARE(node->displayColor(), QColor(0, 0, 0));
    node->paint(nullptr, ZqColor(Qt::red));
    QCOMPARE(node->displayColor(), QColor(Qt::red));
    ZqColor blue(Qt::blue);
    node->setCurrentColor(blue);
    QCOMPARE(node->displayColor(), QColor(Qt::red));
    QCOMPARE(node->currentColor().getQColor(), QColor(Qt::blue));
    // The argument's type picks the overload: a QColor changes only what the map shows, while a
    // ZqColor also becomes the current colour that goes to the output.
    node->paint(nullptr, QColor(Qt::green));
    QCOMPARE(node->displayColor(), QColor(Qt::green));
    QCOMPARE(node->currentColor().getQColor(), QColor(Qt::blue));
    // Alpha blends with the current colour, still blue, although the map shows green. Red becomes
    // 0.5 x 1 + 0.5 x 0 = 0.5, which is 127.5 of 255 and rounds to 128.
    node->paint(nullptr, ZqColor::fromRgbF(1, 1, 0, 0.5));
    QCOMPARE(node->displayColor(), node->currentColor().getQColor());
    QCOMPARE(node->displayColor().red(), 128); // half yellow over blue
    node->reset();
    QCOMPARE(node->displayColor(), QColor(0, 0, 0));
}

// Nodes made after others went start as every new node does, whatever the
// ones before them held.
void TestNode::freshNodesStartClean()
{
    FixtureTestBed bed;
    Fixture* old = bed.makeFixture(4, 9, 0);
    old->setPortUid(bed.ports().at(0)->uid());
    for (Node* n : old->nodes()) {
        n->paint(nullptr, ZqColor(Qt::white));
        n->commit(nullptr);
    }
    // The old nodes go before the new ones are made, so any storage that gets reused reaches the
    // new nodes with the white still in it unless it is cleared.
    delete old;
    Fixture* f = bed.makeFixture(4, 0, 7);
    for (Node* n : f->nodes()) {
        QCOMPARE(n->port(), nullptr);
        QVERIFY(!n->currentColor().isValid());
        QCOMPARE(n->displayColor(), QColor());
        // Type 0 nodes take three bytes, one per channel, and these must be zero before the first
        // commit.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(n->profile()->bytes()), 3), QByteArray(3, '\0'));
    }
    // Addresses follow one another by node size: 7 + 3 x 3 = 16.
    QCOMPARE(f->node(3)->address(), 16);
}

void TestNode::nodeOfADeletedPortWritesNothing()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(1, 0, 0);
    f->setPortUid(bed.ports().at(1)->uid());
    QVERIFY(f->node(0)->port());
    ControllerModel::Instance()->createFakeController(); // the old ports go
    // The node must report no port here; a kept pointer to the deleted port would make the commit
    // below write into freed memory.
    QCOMPARE(f->node(0)->port(), nullptr);
    f->node(0)->paint(nullptr, ZqColor(Qt::white));
    f->node(0)->commit(nullptr);
    // The ports are fetched again, since pointers taken before the new controller was created are
    // no longer valid.
    for (PowerSupplyPort* port : FixtureTestBed::ports())
        QCOMPARE(portBytes(port, 0, 3), QByteArray(3, '\0'));
}

void TestNode::addressLabelSizeAndVisibility_data()
{
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("address");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("drawn");
    // At zoom 0.7 a 15-unit label is 10.5 pixels (drawn), a 12-unit one 8.4 (not).
    QTest::newRow("three digits, narrow: 12") << 2 << 99 << 40.0 << 0.7 << false;
    // The label shows the address plus one, so 99 is drawn as "100". With several nodes, three
    // digits get the larger size at width 45 but not at 40.
    QTest::newRow("three digits, wide: 15") << 2 << 99 << 45.0 << 0.7 << true;
    // Address 98 is shown as "99", and two digits fit at the larger size even at width 40.
    QTest::newRow("two digits: 15") << 2 << 98 << 40.0 << 0.7 << true;
    // A fixture with one node gets the larger size despite three digits and width 40.
    QTest::newRow("single node: 15") << 1 << 99 << 40.0 << 0.7 << true;
    // 15 units at zoom 0.5 are 7.5 pixels, below the 8.4 that is already too small in the first
    // row.
    QTest::newRow("too small even at 15") << 1 << 0 << 40.0 << 0.5 << false;
}

void TestNode::addressLabelSizeAndVisibility()
{
    QFETCH(int, nodes);
    QFETCH(int, address);
    QFETCH(double, width);
    QFETCH(double, zoom);
    QFETCH(bool, drawn);
    FixtureTestBed bed;
    bed.map.setScale(zoom);
    Fixture* f = bed.makeFixture(nodes, 0, 0);
    // With the fixture at the origin, the node and its label fall inside the 80 x 80 canvas.
    f->setLocation(0, 0);
    Node* node = f->node(0);
    node->setWidth(width);
    node->setHeight(40);
    node->setAddress(address);
    QImage canvas(80, 80, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    node->paintAddress(painter);
    painter.end();
    QCOMPARE(anyPainted(canvas), drawn);

    node->setAddressVisible(false);
    // The first pass may have drawn a label, so the canvas is wiped before checking that a hidden
    // address draws nothing.
    canvas.fill(Qt::transparent);
    QPainter hidden(&canvas);
    node->paintAddress(hidden);
    hidden.end();
    QVERIFY(!anyPainted(canvas));
}

void TestNode::imageSamplesAndShapes()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(1, 0, 0);
    f->setLocation(0, 0);
    Node* node = f->node(0); // at (1, 1), 10 x 10
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    node->paint(nullptr, image, QPointF(0, 0));
    QCOMPARE(node->displayColor(), QColor(10, 200, 30));
    // Blue differs from the image's colour, so the next check can tell a skipped sample from a
    // repeated one.
    node->paint(nullptr, QColor(Qt::blue));
    // The node spans x from 1 to 11; with the image's origin at 20 that is -19 to -9 within the
    // image. A sample outside it leaves the colour alone.
    node->paint(nullptr, image, QPointF(20, 0)); // the sample lies left of the image
    QCOMPARE(node->displayColor(), QColor(Qt::blue));

    // For this shape value the path is empty while the polygon still has four corners, so the two
    // can't stand in for each other. setDirty follows each change of shape before the geometry is
    // read.
    node->setShape(static_cast<Node::Shape>(2));
    node->setDirty();
    QVERIFY(node->painterPath().isEmpty());
    QCOMPARE(node->polygon().size(), 4);
    node->setShape(Node::Ellipse);
    node->setDirty();
    QVERIFY(!node->painterPath().isEmpty());

    // The command goes onto no undo stack, so the unique_ptr has to delete it. It is only created
    // here, not run.
    std::unique_ptr<Command> command(node->createSetNodeAddressCommand(nullptr, 300));
    QVERIFY(command); // without a port only the universe bounds apply
}

void TestNode::positionTurnsWithTheFixture()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(1, 0, 0);
    f->setLocation(100, 50);
    f->setWidth(40);
    f->setHeight(20);
    Node* node = f->node(0);
    node->setX(100); // node corner at the fixture's corner
    node->setY(50);
    QCOMPARE(node->unRotatedX(), 100.0);
    // The turn is about the fixture's centre, (100 + 40 / 2, 50 + 20 / 2) = (120, 60), which
    // carries the corner (100, 50) to (140, 70). The unrotated position stays as it was set.
    f->setRotation(180);
    // Compared with a tolerance because the rotation is computed in floating point.
    QVERIFY(qAbs(node->x() - 140) < 1e-5);
    QVERIFY(qAbs(node->y() - 70) < 1e-5);
    QCOMPARE(node->unRotatedX(), 100.0);
}

void TestNode::scriptBridge()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(2, 0, 7);
    QJSEngine engine;
    engine.globalObject().setProperty("fixture", fixtureToScriptValue(&engine, f));
    QCOMPARE(engine.evaluate("fixture.node(1).address()").toInt(), 10);
    // Only part of the C++ interface reaches scripts: nodeCount exists on Fixture but is undefined
    // here.
    QCOMPARE(engine.evaluate("fixture.nodeCount === undefined").toBool(), true);
    Node* back = nullptr;
    nodeFromScriptValue(engine.evaluate("fixture.node(0)"), back);
    // The conversion gives back the very same node, not a copy, so changes made by a script act on
    // the map's own object.
    QCOMPARE(back, f->node(0));
    // Out-of-range requests from a script get nothing, and change nothing.
    QVERIFY(engine.evaluate("fixture.node(5)").isNull());
    QCOMPARE(engine.evaluate("fixture.ioModeForIndex(99)").toInt(), -1);
    // Zero and negative sizes are both refused, and the fixture keeps its 30 x 30.
    engine.evaluate("fixture.setWidth(0); fixture.setHeight(-2)");
    QCOMPARE(f->width(), 30.0);
    QCOMPARE(f->height(), 30.0);
    Fixture* notAFixture = nullptr;
    // A script object that wraps a node is not taken for a fixture; the result is a null pointer,
    // which callers must check for.
    fixtureFromScriptValue(engine.evaluate("fixture.node(0)"), notAFixture);
    QVERIFY(!notAFixture);
}

void TestNode::addressEditorAndOverlapMarker()
{
    FixtureTestBed bed;
    bed.map.setScale(2);
    Fixture* f = bed.makeFixture(1, 0, 41);
    f->setLocation(10, 10);
    Node* node = f->node(0); // (1, 1) inside the fixture, 10 x 10
    NodeAddressEditWidget editor(&bed.map);
    node->populateAndFormatEditWidget(&editor);
    // People see addresses counted from 1, so the stored 41 appears as 42.
    QCOMPARE(editor.text(), QString("42"));
    // The whole text is selected, so typing replaces the old address at once.
    QCOMPARE(editor.selectedText(), QString("42"));
    // The node's corner is at (11, 11) and its centre at (16, 16), which zoom 2 puts at (32, 32).
    // The 100 x 50 editor is centred on that point, so its left edge may lie at a negative x.
    QCOMPARE(editor.geometry(), QRect(32 - 50, 32 - 25, 100, 50));
    QCOMPARE(editor.font().pixelSize(), 50);
    QVERIFY(editor.font().bold());

    QImage canvas(80, 80, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    node->paintConflictingAddress(painter);
    painter.end();
    QVERIFY(anyPainted(canvas));
}

// The class is declared in a .cpp file, so its moc output has to be included after it, as on the
// next line; without that the Q_OBJECT members would have no definitions at link time.
LP_TEST_MAIN(TestNode)
#include "tst_node.moc"
