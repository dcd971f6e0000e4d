/*
 * Pins down the built-in tables behind the colour code: the profile ids and their names, the I/O
 * modes each profile offers, and the tristimulus records in their two variants. The tests read
 * them through the three factories and compare pointers where two lookups must give the same
 * object, and values where separate objects must only agree. Nearly all of this is reading; the
 * exception is the last test, which parses XML into the shared factory and so changes what later
 * lookups of those ids return.
 */
#include "support/messagecatcher.h"
#include "support/testmain.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/huelockprofile.h"
#include "zqcolor/huelockprofilefactory.h"
#include "zqcolor/iomode.h"
#include "zqcolor/iomodefactory.h"
#include "zqcolor/tristimulus.h"
#include "zqcolor/tristimulusfactory.h"

#include <QBuffer>
#include <QSet>

using C = ColorUtils;

namespace {

Tristimulus* record(int id, C::ChannelConfiguration config, int variant = 0)
{
    return TristimulusFactory::getInstance()->getTristimulus(C::HuelockProfileID(id), config, variant);
}

HueLockProfile* profile(int id)
{
    return HuelockProfileFactory::instance()->getProfile(C::HuelockProfileID(id));
}

// Compares content, not identity: two records of different ids count as equal when their numbers
// match exactly and their channel names agree. The profile id is left out of the comparison.
bool sameValues(const Tristimulus* a, const Tristimulus* b)
{
    return *a->getX() == *b->getX() && *a->getY() == *b->getY() && *a->getZ() == *b->getZ()
           && a->getChannelNames() == b->getChannelNames();
}

// Tells rounded data from data with fractions, which serves builtInTableShape() as a cheap
// fingerprint of each table entry. An empty record counts as whole.
bool wholeNumbers(const Tristimulus* t)
{
    for (const QVector<double>* list : {t->getX(), t->getY(), t->getZ()})
        for (double v : *list)
            if (v != std::floor(v))
                return false;
    return true;
}

} // namespace

// The slots run in the order declared here, and parseStopsAtBrokenMarkup() has to stay behind
// builtInTableShape(). It rewrites id 26, while the table test expects both variants of ids 25 to
// 30 to be equal.
class TestColorProfiles : public QObject
{
    Q_OBJECT
private slots:
    void channelConfigurations();
    void profileIdLists();
    void profileTable();
    void profileFallbacks();
    void ioModes();
    void ioModeUnknownIds();
    void genericRecordByConfiguration();
    void recordsPerId();
    void builtInTableShape();
    void parseXmlWithoutDevice();
    void parseStopsAtBrokenMarkup();
};

void TestColorProfiles::channelConfigurations()
{
    QCOMPARE(C::configChannelCount(C::RGBAW), 5);
    QCOMPARE(C::configChannelCount(C::RGBWW), 5);
    QCOMPARE(C::configChannelCount(C::RGBW), 4);
    QCOMPARE(C::configChannelCount(C::ChannelConfiguration(0)), 0);
    QCOMPARE(C::configChannelCount(C::ChannelConfiguration(7)), 0);
    QCOMPARE(C::nameForChannelConfiguration(C::SingleChannel), QStringLiteral("Single Channel"));
    QCOMPARE(C::nameForChannelConfiguration(C::ChannelConfiguration(9)), QStringLiteral("Unknown"));
    // The mapping is inverted against the bool: true gives 0 and false gives 1, in step with the
    // variants, where 0 is the Huelock data and 1 the natural data.
    QCOMPARE(C::gamutTypeFromHueLockEnabled(true), 0);
    QCOMPARE(C::gamutTypeFromHueLockEnabled(false), 1);
}

void TestColorProfiles::profileIdLists()
{
    const auto without = C::huelockProfileIDList(false);
    QCOMPARE(without.size(), 37);
    QVERIFY(!without.contains(C::SINGLE_CHANNEL));
    const auto with = C::huelockProfileIDList(true);
    QCOMPARE(with.size(), 38);
    // Position equals id only in the full list. The short list leaves out the single channel
    // profile, which is id 4, so the ids behind it sit one place earlier there.
    for (int i = 0; i < 38; ++i)
        QCOMPARE(int(with.at(i)), i);
    QCOMPARE(C::huelockProfileIDName(C::HuelockProfileID(27)), C::huelockProfileIDName(C::GENERIC_RGB));
    const QMap<int, QString> names = C::huelockProfileIDNameMap();
    QCOMPARE(names.size(), 38);
    QCOMPARE(names.value(25), QStringLiteral("Generic RGB"));
    QCOMPARE(names.value(13), QStringLiteral("Flare Spectrane gen4"));
    QCOMPARE(C::huelockProfileIDNameList(false).size(), 37);
    QCOMPARE(C::huelockProfileIDNameList(true).at(4), QStringLiteral("Single Channel"));
}

void TestColorProfiles::profileTable()
{
    QCOMPARE(profile(1)->name(), QStringLiteral("Fenrow/Flare ZRT"));
    QCOMPARE(profile(1)->getChannelConfiguration(), C::RGBAW);
    QCOMPARE(profile(1)->getAvailableIOModeIDs(), (QList<C::IOModeID>{C::IO_RGB, C::IO_RGB_TO_RGBAW, C::IO_RGBAW}));
    QVERIFY(profile(1)->getDefaultIsHuelockEnabled(C::IO_RGB));
    QVERIFY(profile(1)->getDefaultIsHuelockEnabled(C::IO_RGB_TO_RGBAW));
    QVERIFY(!profile(1)->getDefaultIsHuelockEnabled(C::IO_RGBAW));
    QVERIFY(profile(5)->getDefaultIsHuelockEnabled(C::IO_RGBA));
    QVERIFY(!profile(5)->getDefaultIsHuelockEnabled(C::IO_RGBW)); // not one of its modes
    for (int id : {21, 22}) {
        for (C::IOModeID mode : profile(id)->getAvailableIOModeIDs()) {
            QVERIFY(mode >= 12 && mode <= 15);
            QVERIFY(!profile(id)->getDefaultIsHuelockEnabled(mode));
        }
    }
    QCOMPARE(profile(20)->getDefaultIOModeID(), C::IO_RGB_TO_SPECTRANE);
    QCOMPARE(profile(13)->getDefaultIOModeID(), C::IO_SPECTRANE);
    // Profile 20 already defaults to a mode with RGB input, so both calls agree. Profile 13
    // defaults to the four-channel mode and needs a different answer here.
    QCOMPARE(profile(20)->getDefaultIOModeID3toN(), C::IO_RGB_TO_SPECTRANE);
    QCOMPARE(profile(13)->getDefaultIOModeID3toN(), C::IO_RGB_TO_SPECTRANE);
    // For these profiles the answer is IO_RGB although they do not offer that mode, so a caller
    // must not assume that the result is in the list of available modes.
    for (int id : {3, 23, 24}) {
        QCOMPARE(profile(id)->getDefaultIOModeID3toN(), C::IO_RGB);
        QVERIFY(!profile(id)->getAvailableIOModeIDs().contains(C::IO_RGB));
    }
    QCOMPARE(C::defaultCurveTypeForHuelockProfileID(C::GENERIC_RGBW), 0);
    QCOMPARE(C::defaultCurveTypeForHuelockProfileID(C::UMBRISK_RGB_CLASS), 1);
    QCOMPARE(C::defaultIOModeIDForHuelockProfileID(C::TESMOR_MV4_RGBA), C::IO_RGBA);
    QVERIFY(C::defaultHueLockEnabled(C::SPECTRANE_CIRREL, 4));
    QCOMPARE(C::ioModesForHuelockProfileID(C::SINGLE_CHANNEL), QList<C::IOModeID>{C::IO_SINGLE_CHANNEL});

    // Every profile has its variant-0 record and a Huelock default for each of its modes.
    for (C::HuelockProfileID id : C::huelockProfileIDList(true)) {
        // These ids have no profile of their own: getProfile() answers with profile 0, while the
        // tristimulus factory keeps a separate record for each of them, so the pointer comparison
        // below would fail.
        if (id >= 25 && id <= 30)
            continue;
        HueLockProfile* p = profile(id);
        QVERIFY(p->getTristimulus());
        QCOMPARE(p->getTristimulus(), record(id, p->getChannelConfiguration(), 0));
        QCOMPARE(p->getChannelNames(), p->getTristimulus()->getChannelNames());
        QCOMPARE(C::nChannelConfigurationForHuelockProfileID(id), p->getChannelConfiguration());
        QCOMPARE(C::defaultCurveTypeForHuelockProfileID(id), p->getDefaultOnboardCurve());
        QVERIFY(p->getAvailableIOModeIDs().contains(p->getDefaultIOModeID()));
    }
}

void TestColorProfiles::profileFallbacks()
{
    // The three ids cover a gap inside the range, one below it and one just past the last id, 37.
    // All of them give the same object as profile 0, not a copy and not null.
    QCOMPARE(profile(25), profile(0));
    QCOMPARE(profile(-1), profile(0));
    QCOMPARE(profile(38), profile(0));
    QCOMPARE(profile(0)->name(), QStringLiteral("Generic RGB"));
}

void TestColorProfiles::ioModes()
{
    IOModeFactory* f = IOModeFactory::instance();
    // Two modes may share one display name, so a name cannot be used to find its mode again.
    QCOMPARE(f->nameForIOModeID(C::IO_RGB_TO_RGBA), QStringLiteral("RGB In / RGBA Out"));
    QCOMPARE(f->nameForIOModeID(C::IO_SPAN_RGB_TO_RGBA), QStringLiteral("RGB In / RGBA Out"));
    QCOMPARE(f->nameForIOModeID(C::IO_SPAN_RGBW), QStringLiteral("RGBW In / Out"));
    QVERIFY(f->ioModeIs3toN(C::IO_RGB) && f->ioModeIsNtoN(C::IO_RGB));
    for (int id : {5, 6, 7, 8, 10}) {
        QVERIFY(f->ioModeIs3toN(C::IOModeID(id)));
        QVERIFY(!f->ioModeIsNtoN(C::IOModeID(id)));
    }
    QVERIFY(f->ioModeIs3toN(C::IO_SPAN_RGB_TO_RGBA) && f->ioModeIsNtoN(C::IO_SPAN_RGB_TO_RGBA));
    QVERIFY(f->ioModeIs3toN(C::IO_SPAN_RGB_TO_RGBW) && f->ioModeIsNtoN(C::IO_SPAN_RGB_TO_RGBW));
    // The lists are compared in order, so a mode that allows both states must name Enabled first.
    const QList<C::HueLockMode> off{C::Disabled}, on{C::Enabled}, both{C::Enabled, C::Disabled};
    QCOMPARE(f->availableHueLockEnabled(C::IO_RGBAW), off);
    QCOMPARE(f->availableHueLockEnabled(C::IO_SINGLE_CHANNEL), off);
    QCOMPARE(f->availableHueLockEnabled(C::IO_RGB_TO_SPECTRANE), on);
    QCOMPARE(f->availableHueLockEnabled(C::IO_SPECTRANE), both);
    QCOMPARE(f->ioMode(C::IO_SPECTRANE)->inputChannelConfiguration(), C::RGBW);
    QCOMPARE(f->ioMode(C::IO_SPECTRANE)->index(), C::IO_SPECTRANE);
    for (int id = 0; id <= 15; ++id)
        QVERIFY(!f->availableHueLockEnabled(C::IOModeID(id)).isEmpty());
}

void TestColorProfiles::ioModeUnknownIds()
{
    IOModeFactory* f = IOModeFactory::instance();
    // The known ids run from 0 to 15, so 16 is the first one past the end. An unknown id gives a
    // null mode, and the other queries answer with an empty or false value.
    for (int id : {16, -1, 1000}) {
        QVERIFY(!f->ioMode(C::IOModeID(id)));
        QCOMPARE(f->nameForIOModeID(C::IOModeID(id)), QString());
        QVERIFY(!f->ioModeIs3toN(C::IOModeID(id)));
        QVERIFY(!f->ioModeIsNtoN(C::IOModeID(id)));
        QVERIFY(f->availableHueLockEnabled(C::IOModeID(id)).isEmpty());
    }
    QVERIFY(!f->ioMode(C::IOModeID(16))); // asking added nothing
}

void TestColorProfiles::genericRecordByConfiguration()
{
    for (int variant : {0, 1}) {
        // For id 0 the configuration picks the record, and the answer is the very object that id
        // 3, 1 or 2 uses. An edit to one of those is therefore seen through id 0 as well.
        QCOMPARE(record(0, C::RGBW, variant), record(3, C::RGBW, variant));
        QCOMPARE(record(0, C::RGBAW, variant), record(1, C::RGBAW, variant));
        QCOMPARE(record(0, C::RGBWW, variant), record(2, C::RGBWW, variant));
        for (C::ChannelConfiguration config : {C::RGB, C::RGBA, C::SingleChannel, C::ChannelConfiguration(9)}) {
            QCOMPARE(record(0, config, variant), record(0, C::RGB, variant));
            QCOMPARE(record(0, config, variant)->numChannels(), 3);
        }
    }
    // The single channel profile has a record with three channels too, so its size cannot be taken
    // from the configuration. builtInTableShape() leaves id 4 out of that check.
    QCOMPARE(record(4, C::SingleChannel)->numChannels(), 3);
}

void TestColorProfiles::recordsPerId()
{
    // An id without data of its own gets a separate record that carries the requested id and
    // starts with the generic RGB values, so it can be edited without touching id 0.
    for (int id : {25, 30, 38, 99, -5}) {
        Tristimulus* t = record(id, C::RGB);
        QCOMPARE(int(t->profileID()), id);
        QVERIFY(sameValues(t, record(0, C::RGB)));
        QVERIFY(t != record(0, C::RGB));
    }
    // These pairs hold equal numbers in separate objects, in both variants, so replacing one by
    // XML leaves its partner alone.
    const QList<QPair<int, int>> shared{{1, 24}, {6, 3}, {5, 23}};
    for (const auto& pair : shared) {
        for (int variant : {0, 1}) {
            Tristimulus* a = record(pair.first, C::nChannelConfigurationForHuelockProfileID(C::HuelockProfileID(pair.first)), variant);
            Tristimulus* b = record(pair.second, C::nChannelConfigurationForHuelockProfileID(C::HuelockProfileID(pair.second)), variant);
            QVERIFY(a != b);
            QVERIFY(sameValues(a, b));
        }
    }
    QCOMPARE(record(7, C::RGB), record(7, C::RGB));
    // The fourth channel of this natural record is zero in X, Y and Z. That is why
    // builtInTableShape() asks for a positive Y in variant 0 only.
    const QVector<double> whiteOff{*record(15, C::RGBW, 1)->getX()};
    QCOMPARE(whiteOff.at(3), 0.0);
    QCOMPARE(record(15, C::RGBW, 1)->getY()->at(3), 0.0);
    QCOMPARE(record(15, C::RGBW, 1)->getZ()->at(3), 0.0);
    // Only the two variants exist; anything else is answered with the natural data.
    QCOMPARE(record(10, C::RGB, 7), record(10, C::RGB, 1));
    QCOMPARE(record(1, C::RGBAW, 0)->getX()->at(0), 2160.7717);
    QCOMPARE(record(1, C::RGBAW, 1)->getX()->at(0), 4677.0);
}

void TestColorProfiles::builtInTableShape()
{
    // Ids whose two variants hold the same numbers. The check below works in both directions: a
    // listed id must match, and one that is not listed must differ, apart from 25 to 30, which
    // repeat the generic data.
    const QSet<int> sameVariants{0, 2, 4, 7, 8, 9, 21, 22, 34};
    const QSet<int> wholeNatural{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 31, 32, 33, 35, 36, 37};
    const QSet<int> wholeHuelock{10, 11, 12, 13, 21, 22, 31, 32, 33};
    const QMap<QString, QStringList> layouts{
        {"RGBA", {"Red", "Green", "Blue", "Amber"}},
        {"RGBW", {"Red", "Green", "Blue", "White"}},
        {"Spectrane", {"Red-Orange", "Green", "Blue", "BSY"}}};
    int numbers = 0;
    QList<const Tristimulus*> distinct;
    // Collects each set of values once, comparing by content, so that pairs such as 1 and 24 are
    // not counted twice. Each new set adds three numbers per channel, for example 12 for a record
    // with four channels.
    auto note = [&](const Tristimulus* t) {
        for (const Tristimulus* seen : qAsConst(distinct))
            if (sameValues(seen, t))
                return;
        distinct.append(t);
        numbers += 3 * t->numChannels();
    };
    for (int id = 0; id <= 37; ++id) {
        const auto config = C::nChannelConfigurationForHuelockProfileID(C::HuelockProfileID(id));
        const Tristimulus* v0 = record(id, config, 0);
        const Tristimulus* v1 = record(id, config, 1);
        QCOMPARE(v0->getX()->size(), v0->numChannels());
        QCOMPARE(v1->getChannelNames(), v0->getChannelNames());
        QCOMPARE(sameValues(v0, v1), sameVariants.contains(id) || (id >= 25 && id <= 30));
        if (id >= 25 && id <= 30)
            continue;
        const int channels = C::configChannelCount(config);
        if (id != 0 && id != 4)
            QCOMPARE(v0->numChannels(), channels);
        // This works in one direction only: a listed id must have whole natural numbers, but an
        // unlisted one is not required to have fractions. The check of variant 0 below is strict
        // both ways.
        if (wholeNatural.contains(id))
            QVERIFY2(wholeNumbers(v1), qPrintable(QString::number(id)));
        QCOMPARE(wholeNumbers(v0), wholeHuelock.contains(id) || (wholeNatural.contains(id) && sameVariants.contains(id)));
        if (config == C::RGBA)
            QCOMPARE(v0->getChannelNames(), layouts["RGBA"]);
        // Profile 33 is left out because its channels have names found in neither layout; they are
        // checked on their own after the loop.
        if (config == C::RGBW && id != 33)
            QVERIFY(v0->getChannelNames() == layouts["RGBW"] || v0->getChannelNames() == layouts["Spectrane"]);
        // Every channel emits light of a real colour.
        for (int k = 0; k < v0->numChannels(); ++k)
            QVERIFY(v0->getY()->at(k) > 0 && v0->getZ()->at(k) >= 0);
        if (id != 0 && id != 4)
            note(v0);
        if (id != 0 && id != 4)
            note(v1);
    }
    QCOMPARE(record(33, C::RGBW)->getChannelNames(), (QStringList{"Red-Orange", "Green", "Deep-Blue", "Lime"}));
    QCOMPARE(record(2, C::RGBWW)->getChannelNames(), (QStringList{"Red", "Green", "Blue", "Mint", "White"}));
    // The totals guard the table as a whole: 558 numbers are 3 times 186 channels, spread over 47
    // different sets. A changed value that makes two sets equal, or parts two equal ones, moves
    // the counts even if the checks above still pass.
    QCOMPARE(distinct.size(), 47);
    QCOMPARE(numbers, 558);
}

void TestColorProfiles::parseXmlWithoutDevice()
{
    QVERIFY(!TristimulusFactory::getInstance()->parseXML(nullptr));
}

void TestColorProfiles::parseStopsAtBrokenMarkup()
{
    QBuffer buffer;
    // The closing tag of profile 27 lacks its final bracket, so the markup breaks there. Profile
    // 26 is complete by then and keeps its new values, while 28 lies behind the break and still
    // equals the generic record. Nothing is asserted about 27 itself.
    buffer.setData(R"(<Profiles>
        <Profile name="a" index="26"><Channel name="R" index="0" X="1" Y="2" Z="3"/>
        <Channel name="G" index="1" X="4" Y="5" Z="6"/><Channel name="B" index="2" X="7" Y="8" Z="9"/></Profile>
        <Profile name="b" index="27"><Channel name="R" index="0" X="9" Y="9" Z="9"/></Profile
        <Profile name="c" index="28"><Channel name="R" index="0" X="9" Y="9" Z="9"/></Profile>
        </Profiles>)");
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(!TristimulusFactory::getInstance()->parseXML(&buffer));
    QCOMPARE(*record(26, C::RGB)->getX(), (QVector<double>{1, 4, 7}));
    QCOMPARE(record(26, C::RGB)->getChannelNames(), (QStringList{"R", "G", "B"}));
    QVERIFY(sameValues(record(28, C::RGB), record(0, C::RGB)));
}

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file; without
// it the class would have no meta-object code to link against.
LP_TEST_MAIN(TestColorProfiles)
#include "tst_colorprofiles.moc"
