/*
 * Checks the packet codec in both directions. Built packets are compared with bytes written out by
 * hand, and the parser is fed both packets the codec built and faulty ones put together by
 * packet(). A build call returns the packet's size, 0 if the content does not fit, or -1 if the
 * buffer cannot even hold the headers. parsePacket() reports its result through signals and
 * returns the code of the packet's kind, or -1 after sending invalidPacket.
 */
#include "app/player3/citppacket.h"
#include "support/testmain.h"

#include <vector>

// Packets are handed to the parser in exactly sized heap blocks, so the sanitizer
// build catches any read past the received bytes.
using Bytes = std::vector<unsigned char>;
Q_DECLARE_METATYPE(Bytes)

namespace {

Bytes toBytes(const QByteArray& a) { return Bytes(a.begin(), a.end()); }

// Low byte first: 8080 is 0x1f90 and becomes 90 1f.
QByteArray le16(quint16 v) { return QByteArray(1, char(v & 0xff)) + char(v >> 8); }

// A packet with the given content and layer; the size field says its real
// length unless sizeField is given.
QByteArray packet(const QByteArray& content, const QByteArray& layer, const QByteArray& body,
                  qint64 sizeField = -1)
{
    QByteArray p = "CITP";
    p += char(1);
    p += char(0);
    p += le16(0);
    // The 20 bytes before the layer are 4 for the cookie, 2 for the version, 2 zero bytes, 4 for
    // the size, 4 for the two ones and 4 for the content. "PNam" with "Vis" and its zero byte
    // makes 28.
    const qint64 size = 20 + layer.size() + body.size();
    const quint32 field = quint32(sizeField < 0 ? size : sizeField);
    for (int i = 0; i < 4; ++i)
        p += char((field >> (8 * i)) & 0xff);
    // Content and layer go in as given, without padding, so a layer of "PN" makes a header that is
    // cut short while the size field is still right.
    p += le16(1) + le16(1) + content + layer + body;
    return p;
}

quint32 le32At(const unsigned char* p)
{
    // Each byte is widened before the shift: as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit. Reading byte by byte also works at any alignment.
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

} // namespace

class TestCITPPacket : public QObject
{
    Q_OBJECT
private slots:
    void buildsPackets_data();
    void buildsPackets();
    void refusesBuffersTooSmall_data();
    void refusesBuffersTooSmall();
    void parsesWhatItBuilds();
    void rejectsBadPackets_data();
    void rejectsBadPackets();
    void readsChannelBlockData();
};

void TestCITPPacket::buildsPackets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("expectedBody"); // from byte 20 on

    // The length is given because the text holds zero bytes, where a plain literal would end. Here
    // it is 4 for the code, 10 for the name and 1 for the zero byte.
    QTest::newRow("PNam Lumaplot 3") << "PNam" << 0 << QByteArray("PNamLumaplot 3\0", 15);
    QTest::newRow("PNam empty") << "PNam" << 0 << QByteArray("PNam\0", 5);
    QTest::newRow("UNam 1 Output 2") << "UNam" << 1 << QByteArray("UNam\x01Output 2\0", 14);
    // After the code come the blind flag, the universe, the first channel and the count, the last
    // two with the low byte first: 00 02 is 512.
    QByteArray chbk512("ChBk\x00\x00\x00\x00\x00\x02", 10);
    for (int i = 0; i < 512; ++i)
        chbk512 += char(i & 0xff);
    QTest::newRow("ChBk 512") << "ChBk" << 512 << chbk512;
    QTest::newRow("ChBk empty") << "ChBk" << 0 << QByteArray("ChBk\x00\x00\x00\x00\x00\x00", 10);
    // 90 1f is port 8080, followed by three strings, each with its own zero byte: 4 + 2 + 11 + 11
    // + 6 makes 34.
    QTest::newRow("PLoc") << "PLoc" << 0
                          << QByteArray("PLoc\x90\x1fVisualizer\0Lumaplot 3\0Ready\0", 34);
}

void TestCITPPacket::buildsPackets()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(QByteArray, expectedBody);

    CITPPacket codec;
    unsigned char buffer[2048];
    unsigned char values[512];
    for (int i = 0; i < 512; ++i)
        values[i] = uchar(i);
    // No build call is expected to return -2, so a size that was not set cannot pass for a result.
    int size = -2;
    QByteArray content = "SDMX";
    if (kind == "PNam") {
        content = "PINF";
        // Both PNam rows come through here. A body of 5 bytes is just the code and a zero byte, so
        // that row asks for an empty name.
        size = codec.buildPeerNamePacket(buffer, sizeof buffer,
                                         expectedBody.size() > 5 ? "Lumaplot 3" : "");
    } else if (kind == "UNam") {
        size = codec.buildUniverseNamePacket(buffer, sizeof buffer, count, "Output 2");
    } else if (kind == "ChBk") {
        size = codec.buildChannelBlockPacket(buffer, sizeof buffer, false, 0, 0, quint16(count),
                                             values);
    } else {
        content = "PINF";
        size = codec.buildPeerLocationPacket(buffer, sizeof buffer, 8080, CITPPacket::Visualizer,
                                             "Lumaplot 3", "Ready");
    }
    QCOMPARE(size, 20 + int(expectedBody.size()));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 8), QByteArray("CITP\x01\x00\x00\x00", 8));
    // The size field counts the whole packet, headers included: 35 for the name "Lumaplot 3".
    QCOMPARE(le32At(buffer + 8), quint32(size));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer + 12), 4), QByteArray("\x01\x00\x01\x00", 4));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer + 16), 4), content);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer + 20), size - 20), expectedBody);
}

void TestCITPPacket::refusesBuffersTooSmall_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("length"); // name characters or channel values
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("expected");

    // The headers take 24 bytes, 20 and the layer code, so 23 is one too few and gives -1 whatever
    // the content.
    QTest::newRow("PNam no room for headers") << "PNam" << 1 << 23 << -1;
    // 24 for the headers, 2023 characters and a zero byte fill 2048 exactly; one more character
    // gives 0.
    QTest::newRow("PNam 2023 fits") << "PNam" << 2023 << 2048 << 2048;
    QTest::newRow("PNam 2024 too long") << "PNam" << 2024 << 2048 << 0;
    QTest::newRow("UNam no room for headers") << "UNam" << 1 << 10 << -1;
    // One character less than for PNam, as the universe number takes a byte.
    QTest::newRow("UNam 2022 fits") << "UNam" << 2022 << 2048 << 2048;
    QTest::newRow("UNam 2023 too long") << "UNam" << 2023 << 2048 << 0;
    QTest::newRow("ChBk no room for headers") << "ChBk" << 0 << 23 << -1;
    // The headers fit but the 6 bytes of fields do not, so the answer is 0 and not -1, even
    // without values.
    QTest::newRow("ChBk only headers") << "ChBk" << 0 << 24 << 0;
    QTest::newRow("ChBk 2018 fits") << "ChBk" << 2018 << 2048 << 2048;
    QTest::newRow("ChBk 2019 too long") << "ChBk" << 2019 << 2048 << 0;
    QTest::newRow("PLoc no room for headers") << "PLoc" << 1 << 23 << -1;
    QTest::newRow("PLoc too long") << "PLoc" << 2030 << 2048 << 0;
    // Headers, port, "MediaServer" with its zero byte, a name of 4 with its own, and the zero byte
    // of an empty state: 44 bytes.
    QTest::newRow("PLoc tight fit") << "PLoc" << 4 << 24 + 2 + 12 + 5 + 1 << 24 + 2 + 12 + 5 + 1;
}

void TestCITPPacket::refusesBuffersTooSmall()
{
    QFETCH(QString, kind);
    QFETCH(int, length);
    QFETCH(int, capacity);
    QFETCH(int, expected);

    CITPPacket codec;
    // The buffer is exactly as large as claimed; a refusal leaves it untouched.
    Bytes buffer(size_t(capacity), 0xA5);
    const Bytes values(size_t(length), 7);
    const QString text(length, QLatin1Char('x'));
    int size = -2;
    if (kind == "PNam")
        size = codec.buildPeerNamePacket(buffer.data(), capacity, text);
    else if (kind == "UNam")
        size = codec.buildUniverseNamePacket(buffer.data(), capacity, 0, text);
    else if (kind == "ChBk")
        size = codec.buildChannelBlockPacket(buffer.data(), capacity, false, 0, 0, quint16(length),
                                             values.data());
    else
        size = codec.buildPeerLocationPacket(buffer.data(), capacity, 1, CITPPacket::MediaServer,
                                             text, QString());
    QCOMPARE(size, expected);
    // This holds for 0 as well as for -1: the codec has to know that everything fits before it
    // writes the first byte.
    if (size <= 0)
        QCOMPARE(buffer, Bytes(size_t(capacity), 0xA5));
}

void TestCITPPacket::parsesWhatItBuilds()
{
    CITPPacket codec;
    QStringList invalid;
    // The lambdas run inside parsePacket(), so the variables they fill can be compared as soon as
    // it returns.
    connect(&codec, &CITPPacket::invalidPacket, this, [&](const QString& e) { invalid << e; });
    QString peerName;
    connect(&codec, &CITPPacket::peerNamePacket, this, [&](QString& n) { peerName = n; });
    QString loc;
    connect(&codec, &CITPPacket::peerLocationPacket, this,
            [&](QHostAddress& a, quint16& port, QString& type, QString& name, QString& state) {
                // The three strings go in with one arg() call, which replaces them in a single
                // pass; a percent sign in a name could not be taken for a placeholder.
                loc = QStringLiteral("%1 %2 %3 %4 %5").arg(a.toString()).arg(port).arg(type, name, state);
            });
    QByteArray block;
    QString blockFields;
    connect(&codec, &CITPPacket::channelBlockPacket, this,
            [&](bool blind, quint8 universe, quint16 first, quint16 count, const unsigned char* v) {
                blockFields = QStringLiteral("%1 %2 %3 %4").arg(blind).arg(universe).arg(first).arg(count);
                // Copies the values, so the block does not depend on the packet's memory after the
                // signal.
                block = QByteArray(reinterpret_cast<const char*>(v), count);
            });

    QHostAddress sender(QHostAddress::LocalHost);
    unsigned char buffer[2048];

    int size = codec.buildPeerNamePacket(buffer, sizeof buffer, QString::fromLatin1("Caf\xe9 Vis"));
    // Parses an exact copy of the packet rather than the 2048-byte buffer, where a read past the
    // end would go unnoticed.
    QCOMPARE(codec.parsePacket(sender, Bytes(buffer, buffer + size).data(), size),
             int(CITPPacket::fourCC("PNam")));
    QCOMPARE(peerName, QString::fromLatin1("Caf\xe9 Vis"));

    size = codec.buildPeerLocationPacket(buffer, sizeof buffer, 6553, CITPPacket::LightingConsole,
                                         "Desk", "Idle");
    QCOMPARE(codec.parsePacket(sender, buffer, size), int(CITPPacket::fourCC("PLoc")));
    // The address is the sender passed to parsePacket(); the packet itself carries only the port.
    QCOMPARE(loc, QStringLiteral("127.0.0.1 6553 LightingConsole Desk Idle"));

    const QByteArray values("\x01\x02\xff", 3);
    // Blind flag, universe, first channel and count are given in this order and come back as "1 3
    // 17 3".
    size = codec.buildChannelBlockPacket(buffer, sizeof buffer, true, 3, 17, 3,
                                         reinterpret_cast<const unsigned char*>(values.constData()));
    QCOMPARE(codec.parsePacket(sender, buffer, size), int(CITPPacket::fourCC("ChBk")));
    QCOMPARE(blockFields, QStringLiteral("1 3 17 3"));
    QCOMPARE(block, values);
    QVERIFY2(invalid.isEmpty(), qPrintable(invalid.join('\n')));
}

void TestCITPPacket::rejectsBadPackets_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<QString>("error");

    // A good packet of 28 bytes. The rows below damage copies of it in one place each, so that the
    // expected error is the first one found.
    const QByteArray pnam = packet("PINF", "PNam", QByteArray("Vis\0", 4));
    // One byte less than the 20 of the first header.
    QTest::newRow("too small") << toBytes(pnam.left(19)) << "CITP Header: Packet too small";
    QTest::newRow("empty") << Bytes() << "CITP Header: Packet too small";
    QByteArray p = pnam;
    p[3] = 'X';
    QTest::newRow("cookie") << toBytes(p) << "CITP Header: Invalid cookie";
    p = pnam;
    // Byte 5 is the second half of the version, which makes 1.1 out of 1.0.
    p[5] = 1;
    QTest::newRow("version 1.1") << toBytes(p) << "CITP Header: Invalid version";
    // 56 bytes arrive while the size field says 28; in the next row 22 arrive. The size has to
    // match exactly.
    QTest::newRow("two messages") << toBytes(pnam + pnam) << "CITP Header: Wrong message size";
    QTest::newRow("half a message") << toBytes(pnam.left(22)) << "CITP Header: Wrong message size";
    // The number is the four letters read with the first one highest: "MSEX" is 0x4d534558, or
    // 1297302872.
    QTest::newRow("MSEX") << toBytes(packet("MSEX", "GEIn", "")) << "CITP header, unknown content-type: 1297302872";
    QTest::newRow("PINF header short") << toBytes(packet("PINF", "PN", "")) << "PINF Header: Packet too small";
    QTest::newRow("PINF other layer") << toBytes(packet("PINF", "PNaX", QByteArray(1, 0)))
                                      << "PINF header, unknown content-type: 1347314008";
    // One byte cannot hold the two-byte port.
    QTest::newRow("PLoc short") << toBytes(packet("PINF", "PLoc", "\x01")) << "PLoc Packet: Packet too small";
    QTest::newRow("PLoc no zero bytes")
        << toBytes(packet("PINF", "PLoc", QByteArray("\x90\x1fVisualizer", 12)))
        << "PLoc Packet: String not terminated within the packet";
    // The first two strings end properly, so this shows that the last one is checked too.
    QTest::newRow("PLoc state unterminated")
        << toBytes(packet("PINF", "PLoc", QByteArray("\x90\x1fVisualizer\0Vis\0Idle", 21)))
        << "PLoc Packet: String not terminated within the packet";
    QTest::newRow("PLoc no strings at all")
        << toBytes(packet("PINF", "PLoc", QByteArray("\x90\x1f", 2)))
        << "PLoc Packet: String not terminated within the packet";
    QTest::newRow("PNam no zero byte") << toBytes(packet("PINF", "PNam", "Vis"))
                                       << "PNam Packet: String not terminated within the packet";
    // The name and its zero byte take 2049 bytes, one over the limit.
    QTest::newRow("PNam name beyond 2048 bytes")
        << toBytes(packet("PINF", "PNam", QByteArray(2048, 'n') + char(0)))
        << "PNam Packet: String exceeds the 2048-byte limit";
    QTest::newRow("PNam 3000-character name")
        << toBytes(packet("PINF", "PNam", QByteArray(3000, 'n') + char(0)))
        << "PNam Packet: String exceeds the 2048-byte limit";
    // Without a zero byte the missing end is reported, not the length.
    QTest::newRow("PNam 3000 characters, no zero byte")
        << toBytes(packet("PINF", "PNam", QByteArray(3000, 'n')))
        << "PNam Packet: String not terminated within the packet";
    // The limit applies to the second string as well, though the type before it and the state
    // after it are fine.
    QTest::newRow("PLoc 3000-character name")
        << toBytes(packet("PINF", "PLoc", QByteArray("\x90\x1fVisualizer\0", 13) + QByteArray(3000, 'n') + char(0)
                                              + QByteArray("Idle\0", 5)))
        << "PLoc Packet: String exceeds the 2048-byte limit";
    QTest::newRow("SDMX header short") << toBytes(packet("SDMX", "Ch", "")) << "SDMX Header: Packet too small";
    // The codec builds UNam packets but does not parse them, so one with a valid form is still
    // refused.
    QTest::newRow("SDMX other layer") << toBytes(packet("SDMX", "UNam", QByteArray("\0x\0", 3)))
                                      << "SDMX header, unknown content-type: 1431200109";
    // The fields before the values take 6 bytes, so 5 are too few.
    QTest::newRow("ChBk short") << toBytes(packet("SDMX", "ChBk", QByteArray(5, 0))) << "ChBk Packet: Packet too small";
    // The count says 3 and only 2 values follow.
    QTest::newRow("ChBk count beyond the data")
        << toBytes(packet("SDMX", "ChBk", QByteArray("\0\0\0\0\x03\0\x01\x02", 8)))
        << "ChBk Packet: Channel count exceeds the packet";
    QTest::newRow("ChBk count 65535")
        << toBytes(packet("SDMX", "ChBk", QByteArray("\0\0\0\0\xff\xff", 6) + QByteArray(100, 9)))
        << "ChBk Packet: Channel count exceeds the packet";
    // 01 08 is 2049, and that many values are there; the count is refused for the 2048 limit
    // alone, under the same message.
    QTest::newRow("ChBk count beyond 2048 bytes")
        << toBytes(packet("SDMX", "ChBk", QByteArray("\0\0\0\0\x01\x08", 6) + QByteArray(2049, 9)))
        << "ChBk Packet: Channel count exceeds the packet";
}

void TestCITPPacket::rejectsBadPackets()
{
    QFETCH(Bytes, data);
    QFETCH(QString, error);

    CITPPacket codec;
    QStringList invalid;
    int reported = 0;
    connect(&codec, &CITPPacket::invalidPacket, this, [&](const QString& e) { invalid << e; });
    connect(&codec, &CITPPacket::peerNamePacket, this, [&] { ++reported; });
    connect(&codec, &CITPPacket::peerLocationPacket, this, [&] { ++reported; });
    connect(&codec, &CITPPacket::channelBlockPacket, this, [&] { ++reported; });

    QHostAddress sender(QHostAddress::LocalHost);
    QCOMPARE(codec.parsePacket(sender, data.data(), int(data.size())), -1);
    // Exactly one error is sent, so parsing stops at the first fault, and none of the packet
    // signals goes out with it.
    QCOMPARE(invalid, QStringList{error});
    QCOMPARE(reported, 0);
}

void TestCITPPacket::readsChannelBlockData()
{
    CITPPacket codec;
    // The starting values differ from the ones expected, so an output that was left unset shows.
    bool blind = true;
    unsigned char universe = 9;
    quint16 first = 9, count = 9;
    unsigned char values[4] = {0xee, 0xee, 0xee, 0xee};

    Bytes data = toBytes(packet("SDMX", "ChBk", QByteArray("\0\x01\x05\0\x02\0\x0a\x0b", 8)));
    QVERIFY(codec.getSDMXData(data.data(), int(data.size()), blind, universe, first, count, values));
    QCOMPARE(blind, false);
    QCOMPARE(universe, uchar(1));
    QCOMPARE(first, quint16(5));
    QCOMPARE(count, quint16(2));
    // Just the two values sent are written; the rest of the array keeps its filling.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(values), 4), QByteArray("\x0a\x0b\xee\xee", 4));

    // A count larger than the data it came with is refused, not copied.
    data = toBytes(packet("SDMX", "ChBk", QByteArray("\0\x01\x05\0\x05\0\x0a\x0b", 8)));
    QVERIFY(!codec.getSDMXData(data.data(), int(data.size()), blind, universe, first, count, values));
    // Cuts the 32 bytes to 29, which removes both values and the second byte of the count.
    data.resize(29);
    QVERIFY(!codec.getSDMXData(data.data(), int(data.size()), blind, universe, first, count, values));
}

LP_TEST_MAIN(TestCITPPacket)
#include "tst_citppacket.moc"
