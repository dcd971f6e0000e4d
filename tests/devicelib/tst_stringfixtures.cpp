/*
 * Checks the string fixture classes one by one against a FixtureRecorder, which stands as their
 * parent and collects the reports and commands they give off. The data-driven tests build their
 * fixture through a factory held in the table row, so one test body serves several classes; the
 * others construct the class directly to reach its own accessors. Covered are the identity and
 * property count of a new fixture, the pixel layout it starts with, the link between Qt properties
 * and accessors, and the refusal of writes to read-only properties. Several tests end by checking
 * that the recorder counted no commands, so a getter or setter that starts talking to the device
 * shows up here.
 */
#include "devicelib/dravicstring.h"
#include "devicelib/elvitrimstring.h"
#include "devicelib/fenrownewfwstring.h"
#include "devicelib/trimstring.h"
#include "devicelib/unreadpropertyvalue.h"
#include "support/fixturerecorder.h"
#include "support/testmain.h"

#include <QSignalSpy>

#include <functional>
#include <memory>

using ZqDeviceLib::Device;
using ZqDeviceLib::DravicString;
using ZqDeviceLib::ElviTrimString;
using ZqDeviceLib::FenrowNewFwString;
using ZqDeviceLib::FenrowString;
using ZqDeviceLib::FixtureDevice;
using ZqDeviceLib::FixtureRecorder;
using ZqDeviceLib::HybridString;
using ZqDeviceLib::isUnread;
using ZqDeviceLib::TrimString;

using FixtureMaker = std::function<FixtureDevice*(QObject*)>;
// Lets a QTest data table carry the factory as a column and QFETCH hand it back, since both go
// through Qt's meta-type system.
Q_DECLARE_METATYPE(FixtureMaker)

namespace {

// Wraps "new T(parent)" in one common function type, so rows for different classes fit the same
// column. The tests never delete the result; they leave it to the parent they pass in.
template <class T>
FixtureMaker maker()
{
    return [](QObject* parent) -> FixtureDevice* { return new T(parent); };
}

// The properties a string class publishes beyond the fixture base's.
QStringList ownProperties(FixtureDevice& fixture)
{
    QStringList names;
    const QMetaObject* meta = fixture.metaObject();
    // Qt numbers properties from the base class upwards, so starting at FixtureDevice's own count
    // skips whatever it and its bases declare. Properties of classes between FixtureDevice and the
    // concrete class are still counted.
    for (int i = FixtureDevice::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        names << QString::fromLatin1(meta->property(i).name());
    return names;
}

} // namespace

class TestStringFixtures : public QObject
{
    Q_OBJECT
private slots:
    void identity_data();
    void identity();
    void trimStringsStartAtThreeEightBitChannels();
    void fenrowLayoutWaitsForTheColourMode();
    void publishedPropertiesReachTheAccessors();
    void readOnlyProperties_data();
    void readOnlyProperties();
    void dravicString();
};

void TestStringFixtures::identity_data()
{
    QTest::addColumn<FixtureMaker>("make");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("properties");
    // The last column is the number of properties beyond FixtureDevice's. Adding or removing a
    // Q_PROPERTY in one of these classes means changing its number here.
    QTest::newRow("trim") << maker<TrimString>() << 4 << 4 << "TrimString" << "Trim String" << 3;
    QTest::newRow("elvi trim") << maker<ElviTrimString>() << 4 << 4 << "ElviTrimString" << "ElviTrim String" << 6;
    QTest::newRow("fenrow") << maker<FenrowString>() << 4 << 4 << "FenrowString" << "Fenrow String" << 29;
    // The object name differs from the plain Fenrow row but the label is the same, so the label
    // can't tell the two classes apart.
    QTest::newRow("fenrow new firmware") << maker<FenrowNewFwString>() << 4 << 4 << "FenrowNewFwString"
                                         << "Fenrow String" << 36;
    QTest::newRow("driver-chip chain") << maker<DravicString>() << 2 << 3 << "DravicString" << "DV Pixel String"
                                       << 5;
}

void TestStringFixtures::identity()
{
    QFETCH(FixtureMaker, make);
    QFETCH(QString, objectName);
    FixtureRecorder recorder;
    FixtureDevice* fixture = make(&recorder);

    QTEST(int(fixture->rtti()), "category");
    QTEST(int(fixture->type()), "type");
    // The uid is taken from the fixture itself, so the test doesn't depend on which number a new
    // fixture gets.
    QCOMPARE(fixture->objectName(), QStringLiteral("%1 UID[%2]").arg(objectName).arg(fixture->uid()));
    QTEST(fixture->name(), "label");
    QTEST(int(ownProperties(*fixture).size()), "properties");
    // A new device announces nothing and asks for nothing.
    QVERIFY(recorder.reports().isEmpty());
    QCOMPARE(recorder.commandCount(), 0);
}

void TestStringFixtures::trimStringsStartAtThreeEightBitChannels()
{
    FixtureRecorder recorder;
    // The casts give both pointers one type; without them the braced list has no common element
    // type for the loop to deduce.
    for (HybridString* string : {static_cast<HybridString*>(new TrimString(&recorder)),
                                 static_cast<HybridString*>(new ElviTrimString(&recorder))}) {
        QCOMPARE(string->numChannelsPerPixel(), QVariant(3));
        QCOMPARE(string->bitResolution(), QVariant(0));
        // Three channels at resolution 0 take one slot each, hence 3.
        QCOMPARE(string->footprint(), QVariant(3));
        // Every setting of the controller is still to be read.
        QVERIFY(isUnread(string->trimDMXOffset()));
        QVERIFY(isUnread(string->getTrimStartupRed()));
    }
    QCOMPARE(recorder.commandCount(), 0);
}

void TestStringFixtures::fenrowLayoutWaitsForTheColourMode()
{
    FixtureRecorder recorder;
    auto* string = new FenrowString(&recorder);
    QCOMPARE(string->pixelCount(), QVariant(1));
    QCOMPARE(string->numChannelsPerPixel(), QVariant(3));
    QVERIFY(isUnread(string->bitResolution()));

    // Colour mode 3 turns the resolution from unread to 1. The footprint then doubles from one
    // slot per channel to two: 1 pixel x 3 channels x 2 = 6.
    string->handleFixturePropertyVXTypeData(QStringLiteral("dorv_color_mode"), 3);
    QCOMPARE(string->bitResolution(), QVariant(1));
    QCOMPARE(string->footprint(), QVariant(6));
}

void TestStringFixtures::publishedPropertiesReachTheAccessors()
{
    FixtureRecorder recorder;
    auto* elvi = new ElviTrimString(&recorder);
    // QObject::setProperty() returns true only for a declared property that accepts the write, so
    // the result proves the name is published and the getter proves the value arrived.
    QVERIFY(elvi->setProperty("trim_startup_green", 200));
    QCOMPARE(elvi->getTrimStartupGreen(), QVariant(200));
    QVERIFY(elvi->setProperty("trim_dmx_offset", 4));
    QCOMPARE(elvi->trimDMXOffset(), QVariant(4));
    // A trim string shows no DMX offset of its own and no colour mode.
    QVERIFY(!elvi->isPropertyWritable(QStringLiteral("fixture_dmx_offset")));
    // For a name the class doesn't declare, Qt stores a dynamic property and still returns false,
    // so the return value is what counts here.
    QVERIFY(!elvi->setProperty("dorv_color_mode", 1));

    auto* fenrow = new FenrowNewFwString(&recorder);
    QVERIFY(fenrow->setProperty("dorv_vexnet_num_ports", 2));
    QCOMPARE(fenrow->getDorvVexnetNumPorts(), QVariant(2));
    QVERIFY(fenrow->setProperty("fixture_dmx_offset", 17));
    QCOMPARE(fenrow->dmx(), QVariant(17));

    QStringList all;
    fenrow->appendPropertiesUpToClass(all, fenrow->metaObject());
    // The list runs from base class to derived class. Checking both ends pins that order without
    // naming everything between.
    QCOMPARE(all.first(), QStringLiteral("device_uid"));
    QCOMPARE(all.last(), QStringLiteral("dorv_intensity_channel"));
    QCOMPARE(recorder.commandCount(), 0);
}

void TestStringFixtures::readOnlyProperties_data()
{
    QTest::addColumn<FixtureMaker>("make");
    QTest::addColumn<QString>("name");
    QTest::newRow("fenrow channels") << maker<FenrowString>() << "fixture_num_chans_per_pixel";
    QTest::newRow("fenrow segment size") << maker<FenrowNewFwString>() << "dorv_segment_size";
    // One row per property, so a failure names the property that became writable. addRow() formats
    // the row name in printf style.
    for (const char* name : {"fixture_dmx_offset", "fixture_pixel_count", "fixture_num_chans_per_pixel",
                             "fixture_bit_resolution", "pxlchn_discovered_node_count"})
        QTest::addRow("chain %s", name) << maker<DravicString>() << QString::fromLatin1(name);
}

void TestStringFixtures::readOnlyProperties()
{
    QFETCH(FixtureMaker, make);
    QFETCH(QString, name);
    FixtureRecorder recorder;
    FixtureDevice* fixture = make(&recorder);
    fixture->assignToPort(7, 0);
    // Drops whatever assigning the port recorded, so the loop below sees only commands caused by
    // the attempted write.
    recorder.clear();

    QVERIFY(!fixture->isPropertyWritable(name));
    QVERIFY(!fixture->setProperty(name.toLatin1().constData(), 99));
    // Reads may go out; no write does.
    for (int i = 0; i < recorder.commandCount(); ++i)
        QVERIFY(recorder.command(i)->command() != ASYNCCMD::FixturePropertySet);
    // Compares against the refused value rather than an expected one, because the rows cover
    // properties with different contents.
    QVERIFY(fixture->property(name.toLatin1().constData()) != QVariant(99));
}

void TestStringFixtures::dravicString()
{
    FixtureRecorder recorder;
    auto* chain = new DravicString(&recorder);
    QCOMPARE(chain->pixelCount(), QVariant(170));
    QCOMPARE(chain->numChannelsPerPixel(), QVariant(3));
    QCOMPARE(chain->bitResolution(), QVariant(0));
    QCOMPARE(chain->firstPixelDMXOffset(), QVariant(0));
    // 170 pixels x 3 channels x 1 slot = 510, which still fits the 512 slots of one DMX universe.
    QCOMPARE(chain->footprint(), QVariant(510));

    chain->assignToPort(7, 1);
    // Attached after the port is assigned, so signals sent while assigning don't enter the counts
    // below.
    QSignalSpy found(chain, &FixtureDevice::dravicStringFound);
    chain->getProperty(QStringLiteral("pxlchn_discovered_node_count"), false);
    QCOMPARE(found.size(), 1);
    // The arguments are the 7 given to assignToPort(), the uid, the port and the node count, which
    // is still 0.
    QCOMPARE(found.at(0), QVariantList({7u, chain->uid(), quint8(1), 0u}));
    QCOMPARE(recorder.reports().last().value, QVariant(0));

    // Announced before it is stored, and again when it does not change.
    chain->setDiscoveredNodeCount(50u);
    chain->setDiscoveredNodeCount(50u);
    // One signal came from the read above and two from the setter calls, so index 2 is the latest.
    QCOMPARE(found.size(), 3);
    QCOMPARE(found.at(2).at(3).toUInt(), 50u);
    QCOMPARE(chain->discoveredNodeCount(), QVariant(50u));

    // Clearing must not reset these three values: the discovered count survives, and pixel count
    // and offset stay at what they were at the start.
    chain->clearProperties();
    QCOMPARE(chain->discoveredNodeCount(), QVariant(50u));
    QCOMPARE(chain->pixelCount(), QVariant(170));
    QCOMPARE(chain->firstPixelDMXOffset(), QVariant(0));
    QCOMPARE(recorder.commandCount(), 0);
}

// The .moc include has to follow because the Q_OBJECT class is defined in this source file and not
// in a header.
LP_TEST_MAIN(TestStringFixtures)
#include "tst_stringfixtures.moc"
