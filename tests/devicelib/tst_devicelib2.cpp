#include "support/fakefiletransfer.h"
#include "support/testmain.h"

#include "devicelib/devicelib2.h"
#include "devicelib/tftp2object.h"

#include <QSignalSpy>

using ZqDeviceLib::DeviceLib2;

namespace {
constexpr unsigned long long LightStringSerial = 0x89012345; // a "Kestova ZRT"
constexpr unsigned long long FixtureSerial = 0x25012345;     // a "Kestova" fixture

QVector<unsigned char> ramp(int size)
{
    QVector<unsigned char> bytes(size);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i + 1);
    return bytes;
}
} // namespace

class TestDeviceLib2 : public QObject
{
    Q_OBJECT

private slots:
    void init() { DeviceLib2::instance()->clearSentFrames(); }

    void transferObjectIsMadeOnceForAFileStoringSupply()
    {
        DeviceLib2* lib = DeviceLib2::instance();
        QCOMPARE(lib, DeviceLib2::instance());
        QCOMPARE(lib->getFileTransferObject(1), nullptr); // unknown

        lib->addNetworkSupply(2, "127.0.0.1", LightStringSerial, 1);
        auto* made = qobject_cast<ZqDeviceLib::TFTP2Object*>(lib->getFileTransferObject(2));
        QVERIFY(made);
        QCOMPARE(made->address(), QString("127.0.0.1"));
        QCOMPARE(made->uid(), 2u);
        QCOMPARE(lib->getFileTransferObject(2), made);

        lib->addNetworkSupply(3, "127.0.0.2", FixtureSerial, 1);
        QCOMPARE(lib->getFileTransferObject(3), nullptr);

        // A stand-in wins while it is set, and only while it lives.
        {
            FakeFileTransfer fake(2);
            lib->setFileTransferObject(2, &fake);
            QCOMPARE(lib->getFileTransferObject(2), &fake);
        }
        QCOMPARE(lib->getFileTransferObject(2), made);
    }

    void portBufferTakesOneUniverse_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("send");
        QTest::newRow("short, sent") << 100 << true;
        QTest::newRow("universe, kept") << 512 << false;
        QTest::newRow("long, sent") << 700 << true;
    }

    void portBufferTakesOneUniverse()
    {
        QFETCH(int, size);
        QFETCH(bool, send);
        DeviceLib2* lib = DeviceLib2::instance();
        lib->addNetworkSupply(10, "127.0.0.1", LightStringSerial, 2);
        QSignalSpy sent(lib, &DeviceLib2::portDMXBufferSent);
        QVERIFY(lib->setPortDMXBuffer(10, false, 1, ramp(size), true, send, 7));
        QVector<unsigned char> expected = ramp(std::min(size, 512));
        expected.resize(512);
        QCOMPARE(lib->portDMXBuffer(10, 1), expected);
        QCOMPARE(lib->portDMXBuffer(10, 0), QVector<unsigned char>(512, 0));
        QCOMPARE(sent.size(), send ? 1 : 0);
        QCOMPARE(lib->sentFrames().size(), send ? 1 : 0);
        if (send) {
            const DeviceLib2::SentFrame frame = lib->sentFrames().first();
            QCOMPARE(frame.uid, 10u);
            QCOMPARE(frame.port, 1);
            QVERIFY(frame.flag);
            QCOMPARE(frame.value, 7u);
            QCOMPARE(frame.buffer, expected);
        }
    }

    void portBufferRefusesWhatIsNotThere()
    {
        DeviceLib2* lib = DeviceLib2::instance();
        lib->addNetworkSupply(20, "127.0.0.1", LightStringSerial, 1);
        QVERIFY(!lib->setPortDMXBuffer(20, false, 1, ramp(10), false, true, 0));
        QVERIFY(!lib->setPortDMXBuffer(21, false, 0, ramp(10), false, true, 0));
        QVERIFY(lib->sentFrames().isEmpty());
        // Every port at once.
        lib->addNetworkSupply(22, "127.0.0.1", LightStringSerial, 3);
        QVERIFY(lib->setPortDMXBuffer(22, true, 9, ramp(3), false, true, 0));
        QCOMPARE(lib->sentFrames().size(), 3);
        QCOMPARE(lib->portDMXBuffer(22, 2).mid(0, 3), ramp(3));
    }
};

LP_TEST_MAIN(TestDeviceLib2)
#include "tst_devicelib2.moc"
