/*
 * Exercises fixtures and their nodes inside a test bed that supplies a map, a layer and ports.
 * Fixtures are built by hand, by the factory or from XML elements, then checked for addressing,
 * port membership, geometry, signals and painting. Stored node addresses count from 0 and a port
 * takes 512 of them, while the address command is given numbers that count from 1. A node added
 * with a base follows that base's address and does not count as editable. Loading fails with an
 * error text for a bad size or artwork, but only warns about an unknown numbered choice.
 */
#include "support/messagecatcher.h"
#include "support/fixturetestbed.h"
#include "support/testmain.h"

#include "controllers/powersupplyport.h"
#include "project/fixture.h"
#include "project/fixturecontextmenu.h"
#include "project/nodeprofilefactory.h"
#include "project/fixturefactory.h"
#include "project/node.h"
#include "project/nodeprofile.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "zqcolor/colorutils.h"

#include <QAction>
#include <QDomDocument>
#include <QPainter>
#include <QSignalSpy>

#include <memory>

class TestFixture : public QObject
{
    Q_OBJECT
private slots:
    void nodeTypeChangeMustFitTheUniverse_data();
    void nodeTypeChangeMustFitTheUniverse();
    void emptyElementLoadsTheDefaults();
    void pasteGetsFreshIdentityAndNoPort();
    void elementRoundTripChangesNothing();
    void badSizesAndArtworkAreRefused_data();
    void badSizesAndArtworkAreRefused();
    void nodeAddressesFromFilesAreChecked_data();
    void nodeAddressesFromFilesAreChecked();
    void disallowedIOModeFallsBackToTheProfileDefault();
    void unknownChoicesTakeTheirDefaults_data();
    void unknownChoicesTakeTheirDefaults();
    void dependentsFollowTheirBase();
    void nodeAddressCommandTestsThePort_data();
    void nodeAddressCommandTestsThePort();
    void dependentsMustFitThePort_data();
    void dependentsMustFitThePort();
    void portNumberAndName();
    void setPortUidAgainRejoinsThePort();
    void polygonsAndHitTests();
    void rotatePointTurnsByDegrees();
    void positionIsClampedAndFollowsTheDrag();
    void settersSignalAsDocumented();
    void resizingKeepsNodesInProportion();
    void portModesChooseTheArtwork();
    void addressHelpers();
    void paintingFollowsLayerAndSelection();
    void contextMenuAddsToTheMap();
};

void TestFixture::nodeTypeChangeMustFitTheUniverse_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("fits");
    // Ten nodes of three bytes take 30 addresses: from 482 they end at 511, the last of the
    // universe; from 483 they would end at 512.
    QTest::newRow("482 fits") << 482 << true;
    QTest::newRow("483 is refused") << 483 << false;
}

void TestFixture::nodeTypeChangeMustFitTheUniverse()
{
    QFETCH(int, start);
    QFETCH(bool, fits);
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(10, 5, start); // single channel, one byte each
    QSignalSpy about(f, &Fixture::nodeTypeAboutToChange);
    QSignalSpy changed(f, &Fixture::nodeTypeChanged);
    QSignalSpy repaint(f, &Fixture::needsRepaint);

    // The fit is tested before anything is touched: a refused change emits none of the three
    // signals and leaves type, addresses and profiles alone.
    QCOMPARE(f->setNodeType(0), fits); // three bytes each
    if (fits) {
        QCOMPARE(f->nodeType(), 0);
        QCOMPARE(about.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f->nodeAddress(9), start + 27);
        QCOMPARE(f->totalNodeBytes(), 30);
    } else {
        QCOMPARE(f->nodeType(), 5);
        QCOMPARE(about.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(repaint.count(), 0);
        QCOMPARE(f->nodeAddress(9), start + 9);
        QCOMPARE(f->node(0)->profile()->nodeBytes(), 1);
    }
    // The current type answers whether it fits and changes nothing.
    about.clear();
    QCOMPARE(f->setNodeType(f->nodeType()), true);
    QCOMPARE(about.count(), 0);
}

void TestFixture::emptyElementLoadsTheDefaults()
{
    FixtureTestBed bed;
    QDomDocument doc;
    XmlElement e = doc.createElement("Fixture");
    Fixture* f = nullptr;
    QString error;
    // Failure is reported by the return value and the error text; on success f points at the new
    // fixture. The element passed in is advanced past the one just read, so cases that build a
    // QDomElement hand over a separate XmlElement.
    QVERIFY(Fixture::fixtureFromElement(e, &bed.layer, bed.layer, error, f));
    QVERIFY(f);
    QCOMPARE(f->vectorUid(), QString("RectangularFixture"));
    QCOMPARE(f->width(), 10.0);
    QCOMPARE(f->height(), 10.0);
    QCOMPARE(f->type(), 0);
    QCOMPARE(f->name(), QString("empty attribute"));
    QCOMPARE(f->x(), 0.0);
    QCOMPARE(f->y(), 0.0);
    QCOMPARE(f->curveType(), 0);
    QVERIFY(!f->color().isValid());
    QCOMPARE(f->onBoardCurveType(), 1);
    QCOMPARE(f->rotation(), 0.0);
    QCOMPARE(f->nodeCount(), 0);
    QCOMPARE(f->nodeType(), 0);
    // These defaults build on each other: the profile decides the IO mode, and profile and mode
    // together decide the hue lock.
    QCOMPARE(int(f->huelockProfileID()), int(FixtureFactory::defaultHuelockProfileID(0, 0)));
    QCOMPARE(f->ioMode(), int(ColorUtils::defaultIOModeIDForHuelockProfileID(f->huelockProfileID())));
    QCOMPARE(f->huelockEnabled(), ColorUtils::defaultHueLockEnabled(f->huelockProfileID(), f->ioMode()) ? 1 : 0);
    // Plain loading makes up no uid, unlike pasting in the next case.
    QCOMPARE(f->uid(), QString());
    QCOMPARE(f->portUid(), QString());
    QVERIFY(!f->active());
    QVERIFY(e.isNull()); // advanced past the only element
}

void TestFixture::pasteGetsFreshIdentityAndNoPort()
{
    FixtureTestBed bed;
    PowerSupplyPort* port = bed.ports().at(0);
    QDomDocument doc;
    QDomElement e = doc.createElement("Fixture");
    e.setAttribute("uid", "{copied}");
    // Fixture and node both name the port, so pasting has to drop it from each of them.
    e.setAttribute("portUid", port->uid());
    e.setAttribute("active", "1");
    QDomElement n = doc.createElement("Node");
    n.setAttribute("uid", "{copied node}");
    n.setAttribute("portUid", port->uid());
    n.setAttribute("address", "12");
    e.appendChild(n);

    Fixture* f = nullptr;
    QString error;
    XmlElement eXml = e;
    QVERIFY(Fixture::uniqueFixtureFromElement(eXml, &bed.layer, bed.layer, error, f));
    QVERIFY(!f->uid().isEmpty());
    QVERIFY(f->uid() != "{copied}");
    QCOMPARE(f->portUid(), QString());
    QVERIFY(!f->active());
    QCOMPARE(f->nodeCount(), 1);
    QVERIFY(f->node(0)->uid() != "{copied node}");
    QCOMPARE(f->node(0)->portUid(), QString());
    QCOMPARE(f->node(0)->address(), 12);
    QVERIFY(port->listFixtures().isEmpty());
}

void TestFixture::elementRoundTripChangesNothing()
{
    FixtureTestBed bed;
    Fixture* tile = FixtureFactory::CreateFixture(&bed.layer, bed.layer, 2, -1);
    // A port, a start address and fractional geometry give the element something to lose. 12.5,
    // 33.25 and 71.5 are exact in binary, so rounding cannot blur the text comparison.
    tile->setPortUid(bed.ports().at(1)->uid());
    tile->setAllNodeAddresses(0);
    tile->setRotation(12.5);
    tile->setLocation(33.25, 71.5);
    QDomDocument doc;
    bool ok = false;
    QDomElement first = tile->createElement(doc, ok);
    QVERIFY(ok);
    doc.appendChild(first);
    const QString before = doc.toString();
    // The original goes first, so that two fixtures with one uid never share the port's addresses.
    delete tile;

    XmlElement e = first;
    Fixture* loaded = nullptr;
    QString error;
    QVERIFY2(Fixture::fixtureFromElement(e, &bed.layer, bed.layer, error, loaded), qPrintable(error));
    // Each of the two bases carries 71 dependents, 2 * 72 = 144, and loading has to tie them to
    // the right base again.
    QCOMPARE(loaded->nodeCount(), 144);
    QCOMPARE(loaded->editableNodeCount(), 2);
    QCOMPARE(loaded->dependentNodes(*loaded->editableNode(1)).size(), 71);
    QDomDocument again;
    again.appendChild(loaded->createElement(again, ok));
    QVERIFY(ok);
    QCOMPARE(again.toString(), before);
}

void TestFixture::badSizesAndArtworkAreRefused_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::newRow("zero width") << "width" << "0";
    QTest::newRow("negative height") << "height" << "-3";
    QTest::newRow("unparsable width") << "width" << "wide";
    // The texts nan and inf can convert to floating-point values, and infinity is even greater
    // than 0, so neither a failed conversion nor a test for sizes up to 0 covers these two rows.
    QTest::newRow("not a number") << "height" << "nan";
    QTest::newRow("infinite") << "width" << "inf";
    QTest::newRow("unknown artwork") << "vectorUid" << "NoSuchArtwork";
}

void TestFixture::badSizesAndArtworkAreRefused()
{
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    FixtureTestBed bed;
    QDomDocument doc;
    QDomElement e = doc.createElement("Fixture");
    e.setAttribute(attribute, value);
    Fixture* f = nullptr;
    QString error;
    XmlElement eXml = e;
    QVERIFY(!Fixture::fixtureFromElement(eXml, &bed.layer, bed.layer, error, f));
    QVERIFY(!error.isEmpty());
    QVERIFY(error.contains(value));
}

void TestFixture::nodeAddressesFromFilesAreChecked_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("withPort");
    QTest::addColumn<bool>("onPort");
    QTest::newRow("first address") << "0" << true << true;
    // A default node takes three bytes: 509 to 511 fits, 510 would end at 512.
    QTest::newRow("last that fits") << "509" << true << true;
    QTest::newRow("port refuses the end") << "510" << true << false;
    QTest::newRow("port refuses a negative") << "-1" << true << false;
    QTest::newRow("negative, no port") << "-1" << false << false;
    QTest::newRow("past the universe, no port") << "512" << false << false;
    // Without a port the stored address is not tested, even though three bytes from 511 run past
    // the universe.
    QTest::newRow("last address, no port") << "511" << false << false;
}

// Every node loads with the address it was stored with; one its port cannot
// take stays off the port, with one warning, and its fixture loads whole.
void TestFixture::nodeAddressesFromFilesAreChecked()
{
    QFETCH(QString, address);
    QFETCH(bool, withPort);
    QFETCH(bool, onPort);
    FixtureTestBed bed;
    PowerSupplyPort* port = bed.ports().at(0);
    QDomDocument doc;
    QDomElement e = doc.createElement("Fixture");
    QDomElement n = doc.createElement("Node");
    n.setAttribute("address", address);
    n.setAttribute("portUid", withPort ? port->uid() : QString());
    e.appendChild(n);
    if (withPort)
        e.setAttribute("portUid", port->uid());
    Fixture* f = nullptr;
    QString error;
    MessageCatcher catcher;
    XmlElement eXml = e;
    QVERIFY2(Fixture::fixtureFromElement(eXml, &bed.layer, bed.layer, error, f), qPrintable(error));
    // The stored value is kept even where the port refuses it, such as -1 or 510.
    QCOMPARE(f->nodeAddress(0), address.toInt());
    QCOMPARE(f->node(0)->port(), onPort ? port : nullptr);
    QCOMPARE(catcher.warnings().size(), withPort && !onPort ? 1 : 0);
    // The port lists the fixture only through a node that joined; naming the port in the fixture's
    // own attribute is not enough.
    QCOMPARE(port->listFixtures(), onPort ? QList<Fixture*>({f}) : QList<Fixture*>());
}

void TestFixture::disallowedIOModeFallsBackToTheProfileDefault()
{
    FixtureTestBed bed;
    // The single-channel profile allows its own mode only.
    const auto profile = ColorUtils::SINGLE_CHANNEL;
    const auto modes = ColorUtils::ioModesForHuelockProfileID(profile);
    // The premise of the case: if the profile allowed this mode, the fallback would not be
    // exercised.
    QVERIFY(!modes.contains(ColorUtils::IO_RGB));
    QDomDocument doc;
    QDomElement e = doc.createElement("Fixture");
    e.setAttribute("huelockProfileID", int(profile));
    e.setAttribute("ioMode", "0");
    e.setAttribute("nodeType", "0");
    Fixture* f = nullptr;
    QString error;
    XmlElement eXml = e;
    QVERIFY(Fixture::fixtureFromElement(eXml, &bed.layer, bed.layer, error, f));
    const auto expected = ColorUtils::defaultIOModeIDForHuelockProfileID(profile);
    QCOMPARE(f->ioMode(), int(expected));
    QCOMPARE(f->nodeType(), 5); // single channel follows the mode
}

void TestFixture::unknownChoicesTakeTheirDefaults_data()
{
    QTest::addColumn<QString>("element"); // "Fixture" or "Node"
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("warned");
    // Many rows sit on either side of a range's end: the last known number loads silently, the
    // next takes the default with a warning. For the model, -1 is both an accepted choice and the
    // default, so only the warning tells -2 from it.
    QTest::newRow("model 46") << "Fixture" << "type" << "46" << 46 << false;
    QTest::newRow("no model") << "Fixture" << "type" << "-1" << -1 << false;
    QTest::newRow("model 47") << "Fixture" << "type" << "47" << -1 << true;
    QTest::newRow("model -2") << "Fixture" << "type" << "-2" << -1 << true;
    QTest::newRow("node type 11") << "Fixture" << "nodeType" << "11" << 11 << false;
    QTest::newRow("node type 12") << "Fixture" << "nodeType" << "12" << 0 << true;
    QTest::newRow("curve 2") << "Fixture" << "curveType" << "2" << 2 << false;
    QTest::newRow("curve -1") << "Fixture" << "curveType" << "-1" << 0 << true;
    QTest::newRow("curve 3") << "Fixture" << "curveType" << "3" << 0 << true;
    QTest::newRow("on-board curve 0") << "Fixture" << "onBoardCurveType" << "0" << 0 << false;
    QTest::newRow("on-board curve 7") << "Fixture" << "onBoardCurveType" << "7" << 1 << true;
    QTest::newRow("profile 99") << "Fixture" << "huelockProfileID" << "99"
                                << int(FixtureFactory::defaultHuelockProfileID(0, 0)) << true;
    // The element names no profile, so the expected mode is the default of the default profile.
    QTest::newRow("IO mode 16") << "Fixture" << "ioMode" << "16"
                                << int(ColorUtils::defaultIOModeIDForHuelockProfileID(
                                       ColorUtils::HuelockProfileID(FixtureFactory::defaultHuelockProfileID(0, 0))))
                                << true;
    QTest::newRow("ellipse") << "Node" << "shape" << "1" << int(Node::Ellipse) << false;
    QTest::newRow("shape 2") << "Node" << "shape" << "2" << int(Node::Rectangle) << true;
    // Text that is no number is handled like an unknown number, and the warning quotes it as
    // written.
    QTest::newRow("shape text") << "Node" << "shape" << "round" << int(Node::Rectangle) << true;
    QTest::newRow("node profile 9") << "Node" << "nodeType" << "9" << 9 << false;
    QTest::newRow("node profile 40") << "Node" << "nodeType" << "40" << 0 << true; // the fixture's
}

// Numbered choices from a file: an unknown one takes its default with one
// warning naming the fixture, and the rest of the fixture loads.
void TestFixture::unknownChoicesTakeTheirDefaults()
{
    QFETCH(QString, element);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(int, expected);
    QFETCH(bool, warned);
    FixtureTestBed bed;
    QDomDocument doc;
    QDomElement e = doc.createElement("Fixture");
    e.setAttribute("name", "Stage left");
    e.setAttribute("x", "40");
    for (int i = 0; i < 2; ++i) {
        QDomElement n = doc.createElement("Node");
        n.setAttribute("address", QString::number(3 * i));
        n.setAttribute("portUid", QString());
        if (element == QLatin1String("Node") && i == 1)
            n.setAttribute(attribute, value);
        e.appendChild(n);
    }
    if (element == QLatin1String("Fixture"))
        e.setAttribute(attribute, value);
    Fixture* f = nullptr;
    QString error;
    MessageCatcher catcher;
    XmlElement eXml = e;
    QVERIFY2(Fixture::fixtureFromElement(eXml, &bed.layer, bed.layer, error, f), qPrintable(error));
    int read = 0;
    // nodeType exists on a fixture and on a node, so the element name has to be tested as well; a
    // node's value falls through to the final branch, which reads the type of its profile.
    if (attribute == QLatin1String("type") && element == QLatin1String("Fixture"))
        read = f->type();
    else if (attribute == QLatin1String("nodeType") && element == QLatin1String("Fixture"))
        read = f->nodeType();
    else if (attribute == QLatin1String("curveType"))
        read = f->curveType();
    else if (attribute == QLatin1String("onBoardCurveType"))
        read = f->onBoardCurveType();
    else if (attribute == QLatin1String("huelockProfileID"))
        read = int(f->huelockProfileID());
    else if (attribute == QLatin1String("ioMode"))
        read = f->ioMode();
    else if (attribute == QLatin1String("shape"))
        read = int(f->node(1)->shape());
    else
        read = f->node(1)->profile()->type();
    QCOMPARE(read, expected);
    QCOMPARE(f->name(), QStringLiteral("Stage left"));
    QCOMPARE(f->x(), 40.0);
    QCOMPARE(f->nodeCount(), 2);
    QCOMPARE(catcher.warnings().size(), warned ? 1 : 0);
    if (warned) {
        QVERIFY2(catcher.warnings().first().contains(QStringLiteral("\"Stage left\" \"%1\": unknown value \"%2\"")
                                                         .arg(attribute, value)),
                 qPrintable(catcher.warnings().first()));
    }
}

void TestFixture::dependentsFollowTheirBase()
{
    FixtureTestBed bed;
    auto* f = new Fixture(&bed.layer, bed.layer, 0, "RectangularFixture", 4); // four bytes a node
    auto* base = new Node(bed.map, f, 0, 0, 0, 5, 5, Node::Rectangle);
    auto* first = new Node(bed.map, f, 4, 5, 0, 5, 5, Node::Rectangle);
    auto* second = new Node(bed.map, f, 8, 10, 0, 5, 5, Node::Rectangle);
    f->addNode(*base);
    // The last argument places a dependent in steps of the node size behind its base: with four
    // bytes a node, 1 and 2 land on 104 and 108 when the base moves to 100.
    f->addNode(*first, *base, 1);
    f->addNode(*second, *base, 2);
    QCOMPARE(f->editableNodeCount(), 1);

    QSignalSpy moved(f, &Fixture::addressChanged);
    base->setAddress(100);
    QCOMPARE(first->address(), 104);
    QCOMPARE(second->address(), 108);
    // One signal for the whole group, carrying the base's old and new address; the dependents move
    // without a signal of their own.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(1).toInt(), 0);
    QCOMPARE(moved.at(0).at(2).toInt(), 100);

    // Readdressing a dependent moves nothing else and tells nobody.
    first->setAddress(50);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(second->address(), 108);

    // Read back from its element, the fixture's dependents behave the same.
    QDomDocument doc;
    bool ok = false;
    doc.appendChild(f->createElement(doc, ok));
    QVERIFY(ok);
    XmlElement e = doc.documentElement();
    QString error;
    Fixture* loaded = nullptr;
    QVERIFY2(Fixture::fixtureFromElement(e, &bed.layer, bed.layer, error, loaded), qPrintable(error));
    QCOMPARE(loaded->editableNodeCount(), 1);
    QSignalSpy loadedMoved(loaded, &Fixture::addressChanged);
    QSignalSpy repaints(loaded, &Fixture::needsRepaint);
    // Loading has to restore the behaviour as well as the numbers: the base at 200 pulls its first
    // dependent to 204 and reports once.
    loaded->editableNode(0)->setAddress(200);
    QCOMPARE(loaded->nodes().at(1)->address(), 204);
    QCOMPARE(loadedMoved.count(), 1);
    QCOMPARE(repaints.count(), 3); // the base and its two dependents
    loaded->nodes().at(1)->setAddress(60);
    QCOMPARE(loadedMoved.count(), 1);
    // A readdressed dependent repaints, the fourth time, but still emits no addressChanged.
    QCOMPARE(repaints.count(), 4);
}

void TestFixture::nodeAddressCommandTestsThePort_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<bool>("made");
    QTest::newRow("address 1") << 1 << true;
    // Typed addresses count from 1: 510 is stored as 509, and three bytes from there end at 511,
    // shown as 512.
    QTest::newRow("address 510 ends at 512") << 510 << true;
    QTest::newRow("address 511 overruns") << 511 << false;
    QTest::newRow("address 0 is no address") << 0 << false;
    QTest::newRow("negative") << -4 << false;
    QTest::newRow("past the universe") << 600 << false;
}

void TestFixture::nodeAddressCommandTestsThePort()
{
    QFETCH(int, typed);
    QFETCH(bool, made);
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(1, 0, 20);
    f->setPortUid(bed.ports().at(0)->uid());
    // A refused address yields a null pointer instead of a command. The unique_ptr frees a command
    // that was made but never executed.
    std::unique_ptr<Command> command(f->createSetNodeAddressCommand(nullptr, 0, typed));
    QCOMPARE(bool(command), made);
    QVERIFY(!f->createSetNodeAddressCommand(nullptr, 1, 5)); // no such editable node

    // Without a port only the universe bounds apply.
    Fixture* loose = bed.makeFixture(1, 0, 20);
    std::unique_ptr<Command> unpatched(loose->createSetNodeAddressCommand(nullptr, 0, typed));
    // With no port to ask, 511 is accepted here although the same row is refused above: only the
    // start address is compared with 1 to 512.
    QCOMPARE(bool(unpatched), typed >= 1 && typed <= 512);
}

void TestFixture::dependentsMustFitThePort_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<bool>("made");
    // The base alone would fit at 505 (505 to 507), but its second dependent would reach 513. From
    // 503 the last byte is 511.
    QTest::newRow("505 + 9 > 512") << 505 << false;
    QTest::newRow("503 fits") << 503 << true;
}

void TestFixture::dependentsMustFitThePort()
{
    QFETCH(int, a);
    QFETCH(bool, made);
    FixtureTestBed bed;
    auto* f = new Fixture(&bed.layer, bed.layer, 0, "RectangularFixture", 0);
    auto* base = new Node(bed.map, f, 0, 0, 0, 5, 5, Node::Rectangle);
    f->addNode(*base);
    f->addNode(*new Node(bed.map, f, 3, 5, 0, 5, 5, Node::Rectangle), *base, 1);
    f->addNode(*new Node(bed.map, f, 6, 10, 0, 5, 5, Node::Rectangle), *base, 2);
    f->setPortUid(bed.ports().at(0)->uid());
    // The rows hold stored addresses and the command expects typed ones, hence the added 1.
    std::unique_ptr<Command> command(f->createSetNodeAddressCommand(nullptr, 0, a + 1));
    QCOMPARE(bool(command), made);
    if (made) {
        QVERIFY(command->execute());
        QCOMPARE(f->nodeAddress(2), a + 6);
        command.release(); // the undo manager owns it now
    }
}

void TestFixture::portNumberAndName()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(1, 0, 0);
    QCOMPARE(f->portNameIndex(), 0);
    QCOMPARE(f->portName(), QString("Not Associated"));
    PowerSupplyPort* second = bed.ports().at(1);
    f->setPortUid(second->uid());
    // 0 means no port, so the index is the position in the port list plus one: the port at 1 gives
    // 2.
    QCOMPARE(f->portNameIndex(), 2);
    QCOMPARE(f->portName(), second->portName());
    QCOMPARE(f->node(0)->portUid(), second->uid());
    QCOMPARE(second->listFixtures(), QList<Fixture*>({f}));
}

void TestFixture::setPortUidAgainRejoinsThePort()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(1, 0, 0);
    const QString uid = bed.ports().at(0)->uid();
    f->setPortUid(uid);
    QSignalSpy changed(f, &Fixture::portChanged);
    f->setPortUid(uid);
    // Setting the same uid is not skipped: the fixture leaves the port and joins it again, with
    // one signal for each step, first without a uid and then with it.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(1).toString(), QString());
    QCOMPARE(changed.at(1).at(1).toString(), uid);
    QCOMPARE(f->portUid(), uid);
}

void TestFixture::polygonsAndHitTests()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(0, 0, 0);
    f->setLocation(0, 0);
    f->setWidth(40);
    f->setHeight(20);
    f->setRotation(90);
    const QPolygonF p = f->actualPolygon();
    // The 40 by 20 box turns about its centre (20, 10), which makes it 20 wide and 40 high: x from
    // 10 to 30, y from -10 to 30. The order of the corners is checked as well.
    const QList<QPointF> expected = {{10, 30}, {10, -10}, {30, -10}, {30, 30}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(qAbs(p.at(i).x() - expected.at(i).x()) < 1e-5, qPrintable(QString::number(p.at(i).x())));
        QVERIFY2(qAbs(p.at(i).y() - expected.at(i).y()) < 1e-5, qPrintable(QString::number(p.at(i).y())));
    }

    // Unrotated: the truncated screen rectangle, both ends included.
    f->setRotation(0);
    // The position truncates to (10, 20) and the size to 30 by 10, so the box covers x 10 to 39
    // and y 20 to 29.
    f->setLocation(10.6, 20.2);
    f->setWidth(30.9);
    f->setHeight(10.5);
    QVERIFY(f->isAtPoint(QPoint(10, 20)));
    QVERIFY(f->isAtPoint(QPoint(39, 29)));
    QVERIFY(!f->isAtPoint(QPoint(40, 25)));
    QVERIFY(!f->isAtPoint(QPoint(25, 30)));
    QVERIFY(!f->isAtPoint(QPoint(9, 25)));
    // A full turn still uses the polygon, which reaches past the truncated box.
    f->setRotation(360);
    // The polygon keeps the fractions and runs from 10.6 to 41.5 across, so the point refused
    // above is now inside.
    QVERIFY(f->isAtPoint(QPoint(40, 25)));

    // At twice the zoom the screen box doubles.
    bed.map.setScale(2.0);
    f->setRotation(0);
    // Scaling comes before truncation: 21.2 and 61.8 become 21 and 61, covering 21 to 81.
    // Truncating first would end the box at 79 and miss this point.
    QVERIFY(f->isAtPoint(QPoint(80, 50)));
    QCOMPARE(f->widthT(), 61.8);
}

void TestFixture::rotatePointTurnsByDegrees()
{
    const QPointF a = rotatePoint(QPointF(1, 0), QPointF(0, 0), 90);
    QVERIFY(qAbs(a.x()) < 1e-6 && qAbs(a.y() - 1) < 1e-6);
    const QPointF b = rotatePoint(QPointF(1, 0), QPointF(0, 0), -90);
    QVERIFY(qAbs(b.x()) < 1e-6 && qAbs(b.y() + 1) < 1e-6);
    // A point left of the centre and at distance 2 shows that the quadrant and the radius are
    // kept; an arctangent of y over x alone would mistake it for one on the right.
    const QPointF c = rotatePoint(QPointF(-2, 0), QPointF(0, 0), 90);
    QVERIFY(qAbs(c.x()) < 1e-6 && qAbs(c.y() + 2) < 1e-6);
}

void TestFixture::positionIsClampedAndFollowsTheDrag()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(0, 0, 0);
    // Off, so that the grid does not move the places expected below.
    Preferences::Instance()->setSnapToGrid(false);
    f->setLocation(20, 30);
    f->setDragging(true);
    bed.layer.dragTracker()->start(100, 100);
    // The drag offset is (-30, 10). Added to (20, 30) it gives x -10, which is clamped to 0, and y
    // 40; dragPos() returns the offset itself, unclamped.
    bed.layer.dragTracker()->setPos(70, 110);
    QCOMPARE(f->x(), 0.0); // dragged left past 0
    QCOMPARE(f->y(), 40.0);
    QCOMPARE(f->dragPos(), QPointF(-30, 10));
    // Saved while dragging: written at the dragged place.
    QDomDocument doc;
    bool ok = false;
    const QDomElement e = f->createElement(doc, ok);
    QCOMPARE(e.attribute("y"), QString("40"));
    // Ending the drag does not store the new place; x falls back to the 20 set before.
    f->setDragging(false);
    QCOMPARE(f->x(), 20.0);
    QCOMPARE(f->dragPos(), QPointF());

    const int mapWidth = Preferences::Instance()->mapWidth();
    f->setX(mapWidth + 100);
    // On the right, a position may go up to 5 short of the map width.
    QCOMPARE(f->x(), double(mapWidth - 5));
}

void TestFixture::settersSignalAsDocumented()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(2, 0, 0);
    QSignalSpy curve(f, &Fixture::curveTypeChanged);
    // 3 is out of range and 0 is already set, so neither call may signal.
    f->setCurveType(3);
    f->setCurveType(0);
    QCOMPARE(curve.count(), 0);
    f->setCurveType(2);
    QCOMPARE(curve.count(), 1);
    QCOMPARE(f->node(1)->profile()->curveType(), 2);

    QSignalSpy onBoard(f, &Fixture::onBoardCurveTypeChanged);
    f->setOnBoardCurveType(0);
    QCOMPARE(onBoard.count(), 1);
    QCOMPARE(f->node(0)->profile()->onBoardCurveType(), 0);

    QSignalSpy rotated(f, &Fixture::rotationChanged);
    f->setRotation(0);
    QCOMPARE(rotated.count(), 0);
    // NaN never equals itself, so a comparison with the current rotation does not stop the second
    // call: both signal, unlike setting 0 on a fixture at 0.
    f->setRotation(qQNaN());
    f->setRotation(qQNaN());
    QCOMPARE(rotated.count(), 2);

    QSignalSpy activated(f, &Fixture::activated);
    // activated is emitted on each call, changed or not, where the curve, rotation and profile
    // setters stay quiet for an unchanged value.
    f->setActive(false);
    f->setActive(false);
    QCOMPARE(activated.count(), 2);

    QSignalSpy profile(f, &Fixture::huelockProfileIDChanged);
    f->setHuelockProfileID(f->huelockProfileID());
    QCOMPARE(profile.count(), 0);
}

void TestFixture::resizingKeepsNodesInProportion()
{
    FixtureTestBed bed;
    Fixture* f = FixtureFactory::CreateFixture(&bed.layer, bed.layer, 6, -1); // Kestova 72, 360 x 30
    QCOMPARE(f->width(), 360.0);
    f->setLocation(10, 10);
    f->setWidth(180);
    // Node positions are relative to the fixture, so the location does not enter. Halving the
    // width from 360 to 180 halves this node's offset from 330 to 165 and its width from 30 to 15.
    QCOMPARE(f->node(11)->nodeX(), 165.0);
    QCOMPARE(f->node(11)->width(), 15.0);
    f->setHeight(60);
    QCOMPARE(f->node(0)->height(), 60.0);
}

void TestFixture::portModesChooseTheArtwork()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(1, 0, 0);
    QPixmap* unpatched = f->unselectedPixmap();
    f->setPortUid(bed.ports().at(0)->uid());
    QPixmap* patched = f->unselectedPixmap();
    QVERIFY(unpatched != patched);
    QCOMPARE(patched->size(), QSize(34, 34));
    QImage image = patched->toImage();
    // (17, 17) is the middle of the 34 by 34 pixmap, which is filled with the port's colour, and
    // with red when selected.
    QCOMPARE(image.pixelColor(17, 17).name(), bed.ports().at(0)->color());
    QCOMPARE(f->selectedPixmap()->toImage().pixelColor(17, 17), QColor(Qt::red));
}

void TestFixture::addressHelpers()
{
    FixtureTestBed bed;
    auto* f = new Fixture(&bed.layer, bed.layer, 0, "RectangularFixture", 0);
    f->addNode(*new Node(bed.map, f, 0, 0, 0, 5, 5, Node::Rectangle));
    f->addNode(*new Node(bed.map, f, 0, 0, 0, 5, 5, Node::Rectangle));
    f->addNode(*new Node(bed.map, f, 0, 0, 0, 5, 5, Node::Rectangle));
    // Mixed sizes make the addresses show that each node's own length is used: 10 + 3 = 13, 13 + 3
    // = 16, and 3 + 3 + 6 = 12 bytes in all.
    f->node(2)->createProfile(1); // six bytes
    f->setAllNodeAddresses(10);
    QCOMPARE(f->nodeAddress(0), 10);
    QCOMPARE(f->nodeAddress(1), 13);
    QCOMPARE(f->nodeAddress(2), 16);
    QCOMPARE(f->totalNodeBytes(), 12);
    QCOMPARE(f->editableNodeFixtureAddress(0), 11);
    // An index that does not exist gives 0 where addresses count from 1, and -1 where they count
    // from 0; neither is a valid address.
    QCOMPARE(f->editableNodeFixtureAddress(3), 0);
    QCOMPARE(f->editableNodeAddress(3), -1);
    // The second argument is the size assumed for every node, in place of their present ones: 503
    // + 3 * 3 = 512 fits, 504 ends one past it.
    QVERIFY(f->testSetAllNodeAddresses(503, 3));
    QVERIFY(!f->testSetAllNodeAddresses(504, 3));

    QList<bool> bitmap(20, false);
    f->updateAddressBitmap(bitmap);
    QCOMPARE(bitmap.count(true), 10); // 10..19; the last two bytes lie past the list
    QVERIFY(!bitmap.at(9));
}

void TestFixture::paintingFollowsLayerAndSelection()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(0, 0, 0);
    f->setLocation(10, 10); // 30 x 30 from the artwork
    // Paints onto a transparent canvas and returns all of it; the callers pick the pixel. (25, 25)
    // is the middle of the fixture, which covers 10 to 40.
    auto centre = [&](bool activeLayer) {
        QImage canvas(80, 80, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        f->paint(painter, activeLayer);
        // The painter has to let go of the image before it is returned.
        painter.end();
        return canvas;
    };
    QCOMPARE(centre(true).pixelColor(25, 25), QColor(128, 128, 128));
    f->setActive(true);
    QCOMPARE(centre(true).pixelColor(25, 25), QColor("#bb8888"));
    // With another layer active the selection does not show.
    const QColor inactive = centre(false).pixelColor(25, 25);
    f->setActive(false);
    QCOMPARE(centre(false).pixelColor(25, 25), inactive);
    QVERIFY(inactive.alpha() < 40);

    // The profile badge sits under the fixture when asked for.
    NodeProfileFactory::setProfileImagesParams(QFont(), 15, 15, 1);
    Preferences::Instance()->setAlwaysShowFixtureProfile(true);
    // The fixture ends at y 40, so a painted pixel at 45 can only come from the badge.
    QVERIFY(centre(true).pixelColor(20, 45).alpha() > 0);
    Preferences::Instance()->setAlwaysShowFixtureProfile(false);
    QCOMPARE(centre(true).pixelColor(20, 45).alpha(), 0);
}

void TestFixture::contextMenuAddsToTheMap()
{
    QWidget picker;
    FixtureContextMenu menu(&picker);
    QCOMPARE(menu.actions().size(), 1);
    QAction* action = menu.actions().first();
    QCOMPARE(action->text(), QString("Add to Map"));
    QVERIFY(!action->icon().isNull());
    // With ActionsContextMenu Qt builds the widget's menu from its own actions, so the action has
    // to sit on the picker as well as in the menu.
    QCOMPARE(picker.actions(), QList<QAction*>({action}));
    QCOMPARE(picker.contextMenuPolicy(), Qt::ActionsContextMenu);
    QSignalSpy add(&menu, &FixtureContextMenu::add);
    action->trigger();
    QCOMPARE(add.count(), 1);
}

LP_TEST_MAIN(TestFixture)
#include "tst_fixture.moc"
