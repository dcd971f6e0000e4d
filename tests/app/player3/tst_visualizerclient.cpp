/*
 * Checks the process-wide visualizer output against a fake visualizer reached over real sockets.
 * initialize() gives the output two child links, one for CITP and one for multicast; a single
 * sendData() call goes to both, and one preference switches both. The first case uses the output
 * without links. Before each later case init() builds new links and a new fake, and the case then
 * brings up the connections it needs. Output and preferences outlive a case, so initializeLinks()
 * sets the state the later cases depend on.
 */
#include "app/player3/citpclient.h"
#include "app/player3/visualizerclient.h"
#include "app/player3/wysvisclient.h"
#include "app/shell/preferences.h"
#include "support/fakevisualizer.h"
#include "support/testmain.h"

#include <QTcpSocket>

#include <memory>

// The visualizer output is a process singleton: the cases run in order, the
// first before anything is initialised, the others on fresh links each.
namespace {

// Showing that nothing arrived takes a fixed wait: a QTRY check on an empty list would pass at
// once, before a wrong packet had time to come in.
constexpr int QuietMs = 150;

const unsigned char* bytes(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

// Falling values that wrap at a byte: 255 at index 0, 0 at index 255, 255 again at index 256.
// Neighbours differ, so a block shifted by one fails the comparison.
QByteArray ramp(int n)
{
    QByteArray v(n, 0);
    for (int i = 0; i < n; ++i)
        v[i] = char(255 - i);
    return v;
}

} // namespace

class TestVisualizerClient : public QObject
{
    Q_OBJECT
private slots:
    // Has to stay the first slot: Qt Test runs slots in the order of declaration, and once another
    // case has initialised the singleton its links exist.
    void sendsNothingBeforeInitialize();
    void init();
    void cleanup();
    void forwardsEveryUniverseToBothLinks();
    void preferenceOffSilencesBothLinks();
    void connectionCompletedWhileDisabledIsNeverIntroduced();

private:
    void initializeLinks();
    void connectBoth();
    CITPClient* citp() const { return VisualizerClient::Instance()->findChild<CITPClient*>(); }
    WYSVisClient* multicast() const
    {
        return VisualizerClient::Instance()->findChild<WYSVisClient*>();
    }

    CITPClient::Network m_citpNet;
    WYSVisClient::Network m_multicastNet;
    std::unique_ptr<FakeVisualizer> m_vis;
};

void TestVisualizerClient::sendsNothingBeforeInitialize()
{
    VisualizerClient* output = VisualizerClient::Instance();
    QVERIFY(!output->isEnabled());
    QVERIFY(!citp());
    QVERIFY(!multicast());
    const QByteArray values = ramp(512);
    output->sendData(0, bytes(values), 512);
    // Switched on without links, the output must take data without crashing; the two sendData()
    // calls have no other check. It is left off again, as it was found.
    output->setEnabled(true);
    output->sendData(1, bytes(values), 512);
    output->setEnabled(false);
}

void TestVisualizerClient::init()
{
    if (qstrcmp(QTest::currentTestFunction(), "sendsNothingBeforeInitialize") == 0)
        return;
    initializeLinks();
}

void TestVisualizerClient::cleanup() { m_vis.reset(); }

void TestVisualizerClient::initializeLinks()
{
    m_citpNet = FakeVisualizer::citpNetwork();
    m_multicastNet = FakeVisualizer::multicastNetwork();
    QVERIFY(m_citpNet.port != 0 && m_multicastNet.announcePort != 0);
    // Set before initialize(), because a case that stopped half way may have left the shared
    // preference off, and the output is expected to come up enabled.
    Preferences::Instance()->setSendDMXToVisualizer(true);
    VisualizerClient* output = VisualizerClient::Instance();
    QVERIFY(output->initialize("Lumaplot 3", {"Output 1", "Output 2"}, m_citpNet, m_multicastNet));
    QVERIFY(output->isEnabled());
    output->followPreferences(Preferences::Instance());
    QCOMPARE(output->findChildren<CITPClient*>().size(), 1);
    QCOMPARE(output->findChildren<WYSVisClient*>().size(), 1);
    m_vis.reset(new FakeVisualizer);
    QVERIFY(m_vis->listenForVisData(m_multicastNet.dataGroup));
}

void TestVisualizerClient::connectBoth()
{
    // Each link waits for its own announcement. CITP answers by opening a TCP connection and
    // introducing itself with its name and one name per universe; the multicast link answers with
    // a connect message to the announced port.
    QVERIFY(m_vis->announceCitp(m_citpNet.group, m_citpNet.port));
    QVERIFY(m_vis->sendDatagram(FakeVisualizer::visAnnouncement(m_vis->visDataPort()),
                                m_multicastNet.announceGroup, m_multicastNet.announcePort));
    QTRY_COMPARE(m_vis->citpPackets().size(), 3);
    QCOMPARE(m_vis->citpPackets(),
             (QList<QByteArray>{FakeVisualizer::peerNamePacket("Lumaplot 3"),
                                FakeVisualizer::universeNamePacket(0, "Output 1"),
                                FakeVisualizer::universeNamePacket(1, "Output 2")}));
    QTRY_COMPARE(m_vis->visDatagrams(), QList<QByteArray>{FakeVisualizer::visConnectMessage()});
    m_vis->clearCitpPackets();
    m_vis->clearVisDatagrams();
}

void TestVisualizerClient::forwardsEveryUniverseToBothLinks()
{
    connectBoth();
    VisualizerClient* output = VisualizerClient::Instance();
    const QByteArray out1 = ramp(512);
    const QByteArray out2 = ramp(170);
    output->sendData(0, bytes(out1), 512);
    output->sendData(1, bytes(out2), 170);
    output->sendData(1, nullptr, 0); // an empty universe still reaches both
    QTRY_COMPARE(m_vis->citpPackets().size(), 3);
    QCOMPARE(m_vis->citpPackets(), (QList<QByteArray>{FakeVisualizer::channelBlockPacket(0, out1),
                                                      FakeVisualizer::channelBlockPacket(1, out2),
                                                      FakeVisualizer::channelBlockPacket(1, {})}));
    QTRY_COMPARE(m_vis->visDatagrams().size(), 3);
    QCOMPARE(m_vis->visDatagrams(), (QList<QByteArray>{FakeVisualizer::visDataMessage(0, out1),
                                                       FakeVisualizer::visDataMessage(1, out2),
                                                       FakeVisualizer::visDataMessage(1, {})}));
}

void TestVisualizerClient::preferenceOffSilencesBothLinks()
{
    connectBoth();
    VisualizerClient* output = VisualizerClient::Instance();
    const quint16 dataPort = multicast()->dataPort();
    const QString peerText = multicast()->peerText();

    // followPreferences() carries the change to the output and on to both links. The checks come
    // before any turn of the event loop, so it has to happen inside this call.
    Preferences::Instance()->setSendDMXToVisualizer(false);
    QVERIFY(!output->isEnabled());
    QVERIFY(!citp()->isEnabled());
    QVERIFY(!multicast()->isEnabled());

    const QByteArray values = ramp(512);
    output->sendData(0, bytes(values), 512);
    // Neither link answers or connects while switched off.
    FakeVisualizer other;
    QVERIFY(other.listenForVisData(m_multicastNet.dataGroup));
    QVERIFY(other.sendDatagram(FakeVisualizer::visAnnouncement(other.visDataPort()),
                               m_multicastNet.announceGroup, m_multicastNet.announcePort));
    QVERIFY(other.announceCitp(m_citpNet.group, m_citpNet.port));
    m_vis->sendToClient(FakeVisualizer::peerNamePacket("Renamed"));
    QTest::qWait(QuietMs);
    QVERIFY(m_vis->citpPackets().isEmpty());
    QVERIFY(m_vis->visDatagrams().isEmpty());
    QVERIFY(other.visDatagrams().isEmpty());
    QCOMPARE(other.connectionCount(), 0);
    // The other visualizer's announcement was dropped, not kept: port and peer are still those of
    // the first one, and disabling does not count as disconnecting.
    QCOMPARE(multicast()->dataPort(), dataPort);
    QCOMPARE(multicast()->peerText(), peerText);
    QVERIFY(multicast()->isConnected());
    QVERIFY(citp()->visualizerName().isEmpty());
    QVERIFY(m_vis->connection()); // the CITP connection stays

    Preferences::Instance()->setSendDMXToVisualizer(true);
    QVERIFY(output->isEnabled());
    // Four values, FF FE FD FC, in place of 512. The exact lists below show that the frame sent
    // while off was not queued and that no names are sent again.
    output->sendData(0, bytes(values), 4);
    QTRY_COMPARE(m_vis->citpPackets(),
                 QList<QByteArray>{FakeVisualizer::channelBlockPacket(0, values.left(4))});
    QTRY_COMPARE(m_vis->visDatagrams(),
                 QList<QByteArray>{FakeVisualizer::visDataMessage(0, values.left(4))});
    QCOMPARE(m_vis->connectionCount(), 1);
}

void TestVisualizerClient::connectionCompletedWhileDisabledIsNeverIntroduced()
{
    // The announcement is taken while enabled; the connection completes after
    // the preference went off.
    QHostAddress host(QHostAddress::LocalHost);
    quint16 port = m_vis->tcpPort();
    QString type = "Visualizer", name = "Vis", state = "Idle";
    // Called directly instead of announced over the network, so that the preference goes off
    // before the event loop can finish the connection.
    citp()->handlePeerLocationPacket(host, port, type, name, state);
    Preferences::Instance()->setSendDMXToVisualizer(false);
    QTRY_COMPARE(m_vis->connectionCount(), 1);
    // Both ends must have seen the connection before the preference returns; otherwise it could
    // complete while enabled and the names would be sent.
    QTRY_COMPARE(citp()->findChild<QTcpSocket*>()->state(), QAbstractSocket::ConnectedState);
    Preferences::Instance()->setSendDMXToVisualizer(true);
    QTest::qWait(QuietMs);
    QVERIFY(m_vis->citpPackets().isEmpty());
    VisualizerClient::Instance()->sendData(1, bytes("\x07"), 1);
    QTRY_COMPARE(m_vis->citpPackets(),
                 QList<QByteArray>{FakeVisualizer::channelBlockPacket(1, "\x07")});
}

LP_TEST_MAIN(TestVisualizerClient)
#include "tst_visualizerclient.moc"
