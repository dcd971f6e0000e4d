/*
 * Checks how a ZqDMX fixture caches its settings, decodes replies and turns reads and writes into
 * commands. Most tests build a fixture with makeFixture, feed it replies by property name and
 * compare the cached values with the reports and commands in the recorder. A discovered fixture
 * goes back to unread when it sends a write and learns the value from a reply, while a proxy keeps
 * what it is told and takes only a marked offset. Some settings also change the channel count and
 * footprint. The recorder accumulates, so tests clear it between preparation and the step they
 * judge. The last test drives a Port directly.
 */
#include "devicelib/port.h"
#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/zqcommand.h"
#include "devicelib/zqdmxfixturedevice.h"
#include "support/fixturerecorder.h"
#include "support/recordingsupply.h"
#include "support/testmain.h"
#include "zqcolor/zqcolor.h"

#include <QColor>

using ZqDeviceLib::Device;
using ZqDeviceLib::FixtureDevice;
using ZqDeviceLib::FixtureRecorder;
using ZqDeviceLib::isUnread;
using ZqDeviceLib::unreadPropertyValue;
using ZqDeviceLib::ZqDMXFixtureDevice;

namespace {

// Eight hex digits long; the request tests look for it in argument slot 8.
constexpr quint64 kSerial = 0x0721504Dull;

// A serialised fixture on supply 7, port 1, with its serial number, as
// discovery leaves it (or as a proxy).
ZqDMXFixtureDevice* makeFixture(FixtureRecorder& recorder, bool assigned, bool proxy = false)
{
    auto* fixture = new ZqDMXFixtureDevice(&recorder);
    fixture->setProxy(proxy);
    fixture->setSerialNumber(kSerial);
    // Without a port the fixture has nowhere to send to, so the tests of unassigned fixtures
    // expect no commands.
    if (assigned)
        fixture->assignToPort(7, 1);
    // Clearing comes last so that nothing recorded during the setup counts in the test that
    // follows.
    recorder.clear();
    return fixture;
}

// Builds a reply with one QVariant per element. The ints are not cut to 8 bits here, so a row can
// pass 0x1FF, 300 or the mark -1 and leave it to the fixture to decide what counts.
QVector<QVariant> byteList(std::initializer_list<int> list)
{
    QVector<QVariant> v;
    for (int b : list)
        v << b;
    return v;
}

// Returns a plain int because QTEST needs the same type as the data column it compares with.
int footprintOf(ZqDMXFixtureDevice& fixture)
{
    return fixture.footprint().toInt();
}

} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the slot with the same
// name plus _data. A renamed test therefore needs its data slot renamed with it.
class TestZqDMXFixtureDevice : public QObject
{
    Q_OBJECT
private slots:
    void freshDevice();
    void serialNumberText_data();
    void serialNumberText();
    void serialNumberIsKeptOnceDiscovered();

    void decodeDmxOffset_data();
    void decodeDmxOffset();
    void decodeBitResolution_data();
    void decodeBitResolution();
    void decodeChannelModes_data();
    void decodeChannelModes();
    void equalReplyChangesNothing();
    void repliesThatChangeNothing_data();
    void repliesThatChangeNothing();
    void proxyTakesOnlyAMarkedOffset();
    void clearPropertiesForgetsEverything();

    void readRequest();
    void readRequestsThatSendNothing();
    void writeRequestSlots();
    void writeBitResolution_data();
    void writeBitResolution();
    void readOnlyNamesAreNotWritten_data();
    void readOnlyNamesAreNotWritten();
    void proxyWriteStoresAndApplies();

    void setterOnAnAssignedFixture_data();
    void setterOnAnAssignedFixture();
    void setterOnAnUnassignedFixture();
    void ledModeOneHidesLevels();
    void hardReadAsksAgain();

    void colourFill_data();
    void colourFill();

    void blindSetArguments_data();
    void blindSetArguments();
};

// The sizes are usable before any reply has come in: 3 channels x 1 pixel x 1 byte gives a
// footprint of 3. Bit resolution starts as flag 0, meaning 8-bit, and not as unread.
void TestZqDMXFixtureDevice::freshDevice()
{
    FixtureRecorder recorder;
    auto* fixture = new ZqDMXFixtureDevice(&recorder);
    QVERIFY(recorder.reports().isEmpty());
    QCOMPARE(fixture->rtti(), Device::Category::Fixture);
    QCOMPARE(fixture->type(), FixtureDevice::TypeZqDMX);
    // The object name is built from the uid only until a serial number is set, which then replaces
    // it.
    QCOMPARE(fixture->objectName(), QStringLiteral("ZqDMXFixtureDevice UID[%1]").arg(fixture->uid()));
    QCOMPARE(fixture->name(), QStringLiteral("ZqDMX Light"));
    QCOMPARE(fixture->serialNumber(), ZqDMXFixtureDevice::NoSerialNumber);
    QCOMPARE(fixture->bitResolution(), QVariant(0));
    QCOMPARE(fixture->numChannelsPerPixel(), QVariant(3));
    QCOMPARE(fixture->pixelCount(), QVariant(1));
    QCOMPARE(fixture->footprint(), QVariant(3));
    // Every cached setting starts unread.
    QVERIFY(isUnread(fixture->dimmingCurve()));
    QVERIFY(isUnread(fixture->liveScan()));
    QVERIFY(isUnread(fixture->dmx()));

    QStringList names;
    fixture->appendPropertiesUpToClass(names, fixture->metaObject());
    QVERIFY(names.contains(QStringLiteral("fixture_dmx_offset")));
    // The serial number is listed after the inherited names and, unlike the DMX offset, cannot be
    // written as a property.
    QCOMPARE(names.last(), QStringLiteral("zqdmx_serial_number"));
    QVERIFY(!fixture->isPropertyWritable(QStringLiteral("zqdmx_serial_number")));
    QVERIFY(fixture->isPropertyWritable(QStringLiteral("fixture_dmx_offset")));
}

// The short form pads to 8 hex digits and the long form to 16. The width is a minimum:
// 0x123456789A has 10 digits, so the short form keeps all of them. The unset number has all 64
// bits set and prints as sixteen F in both forms.
void TestZqDMXFixtureDevice::serialNumberText_data()
{
    QTest::addColumn<quint64>("sn");
    QTest::addColumn<QString>("shortForm");
    QTest::addColumn<QString>("longForm");
    QTest::newRow("padded") << quint64(0x1A2B) << "00001A2B" << "0000000000001A2B";
    QTest::newRow("wider than 32 bits is never cut") << quint64(0x123456789Aull) << "123456789A"
                                                     << "000000123456789A";
    QTest::newRow("unset") << ZqDMXFixtureDevice::NoSerialNumber << "FFFFFFFFFFFFFFFF" << "FFFFFFFFFFFFFFFF";
}

void TestZqDMXFixtureDevice::serialNumberText()
{
    QFETCH(quint64, sn);
    ZqDMXFixtureDevice fixture;
    fixture.setSerialNumber(sn);
    QTEST(fixture.serialNumberString(true), "shortForm");
    QTEST(fixture.serialNumberString(false), "longForm");
    // Setting the serial number also renames the object, using the short form.
    QCOMPARE(fixture.objectName(), fixture.serialNumberString(true));
}

// A discovered fixture keeps its first serial number, while a proxy takes the latest. The refused
// second call still has an effect: it sets the object name again from the kept number, so
// "renamed" turns back into 00001A2B.
void TestZqDMXFixtureDevice::serialNumberIsKeptOnceDiscovered()
{
    ZqDMXFixtureDevice discovered;
    discovered.setSerialNumber(0x1A2B);
    discovered.setObjectName(QStringLiteral("renamed"));
    discovered.setSerialNumber(0x3C4D);
    QCOMPARE(discovered.serialNumber(), quint64(0x1A2B));
    QCOMPARE(discovered.objectName(), QStringLiteral("00001A2B"));

    ZqDMXFixtureDevice proxy;
    proxy.setProxy(true);
    proxy.setSerialNumber(0x1A2B);
    proxy.setSerialNumber(0x3C4D);
    QCOMPARE(proxy.serialNumber(), quint64(0x3C4D));
    QCOMPARE(proxy.objectName(), QStringLiteral("00003C4D"));
}

// Two elements join as high x 256 + low, so {1, 2} gives 256 + 2 = 258. In the last row 0x1FF is
// first masked to 0xFF, and with 3 as the low byte the result is 0xFF03.
void TestZqDMXFixtureDevice::decodeDmxOffset_data()
{
    QTest::addColumn<QVector<QVariant>>("reply");
    QTest::addColumn<int>("offset");
    QTest::newRow("two bytes, high first") << byteList({1, 2}) << 258;
    QTest::newRow("one byte") << byteList({18}) << 18;
    QTest::newRow("only the low 8 bits count") << byteList({0x1FF, 3}) << 0xFF03;
}

void TestZqDMXFixtureDevice::decodeDmxOffset()
{
    QFETCH(QVector<QVariant>, reply);
    QFETCH(int, offset);
    FixtureRecorder recorder;
    // Decoding a reply needs no port, so an unassigned fixture will do.
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, false);
    fixture->handleFixturePropertyMapByteData(QStringLiteral("fixture_dmx_offset"), reply);
    QCOMPARE(fixture->dmx(), QVariant(offset));
    QCOMPARE(recorder.reportedNames(), QStringList{QStringLiteral("fixture_dmx_offset")});
    QCOMPARE(recorder.reports().first().value, QVariant(offset));
    QCOMPARE(recorder.reports().first().uid, fixture->uid());
}

// The flag runs opposite to the byte: byte 1 gives flag 0, and the other bytes tried give flag 1.
// Going to 16-bit doubles the footprint to 3 x 1 x 2 = 6. In the last row byte 1 decodes to the
// flag 0 that a new fixture already holds, so nothing is reported.
void TestZqDMXFixtureDevice::decodeBitResolution_data()
{
    QTest::addColumn<int>("before"); // -1: as constructed (8-bit)
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("footprint"); // 3 channels x 1 pixel x bytes per channel
    QTest::addColumn<bool>("reported");
    QTest::newRow("byte 0 is 16-bit") << -1 << 0 << 1 << 6 << true;
    QTest::newRow("any byte but 1 is 16-bit") << -1 << 7 << 1 << 6 << true;
    QTest::newRow("byte 1 is 8-bit") << 0 << 1 << 0 << 3 << true;
    QTest::newRow("unchanged 8-bit") << -1 << 1 << 0 << 3 << false;
}

void TestZqDMXFixtureDevice::decodeBitResolution()
{
    QFETCH(int, before);
    QFETCH(int, byte);
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, false);
    const QString name = QStringLiteral("fixture_bit_resolution");
    if (before >= 0)
        fixture->handleFixturePropertyMapByteData(name, byteList({before}));
    // Drops the reports of the preparing reply, so that only the second one is judged.
    recorder.clear();

    QFETCH(int, flag);
    QFETCH(bool, reported);
    fixture->handleFixturePropertyMapByteData(name, byteList({byte}));
    // A changed flag gives three reports, two of them for the footprint. The lists are compared
    // exactly, so both the number and the order of reports are fixed here.
    if (reported) {
        // The flag is reported before the footprint that follows from it.
        QCOMPARE(recorder.reportedNames(), (QStringList{name, "fixture_footprint", "fixture_footprint"}));
        QCOMPARE(recorder.reportedValues(name), QList<QVariant>{flag});
    } else {
        QVERIFY(recorder.reports().isEmpty());
    }
    QCOMPARE(fixture->bitResolution().toInt(), flag);
    QTEST(footprintOf(*fixture), "footprint");
}

// Each of the three settings decides the channels per pixel: temperature mode 0 gives 2 and 5
// gives 3, control mode 0 gives 5 and 2 gives 3, multi channel 0 gives 3 and 1 gives 6. With one
// 8-bit pixel the footprint equals that number. The control mode rows expect the footprint to be
// reported but not the channel count.
void TestZqDMXFixtureDevice::decodeChannelModes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("channelsReported");
    QTest::newRow("temperature off") << "temperature_mode" << 0 << 2 << true;
    QTest::newRow("temperature on") << "temperature_mode" << 5 << 3 << true;
    QTest::newRow("control mode 0") << "control_mode_num_channels" << 0 << 5 << false;
    QTest::newRow("control mode 2") << "control_mode_num_channels" << 2 << 3 << false;
    QTest::newRow("single channel") << "multi_channel_enabled" << 0 << 3 << true;
    QTest::newRow("multi channel") << "multi_channel_enabled" << 1 << 6 << true;
}

void TestZqDMXFixtureDevice::decodeChannelModes()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(int, channels);
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, false);
    fixture->handleFixturePropertyMapByteData(name, byteList({value}));

    QFETCH(bool, channelsReported);
    QStringList expected{name, "fixture_footprint", "fixture_footprint"};
    if (channelsReported)
        expected << "fixture_num_chans_per_pixel";
    QCOMPARE(recorder.reportedNames(), expected);
    QCOMPARE(recorder.reportedValues(name), QList<QVariant>{value});
    QCOMPARE(footprintOf(*fixture), channels);
    // The last report holds the channel count only in the rows that report it; in the others it
    // belongs to the footprint.
    if (expected.last() == QLatin1String("fixture_num_chans_per_pixel"))
        QCOMPARE(recorder.reports().last().value, QVariant(channels));
    QCOMPARE(fixture->getPropertyValue(name), QVariant(value));
}

void TestZqDMXFixtureDevice::equalReplyChangesNothing()
{
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, false);
    const QString name = QStringLiteral("temperature_mode");
    fixture->handleFixturePropertyMapByteData(name, byteList({5}));
    // Mode 5 had set 3 channels, so the 4 works as a tracer. If the equal reply were applied
    // again, the footprint would fall back to 3.
    fixture->setNumChannelsPerPixel(4);
    recorder.clear();

    fixture->handleFixturePropertyMapByteData(name, byteList({5}));
    QVERIFY(recorder.reports().isEmpty());
    QCOMPARE(footprintOf(*fixture), 4);
}

// A proxy checks both the name and the mark. {300} and {300, 1} have the right name but lack the
// -1, while the curve row has the -1 and must be turned away for its name alone.
void TestZqDMXFixtureDevice::repliesThatChangeNothing_data()
{
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVector<QVariant>>("reply");
    QTest::newRow("empty offset") << false << "fixture_dmx_offset" << QVector<QVariant>();
    QTest::newRow("empty bit resolution") << false << "fixture_bit_resolution" << QVector<QVariant>();
    QTest::newRow("empty curve") << false << "curve_type" << QVector<QVariant>();
    QTest::newRow("name outside the map") << false << "no_such_property" << byteList({1});
    QTest::newRow("proxy, empty") << true << "fixture_dmx_offset" << QVector<QVariant>();
    QTest::newRow("proxy, unmarked offset") << true << "fixture_dmx_offset" << byteList({300});
    QTest::newRow("proxy, wrong mark") << true << "fixture_dmx_offset" << byteList({300, 1});
    QTest::newRow("proxy, another name") << true << "curve_type" << byteList({5, -1});
}

void TestZqDMXFixtureDevice::repliesThatChangeNothing()
{
    QFETCH(bool, proxy);
    QFETCH(QString, name);
    QFETCH(QVector<QVariant>, reply);
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, false, proxy);
    fixture->handleFixturePropertyMapByteData(name, reply);
    QVERIFY(recorder.reports().isEmpty());
    QVERIFY(isUnread(fixture->dmx()));
    QCOMPARE(fixture->bitResolution(), QVariant(0));
    // Still the starting value of 3 x 1 x 1, so no reply reached the channel count or the bit
    // resolution.
    QCOMPARE(footprintOf(*fixture), 3);
    QVERIFY(isUnread(fixture->dimmingCurve()));
}

// The marked form carries the whole offset in its first element. Decoded as two bytes, {300, -1}
// would become 44 x 256 + 255 = 11519 instead of 300. The second, equal reply is reported too,
// unlike an equal reply to a discovered fixture.
void TestZqDMXFixtureDevice::proxyTakesOnlyAMarkedOffset()
{
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, true, true);
    const QString name = QStringLiteral("fixture_dmx_offset");
    // A blind write comes back marked with -1; each time it is reported.
    fixture->handleFixturePropertyMapByteData(name, byteList({300, -1}));
    fixture->handleFixturePropertyMapByteData(name, byteList({300, -1}));
    QCOMPARE(recorder.reportedValues(name), (QList<QVariant>{300u, 300u}));
    QCOMPARE(fixture->dmx(), QVariant(300u));
    QCOMPARE(recorder.commandCount(), 0);
}

void TestZqDMXFixtureDevice::clearPropertiesForgetsEverything()
{
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, false);
    // Each name first receives a 0, so that an unread value afterwards can only come from the
    // clearing. For the bit resolution the byte 0 means flag 1.
    const QStringList names{"fixture_dmx_offset", "fixture_bit_resolution", "led_mode", "fixture_firmware_version",
                            "curve_type", "umbrisk_temperature", "fixture_startup_warm_white", "fixture_live_scan"};
    for (const QString& name : names)
        fixture->handleFixturePropertyMapByteData(name, byteList({0}));
    recorder.clear();

    fixture->clearProperties();
    QVERIFY(recorder.reports().isEmpty());
    QVERIFY(isUnread(fixture->dmx()));
    for (const QString& name : names) {
        // These two are checked through their own getters, dmx() before the loop and
        // bitResolution() after it.
        if (name != QLatin1String("fixture_dmx_offset") && name != QLatin1String("fixture_bit_resolution"))
            QVERIFY2(isUnread(fixture->getPropertyValue(name)), qPrintable(name));
    }
    // Clearing does not restore the constructed state: a new fixture has flag 0 here, a cleared
    // one is unread.
    QVERIFY(isUnread(fixture->bitResolution()));
}

// A read request drops the cached offset, here 0 x 256 + 10 = 10, and reports it as unread, so
// that no old value is shown while the answer is awaited.
void TestZqDMXFixtureDevice::readRequest()
{
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, true);
    fixture->handleFixturePropertyMapByteData(QStringLiteral("fixture_dmx_offset"), byteList({0, 10}));
    recorder.clear();

    fixture->hardPropertyGet(QStringLiteral("fixture_dmx_offset"));
    QCOMPARE(recorder.commandCount(), 1);
    const ZqCommand* cmd = recorder.command(0);
    QCOMPARE(cmd->command(), ASYNCCMD::FixturePropertyGet);
    QCOMPARE(recorder.lastDorv(), quint32(7));
    QCOMPARE(recorder.lastPort(), quint8(1));
    QCOMPARE(recorder.lastFixture(), fixture->uid());
    const QVector<QVariant>& args = cmd->arguments();
    QCOMPARE(args.size(), ZqCommand::ArgumentCount);
    QCOMPARE(args.at(5), QVariant(0));
    QCOMPARE(args.at(6), QVariant(QStringLiteral("fixture_dmx_offset")));
    QCOMPARE(args.at(8).toULongLong(), kSerial);
    // The offset covers two places, 64 and 65. Slots 9 and 10 both hold the first, slot 11 the
    // last.
    QCOMPARE(args.at(9), QVariant(64));
    QCOMPARE(args.at(10), QVariant(64));
    QCOMPARE(args.at(11), QVariant(65));
    // A read names the fixture by uid in slot 23; a write leaves that slot unset.
    QCOMPARE(args.at(23).toUInt(), fixture->uid());
    // Slot 7 carries the value of a write and slot 13 its extra argument, so a read leaves both
    // invalid.
    QVERIFY(!args.at(7).isValid());
    QVERIFY(!args.at(13).isValid());

    QCOMPARE(recorder.reportedNames(), QStringList{QStringLiteral("fixture_dmx_offset")});
    QVERIFY(isUnread(recorder.reports().first().value));
    QVERIFY(isUnread(fixture->dmx()));
}

void TestZqDMXFixtureDevice::readRequestsThatSendNothing()
{
    const QString name = QStringLiteral("curve_type");
    FixtureRecorder recorder;

    // A proxy never reads: its value stays.
    ZqDMXFixtureDevice* proxy = makeFixture(recorder, true, true);
    proxy->hardPropertySet(name, 4, 0);
    // This proxy is assigned, so the write above also sent a command. Clearing it leaves only the
    // read to be judged.
    recorder.clear();
    proxy->hardPropertyGet(name);
    QCOMPARE(proxy->dimmingCurve(), QVariant(4));

    // An unassigned fixture forgets the value but cannot ask.
    ZqDMXFixtureDevice* unassigned = makeFixture(recorder, false);
    unassigned->setDimmingCurve(4);
    // Without a port the setter stores the 4 itself, which gives the read below something to
    // forget.
    recorder.clear();
    unassigned->hardPropertyGet(name);
    QVERIFY(isUnread(unassigned->getPropertyValue(name)));

    // A name outside the map.
    ZqDMXFixtureDevice* assigned = makeFixture(recorder, true);
    assigned->hardPropertyGet(QStringLiteral("fixture_pixel_count"));

    QCOMPARE(recorder.commandCount(), 0);
    QVERIFY(recorder.reports().isEmpty());
}

// Follows each argument of a write into its slot: the name to 6, the value to 7 and the last
// argument, 2, to 13.
void TestZqDMXFixtureDevice::writeRequestSlots()
{
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, true);
    fixture->hardPropertySet(QStringLiteral("fixture_dmx_offset"), 300, 2);

    QCOMPARE(recorder.commandCount(), 1);
    const ZqCommand* cmd = recorder.command(0);
    QCOMPARE(cmd->command(), ASYNCCMD::FixturePropertySet);
    const QVector<QVariant>& args = cmd->arguments();
    QCOMPARE(args.at(5), QVariant(0));
    QCOMPARE(args.at(6), QVariant(QStringLiteral("fixture_dmx_offset")));
    // The value goes out whole, not split into high and low bytes, although the offset covers two
    // places.
    QCOMPARE(args.at(7), QVariant(300));
    QCOMPARE(args.at(8).toULongLong(), kSerial);
    QCOMPARE(args.at(9), QVariant(64));
    QCOMPARE(args.at(10), QVariant(64));
    QCOMPARE(args.at(11), QVariant(65));
    QCOMPARE(args.at(13), QVariant(2));
    QVERIFY(!args.at(23).isValid());
    QCOMPARE(recorder.reportedNames(), QStringList{QStringLiteral("fixture_dmx_offset")});
    // A discovered fixture reports unread here and not the 300 just sent; a proxy would report the
    // value it was given.
    QVERIFY(isUnread(recorder.reports().first().value));
}

// A write accepts the flag (0 or 1) as well as the bit count (8 or 16) and turns either into the
// inverted byte. So 16 means the same as flag 1 and goes out as byte 0.
void TestZqDMXFixtureDevice::writeBitResolution_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("byte");
    QTest::newRow("flag 0") << 0 << 1;
    QTest::newRow("8 bits") << 8 << 1;
    QTest::newRow("flag 1") << 1 << 0;
    QTest::newRow("16 bits") << 16 << 0;
}

void TestZqDMXFixtureDevice::writeBitResolution()
{
    QFETCH(int, value);
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, true);
    fixture->hardPropertySet(QStringLiteral("fixture_bit_resolution"), value, 0);
    QCOMPARE(recorder.commandCount(), 1);
    const QVector<QVariant>& args = recorder.command(0)->arguments();
    QTEST(args.at(7).toInt(), "byte");
    QCOMPARE(args.at(9), QVariant(110));
    QCOMPARE(args.at(11), QVariant(110));
    // The fixture started with flag 0, so an unread value shows that the write dropped it.
    QVERIFY(isUnread(fixture->bitResolution()));
}

void TestZqDMXFixtureDevice::readOnlyNamesAreNotWritten_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"umbrisk_temperature", "fixture_firmware_version", "is_over_temperature",
                             "was_over_temperature", "current_temperature_celsius", "no_such_property"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestZqDMXFixtureDevice::readOnlyNamesAreNotWritten()
{
    QFETCH(QString, name);
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, true);
    // A reply may still fill a read-only name. The 9 makes it visible if the refused write stored
    // its 4 or cleared the cache.
    fixture->handleFixturePropertyMapByteData(name, byteList({9}));
    recorder.clear();
    fixture->hardPropertySet(name, 4, 0);
    QCOMPARE(recorder.commandCount(), 0);
    QVERIFY(recorder.reports().isEmpty());
    // The name outside the map has no stored value to compare, so for it only the absence of
    // commands and reports counts.
    if (name != QLatin1String("no_such_property"))
        QCOMPARE(fixture->getPropertyValue(name), QVariant(9));
}

// The steps build on each other, so their order fixes the footprints: 2 channels x 1 byte = 2,
// then 2 x 2 bytes = 4, and with control mode 0 finally 5 x 2 = 10. No reply is needed for any of
// them.
void TestZqDMXFixtureDevice::proxyWriteStoresAndApplies()
{
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* proxy = makeFixture(recorder, true, true);

    proxy->hardPropertySet(QStringLiteral("temperature_mode"), 0, 0);
    QCOMPARE(proxy->temperatureMode(), QVariant(0));
    QCOMPARE(footprintOf(*proxy), 2);
    QCOMPARE(recorder.reportedValues(QStringLiteral("fixture_num_chans_per_pixel")), QList<QVariant>{2});
    // The value it was given is reported, and the write still goes out.
    QCOMPARE(recorder.reportedValues(QStringLiteral("temperature_mode")), QList<QVariant>{0});
    QCOMPARE(recorder.commandCount(), 1);

    // A bit count is kept as the flag; the footprint follows at once.
    proxy->hardPropertySet(QStringLiteral("fixture_bit_resolution"), 16, 0);
    QCOMPARE(proxy->bitResolution(), QVariant(1));
    QCOMPARE(footprintOf(*proxy), 4);
    // Index 1 is the second command, since the recorder was not cleared in between. It carries the
    // byte 0 while the proxy itself keeps flag 1.
    QCOMPARE(recorder.command(1)->arguments().at(7), QVariant(0));

    // Unassigned, the proxy keeps the value and sends nothing.
    proxy->disconnectFromPort();
    recorder.clear();
    proxy->hardPropertySet(QStringLiteral("control_mode_num_channels"), 0, 0);
    QCOMPARE(proxy->controlModeChannelNum(), QVariant(0));
    QCOMPARE(footprintOf(*proxy), 10);
    QCOMPARE(recorder.commandCount(), 0);
}

void TestZqDMXFixtureDevice::setterOnAnAssignedFixture_data()
{
    QTest::addColumn<bool>("proxy");
    QTest::newRow("discovered") << false;
    QTest::newRow("proxy") << true;
}

// A setter on an assigned fixture goes through the write request, so the two kinds send the same
// command and differ only in the value they report.
void TestZqDMXFixtureDevice::setterOnAnAssignedFixture()
{
    QFETCH(bool, proxy);
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, true, proxy);
    fixture->setFixedRed(10);

    QCOMPARE(recorder.commandCount(), 1);
    QCOMPARE(recorder.command(0)->command(), ASYNCCMD::FixturePropertySet);
    QCOMPARE(recorder.command(0)->arguments().at(9), QVariant(196));
    // Once from the write request, once from the setter.
    const QList<QVariant> values = recorder.reportedValues(QStringLiteral("fixed_red"));
    QCOMPARE(values.size(), 2);
    // A proxy has stored the 10 by the time of both reports. A discovered fixture is unread in
    // both, as no reply has come in yet.
    for (const QVariant& v : values)
        QVERIFY(proxy ? v == QVariant(10) : isUnread(v));

    // The value it already holds sends nothing.
    fixture->handleFixturePropertyMapByteData(QStringLiteral("fixed_red"), byteList({10}));
    // The reply gives the discovered fixture its 10. The proxy ignores it for lack of a mark but
    // has held 10 since the first call, so both now start from the same value.
    recorder.clear();
    fixture->setFixedRed(10);
    QCOMPARE(recorder.commandCount(), 0);
    QVERIFY(recorder.reports().isEmpty());
}

// With no port to write through, the setter stores the value directly, so mode 0 can be read back
// at once and is not unread as on an assigned fixture.
void TestZqDMXFixtureDevice::setterOnAnUnassignedFixture()
{
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, false);
    fixture->setTemperatureMode(0);
    QCOMPARE(recorder.commandCount(), 0);
    QCOMPARE(recorder.reportedNames(), (QStringList{"temperature_mode", "fixture_num_chans_per_pixel"}));
    QCOMPARE(recorder.reports().at(0).value, QVariant(0));
    // The channel count is announced without a value. The footprint stays at 3 x 1 x 1, where a
    // proxy given the same mode goes to 2.
    QVERIFY(isUnread(recorder.reports().at(1).value));
    // The channel count follows only when the fixture reports the mode.
    QCOMPARE(footprintOf(*fixture), 3);
    QCOMPARE(fixture->temperatureMode(), QVariant(0));
}

// In LED mode 1 the fixed level reads as unread and its getter sends no request, while the LED
// mode and temperature mode stay visible. The level is filled in first, so that there is a 7 to
// hide.
void TestZqDMXFixtureDevice::ledModeOneHidesLevels()
{
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, true);
    fixture->handleFixturePropertyMapByteData(QStringLiteral("fixed_red"), byteList({7}));
    fixture->handleFixturePropertyMapByteData(QStringLiteral("temperature_mode"), byteList({5}));
    fixture->handleFixturePropertyMapByteData(QStringLiteral("led_mode"), byteList({1}));
    recorder.clear();

    QVERIFY(isUnread(fixture->fixedRed()));
    QCOMPARE(fixture->ledMode(), QVariant(1));
    QCOMPARE(fixture->temperatureMode(), QVariant(5));
    QCOMPARE(recorder.commandCount(), 0);

    // The level is forgotten: back in LED mode 0 it is read again.
    fixture->handleFixturePropertyMapByteData(QStringLiteral("led_mode"), byteList({0}));
    recorder.clear();
    // On an assigned fixture the getter of an unread value sends a read request itself. That the 7
    // does not come back shows it was dropped and not just hidden.
    QVERIFY(isUnread(fixture->fixedRed()));
    QCOMPARE(recorder.commandCount(), 1);
    QCOMPARE(recorder.command(0)->arguments().at(9), QVariant(196));
}

void TestZqDMXFixtureDevice::hardReadAsksAgain()
{
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, true);
    fixture->handleFixturePropertyMapByteData(QStringLiteral("temperature_mode"), byteList({5}));
    QCOMPARE(fixture->temperatureMode(), QVariant(5));
    // A getter that finds a cached value answers from it and sends nothing.
    QCOMPARE(recorder.commandCount(), 0);

    // The hard read names only the serial number, yet the temperature mode loses its cached 5 as
    // well. The single command recorded afterwards asks for temperature_mode, so the hard read
    // sends none for the serial number.
    fixture->getProperty(QStringLiteral("zqdmx_serial_number"), true);
    QVERIFY(isUnread(fixture->temperatureMode()));
    QCOMPARE(recorder.commandCount(), 1);
    QCOMPARE(recorder.command(0)->arguments().at(6), QVariant(QStringLiteral("temperature_mode")));
}

// The size is channels x bytes per channel: modes 1 and 2 use 3 channels and mode 0 uses 5, so
// mode 0 at 16-bit gives 5 x 2 = 10. An unread mode is handled like mode 0, and mode 3 gives an
// empty buffer.
void TestZqDMXFixtureDevice::colourFill_data()
{
    QTest::addColumn<int>("controlMode"); // -1: unread
    QTest::addColumn<int>("bitByte");     // EEPROM byte: 1 8-bit, 0 16-bit
    QTest::addColumn<int>("size");
    QTest::newRow("mode 1, 8-bit") << 1 << 1 << 3;
    QTest::newRow("mode 2, 16-bit") << 2 << 0 << 6;
    QTest::newRow("mode 0, 8-bit") << 0 << 1 << 5;
    QTest::newRow("mode 0, 16-bit") << 0 << 0 << 10;
    QTest::newRow("unread mode, 8-bit") << -1 << 1 << 5;
    QTest::newRow("mode 3") << 3 << 1 << 0;
}

void TestZqDMXFixtureDevice::colourFill()
{
    QFETCH(int, controlMode);
    QFETCH(int, bitByte);
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* fixture = makeFixture(recorder, false);
    fixture->handleFixturePropertyMapByteData(QStringLiteral("fixture_bit_resolution"), byteList({bitByte}));
    // For -1 no reply is fed, which leaves the control mode unread.
    if (controlMode >= 0)
        fixture->handleFixturePropertyMapByteData(QStringLiteral("control_mode_num_channels"), byteList({controlMode}));
    const QList<unsigned char> out = fixture->zqDMXFixtureFillColorBuffer(ZqColor(QColor(255, 128, 0)));
    // Only the length is compared, not the colour bytes. The cast matches the int column that
    // QTEST looks up.
    QTEST(int(out.size()), "size");
}

// Names with a place get their first and last number, and the bit resolution value is also turned
// into its byte, so 16 is sent as 0. Names marked -1 get no place and keep their value as it is.
void TestZqDMXFixtureDevice::blindSetArguments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("sent");
    QTest::addColumn<int>("first"); // -1: "invalid"
    QTest::addColumn<int>("last");
    QTest::newRow("address") << "fixture_dmx_offset" << QVariant(300) << QVariant(300) << 64 << 65;
    QTest::newRow("flag 0 is byte 1") << "fixture_bit_resolution" << QVariant(0) << QVariant(1) << 110 << 110;
    QTest::newRow("8 bits is byte 1") << "fixture_bit_resolution" << QVariant(8) << QVariant(1) << 110 << 110;
    QTest::newRow("flag 1 is byte 0") << "fixture_bit_resolution" << QVariant(1) << QVariant(0) << 110 << 110;
    QTest::newRow("16 bits is byte 0") << "fixture_bit_resolution" << QVariant(16) << QVariant(0) << 110 << 110;
    QTest::newRow("curve") << "curve_type" << QVariant(2) << QVariant(2) << 109 << 109;
    QTest::newRow("multi channel") << "multi_channel_enabled" << QVariant(1) << QVariant(1) << 53 << 53;
    QTest::newRow("start-up level") << "fixture_startup_red" << QVariant(9) << QVariant(9) << -1 << -1;
    QTest::newRow("firmware version") << "fixture_firmware_version" << QVariant(9) << QVariant(9) << -1 << -1;
    QTest::newRow("read-only") << "umbrisk_temperature" << QVariant(9) << QVariant(9) << -1 << -1;
}

void TestZqDMXFixtureDevice::blindSetArguments()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(int, first);
    ZqDeviceLib::RecordingSupply supply;
    ZqDeviceLib::Port port(&supply, 3, 0);
    ZqCommand cmd;
    cmd.setCommand(ASYNCCMD::FixturePropertySet);
    // The value has to be in slot 7 before the call, because the port translates it in place: a
    // bit resolution of 8 comes back as 1.
    cmd.arguments()[7] = value;
    port.setBlindSetZqDMXCommandArguements(name, &cmd);

    const QVector<QVariant>& args = cmd.arguments();
    QTEST(args.at(7), "sent");
    if (first < 0) {
        // A name without a place is marked by the string "invalid" in slot 9, where a number would
        // otherwise stand. Readers of that slot must check for it before converting, since toInt()
        // on it gives 0.
        QCOMPARE(args.at(9), QVariant(QStringLiteral("invalid")));
        QVERIFY(!args.at(10).isValid());
        QVERIFY(!args.at(11).isValid());
        QVERIFY(!args.at(13).isValid());
    } else {
        // As in a fixture's own request, slots 9 and 10 both hold the first place, so only the
        // offset has a different number in slot 11.
        QCOMPARE(args.at(9), QVariant(first));
        QCOMPARE(args.at(10), QVariant(first));
        QTEST(args.at(11).toInt(), "last");
        QCOMPARE(args.at(13), QVariant(0));
    }
    // The port only fills in the command it is given; nothing goes out through the supply.
    QCOMPARE(supply.count(), 0);
}

LP_TEST_MAIN(TestZqDMXFixtureDevice)
#include "tst_zqdmxfixturedevice.moc"
