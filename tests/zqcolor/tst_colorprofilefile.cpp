/*
 * Feeds small XML profile files to the tristimulus factory and checks which records change, which
 * stay as they were, and whether the colour matching still gets usable numbers. The helpers build
 * the text from the inside out, channels first and then the profile around them; a test parses it
 * and reads the result back through record(). The factory is a shared instance and parsing edits
 * its records in place, so an edit can outlast the test that made it. A new test should therefore
 * use an id whose values no other test relies on.
 */
#include "support/messagecatcher.h"
#include "support/testmain.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/huelockprofilefactory.h"
#include "zqcolor/huelockprofile.h"
#include "zqcolor/tristimulus.h"
#include "zqcolor/tristimulusfactory.h"
#include "zqcolor/zqcolor.h"

#include <QBuffer>
#include <cmath>

using C = ColorUtils;

namespace {

// The configuration is derived from the id, so a test names only the profile and the variant: 0
// for the X, Y, Z values, 1 for the natural ones.
Tristimulus* record(int id, int variant = 0)
{
    return TristimulusFactory::getInstance()->getTristimulus(
        C::HuelockProfileID(id), C::nChannelConfigurationForHuelockProfileID(C::HuelockProfileID(id)), variant);
}

bool parse(const QByteArray& xml)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened, because QBuffer ignores setData() while it
    // is open.
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    return TristimulusFactory::getInstance()->parseXML(&buffer);
}

// The index is not range-checked and the channel markup goes in unescaped, so a test can write an
// id out of range or nest one profile inside another.
QByteArray profile(int index, const QByteArray& channels)
{
    return "<Profile name=\"p\" index=\"" + QByteArray::number(index) + "\">" + channels + "</Profile>";
}

QByteArray channel(int index, const char* name, double X, double Y, double Z, const QByteArray& extra = {})
{
    return QStringLiteral("<Channel name=\"%1\" index=\"%2\" X=\"%3\" Y=\"%4\" Z=\"%5\" %6/>")
        .arg(QLatin1String(name)).arg(index).arg(X).arg(Y).arg(Z).arg(QString::fromLatin1(extra))
        .toLatin1();
}

// Gives X as 1000 to 4000, Y as 500 to 503 and Z as 0 to 300. With natural set, the same elements
// also carry Xn 10 to 13, Yn 20 and Zn 30, so a mix-up between the two variants shows in the
// numbers.
QByteArray fourChannels(bool natural)
{
    QByteArray out;
    const char* names[] = {"Red-Orange", "Green", "Blue", "BSY"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = natural ? QByteArray("Xn=\"") + QByteArray::number(10 + i) + "\" Yn=\"20\" Zn=\"30\""
                                     : QByteArray();
        out += channel(i, names[i], 1000 * (i + 1), 500 + i, 100 * i, n);
    }
    return out;
}

} // namespace

class TestColorProfileFile : public QObject
{
    Q_OBJECT
private slots:
    void replacesVariantZeroOnly();
    void naturalValuesReplaceVariantOne();
    void sharedValuesStaySeparate();
    void sameIndexMovesTheEarlierUp();
    void indexRange_data();
    void indexRange();
    void laterInvalidProfileKeepsEarlier();
    void otherChannelCounts();
    void hostileFiles_data();
    void hostileFiles();
    void profileWithoutIndexIsGenericRgb();
};

void TestColorProfileFile::replacesVariantZeroOnly()
{
    Tristimulus* before = record(13);
    QVERIFY(parse("<Profiles>" + profile(13, fourChannels(false)) + "</Profiles>"));
    QCOMPARE(record(13), before); // changed in place, seen by every holder
    QCOMPARE(HuelockProfileFactory::instance()->getProfile(C::FLARE_SPECTRANE_GEN4)->getTristimulus(), before);
    QCOMPARE(*before->getX(), (QVector<double>{1000, 2000, 3000, 4000}));
    QCOMPARE(before->getChannelNames(), (QStringList{"Red-Orange", "Green", "Blue", "BSY"}));
    // The chromaticity must follow the new values as X / (X + Y + Z): channel 0 has 1000, 500 and
    // 0, which gives about 0.667. A vertex left over from the old values would fail here.
    QCOMPARE(before->vertices().at(0).x(), 1000.0 / 1500.0);
    // The natural data keep their built-in values.
    QVERIFY(*record(13, 1)->getX() != *before->getX());
    QCOMPARE(record(13, 1)->getX()->size(), 4);
}

void TestColorProfileFile::naturalValuesReplaceVariantOne()
{
    QVERIFY(parse("<Profiles>" + profile(16, fourChannels(true)) + "</Profiles>"));
    QCOMPARE(*record(16, 1)->getX(), (QVector<double>{10, 11, 12, 13}));
    QCOMPARE(*record(16, 1)->getZ(), (QVector<double>{30, 30, 30, 30}));
    QCOMPARE(record(16, 1)->getChannelNames(), record(16, 0)->getChannelNames());
    QCOMPARE(*record(16, 0)->getX(), (QVector<double>{1000, 2000, 3000, 4000}));
}

void TestColorProfileFile::sharedValuesStaySeparate()
{
    // Copies the numbers rather than the pointer, since records are edited in place. Ids 1 and 24
    // start with equal values, yet replacing id 1 with four channels must leave id 24 with its own
    // five.
    const QVector<double> before = *record(24)->getX();
    QVERIFY(parse("<Profiles>" + profile(1, fourChannels(false)) + "</Profiles>"));
    QCOMPARE(*record(1)->getX(), (QVector<double>{1000, 2000, 3000, 4000}));
    QCOMPARE(*record(24)->getX(), before);
    QCOMPARE(record(24)->numChannels(), 5);
}

void TestColorProfileFile::sameIndexMovesTheEarlierUp()
{
    // A channel is inserted at its index instead of overwriting what stands there: A goes to 0, B
    // to 1, then C takes 1 and pushes B to 2. The X values move along with the names.
    QVERIFY(parse("<Profiles>"
                  + profile(17, channel(0, "A", 1, 1, 1) + channel(1, "B", 2, 2, 2) + channel(1, "C", 3, 3, 3))
                  + "</Profiles>"));
    QCOMPARE(record(17)->getChannelNames(), (QStringList{"A", "C", "B"}));
    QCOMPARE(*record(17)->getX(), (QVector<double>{1, 3, 2}));
}

void TestColorProfileFile::indexRange_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("38") << 38 << true;
    QTest::newRow("-1") << -1 << true;
    QTest::newRow("39") << 39 << false;
    QTest::newRow("-2") << -2 << false;
}

void TestColorProfileFile::indexRange()
{
    QFETCH(int, index);
    QFETCH(bool, accepted);
    MessageCatcher catcher;
    const bool ok = parse("<Profiles>" + profile(index, channel(0, "R", 7, 8, 9) + channel(1, "G", 1, 2, 3)
                                                            + channel(2, "B", 3, 2, 1))
                          + "</Profiles>");
    QCOMPARE(ok, accepted);
    QCOMPARE(catcher.messages().contains(QStringLiteral("invalid profile definition")), !accepted);
    // A refused id still yields a record, so acceptance is read from the marker X = 7 of the first
    // channel. value(0) gives 0.0 for an empty list, which counts as not replaced.
    const Tristimulus* t = TristimulusFactory::getInstance()->getTristimulus(C::HuelockProfileID(index), C::RGB, 0);
    QCOMPARE(t->getX()->value(0) == 7.0, accepted);
}

void TestColorProfileFile::laterInvalidProfileKeepsEarlier()
{
    MessageCatcher catcher;
    // Index 40 is out of range and ends the parse. Profile 18 comes before it and keeps its new
    // values; profile 19 comes after it and is not applied, although it is valid itself.
    QVERIFY(!parse("<Profiles>" + profile(18, fourChannels(false)) + profile(40, fourChannels(false))
                   + profile(19, fourChannels(false)) + "</Profiles>"));
    QCOMPARE(catcher.messages(), QStringList{"invalid profile definition"});
    QCOMPARE(*record(18)->getX(), (QVector<double>{1000, 2000, 3000, 4000}));
    QVERIFY(*record(19)->getX() != (QVector<double>{1000, 2000, 3000, 4000}));
}

void TestColorProfileFile::otherChannelCounts()
{
    QByteArray five = fourChannels(false) + channel(4, "Extra", 1, 1, 1);
    QVERIFY(parse("<Profiles>" + profile(12, five) + "</Profiles>"));
    QCOMPARE(record(12)->numChannels(), 5);
    // The layout still has four channels: the solver reads the first four.
    double yxy[3] = {1.0, 0.4, 0.35};
    // Starting at -1 makes a level that the solver never writes fail the range check.
    double levels[4] = {-1, -1, -1, -1};
    C::convertYxyToNChannel(yxy, levels, C::RGBW, C::AMBREL_RGBW_GEN4, true, 0);
    for (double l : levels)
        QVERIFY(l >= 0.0 && l <= 1.0);
}

void TestColorProfileFile::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("id");
    // None of the indexes 100, -5 and 7 is a position in a list of three, and only the last
    // channel brings natural values, so the two variants get unequal input.
    QTest::newRow("positions past the end") << profile(20, channel(100, "A", 1, 1, 1) + channel(-5, "B", 2, 2, 2)
                                                               + channel(7, "C", 3, 3, 3, "Xn=\"1\" Yn=\"1\" Zn=\"1\""))
                                            << 20;
    QTest::newRow("one channel") << profile(31, channel(0, "Only", 1, 1, 1)) << 31;
    QTest::newRow("no channels") << profile(32, QByteArray()) << 32;
    // X + Y + Z is 0 for each channel, so a chromaticity computed from them would divide by zero.
    QTest::newRow("dark channels") << profile(33, channel(0, "A", 0, 0, 0) + channel(1, "B", 0, 0, 0)
                                                      + channel(2, "C", 0, 0, 0) + channel(3, "D", 0, 0, 0))
                                   << 33;
    // Besides text that is no finite number, three values of 1e308 add up to more than a double
    // can hold, so their sum becomes infinite.
    QTest::newRow("not numbers") << profile(35, "<Channel name=\"A\" index=\"x\" X=\"nan\" Y=\"inf\" Z=\"-inf\"/>"
                                                "<Channel index=\"1\" X=\"1e308\" Y=\"1e308\" Z=\"1e308\"/>"
                                                "<Channel index=\"2\" X=\"\" Y=\"abc\"/>")
                                 << 35;
    QTest::newRow("channel outside a profile") << QByteArray("<Channel index=\"0\" X=\"1\" Y=\"1\" Z=\"1\"/>")
                                                      + profile(36, fourChannels(false))
                                               << 36;
    QTest::newRow("profile inside a profile")
        << QByteArray("<Profile index=\"37\">" + channel(0, "A", 5, 5, 5) + profile(34, fourChannels(true))
                      + channel(1, "B", 6, 6, 6) + "</Profile>")
        << 37;
    // Each level repeats the one before it 16 times, so one f stands for 16^5 = 1048576 copies of
    // a, and the body asks for eight of them.
    QTest::newRow("entity expansion")
        << QByteArray("<!DOCTYPE P [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                      "<P>&f;&f;&f;&f;&f;&f;&f;&f;</P>")
        << 0;
    // The explicit length is needed because the data begin with a zero byte, where a plain C
    // string would end. The 12 bytes include the literal's own terminating zero.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe<<<>>>\x01\x02", 12) << 0;
    QTest::newRow("external entity") << QByteArray("<!DOCTYPE P [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                                   "<Profiles><Profile index=\"&x;\"/></Profiles>")
                                     << 0;
}

void TestColorProfileFile::hostileFiles()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, id);
    MessageCatcher catcher;
    // The result is ignored on purpose: some rows may parse and others not, and only the state of
    // the records afterwards matters.
    parse(xml);
    // Whatever the file said, the records stay usable by the colour matching.
    const auto profileId = C::HuelockProfileID(id);
    const C::ChannelConfiguration config = C::nChannelConfigurationForHuelockProfileID(profileId);
    Tristimulus* t = TristimulusFactory::getInstance()->getTristimulus(profileId, config, 0);
    QCOMPARE(t->getX()->size(), t->getY()->size());
    double x = 0, y = 0;
    // With x + y above 1 the point lies outside the real chromaticities, so the search has to deal
    // with a target beyond the gamut. The result is not compared.
    t->closestPtOnGamut(0.9, 0.9, x, y);
    for (double target : {0.2, 0.33, 0.5}) {
        double yxy[3] = {1.0, target, target};
        double levels[C::MaxChannels];
        C::convertYxyToNChannel(yxy, levels, config, profileId, true, 0);
        for (int k = 0; k < C::configChannelCount(config); ++k)
            QVERIFY(!(levels[k] < 0.0) && !(levels[k] > 1.0));
    }
    ZqColor c = ZqColor::fromRgbF(0.5, 0.2, 0.1, 1.0, profileId);
    (void)c.toNChannel16(config, profileId, -1, 0);
    unsigned char out[10];
    C::convertZqColorToDMX(c, false, C::configChannelCount(config), 2, out, 1, 1, profileId,
                           C::defaultIOModeIDForHuelockProfileID(profileId));
}

void TestColorProfileFile::profileWithoutIndexIsGenericRgb()
{
    // A missing index counts as id 0, and the three channels land in its RGB record. A test run
    // after this one in the same process would find these values there.
    QVERIFY(parse("<Profiles><Profile name=\"x\">" + channel(0, "R", 4, 1, 0) + channel(1, "G", 1, 4, 0)
                  + channel(2, "B", 1, 1, 4) + "</Profile></Profiles>"));
    QCOMPARE(*record(0)->getX(), (QVector<double>{4, 1, 1}));
    // Other layouts of id 0 keep their own records.
    QCOMPARE(TristimulusFactory::getInstance()->getTristimulus(C::GENERIC_RGB, C::RGBW, 0), record(3));
    QCOMPARE(record(3)->numChannels(), 4);
}

LP_TEST_MAIN(TestColorProfileFile)
#include "tst_colorprofilefile.moc"
