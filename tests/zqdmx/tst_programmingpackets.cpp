/*
 * Checks the exact bytes of the packets that program devices, comparing start code and payload
 * separately. The reset, save and write packets carry a second byte chosen so that the payload
 * adds up to 0xAA in its low eight bits, and their start code is 0x80 plus the payload size. The
 * save and write packets keep start code 0 until their data is set. The entry packet takes its
 * content from QSettings, so those tests share stored state that has to be cleared between rows.
 */
#include "support/packetbytes.h"
#include "support/testmain.h"
#include "zqdmx/zqdmx_advancedmodeentry.h"
#include "zqdmx/zqdmx_advancedmodereset.h"
#include "zqdmx/zqdmx_advancedmodesavesector.h"
#include "zqdmx/zqdmx_advancedmodewrite.h"
#include "zqdmx/zqdmx_dvdorvprogrampacket.h"
#include "zqdmx/zqdmx_serialnumberreadmode.h"

#include <QSettings>

class TestProgrammingPackets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void resetPacket();
    void saveSector_data();
    void saveSector();
    void writeOneByte();
    void writeRefusesMoreThan32Bytes();
    void writeOf32Bytes();
    void serialNumberReadMode();
    void entryTakesAccessCodeFromSettings_data();
    void entryTakesAccessCodeFromSettings();
    void programPacketKeepsFixedBytes();
};

void TestProgrammingPackets::initTestCase()
{
    // A settings file of its own, so tests running side by side never see
    // each other's access code.
    QCoreApplication::setApplicationName(QStringLiteral("Lumaplot 3 packet test"));
    // QSettings without arguments finds its store through the application name, so the name must
    // be set before this clears what an earlier run left.
    QSettings().clear();
}

// Qt Test runs this after each test function and each data row, so the "missing" row cannot find
// the code stored by the row before it.
void TestProgrammingPackets::cleanup()
{
    QSettings().remove(ZqDMX_AdvancedModeEntry::accessCodeSettingKey());
}

void TestProgrammingPackets::resetPacket()
{
    ZqDMX_AdvancedModeReset packet;
    QCOMPARE(int(packet.startCode()), 0x82);
    QCOMPARE(packetPayload(packet), QByteArray::fromHex("00AA"));
}

void TestProgrammingPackets::saveSector_data()
{
    QTest::addColumn<int>("sector");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("sector 0") << 0 << QByteArray::fromHex("0AA000");
    QTest::newRow("sector A0") << 0xA0 << QByteArray::fromHex("0A00A0");
    // The sum may overflow a byte: 0x0A + 0xA1 + 0xFF = 0x1AA, whose low eight bits are 0xAA.
    QTest::newRow("sector FF") << 0xFF << QByteArray::fromHex("0AA1FF");
}

void TestProgrammingPackets::saveSector()
{
    QFETCH(int, sector);
    QFETCH(QByteArray, expected);
    ZqDMX_AdvancedModeSaveSector packet;
    QCOMPARE(int(packet.startCode()), 0);
    packet.setSaveSector(static_cast<unsigned char>(sector));
    QCOMPARE(int(packet.startCode()), 0x83);
    QCOMPARE(packetPayload(packet), expected);
    QCOMPARE(byteSum(packetPayload(packet)), 0xAA);
}

void TestProgrammingPackets::writeOneByte()
{
    ZqDMX_AdvancedModeWrite packet;
    QCOMPARE(int(packet.startCode()), 0);
    // Address and serial number are set before the data, because the sum checked after
    // setWriteData has to include them.
    packet.setEEPROMStartAddress(0x0040);
    packet.setSerialNumber(0x1A2B3C4D);
    const unsigned char value = 0x12;
    QVERIFY(packet.setWriteData(&value, 1));
    // Ten header bytes and one data byte make 11, and 0x80 + 11 = 0x8B.
    QCOMPARE(int(packet.startCode()), 0x8B);
    const QByteArray bytes = packetPayload(packet);
    QCOMPARE(bytes.size(), 11);
    QCOMPARE(byteSum(bytes), 0xAA);
    QByteArray expected = QByteArray::fromHex("0300004000011A2B3C4D12");
    // The check byte is taken from the packet because the sum above has already fixed it: the
    // other bytes add up to 0x124, so it must be 0x86 to reach 0xAA.
    expected[1] = bytes[1];
    QCOMPARE(bytes, expected);
}

void TestProgrammingPackets::writeRefusesMoreThan32Bytes()
{
    ZqDMX_AdvancedModeWrite packet;
    const QByteArray data(33, '\x01');
    QVERIFY(!packet.setWriteData(reinterpret_cast<const unsigned char*>(data.constData()), 33));
    QCOMPARE(int(packet.startCode()), 0);
    QCOMPARE(packet.payloadSize(), quint16(10));
    // Byte 5 is the low half of the data count. It stays 0, so a refused write leaves only the ten
    // header bytes and no trace of the 33.
    QCOMPARE(int(packet.constData()[5]), 0);
}

void TestProgrammingPackets::writeOf32Bytes()
{
    ZqDMX_AdvancedModeWrite packet;
    packet.setEEPROMStartAddress(0x1234);
    packet.setSerialNumber(0xFFFFFFFF);
    QByteArray data;
    // The data runs from 0xE0 to 0xFF, so every byte has its top bit set and would show up a sign
    // error in the copy or the sum.
    for (int i = 0; i < 32; ++i)
        data.append(static_cast<char>(0xE0 + i));
    QVERIFY(packet.setWriteData(reinterpret_cast<const unsigned char*>(data.constData()), 32));
    QCOMPARE(int(packet.startCode()), 0x80 + 42);
    const QByteArray bytes = packetPayload(packet);
    QCOMPARE(bytes.mid(10), data);
    // Bytes 2 and 3 hold the address and 4 and 5 the count, high byte first: 0x1234, then 0x0020
    // for 32.
    QCOMPARE(bytes.mid(2, 4), QByteArray::fromHex("12340020"));
    QCOMPARE(byteSum(bytes), 0xAA);
}

void TestProgrammingPackets::serialNumberReadMode()
{
    ZqDMX_SerialNumberReadMode packet;
    QCOMPARE(int(packet.startCode()), 0xDE);
    QCOMPARE(packetPayload(packet), QByteArray(11, '\0'));
    packet.setSerialNumber(0xA1B2C3D4);
    packet.setByte1Mask(true);
    packet.setByte2Mask(false);
    packet.setByte3Mask(true);
    packet.setByte4Mask(false);
    packet.setChannel1(255);
    packet.setChannel2(0);
    packet.setChannel3(128);
    // Four serial number bytes come first, then one byte per mask, FF for true and 00 for false,
    // then the three channels.
    QCOMPARE(packetPayload(packet), QByteArray::fromHex("A1B2C3D4FF00FF00FF0080"));
}

void TestProgrammingPackets::entryTakesAccessCodeFromSettings_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("lower case") << QVariant(QStringLiteral("0123456789ab")) << QByteArray::fromHex("0123456789AB");
    QTest::newRow("upper case, blanks") << QVariant(QStringLiteral(" FEDCBA987654 "))
                                        << QByteArray::fromHex("FEDCBA987654");
    // An invalid QVariant means the test stores nothing, so the key is absent.
    QTest::newRow("missing") << QVariant() << QByteArray();
    QTest::newRow("too short") << QVariant(QStringLiteral("0123456789")) << QByteArray();
    QTest::newRow("too long") << QVariant(QStringLiteral("0123456789abcd")) << QByteArray();
    QTest::newRow("not hex") << QVariant(QStringLiteral("0123456789ag")) << QByteArray();
    // QByteArray::fromHex skips characters that are not hex digits and would decode this to six
    // good bytes, so the text itself has to be checked.
    QTest::newRow("separators") << QVariant(QStringLiteral("01:23:45:67:89:ab")) << QByteArray();
}

void TestProgrammingPackets::entryTakesAccessCodeFromSettings()
{
    QFETCH(QVariant, setting);
    QFETCH(QByteArray, expected);
    if (setting.isValid())
        QSettings().setValue(ZqDMX_AdvancedModeEntry::accessCodeSettingKey(), setting);
    // Built after the setting is stored, since no later call hands the packet its code.
    ZqDMX_AdvancedModeEntry packet;
    QCOMPARE(int(packet.startCode()), 0x7A);
    QCOMPARE(packet.hasAccessCode(), !expected.isEmpty());
    QCOMPARE(packetPayload(packet), expected);
}

void TestProgrammingPackets::programPacketKeepsFixedBytes()
{
    ZqDMX_DvDorvProgramPacket packet;
    QCOMPARE(int(packet.startCode()), 0xAF);
    QCOMPARE(packetPayload(packet), QByteArray::fromHex("5A7100000000000000AF"));
    packet.setNodeCount(0, 50);
    packet.setNodeCount(1, 255);
    packet.setBaseLight(9);
    packet.setSameAddress(true);
    packet.setRGB(1, 2, 3);
    // Between the fixed 5A71 and AF lie the two node counts (50 is 0x32), base light, same-address
    // flag and the three colour bytes.
    QCOMPARE(packetPayload(packet), QByteArray::fromHex("5A7132FF0901010203AF"));
    QCOMPARE(int(packet.nodeCount(0)), 50);
    QCOMPARE(int(packet.nodeCount(1)), 255);
    QCOMPARE(int(packet.baseLight()), 9);
    QVERIFY(packet.sameAddress());
    QCOMPARE(int(packet.r()), 1);
    QCOMPARE(int(packet.g()), 2);
    QCOMPARE(int(packet.b()), 3);
    // The setter stores 1, but another nonzero value written straight into the flag byte must also
    // read as true.
    packet.data()[5] = 7;
    QVERIFY(packet.sameAddress());
    packet.setSameAddress(false);
    QVERIFY(!packet.sameAddress());
}

LP_TEST_MAIN(TestProgrammingPackets)
#include "tst_programmingpackets.moc"
