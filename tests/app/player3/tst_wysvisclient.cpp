/*
 * Tests the multicast link alone. Each case gets its own link and fake visualizer. An announcement
 * sent to the announce group tells the link which port to use, the link answers with a connect
 * message, and from then on an accepted sendData() call becomes one datagram. The cases cover that
 * handshake, the bytes of the messages, datagrams that must be ignored and the disabled state.
 */
#include "app/player3/wysvisclient.h"
#include "support/fakevisualizer.h"
#include "support/testmain.h"

#include <QRegularExpression>

#include <memory>

namespace {

// Long enough for a loopback datagram to have arrived had one been sent.
constexpr int VisQuietMs = 150;

QByteArray announcement(quint16 port) { return FakeVisualizer::visAnnouncement(port); }

QByteArray dataMessage(int universe, const QByteArray& values)
{
    return FakeVisualizer::visDataMessage(universe, values);
}

const QByteArray connectMessage = FakeVisualizer::visConnectMessage();
// The length is passed because the message holds zero bytes; QByteArray would otherwise stop at
// the first one and come out empty.
const QByteArray disconnectMessage("\x00\x00\x37\x07\x00\x2D\x00\x00\x00\x00\x00\x00", 12);

// Steps of 3 wrap at a byte (index 84 gives 253, 85 gives 0, 86 gives 3) and repeat only after 256
// values, so misplaced bytes show.
QByteArray visRamp(int n)
{
    QByteArray v(n, 0);
    for (int i = 0; i < n; ++i)
        v[i] = char(i * 3 + 1);
    return v;
}

const unsigned char* bytes(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

} // namespace

class TestWYSVisClient : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void announcementConnects();
    void announcedPortIsBigEndian();
    void sendsDataMessages_data();
    void sendsDataMessages();
    void ignoresForeignDatagrams_data();
    void ignoresForeignDatagrams();
    void sendsNothingBeforeAnnouncement();
    void disabledDropsAnnouncementsAndSendsNothing();

private:
    void connectLink();
    WYSVisClient::Network m_net;
    std::unique_ptr<WYSVisClient> m_link;
    std::unique_ptr<FakeVisualizer> m_vis;
};

void TestWYSVisClient::init()
{
    m_net = FakeVisualizer::multicastNetwork();
    QVERIFY(m_net.announcePort != 0);
    // The link listens from construction on, so it exists before the fake can announce anything.
    m_link.reset(new WYSVisClient(nullptr, m_net));
    m_vis.reset(new FakeVisualizer);
    QVERIFY(m_vis->listenForVisData(m_net.dataGroup));
}

void TestWYSVisClient::cleanup()
{
    m_link.reset();
    m_vis.reset();
}

// Brings the link up for cases that start connected. The connect message is cleared, so their
// lists hold only what they send.
void TestWYSVisClient::connectLink()
{
    QVERIFY(m_vis->sendDatagram(announcement(m_vis->visDataPort()), m_net.announceGroup,
                                m_net.announcePort));
    QTRY_COMPARE(m_vis->visDatagrams(), QList<QByteArray>{connectMessage});
    QVERIFY(m_link->isConnected());
    m_vis->clearVisDatagrams();
}

void TestWYSVisClient::announcementConnects()
{
    // 65535 stands for no port announced yet.
    QCOMPARE(m_link->dataPort(), quint16(65535));
    // Anything after the port is ignored.
    QVERIFY(m_vis->sendDatagram(announcement(m_vis->visDataPort()) + "trailing",
                                m_net.announceGroup, m_net.announcePort));
    QTRY_COMPARE(m_vis->visDatagrams(), QList<QByteArray>{connectMessage});
    QVERIFY(m_link->isConnected());
    QCOMPARE(m_link->dataPort(), m_vis->visDataPort());
    QVERIFY2(QRegularExpression(R"(^Vis Protocol, \(127\.0\.0\.1:\d+\)$)")
                 .match(m_link->peerText())
                 .hasMatch(),
             qPrintable(m_link->peerText()));

    // A visualizer on a new port takes over; every announcement is answered.
    FakeVisualizer second;
    QVERIFY(second.listenForVisData(m_net.dataGroup));
    QVERIFY(second.sendDatagram(announcement(second.visDataPort()), m_net.announceGroup,
                                m_net.announcePort));
    QTRY_COMPARE(second.visDatagrams(), QList<QByteArray>{connectMessage});
    QCOMPARE(m_link->dataPort(), second.visDataPort());

    // Goes to the visualizer that took over: its first datagram was the connect message, so the
    // disconnect is the second.
    m_link->visSendDisconnect();
    QTRY_COMPARE(second.visDatagrams().size(), 2);
    QCOMPARE(second.visDatagrams().last(), disconnectMessage);
    QVERIFY(!m_link->isConnected());
    QVERIFY(m_link->peerText().isEmpty());
}

void TestWYSVisClient::announcedPortIsBigEndian()
{
    FakeVisualizer at8080;
    // The reply has to arrive on exactly this port, so the case cannot run where it is taken.
    if (!at8080.listenForVisData(m_net.dataGroup, 8080))
        QSKIP("port 8080 is taken on this machine");
    // 0x1F90 is 8080; read the other way round it would be 0x901F, 36895. With the bytes written
    // out here, the case does not rest on the helper's own byte order.
    QVERIFY(at8080.sendDatagram(QByteArray("\x00\x00\x37\x07\x1F\x90", 6), m_net.announceGroup,
                                m_net.announcePort));
    QTRY_COMPARE(at8080.visDatagrams(), QList<QByteArray>{connectMessage});
    QCOMPARE(m_link->dataPort(), quint16(8080));
}

void TestWYSVisClient::sendsDataMessages_data()
{
    QTest::addColumn<int>("universe");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("sent");
    QTest::newRow("512 values universe 1") << 1 << 512 << true;
    // The header takes 12 bytes, so 1012 values make a message of 1024. One more is not cut short:
    // the whole message is dropped.
    QTest::newRow("1012 values fill a message") << 0 << 1012 << true;
    QTest::newRow("1013 values are too many") << 0 << 1013 << false;
    QTest::newRow("no values") << 0 << 0 << true;
}

void TestWYSVisClient::sendsDataMessages()
{
    QFETCH(int, universe);
    QFETCH(int, length);
    QFETCH(bool, sent);
    connectLink();
    const QByteArray values = visRamp(length);
    m_link->sendData(universe, bytes(values), length);
    // A marker after it shows whether anything went out before.
    m_link->sendData(7, bytes("\x42"), 1);
    QList<QByteArray> expected;
    if (sent)
        expected << dataMessage(universe, values);
    expected << dataMessage(7, "\x42");
    QTRY_COMPARE(m_vis->visDatagrams().size(), expected.size());
    QCOMPARE(m_vis->visDatagrams(), expected);
    if (sent)
        QCOMPARE(m_vis->visDatagrams().first().size(), 12 + length);
    // Two big-endian numbers: 0x020C is 524, the 512 values plus the 12 header bytes, and 0x0001
    // is the universe.
    if (length == 512)
        QCOMPARE(m_vis->visDatagrams().first().mid(6, 4), QByteArray("\x02\x0C\x00\x01", 4));
}

void TestWYSVisClient::ignoresForeignDatagrams_data()
{
    QTest::addColumn<QByteArray>("datagram");
    // Differs from a good announcement in the fourth byte alone; the port after it is readable.
    QTest::newRow("other magic") << QByteArray("\x00\x00\x37\x08\x1F\x90", 6);
    QTest::newRow("text") << QByteArray("hello visualizer");
    // Shorter than the four bytes that mark an announcement.
    QTest::newRow("three bytes") << QByteArray("\x00\x00\x37", 3);
    QTest::newRow("empty") << QByteArray();
}

void TestWYSVisClient::ignoresForeignDatagrams()
{
    QFETCH(QByteArray, datagram);
    QVERIFY(m_vis->sendDatagram(datagram, m_net.announceGroup, m_net.announcePort));
    QTest::qWait(VisQuietMs);
    QVERIFY(!m_link->isConnected());
    QCOMPARE(m_link->dataPort(), quint16(65535));
    QVERIFY(m_link->peerText().isEmpty());
    QVERIFY(m_vis->visDatagrams().isEmpty());
}

void TestWYSVisClient::sendsNothingBeforeAnnouncement()
{
    const QByteArray values = visRamp(512);
    m_link->sendData(0, bytes(values), 512);
    QTest::qWait(VisQuietMs);
    QVERIFY(m_vis->visDatagrams().isEmpty());
    QVERIFY(!m_link->isConnected());
}

void TestWYSVisClient::disabledDropsAnnouncementsAndSendsNothing()
{
    connectLink();
    const quint16 port = m_link->dataPort();
    m_link->setEnabled(false);
    m_link->sendData(0, bytes("\x01\x02"), 2);
    // Even an explicit connect request stays silent while disabled.
    m_link->visSendConnect();
    FakeVisualizer other;
    QVERIFY(other.listenForVisData(m_net.dataGroup));
    QVERIFY(other.sendDatagram(announcement(other.visDataPort()), m_net.announceGroup,
                               m_net.announcePort));
    QTest::qWait(VisQuietMs);
    QVERIFY(m_vis->visDatagrams().isEmpty());
    QVERIFY(other.visDatagrams().isEmpty());
    QCOMPARE(m_link->dataPort(), port);
    // Disabling keeps the connection, so data flows again after enabling without a new
    // announcement. The exact list below also shows that the two bytes sent while off were not
    // queued.
    QVERIFY(m_link->isConnected());

    m_link->setEnabled(true);
    m_link->sendData(0, bytes("\x03"), 1);
    QTRY_COMPARE(m_vis->visDatagrams(), QList<QByteArray>{dataMessage(0, "\x03")});
}

LP_TEST_MAIN(TestWYSVisClient)
#include "tst_wysvisclient.moc"
