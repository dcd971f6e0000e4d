/*
 * Checks the tree of output port, supplies and supply ports: how it is made, stored as XML, filled
 * with fixtures and taken down. The XML tests parse a small element, hand it to a loader and read
 * the result back through accessors or by writing it out again. The other tests build the tree by
 * hand: a child is constructed with its parent as owner and must then also be registered through
 * addSupply or appendPort before the parent will find it. Placement runs downwards from output to
 * supply to port, while the record of what was last modified runs upwards.
 */
#include "support/testfixtures.h"
#include "support/testmain.h"
#include "support/testxml.h"

#include "controllers/controllerport.h"
#include "controllers/dmxpowersupply.h"
#include "controllers/fenrowpowersupply.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyfactory.h"
#include "controllers/powersupplyport.h"
#include "usbplayer/briselpowersupply.h"

#include <QDomDocument>

namespace {
// A supply port that has room for exactly `bytes` bytes.
PowerSupplyPort* addSmallPort(PowerSupply& supply, quint32 bytes)
{
    // The supply owns the port through the QObject parent, so callers keep a plain pointer and
    // must not delete it.
    auto* port = new PowerSupplyPort(&supply, &supply, false);
    QDomDocument doc;
    // The port's own uid goes into the element, so loading sets the buffer size without giving the
    // port another identity.
    QDomElement element = parseTestXml(doc, QString("<PowerSupplyPort uid='%1' bufsize='%2'/>")
                                         .arg(port->uid())
                                         .arg(bytes));
    QString error;
    port->loadElement(element, error);
    supply.appendPort(port);
    return port;
}
} // namespace

class TestControllerTree : public QObject
{
    Q_OBJECT

private slots:
    void factoryMakesEachSupplyKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ports");
        // The ports column is what the constructor alone provides: a plain supply starts with
        // none, the three special kinds with one. Code that appends a port to one of those kinds
        // therefore ends up with two.
        QTest::newRow("plain") << "PowerSupply" << "Power Supply" << 0;
        QTest::newRow("DMX") << "DMXPowerSupply" << "DMX Power Supply" << 1;
        QTest::newRow("Fenrow") << "FenrowPowerSupply" << "Fenrow Power Supply" << 1;
        QTest::newRow("Brisel") << "BriselPowerSupply" << "Brisel Power Supply" << 1;
    }
    void factoryMakesEachSupplyKind()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(int, ports);
        QObject owner;
        // The supply becomes a child of owner, which deletes it when the test function ends.
        PowerSupply* supply = PowerSupplyFactory::createSupply(&owner, type);
        QVERIFY(supply);
        QCOMPARE(supply->parent(), &owner);
        QCOMPARE(supply->type(), type);
        QCOMPARE(supply->supplyName(), name);
        // Having a parent is not the same as being attached: with a plain QObject as owner, the
        // supply reports no controller port.
        QCOMPARE(supply->controllerPort(), nullptr);
        QCOMPARE(supply->portList().size(), ports);
        for (PowerSupplyPort* port : supply->portList()) {
            QCOMPARE(port->getPowerSupply(), supply);
            QCOMPARE(port->color(), QString("#0000ff")); // no colour registration
        }
    }

    void factoryRefusesOtherNames()
    {
        // The type name must match exactly, including case: "powersupply" is refused although
        // "PowerSupply" is known. Refusal is a null pointer, so callers have to test the result
        // before using it.
        QCOMPARE(PowerSupplyFactory::createSupply(nullptr, "Lamp"), nullptr);
        QCOMPARE(PowerSupplyFactory::createSupply(nullptr, "powersupply"), nullptr);
        QCOMPARE(PowerSupplyFactory::createSupply(nullptr, ""), nullptr);
    }

    void loadedSupplyHoldsExactlyTheStoredPorts()
    {
        QDomDocument doc;
        // The DMX supply is constructed with one port of its own, yet the element lists two.
        // Exactly {p1} and {p2} are expected afterwards, so loading must discard the built-in
        // port; merely appending would leave three.
        QDomElement port = parseTestXml(doc, "<ControllerPort uid='{cp}' type='ControllerPort' name='Out A'>"
                                      "<PowerSupply uid='{s1}' type='DMXPowerSupply' name='Rack'>"
                                      "<PowerSupplyPort uid='{p1}' bufsize='512'/>"
                                      "<PowerSupplyPort uid='{p2}' bufsize='512'/>"
                                      "</PowerSupply>"
                                      "<PowerSupply uid='{s2}'/>"
                                      "</ControllerPort>");
        QObject owner;
        ControllerPort* loaded = nullptr;
        QString error;
        // The new port comes back through the last argument and belongs to owner. The return value
        // tells whether loaded may be used.
        QVERIFY(ControllerPort::objFromElement(port, &owner, error, loaded));
        // The call changes the element it is given. After this lone element the variable is null,
        // so attributes needed later must be read before the call.
        QVERIFY(port.isNull());
        QCOMPARE(loaded->uid(), QString("{cp}"));
        QCOMPARE(loaded->portName(), QString("Out A"));
        QCOMPARE(loaded->supplyList().size(), 2);

        PowerSupply* dmx = loaded->supplyList().at(0);
        QVERIFY(qobject_cast<DMXPowerSupply*>(dmx));
        QCOMPARE(dmx->supplyName(), QString("Rack"));
        QCOMPARE(dmx->controllerPort(), loaded);
        // Collecting the uids in list order also checks that ports keep the order of the document.
        QStringList uids;
        for (PowerSupplyPort* p : dmx->portList()) {
            uids.append(p->uid());
            QCOMPARE(p->getPowerSupply(), dmx);
        }
        QCOMPARE(uids, QStringList({"{p1}", "{p2}"}));

        // No "type": a plain supply, named by the missing-name rule.
        PowerSupply* plain = loaded->supplyList().at(1);
        QCOMPARE(plain->type(), QString("PowerSupply"));
        QCOMPARE(plain->supplyName(), QString("empty attribute"));
        QVERIFY(plain->portList().isEmpty());
    }

    void unknownSupplyTypeFailsTheLoad()
    {
        QDomDocument doc;
        QDomElement element = parseTestXml(doc, "<ControllerPort uid='{cp}'><PowerSupply uid='{s}' type='Lamp'/>"
                                         "</ControllerPort>");
        ControllerPort port(nullptr, nullptr);
        QString error;
        QVERIFY(!port.loadElement(element, error));
        // The message names the rejected type, and the output keeps no half-made supply for it.
        QCOMPARE(error, QString("PowerSupply -- can't create supply with type Lamp"));
        QVERIFY(port.supplyList().isEmpty());

        // An element with another tag fails without a message, so an empty error string does not
        // mean success; the return value decides. The earlier message is cleared first, or it
        // would still be there to fail the last check.
        QDomElement wrongTag = parseTestXml(doc, "<Controller/>");
        error.clear();
        QVERIFY(!port.loadElement(wrongTag, error));
        QVERIFY(error.isEmpty());
    }

    void portNameRules_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("expected");
        // A missing attribute and an empty one differ: without the attribute the port is called
        // "empty attribute", while name='' leaves the default name from construction in place.
        QTest::newRow("missing") << "<ControllerPort uid='{a}'/>" << "empty attribute";
        QTest::newRow("empty") << "<ControllerPort uid='{a}' name=''/>" << "Controller Output Port";
        QTest::newRow("stored") << "<ControllerPort uid='{a}' name='Left'/>" << "Left";
    }
    void portNameRules()
    {
        QFETCH(QString, xml);
        QFETCH(QString, expected);
        QDomDocument doc;
        QDomElement element = parseTestXml(doc, xml);
        ControllerPort port(nullptr, nullptr);
        QString error;
        QVERIFY(port.loadElement(element, error));
        QCOMPARE(port.portName(), expected);
    }

    void settersRefuseEmptyAndUnchangedNames()
    {
        ControllerPort port(nullptr, nullptr);
        // The setters answer whether the name changed. An empty name is refused, and so is
        // "Controller Output Port" here, because a new port already has that name.
        QVERIFY(!port.setPortName(""));
        QVERIFY(!port.setPortName("Controller Output Port"));
        QVERIFY(port.setPortName("Out"));
        QCOMPARE(port.portName(), QString("Out"));
        PowerSupply supply(nullptr, nullptr);
        QVERIFY(!supply.setSupplyName(""));
        QCOMPARE(supply.supplyName(), QString("Power Supply"));
        PowerSupplyPort supplyPort(nullptr, nullptr, false);
        QVERIFY(!supplyPort.setPortName(""));
        QVERIFY(!supplyPort.setPortName("Power Supply Port"));
    }

    void placementTriesTheHintFirstThenEveryChild()
    {
        TestFixtureLayer layer;
        ControllerPort output(nullptr, nullptr);
        auto* tight = new PowerSupply(&output, &output);
        PowerSupplyPort* tightPort = addSmallPort(*tight, 24);
        auto* roomy = new PowerSupply(&output, &output);
        PowerSupplyPort* roomyPort = addSmallPort(*roomy, 512);
        output.addSupply(tight);
        output.addSupply(roomy);
        // Both levels get a hint, so the search starts at the output's tight supply and, within
        // it, at tightPort.
        output.setLastModifiedPowerSupply(tight);
        tight->setLastModifiedPort(tightPort);

        // 30 bytes do not fit the hinted 24-byte supply; the next supply takes them.
        Fixture* fixture = makeTestFixture(layer, 10, 0, &layer);
        QVERIFY(output.insertFixture(fixture));
        QCOMPARE(roomyPort->listFixtures(), QList<Fixture*>{fixture});
        QVERIFY(tightPort->listFixtures().isEmpty());
        QCOMPARE(output.getLastModifiedPowerSupply(), tight); // hints are not moved here

        Fixture* tiny = makeTestFixture(layer, 2, 0, &layer);
        // Two nodes need 6 bytes, which fit the 24 of the hinted port. The fixture lands there
        // although the roomy supply took the previous one, because the hint still points at tight.
        QVERIFY(output.insertFixture(tiny));
        QCOMPARE(tightPort->listFixtures(), QList<Fixture*>{tiny});

        QVERIFY(output.removeFixture(fixture));
        // The second removal fails because the fixture is no longer held by any port below this
        // output.
        QVERIFY(!output.removeFixture(fixture));
        QVERIFY(roomyPort->listFixtures().isEmpty());

        // At 3 bytes a node this needs 600 bytes, more than even the 512-byte port can hold, so
        // trying all children still ends in false.
        Fixture* tooBig = makeTestFixture(layer, 200, 0, &layer);
        QVERIFY(!output.insertFixture(tooBig));
        QVERIFY(!output.insertFixture(nullptr));
        QVERIFY(!output.removeFixture(nullptr));
        QVERIFY(!tight->insertFixture(nullptr));
        QVERIFY(!tight->removeFixture(nullptr));
    }

    void hintsRunUpTheTree()
    {
        ControllerPort output(nullptr, nullptr);
        auto* supply = new PowerSupply(&output, &output);
        output.addSupply(supply);
        auto* port = new PowerSupplyPort(supply, supply, false);
        supply->appendPort(port);
        // Only the supply is told about its port. The output learns of it through the supply,
        // which needs the controller port it was constructed with.
        supply->setLastModifiedPort(port);
        QCOMPARE(output.getLastModifiedPowerSupply(), supply);
    }

    void clearingReleasesBuffersAndDestroysChildren()
    {
        ControllerPort output(nullptr, nullptr);
        auto* supply = new DMXPowerSupply(&output, &output);
        output.addSupply(supply);
        // QPointer becomes null when its object is destroyed, so the checks below can detect the
        // deletion without touching freed memory.
        QPointer<PowerSupplyPort> port = supply->portList().first();
        port->setBufferValue(0, 9);
        // The call on the output has to pass through the supply to reach the byte set to 9 in its
        // port.
        output.clearPortBuffers();
        QCOMPARE(port->buffer()[0], 0);

        QPointer<PowerSupply> watched = supply;
        // The children must be gone as soon as clear() returns: no event loop runs before the
        // checks, so a deferred deletion would fail them.
        output.clear();
        QVERIFY(output.supplyList().isEmpty());
        QVERIFY(!watched);
        QVERIFY(!port);
    }

    void elementsRoundTrip()
    {
        ControllerPort output(nullptr, nullptr);
        // A name other than the default is used, since a name lost in writing or loading would
        // otherwise be replaced by an equal default and go unnoticed.
        output.setPortName("Output Port 7");
        auto* supply = new FenrowPowerSupply(&output, &output);
        output.addSupply(supply);
        output.addSupply(new BriselPowerSupply(&output, &output));

        QDomDocument doc;
        bool ok = false;
        QDomElement written = output.createElement(doc, ok);
        QVERIFY(ok);
        QCOMPARE(written.tagName(), QString("ControllerPort"));
        QCOMPARE(written.attribute("type"), QString("ControllerPort"));
        QCOMPARE(written.attribute("uid"), output.uid());
        QDomElement firstSupply = PowerSupply::firstElement(written);
        QCOMPARE(firstSupply.attribute("type"), QString("FenrowPowerSupply"));
        QCOMPARE(firstSupply.attribute("name"), QString("Fenrow Power Supply"));
        QDomElement supplyPort = PowerSupplyPort::firstElement(firstSupply);
        QCOMPARE(supplyPort.attribute("type"), QString("PowerSupplyPort"));
        QCOMPARE(supplyPort.attribute("bufsize"), QString("512"));
        QCOMPARE(supplyPort.attribute("color"), QString("#0000ff"));
        // toString() prints what is attached to the document, so the element is appended before
        // the comparison at the end.
        doc.appendChild(written);

        ControllerPort reloaded(nullptr, nullptr);
        QString error;
        QVERIFY(reloaded.loadElement(written, error));
        QDomDocument again;
        QDomElement rewritten = reloaded.createElement(again, ok);
        again.appendChild(rewritten);
        // Comparing the whole text covers uids, types, names, port attributes and the order of the
        // two supplies at once: a value dropped on loading would show up as a difference in the
        // second writing.
        QCOMPARE(again.toString(), doc.toString());
    }
};

LP_TEST_MAIN(TestControllerTree)
#include "tst_controllertree.moc"
