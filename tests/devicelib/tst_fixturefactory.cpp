/*
 * Checks which fixture class the factory makes for a product type, and how its list of fixtures
 * changes as devices are discovered, created as proxies, replaced or destroyed. Most tests go
 * through FactoryRig, which holds a real module with its factory and writes the module's signals
 * down as short strings, so that one list comparison covers kind, content and order. A test
 * usually brings a fixture in, notes its uid, clears the events, and then compares what the next
 * step announces and what the factory still finds by uid or serial number.
 */
#include "devicelib/fixturefactory.h"
#include "devicelib/fixturemodule.h"
#include "devicelib/sheenwithresolution.h"
#include "devicelib/zqdmxfixturedevice.h"
#include "support/testmain.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace ZqDeviceLib;

namespace {

// This and NoPort are the supply and port of a fixture that is not assigned. As a signed int the
// value is -1, which is how it shows up in the "exists" events.
constexpr quint32 NoDorv = 0xFFFFFFFF;
constexpr quint8 NoPort = 255;
// Without its last three hex digits this number is 0x10050, the type listed as Umbrisk in
// classByProductType_data(); SheenSN gives 0x72000, listed as Sheen, in the same way.
constexpr quint64 UmbriskSN = 0x10050123;
constexpr quint64 SheenSN = 0x72000123;
constexpr quint64 ChainSupplyType = 0x89000; // a supply that drives a Fenrow string

// The factory inside its module, with every announcement it makes written
// down in order.
struct FactoryRig
{
    FactoryRig()
    {
        // The module supplies the factory, and the rig keeps a plain pointer to it without taking
        // ownership.
        factory = module.fixtureFactory();
        // The connections are made in the constructor, before a test can act, so events starts
        // with the first announcement. The module is also the context object, so they end with it.
        QObject::connect(&module, &FixtureModule::assignFixtureToPort, &module,
                         [this](FixtureDevice::FixtureType, quint32 dorv, quint8 port, quint32 uid, const QString&) {
                             events << QStringLiteral("assign %1 %2 %3").arg(dorv).arg(port).arg(uid);
                         });
        QObject::connect(&module, &DeviceModule::createdFixtureDevice, &module,
                         [this](quint32 dorv, quint32 uid, Device::Category dc, const QString&) {
                             // The category is written as a number, which is why the expected
                             // strings below say "category 2".
                             events << QStringLiteral("created %1 %2 category %3").arg(dorv).arg(uid).arg(int(dc));
                         });
        QObject::connect(&module, &FixtureModule::destroyProxyFixture, &module,
                         [this](quint32 dorv, quint8 port, quint32 uid) {
                             events << QStringLiteral("destroy %1 %2 %3").arg(dorv).arg(port).arg(uid);
                         });
        // This signal carries signed ints, unlike the others, so a fixture without a supply is
        // written as "exists -1".
        QObject::connect(&module, &FixtureModule::alreadyExists, &module, [this](int dorv, int uid) {
            events << QStringLiteral("exists %1 %2").arg(dorv).arg(uid);
        });
        QObject::connect(&module, &DeviceModule::log, &module,
                         [this](LOGPRIORITY priority, LOGTYPE, const QString&, const QString& text) {
                             // The priority number comes first, so a test can match a message
                             // together with its level, or filter on the level alone.
                             logs << QStringLiteral("%1 %2").arg(int(priority)).arg(text);
                         });
    }

    // The newest discovery stands last, so this has to be read straight after the call that made
    // the fixture. On an empty list the index is -1 and value() returns 0 instead of failing.
    quint32 lastUid() const { return factory->discoveredDeviceList().value(factory->discoveredDeviceList().size() - 1); }

    FixtureModule module;
    FixtureFactory* factory;
    QStringList events;
    QStringList logs;
};

} // namespace

// The fixture factory: which class a product type makes, how discoveries
// and proxies become announced fixtures, replacements under the same uid,
// and what destroying leaves behind.
class TestFixtureFactory : public QObject
{
    Q_OBJECT

private slots:
    void classByProductType_data()
    {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QString>("className");
        QTest::newRow("Zelt") << 0x2FF14u << "ZeltFixture";
        // 0x2FF12 is close to the Zelt type 0x2FF14 but is not a Zelt, so nearness must not count:
        // it gets the general ZqDMXFixtureDevice.
        QTest::newRow("between the Zelts") << 0x2FF12u << "ZqDMXFixtureDevice";
        QTest::newRow("Umbrisk") << 0x10050u << "Umbrisk";
        QTest::newRow("no 16-bit row") << 0x10020u << "ZqDMXFixtureDevice";
        QTest::newRow("Tesmor") << 0x721F0u << "Tesmor";
        QTest::newRow("WyraSheen") << 0x72200u << "WyraSheen";
        QTest::newRow("Sheen") << 0x72000u << "Sheen";
        // 0x72350 has no class of its own and falls to Sheen, while 0x72200 in the same range
        // makes a WyraSheen. The more specific type therefore has to win over the family.
        QTest::newRow("Sheen family, any") << 0x72350u << "Sheen";
        QTest::newRow("RDM") << 0x0FFFu << "RDMFixture";
        QTest::newRow("trim string") << 0x1D000u << "TrimString";
        QTest::newRow("driver-chip chain") << 0x49000u << "DravicString";
        QTest::newRow("Fenrow string") << 0x89000u << "FenrowString";
        QTest::newRow("multi-channel span") << 0x8400123u << "MultiChannelSpan";
    }

    void classByProductType()
    {
        QFETCH(quint32, type);
        QFETCH(QString, className);
        FixtureFactory factory;
        FixtureDevice* fixture = factory.createFixtureObjectFromType(type);
        QVERIFY(fixture);
        // The class name in the meta-object includes the namespace, so the prefix is added to the
        // short name from the row.
        QCOMPARE(QString::fromLatin1(fixture->metaObject()->className()), "ZqDeviceLib::" + className);
        // The factory is the QObject parent, so the fixture is deleted with it and the test must
        // not delete it.
        QCOMPARE(fixture->parent(), &factory);
    }

    void knownSerialReportedElsewhereMakesNoObject()
    {
        FactoryRig rig;
        rig.module.handleDiscoveredSNFixture(3, 1, UmbriskSN);
        const quint32 uid = rig.lastUid();
        // Counting children would also reveal an object that was created and then left out of the
        // lists.
        const int children = rig.factory->children().size();
        rig.events.clear();

        rig.module.handleDiscoveredSNFixture(9, 0, UmbriskSN);
        rig.module.handleDiscoveredSNFixture(9, 0, UmbriskSN);
        QCOMPARE(rig.factory->children().size(), children);
        // The fixture's own supply, not the reporting one.
        QCOMPARE(rig.events, QStringList({QStringLiteral("exists 3 %1").arg(uid), QStringLiteral("exists 3 %1").arg(uid)}));
        // The list gains an entry for each report and not for each fixture: one discovery and two
        // repeats give the same uid three times.
        QCOMPARE(rig.factory->currentlyDiscoveredList(), QList<quint32>({uid, uid, uid}));
        // A report from supply 9 does not move the fixture; it stays on supply 3, port 1, where it
        // was first found.
        QCOMPARE(rig.factory->getFixtureDevice(uid)->dorvUID(), 3u);
        QCOMPARE(rig.factory->getFixtureDevice(uid)->portIndex(), quint8(1));
    }

    void discoveryReplacesTheProxyOfItsNumber()
    {
        FactoryRig rig;
        rig.module.createProxyDevice(UmbriskSN, NoDorv, NoPort);
        const quint32 proxy = rig.factory->proxyDeviceList().value(0);
        QCOMPARE(rig.events, QStringList(QStringLiteral("created %1 %2 category 2").arg(NoDorv).arg(proxy)));
        QCOMPARE(rig.factory->getProxyFixtureDeviceBySN(UmbriskSN)->uid(), proxy);
        // A QPointer becomes null when its object is deleted, which lets the test see the deletion
        // without touching freed memory.
        QPointer<FixtureDevice> proxyObject = rig.factory->getFixtureDevice(proxy);
        rig.events.clear();

        rig.module.handleDiscoveredSNFixture(4, 2, UmbriskSN);
        const quint32 found = rig.lastUid();
        // The proxy is announced as destroyed before the real fixture is assigned, so a listener
        // never has two fixtures for one serial number. The found fixture has a uid of its own.
        QCOMPARE(rig.events, QStringList({QStringLiteral("destroy %1 %2 %3").arg(NoDorv).arg(NoPort).arg(proxy),
                                          QStringLiteral("assign 4 2 %1").arg(found)}));
        QVERIFY(rig.logs.contains("500 Discovered SN newDevice on Dorv UID:4 Port:2 SN:0000000010050123."));
        // No event loop runs between the discovery and this line, so the proxy has to be deleted
        // within the call itself.
        QVERIFY(!proxyObject);
        QCOMPARE(rig.factory->getProxyFixtureDeviceBySN(UmbriskSN), nullptr);
        QCOMPARE(rig.factory->getFixtureDeviceBySN(UmbriskSN)->uid(), found);
        QVERIFY(!rig.factory->proxyDeviceList().contains(proxy));
    }

    void serialMeaningNoneMakesNoFixture_data()
    {
        QTest::addColumn<quint64>("sn");
        // Both widths are tried because a 32-bit all-ones value widened to 64 bits is
        // 0x00000000FFFFFFFF, which a comparison with 64 ones would miss.
        QTest::newRow("all ones") << ~quint64(0);
        QTest::newRow("32-bit all ones") << quint64(0xFFFFFFFF);
    }

    void serialMeaningNoneMakesNoFixture()
    {
        QFETCH(quint64, sn);
        FactoryRig rig;
        const int children = rig.factory->children().size();
        rig.module.handleDiscoveredSNFixture(3, 0, sn);
        QCOMPARE(rig.factory->children().size(), children);
        QVERIFY(rig.factory->discoveredDeviceList().isEmpty());
        QVERIFY(rig.events.isEmpty());
        // The anchor and the trailing space match the priority at the start of an entry and not a
        // 700 inside a message. Exactly one such entry is expected.
        QCOMPARE(rig.logs.filter(QRegularExpression("^700 ")).size(), 1);
    }

    void announcementFollowsAttachment()
    {
        FactoryRig rig;
        // With no port the chain is announced as "created"; the same chain reported on port 1 is
        // announced as "assign". Each report gives one announcement, not both.
        rig.module.handleDiscoveredPixelChain(6, NoPort, 40, ChainSupplyType);
        const quint32 loose = rig.lastUid();
        rig.module.handleDiscoveredPixelChain(6, 1, 40, ChainSupplyType);
        const quint32 attached = rig.lastUid();
        QCOMPARE(rig.events, QStringList({QStringLiteral("created 6 %1 category 2").arg(loose),
                                          QStringLiteral("assign 6 1 %1").arg(attached)}));
        QCOMPARE(rig.factory->getFixtureDevice(attached)->pixelCount().toInt(), 40);
    }

    void proxySheenIsReplacedAtOnce()
    {
        FactoryRig rig;
        // The spy has to exist before the proxy is created, because the replacement happens inside
        // createProxyDevice().
        QSignalSpy changed(&rig.module, &FixtureModule::propertyListChanged);
        rig.module.createProxyDevice(SheenSN, NoDorv, NoPort);
        const quint32 uid = rig.factory->proxyDeviceList().value(0);

        // The cast gives null if the plain Sheen is still listed, so the next line is the check
        // that a replacement took place.
        auto* replacement = qobject_cast<SheenWithResolution*>(rig.factory->getFixtureDevice(uid));
        QVERIFY(replacement);
        // The uid is kept across the replacement, so a listener that stored it still reaches the
        // right fixture.
        QCOMPARE(replacement->uid(), uid);
        QVERIFY(replacement->isProxy());
        QCOMPARE(replacement->specialIdentifier(), Sheen::Replaced);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toUInt(), uid);
        QVERIFY(changed.first().at(1).toStringList().contains("fixture_bit_resolution"));
        QCOMPARE(rig.factory->getFixtureDeviceBySN(SheenSN), replacement);

        // Found later, the number takes the path of a known fixture.
        rig.events.clear();
        rig.module.handleDiscoveredSNFixture(NoDorv, NoPort, SheenSN);
        // One "exists" event and no "destroy" or "assign": this proxy is not exchanged for a new
        // fixture as the Umbrisk proxy is. It has no supply of its own, hence the -1.
        QCOMPARE(rig.events, QStringList(QStringLiteral("exists -1 %1").arg(uid)));

        // Destroyed, it takes the Sheen it replaced along: no table keeps either.
        QPointer<QObject> replaced = replacement->parent();
        rig.factory->destroyProxyDevice(uid);
        QVERIFY(!replaced);
        QCOMPARE(rig.factory->getFixtureDeviceBySN(SheenSN), nullptr);
        QCOMPARE(rig.factory->getProxyFixtureDeviceBySN(SheenSN), nullptr);
    }

    void stringReplacedByItsPropertyListKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<QString>("className");
        // Within kind 3 the firmware decides, and the change lies between 15 and 16. The kind 1
        // row has firmware 20 and still gives FenrowString, so a high firmware number alone is not
        // enough.
        QTest::newRow("kind 3, firmware 15") << 3 << 15 << "FenrowString";
        QTest::newRow("kind 3, firmware 16") << 3 << 16 << "FenrowNewFwString";
        QTest::newRow("kind 2") << 2 << 0 << "ElviTrimString";
        QTest::newRow("kind 1") << 1 << 20 << "FenrowString";
    }

    void stringReplacedByItsPropertyListKind()
    {
        QFETCH(int, kind);
        QFETCH(int, firmware);
        QFETCH(QString, className);
        FactoryRig rig;
        rig.module.handleDiscoveredPixelChain(6, 0, 12, ChainSupplyType);
        const quint32 uid = rig.lastUid();
        FixtureDevice* before = rig.factory->getFixtureDevice(uid);
        rig.events.clear();
        QSignalSpy changed(&rig.module, &FixtureModule::propertyListChanged);

        rig.module.handleUpdatePropertyList(uid, firmware, quint8(kind));
        FixtureDevice* after = rig.factory->getFixtureDevice(uid);
        QCOMPARE(QString::fromLatin1(after->metaObject()->className()), "ZqDeviceLib::" + className);
        QCOMPARE(after->uid(), uid);
        // The supply and the pixel count have to be carried over to the new object, since the
        // discovery that set them is not repeated.
        QCOMPARE(after->dorvUID(), 6u);
        QCOMPARE(after->pixelCount().toInt(), 12);
        QCOMPARE(before->parent(), rig.factory); // the replaced object lives on
        // The exchange is silent, unlike that of the proxy Sheen, which emits propertyListChanged:
        // no event and no changed list may follow here.
        QVERIFY(rig.events.isEmpty());
        QCOMPARE(changed.size(), 0);
    }

    void destroyedFixtureIsUnlistedNotDeleted()
    {
        FactoryRig rig;
        rig.module.handleDiscoveredSNFixture(3, 1, UmbriskSN);
        const quint32 uid = rig.lastUid();
        QPointer<FixtureDevice> fixture = rig.factory->getFixtureDevice(uid);
        rig.events.clear();

        // The fixture was discovered and is not a proxy, so this call must leave it listed. No
        // event may come from it either, because the comparison further down expects the single
        // "destroy" of the next call.
        rig.module.destroyProxyDevice(uid); // not a proxy: nothing
        QCOMPARE(rig.factory->getFixtureDevice(uid), fixture.data());

        rig.module.destroyFixture(uid);
        QCOMPARE(rig.events, QStringList(QStringLiteral("destroy 3 1 %1").arg(uid)));
        QCOMPARE(rig.factory->getFixtureDevice(uid), nullptr);
        QCOMPARE(rig.factory->getFixtureDeviceBySN(UmbriskSN), nullptr);
        QVERIFY(!rig.factory->discoveredDeviceList().contains(uid));
        // The object is still alive and still belongs to the factory, although no lookup finds it
        // any more. A pointer held elsewhere stays valid until the factory goes, whereas a proxy
        // replaced by a discovery is deleted at once.
        QVERIFY(fixture);
        QCOMPARE(fixture->parent(), rig.factory);
    }

    void proxyGivenAPortReachesThatPort()
    {
        FactoryRig rig;
        rig.module.createProxyDevice(UmbriskSN, NoDorv, NoPort);
        const quint32 uid = rig.factory->proxyDeviceList().value(0);
        rig.events.clear();
        rig.module.assignOrphanToPort(uid, 7, 2);
        // The uid is the one the proxy already had, and the single event shows that no second
        // "created" comes with the assignment.
        QCOMPARE(rig.events, QStringList(QStringLiteral("assign 7 2 %1").arg(uid)));
        QVERIFY(rig.logs.contains(QStringLiteral("300 Assigning orphan fixture [%1] to Dorv [7] Port [2].").arg(uid)));
    }
};

LP_TEST_MAIN(TestFixtureFactory)
#include "tst_fixturefactory.moc"
