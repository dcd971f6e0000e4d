/*
 * Checks how a FixtureDevice stores its properties, reports them through signals and turns pixel
 * data into DMX commands, with no hardware present. RecordingFixture replaces the hardware calls
 * and the colour fill with lists, so a test drives the fixture and then compares what it asked
 * for, what it reported and which bytes its command holds. Much depends on whether the fixture is
 * assigned to a supply: unassigned, it stores a new address or bit resolution at once; assigned,
 * it sends the value out and waits for an answer. Each test builds its own fixture, so no state
 * passes from one test to the next.
 */
#include "devicelib/fixturedevice.h"
#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/zqcommand.h"
#include "support/testmain.h"
#include "zqcolor/zqcolor.h"

#include <QSignalSpy>

#include <limits>
#include <memory>

using ZqDeviceLib::Device;
using ZqDeviceLib::FixtureDevice;
using ZqDeviceLib::isUnread;

namespace {
// A concrete fixture that records what it would ask of the hardware.
class RecordingFixture : public FixtureDevice
{
    Q_OBJECT
public:
    using FixtureDevice::FixtureDevice;
    using FixtureDevice::setBytesPerChannel;
    using FixtureDevice::setIntensityChannels;
    using FixtureDevice::storeLedMode;
    using FixtureDevice::storedLedMode;
    using FixtureDevice::storedBitResolution;

    // Notes the request and delivers no answer, so a value that was unread stays unread after the
    // fixture asks for it.
    void hardPropertyGet(const QString& name) override { gets << name; }
    void hardPropertySet(const QString& name, const QVariant& value, quint8) override
    {
        // The value is recorded but not stored back in the fixture, so a test can see what the
        // fixture holds before the hardware has answered.
        sets << qMakePair(name, value);
    }
    // Counts the call and clears nothing, so values set earlier in a test are not wiped by this
    // override.
    void clearProperties() override { ++cleared; }
    // Gives the same bytes whatever the colour. The bytes of a command therefore show how many
    // pixels were filled, while the fills list shows which colours were asked for and in what
    // order.
    QList<unsigned char> zqDMXFixtureFillColorBuffer(const ZqColor& color) override
    {
        fills << color;
        return pixelBytes;
    }

    QStringList gets;
    QList<QPair<QString, QVariant>> sets;
    QList<ZqColor> fills;
    // The length of this list acts as the number of bytes per pixel. It is empty by default, so a
    // test that expects filled bytes has to set it first.
    QList<unsigned char> pixelBytes;
    int cleared = 0;
};

// Byte i holds i + 1, so a result of 1, 2, 3 proves that copying began at the first byte. The
// values wrap at 256 (index 255 holds 0), so for longer ramps the tests compare sizes and not
// contents.
QVector<quint8> rampOf(int size)
{
    QVector<quint8> bytes(size);
    for (int i = 0; i < size; ++i)
        bytes[i] = quint8(i + 1);
    return bytes;
}

// Turns the QVariant payload into plain ints, so that it can be compared with a literal list
// whatever integer type the command stored.
QList<int> bytesOf(const ZqCommand& cmd)
{
    QList<int> bytes;
    for (const QVariant& v : std::as_const(cmd.miscData()))
        bytes << v.toInt();
    return bytes;
}

// Works for spies on devicePropertyValue, whose arguments are category, uid, property name and
// value; index 2 is the name. The order of emission is kept, so comparing the result also checks
// the order of the reports.
QStringList namesOf(const QSignalSpy& spy)
{
    QStringList names;
    for (const QList<QVariant>& args : spy)
        names << args.at(2).toString();
    return names;
}

// Ready to send: on supply 7, port 1, at DMX address 10.
void attach(RecordingFixture& fixture)
{
    // The address has to come before the port. Once assigned, the fixture would send the address
    // to the hardware and keep its own copy unread, and no command could then be built. The
    // fixture must also be unassigned on entry, because a second assignment is refused.
    fixture.setFirstPixelDMXOffset(10);
    fixture.assignToPort(7, 1);
}
}

// Qt Test runs the private slots in order of declaration; a slot ending in _data supplies the rows
// for the slot of the same name, which then runs once per row.
class TestFixtureDevice : public QObject
{
    Q_OBJECT
private slots:
    void freshFixture();
    void reportsGoToFixtureAndSupply();
    void bitResolutionIsStoredAsAFlag_data();
    void bitResolutionIsStoredAsAFlag();
    void assignedFixtureAsksTheHardware();
    void dmxOffsetHardReads();
    void footprint_data();
    void footprint();
    void assignAndDisconnect();
    void ledModeOneHidesValues();

    void lightDataCommand();
    void lightDataCommandIsBounded();
    void colorDataCommand_data();
    void colorDataCommand();
    void colorDataWithFewerBytesThanTheFootprint();
    void colorDataOfAMillionPixels();
    void channelDataIsSentThroughThePort();
};

void TestFixtureDevice::freshFixture()
{
    RecordingFixture fixture;
    // The uid is read back from the fixture and not written as a number, so the check does not
    // depend on how many devices were made before.
    QCOMPARE(fixture.objectName(), QStringLiteral("FixtureDevice UID[%1]").arg(fixture.uid()));
    QCOMPARE(fixture.name(), QStringLiteral("Fixture UID[%1]").arg(fixture.uid()));
    QCOMPARE(fixture.type(), FixtureDevice::TypeNotSet);
    QCOMPARE(fixture.dorvUID(), quint32(0xFFFFFFFF));
    QCOMPARE(fixture.portIndex(), quint8(255));
    QVERIFY(!fixture.isAssigned());

    QCOMPARE(fixture.pixelCount(), QVariant(1));
    QCOMPARE(fixture.numChannelsPerPixel(), QVariant(3));
    QVERIFY(isUnread(fixture.footprint()));
    QVERIFY(isUnread(fixture.dmx()));
    // Must stand before the three reads below, since gets collects over the whole test. At this
    // point it shows that reading an unread footprint or dmx() asks the hardware for nothing.
    QVERIFY(fixture.gets.isEmpty());
    // Unread values are asked of the hardware when read.
    QVERIFY(isUnread(fixture.bitResolution()));
    QVERIFY(isUnread(fixture.getFirmwareVersion()));
    QVERIFY(isUnread(fixture.firstPixelDMXOffset()));
    QCOMPARE(fixture.gets, QStringList({QStringLiteral("fixture_bit_resolution"),
                                        QStringLiteral("fixture_firmware_version"),
                                        QStringLiteral("fixture_dmx_offset")}));

    QStringList names;
    fixture.appendPropertiesUpToClass(names, fixture.metaObject());
    // Skips the names up to and including "discovered" and compares the rest, order included. If
    // "discovered" were missing, indexOf would give -1 and the whole list would be compared.
    QCOMPARE(names.mid(names.indexOf(QStringLiteral("discovered")) + 1),
             QStringList({QStringLiteral("fixture_dorv"), QStringLiteral("fixture_port_index"),
                          QStringLiteral("fixture_num_chans_per_pixel"),
                          QStringLiteral("fixture_firmware_version"), QStringLiteral("fixture_footprint")}));
}

void TestFixtureDevice::reportsGoToFixtureAndSupply()
{
    RecordingFixture fixture;
    fixture.setDeviceCategory(Device::Category::Fixture);
    fixture.assignToPort(7, 1);
    QSignalSpy values(&fixture, &Device::devicePropertyValue);

    fixture.pixelCount();
    // One read gives two reports, first under the fixture's own uid and then under that of supply
    // 7.
    QCOMPARE(values.count(), 2);
    QCOMPARE(values.at(0).at(1).toUInt(), fixture.uid());
    QCOMPARE(values.at(1).at(1).toUInt(), 7u);
    for (const QList<QVariant>& args : std::as_const(values)) {
        QCOMPARE(args.at(0).value<Device::Category>(), Device::Category::Fixture);
        QCOMPARE(args.at(2).toString(), QStringLiteral("fixture_pixel_count"));
    }

    values.clear();
    fixture.footprint();
    // The footprint differs from the pixel count: reading it reports once, under the supply uid
    // alone.
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(1).toUInt(), 7u);

    // Through the property mechanism too.
    values.clear();
    fixture.getProperty(QStringLiteral("fixture_num_chans_per_pixel"), false);
    // QStringList(3, name) is a list of three equal names, so reading through getProperty is
    // expected to give three reports of this one property.
    QCOMPARE(namesOf(values), QStringList(3, QStringLiteral("fixture_num_chans_per_pixel")));
}

void TestFixtureDevice::bitResolutionIsStoredAsAFlag_data()
{
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<int>("stored");
    // The setter takes either a bit count or the flag itself. Of the values tried, 8 and 0 become
    // flag 0, while 16, 1 and the unusual count 12 become flag 1.
    QTest::newRow("8 bits") << QVariant(8) << 0;
    QTest::newRow("16 bits") << QVariant(16) << 1;
    QTest::newRow("flag 1") << QVariant(1) << 1;
    QTest::newRow("flag 0") << QVariant(0) << 0;
    QTest::newRow("other count") << QVariant(12) << 1;
}

void TestFixtureDevice::bitResolutionIsStoredAsAFlag()
{
    QFETCH(QVariant, given);
    QFETCH(int, stored);
    RecordingFixture fixture;
    QSignalSpy values(&fixture, &Device::devicePropertyValue);
    // The fixture is unassigned, so the setter stores the flag itself and sends one report, under
    // the fixture's own uid.
    fixture.setBitResolution(given);
    QCOMPARE(fixture.storedBitResolution(), QVariant(stored));
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(1).toUInt(), fixture.uid());
    QCOMPARE(values.at(0).at(2).toString(), QStringLiteral("fixture_bit_resolution"));
    QCOMPARE(values.at(0).at(3), QVariant(stored));

    // The same value again, in either form, reports nothing.
    fixture.setBitResolution(given);
    // Passes the flag where the line before passed the original form. For the 16-bit row that is
    // 16 and then 1; both match the stored 1, so the report count stays at one.
    fixture.setBitResolution(stored);
    QCOMPARE(values.count(), 1);
    QVERIFY(fixture.sets.isEmpty());
}

void TestFixtureDevice::assignedFixtureAsksTheHardware()
{
    RecordingFixture fixture;
    fixture.setDeviceCategory(Device::Category::Hybrid);
    fixture.assignToPort(7, 1);
    QSignalSpy values(&fixture, &Device::devicePropertyValue);

    // An assigned fixture writes to the hardware and keeps its value until the
    // hardware answers; a hybrid string reads the value back at once.
    fixture.setBitResolution(16);
    QCOMPARE(fixture.sets.size(), 1);
    QCOMPARE(fixture.sets.at(0).first, QStringLiteral("fixture_bit_resolution"));
    QCOMPARE(fixture.sets.at(0).second, QVariant(1));
    QCOMPARE(fixture.gets, QStringList(QStringLiteral("fixture_bit_resolution")));
    // RecordingFixture never answers the read, so the stored value is still unread although a 1
    // was sent out.
    QVERIFY(isUnread(fixture.storedBitResolution()));
    QCOMPARE(values.count(), 1);
    // The single report from the setter carries the unread value and not the 1 that was sent, so a
    // listener does not see an unconfirmed setting as fact.
    QVERIFY(isUnread(values.at(0).at(3)));

    fixture.setFirstPixelDMXOffset(40);
    // Index 1, because sets still holds the bit resolution written above as its first entry.
    QCOMPARE(fixture.sets.at(1).first, QStringLiteral("fixture_dmx_offset"));
    QCOMPARE(fixture.sets.at(1).second, QVariant(40));
    QVERIFY(isUnread(fixture.dmx()));

    // A hybrid string is its own supply: reads report under the supply uid too.
    values.clear();
    fixture.bitResolution();
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(1).toUInt(), 7u);
    QCOMPARE(values.at(0).at(2).toString(), QStringLiteral("fixture_bit_resolution"));
}

void TestFixtureDevice::dmxOffsetHardReads()
{
    RecordingFixture fixture;
    QSignalSpy values(&fixture, &Device::devicePropertyValue);
    fixture.setFirstPixelDMXOffset(10);
    QCOMPARE(fixture.dmx(), QVariant(10));
    fixture.setFirstPixelDMXOffset(10);
    // Covers both calls: the first address is reported, and setting the same one again on an
    // unassigned fixture that is no proxy stays silent.
    QCOMPARE(values.count(), 1);

    // A known address is read from the hardware only on a hard read.
    fixture.firstPixelDMXOffset();
    QVERIFY(fixture.gets.isEmpty());
    // The hard read is requested through another property, and the footprint itself asks for
    // nothing. The check relies on the hard-read state still holding when firstPixelDMXOffset() is
    // called next.
    fixture.getProperty(QStringLiteral("fixture_footprint"), true);
    fixture.firstPixelDMXOffset();
    QCOMPARE(fixture.gets, QStringList(QStringLiteral("fixture_dmx_offset")));

    // A proxy has no hardware to ask, and reports even an unchanged address.
    fixture.gets.clear();
    fixture.setProxy(true);
    fixture.firstPixelDMXOffset();
    QVERIFY(fixture.gets.isEmpty());
    values.clear();
    // The address is already 10, the case that gave no report further up. Here one is expected,
    // because the fixture is now a proxy.
    fixture.setFirstPixelDMXOffset(10);
    QCOMPARE(values.count(), 1);
}

void TestFixtureDevice::footprint_data()
{
    QTest::addColumn<int>("bytesPerChannel");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QVariant>("intensity");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("footprint");
    const QVariant unread = ZqDeviceLib::unreadPropertyValue();
    // The footprint is bytes per channel times channels times pixels, so this row gives 1 * 3 * 1
    // = 3. An unread intensity adds nothing.
    QTest::newRow("one RGB pixel") << 1 << 3 << unread << 1 << 3;
    QTest::newRow("four RGB pixels") << 1 << 3 << unread << 4 << 12;
    QTest::newRow("16-bit RGBW") << 2 << 4 << unread << 12 << 96;
    // The intensity channel counts as one more channel in each pixel: 2 * (4 + 1) * 12 = 120,
    // against 96 in the row above without it.
    QTest::newRow("intensity channel") << 2 << 4 << QVariant(1) << 12 << 120;
    QTest::newRow("no pixels") << 1 << 3 << unread << 0 << 0;
    // 2 * 3 * 1000000000 is 6000000000, more than an int can hold. The footprint is expected to
    // stop at the largest int and not wrap to a negative or small number.
    QTest::newRow("count past int") << 2 << 3 << unread << 1000000000 << std::numeric_limits<int>::max();
}

void TestFixtureDevice::footprint()
{
    QFETCH(int, bytesPerChannel);
    QFETCH(int, channels);
    QFETCH(QVariant, intensity);
    QFETCH(int, pixels);
    QFETCH(int, footprint);
    RecordingFixture fixture;
    // The shape of a pixel is set before the spy exists, so the reports counted below come from
    // setPixelCount alone.
    fixture.setBytesPerChannel(quint8(bytesPerChannel));
    fixture.setIntensityChannels(intensity);
    fixture.setNumChannelsPerPixel(channels);

    QSignalSpy values(&fixture, &Device::devicePropertyValue);
    fixture.setPixelCount(pixels);
    // Changing the count also recomputes the footprint. The count is reported twice and then the
    // footprint twice, so a listener hears the cause before the result.
    QCOMPARE(namesOf(values), QStringList({QStringLiteral("fixture_pixel_count"),
                                           QStringLiteral("fixture_pixel_count"),
                                           QStringLiteral("fixture_footprint"),
                                           QStringLiteral("fixture_footprint")}));
    QCOMPARE(values.at(0).at(3), QVariant(pixels));
    // Index 3 is the last of the four reports and has to carry the new footprint already, not the
    // one from before the change.
    QCOMPARE(values.at(3).at(3), QVariant(footprint));
    QCOMPARE(fixture.footprint(), QVariant(footprint));

    // Recomputing gives the same; an unread shape gives an unread footprint.
    fixture.updateFootPrint();
    QCOMPARE(fixture.footprint(), QVariant(footprint));
    fixture.setNumChannelsPerPixel(ZqDeviceLib::unreadPropertyValue());
    QVERIFY(isUnread(fixture.footprint()));
}

void TestFixtureDevice::assignAndDisconnect()
{
    RecordingFixture fixture;
    QSignalSpy logs(&fixture, &Device::log);
    QSignalSpy assigned(&fixture, &FixtureDevice::assignFixtureToPort);
    QSignalSpy disconnected(&fixture, &FixtureDevice::disconnectProxyFixture);
    QSignalSpy values(&fixture, &Device::devicePropertyValue);

    fixture.assignToPort(5, 2);
    // Argument 0 of the log signal is the priority and argument 3 the text. The spy is never
    // cleared, so indices 0 to 3 follow the four assign and disconnect calls in turn.
    QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_FINER_TRACE);
    QCOMPARE(logs.at(0).at(3).toString(), QStringLiteral("Assigning to Dorv [5] Port [2]."));
    QCOMPARE(namesOf(values), QStringList({QStringLiteral("fixture_dorv"), QStringLiteral("fixture_port_index")}));
    QCOMPARE(values.at(0).at(0).value<Device::Category>(), Device::Category::Fixture);
    QCOMPARE(assigned.count(), 1);
    QCOMPARE(assigned.at(0), QList<QVariant>({5u, quint8(2), fixture.uid(), fixture.name()}));

    // A fixture has to be disconnected before it can move. This second assignment gives a warning
    // that names the current place, keeps supply 5 and port 2, and does not emit
    // assignFixtureToPort again.
    fixture.assignToPort(6, 3);
    QCOMPARE(logs.count(), 2);
    QCOMPARE(logs.at(1).at(0).value<LOGPRIORITY>(), LOG_WARNING);
    QCOMPARE(logs.at(1).at(3).toString(), QStringLiteral("Already assigned to to Dorv [5] Port [2]."));
    QCOMPARE(fixture.dorvUID(), 5u);
    QCOMPARE(fixture.portIndex(), quint8(2));
    QCOMPARE(assigned.count(), 1);

    fixture.disconnectFromPort();
    QCOMPARE(logs.at(2).at(3).toString(), QStringLiteral("Disconnecting from Dorv [5] Port [2]."));
    QCOMPARE(disconnected.count(), 1);
    // The signal still names supply 5 and port 2, although the fixture has given up both by the
    // time the call returns. A receiver needs the old place to know what to release.
    QCOMPARE(disconnected.at(0), QList<QVariant>({5u, quint8(2), fixture.uid()}));
    QVERIFY(!fixture.isAssigned());

    // Disconnecting twice does no harm: it logs a warning, emits nothing, and leaves the same
    // unassigned values that a fresh fixture has.
    fixture.disconnectFromPort();
    QCOMPARE(logs.at(3).at(0).value<LOGPRIORITY>(), LOG_WARNING);
    QCOMPARE(logs.at(3).at(3).toString(), QStringLiteral("Already disconnected."));
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(fixture.dorvUID(), quint32(0xFFFFFFFF));
    QCOMPARE(fixture.portIndex(), quint8(255));
}

void TestFixtureDevice::ledModeOneHidesValues()
{
    RecordingFixture fixture;
    // Both values are made known before the mode changes. Otherwise the unread results below would
    // prove nothing about mode 1.
    fixture.setBitResolution(8);
    fixture.setFirstPixelDMXOffset(10);
    fixture.storeLedMode(1);
    QVERIFY(isUnread(fixture.bitResolution()));
    QVERIFY(isUnread(fixture.firstPixelDMXOffset()));
    // Outside mode 1 an unread result would send a request to the hardware; in mode 1 the getters
    // hide the value without asking.
    QVERIFY(fixture.gets.isEmpty());

    // Lost while in mode 1: the mode is reported.
    QSignalSpy values(&fixture, &Device::devicePropertyValue);
    fixture.setDiscovered(false);
    QCOMPARE(namesOf(values), QStringList(QStringLiteral("led_mode")));

    // Found again: the values held in mode 1 go, and the mode is read afresh.
    fixture.setDiscovered(true);
    QVERIFY(fixture.isDiscovered());
    // Counts one clear over the loss and the return together. The repeated setDiscovered(true)
    // further down must not add another, since the fixture is then already discovered.
    QCOMPARE(fixture.cleared, 1);
    QVERIFY(isUnread(fixture.storedLedMode()));
    fixture.setDiscovered(true);
    QCOMPARE(fixture.cleared, 1);
}

void TestFixtureDevice::lightDataCommand()
{
    RecordingFixture fixture;
    // Refused because the fixture has no port. After assignToPort the data is still refused, now
    // for want of an address, so both are needed.
    QVERIFY(!fixture.createLightDataCommand(rampOf(8)));
    fixture.assignToPort(7, 1);
    QVERIFY(!fixture.createLightDataCommand(rampOf(8))); // address unread
    // Needed before attach(), which can store an address and assign a port only while the fixture
    // is unassigned.
    fixture.disconnectFromPort();

    attach(fixture);
    // Unread footprint: three bytes, one RGB pixel.
    std::unique_ptr<ZqCommand> cmd(fixture.createLightDataCommand(rampOf(8)));
    QVERIFY(cmd);
    QCOMPARE(cmd->command(), ASYNCCMD::SendZqDMX);
    // Argument 22 of the command carries the DMX start address, here the 10 set by attach().
    QCOMPARE(cmd->arguments().at(22), QVariant(10));
    QCOMPARE(bytesOf(*cmd), QList<int>({1, 2, 3}));

    // Two pixels of three channels make a footprint of 6, so six of the eight bytes given are now
    // sent. Unlike the address, a pixel count set on an assigned fixture takes effect at once.
    fixture.setPixelCount(2);
    cmd.reset(fixture.createLightDataCommand(rampOf(8)));
    QCOMPARE(bytesOf(*cmd), QList<int>({1, 2, 3, 4, 5, 6}));
}

void TestFixtureDevice::lightDataCommandIsBounded()
{
    RecordingFixture fixture;
    attach(fixture);
    fixture.setPixelCount(2);
    // A vector shorter than the footprint gives no command, not a read past it.
    QVERIFY(!fixture.createLightDataCommand(rampOf(5)));
    QVERIFY(!fixture.createLightDataCommand({}));

    // A footprint past a universe is cut to one.
    fixture.setPixelCount(200);
    QCOMPARE(fixture.footprint(), QVariant(600));
    // The length is checked against the 512 bytes to be sent and not against the footprint of 600:
    // 511 bytes are one short, while 512 would be enough.
    QVERIFY(!fixture.createLightDataCommand(rampOf(511)));
    std::unique_ptr<ZqCommand> cmd(fixture.createLightDataCommand(rampOf(600)));
    QVERIFY(cmd);
    QCOMPARE(cmd->miscData().size(), 512);
}

void TestFixtureDevice::colorDataCommand_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QList<int>>("bytes");
    QTest::addColumn<int>("fills");
    const QList<int> red = {255, 0, 0};
    const QList<int> green = {0, 255, 0};
    // Colours red, green; a fixture fill gives 9, 8 for one pixel.
    QTest::newRow("driver-chip string") << int(FixtureDevice::TypeDravicString) << 3 << red + green + red << 0;
    QTest::newRow("RDM fixture uses plain RGB") << int(FixtureDevice::TypeRdm) << 2 << red + green << 0;
    QTest::newRow("serialised fixture fills") << int(FixtureDevice::TypeZqDMX) << 3 << QList<int>({9, 8, 9, 8, 9, 8})
                                              << 3;
    QTest::newRow("hybrid string fills") << int(FixtureDevice::TypeHybridString) << 1 << QList<int>({9, 8}) << 1;
}

void TestFixtureDevice::colorDataCommand()
{
    QFETCH(int, type);
    QFETCH(int, pixels);
    QFETCH(QList<int>, bytes);
    QFETCH(int, fills);
    RecordingFixture fixture;
    fixture.setFixtureType(FixtureDevice::FixtureType(type));
    fixture.pixelBytes = {9, 8};
    // The fill gives two bytes per pixel, so the shape has to have two channels as well. With the
    // default three, three pixels would have a footprint of 9 against 6 bytes filled, and the
    // shortage would be logged.
    if (type == FixtureDevice::TypeZqDMX || type == FixtureDevice::TypeHybridString)
        fixture.setNumChannelsPerPixel(2);
    fixture.setPixelCount(pixels);
    QCOMPARE(fixture.footprint(), QVariant(int(bytes.size())));

    // Type, shape and pixel count are already set here, so the missing port and address are what
    // make this call return null.
    QVERIFY(!fixture.createColorDataCommand({Qt::red}, false));
    attach(fixture);
    QSignalSpy logs(&fixture, &Device::log);
    std::unique_ptr<ZqCommand> cmd(fixture.createColorDataCommand({QColor(Qt::red), QColor(Qt::green)}, false));
    QVERIFY(cmd);
    QCOMPARE(cmd->command(), ASYNCCMD::SendZqDMX);
    QCOMPARE(cmd->arguments().at(22), QVariant(10));
    QCOMPARE(bytesOf(*cmd), bytes);
    // No log means that the bytes produced cover the footprint exactly; a shortage is logged once
    // for each missing byte.
    QCOMPARE(logs.count(), 0);
    QCOMPARE(fixture.fills.size(), fills);
    // Guards the access to index 1. The row with a single fill checks the number of fills and the
    // bytes, but not the colour.
    if (fills > 1) {
        QCOMPARE(fixture.fills.at(0), ZqColor(QColor(Qt::red)));
        QCOMPARE(fixture.fills.at(1), ZqColor(QColor(Qt::green)));
    }
}

void TestFixtureDevice::colorDataWithFewerBytesThanTheFootprint()
{
    RecordingFixture fixture;
    fixture.setFixtureType(FixtureDevice::TypeZqDMX);
    fixture.pixelBytes = {7};
    fixture.setPixelCount(2); // footprint 6, the fill gives one byte a pixel
    attach(fixture);
    QSignalSpy logs(&fixture, &Device::log);
    std::unique_ptr<ZqCommand> cmd(fixture.createColorDataCommand({Qt::blue}, false));
    QCOMPARE(bytesOf(*cmd), QList<int>({7, 7}));
    // One message per missing byte: the footprint is 6 and two pixels give two bytes, which leaves
    // four.
    QCOMPARE(logs.count(), 4);
    QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_FINER_TRACE);
    QCOMPARE(logs.at(0).at(3).toString(),
             QStringLiteral("********* node buffer size is smaller than the footprint !!! **\n\n"));

    // No pixels (with an unread footprint, three bytes are due): nothing at
    // all, except for a driver-chip string, whose missing bytes are logged.
    fixture.setPixelCount(0);
    fixture.setNumChannelsPerPixel(ZqDeviceLib::unreadPropertyValue());
    // Drops the four messages from above, so the counts below belong to the commands without
    // pixels.
    logs.clear();
    cmd.reset(fixture.createColorDataCommand({Qt::blue}, false));
    // The command exists but is empty. Having no pixels is not treated as a failure, which would
    // have returned null.
    QVERIFY(cmd->miscData().isEmpty());
    QCOMPARE(logs.count(), 0);
    fixture.setFixtureType(FixtureDevice::TypeDravicString);
    cmd.reset(fixture.createColorDataCommand({Qt::blue}, false));
    QVERIFY(cmd->miscData().isEmpty());
    // Three bytes are due for an unread footprint and the string has no pixel to supply them, so
    // three messages are logged.
    QCOMPARE(logs.count(), 3);
}

void TestFixtureDevice::colorDataOfAMillionPixels()
{
    // The pixel count is the hardware's word; the command still holds one universe.
    RecordingFixture fixture;
    fixture.setFixtureType(FixtureDevice::TypeZqDMX);
    fixture.pixelBytes = {1, 2, 3};
    attach(fixture);
    fixture.setPixelCount(1000000);
    QSignalSpy logs(&fixture, &Device::log);
    std::unique_ptr<ZqCommand> cmd(fixture.createColorDataCommand({Qt::red, Qt::green}, false));
    QCOMPARE(cmd->miscData().size(), 512);
    QCOMPARE(logs.count(), 0);
    // The work has to be bounded as well as the result. At three bytes per pixel, 171 fills
    // already cover the 512 bytes (171 * 3 = 513), so a loop over the million pixels would fail
    // here.
    QVERIFY(fixture.fills.size() <= 512);

    fixture.setFixtureType(FixtureDevice::TypeDravicString);
    cmd.reset(fixture.createColorDataCommand({Qt::red, Qt::green}, false));
    QCOMPARE(cmd->miscData().size(), 512);
    // Bytes 0 to 2 are the red pixel, so index 3 is the red part of the second pixel and index 4
    // its green part.
    QCOMPARE(cmd->miscData().at(3).toInt(), 0); // second pixel green
    QCOMPARE(cmd->miscData().at(4).toInt(), 255);
}

void TestFixtureDevice::channelDataIsSentThroughThePort()
{
    RecordingFixture fixture;
    QSignalSpy sent(&fixture, &FixtureDevice::fixtureCommand);
    fixture.setPixelCount(1);
    fixture.setFixtureChannelData(rampOf(3)); // unassigned
    attach(fixture);
    fixture.setFixtureChannelData(rampOf(2)); // too short
    // Covers both calls above: neither data for an unassigned fixture nor two bytes for a
    // footprint of 3 may emit a command.
    QCOMPARE(sent.count(), 0);

    fixture.setFixtureChannelData(rampOf(5));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toUInt(), 7u);
    QCOMPARE(sent.at(0).at(1).value<quint8>(), quint8(1));
    QCOMPARE(sent.at(0).at(2).toUInt(), fixture.uid());
    // The signal hands over a raw pointer, and whoever receives it has to delete the command. Here
    // the test is the receiver, so it takes ownership.
    std::unique_ptr<ZqCommand> cmd(sent.at(0).at(3).value<ZqCommand*>());
    QCOMPARE(cmd->command(), ASYNCCMD::SendZqDMX);
    QCOMPARE(cmd->arguments().at(22), QVariant(10));
    QCOMPARE(bytesOf(*cmd), QList<int>({1, 2, 3}));
}

// The moc include that follows is needed because the classes marked Q_OBJECT are declared in this
// .cpp and not in a header.
LP_TEST_MAIN(TestFixtureDevice)
#include "tst_fixturedevice.moc"
