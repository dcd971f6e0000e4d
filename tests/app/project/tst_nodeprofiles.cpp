/*
 * Checks the tables of NodeProfileFactory and the NodeProfile objects it creates: the channels,
 * byte counts, names and default IO modes of types 0 to 11, and what numbers outside that range
 * give. In the table-driven tests Qt runs the _data function first and then the test body once per
 * row, which fetches its columns by name. Other tests feed a colour through updateBuffer and read
 * the bytes it leaves in the profile. The badge images are static state of the factory, so their
 * test depends on the order of its own calls.
 */
#include "support/testmain.h"

#include "project/channel.h"
#include "project/nodeprofile.h"
#include "project/nodeprofilefactory.h"
#include "zqcolor/zqcolor.h"

#include <QImage>

#include <memory>

class TestNodeProfiles : public QObject
{
    Q_OBJECT
private slots:
    void layoutsByType_data();
    void layoutsByType();
    void unknownTypeIsEightBitRgbKeepingItsNumber();
    void profilesOfALayoutShareItsChannelsAlone();
    void ioModeToTypeTable_data();
    void ioModeToTypeTable();
    void namesAndDefaults();
    void curveSettersIgnoreValuesAboveTwo();
    void singleChannelReadsOnlyRed();
    void sixteenBitChannelsAreHighByteFirst();
    void badgesFollowThePixelSize();
};

// A row's name is its type number. The test derives the node size from the row: type 3 has five
// channels of 2 bytes each, so its profile must hold 10 bytes.
void TestNodeProfiles::layoutsByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<int>("bytesPerChannel");
    QTest::addColumn<int>("defaultIOMode");
    const QStringList rgb{"Red", "Green", "Blue"};
    const QStringList rgbaw{"Red", "Green", "Blue", "Amber", "White"};
    const QStringList rgbw{"Red", "Green", "Blue", "White"};
    const QStringList rgbww{"Red", "Green", "Blue", "WarmWhite", "CoolWhite"};
    const QStringList rgba{"Red", "Green", "Blue", "Amber"};
    QTest::newRow("0") << 0 << "8-bit RGB" << rgb << 1 << 0;
    QTest::newRow("1") << 1 << "16-bit RGB" << rgb << 2 << 0;
    QTest::newRow("2") << 2 << "8-bit RGBAW" << rgbaw << 1 << 3;
    QTest::newRow("3") << 3 << "16-bit RGBAW" << rgbaw << 2 << 3;
    QTest::newRow("4") << 4 << "8-bit RGBW" << rgbw << 1 << 2;
    QTest::newRow("5") << 5 << "8-bit Single Channel" << QStringList{"Red"} << 1 << 9;
    QTest::newRow("6") << 6 << "8-bit RGBWW" << rgbww << 1 << 4;
    QTest::newRow("7") << 7 << "16-bit RGBWW" << rgbww << 2 << 4;
    QTest::newRow("8") << 8 << "16-bit Single Channel" << QStringList{"Red"} << 2 << 9;
    QTest::newRow("9") << 9 << "16-bit RGBW" << rgbw << 2 << 2;
    QTest::newRow("10") << 10 << "8-bit RGBA" << rgba << 1 << 1;
    QTest::newRow("11") << 11 << "16-bit RGBA" << rgba << 2 << 1;
}

void TestNodeProfiles::layoutsByType()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QStringList, channels);
    QFETCH(int, bytesPerChannel);
    QFETCH(int, defaultIOMode);
    std::unique_ptr<NodeProfile> profile(NodeProfileFactory::createProfile(nullptr, type));
    QCOMPARE(profile->type(), type);
    QCOMPARE(profile->channelCount(), channels.size());
    QCOMPARE(profile->nodeBytes(), int(channels.size()) * bytesPerChannel);
    QStringList names;
    // The names are gathered in channel order, so the list comparison below checks the order as
    // well as the set.
    for (const Channel* c : profile->channels()) {
        names << c->name();
        QCOMPARE(c->bytes(), bytesPerChannel);
    }
    QCOMPARE(names, channels);
    // A new profile starts dark: every byte is zero before the first updateBuffer.
    for (int i = 0; i < profile->nodeBytes(); ++i)
        QCOMPARE(profile->bytes()[i], uchar(0));
    QCOMPARE(profile->curveType(), 0);
    QCOMPARE(profile->onBoardCurveType(), 1);
    QCOMPARE(NodeProfileFactory::nameForType(type), name);
    // The way back from name to type works only while the twelve names stay distinct.
    QCOMPARE(NodeProfileFactory::typeForName(name), type);
    QCOMPARE(NodeProfileFactory::channelsForProfile(type), int(channels.size()));
    QCOMPARE(NodeProfileFactory::bytesPerChannelForProfile(type), bytesPerChannel);
    QCOMPARE(NodeProfileFactory::defaultIOModeIDForNodeType(type), defaultIOMode);
}

void TestNodeProfiles::unknownTypeIsEightBitRgbKeepingItsNumber()
{
    // ignoreMessage has to come before the call that logs. It also fails the test if exactly this
    // text does not appear.
    QTest::ignoreMessage(QtDebugMsg, "BUG: NodeProfileFactory::createProfile trying to create unknown type: 12");
    std::unique_ptr<NodeProfile> profile(NodeProfileFactory::createProfile(nullptr, 12));
    QCOMPARE(profile->type(), 12);
    QCOMPARE(profile->channelCount(), 3);
    QCOMPARE(profile->nodeBytes(), 3);
    // The static lookups do not share the RGB fallback: they answer 0 for a number they do not
    // know, although the profile made for 12 has three channels.
    QCOMPARE(NodeProfileFactory::channelsForProfile(12), 0);
    QCOMPARE(NodeProfileFactory::bytesPerChannelForProfile(-1), 0);
}

// Profiles of one layout share its channels; one given a channel of its own
// keeps it to itself, and profiles going leave the others' channels whole.
void TestNodeProfiles::profilesOfALayoutShareItsChannelsAlone()
{
    std::unique_ptr<NodeProfile> first(NodeProfileFactory::createProfile(nullptr, 0));
    std::unique_ptr<NodeProfile> second(NodeProfileFactory::createProfile(nullptr, 0));
    // This compares lists of pointers, so equality means the very same Channel objects and not
    // just channels that look alike.
    QCOMPARE(first->channels(), second->channels());
    first->addChannel(new Channel(QStringLiteral("Amber"), 1));
    QCOMPARE(first->channels().size(), 4);
    QCOMPARE(first->channels().constLast()->name(), QStringLiteral("Amber"));
    QCOMPARE(second->channels().size(), 3);
    // The order matters: first goes while second still uses the shared channels, third joins them,
    // then second goes. If any profile deleted shared channels on its way out, the loop below
    // would read freed memory.
    first.reset();
    std::unique_ptr<NodeProfile> third(NodeProfileFactory::createProfile(nullptr, 0));
    second.reset();
    QStringList names;
    for (const Channel* c : third->channels())
        names << c->name();
    QCOMPARE(names, QStringList({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")}));
}

// A mode and a byte count together pick the type: mode 3 with 1 byte gives type 2, 8-bit RGBAW.
// Modes outside 0 to 15 and a count of three bytes give -1.
void TestNodeProfiles::ioModeToTypeTable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("type");
    QTest::newRow("spectrane 16") << 11 << 2 << 9;
    QTest::newRow("span rgba 8") << 14 << 1 << 10;
    QTest::newRow("rgbaw 8") << 3 << 1 << 2;
    QTest::newRow("rgbww 16") << 4 << 2 << 7;
    QTest::newRow("single 16") << 9 << 2 << 8;
    QTest::newRow("3 to n 8") << 12 << 1 << 0;
    QTest::newRow("three bytes") << 0 << 3 << -1;
    QTest::newRow("mode 16") << 16 << 1 << -1;
    QTest::newRow("negative mode") << -1 << 1 << -1;
}

void TestNodeProfiles::ioModeToTypeTable()
{
    QFETCH(int, mode);
    QFETCH(int, bytes);
    QFETCH(int, type);
    QCOMPARE(NodeProfileFactory::profileForIOModeIDAndByteCount(mode, bytes), type);
}

void TestNodeProfiles::namesAndDefaults()
{
    QCOMPARE(NodeProfileFactory::nameForType(-1), QString("Invalid Profile Type"));
    QCOMPARE(NodeProfileFactory::nameForType(12), QString("Invalid Profile Type"));
    QCOMPARE(NodeProfileFactory::typeForName("Invalid Profile Type"), -1);
    // An unknown type comes back unchanged as its own default mode, so callers cannot take the
    // result for a valid mode unchecked.
    QCOMPARE(NodeProfileFactory::defaultIOModeIDForNodeType(12), 12);
    QCOMPARE(NodeProfileFactory::defaultIOModeIDForNodeType(-3), -3);
    QCOMPARE(NodeProfileFactory::nameForIOModeID(10), QString("RGB In / 4-ch Spectrane Out"));
    QCOMPARE(NodeProfileFactory::nameForIOModeID(16), QString("Unknown Mode"));
    const QStringList names = NodeProfileFactory::nodeProfileNames();
    QCOMPARE(names.size(), 16);
    QCOMPARE(names.at(5), names.at(12)); // two modes share a name
    QCOMPARE(names.at(15), QString("RGBW In / Out"));
}

void TestNodeProfiles::curveSettersIgnoreValuesAboveTwo()
{
    std::unique_ptr<NodeProfile> profile(NodeProfileFactory::createProfile(nullptr, 0));
    // A refused value leaves the previous one in place rather than being clamped: 5 keeps 0 here,
    // and 3 below keeps the onboard default of 1.
    profile->setCurveType(5);
    QCOMPARE(profile->curveType(), 0);
    profile->setCurveType(2);
    QCOMPARE(profile->curveType(), 2);
    profile->setOnBoardCurveType(3);
    QCOMPARE(profile->onBoardCurveType(), 1);
    profile->setOnBoardCurveType(0);
    QCOMPARE(profile->onBoardCurveType(), 0);
}

void TestNodeProfiles::singleChannelReadsOnlyRed()
{
    std::unique_ptr<NodeProfile> profile(NodeProfileFactory::createProfile(nullptr, 5));
    ZqColor output = ZqColor::fromRgb8(0, 0, 0);
    profile->updateBuffer(output, ZqColor::fromRgb8(200, 10, 250), ColorUtils::GENERIC_RGB, 0, true);
    const uchar first = profile->bytes()[0];
    // The second call changes green, blue, the colour space, the IO mode and the last flag but
    // keeps red at 200. The single byte must come out the same.
    output = ZqColor::fromRgb8(0, 0, 0);
    profile->updateBuffer(output, ZqColor::fromRgb8(200, 255, 0), ColorUtils::SPECTRANE_CIRREL, 11, false);
    QCOMPARE(profile->bytes()[0], first);
    QCOMPARE(int(first), 200); // linear curve
}

void TestNodeProfiles::sixteenBitChannelsAreHighByteFirst()
{
    std::unique_ptr<NodeProfile> profile(NodeProfileFactory::createProfile(nullptr, 1));
    ZqColor output = ZqColor::fromRgb8(0, 0, 0);
    // Red and green each have two different bytes, so swapped bytes would show: 0x1234 must be
    // stored as 0x12, then 0x34. Three channels of 2 bytes fill b[0] to b[5].
    profile->updateBuffer(output, ZqColor::fromRgb16(0x1234, 0xabcd, 0xffff), ColorUtils::GENERIC_RGB, 0, false);
    const uchar* b = profile->bytes();
    QCOMPARE(int(b[0]), 0x12);
    QCOMPARE(int(b[1]), 0x34);
    QCOMPARE(int(b[2]), 0xab);
    QCOMPARE(int(b[3]), 0xcd);
    QCOMPARE(int(b[4]), 0xff);
    QCOMPARE(int(b[5]), 0xff);
}

void TestNodeProfiles::badgesFollowThePixelSize()
{
    NodeProfileFactory::Instance();
    // This holds only as long as nothing earlier in the program has set the image parameters.
    QVERIFY(!NodeProfileFactory::imageForProfile(ColorUtils::IO_RGB, 8)); // nothing built yet
    const int builds = NodeProfileFactory::profileImageBuilds();
    NodeProfileFactory::setProfileImagesParams(QFont(), 15, 15, 1);
    NodeProfileFactory::setProfileImagesParams(QFont(), 15, 15, 1);
    // The second call has the same parameters and must not build again. The counter is static, so
    // only its difference is checked.
    QCOMPARE(NodeProfileFactory::profileImageBuilds(), builds + 1);

    const QImage* rgb = NodeProfileFactory::imageForProfile(ColorUtils::IO_RGB, 8);
    QVERIFY(rgb);
    QCOMPARE(*rgb, QImage(":/profiles/8RGB.png")); // at the base size, as drawn
    QCOMPARE(rgb->size(), QSize(34, 18));
    QCOMPARE(NodeProfileFactory::imageForProfile(ColorUtils::IO_SINGLE_CHANNEL, 16)->width(), 15);
    QCOMPARE(NodeProfileFactory::imageForProfile(ColorUtils::IO_RGBAW, 16)->width(), 51);
    QCOMPARE(NodeProfileFactory::imageForProfile(ColorUtils::IO_SPAN_RGBW, 8)->width(), 42);

    // Going from 15 and 1 to 30 and 2 in the last two arguments doubles the badge, from 34 x 18 to
    // 68 x 36.
    NodeProfileFactory::setProfileImagesParams(QFont(), 15, 30, 2);
    QCOMPARE(NodeProfileFactory::imageForProfile(ColorUtils::IO_RGB, 8)->size(), QSize(68, 36));
    QVERIFY(!NodeProfileFactory::imageForProfile(static_cast<ColorUtils::IOModeID>(16), 8));
}

// The test class is declared in this source file, so its moc output has to be included here as
// well.
LP_TEST_MAIN(TestNodeProfiles)
#include "tst_nodeprofiles.moc"
