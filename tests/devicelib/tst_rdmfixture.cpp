/*
 * Checks how an RDMFixture keeps property values and when it asks for them. Answers are fed in by
 * hand through handleSetFixtureProperty(), while QSignalSpy objects count the rdmHardPropertyGet
 * and rdmHardPropertySet requests that result. A FixtureRecorder given to the fixture collects the
 * value reports, and isUnread() tells a property without an answer from one that has a value. The
 * usual path is unread, asked for, answered, then served from the stored value until a hard read
 * drops it.
 */
#include "devicelib/rdmfixture.h"
#include "devicelib/unreadpropertyvalue.h"
#include "support/fixturerecorder.h"
#include "support/testmain.h"

#include <QImage>
#include <QSignalSpy>

using namespace ZqDeviceLib;

namespace {

// The getter test expects this number back, unchanged, as the third argument of the request
// signal.
constexpr quint64 kUid = 0x4D4E00000017ull;

// Setting the serial number and the port may itself cause reports, so the recorder is cleared
// last. Tests that compare the whole list of reported names rely on starting from an empty
// recorder.
RDMFixture* makeFixture(FixtureRecorder& recorder)
{
    auto* fixture = new RDMFixture(&recorder);
    fixture->setSerialNumber(kUid);
    fixture->assignToPort(7, 0);
    recorder.clear();
    return fixture;
}

} // namespace

// Qt Test runs each private slot as a test and fills its table from the slot of the same name with
// _data added, so the two must be renamed together. Fixtures and recorders are local to each test,
// so nothing carries over.
class TestRDMFixture : public QObject
{
    Q_OBJECT
private slots:
    void freshFixture();
    void gettersAskUntilAnswered_data();
    void gettersAskUntilAnswered();
    void modelDescriptionReportsTheType();
    void writes_data();
    void writes();
    void deviceName();
    void personalities();
    void modelKeys_data();
    void modelKeys();
    void numberAnswers();
    void firmwareVersionIsNeverAsked();
    void supportedParametersAreOnlyReported();
};

// Builds the fixture directly instead of through makeFixture(), whose clear() would hide a report
// made during construction.
void TestRDMFixture::freshFixture()
{
    FixtureRecorder recorder;
    auto* fixture = new RDMFixture(&recorder);
    QCOMPARE(fixture->rtti(), Device::Category::RdmFixture);
    QCOMPARE(fixture->type(), FixtureDevice::TypeRdm);
    QVERIFY(recorder.reports().isEmpty());
    QVERIFY(isUnread(fixture->rdmType()));

    QStringList names;
    fixture->appendPropertiesUpToClass(names, fixture->metaObject());
    // Compared from the end because other properties may come first in the list. The last seven
    // must match in name and order, so a property added to the class needs a change here too.
    QCOMPARE(names.mid(names.size() - 7),
             (QStringList{"rdm_model_id", "rdm_model_description", "rdm_manufacturer_description", "rdm_footprint",
                          "rdm_firmware_version", "rdm_personalities", "rdm_fixturePersonality"}));
    QVERIFY(fixture->isPropertyWritable(QStringLiteral("rdm_fixturePersonality")));
    QVERIFY(!fixture->isPropertyWritable(QStringLiteral("rdm_model_id")));
}

void TestRDMFixture::gettersAskUntilAnswered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("answer");
    for (const char* name : {"rdm_model_id", "rdm_manufacturer_description", "rdm_footprint", "rdm_firmware_version",
                             "rdm_fixturePersonality", "fixture_num_chans_per_pixel", "fixture_dmx_offset",
                             "rdm_model_description"})
        QTest::newRow(name) << QString::fromLatin1(name) << QVariant(QStringLiteral("4"));
}

void TestRDMFixture::gettersAskUntilAnswered()
{
    QFETCH(QString, name);
    QFETCH(QVariant, answer);
    FixtureRecorder recorder;
    RDMFixture* fixture = makeFixture(recorder);
    QSignalSpy asks(fixture, &RDMFixture::rdmHardPropertyGet);
    const QByteArray property = name.toLatin1();

    // Reading through property() runs the getter, which returns the unread value at once and sends
    // the request as a side effect.
    QVERIFY(isUnread(fixture->property(property)));
    QCOMPARE(asks.size(), 1);
    // The request carries, in this order, the port, the fixture's uid, its serial number and the
    // property name.
    QCOMPARE(asks.at(0).at(0).toUInt(), 7u);
    QCOMPARE(asks.at(0).at(1).toUInt(), fixture->uid());
    QCOMPARE(asks.at(0).at(2).toULongLong(), kUid);
    QCOMPARE(asks.at(0).at(3).toString(), name);
    // Asked again while the answer is on its way.
    fixture->property(property);
    QCOMPARE(asks.size(), 2);

    fixture->handleSetFixtureProperty(name, answer);
    QCOMPARE(recorder.reports().last().category, Device::Category::RdmFixture);
    QCOMPARE(recorder.reports().last().uid, fixture->uid());
    // Once answered, the read is served from the stored value, so the count stays at 2.
    QCOMPARE(fixture->property(property), answer);
    QCOMPARE(asks.size(), 2);

    // A hard read asks again even with a value.
    fixture->getProperty(name, true);
    QCOMPARE(asks.size(), 3);
    // The hard read has also dropped the stored value. The count is checked before this line
    // because reading an unread property sends a further request.
    QVERIFY(isUnread(fixture->property(property)));
}

void TestRDMFixture::modelDescriptionReportsTheType()
{
    FixtureRecorder recorder;
    RDMFixture* fixture = makeFixture(recorder);
    QSignalSpy asks(fixture, &RDMFixture::rdmHardPropertyGet);
    fixture->handleSetFixtureProperty(QStringLiteral("rdm_model_description"), QStringLiteral("Niche 0027_QUORVEL"));
    recorder.clear();

    // Every read of a stored description reports rdm_type again, so two reads give two reports of
    // 0027. The clear() above removes those made when the description arrived.
    QCOMPARE(fixture->getModelDescription(), QVariant(QStringLiteral("Niche 0027_QUORVEL")));
    QCOMPARE(fixture->getModelDescription(), QVariant(QStringLiteral("Niche 0027_QUORVEL")));
    QCOMPARE(recorder.reportedValues(QStringLiteral("rdm_type")),
             (QList<QVariant>{QStringLiteral("0027"), QStringLiteral("0027")}));
    QCOMPARE(asks.size(), 0);
}

void TestRDMFixture::writes_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("personality") << "rdm_fixturePersonality";
    QTest::newRow("DMX offset") << "fixture_dmx_offset";
}

void TestRDMFixture::writes()
{
    QFETCH(QString, name);
    FixtureRecorder recorder;
    RDMFixture* fixture = makeFixture(recorder);
    // Gives the property a known value, so that the first write below is equal to it and the
    // second differs.
    fixture->handleSetFixtureProperty(name, QVariant(2));
    QSignalSpy sets(fixture, &RDMFixture::rdmHardPropertySet);
    recorder.clear();
    const QByteArray property = name.toLatin1();

    // setProperty() returns true although nothing is sent, so the spy and the recorder are what
    // show that writing an equal value has no effect.
    QVERIFY(fixture->setProperty(property, 2));
    QCOMPARE(sets.size(), 0);
    QVERIFY(recorder.reports().isEmpty());

    QVERIFY(fixture->setProperty(property, 5));
    QCOMPARE(sets.size(), 1);
    QCOMPARE(sets.at(0).at(3).toString(), name);
    QCOMPARE(sets.at(0).at(4), QVariant(5));
    QCOMPARE(recorder.reportedNames(), QStringList{name});
    // A write that changes the value reports the property as unread, not as 5, while the stored
    // value stays 2 until an answer replaces it.
    QVERIFY(isUnread(recorder.reports().first().value));
    // The new setting arrives with the next read.
    QCOMPARE(fixture->property(property), QVariant(2));
    QCOMPARE(recorder.commandCount(), 0);
}

void TestRDMFixture::deviceName()
{
    FixtureRecorder recorder;
    RDMFixture* fixture = makeFixture(recorder);
    QSignalSpy asks(fixture, &RDMFixture::rdmHardPropertyGet);
    // While the name is "Unknown device", name() returns it but also sends a request. Any other
    // name set by an answer is returned without one.
    fixture->setName(QStringLiteral("Unknown device"));
    QCOMPARE(fixture->name(), QStringLiteral("Unknown device"));
    QCOMPARE(asks.size(), 1);

    // The length is given because the text holds zero bytes, and without it the array would end at
    // the first. The 13 bytes lose their zeros and then their outer blanks, which leaves "Niche
    // 28".
    fixture->handleSetFixtureProperty(QStringLiteral("device_name"), QByteArray("\0 Niche\0 28 \0", 13));
    QCOMPARE(recorder.reportedValues(QStringLiteral("device_name")), QList<QVariant>{QStringLiteral("Niche 28")});
    QCOMPARE(fixture->name(), QStringLiteral("Niche 28"));
    QCOMPARE(asks.size(), 1);

    fixture->getProperty(QStringLiteral("device_name"), true);
    QCOMPARE(asks.size(), 2);
    // The hard read has put "Unknown device" back.
    QCOMPARE(fixture->name(), QStringLiteral("Unknown device"));
}

void TestRDMFixture::personalities()
{
    FixtureRecorder recorder;
    RDMFixture* fixture = makeFixture(recorder);
    QSignalSpy asks(fixture, &RDMFixture::rdmHardPropertyGet);
    // An empty list alone asks for nothing.
    QVERIFY(fixture->getRDMPersonalities().isEmpty());
    QCOMPARE(asks.size(), 0);

    const QString name = QStringLiteral("rdm_personalities");
    fixture->handleSetFixtureProperty(name, QStringList{"1: A (1 channel)"});
    // Lists are appended, not replaced: one entry followed by two gives three, with the duplicate
    // kept.
    fixture->handleSetFixtureProperty(name, QStringList{"1: A (1 channel)", "2: B (4 channels)"});
    QCOMPARE(fixture->getRDMPersonalities(),
             (QVariantList{"1: A (1 channel)", "1: A (1 channel)", "2: B (4 channels)"}));

    fixture->getProperty(name, true);
    QCOMPARE(asks.size(), 1);
    // The hard read empties the list, otherwise the new answer would be added behind the old
    // entries.
    QVERIFY(fixture->getRDMPersonalities().isEmpty());
}

void TestRDMFixture::modelKeys_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("image");
    // 0026 comes first in the text but 0028 is expected, so the order of the table decides and not
    // the position in the description.
    QTest::newRow("first key in the table wins") << "X 0026_QUORVEL / 0028_QUORVEL" << "0028"
                                                 << "OrlenNiche_Color.png";
    QTest::newRow("flood") << "0026_QUORVEL" << "0026" << "OrlenFlood_Color.png";
    QTest::newRow("flood LP") << "Flood 0032_QUORVEL rev B" << "0032" << "ORLEN_FLOOD_LP.png";
    QTest::newRow("linear") << "0027_QUORVEL" << "0027" << "OrlenLinear_Color.png";
    // An empty type marks a row where no key matches.
    QTest::newRow("case matters") << "0028_quorvel" << QString() << QString();
}

void TestRDMFixture::modelKeys()
{
    QFETCH(QString, description);
    QFETCH(QString, type);
    QFETCH(QString, image);
    FixtureRecorder recorder;
    RDMFixture* fixture = makeFixture(recorder);
    // Taken before the description arrives, since a matching key replaces the image path.
    const QString before = fixture->imagePath();
    fixture->handleSetFixtureProperty(QStringLiteral("rdm_model_description"), description);

    if (type.isEmpty()) {
        QVERIFY(isUnread(fixture->rdmType()));
        QCOMPARE(fixture->imagePath(), before);
        QCOMPARE(recorder.reportedNames(), QStringList{QStringLiteral("rdm_model_description")});
        return;
    }
    QCOMPARE(fixture->rdmType(), QVariant(type));
    QCOMPARE(fixture->imagePath(), image);
    // The order counts: type and image are reported before the description they come from.
    QCOMPARE(recorder.reportedNames(), (QStringList{"rdm_type", "device_image_path", "rdm_model_description"}));
    // Loads the picture from the resources, so a key that names a missing or unreadable image
    // fails here.
    QVERIFY2(!QImage(QStringLiteral(":/devices/") + image).isNull(), qPrintable(image));
}

void TestRDMFixture::numberAnswers()
{
    FixtureRecorder recorder;
    RDMFixture* fixture = makeFixture(recorder);
    fixture->handleSetFixtureProperty(QStringLiteral("rdm_footprint"), 12u);
    QCOMPARE(fixture->getRDMFootprint(), QVariant(12u));
    fixture->handleSetFixtureProperty(QStringLiteral("rdm_model_description"), 28u);
    QCOMPARE(fixture->getModelDescription(), QVariant(28u));
    // A number is stored as it is and not searched for a key, so 28 does not select the type 0028.
    QVERIFY(isUnread(fixture->rdmType()));
    QCOMPARE(fixture->imagePath(), QStringLiteral("Unknown image"));
    // Names this class does not keep are only reported, under category 3.
    fixture->handleSetFixtureProperty(QStringLiteral("device_name"), 5u);
    fixture->handleSetFixtureProperty(QStringLiteral("no_such_property"), QVariant(5));
    // The qualified call reads the base class's name, which the 5u above must have left alone.
    QCOMPARE(fixture->Device::name(), QStringLiteral("ZqDMX Light"));
    QCOMPARE(recorder.reports().last().name, QStringLiteral("no_such_property"));
    QCOMPARE(recorder.reports().last().category, Device::Category::RdmFixture);
    QCOMPARE(recorder.reports().last().value, QVariant(5));
}

void TestRDMFixture::firmwareVersionIsNeverAsked()
{
    FixtureRecorder recorder;
    RDMFixture* fixture = makeFixture(recorder);
    QSignalSpy asks(fixture, &RDMFixture::rdmHardPropertyGet);
    QVERIFY(isUnread(fixture->getFirmwareVersion()));
    // The unread getter makes a report but sends no request, which the empty spy at the end
    // confirms.
    QCOMPARE(recorder.reportedNames(), QStringList{QStringLiteral("fixture_firmware_version")});

    // Only the number form stores it.
    fixture->handleSetFixtureProperty(QStringLiteral("fixture_firmware_version"), QVariant(3));
    QVERIFY(isUnread(fixture->getFirmwareVersion()));
    fixture->handleSetFixtureProperty(QStringLiteral("fixture_firmware_version"), 3u);
    recorder.clear();
    // With a value stored, the getter returns it without a report. The recorder was cleared just
    // before to drop the earlier ones.
    QCOMPARE(fixture->getFirmwareVersion(), QVariant(3u));
    QVERIFY(recorder.reports().isEmpty());
    QCOMPARE(asks.size(), 0);
    QCOMPARE(recorder.commandCount(), 0);
}

void TestRDMFixture::supportedParametersAreOnlyReported()
{
    FixtureRecorder recorder;
    RDMFixture* fixture = makeFixture(recorder);
    QSignalSpy asks(fixture, &RDMFixture::rdmHardPropertyGet);
    // No answer is fed in, so both reads return an empty list and each sends its own request.
    QVERIFY(fixture->getSupportedParameters().isEmpty());
    QVERIFY(fixture->getSupportedParameters().isEmpty());
    QCOMPARE(asks.size(), 2);
    QCOMPARE(asks.at(1).at(3).toString(), QStringLiteral("rdm_supported_parameter"));
}

LP_TEST_MAIN(TestRDMFixture)
#include "tst_rdmfixture.moc"
