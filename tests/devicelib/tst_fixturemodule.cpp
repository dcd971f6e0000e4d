/*
 * Exercises a FixtureModule from outside, through the light data it emits and the property signals
 * it sends. Each test builds its own ModuleRig, which feeds discoveries and address reports into a
 * fresh module and turns each fixturesLightDataCommands emission into a plain Emission. The tests
 * compare those records, or signal spies, with what a request should have caused. A fixture has to
 * be discovered before it can be given an address, and its uid is read back from the module
 * because the module assigns it.
 */
#include "devicelib/fixturefactory.h"
#include "devicelib/fixturemodule.h"
#include "devicelib/zqcommand.h"
#include "support/testmain.h"

#include <QSignalSpy>

#include <functional>

using namespace ZqDeviceLib;

namespace {

// The discoveries in these tests all name this supply, so it is also the number expected back in
// emissions and in alreadyExists.
constexpr quint32 Supply = 5;
// The rig adds 1, 2 and so on to this base, so its first fixture has serial 0x10050002.
constexpr quint64 FirstSN = 0x10050001; // Umbrisk fixtures
constexpr quint32 ChainType = 0x30000;  // a supply that drives driver-chip chains
// Reporting a pixel chain with this type gives the hybrid string used by the routing tests.
constexpr quint32 HybridType = 0x89000;

// One emission of fixturesLightDataCommands, read while its commands lived.
struct Emission
{
    quint32 dorv;
    quint8 port;
    int start;
    int end;
    bool pad;
    QList<int> addresses;             // slot 22 of each command, in list order
    QList<QVector<QVariant>> bytes;   // the misc data of each command
};

struct ModuleRig
{
    ModuleRig()
    {
        // Sender and context are both the module, so the lambda runs inside the emit and the
        // connection ends with the module.
        QObject::connect(&module, &FixtureModule::fixturesLightDataCommands, &module,
                         [this](quint32 dorv, quint8 port, int start, int end, bool pad, QList<ZqCommand*> list) {
                             // Plain values are taken out inside the slot, so a stored Emission
                             // holds no pointer to a command that may be gone later.
                             Emission e{dorv, port, start, end, pad, {}, {}};
                             for (ZqCommand* cmd : list) {
                                 e.addresses << cmd->arguments().at(22).toInt();
                                 e.bytes << cmd->miscData();
                             }
                             emissions << e;
                         });
    }

    // A serialised fixture found on the supply's port, at a DMX address
    // read back from it (none when address is negative).
    quint32 fixtureAt(int address, quint8 port = 0)
    {
        // The counter is raised first, which keeps serials distinct within one rig.
        const quint64 sn = FirstSN + quint64(++made);
        module.handleDiscoveredSNFixture(Supply, port, sn);
        // The address goes in as two bytes, high byte first: 20 becomes {0, 20} and 300 would
        // become {1, 44}.
        if (address >= 0)
            module.handleFixturePropertyMapByteData(quint32(sn), QStringLiteral("fixture_dmx_offset"),
                                                    {address >> 8, address & 0xFF});
        // The serial is the only key known here, while later requests take the uid.
        return module.getFixtureDeviceBySN(sn)->uid();
    }

    FixtureModule module;
    QList<Emission> emissions;
    int made = 0;
};

using Report = std::function<void(FixtureModule&, quint32 serialised, quint32 chain, quint32 hybrid)>;

} // namespace

// Lets QTest store the report functions in a data column. The macro must stand at global scope,
// hence its place after the namespace.
Q_DECLARE_METATYPE(Report)

// The fixture module: per-port light data for many fixtures at once, the
// colour order by address, and the supplies' reports routed to the right
// fixture and no other.
class TestFixtureModule : public QObject
{
    Q_OBJECT

private slots:
    // Fixtures on one port share a single emission and a fixture on another port gets its own. An
    // unknown uid and a fixture without an address are skipped without spoiling the rest of the
    // list.
    void channelDataIsOneListPerPort()
    {
        ModuleRig rig;
        const quint32 a = rig.fixtureAt(20);
        const quint32 b = rig.fixtureAt(10);
        const quint32 unaddressed = rig.fixtureAt(-1);
        // All 512 values are 7, so the three bytes of a command are the same wherever its fixture
        // starts.
        rig.module.setFixturesChannelData({a, 999999, unaddressed, b}, QVector<quint8>(512, 7));
        QCOMPARE(rig.emissions.size(), 1);
        const Emission& e = rig.emissions.first();
        QCOMPARE(e.dorv, Supply);
        QCOMPARE(e.port, quint8(0));
        QCOMPARE(e.start, 0);
        QCOMPARE(e.end, 512);
        QVERIFY(e.pad);
        QCOMPARE(e.addresses, QList<int>({20, 10})); // the order of the uid list
        QCOMPARE(e.bytes.first(), QVector<QVariant>({7, 7, 7}));

        rig.emissions.clear();
        // Fixture a is on port 0 and the new one on port 1, so one call has to emit twice.
        rig.module.setFixturesChannelData({a, rig.fixtureAt(30, 1)}, QVector<quint8>(512, 7));
        QCOMPARE(rig.emissions.size(), 2);
    }

    // Colours are dealt out by ascending address, not by uid order, and fixtures at one address
    // share a colour. The addresses sort to 10, 10, 20; the first distinct address takes A and the
    // second B, which gives red, red, blue.
    void coloursFollowTheAddresses()
    {
        ModuleRig rig;
        const QColor A(255, 0, 0);
        const QColor B(0, 0, 255);
        const quint32 at20 = rig.fixtureAt(20);
        const quint32 at10 = rig.fixtureAt(10);
        const quint32 alsoAt10 = rig.fixtureAt(10);
        // The range 3 to 40 has to come through unchanged, unlike the full 0 to 512 sent with
        // channel data.
        rig.module.setFixturesColorData({at20, at10, alsoAt10}, {A, B}, 3, 40, false, false);
        QCOMPARE(rig.emissions.size(), 1);
        const Emission& e = rig.emissions.first();
        QCOMPARE(e.start, 3);
        QCOMPARE(e.end, 40);
        QVERIFY(!e.pad);
        QCOMPARE(e.addresses, QList<int>({10, 10, 20}));
        const QVector<QVariant> red{255, 0, 0};
        const QVector<QVariant> blue{0, 0, 255};
        QCOMPARE(e.bytes, QList<QVector<QVariant>>({red, red, blue}));
    }

    // No colours, no address and no fixtures each leave nothing to send. The module must then stay
    // silent rather than emit an empty list.
    void nothingToColourEmitsNothing()
    {
        ModuleRig rig;
        const quint32 addressed = rig.fixtureAt(10);
        const quint32 unaddressed = rig.fixtureAt(-1);
        rig.module.setFixturesColorData({addressed}, {}, 0, 512, true, false);
        rig.module.setFixturesColorData({unaddressed}, {Qt::red}, 0, 512, true, false);
        rig.module.setFixturesColorData({}, {Qt::red}, 0, 512, true, false);
        QVERIFY(rig.emissions.isEmpty());
    }

    void pixelChainFramesStayInAUniverse_data()
    {
        QTest::addColumn<quint32>("pixels");
        QTest::newRow("none") << 0u;
        QTest::newRow("a million") << 1000000u;
    }

    // A chain's data has to fit the 512 channels of a DMX universe whatever count the supply
    // reports. Even at one byte a pixel, a million pixels would be far past that.
    void pixelChainFramesStayInAUniverse()
    {
        QFETCH(quint32, pixels);
        ModuleRig rig;
        rig.module.handleDiscoveredPixelChain(Supply, 1, pixels, ChainType);
        const quint32 chain = rig.module.deviceUIDList().value(0);
        rig.module.setFixturesColorData({chain}, {Qt::red, Qt::green}, 0, 512, true, false);
        // 600 values are more than a universe holds, so overlong input is tried as well as an
        // overlong chain.
        rig.module.setFixturesChannelData({chain}, QVector<quint8>(600, 9));
        // At three bytes a pixel, 255 pixels would need 765 bytes, so the limit must hold after a
        // recount too.
        rig.module.handleUpdateChainPixelCount(chain, 255);
        rig.module.setFixturesColorData({chain}, {Qt::red}, 0, 512, true, false);
        // Without this check the loop below would pass on an empty list.
        QVERIFY(!rig.emissions.isEmpty());
        for (const Emission& e : std::as_const(rig.emissions)) {
            for (const QVector<QVariant>& bytes : e.bytes)
                QVERIFY2(bytes.size() <= 512, qPrintable(QString::number(bytes.size())));
        }
    }

    // Each row is a report that must have no effect, because its uid or serial is unknown or
    // because the fixture it names does not take that kind of report. The functions receive the
    // module and uids as arguments, since the rig is built only when the row runs.
    void reportsReachOnlyTheirFixture_data()
    {
        QTest::addColumn<Report>("report");
        QTest::newRow("bytes, unknown serial") << Report([](FixtureModule& m, quint32, quint32, quint32) {
            m.handleFixturePropertyMapByteData(0x10059999, "fixture_dmx_offset", {0, 5});
        });
        // This is the serial of the rig's first fixture, so the fixture exists but was never made
        // a proxy.
        QTest::newRow("proxy bytes, no proxy") << Report([](FixtureModule& m, quint32, quint32, quint32) {
            m.handleProxyFixturePropertyMapByteData(quint32(FirstSN + 1), "fixture_dmx_offset", {5, -1});
        });
        QTest::newRow("VX type, unknown uid") << Report([](FixtureModule& m, quint32, quint32, quint32) {
            m.handleFixturePropertyVXTypeData(999999, "fixture_dmx_offset", 5);
        });
        QTest::newRow("VX type, serialised fixture") << Report([](FixtureModule& m, quint32 s, quint32, quint32) {
            m.handleFixturePropertyVXTypeData(s, "fixture_dmx_offset", 5);
        });
        QTest::newRow("VX type, chain") << Report([](FixtureModule& m, quint32, quint32 c, quint32) {
            m.handleFixturePropertyVXTypeData(c, "fixture_dmx_offset", 5);
        });
        QTest::newRow("RDM, hybrid string") << Report([](FixtureModule& m, quint32, quint32, quint32 h) {
            m.handleFixtureRDMPropertyData(h, "rdm_model_id", 5);
        });
        QTest::newRow("RDM, unknown uid") << Report([](FixtureModule& m, quint32, quint32, quint32) {
            m.handleFixtureRDMPropertyData(999999, "rdm_model_id", 5);
        });
        QTest::newRow("chain count, serialised") << Report([](FixtureModule& m, quint32 s, quint32, quint32) {
            m.handleUpdateChainPixelCount(s, 9);
        });
        QTest::newRow("chain count, unknown uid") << Report([](FixtureModule& m, quint32, quint32, quint32) {
            m.handleUpdateChainPixelCount(999999, 9);
        });
    }

    void reportsReachOnlyTheirFixture()
    {
        QFETCH(Report, report);
        ModuleRig rig;
        const quint32 serialised = rig.fixtureAt(10);
        rig.module.handleDiscoveredPixelChain(Supply, 1, 30, ChainType);
        const quint32 chain = rig.module.deviceUIDList().last();
        rig.module.handleDiscoveredPixelChain(Supply, 2, 30, HybridType);
        const quint32 hybrid = rig.module.deviceUIDList().last();
        // The spies start after the discoveries, so signals from the set-up are not counted.
        QSignalSpy reports(&rig.module, &DeviceModule::devicePropertyValue);
        QSignalSpy exists(&rig.module, &FixtureModule::alreadyExists);

        report(rig.module, serialised, chain, hybrid);
        QCOMPARE(reports.size(), 0);
        QCOMPARE(exists.size(), 0);
        // Several rows carry an address of 5, so a report that went astray would show here as 5 in
        // place of 10.
        QCOMPARE(rig.module.getFixtureDeviceByUID(serialised)->dmx(), QVariant(10));
    }

    // The counterpart of the silent chain count rows above: for a hybrid string the new count is
    // stored, and alreadyExists is emitted once with the supply and the uid.
    void chainCountOfAHybridStringRefindsIt()
    {
        ModuleRig rig;
        rig.module.handleDiscoveredPixelChain(Supply, 2, 30, HybridType);
        const quint32 hybrid = rig.module.deviceUIDList().last();
        QSignalSpy exists(&rig.module, &FixtureModule::alreadyExists);
        rig.module.handleUpdateChainPixelCount(hybrid, 48);
        QCOMPARE(rig.module.getFixtureDeviceByUID(hybrid)->pixelCount().toInt(), 48);
        QCOMPARE(exists.size(), 1);
        QCOMPARE(exists.first(), QList<QVariant>({int(Supply), int(hybrid)}));
    }

    void refusedRequestsChangeNothing()
    {
        ModuleRig rig;
        QSignalSpy logs(&rig.module, &DeviceModule::log);
        // With neither a supply nor a port to belong to, no proxy is made and the uid list stays
        // empty.
        rig.module.createProxyDevice(quint64(24), FixtureDevice::NoDorv, FixtureDevice::NoPort);
        QVERIFY(rig.module.deviceUIDList().isEmpty());
        rig.module.destroyFixture(4242);
        rig.module.destroyProxyDevice(4242);
        QStringList warnings;
        for (const QList<QVariant>& line : std::as_const(logs)) {
            // Other log lines are ignored, so only the two expected warnings and their order are
            // fixed.
            if (line.at(0).toInt() == 600)
                warnings << line.at(3).toString();
        }
        // The comparison is exact, down to the space after the bracket in the first message.
        QCOMPARE(warnings, QStringList({"destroyFixture - invalid UID[4242] ",
                                        "destroyProxyDevice - not a proxy UID[4242]"}));
        QVERIFY(!rig.module.setFixtureChannelData(4242, QVector<quint8>(3)));
        QVERIFY(!rig.module.getDeviceProperty(4242, "fixture_dmx_offset", true));
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// below.
LP_TEST_MAIN(TestFixtureModule)
#include "tst_fixturemodule.moc"
