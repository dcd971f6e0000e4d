/*
 * Drives a HybridString, mostly as a FenrowNewFwString and in places as a TrimString, and checks
 * what it caches, reports and sends. Answers come in through handleFixturePropertyVXTypeData.
 * Getters send a read when a value is unread, and setters on an attached string send a write
 * followed by a read; a missing port or the proxy flag changes what is sent. A FixtureRecorder as
 * parent collects reports and commands, and EventLog joins the two where their order matters. Most
 * checks count from the point where makeString has emptied the recorder.
 */
#include "devicelib/fenrownewfwstring.h"
#include "devicelib/port.h"
#include "devicelib/trimstring.h"
#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/zqcommand.h"
#include "support/fixturerecorder.h"
#include "support/recordingsupply.h"
#include "support/testmain.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/zqcolor.h"

#include <QColor>
#include <QSignalSpy>

using ZqDeviceLib::Device;
using ZqDeviceLib::FenrowNewFwString;
using ZqDeviceLib::FixtureRecorder;
using ZqDeviceLib::HybridString;
using ZqDeviceLib::isUnread;
using ZqDeviceLib::TrimString;
using ZqDeviceLib::unreadPropertyValue;

namespace {

// Many reports go out twice, under this number and under the string's own uid, and the tests tell
// the two apart by comparing with it.
constexpr quint32 kSupply = 7;
constexpr quint8 kPort = 1;

// A string on supply 7, port 1 (or on no port), with the reports of getting
// there forgotten.
template <class T = FenrowNewFwString>
T* makeString(FixtureRecorder& recorder, bool attached, bool proxy = false)
{
    auto* string = new T(&recorder);
    // Set before the port is assigned, so the string is already a proxy while it is being
    // attached.
    string->setProxy(proxy);
    if (attached)
        string->assignToPort(kSupply, kPort);
    recorder.clear();
    return string;
}

// Reports and commands as one sequence, in the order they left the string:
// "report <uid> <name>" and "command <code> <slot 12>".
class EventLog : public QObject
{
public:
    // The recorder keeps reports and commands in separate lists, which loses their order relative
    // to each other. Here both signals append to one list. In "command 17 300", 17 is the command
    // code of a read (18 is a write) and 300 is the property code from slot 12.
    explicit EventLog(FixtureRecorder& recorder)
    {
        connect(&recorder, &FixtureRecorder::devicePropertyValue, this,
                [this](Device::Category, quint32 uid, const QString& name, const QVariant&) {
                    events << QStringLiteral("report %1 %2").arg(uid).arg(name);
                });
        connect(&recorder, &FixtureRecorder::fixtureCommand, this,
                [this](quint32, quint8, quint32, ZqCommand* cmd) {
                    events << QStringLiteral("command %1 %2")
                                  .arg(int(cmd->command()))
                                  .arg(cmd->arguments().at(12).toString());
                });
    }
    QStringList events;
};

// Order and repeats are kept, so callers can compare exact sequences.
QStringList namesReportedTo(const FixtureRecorder& recorder, quint32 uid)
{
    QStringList names;
    for (const FixtureRecorder::Report& r : recorder.reports()) {
        if (r.uid == uid)
            names << r.name;
    }
    return names;
}

} // namespace

class TestHybridString : public QObject
{
    Q_OBJECT
private slots:
    void propertyCodes_data();
    void propertyCodes();

    void readOfAnAttachedString();
    void readsThatSendNothing();
    void forcedReadAsksAgain();
    void colourModeReadForgetsTheDepth();
    void readsThatForgetThePixelCount_data();
    void readsThatForgetThePixelCount();

    void colourModeAnswer_data();
    void colourModeAnswer();
    void trimOffsetAnswer();
    void unchangedAnswerOnlyLogs();
    void answersThatAskForTheNodeCount_data();
    void answersThatAskForTheNodeCount();
    void otherAnswers();
    void outlandishAnswersAreHarmless();

    void setterOnAnAttachedString();
    void setterOnADetachedString();
    void setterOfAnEqualValue();
    void proxyWriteKeepsTheValue();
    void pixelResolutionWriteForgetsThePixelCount();
    void unwritableNamesAreNotSent();
    void bitResolutionOnTheWire_data();
    void bitResolutionOnTheWire();

    void clearPropertiesForgetsEverything();
    void colourFill_data();
    void colourFill();
};

// Pairs each property with the code used to read it and the code used to write it. Many are the
// same both ways, but not all: trim_dmx_offset is read with 23 and written with 17. Mixing up the
// two columns would therefore address a different property.
void TestHybridString::propertyCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("readCode");
    QTest::addColumn<int>("writeCode"); // -1: never written
    const struct
    {
        const char* name;
        uint read;
        int write;
    } rows[] = {
        {"fixture_dmx_offset", 28, 28},
        {"trim_dmx_offset", 23, 17},
        {"fixture_pixel_resolution", 22, 16},
        {"fixture_bit_resolution", 348, 336},
        {"dorv_color_mode", 300, 300},
        {"dorv_segment_size", 301, -1},
        {"dorv_segments_per_pixel", 302, 302},
        {"dorv_fan_mode", 308, 308},
        {"dorv_input_mode", 310, 310},
        {"dorv_wash_brightness", 311, 311},
        {"dorv_rainbow_brightness", 350, 339},
        {"dorv_fixed_red", 312, 312},
        {"dorv_fixed_green", 313, 313},
        {"dorv_fixed_blue", 314, 314},
        {"dorv_fixed_amber", 315, 315},
        {"dorv_fixed_white", 316, 316},
        {"dorv_wash_speed", 317, 317},
        {"dorv_wash_direction", 318, 318},
        {"dorv_wash_saturation", 319, 319},
        {"dorv_rainbow_speed", 320, 320},
        {"dorv_rainbow_direction", 321, 321},
        {"dorv_rainbow_saturation", 322, 322},
        {"dorv_rainbow_width", 323, 323},
        {"dorv_display_timeout", 325, 325},
        {"dorv_fade_speed", 326, 326},
        {"dorv_effect", 327, 327},
        {"dorv_dimming_curve", 328, 328},
        {"dorv_segment_orientation", 329, 329},
        {"dorv_display_orientation", 330, 330},
        {"dorv_fan_speed", 332, 332},
        {"trim_startup_red", 500, 500},
        {"trim_startup_green", 501, 501},
        {"trim_startup_blue", 502, 502},
        {"dorv_master_mode", 355, 344},
        {"dorv_master_mode_output", 352, 341},
        {"dorv_send_vexnet_version", 353, 342},
        {"dorv_vexnet_num_ports", 354, 343},
        {"dorv_dmx_trigger", 357, 346},
        {"dorv_dmx_trigger_slot", 356, 345},
        {"dorv_intensity_channel", 358, 347},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.read << row.write;
}

// Sends one read and, where a write code exists, one write for the property, and checks the
// argument slots. The string is attached and not a proxy, so both can leave as commands.
void TestHybridString::propertyCodes()
{
    QFETCH(QString, name);
    QFETCH(uint, readCode);
    QFETCH(int, writeCode);
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, true);

    string->hardPropertyGet(name);
    QCOMPARE(recorder.commandCount(), 1);
    const QVector<QVariant>& read = recorder.command(0)->arguments();
    QCOMPARE(recorder.command(0)->command(), ASYNCCMD::FixturePropertyGet);
    QCOMPARE(read.at(5), QVariant(1));
    // A read carries the property name and the string's uid as well as the code.
    QCOMPARE(read.at(6), QVariant(name));
    QCOMPARE(read.at(12), QVariant(readCode));
    QCOMPARE(read.at(23), QVariant(uint(string->uid())));

    string->hardPropertySet(name, 5, 0);
    quint32 code = 0;
    // writeCode reports through its result whether the property can be written, so code is looked
    // at only after that has been settled.
    QCOMPARE(HybridString::writeCode(name, &code), writeCode >= 0);
    if (writeCode < 0) {
        // Still only the read: the refused write added no command.
        QCOMPARE(recorder.commandCount(), 1);
        return;
    }
    QCOMPARE(code, quint32(writeCode));
    QCOMPARE(recorder.commandCount(), 2);
    const QVector<QVariant>& write = recorder.command(1)->arguments();
    QCOMPARE(recorder.command(1)->command(), ASYNCCMD::FixturePropertySet);
    QCOMPARE(write.at(5), QVariant(1));
    QCOMPARE(write.at(12), QVariant(uint(writeCode)));
    // A write names its property by code only.
    QVERIFY(!write.at(6).isValid());
    QVERIFY(!write.at(23).isValid());
}

// A hard read gives up the cached value before the answer is there. It announces the property as
// unread, first for the supply and then for the string, and sends one command to the string's
// supply and port. The 40 put in beforehand shows that a known value is dropped too.
void TestHybridString::readOfAnAttachedString()
{
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, true);
    const QString name = QStringLiteral("dorv_fixed_red");
    string->handleFixturePropertyVXTypeData(name, 40);
    recorder.clear();

    string->hardPropertyGet(name);
    QCOMPARE(recorder.reports().size(), 2);
    QCOMPARE(recorder.reports().at(0).uid, kSupply);
    QCOMPARE(recorder.reports().at(1).uid, string->uid());
    for (const FixtureRecorder::Report& r : recorder.reports()) {
        QCOMPARE(r.category, Device::Category::Hybrid);
        QCOMPARE(r.name, name);
        QVERIFY(isUnread(r.value));
    }
    QCOMPARE(recorder.commandCount(), 1);
    const QVector<QVariant>& args = recorder.command(0)->arguments();
    QCOMPARE(args.at(5), QVariant(1));
    QCOMPARE(args.at(6), QVariant(name));
    QCOMPARE(args.at(12), QVariant(312u));
    QCOMPARE(args.at(23), QVariant(uint(string->uid())));
    QCOMPARE(recorder.lastDorv(), kSupply);
    QCOMPARE(recorder.lastPort(), kPort);
    QCOMPARE(recorder.lastFixture(), string->uid());
    // The cached value waits for the answer.
    QVERIFY(isUnread(string->getDorvFixedRed()));

    // Nothing is pending per property: each read asks again.
    recorder.clear();
    string->hardPropertyGet(name);
    string->hardPropertyGet(name);
    QCOMPARE(recorder.commandCount(), 2);
}

// No command leaves for a proxy, for a string on no port or for an unknown name. The cases differ
// in the cache: the proxy still holds 40 afterwards, while the detached string has lost it without
// a report.
void TestHybridString::readsThatSendNothing()
{
    const QString name = QStringLiteral("dorv_fixed_red");

    // A proxy leaves even its cache alone.
    FixtureRecorder proxyRecorder;
    HybridString* proxy = makeString(proxyRecorder, true, true);
    proxy->handleFixturePropertyVXTypeData(name, 40);
    proxyRecorder.clear();
    proxy->hardPropertyGet(name);
    QVERIFY(proxyRecorder.reports().isEmpty());
    QCOMPARE(proxyRecorder.commandCount(), 0);
    QCOMPARE(proxy->getDorvFixedRed(), QVariant(40u));

    // A string on no port forgets the value, so it asks once it is attached.
    FixtureRecorder recorder;
    HybridString* detached = makeString(recorder, false);
    detached->handleFixturePropertyVXTypeData(name, 40);
    recorder.clear();
    detached->hardPropertyGet(name);
    QVERIFY(recorder.reports().isEmpty());
    QCOMPARE(recorder.commandCount(), 0);
    // The count below covers both this call and the getter, so attaching must not send a read by
    // itself.
    detached->assignToPort(kSupply, kPort);
    detached->getDorvFixedRed();
    QCOMPARE(recorder.commandCount(), 1);

    // An unknown name asks for nothing.
    recorder.clear();
    detached->hardPropertyGet(QStringLiteral("dorv_fixed_purple"));
    QVERIFY(recorder.reports().isEmpty());
    QCOMPARE(recorder.commandCount(), 0);
}

// The second argument of getProperty decides between the cache and the controller: false returns a
// known value without a command, true drops it and reads again.
void TestHybridString::forcedReadAsksAgain()
{
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, true);
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_effect"), 3);
    recorder.clear();

    // A known value is answered from the cache, announced for the supply.
    string->getProperty(QStringLiteral("dorv_effect"), false);
    QCOMPARE(recorder.commandCount(), 0);
    // One request announces the value twice, so both entries are expected.
    QCOMPARE(recorder.reportedValues(QStringLiteral("dorv_effect")), QList<QVariant>({3u, 3u}));

    recorder.clear();
    string->getProperty(QStringLiteral("dorv_effect"), true);
    QCOMPARE(recorder.commandCount(), 1);
    QVERIFY(isUnread(recorder.reports().last().value));

    // A forced read of a proxy returns what it holds.
    FixtureRecorder proxyRecorder;
    HybridString* proxy = makeString(proxyRecorder, true, true);
    proxy->handleFixturePropertyVXTypeData(QStringLiteral("dorv_effect"), 3);
    proxy->getProperty(QStringLiteral("dorv_effect"), true);
    QCOMPARE(proxyRecorder.reports().last().value, QVariant(3u));
    QCOMPARE(proxyRecorder.commandCount(), 0);
}

// The bit depth follows from the colour mode, so asking for an unread mode also makes the depth
// unread.
void TestHybridString::colourModeReadForgetsTheDepth()
{
    FixtureRecorder recorder;
    EventLog log(recorder);
    HybridString* string = makeString(recorder, true);
    // The log was connected before the string was attached, and makeString empties only the
    // recorder, so the set-up events have to be removed here.
    log.events.clear();

    QVERIFY(isUnread(string->getDorvColorMode()));
    const QString supply = QString::number(kSupply);
    const QString own = QString::number(string->uid());
    // The lost depth comes first. The read then reports the mode as unread under both uids and
    // sends its command, and the getter finally announces the value it returns.
    QCOMPARE(log.events, QStringList({"report " + supply + " fixture_bit_resolution",
                                      "report " + supply + " dorv_color_mode",
                                      "report " + own + " dorv_color_mode", "command 17 300",
                                      "report " + supply + " dorv_color_mode"}));
    QVERIFY(isUnread(recorder.reports().first().value));

    // A proxy forgets the depth too, but sends nothing.
    FixtureRecorder proxyRecorder;
    HybridString* proxy = makeString(proxyRecorder, true, true);
    proxy->getDorvColorMode();
    QCOMPARE(proxyRecorder.reportedNames().first(), QStringLiteral("fixture_bit_resolution"));
    QCOMPARE(proxyRecorder.commandCount(), 0);
}

// The first column picks the getter that the test calls: 0, 1 or 2.
void TestHybridString::readsThatForgetThePixelCount_data()
{
    QTest::addColumn<int>("getter");
    QTest::addColumn<bool>("forgets");
    QTest::newRow("pixel resolution") << 0 << true;
    QTest::newRow("segments per pixel") << 1 << true;
    QTest::newRow("segment size") << 2 << false;
}

// The pixel count depends on the pixel resolution and on the segments per pixel, so reading either
// of them while unread throws the count away. The segment size has no such effect and serves as
// the counter-example.
void TestHybridString::readsThatForgetThePixelCount()
{
    QFETCH(int, getter);
    QFETCH(bool, forgets);
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, true);
    // A known count is needed first, otherwise losing it could not be seen.
    string->setPixelCount(12);
    recorder.clear();

    const QVariant value = getter == 0   ? string->pixelResolution()
                           : getter == 1 ? string->getDorvSegmentsPerPixel()
                                         : string->getDorvSegmentSize();
    QVERIFY(isUnread(value));
    // Dropping the count sends nothing extra; the one command is the read of the property itself.
    QCOMPARE(recorder.commandCount(), 1);
    QCOMPARE(recorder.reportedNames().contains(QStringLiteral("fixture_pixel_count")), forgets);
    QCOMPARE(isUnread(string->pixelCount()), forgets);
}

// The bit resolution is in its stored form, 0 for 8-bit and 1 for 16-bit. The footprint is
// channels times bytes: mode 1 gives 5 x 2 = 10 and mode 2 gives 3 x 1 = 3.
void TestHybridString::colourModeAnswer_data()
{
    QTest::addColumn<uint>("mode");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bitResolution");
    QTest::addColumn<int>("footprint"); // one pixel
    QTest::newRow("0: five 8-bit") << 0u << 5 << 0 << 5;
    QTest::newRow("1: five 16-bit") << 1u << 5 << 1 << 10;
    QTest::newRow("2: three 8-bit") << 2u << 3 << 0 << 3;
    QTest::newRow("3: three 16-bit") << 3u << 3 << 1 << 6;
    QTest::newRow("4: three 8-bit") << 4u << 3 << 0 << 3;
    QTest::newRow("5: three 16-bit") << 5u << 3 << 1 << 6;
    // A mode beyond the known ones falls back to three channels, and 7 takes the 16-bit depth as
    // the other odd modes do.
    QTest::newRow("7: no such mode, odd") << 7u << 3 << 1 << 6;
}

// One answer fixes the number of channels, the depth and the footprint together, so none of them
// has to be asked for.
void TestHybridString::colourModeAnswer()
{
    QFETCH(uint, mode);
    QFETCH(int, channels);
    QFETCH(int, bitResolution);
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, true);

    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_color_mode"), mode);
    QCOMPARE(string->getDorvColorMode(), QVariant(mode));
    QCOMPARE(string->numChannelsPerPixel(), QVariant(channels));
    QCOMPARE(string->bitResolution(), QVariant(bitResolution));
    QTEST(string->footprint().toInt(), "footprint");
    // The getters above found their values known; an unread one would have sent a read.
    QCOMPARE(recorder.commandCount(), 0);

    // Announced for the supply, the layout after the mode.
    QStringList order;
    // Footprint reports are skipped and repeats dropped, so the check fixes only the order in
    // which the names first appear.
    for (const QString& name : namesReportedTo(recorder, kSupply)) {
        if (name != QLatin1String("fixture_footprint") && !order.contains(name))
            order << name;
    }
    QCOMPARE(order.mid(0, 3), QStringList({"dorv_color_mode", "fixture_num_chans_per_pixel",
                                           "fixture_bit_resolution"}));
}

// The trim offset counts pixels while the DMX address counts channels, so an offset of 10 becomes
// 10 x 3 = 30. Only the trim offset is announced, under the string's uid and then the supply's,
// although the address changes with it.
void TestHybridString::trimOffsetAnswer()
{
    FixtureRecorder recorder;
    HybridString* string = makeString<TrimString>(recorder, true);

    string->handleFixturePropertyVXTypeData(QStringLiteral("trim_dmx_offset"), 10);
    QCOMPARE(recorder.reports().size(), 2);
    QCOMPARE(recorder.reports().at(0).uid, string->uid());
    QCOMPARE(recorder.reports().at(1).uid, kSupply);
    QCOMPARE(recorder.reports().at(0).value, QVariant(10u));
    QVERIFY(!recorder.reportedNames().contains(QStringLiteral("fixture_dmx_offset")));
    // Pixels of three channels.
    QCOMPARE(string->dmx(), QVariant(30));
    // QVariant compares numbers across types, so the comparison above would also accept an
    // unsigned 30; the type needs a check of its own.
    QCOMPARE(string->dmx().typeId(), QMetaType::Int);

    // The string's own DMX offset is announced under both uids too.
    recorder.clear();
    string->handleFixturePropertyVXTypeData(QStringLiteral("fixture_dmx_offset"), 45);
    QCOMPARE(recorder.reports().size(), 2);
    QCOMPARE(recorder.reports().at(0).uid, string->uid());
    QCOMPARE(recorder.reports().at(1).uid, kSupply);
    QCOMPARE(string->dmx(), QVariant(45u));
}

// An answer equal to the cached value stops before anything is recomputed or announced, and leaves
// one trace line.
void TestHybridString::unchangedAnswerOnlyLogs()
{
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, true);
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_color_mode"), 1);
    string->setPixelCount(4); // the footprint would change if recomputed
    recorder.clear();
    QSignalSpy logs(&recorder, &FixtureRecorder::log);

    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_color_mode"), 1);
    QVERIFY(recorder.reports().isEmpty());
    // The line shows that the answer arrived, so the silence above is not due to a lost call.
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_FINEST_TRACE);
    QCOMPARE(logs.at(0).at(2).toString(), string->objectName());
    QCOMPARE(logs.at(0).at(3).toString(), QStringLiteral("handleFixturePropertyVXTypeData(): dorv_color_mode = 1"));
}

// Whether the node count is asked for depends only on the pixel count being unread. Announcing the
// pixel count as well happens for the resolution but not for the segments per pixel.
void TestHybridString::answersThatAskForTheNodeCount_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pixelCountUnread");
    QTest::addColumn<bool>("announcesPixelCount");
    QTest::addColumn<bool>("asks");
    QTest::newRow("resolution, count unread") << "fixture_pixel_resolution" << true << true << true;
    QTest::newRow("resolution, count known") << "fixture_pixel_resolution" << false << false << false;
    QTest::newRow("segments, count unread") << "dorv_segments_per_pixel" << true << false << true;
    QTest::newRow("segments, count known") << "dorv_segments_per_pixel" << false << false << false;
}

// An answer that affects the pixel count makes the string ask its supply for the node count if the
// pixel count is unread. The request is a signal of its own with the supply as first argument.
void TestHybridString::answersThatAskForTheNodeCount()
{
    QFETCH(QString, name);
    QFETCH(bool, pixelCountUnread);
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, true);
    // A newly made string already has a pixel count, so the rows with a known count need no
    // set-up.
    if (pixelCountUnread)
        string->setPixelCount(unreadPropertyValue());
    recorder.clear();
    QSignalSpy asks(&recorder, &FixtureRecorder::readFixtureNodeCount);

    string->handleFixturePropertyVXTypeData(name, 4);
    // The answered property is announced first, for the supply, before anything that follows from
    // it.
    QCOMPARE(recorder.reports().first().name, name);
    QCOMPARE(recorder.reports().first().uid, kSupply);
    QTEST(recorder.reportedNames().contains(QStringLiteral("fixture_pixel_count")), "announcesPixelCount");
    QTEST(!asks.isEmpty(), "asks");
    if (!asks.isEmpty())
        QCOMPARE(asks.at(0).at(0).toUInt(), kSupply);
}

// Covers answers with side effects of their own: one that announces a second property, one that is
// ignored, one that changes the footprint, and an unknown name.
void TestHybridString::otherAnswers()
{
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, true);

    // The segment size brings the segments per pixel along, unread or not.
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_segment_size"), 6);
    QCOMPARE(namesReportedTo(recorder, kSupply), QStringList({"dorv_segment_size", "dorv_segments_per_pixel"}));
    QVERIFY(isUnread(recorder.reports().last().value));

    // The depth follows the colour mode, not an answer of its own.
    recorder.clear();
    string->handleFixturePropertyVXTypeData(QStringLiteral("fixture_bit_resolution"), 1);
    QVERIFY(recorder.reports().isEmpty());
    // The ignored answer must not reach the cache either, so the depth is still unread.
    QVERIFY(isUnread(string->bitResolution()));

    // Intensity channels widen the footprint.
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_color_mode"), 2);
    QCOMPARE(string->footprint(), QVariant(3));
    recorder.clear();
    // Mode 2 gives one pixel of three 8-bit channels, hence 3. The two intensity channels come on
    // top of that and make 5.
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_intensity_channel"), 2);
    QCOMPARE(recorder.reports().first().name, QStringLiteral("dorv_intensity_channel"));
    QCOMPARE(string->footprint(), QVariant(5));
    QCOMPARE(string->getDorvIntensityChannel(), QVariant(2u));

    // A name the string does not know changes nothing.
    recorder.clear();
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_fixed_purple"), 2);
    QVERIFY(recorder.reports().isEmpty());
}

// Feeds in the largest unsigned answers and the largest int as a pixel count. The string must come
// out with usable numbers and no attempt at a huge buffer.
void TestHybridString::outlandishAnswersAreHarmless()
{
    FixtureRecorder recorder;
    HybridString* string = makeString<TrimString>(recorder, true);
    string->handleFixturePropertyVXTypeData(QStringLiteral("trim_dmx_offset"), 0xFFFFFFFFu);
    // Three channels for each of 0xFFFFFFFF pixels do not fit into an int, and a plain 32-bit
    // product would wrap; the address must still be positive.
    QVERIFY(string->dmx().toInt() > 0);
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_color_mode"), 0xFFFFFFFFu);
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_intensity_channel"), 0xFFFFFFFFu);
    string->setPixelCount(0x7FFFFFFF);
    // The unknown mode leaves three channels per pixel, as mode 7 does above.
    QCOMPARE(string->numChannelsPerPixel(), QVariant(3));
    QVERIFY(string->zqDMXFixtureFillColorBuffer(ZqColor(QColor(1, 2, 3))).isEmpty());
}

// On an attached string a setter does not trust its own value: the cache becomes unread, the write
// goes out, and a read follows to learn what the controller took.
void TestHybridString::setterOnAnAttachedString()
{
    FixtureRecorder recorder;
    EventLog log(recorder);
    HybridString* string = makeString(recorder, true);
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_fixed_red"), 40);
    log.events.clear();
    recorder.clear();

    string->setDorvFixedRed(41);
    const QString supply = QString::number(kSupply);
    const QString own = QString::number(string->uid());
    // The write reports under the string's uid first and the supply's second, while the read does
    // it the other way round.
    QCOMPARE(log.events, QStringList({"report " + own + " dorv_fixed_red", "report " + supply + " dorv_fixed_red",
                                      "command 18 312", "report " + supply + " dorv_fixed_red",
                                      "report " + own + " dorv_fixed_red", "command 17 312"}));
    for (const FixtureRecorder::Report& r : recorder.reports())
        QVERIFY(isUnread(r.value));
    const QVector<QVariant>& write = recorder.command(0)->arguments();
    QCOMPARE(write.at(5), QVariant(1));
    // The new value travels only in this slot of the write; the reports above carry the unread
    // value instead.
    QCOMPARE(write.at(7), QVariant(41));
    QVERIFY(isUnread(string->getDorvFixedRed()));

    // Through the property system, as the application writes.
    recorder.clear();
    QVERIFY(string->setProperty("dorv_master_mode", 2));
    QCOMPARE(recorder.commandCount(), 2);
    // This property has different codes for writing (344) and reading (355), so a write sent with
    // the read code would show.
    QCOMPARE(recorder.command(0)->arguments().at(12), QVariant(344u));
    QCOMPARE(recorder.command(1)->arguments().at(12), QVariant(355u));
}

// Without a port no answer can be expected, so the new value is kept at once and announced under
// the string's own uid alone.
void TestHybridString::setterOnADetachedString()
{
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, false);

    string->setDorvFanSpeed(3);
    QCOMPARE(recorder.commandCount(), 0);
    QCOMPARE(recorder.reports().size(), 1);
    QCOMPARE(recorder.reports().at(0).uid, string->uid());
    QCOMPARE(recorder.reports().at(0).value, QVariant(3));
    QCOMPARE(string->getDorvFanSpeed(), QVariant(3));
    // A getter announces for the supply, which is none yet.
    QCOMPARE(recorder.reports().last().uid, ZqDeviceLib::FixtureDevice::NoDorv);

    // Intensity channels are the fixture base's: they count at the next footprint.
    string->setDorvIntensityChannel(2);
    // One pixel of three channels plus the two intensity channels gives a footprint of 5.
    string->setPixelCount(1);
    QCOMPARE(string->footprint(), QVariant(5));
}

void TestHybridString::setterOfAnEqualValue()
{
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, true);
    // The answer is stored as an unsigned 9, and the setter below brings a signed one.
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_wash_speed"), 9);
    recorder.clear();
    // Equal across numeric types: the controller is not asked.
    string->setDorvWashSpeed(QVariant(9));
    QVERIFY(recorder.reports().isEmpty());
    QCOMPARE(recorder.commandCount(), 0);
}

// A proxy does not read back after a write, so it keeps the new value as given. An unread cache
// would never be filled by an answer to its own read.
void TestHybridString::proxyWriteKeepsTheValue()
{
    FixtureRecorder recorder;
    HybridString* proxy = makeString(recorder, true, true);

    proxy->setDorvDimmingCurve(2);
    QCOMPARE(namesReportedTo(recorder, kSupply), QStringList({"dorv_dimming_curve"}));
    // The supply's report comes first here, and the proxy's own report carries the value 2 rather
    // than the unread one.
    QCOMPARE(recorder.reports().at(0).uid, kSupply);
    QCOMPARE(recorder.reports().at(1).uid, proxy->uid());
    QCOMPARE(recorder.reports().at(1).value, QVariant(2));
    // The write goes out; the read after it does not.
    QCOMPARE(recorder.commandCount(), 1);
    QCOMPARE(recorder.command(0)->command(), ASYNCCMD::FixturePropertySet);
    QCOMPARE(proxy->getDorvDimmingCurve(), QVariant(2));
}

// Both properties decide how many pixels the string has, so writing either one makes the pixel
// count unread. They differ in when: the pixel resolution drops the count before its write, the
// segments per pixel after the read that follows.
void TestHybridString::pixelResolutionWriteForgetsThePixelCount()
{
    FixtureRecorder recorder;
    EventLog log(recorder);
    HybridString* string = makeString<TrimString>(recorder, true);
    string->setPixelCount(10);
    log.events.clear();

    string->setPixelResolution(2);
    const QString supply = QString::number(kSupply);
    QCOMPARE(log.events.first(), "report " + supply + " fixture_pixel_count");
    // The lost count is event 0, and two more events come before the write, which puts it at index
    // 3. Property code 16 is the write and 22 the read.
    QCOMPARE(log.events.at(3), QStringLiteral("command 18 16"));
    QCOMPARE(log.events.last(), QStringLiteral("command 17 22"));
    QVERIFY(isUnread(string->pixelCount()));

    // Segments per pixel forget it after the read.
    string->setPixelCount(10);
    log.events.clear();
    string->setDorvSegmentsPerPixel(2);
    // With no pixel count in front, the write is already event 2. Two events lie between it and
    // the read at 5.
    QCOMPARE(log.events.at(2), QStringLiteral("command 18 302"));
    QCOMPARE(log.events.at(5), QStringLiteral("command 17 302"));
    QCOMPARE(log.events.last(), "report " + supply + " fixture_pixel_count");
}

// A read-only property and an unknown name are refused in the same quiet way. The refusal has to
// come before the cache is touched.
void TestHybridString::unwritableNamesAreNotSent()
{
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, true);
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_segment_size"), 6);
    recorder.clear();

    string->hardPropertySet(QStringLiteral("dorv_segment_size"), 7, 0);
    string->hardPropertySet(QStringLiteral("dorv_fixed_purple"), 7, 0);
    QCOMPARE(recorder.commandCount(), 0);
    QVERIFY(recorder.reports().isEmpty());
    // The old 6 is still there; a write that had been let through would have left the value
    // unread.
    QCOMPARE(string->getDorvSegmentSize(), QVariant(6u));
}

void TestHybridString::bitResolutionOnTheWire_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("sent");
    // The string's flag: 1 is 8-bit, 0 is 16-bit. The stored form (0 for
    // 8-bit) and bit counts are both taken.
    QTest::newRow("flag 0") << QVariant(0) << 1;
    QTest::newRow("8 bits") << QVariant(8) << 1;
    QTest::newRow("flag 1") << QVariant(1) << 0;
    QTest::newRow("16 bits") << QVariant(16) << 0;
    // The conversion must not depend on the number being a signed int.
    QTest::newRow("unsigned 8") << QVariant(8u) << 1;
    // Neither 0 nor 8, so it is sent as 16-bit like the other remaining values.
    QTest::newRow("negative") << QVariant(-1) << 0;
}

// The depth can be written by hardPropertySet, by a blind set that a port prepares, and by the
// fixture base's setter. All three must put the same flag on the wire, or the string would be
// switched to the wrong depth.
void TestHybridString::bitResolutionOnTheWire()
{
    QFETCH(QVariant, value);
    QFETCH(int, sent);
    const QString name = QStringLiteral("fixture_bit_resolution");

    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, true);
    string->hardPropertySet(name, value, 0);
    QCOMPARE(recorder.commandCount(), 1);
    QCOMPARE(recorder.command(0)->arguments().at(7), QVariant(sent));
    QCOMPARE(recorder.command(0)->arguments().at(12), QVariant(336u));

    ZqDeviceLib::RecordingSupply supply;
    ZqDeviceLib::Port port(&supply, 3, 0);
    ZqCommand blind;
    blind.setCommand(ASYNCCMD::FixturePropertySet);
    // The value goes in unconverted. The port's call replaces it with the flag in the same slot
    // and adds the write code in slot 12.
    blind.arguments()[7] = value;
    port.setBlindSetVXTYPECommandArguements(name, &blind);
    QCOMPARE(blind.arguments().at(7), QVariant(sent));
    QCOMPARE(blind.arguments().at(12), QVariant(336));
    // The port only fills in the command; handing it to the supply is left to the caller.
    QCOMPARE(supply.count(), 0);

    // The fixture base's setter, as the application writes the depth.
    FixtureRecorder baseRecorder;
    HybridString* other = makeString(baseRecorder, true);
    other->setBitResolution(value);
    QCOMPARE(baseRecorder.command(0)->arguments().at(7), QVariant(sent));
    // The write is followed by the read, which uses 348 where the write uses 336.
    QCOMPARE(baseRecorder.command(1)->arguments().at(12), QVariant(348u));
}

// Clearing is silent: no reports and no commands, unlike a hard read, which does both. The loss
// shows only later, when a getter finds its value unread and asks for it.
void TestHybridString::clearPropertiesForgetsEverything()
{
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, true);
    // Each property is answered with 1. For the colour mode that means five 16-bit channels, which
    // is where the 5 below comes from.
    for (const char* name : {"fixture_dmx_offset", "dorv_color_mode", "dorv_fixed_red", "dorv_intensity_channel"})
        string->handleFixturePropertyVXTypeData(QString::fromLatin1(name), 1);
    recorder.clear();

    string->clearProperties();
    QVERIFY(recorder.reports().isEmpty());
    QCOMPARE(recorder.commandCount(), 0);
    QVERIFY(isUnread(string->dmx()));
    // The layout the colour mode gave stays.
    QCOMPARE(string->numChannelsPerPixel(), QVariant(5));

    recorder.clear();
    QVERIFY(isUnread(string->getDorvFixedRed()));
    QVERIFY(isUnread(string->getDorvIntensityChannel()));
    QVERIFY(isUnread(string->bitResolution()));
    // Three getters, three reads; the last belongs to the bit resolution, with its read code 348.
    QCOMPARE(recorder.commandCount(), 3);
    QCOMPARE(recorder.command(2)->arguments().at(12), QVariant(348u));
}

// With the mode unread the fill assumes three channels and no curve, and takes an unread depth as
// 8-bit. A known mode has to agree with the depth: 0, 2 and 4 go with 8-bit, 1, 3 and 5 with
// 16-bit. The rows that break this expect an empty buffer.
void TestHybridString::colourFill_data()
{
    QTest::addColumn<int>("bitResolution"); // -1: unread
    QTest::addColumn<int>("mode");          // -1: unread
    QTest::addColumn<int>("channels");      // 0: nothing to send
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("curve");
    QTest::addColumn<int>("ioMode");
    QTest::newRow("8-bit, mode unread") << 0 << -1 << 3 << 1 << false << int(ColorUtils::IO_RGB);
    QTest::newRow("16-bit, mode unread") << 1 << -1 << 3 << 2 << false << int(ColorUtils::IO_RGB);
    QTest::newRow("depth and mode unread") << -1 << -1 << 3 << 1 << false << int(ColorUtils::IO_RGB);
    QTest::newRow("8-bit, mode 0") << 0 << 0 << 5 << 1 << true << int(ColorUtils::IO_RGBAW);
    QTest::newRow("8-bit, mode 2") << 0 << 2 << 3 << 1 << true << int(ColorUtils::IO_RGB);
    QTest::newRow("8-bit, mode 4") << 0 << 4 << 3 << 1 << true << int(ColorUtils::IO_RGB);
    QTest::newRow("16-bit, mode 1") << 1 << 1 << 5 << 2 << true << int(ColorUtils::IO_RGBAW);
    QTest::newRow("16-bit, mode 3") << 1 << 3 << 3 << 2 << true << int(ColorUtils::IO_RGB);
    QTest::newRow("16-bit, mode 5") << 1 << 5 << 3 << 2 << true << int(ColorUtils::IO_RGB);
    // The mode alone would imply 16-bit, but an unread depth beside a known mode still counts as a
    // mismatch.
    QTest::newRow("depth unread, mode 1") << -1 << 1 << 0 << 0 << false << 0;
    QTest::newRow("8-bit, mode 1") << 0 << 1 << 0 << 0 << false << 0;
    QTest::newRow("16-bit, mode 0") << 1 << 0 << 0 << 0 << false << 0;
    QTest::newRow("16-bit, mode 2") << 1 << 2 << 0 << 0 << false << 0;
    QTest::newRow("8-bit, mode 6") << 0 << 6 << 0 << 0 << false << 0;
}

// Expected bytes come from ColorUtils::updateBuffer itself, so the test checks which curve,
// channel count, byte width and mode the string picks, not the colour arithmetic.
void TestHybridString::colourFill()
{
    QFETCH(int, bitResolution);
    QFETCH(int, mode);
    QFETCH(int, channels);
    QFETCH(int, bytes);
    QFETCH(bool, curve);
    QFETCH(int, ioMode);
    FixtureRecorder recorder;
    HybridString* string = makeString(recorder, false);
    constexpr int kCurve = 2;
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_dimming_curve"), kCurve);
    if (mode >= 0)
        string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_color_mode"), uint(mode));
    // Set after the mode, because the mode's answer sets the depth as well. In the other order the
    // mismatched pairs could not be reached.
    string->setBitResolution(bitResolution < 0 ? unreadPropertyValue() : QVariant(bitResolution));

    // Three different components make a swapped channel visible.
    const ZqColor colour(QColor(250, 120, 10));
    const QList<unsigned char> out = string->zqDMXFixtureFillColorBuffer(colour);
    // For example mode 1 with 16-bit gives 5 x 2 = 10 bytes, and a refused pair gives 0.
    QCOMPARE(int(out.size()), channels * bytes);
    if (channels == 0)
        return;
    // The string holds curve 2 in all rows, yet it is applied only where the mode is known.
    const int c = curve ? kCurve : 0;
    QCOMPARE(out, ColorUtils::updateBuffer(c, c, colour, true, channels, bytes, ColorUtils::IOModeID(ioMode),
                                           ColorUtils::GENERIC_RGB));
    // The curve is the string's: a plain one gives other bytes here.
    if (curve)
        QVERIFY(out != ColorUtils::updateBuffer(0, 0, colour, true, channels, bytes, ColorUtils::IOModeID(ioMode),
                                                ColorUtils::GENERIC_RGB));
}

LP_TEST_MAIN(TestHybridString)
#include "tst_hybridstring.moc"
