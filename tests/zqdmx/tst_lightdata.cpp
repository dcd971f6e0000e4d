/*
 * Checks how the DMX payload grows, is written and is refused growth. A ZqDMX_LightData starts
 * with 24 zero bytes and a plain ZqDMX with none; writes past the current end enlarge the payload,
 * up to 512 bytes. Each test builds its own packets and then reads back both the size and the
 * bytes, because a refused write must leave both unchanged.
 */
#include "support/packetbytes.h"
#include "support/testmain.h"
#include "zqdmx/zqdmx_lightdata.h"

#include <QVector>

class TestLightData : public QObject
{
    Q_OBJECT
private slots:
    void freshPacketIs24ZeroBytes();
    void frameCopyKeepsLengthAndOrder();
    void singleChannel_data();
    void singleChannel();
    void sixteenBitChannel_data();
    void sixteenBitChannel();
    void expandBufferStopsAt512();
    void fillCoversCurrentPayload();
};

void TestLightData::freshPacketIs24ZeroBytes()
{
    ZqDMX_LightData packet;
    QCOMPARE(packet.startCode(), static_cast<unsigned char>(0));
    QCOMPARE(packet.payloadSize(), quint16(24));
    QCOMPARE(packetPayload(packet), QByteArray(24, '\0'));
    QCOMPARE(packet.bytesToSend(), quint16(24));
    QVERIFY(packet.parent() == nullptr);
}

void TestLightData::frameCopyKeepsLengthAndOrder()
{
    ZqDMX_LightData packet;
    QVector<unsigned char> frame(512);
    // The cast wraps at 256, so the pattern differs from the short copy below: byte 10 holds 70,
    // and byte 511 holds 3577 - 13 * 256 = 249.
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>(i * 7);
    packet.setLightData(frame, 512);
    QCOMPARE(packet.payloadSize(), quint16(512));
    for (int i = 0; i < 512; ++i)
        QCOMPARE(packet.constData()[i], frame[i]);

    // A shorter copy overwrites its own bytes only; the payload never shrinks.
    const unsigned char ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    packet.setLightData(ten, 10);
    QCOMPARE(packet.payloadSize(), quint16(512));
    for (int i = 0; i < 10; ++i)
        QCOMPARE(packet.constData()[i], ten[i]);
    QCOMPARE(packet.constData()[10], frame[10]);
    QCOMPARE(packet.constData()[511], frame[511]);
    // The count to send is separate from the payload size: it is still 24 although the payload has
    // grown to 512.
    QCOMPARE(packet.bytesToSend(), quint16(24));

    // A length past the source vector copies what the vector holds.
    ZqDMX_LightData other;
    other.setLightData(QVector<unsigned char>(30, 0x55), 512);
    QCOMPARE(other.payloadSize(), quint16(30));
}

void TestLightData::singleChannel_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("written");
    QTest::newRow("inside") << 5 << 24 << true;
    // Channels count from 0, so channel 24 is the first outside a fresh payload and adds exactly
    // one byte.
    QTest::newRow("first past") << 24 << 25 << true;
    QTest::newRow("last") << 511 << 512 << true;
    // Channel 512 would need a 513th byte. The write is dropped and the payload is not even grown
    // to the limit.
    QTest::newRow("past the end") << 512 << 24 << false;
    QTest::newRow("far past") << 65535 << 24 << false;
}

void TestLightData::singleChannel()
{
    QFETCH(int, channel);
    QFETCH(int, size);
    QFETCH(bool, written);
    ZqDMX_LightData packet;
    // The casts pick the overload that takes a channel and one byte; a quint16 value would select
    // the 16-bit one.
    packet.setLightData(static_cast<quint16>(channel), static_cast<unsigned char>(0xAB));
    QCOMPARE(int(packet.payloadSize()), size);
    if (written)
        QCOMPARE(packet.constData()[channel], static_cast<unsigned char>(0xAB));
    else
        QCOMPARE(packetPayload(packet), QByteArray(24, '\0'));
}

void TestLightData::sixteenBitChannel_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("msbFirst");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("msb first") << 3 << true << 24 << 0x12 << 0x34;
    QTest::newRow("lsb first") << 3 << false << 24 << 0x34 << 0x12;
    // The index counts pairs of bytes: 255 covers bytes 510 and 511, while 256 would need 512 and
    // 513 and is refused whole.
    QTest::newRow("last pair") << 255 << true << 512 << 0x12 << 0x34;
    QTest::newRow("past the end") << 256 << true << 24 << -1 << -1;
}

void TestLightData::sixteenBitChannel()
{
    QFETCH(int, index);
    QFETCH(bool, msbFirst);
    QFETCH(int, size);
    QFETCH(int, first);
    QFETCH(int, second);
    ZqDMX_LightData packet;
    packet.setLightData(static_cast<quint16>(index), quint16(0x1234), msbFirst);
    QCOMPARE(int(packet.payloadSize()), size);
    // No byte reads as -1, so a negative value marks the row whose write must be refused.
    if (first < 0) {
        QCOMPARE(packetPayload(packet), QByteArray(24, '\0'));
        return;
    }
    QCOMPARE(int(packet.constData()[2 * index]), first);
    QCOMPARE(int(packet.constData()[2 * index + 1]), second);
    // The byte before the pair must stay untouched, for example byte 5 for index 3. This needs an
    // index above 0.
    QCOMPARE(int(packet.constData()[2 * index - 1]), 0);
}

void TestLightData::expandBufferStopsAt512()
{
    ZqDMX empty;
    QVERIFY(empty.expandBuffer(0));
    QCOMPARE(empty.payloadSize(), quint16(0));
    // The argument is the number of bytes to add. Asking for 600 reports failure yet still grows
    // the payload to 512, so a false result does not mean that nothing changed.
    QVERIFY(!empty.expandBuffer(600));
    QCOMPARE(empty.payloadSize(), quint16(512));
    QVERIFY(!empty.expandBuffer(1));
    QCOMPARE(empty.payloadSize(), quint16(512));

    ZqDMX exact;
    QVERIFY(exact.expandBuffer(512));
    QCOMPARE(exact.payloadSize(), quint16(512));

    // The character buffer has no such limit.
    exact.expandCharBuffer(1000);
    // The two calls add up to 2000 characters, which makes 1999 the last valid index.
    exact.expandCharBuffer(1000);
    QCOMPARE(exact.constCharData()[1999], '\0');
}

void TestLightData::fillCoversCurrentPayload()
{
    ZqDMX_LightData packet;
    packet.fill(0xFF);
    QCOMPARE(packetPayload(packet), QByteArray(24, '\xFF'));
    // Growing to 512 first shows that fill follows the current size and not the initial 24 bytes.
    packet.setLightData(quint16(511), static_cast<unsigned char>(1));
    packet.fill(0x10);
    QCOMPARE(packetPayload(packet), QByteArray(512, '\x10'));
}

LP_TEST_MAIN(TestLightData)
#include "tst_lightdata.moc"
