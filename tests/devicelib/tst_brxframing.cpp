/*
 * Checks how CBrxUSBInterface builds requests and packets, working only in memory. One group of
 * tests covers packets: the checksum, the 8 bytes added to each payload, the size limit, and the
 * cutting of long texts into flagged fragments. Another compares HTTP request texts byte by byte
 * for text bodies, binary bodies and show transfers, and the last test reads back the JSON made
 * from an object's properties. The tests share no state, since each one that needs an interface
 * builds its own through makeInterface. Larger cases are driven by tables in which a row holds the
 * input and the expected result.
 */
#include "devicelib/cbrxusbinterface.h"
#include "support/parameterobject.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

using ZqDeviceLib::CBrxUSBInterface;
using ZqDeviceLib::packetUnion;
using ZqDeviceLib::SerialPortInfo;
using ZqDeviceLib::zqdp_generate_checksum;

namespace {
// The default-constructed SerialPortInfo names no port, which is enough because the tests only
// call framing methods. The default size of 1024 lies above the 800-byte fragment cap, so the cap
// decides unless a test passes a smaller size.
CBrxUSBInterface makeInterface(int messageSize = 1024)
{
    return CBrxUSBInterface(SerialPortInfo(), QStringLiteral("0A0B0C0D"), QStringLiteral("V1P2P3"), messageSize,
                            QString(), QString());
}

}

// Packets, fragments and request texts of the USB show player's link, which
// need no port.
class TestBrxFraming : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs every private slot as a test, so a helper declared here would run as one too. A
    // slot ending in _data fills the table for the slot of the same name, which then runs once per
    // row.
    void checksum_data();
    void checksum();
    void receiverChecksumIgnoresStoredField();
    void uncheckedPacketKeepsZeroChecksum();
    void oversizedFragmentIsRefused();
    void fragments_data();
    void fragments();
    void fragmentSizeIsCapped_data();
    void fragmentSizeIsCapped();
    void getRequestIsFourLines();
    void postCarriesLengthAndBody();
    void methodWords_data();
    void methodWords();
    void showTransferHeader();
    void dmxFrameRequest();
    void serializeObjectLeavesOutListed();
};

void TestBrxFraming::checksum_data()
{
    QTest::addColumn<quint16>("flag");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<quint16>("expected");
    // The checksum is the complement of a 16-bit sum that includes the header. With no payload,
    // channel 0x50 plus length 8 plus flag 0 gives 0x58, and its complement is 0xFFA7.
    QTest::newRow("empty flag 0") << quint16(0) << QByteArray() << quint16(0xFFA7);
    // The sum is 0x50 + 0x0C + 4 = 0x60. In the next row the payload adds 1, because words are
    // read low byte first, so the result drops by one to 0xFF9E.
    QTest::newRow("continue ack") << quint16(4) << QByteArray(4, '\0') << quint16(0xFF9F);
    QTest::newRow("stop ack") << quint16(4) << QByteArray("\1\0\0\0", 4) << quint16(0xFF9E);
    // Odd length: the last byte is the high byte of a word.
    QTest::newRow("abc") << quint16(0) << QByteArray("abc") << quint16(0x3A43);
    // A sum that overflows 16 bits folds its carry back in.
    QTest::newRow("carry") << quint16(0) << QByteArray("\xFF\xFF\xFF\xFF", 4) << quint16(0xFFA3);
}

// The checksum is compared twice: as stored by generateZqDPPacket and as recomputed from the
// finished packet. The two must agree, or a receiver would reject good packets.
void TestBrxFraming::checksum()
{
    QFETCH(quint16, flag);
    QFETCH(QByteArray, payload);
    QFETCH(quint16, expected);
    const CBrxUSBInterface link = makeInterface();
    packetUnion packet;
    QVERIFY(link.generateZqDPPacket(payload, flag, packet, true));
    QCOMPARE(packet.length(), quint16(payload.size() + 8));
    QCOMPARE(packet.checksum(), expected);
    QCOMPARE(zqdp_generate_checksum(packet), expected);
}

void TestBrxFraming::receiverChecksumIgnoresStoredField()
{
    const CBrxUSBInterface link = makeInterface();
    packetUnion packet;
    QVERIFY(link.generateZqDPPacket(QByteArray("hello"), 1, packet, true));
    const quint16 stored = packet.checksum();
    // A receiver computes over the packet as it came, field included.
    QCOMPARE(zqdp_generate_checksum(packet), stored);
    // The payload starts at byte 8, so this flips one bit in the "e" of "hello". A single changed
    // bit must alter the sum.
    packet.bytes[9] ^= 0x01;
    QVERIFY(zqdp_generate_checksum(packet) != stored);
}

void TestBrxFraming::uncheckedPacketKeepsZeroChecksum()
{
    const CBrxUSBInterface link = makeInterface();
    packetUnion packet;
    QVERIFY(link.generateZqDPPacket(QByteArray("abc"), 0, packet, false));
    QCOMPARE(packet.checksum(), quint16(0));
    QCOMPARE(packet.header().channel, quint16(80));
    // Header fields travel low byte first: 0x50 is channel 80, and 0x0B is length 11, the 3
    // payload bytes plus 8. The explicit size is needed because the literal contains zero bytes.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(packet.bytes), 8), QByteArray("\0\0\x50\0\x0B\0\0\0", 8));
}

void TestBrxFraming::oversizedFragmentIsRefused()
{
    const CBrxUSBInterface link = makeInterface();
    packetUnion packet;
    // The limit on a packet's payload is 2048 bytes whatever the interface's message size, which
    // is 1024 here. One byte more makes the call return false.
    QVERIFY(link.generateZqDPPacket(QByteArray(2048, 'x'), 0, packet, true));
    QCOMPARE(packet.length(), quint16(2056));
    QVERIFY(!link.generateZqDPPacket(QByteArray(2049, 'x'), 0, packet, true));
}

void TestBrxFraming::fragments_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QList<int>>("flags");
    // Flag 0 marks a text that fits in one fragment; otherwise 1 is the first, 2 any middle one
    // and 3 the last.
    QTest::newRow("800") << 800 << QList<int>{800} << QList<int>{0};
    QTest::newRow("801") << 801 << QList<int>{800, 1} << QList<int>{1, 3};
    QTest::newRow("1700") << 1700 << QList<int>{800, 800, 100} << QList<int>{1, 2, 3};
    // An exact multiple of 800 must end with a full fragment flagged 3, not with an extra empty
    // one.
    QTest::newRow("2400") << 2400 << QList<int>{800, 800, 800} << QList<int>{1, 2, 3};
    QTest::newRow("4 pieces") << 2401 << QList<int>{800, 800, 800, 1} << QList<int>{1, 2, 2, 3};
}

void TestBrxFraming::fragments()
{
    QFETCH(int, size);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<int>, flags);
    const CBrxUSBInterface link = makeInterface(4096);
    // The alphabet repeats every 26 bytes and 800 is not a multiple of 26, so neighbouring
    // fragments start on different letters. Swapped or repeated full pieces therefore show up when
    // the joined text is compared.
    QByteArray text(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        text[i] = char('a' + i % 26);

    const int count = link.getNumberOfZqDPPacketsNeeded(text);
    QCOMPARE(count, int(sizes.size()));
    QByteArray joined;
    for (int i = 0; i < count; ++i) {
        const QByteArray fragment = link.getHTTPFragment(text, i);
        QCOMPARE(fragment.size(), sizes.at(i));
        QCOMPARE(int(CBrxUSBInterface::fragmentFlag(i, count)), flags.at(i));
        joined += fragment;
    }
    QCOMPARE(joined, text);

    // The device overload has to count the same fragments as the byte array one, here over the
    // same bytes.
    QBuffer device(&text);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(link.getNumberOfZqDPPacketsNeeded(&device), count);
}

void TestBrxFraming::fragmentSizeIsCapped_data()
{
    QTest::addColumn<int>("messageSize");
    QTest::addColumn<int>("fragmentSize");
    QTest::newRow("probe") << 256 << 256;
    QTest::newRow("800") << 800 << 800;
    QTest::newRow("1024") << 1024 << 800;
    QTest::newRow("4096") << 4096 << 800;
    // A size of 0 is raised to 1, so a fragment never has zero length.
    QTest::newRow("nonsense") << 0 << 1;
}

void TestBrxFraming::fragmentSizeIsCapped()
{
    QFETCH(int, messageSize);
    QFETCH(int, fragmentSize);
    QCOMPARE(makeInterface(messageSize).fragmentSize(), fragmentSize);
}

void TestBrxFraming::getRequestIsFourLines()
{
    const QByteArray text = CBrxUSBInterface::wrapInHTTP(CBrxUSBInterface::Get, QStringLiteral("/v1/descriptor.json"),
                                                         QString());
    // Splitting at LF leaves the CR on each line, so the comparisons also prove the CR LF endings.
    // The fifth, empty element comes from the text ending in LF.
    const QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.size(), 5); // four lines, each ended by CR LF
    QCOMPARE(lines.at(0), QByteArray("GET /v1/descriptor.json HTTP/1.1\r"));
    QVERIFY(lines.at(1).startsWith("Host: "));
    QCOMPARE(lines.at(2), QByteArray("User-Agent: BrxUSBLib\r"));
    QCOMPARE(lines.at(3), QByteArray("\r"));
    QCOMPARE(lines.at(4), QByteArray());
    QVERIFY(!text.contains("Content-Length"));
}

void TestBrxFraming::postCarriesLengthAndBody()
{
    const QString body = QStringLiteral("{\"active_effect\":\"color_wash\"}");
    const QByteArray text = CBrxUSBInterface::wrapInHTTP(CBrxUSBInterface::Post, QStringLiteral("/v1/playback.json"), body);
    QVERIFY(text.startsWith("POST /v1/playback.json HTTP/1.1\r\n"));
    // The length counts the body alone, not the CR LF pairs that follow it.
    QVERIFY(text.contains("\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"));
    QVERIFY(text.endsWith(body.toUtf8() + "\r\n\r\n"));

    // Non-ASCII text counts in the bytes that travel.
    const QString name = QStringLiteral("{\"sho_name\":\"f\u00eate\"}");
    const QByteArray utf8 = CBrxUSBInterface::wrapInHTTP(CBrxUSBInterface::Post, QStringLiteral("/v1/custom_show.json"), name);
    QVERIFY(utf8.contains("Content-Length: " + QByteArray::number(name.toUtf8().size()) + "\r\n"));
    QVERIFY(utf8.endsWith(name.toUtf8() + "\r\n\r\n"));
}

void TestBrxFraming::methodWords_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("byteBody");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("text GET") << 0 << false << QByteArray("GET /x HTTP/1.1\r\n");
    QTest::newRow("text POST") << 1 << false << QByteArray("POST /x HTTP/1.1\r\n");
    QTest::newRow("text HEAD") << 2 << false << QByteArray("HEAD /x HTTP/1.1\r\n");
    QTest::newRow("text DELETE") << 4 << false << QByteArray("DELETE /x HTTP/1.1\r\n");
    // An unknown method leaves out the word and its space, so the line begins with the path.
    QTest::newRow("text unknown") << 3 << false << QByteArray("/x HTTP/1.1\r\n");
    QTest::newRow("bytes GET") << 0 << true << QByteArray("GET /x HTTP/1.1\r\n");
    QTest::newRow("bytes POST") << 1 << true << QByteArray("POST /x HTTP/1.1\r\n");
    // The byte array overload does not know HEAD, unlike the text one, and treats 2 as unknown.
    QTest::newRow("bytes HEAD unknown") << 2 << true << QByteArray("/x HTTP/1.1\r\n");
}

void TestBrxFraming::methodWords()
{
    QFETCH(int, method);
    QFETCH(bool, byteBody);
    QFETCH(QByteArray, start);
    // The type of the last argument picks the overload. The one-byte body "z" makes the expected
    // length 1 in both.
    const QByteArray text = byteBody ? CBrxUSBInterface::wrapInHTTP(method, QStringLiteral("/x"), QByteArray("z"))
                                     : CBrxUSBInterface::wrapInHTTP(method, QStringLiteral("/x"), QStringLiteral("z"));
    QVERIFY2(text.startsWith(start), text.constData());
    // Only a POST carries its body and length.
    QCOMPARE(text.contains("Content-Length: 1"), method == 1);
    QCOMPARE(text.endsWith("z\r\n\r\n"), method == 1);
}

void TestBrxFraming::showTransferHeader()
{
    QBuffer file;
    file.setData(QByteArray(2000, 'x'));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray post = CBrxUSBInterface::httpHeaderForShowTransfer(CBrxUSBInterface::ShowPost, &file);
    QVERIFY(post.startsWith("POST /v1/custom_show.sho HTTP/1.1\r\n"));
    // The file follows in packets of its own: the header announces nothing.
    QVERIFY(post.endsWith("Content-Length: 0\r\n\r\n"));

    // GET and DELETE need no file, so a null device is accepted for them.
    const QByteArray get = CBrxUSBInterface::httpHeaderForShowTransfer(CBrxUSBInterface::ShowGet, nullptr);
    QVERIFY(get.startsWith("GET /v1/custom_show.sho HTTP/1.1\r\n"));
    QVERIFY(!get.contains("Content-Length"));
    QVERIFY(get.endsWith("User-Agent: BrxUSBLib\r\n\r\n"));

    const QByteArray del = CBrxUSBInterface::httpHeaderForShowTransfer(CBrxUSBInterface::ShowDelete, nullptr);
    QVERIFY(del.startsWith("DELETE /v1/custom_show.sho HTTP/1.1\r\n"));
}

void TestBrxFraming::dmxFrameRequest()
{
    QByteArray body(513, '\0');
    body[0] = '\0';
    // The values wrap after 255, putting zero bytes at 0, 256 and 512. A body handled as a
    // zero-terminated string would be cut short and fail the checks below.
    for (int i = 1; i < body.size(); ++i)
        body[i] = char(i);
    const QByteArray text = CBrxUSBInterface::wrapInHTTP(CBrxUSBInterface::Post, QStringLiteral("/v1/passthrough.bin"), body);
    QVERIFY(text.contains("Content-Length: 513\r\n"));
    QVERIFY(text.endsWith(body + "\r\n\r\n"));
    const CBrxUSBInterface link = makeInterface();
    packetUnion packet;
    // The whole request goes into one packet although the fragment size is 800: generateZqDPPacket
    // applies its own limit and does not split.
    QVERIFY(link.generateZqDPPacket(text, 0, packet, false));
    QCOMPARE(int(packet.length()), text.size() + 8);
}

void TestBrxFraming::serializeObjectLeavesOutListed()
{
    ParameterObject effect;
    effect.setObjectName(QStringLiteral("color_wash"));
    const QJsonObject all = QJsonDocument::fromJson(CBrxUSBInterface::serializeObject(&effect, {})).object();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and does not
    // depend on the order of the properties.
    QCOMPARE(all.keys(), (QStringList{"anything", "label", "loop", "objectName", "speed"}));
    QCOMPARE(all.value("label").toString(), effect.label());
    QCOMPARE(all.value("speed").toInt(), 12);

    const QByteArray some = CBrxUSBInterface::serializeObject(&effect, {"objectName", "loop", "anything", "Speed"});
    const QJsonObject rest = QJsonDocument::fromJson(some).object();
    // The list is case-sensitive: "Speed" leaves speed in.
    QCOMPARE(rest.keys(), (QStringList{"label", "speed"}));
}

// The moc file has to be included after this because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
LP_TEST_MAIN(TestBrxFraming)
#include "tst_brxframing.moc"
