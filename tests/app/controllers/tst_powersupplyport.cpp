/*
 * Checks how a power supply port places fixtures, tracks used addresses, sizes and writes its byte
 * buffer, reports overlapping nodes and loads itself from XML. Tests on placement rules build a
 * bare port with no parent, while those on the controller model go through the fake controller
 * that the model singleton shares between test functions. Fixtures come from a local layer, and
 * results are read back as node addresses, buffer sizes and the search start. Table-driven tests
 * pair a _data function, which lists the rows, with the function of the same name that runs once
 * per row. The numbers rest on 8-bit RGB nodes of three bytes each and a usual maximum of 512
 * bytes.
 */
#include "support/pairwiseconflicts.h"
#include "support/testfixtures.h"
#include "support/testmain.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/indexedcolors.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "project/nodeprofile.h"
#include "project/svglibrary.h"

#include <QDomDocument>

namespace {
// Builds the expected addresses of evenly spaced nodes: range(30, 10, 3) is 30, 33 and so on up to
// 57. A count of 0 gives an empty list.
QList<int> range(int from, int count, int step)
{
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values.append(from + i * step);
    return values;
}

// Makes a deep copy, so the result stays valid and unchanged when the port later resizes or
// releases its buffer.
QByteArray bufferBytes(const PowerSupplyPort& port)
{
    return QByteArray(reinterpret_cast<const char*>(port.buffer()), int(port.bufferSize()));
}

// Walks from the output to its first supply and that supply's first port. The output must already
// exist and each list on the way must be non-empty, since at() and first() do no recovery. Fetch
// the pointer again after the fake controller is recreated.
PowerSupplyPort* fakeControllerPort(int output)
{
    return ControllerModel::Instance()
        ->fakeController()
        ->portList()
        .at(output)
        ->supplyList()
        .first()
        ->portList()
        .first();
}

// A one-element document around a "PowerSupplyPort" element with these attributes.
QDomElement portElement(QDomDocument& doc, const QList<QPair<QString, QString>>& attributes)
{
    QDomElement element = doc.createElement(QStringLiteral("PowerSupplyPort"));
    for (const auto& attribute : attributes)
        element.setAttribute(attribute.first, attribute.second);
    doc.appendChild(element);
    return element;
}
} // namespace

// Qt Test runs the private slots in the order of declaration, and the colour cycle, the artwork
// library and the controller model are singletons that outlive each slot. A test that changes them
// therefore affects those below it, so moving a slot can change results.
class TestPowerSupplyPort : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing has drawn from the colour cycle yet.
    void indexedColorsCycleThroughFiveColours()
    {
        QStringList names;
        // Six draws for five colours: the sixth has to equal the first, which shows the cycle
        // wrapping round. A coloured port created earlier in the run would shift the whole
        // sequence.
        for (int i = 0; i < 6; ++i)
            names.append(IndexedColors::getInstance()->nextIndexedColor().name());
        QCOMPARE(names, QStringList({"#000080", "#008080", "#008000", "#800080", "#808000", "#000080"}));
    }

    // The third constructor argument decides whether the port takes a colour and registers
    // artwork. Without it the port keeps plain blue and leaves the shared cycle and library alone.
    void newPortDefaults()
    {
        PowerSupplyPort plain(nullptr, nullptr, false);
        QCOMPARE(plain.maxBufferSize(), 512u);
        // The buffer starts at 24 bytes although 512 are allowed; it grows only as nodes need it.
        QCOMPARE(plain.bufferSize(), 24u);
        QCOMPARE(bufferBytes(plain), QByteArray(24, '\0'));
        // -1 marks a port on which nothing has been placed, as 0 is a real address.
        QCOMPARE(plain.searchStart(), -1);
        QCOMPARE(plain.color(), QString("#0000ff"));
        QCOMPARE(plain.addressBitmap(), QList<bool>(512, false));
        QCOMPARE(plain.portName(), QString("Power Supply Port"));
        QVERIFY(!SvgLibrary::Instance()->hasMode(plain.uid() + "unselected"));

        // A coloured port takes the next colour of the cycle and registers its
        // two artwork modes.
        PowerSupplyPort colored(nullptr, nullptr, true);
        // The first coloured port took one colour and these four draws use up the others, so the
        // next port lands on the same colour again. This holds wherever the cycle stood at the
        // start.
        for (int i = 0; i < 4; ++i)
            IndexedColors::getInstance()->nextIndexedColor();
        PowerSupplyPort fiveLater(nullptr, nullptr, true);
        QCOMPARE(fiveLater.color(), colored.color());
        QVERIFY(colored.color() != "#0000ff");
        QColor fill, stroke;
        SvgLibrary::Instance()->getModeColors(fill, stroke, colored.uid() + "selected");
        QCOMPARE(fill, QColor(Qt::red));
        QCOMPARE(stroke, QColor(Qt::black));
        SvgLibrary::Instance()->getModeColors(fill, stroke, colored.uid() + "unselected");
        QCOMPARE(fill.name(), colored.color());
    }

    void fixturesPlacedInTurnThroughTheModel()
    {
        TestFixtureLayer layer;
        Fixture* first = makeTestFixture(layer, 10, 0, &layer);
        Fixture* second = makeTestFixture(layer, 10, 0, &layer);
        PowerSupplyPort* port = fakeControllerPort(0);

        QVERIFY(ControllerModel::Instance()->insertFixture(first));
        // Ten nodes of three bytes start at 0, 3, up to 27, and the last one ends at 30, which is
        // also the new buffer size.
        QCOMPARE(nodeAddresses(*first), range(0, 10, 3));
        QCOMPARE(port->bufferSize(), 30u);
        QCOMPARE(first->portUid(), port->uid());
        for (int i = 0; i < first->nodeCount(); ++i)
            QCOMPARE(first->node(i)->port(), port);
        // The hints run back up: the next placement starts where this one happened.
        QCOMPARE(port->getPowerSupply()->getLastModifiedPort(), port);
        QCOMPARE(ControllerModel::Instance()->fakeController()->getLastModifiedControllerPort(),
                 ControllerModel::Instance()->fakeController()->portList().first());
        // The search start is the address of the last node placed, not the first free byte: 27
        // rather than 30. The next search has to step over that node's three bytes before it finds
        // room.
        QCOMPARE(port->searchStart(), 27);

        QVERIFY(ControllerModel::Instance()->insertFixture(second));
        QCOMPARE(nodeAddresses(*second), range(30, 10, 3));
        QCOMPARE(port->bufferSize(), 60u);
        QCOMPARE(port->listFixtures(), QList<Fixture*>({first, second}));
        QVERIFY(port->conflictingNodes().isEmpty());

        // Placing a listed fixture again changes nothing.
        QVERIFY(port->insertFixture(first));
        QCOMPARE(nodeAddresses(*first), range(0, 10, 3));

        // The port belongs to the shared fake controller while the fixtures are local to this
        // test, so both are taken off before the layer goes out of scope.
        QVERIFY(ControllerModel::Instance()->removeFixture(first));
        QVERIFY(ControllerModel::Instance()->removeFixture(second));
        QVERIFY(first->portUid().isEmpty());
        QVERIFY(port->listFixtures().isEmpty());
        QCOMPARE(port->bufferSize(), 60u); // edits never shrink the buffer
    }

    // The model takes a fixture off the port it names among many, and never
    // off a port of another controller.
    void fixturesTakenOffTheirOwnPort()
    {
        TestFixtureLayer layer;
        ControllerModel* model = ControllerModel::Instance();
        // Adds outputs only until there are three, so the loop works with whatever number the fake
        // controller already has.
        while (model->fakeController()->portList().size() < 3)
            model->addPortToFakeController();
        QList<Fixture*> fixtures;
        for (int output = 0; output < 3; ++output) {
            fixtures.append(makeTestFixture(layer, 10, 0, &layer));
            QVERIFY(fakeControllerPort(output)->insertFixture(fixtures.last()));
            QCOMPARE(fixtures.last()->portUid(), fakeControllerPort(output)->uid());
        }
        QVERIFY(model->removeFixture(fixtures.at(1)));
        QVERIFY(fixtures.at(1)->portUid().isEmpty());
        QVERIFY(fakeControllerPort(1)->listFixtures().isEmpty());
        QCOMPARE(fakeControllerPort(0)->listFixtures(), QList<Fixture*>({fixtures.at(0)}));
        QCOMPARE(fakeControllerPort(2)->listFixtures(), QList<Fixture*>({fixtures.at(2)}));
        // A second removal reports false because the fixture is no longer on a port.
        QVERIFY(!model->removeFixture(fixtures.at(1)));

        Controller* player = model->createController(ControllerType::Os3);
        QVERIFY(player && !player->portList().isEmpty());
        PowerSupplyPort* playerPort = player->portList().first()->supplyList().first()->portList().first();
        Fixture* elsewhere = makeTestFixture(layer, 10, 0, &layer);
        // This fixture sits on a real controller's port. The model refuses to remove it and leaves
        // the port's list as it was; only the port itself can take it off below.
        QVERIFY(playerPort->insertFixture(elsewhere));
        QVERIFY(!model->removeFixture(elsewhere));
        QCOMPARE(playerPort->listFixtures(), QList<Fixture*>({elsewhere}));

        QVERIFY(playerPort->removeFixture(elsewhere));
        QVERIFY(model->removeFixture(fixtures.at(0)));
        QVERIFY(model->removeFixture(fixtures.at(2)));
        // Restores a fresh fake controller for the tests that follow. One of them,
        // nodeAddressChanges, uses output 1 without adding ports and expects its fixture to start
        // at address 0.
        model->clear(true);
        model->createFakeController();
    }

    void fixtureThatDoesNotFitFromTheSearchStartIsRefused()
    {
        TestFixtureLayer layer;
        PowerSupplyPort port(nullptr, nullptr, false);
        Fixture* single = makeTestFixture(layer, 1, 0, &layer);
        // The node covers 500 to 502, which leaves 503 to 511, nine bytes, above it. Addresses 0
        // to 499 are free as well, but the search runs upwards from the last placement and doesn't
        // come back to them.
        single->node(0)->setAddress(500);
        QVERIFY(port.insertAddressedNode(single->node(0)));
        QCOMPARE(port.searchStart(), 500);

        // 20 bytes: seven 8-bit RGB nodes need 21.
        Fixture* big = makeTestFixture(layer, 7, 0, &layer);
        // Seven nodes need 21 bytes in one run, more than the nine left, so the result is -1. The
        // insertion then fails without listing the fixture.
        QCOMPARE(port.baseAddressForNewFixture(*big), -1);
        QVERIFY(!port.insertFixture(big));
        QVERIFY(!port.listFixtures().contains(big));

        // Four nodes fit right behind the one at 500.
        Fixture* small = makeTestFixture(layer, 2, 0, &layer);
        // Two nodes need six bytes, 503 to 508, which end below 512.
        QCOMPARE(port.baseAddressForNewFixture(*small), 503);
    }

    void freedRunBelowTheLastPlacementIsFoundAgain()
    {
        TestFixtureLayer layer;
        PowerSupplyPort port(nullptr, nullptr, false);
        Fixture* a = makeTestFixture(layer, 10, 0, &layer);
        Fixture* b = makeTestFixture(layer, 10, 0, &layer);
        Fixture* c = makeTestFixture(layer, 10, 0, &layer);
        QVERIFY(port.insertFixture(a));
        QVERIFY(port.insertFixture(b));
        QVERIFY(port.insertFixture(c));
        QCOMPARE(nodeAddresses(*c), range(60, 10, 3));

        // The three fixtures hold 0 to 29, 30 to 59 and 60 to 89, and the search start is then up
        // at the last one. Removing the middle one must bring the search back down, or the new
        // fixture would be placed at 90 instead of 30.
        QVERIFY(port.removeFixture(b));
        QVERIFY(!port.removeFixture(b));
        Fixture* d = makeTestFixture(layer, 10, 0, &layer);
        QVERIFY(port.insertFixture(d));
        QCOMPARE(nodeAddresses(*d), range(30, 10, 3));
    }

    // A fixture with no nodes has no run to look for, so it gets -1 and is refused instead of
    // being listed at address 0. Null pointers are answered with false too.
    void fixtureWithoutBytesFindsNoRun()
    {
        TestFixtureLayer layer;
        PowerSupplyPort port(nullptr, nullptr, false);
        Fixture* empty = makeTestFixture(layer, 0, 0, &layer);
        QCOMPARE(port.baseAddressForNewFixture(*empty), -1);
        QVERIFY(!port.insertFixture(empty));
        QVERIFY(!port.insertFixture(nullptr));
        QVERIFY(!port.removeFixture(nullptr));
        QVERIFY(!port.insertAddressedNode(nullptr));
    }

    // A write is accepted when the address is not negative and address plus count is at most the
    // current size of 24, not the maximum of 512. So 21 plus 3 passes and 22 plus 3 does not.
    void setBufferValue_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("written");
        QTest::newRow("inside") << 20 << 3 << true;
        QTest::newRow("ends at the last byte") << 21 << 3 << true;
        QTest::newRow("one byte past the end") << 22 << 3 << false;
        QTest::newRow("negative address") << -1 << 3 << false;
        QTest::newRow("starts past the end") << 24 << 1 << false;
    }
    void setBufferValue()
    {
        QFETCH(int, address);
        QFETCH(int, count);
        QFETCH(bool, written);
        PowerSupplyPort port(nullptr, nullptr, false);
        const unsigned char bytes[3] = {0x11, 0x22, 0x33};
        QByteArray expected(24, '\0');
        // A refused write leaves the buffer wholly untouched. For address 22 with three bytes,
        // even 22 and 23, which exist, must stay zero.
        if (written)
            expected.replace(address, count, reinterpret_cast<const char*>(bytes), count);
        else
            QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("PowerSupplyPort::setBufferValue() index[ %1 ] plus "
                                                                "size [ %2 ] is out of range. Max is: 24")
                                                            .arg(address)
                                                            .arg(count)));
        port.setBufferValue(address, bytes, count);
        QCOMPARE(bufferBytes(port), expected);
    }

    void singleByteWriteAndClear()
    {
        PowerSupplyPort port(nullptr, nullptr, false);
        port.setBufferValue(23, 0x7f);
        QCOMPARE(port.buffer()[23], 0x7f);
        QTest::ignoreMessage(QtDebugMsg, "PowerSupplyPort::setBufferValue() index[ 24 ] is out of range. Max is: 24");
        port.setBufferValue(24, 0x7f);
        // Zeroes the contents but keeps the 24 bytes, whereas clear() further down drops the
        // buffer to size 0, after which even address 0 is out of range.
        port.clearBuffer();
        QCOMPARE(bufferBytes(port), QByteArray(24, '\0'));

        // A released buffer refuses every write.
        port.clear();
        QCOMPARE(port.bufferSize(), 0u);
        const unsigned char bytes[3] = {1, 2, 3};
        QTest::ignoreMessage(QtDebugMsg,
                             "PowerSupplyPort::setBufferValue() index[ 0 ] plus size [ 3 ] is out of range. Max is: 0");
        port.setBufferValue(0, bytes, 3);
    }

    // Addresses here are offsets from the first node, which covers 10 to 12. Offset 2 gives 12 to
    // 14 and shares byte 12; offset 3 starts at 13 and shares nothing. Offset -5 puts a six-byte
    // node on 5 to 10, which shares byte 10.
    void conflictingNodes_data()
    {
        QTest::addColumn<int>("secondAddress");
        QTest::addColumn<int>("secondType");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("overlap by one byte") << 2 << 0 << true;
        QTest::newRow("touching") << 3 << 0 << false;
        QTest::newRow("same address") << 0 << 0 << true;
        QTest::newRow("16-bit node reaching into the first") << -5 << 1 << true;
        QTest::newRow("single channel right after") << 3 << 5 << false;
    }
    void conflictingNodes()
    {
        QFETCH(int, secondAddress);
        QFETCH(int, secondType);
        QFETCH(bool, conflict);
        TestFixtureLayer layer;
        PowerSupplyPort port(nullptr, nullptr, false);
        Fixture* a = makeTestFixture(layer, 1, 0, &layer);
        Fixture* b = makeTestFixture(layer, 1, secondType, &layer);
        // Both sit past address 10, so negative offsets stay inside the port.
        a->node(0)->setAddress(10);
        b->node(0)->setAddress(10 + secondAddress);
        // Inserting at a given address does not refuse an overlap; both nodes are accepted and the
        // clash shows up only in conflictingNodes().
        QVERIFY(port.insertAddressedNode(a->node(0)));
        QVERIFY(port.insertAddressedNode(b->node(0)));
        // The list follows the order of insertion, not of address: in the row with offset -5 the
        // second node has the lower address but still comes second.
        const QList<Node*> expected = conflict ? QList<Node*>{a->node(0), b->node(0)} : QList<Node*>{};
        QCOMPARE(port.conflictingNodes(), expected);
    }

    // Many overlapping nodes of every width: the list holds each node that
    // overlaps another once, in the order a pass over every pair (first
    // before second in list order) meets it.
    void conflictsInTheOrderPairsMeetThem_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("spread");
        QTest::addColumn<int>("fixtures");
        // The rows vary how tightly nodes are packed. A spread of 30 forces many overlaps, 400
        // leaves few, and 1 puts every node on address 0. The largest, 480, keeps start addresses
        // at 479 or below, clear of the limit, because every insertion below must succeed.
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u})
            QTest::addRow("crowded %u", seed) << seed << 30 << 8;
        QTest::newRow("sparse") << 6u << 400 << 8;
        QTest::newRow("all on one address") << 7u << 1 << 8;
        QTest::newRow("many, crowded") << 8u << 60 << 90;
        QTest::newRow("many, spread") << 9u << 480 << 90;
    }
    void conflictsInTheOrderPairsMeetThem()
    {
        QFETCH(quint32, seed);
        QFETCH(int, spread);
        QFETCH(int, fixtures);
        TestFixtureLayer layer;
        PowerSupplyPort port(nullptr, nullptr, false);
        quint32 state = seed;
        // A small linear congruential generator, so a failing row can be repeated from its seed.
        // The unsigned state wraps at 32 bits by design, and the low eight bits are dropped
        // because they repeat after short periods. From seed 1 the state becomes 1015568748,
        // shifted 3967065, and with a bound of 6 the result is 3.
        auto next = [&state](int bound) {
            state = state * 1664525u + 1013904223u;
            return int((state >> 8) % quint32(bound));
        };
        const int types[] = {0, 1, 3, 5, 7};
        for (int f = 0; f < fixtures; ++f) {
            Fixture* fixture = makeTestFixture(layer, 1 + next(6), types[next(5)], &layer);
            for (int i = 0; i < fixture->nodeCount(); ++i) {
                fixture->node(i)->setAddress(next(spread));
                QVERIFY(port.insertAddressedNode(fixture->node(i)));
            }
        }
        // pairwiseConflicts() supplies the expected list from the same nodes in the same order, so
        // the comparison covers the order of the result as well as its members. A faster search in
        // the port must still reproduce that order.
        QCOMPARE(port.conflictingNodes(), pairwiseConflicts(port.listNodes()));
    }

    void addressedNodeMustEndInsideTheMaximum()
    {
        TestFixtureLayer layer;
        PowerSupplyPort port(nullptr, nullptr, false);
        Fixture* f = makeTestFixture(layer, 1, 0, &layer);
        // Three bytes from 510 would end at 513, one past the maximum, while 509 ends at exactly
        // 512. The refused node must not leave its fixture listed.
        f->node(0)->setAddress(510);
        QVERIFY(!port.insertAddressedNode(f->node(0)));
        QVERIFY(port.listFixtures().isEmpty());
        f->node(0)->setAddress(509);
        QVERIFY(port.insertAddressedNode(f->node(0)));
        QCOMPARE(port.bufferSize(), 512u);
        // Only the bytes the node really covers are marked, although the buffer has grown to its
        // full length.
        QCOMPARE(port.addressBitmap().count(true), 3);
        f->node(0)->setAddress(-1);
        QVERIFY(!port.insertAddressedNode(f->node(0)));
    }

    void bufferSizing()
    {
        TestFixtureLayer layer;
        PowerSupplyPort port(nullptr, nullptr, false);
        Fixture* f = makeTestFixture(layer, 1, 0, &layer);
        f->node(0)->setAddress(7);
        QVERIFY(port.insertAddressedNode(f->node(0))); // ends at 10
        port.setBufferValue(5, 0xff);
        // Passing true allows the buffer to shrink to what the nodes need, with a floor of 24
        // bytes. The node ends at 10, so the floor applies and nothing is reallocated.
        port.recalculateBufferSize(true);
        QCOMPARE(port.bufferSize(), 24u);
        QCOMPARE(port.buffer()[5], 0xff); // same size: contents stay

        f->node(0)->setAddress(297);
        // Moving a node directly doesn't resize anything; the port has to be told. It then grows
        // to 297 + 3 = 300, but keeps that size when the node moves back, until a recalculation
        // permits shrinking.
        port.handleNodesMoved(); // ends at 300
        QCOMPARE(port.bufferSize(), 300u);
        f->node(0)->setAddress(7);
        port.handleNodesMoved();
        QCOMPARE(port.bufferSize(), 300u); // editing never shrinks
        port.recalculateBufferSize(true);
        QCOMPARE(port.bufferSize(), 24u);

        // Requested sizes are clamped to between 24 and the maximum: 3 becomes 24, and 4000
        // becomes 512.
        port.setBufferSize(3, false);
        QCOMPARE(port.bufferSize(), 24u);
        port.setBufferValue(0, 1);
        port.setBufferSize(24, false);
        QCOMPARE(port.buffer()[0], 1);
        // With true the contents are zeroed even though the size is the same; with false they
        // survive, as just checked.
        port.setBufferSize(24, true);
        QCOMPARE(port.buffer()[0], 0);
        port.setBufferSize(4000, false);
        QCOMPARE(port.bufferSize(), 512u);

        port.setMaxBufferSize(100); // a longer buffer stays
        QCOMPARE(port.maxBufferSize(), 100u);
        QCOMPARE(port.bufferSize(), 512u);
        port.setBufferSize(10, false);
        QCOMPARE(port.bufferSize(), 24u);
        // The maximum itself cannot be set below 24. Raising it to 200 afterwards extends the
        // shorter buffer to 200 at once, so a new maximum lengthens the buffer but does not cut
        // it.
        port.setMaxBufferSize(10);
        QCOMPARE(port.maxBufferSize(), 24u);
        port.setMaxBufferSize(200);
        QCOMPARE(port.bufferSize(), 200u);
    }

    void nodeAddressChanges()
    {
        TestFixtureLayer layer;
        PowerSupplyPort* port = fakeControllerPort(1);
        Fixture* f = makeTestFixture(layer, 2, 0, &layer);
        QVERIFY(port->insertFixture(f));
        Node* node = f->node(1);
        // This only asks whether the address would fit: the node is still at 3 when the refused
        // change to 510 is checked below. 509 is the last start that leaves room for three bytes.
        QVERIFY(port->tryChangeNodeAddress(node, 509));
        QVERIFY(!port->tryChangeNodeAddress(node, 510));
        port->changeNodeAddress(node, 510);
        QCOMPARE(node->address(), 3);
        port->changeNodeAddress(node, 100);
        QCOMPARE(node->address(), 100);
        // A single moved node becomes the new search start, and the buffer grows to 100 + 3 = 103.
        QCOMPARE(port->searchStart(), 100);
        QCOMPARE(port->bufferSize(), 103u);
        QVERIFY(port->tryFittingFixture(*f));
        // tryFittingFixture() judges the nodes where they stand now; from 511 this one would end
        // at 514. The address is put back before the fixture is removed.
        node->setAddress(511);
        QVERIFY(!port->tryFittingFixture(*f));
        node->setAddress(100);
        QVERIFY(port->removeFixture(f));
    }

    // Loading accepts 0 to 512. A missing or unreadable number counts as 0, but one outside the
    // range is an error. The last row is 2 to the power of 32, which would turn into 0 if it were
    // cut to 32 bits. The maximum column is not read for rows that fail to load.
    void loadBufsize_data()
    {
        QTest::addColumn<QString>("bufsize");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<uint>("maximum");
        QTest::newRow("missing") << QString() << true << 0u;
        QTest::newRow("zero") << "0" << true << 0u;
        QTest::newRow("below the usual minimum") << "10" << true << 10u;
        QTest::newRow("one universe") << "512" << true << 512u;
        QTest::newRow("not a number") << "lots" << true << 0u;
        QTest::newRow("negative") << "-1" << false << 0u;
        QTest::newRow("past a universe") << "513" << false << 0u;
        QTest::newRow("huge") << "4294967296" << false << 0u;
    }
    void loadBufsize()
    {
        QFETCH(QString, bufsize);
        QFETCH(bool, loads);
        QFETCH(uint, maximum);
        QDomDocument doc;
        QList<QPair<QString, QString>> attributes{{"uid", "{port}"}, {"name", "Left"}, {"color", "#123456"}};
        // A null string leaves the attribute out, which is different from writing it with an empty
        // value.
        if (!bufsize.isNull())
            attributes.append({"bufsize", bufsize});
        QDomElement element = portElement(doc, attributes);

        PowerSupplyPort port(nullptr, nullptr, false);
        const QString uidBefore = port.uid();
        QString error;
        QCOMPARE(port.loadElement(element, error), loads);
        if (!loads) {
            QCOMPARE(error, QString("PowerSupplyPort -- bufsize %1 is outside 0 to 512").arg(bufsize));
            // Refused before anything changed.
            QCOMPARE(port.uid(), uidBefore);
            QCOMPARE(port.maxBufferSize(), 512u);
            return;
        }
        QCOMPARE(port.maxBufferSize(), maximum);
        // Loading permits a maximum below 24, unlike setMaxBufferSize(). The buffer then follows
        // it, so a maximum of 10 gives 10 bytes, while 512 still starts with 24.
        QCOMPARE(port.bufferSize(), qMin(maximum, 24u));
        QCOMPARE(port.addressBitmap().size(), int(maximum));
        QCOMPARE(port.uid(), QString("{port}"));
        QCOMPARE(port.color(), QString("#123456"));

        // With no room every placement is refused.
        if (maximum == 0) {
            TestFixtureLayer layer;
            QVERIFY(!port.insertFixture(makeTestFixture(layer, 1, 0, &layer)));
        }
    }

    // The stored name wins whatever the supply is called, even when it ends in the output's own
    // number. A missing attribute and an empty one differ: the first yields the text "empty
    // attribute", the second keeps the constructor's default.
    void loadKeepsTheStoredName_data()
    {
        QTest::addColumn<QString>("supplyName");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("output 2") << "Supply on Output 2" << "Stage left" << "Stage left";
        QTest::newRow("output 1") << "Supply on Output 1" << "Supply Port 1" << "Supply Port 1";
        QTest::newRow("output 12") << "Supply on Output 12" << "Supply Port 12" << "Supply Port 12";
        QTest::newRow("output 21") << "Supply on Output 21" << "Supply Port 21" << "Supply Port 21";
        QTest::newRow("missing name") << "Supply on Output 2" << QString() << "empty attribute";
        QTest::newRow("empty name keeps the default") << "Supply on Output 2" << "" << "Power Supply Port";
    }
    void loadKeepsTheStoredName()
    {
        QFETCH(QString, supplyName);
        QFETCH(QString, storedName);
        QFETCH(QString, expected);
        PowerSupply supply(nullptr, nullptr);
        supply.setSupplyName(supplyName);
        QDomDocument doc;
        QList<QPair<QString, QString>> attributes{{"uid", "{p}"}, {"bufsize", "512"}};
        if (!storedName.isNull())
            attributes.append({"name", storedName});
        QDomElement element = portElement(doc, attributes);
        PowerSupplyPort* port = nullptr;
        QString error;
        QVERIFY(PowerSupplyPort::objFromElement(element, &supply, error, port));
        // objFromElement() moves the element on to its next sibling so that callers can loop over
        // ports. This document holds a single element, so it ends up null.
        QVERIFY(element.isNull());
        QCOMPARE(port->portName(), expected);
    }

    void loadWithoutColourTakesTheNextIndexedColour()
    {
        QDomDocument doc;
        QDomElement element = portElement(doc, {{"uid", "{p}"}, {"bufsize", "512"}});
        PowerSupplyPort port(nullptr, nullptr, false);
        QString error;
        QVERIFY(port.loadElement(element, error));
        // Earlier tests have moved the colour cycle by an amount not tracked here, so the check
        // accepts any of the five colours.
        const int index = QStringList({"#000080", "#008080", "#008000", "#800080", "#808000"}).indexOf(port.color());
        QVERIFY2(index >= 0, qPrintable(port.color()));
        QColor fill, stroke;
        // The artwork must be registered under the uid read from the element, not the one the port
        // was constructed with.
        QVERIFY(SvgLibrary::Instance()->getModeColors(fill, stroke, "{p}unselected"));
        QCOMPARE(fill.name(), port.color());
        QVERIFY(SvgLibrary::Instance()->hasMode("{p}selected"));

        QDomElement wrong = doc.createElement("ControllerPort");
        QVERIFY(!port.loadElement(wrong, error));
    }
};

LP_TEST_MAIN(TestPowerSupplyPort)
#include "tst_powersupplyport.moc"
