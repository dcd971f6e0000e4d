/*
 * Checks the fixture product classes: which properties each one publishes, how a footprint is
 * forgotten and worked out again, and when a Sheen asks to be replaced. A table of factory
 * functions builds products from class names, so data rows can name a class as a string. The
 * fixtures send their reports and commands to a FixtureRecorder given as parent, directly or
 * through a Sheen in between. Where only one step matters, the recorder is cleared after the
 * set-up so that the remaining entries belong to that step.
 */
#include "devicelib/fixtureproducts.h"
#include "devicelib/sheen.h"
#include "devicelib/sheenwithresolution.h"
#include "devicelib/unreadpropertyvalue.h"
#include "support/fixturerecorder.h"
#include "support/testmain.h"

#include <QSignalSpy>

#include <functional>
#include <map>

using namespace ZqDeviceLib;

namespace {

using Maker = std::function<ZqDMXFixtureDevice*(QObject*)>;

// The table is built on the first call and kept for later ones. Callers use at(), so a name that
// is not listed throws instead of giving an empty function. SheenWithResolution is not listed,
// because the tests build it on a Sheen.
const std::map<QString, Maker>& makers()
{
    static const std::map<QString, Maker> table = {
        {"FixtureWithResolution", [](QObject* p) { return new FixtureWithResolution(p); }},
        {"Sheen", [](QObject* p) { return new Sheen(p); }},
        {"Umbrisk", [](QObject* p) { return new Umbrisk(p); }},
        {"Ambrel", [](QObject* p) { return new Ambrel(p); }},
        {"AmbrelZRT", [](QObject* p) { return new AmbrelZRT(p); }},
        {"Ondrix", [](QObject* p) { return new Ondrix(p); }},
        {"Lirrane", [](QObject* p) { return new Lirrane(p); }},
        {"Tesmor", [](QObject* p) { return new Tesmor(p); }},
        {"Parvane", [](QObject* p) { return new Parvane(p); }},
        {"WyraFlareG3", [](QObject* p) { return new WyraFlareG3(p); }},
        {"WyraNiche", [](QObject* p) { return new WyraNiche(p); }},
        {"WyraSheen", [](QObject* p) { return new WyraSheen(p); }},
        {"WyraSpan", [](QObject* p) { return new WyraSpan(p); }},
        {"MultiChannelSpan", [](QObject* p) { return new MultiChannelSpan(p); }},
        {"Cirrel", [](QObject* p) { return new Cirrel(p); }},
        {"ZeltFixture", [](QObject* p) { return new ZeltFixture(p); }},
    };
    return table;
}

// metaObject() is virtual, so the starting class is the product's real one although the parameter
// is a plain Device.
QStringList propertiesOf(Device& device)
{
    QStringList names;
    device.appendPropertiesUpToClass(names, device.metaObject());
    return names;
}

// The properties a class adds to those of every serialised fixture, each
// marked w (writable) or r (read-only).
QStringList addedProperties(ZqDMXFixtureDevice& device)
{
    // A plain serialised fixture supplies only the number of shared names. The method relies on
    // those names coming first in the list: with n of them, entry n is the first one the product
    // adds. If a class listed its own names earlier, the wrong entries would be cut off.
    ZqDMXFixtureDevice plain;
    const int common = int(propertiesOf(plain).size());
    QStringList added;
    const QStringList all = propertiesOf(device);
    for (int i = common; i < all.size(); ++i)
        added << all.at(i) + (device.isPropertyWritable(all.at(i)) ? QStringLiteral(" w") : QStringLiteral(" r"));
    return added;
}

// The braces make a list holding the single element b; parentheses would make a list of b empty
// elements.
QVector<QVariant> bytes(int b) { return QVector<QVariant>{b}; }

} // namespace

class TestFixtureProducts : public QObject
{
    Q_OBJECT
private slots:
    void properties_data();
    void properties();
    void withResolutionStartsUnread();
    void bitResolutionWriteForgetsTheFootprint();
    void sheenAsksToBeReplaced_data();
    void sheenAsksToBeReplaced();
    void sheenWithResolutionFootprint();
    void setFootprintUnknown_data();
    void setFootprintUnknown();
};

// The added column is compared as an ordered list, so a row fixes the order in which properties
// are published as well as their names and access. Moving a property within a class breaks its
// row.
void TestFixtureProducts::properties_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QStringList>("added");

    // Each row except the Sheen's starts with this pair.
    const QStringList resolution{"fixture_pixel_count w", "fixture_bit_resolution w"};
    // Shared by the Tesmor and WyraSheen rows, so a change here alters what both expect.
    const QStringList tesmor{"curve_type w",          "led_speed w",           "control_mode_num_channels w",
                             "fixture_startup_red w", "fixture_startup_green w", "fixture_startup_blue w"};
    QTest::newRow("FixtureWithResolution") << "FixtureWithResolution" << "FixtureWithResolution" << resolution;
    // A Sheen's pixel count is read-only and it has no bit resolution, which is why it does not
    // build on the shared pair.
    QTest::newRow("Sheen") << "Sheen" << "Sheen"
                           << QStringList{"fixture_pixel_count r", "is_over_temperature r", "was_over_temperature r",
                                          "current_temperature_celsius r"};
    QTest::newRow("Umbrisk") << "Umbrisk" << "Umbrisk"
                             << resolution + QStringList{"umbrisk_temperature r", "curve_type w", "led_speed w",
                                                         "huelock_enabled w"};
    QTest::newRow("Ambrel") << "Ambrel" << "Ambrel"
                            << resolution + QStringList{"curve_type w", "led_speed w", "is_over_temperature r",
                                                        "was_over_temperature r", "current_temperature_celsius r",
                                                        "fixture_startup_red w", "fixture_startup_green w",
                                                        "fixture_startup_blue w"};
    QTest::newRow("AmbrelZRT") << "AmbrelZRT" << "AmbrelZRT"
                               << resolution + QStringList{"fixture_num_chans_per_pixel r", "led_mode w",
                                                           "curve_type w", "ui_unlock_time w", "led_speed w",
                                                           "fixed_red w", "fixed_green w", "fixed_blue w",
                                                           "fixed_amber w", "fixed_white w",
                                                           "control_mode_num_channels w"};
    QTest::newRow("Ondrix") << "Ondrix" << "Ondrix"
                            << resolution + QStringList{"fixture_startup_red w", "fixture_startup_green w",
                                                        "fixture_startup_blue w"};
    QTest::newRow("Lirrane") << "Lirrane" << "Lirrane" << resolution + QStringList{"is_over_temperature r"};
    QTest::newRow("Tesmor") << "Tesmor" << "Tesmor" << resolution + tesmor;
    QTest::newRow("Parvane") << "Parvane" << "Parvane" << resolution + QStringList{"multi_channel_enabled w"};
    QTest::newRow("WyraFlareG3") << "WyraFlareG3" << "WyraFlareG3"
                                 << resolution + QStringList{"curve_type w", "led_speed w", "temperature_mode w"};
    // The only row whose object name differs from its class name: it has a space in it.
    QTest::newRow("WyraNiche") << "WyraNiche" << "Wyra Niche" << resolution + QStringList{"temperature_mode w"};
    QTest::newRow("WyraSheen ends with Tesmor's six, then the temperature mode")
        << "WyraSheen" << "WyraSheen" << resolution + tesmor + QStringList{"temperature_mode w"};
    QTest::newRow("WyraSpan") << "WyraSpan" << "WyraSpan" << resolution + QStringList{"multi_channel_enabled w"};
    QTest::newRow("MultiChannelSpan") << "MultiChannelSpan" << "MultiChannelSpan"
                                      << resolution + QStringList{"multi_channel_enabled w"};
    // The six names after the shared pair match Tesmor's, and the two white start-up levels follow
    // them.
    QTest::newRow("Cirrel") << "Cirrel" << "Cirrel"
                            << resolution + QStringList{"curve_type w", "led_speed w", "control_mode_num_channels w",
                                                        "fixture_startup_red w", "fixture_startup_green w",
                                                        "fixture_startup_blue w", "fixture_startup_warm_white w",
                                                        "fixture_startup_cool_white w"};
    QTest::newRow("ZeltFixture") << "ZeltFixture" << "ZeltFixture"
                                 << resolution + QStringList{"fixture_constant_power w", "fixture_live_scan w"};
}

// Builds the product named by the row and checks its properties, its object name with the uid in
// brackets, and its type.
void TestFixtureProducts::properties()
{
    QFETCH(QString, cls);
    QFETCH(QString, objectName);
    FixtureRecorder recorder;
    ZqDMXFixtureDevice* device = makers().at(cls)(&recorder);
    // Construction must be silent; a report sent from a constructor would already be in the
    // recorder here.
    QVERIFY(recorder.reports().isEmpty());
    QTEST(addedProperties(*device), "added");
    QCOMPARE(device->objectName(), QStringLiteral("%1 UID[%2]").arg(objectName).arg(device->uid()));
    QCOMPARE(device->type(), FixtureDevice::TypeZqDMX);
    // Every published property reads through its getter.
    const QStringList names = propertiesOf(*device);
    // A property that has not been read yet must still give a valid QVariant, so the unread value
    // cannot be an invalid one.
    for (const QString& name : names)
        QVERIFY2(device->property(name.toLatin1().constData()).isValid(), qPrintable(name));
}

// Before the fixture has reported anything its bit resolution is unread, but three channels per
// pixel are already assumed.
void TestFixtureProducts::withResolutionStartsUnread()
{
    FixtureRecorder recorder;
    auto* fixture = new Tesmor(&recorder);
    QVERIFY(recorder.reports().isEmpty());
    QVERIFY(isUnread(fixture->bitResolution()));
    QCOMPARE(fixture->numChannelsPerPixel(), QVariant(3));

    // The pixel count is the application's to set.
    QVERIFY(fixture->setProperty("fixture_pixel_count", 12));
    QCOMPARE(fixture->pixelCount(), QVariant(12));
}

// The footprint is pixels times channels times bytes per channel. One pixel of three channels
// takes 3 with a reported flag of 1 (8-bit) and 6 with a flag of 0 (16-bit). Between the write and
// the fixture's answer neither number can be relied on, so the footprint is unread.
void TestFixtureProducts::bitResolutionWriteForgetsTheFootprint()
{
    FixtureRecorder recorder;
    auto* fixture = new Ambrel(&recorder);
    fixture->setSerialNumber(0x1A2B);
    fixture->handleFixturePropertyMapByteData(QStringLiteral("fixture_bit_resolution"), bytes(1));
    fixture->assignToPort(7, 1);
    QCOMPARE(fixture->footprint(), QVariant(3));
    // Dropping the set-up reports makes the first entry below belong to the write.
    recorder.clear();

    // setProperty returns true only for a property the class declares, so this also proves that
    // the name is published.
    QVERIFY(fixture->setProperty("fixture_bit_resolution", 16));
    // The footprint is unknown until the fixture reports its new resolution.
    QVERIFY(isUnread(fixture->footprint()));
    QCOMPARE(recorder.reportedNames().first(), QStringLiteral("fixture_footprint"));
    QCOMPARE(recorder.commandCount(), 1);
    // The 16 bits leave as flag 0, the same form in which the fixture answers below.
    QCOMPARE(recorder.command(0)->arguments().at(7), QVariant(0));
    QCOMPARE(recorder.command(0)->arguments().at(9), QVariant(110));

    fixture->handleFixturePropertyMapByteData(QStringLiteral("fixture_bit_resolution"), bytes(0));
    QCOMPARE(fixture->footprint(), QVariant(6));
}

// A request needs all of these at once: a version that has been read, is at least 3 and belongs to
// this fixture, and an identifier that is still 4. The rows that must not ask break one condition
// each.
void TestFixtureProducts::sheenAsksToBeReplaced_data()
{
    QTest::addColumn<QVariant>("version"); // invalid: the unread value
    QTest::addColumn<bool>("ownUid");
    QTest::addColumn<int>("identifier");
    QTest::addColumn<bool>("asks");
    QTest::newRow("firmware 2") << QVariant(2) << true << 4 << false;
    QTest::newRow("firmware 3") << QVariant(3) << true << 4 << true;
    QTest::newRow("firmware 7") << QVariant(7) << true << 4 << true;
    QTest::newRow("unread") << QVariant() << true << 4 << false;
    QTest::newRow("another fixture") << QVariant(3) << false << 4 << false;
    QTest::newRow("already replaced") << QVariant(3) << true << 5 << false;
}

// Once a Sheen learns that its firmware is new enough, it emits changeObjectType with its uid and
// the new identifier 5. The test feeds in one version report and looks at that signal and at the
// footprint.
void TestFixtureProducts::sheenAsksToBeReplaced()
{
    QFETCH(QVariant, version);
    QFETCH(bool, ownUid);
    QFETCH(int, identifier);
    QFETCH(bool, asks);
    FixtureRecorder recorder;
    auto* sheen = new Sheen(&recorder);
    QCOMPARE(sheen->specialIdentifier(), Sheen::Replaceable);
    // Set before the version arrives, because the decision is taken when the report comes in.
    sheen->setSpecialIdentifier(quint8(identifier));
    QSignalSpy change(sheen, &FixtureDevice::changeObjectType);

    // The unread value and the report for uid + 1 go straight to the slot. The remaining rows take
    // the normal way in, as bytes from the fixture, which also proves that the slot is connected.
    if (!version.isValid())
        sheen->handleDevicePropertyValue(Device::Category::Fixture, sheen->uid(),
                                         QStringLiteral("fixture_firmware_version"), unreadPropertyValue());
    else if (!ownUid)
        sheen->handleDevicePropertyValue(Device::Category::Fixture, sheen->uid() + 1,
                                         QStringLiteral("fixture_firmware_version"), version);
    else // the fixture's own report of its version reaches the slot
        sheen->handleFixturePropertyMapByteData(QStringLiteral("fixture_firmware_version"), {version});

    if (asks) {
        // One version report may lead to one request only.
        QCOMPARE(change.size(), 1);
        QCOMPARE(change.at(0).at(0).toUInt(), sheen->uid());
        QCOMPARE(change.at(0).at(1).toUInt(), 5u);
        // The old footprint is given up along with the request, so the last report is an unread
        // one.
        QCOMPARE(recorder.reportedNames().last(), QStringLiteral("fixture_footprint"));
        QVERIFY(isUnread(recorder.reports().last().value));
    } else {
        QCOMPARE(change.size(), 0);
        QVERIFY(!recorder.reportedNames().contains(QStringLiteral("fixture_footprint")));
    }
}

// The replacement becomes a child of the Sheen and starts with the same identifier, but its
// footprint stays unread until a resolution arrives. With 20 pixels, three channels and flag 0 for
// two bytes, it becomes 20 x 3 x 2 = 120.
void TestFixtureProducts::sheenWithResolutionFootprint()
{
    FixtureRecorder recorder;
    auto* sheen = new Sheen(&recorder);
    QCOMPARE(sheen->numChannelsPerPixel(), QVariant(3));
    QCOMPARE(sheen->pixelCount(), QVariant(1));
    // Read-only concerns the property system; code can still call setPixelCount, as the footprint
    // test at the end does.
    QVERIFY(!sheen->isPropertyWritable(QStringLiteral("fixture_pixel_count")));

    auto* replacement = new SheenWithResolution(sheen);
    QCOMPARE(replacement->parent(), sheen);
    QCOMPARE(replacement->specialIdentifier(), Sheen::Replaceable);
    QVERIFY(isUnread(replacement->footprint()));
    QVERIFY(replacement->isPropertyWritable(QStringLiteral("fixture_bit_resolution")));

    replacement->setPixelCount(20);
    // Cleared after the pixel count is set, so the list checked below holds the single footprint
    // caused by the resolution.
    recorder.clear();
    // Its reports reach the factory through the Sheen it replaces.
    replacement->handleFixturePropertyMapByteData(QStringLiteral("fixture_bit_resolution"), bytes(0));
    QCOMPARE(recorder.reportedValues(QStringLiteral("fixture_footprint")), QList<QVariant>{120});
    QCOMPARE(replacement->footprint(), QVariant(120));
    QCOMPARE(replacement->numChannelsPerPixel(), QVariant(3));
}

void TestFixtureProducts::setFootprintUnknown_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<bool>("forgets");
    QTest::newRow("Sheen keeps it") << "Sheen" << false;
    QTest::newRow("FixtureWithResolution") << "FixtureWithResolution" << true;
    QTest::newRow("SheenWithResolution") << "SheenWithResolution" << true;
}

// A plain Sheen ignores the call, keeps 2 x 3 = 6 and reports nothing. The classes with a
// resolution drop the footprint and say so once.
void TestFixtureProducts::setFootprintUnknown()
{
    QFETCH(QString, cls);
    QFETCH(bool, forgets);
    FixtureRecorder recorder;
    // The replacement needs a Sheen as parent, and its reports travel through that Sheen to the
    // recorder.
    ZqDMXFixtureDevice* device = cls == QLatin1String("SheenWithResolution")
                                     ? new SheenWithResolution(new Sheen(&recorder))
                                     : makers().at(cls)(&recorder);
    device->setPixelCount(2);
    recorder.clear();

    device->setFootprintUnknown();
    if (forgets) {
        QCOMPARE(recorder.reportedNames(), QStringList{QStringLiteral("fixture_footprint")});
        QVERIFY(isUnread(device->footprint()));
    } else {
        QVERIFY(recorder.reports().isEmpty());
        QCOMPARE(device->footprint(), QVariant(6));
    }
}

LP_TEST_MAIN(TestFixtureProducts)
#include "tst_fixtureproducts.moc"
