/*
 * Runs a CITPClient against a fake visualizer over the local network and compares the bytes that
 * arrive. The visualizer announces itself, the client connects to it by TCP and sends its
 * introduction, and after that channel data flows. Both ends are made anew for each test. What
 * should happen is awaited with the QTRY macros, while what must not happen gets a fixed wait of
 * QuietMs before the check.
 */
#include "app/player3/citpclient.h"
#include "app/player3/citppacket.h"
#include "support/fakevisualizer.h"
#include "support/testmain.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

// Long enough for a loopback datagram or connection to have arrived had one been sent.
constexpr int QuietMs = 150;

QByteArray peerName(const QString& name) { return FakeVisualizer::peerNamePacket(name); }

QByteArray universeName(int index, const QString& name)
{
    return FakeVisualizer::universeNamePacket(index, name);
}

QByteArray channelBlock(int universe, const QByteArray& values)
{
    return FakeVisualizer::channelBlockPacket(universe, values);
}

// Byte i is 7i modulo 256: 0, 7, 14 and so on, with byte 37 wrapping to 3. Neighbours differ, so a
// lost or shifted byte shows.
QByteArray ramp(int n)
{
    QByteArray v(n, 0);
    for (int i = 0; i < n; ++i)
        v[i] = char(i * 7);
    return v;
}

const QList<QByteArray>& introduction()
{
    // The order counts: the client's name first, then one packet for each output by index. The
    // texts have to match those given to the client in init().
    static const QList<QByteArray> packets{peerName("Lumaplot 3"), universeName(0, "Output 1"),
                                           universeName(1, "Output 2")};
    return packets;
}

} // namespace

class TestCITPClient : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void announcementConnectsAndIntroduces_data();
    void announcementConnectsAndIntroduces();
    void connectsOnceAndAgainAfterClose();
    void storesVisualizerName();
    void sendsChannelBlocks_data();
    void sendsChannelBlocks();
    void disabledKeepsConnectionAndSendsNothing();
    void connectionCompletedWhileDisabledIsNeverIntroduced();
    void refusedConnectionLeavesRoomForTheNextAnnouncement();

private:
    void connectVisualizer();
    QHostAddress m_group;
    quint16 m_port = 0;
    std::unique_ptr<CITPClient> m_client;
    std::unique_ptr<FakeVisualizer> m_vis;
};

void TestCITPClient::init()
{
    const CITPClient::Network net = FakeVisualizer::citpNetwork();
    m_group = net.group;
    m_port = net.port;
    // A failed check in init() keeps the test function itself from running.
    QVERIFY(m_port != 0);
    m_client.reset(new CITPClient("Lumaplot 3", {"Output 1", "Output 2"}, nullptr, net));
    m_vis.reset(new FakeVisualizer);
}

void TestCITPClient::cleanup()
{
    m_client.reset();
    m_vis.reset();
}

void TestCITPClient::connectVisualizer()
{
    QVERIFY(m_vis->announceCitp(m_group, m_port));
    // One name and two outputs make three packets. They are cleared so that a test starts counting
    // from zero.
    QTRY_COMPARE(m_vis->citpPackets().size(), 3);
    m_vis->clearCitpPackets();
}

void TestCITPClient::announcementConnectsAndIntroduces_data()
{
    QTest::addColumn<int>("peerType");
    QTest::newRow("visualizer") << int(CITPPacket::Visualizer);
    QTest::newRow("lighting console") << int(CITPPacket::LightingConsole);
    QTest::newRow("media server") << int(CITPPacket::MediaServer);
}

void TestCITPClient::announcementConnectsAndIntroduces()
{
    QFETCH(int, peerType);
    // Data sent without a connection is dropped, not queued: the packets below are the
    // introduction and nothing else.
    m_client->sendData(0, reinterpret_cast<const unsigned char*>("\1\2"), 2); // nobody yet
    QVERIFY(m_vis->announceCitp(m_group, m_port, peerType));
    QTRY_COMPARE(m_vis->connectionCount(), 1);
    QTRY_COMPARE(m_vis->citpPackets().size(), 3);
    QCOMPARE(m_vis->citpPackets(), introduction());
    QCOMPARE(m_vis->connection()->peerAddress(), QHostAddress(QHostAddress::LocalHost));
}

void TestCITPClient::connectsOnceAndAgainAfterClose()
{
    connectVisualizer();
    QVERIFY(m_vis->announceCitp(m_group, m_port));
    // A second announcement while connected must cause neither a connection nor a new
    // introduction, so there is nothing to wait for but time.
    QTest::qWait(QuietMs);
    QCOMPARE(m_vis->connectionCount(), 1);
    QVERIFY(m_vis->citpPackets().isEmpty());

    m_vis->closeConnection();
    // The client's socket has to be gone first, since an announcement is ignored while a
    // connection exists.
    QTRY_VERIFY(!m_client->findChild<QTcpSocket*>());
    QVERIFY(m_vis->announceCitp(m_group, m_port));
    QTRY_COMPARE(m_vis->connectionCount(), 2);
    QTRY_COMPARE(m_vis->citpPackets(), introduction());
}

void TestCITPClient::storesVisualizerName()
{
    connectVisualizer();
    // Found as a child object of the client, so the codec has to keep the client as its parent.
    auto* codec = m_client->findChild<CITPPacket*>();
    QVERIFY(codec);
    QStringList invalid;
    connect(codec, &CITPPacket::invalidPacket, this, [&](const QString& e) { invalid << e; });

    m_vis->sendToClient(peerName("Stage Vis"));
    QTRY_COMPARE(m_client->visualizerName(), QStringLiteral("Stage Vis"));

    // One read holding two messages fails the size test as a whole.
    m_vis->sendToClient(peerName("Other") + peerName("Other"));
    QTRY_COMPARE(invalid, QStringList{"CITP Header: Wrong message size"});
    // The rejected read leaves the earlier name as it was; only closing the connection empties it.
    QCOMPARE(m_client->visualizerName(), QStringLiteral("Stage Vis"));

    m_vis->closeConnection();
    QTRY_VERIFY(m_client->visualizerName().isEmpty());
}

void TestCITPClient::sendsChannelBlocks_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("packetSize");
    // A packet is 30 bytes longer than its values: 512 makes 542, none makes 30, and 2018 fills
    // 2048 exactly.
    QTest::newRow("full universe") << 512 << 542;
    QTest::newRow("empty") << 0 << 30;
    QTest::newRow("largest that fits") << 2018 << 2048;
}

void TestCITPClient::sendsChannelBlocks()
{
    QFETCH(int, length);
    QFETCH(int, packetSize);
    connectVisualizer();
    const QByteArray values = ramp(length);
    m_client->sendData(1, reinterpret_cast<const unsigned char*>(values.constData()), length);
    QTRY_COMPARE(m_vis->citpPackets().size(), 1);
    QCOMPARE(m_vis->citpPackets().first().size(), packetSize);
    QCOMPARE(m_vis->citpPackets().first(), channelBlock(1, values));
}

void TestCITPClient::disabledKeepsConnectionAndSendsNothing()
{
    connectVisualizer();
    m_client->setEnabled(false);
    const QByteArray values = ramp(512);
    const auto* v = reinterpret_cast<const unsigned char*>(values.constData());
    m_client->sendData(0, v, 512);
    m_vis->sendToClient(peerName("Ignored"));
    // A packet too large for the buffer is never written either, enabled or not.
    const QByteArray tooMany = ramp(2019);
    // Enabled just for this call, so that 2019 values, 2049 bytes with the headers, are refused
    // for their size alone. The client is disabled again before the wait, during which the peer
    // name must be ignored.
    m_client->setEnabled(true);
    m_client->sendData(0, reinterpret_cast<const unsigned char*>(tooMany.constData()), 2019);
    m_client->setEnabled(false);
    QTest::qWait(QuietMs);
    QVERIFY(m_vis->citpPackets().isEmpty());
    QVERIFY(m_client->visualizerName().isEmpty());
    QVERIFY(m_vis->connection());

    m_client->setEnabled(true);
    m_client->sendData(0, v, 3);
    // The list holds this one block, so nothing from the disabled time was saved up, and it came
    // over the same connection.
    QTRY_COMPARE(m_vis->citpPackets(), QList<QByteArray>{channelBlock(0, values.left(3))});
    QCOMPARE(m_vis->connectionCount(), 1);
}

void TestCITPClient::connectionCompletedWhileDisabledIsNeverIntroduced()
{
    QHostAddress host(QHostAddress::LocalHost);
    quint16 port = m_vis->tcpPort();
    QString type = "Visualizer", name = "Vis", state = "Idle";
    m_client->handlePeerLocationPacket(host, port, type, name, state);
    m_client->setEnabled(false); // before the event loop completes the connection
    QTRY_COMPARE(m_vis->connectionCount(), 1);
    // The peer can accept before the client has noticed the connection, so the client's own socket
    // is awaited before it is enabled.
    QTRY_COMPARE(m_client->findChild<QTcpSocket*>()->state(), QAbstractSocket::ConnectedState);
    m_client->setEnabled(true);
    QTest::qWait(QuietMs);
    // Enabling does not make up for the missed introduction, yet the block below shows that the
    // connection can still carry data.
    QVERIFY(m_vis->citpPackets().isEmpty());
    m_client->sendData(1, reinterpret_cast<const unsigned char*>("\x11"), 1);
    QTRY_COMPARE(m_vis->citpPackets(), QList<QByteArray>{channelBlock(1, "\x11")});
}

void TestCITPClient::refusedConnectionLeavesRoomForTheNextAnnouncement()
{
    quint16 closedPort = 0;
    {
        // Listening on port 0 lets the system choose a free port. The server closes at the end of
        // the block, so a connection to that port is refused.
        QTcpServer s;
        QVERIFY(s.listen(QHostAddress::LocalHost, 0));
        closedPort = s.serverPort();
    }
    QVERIFY(m_vis->announceCitp(m_group, m_port, CITPPacket::Visualizer, closedPort));
    QTest::qWait(QuietMs);
    // A failed socket left behind would look like a connection in use and block the next
    // announcement.
    QVERIFY(!m_client->findChild<QTcpSocket*>());
    QVERIFY(m_vis->announceCitp(m_group, m_port));
    QTRY_COMPARE(m_vis->citpPackets(), introduction());
}

LP_TEST_MAIN(TestCITPClient)
#include "tst_citpclient.moc"
