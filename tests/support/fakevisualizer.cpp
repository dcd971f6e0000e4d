/*
 * Plays the visualizer's side of two links. For CITP it announces a TCP port, keeps the latest
 * connection and cuts its byte stream into packets; for the multicast link it sends announcements
 * and collects the datagrams that arrive on a second UDP socket. Receiving runs through signals,
 * so the event loop must turn before anything shows up in the collected lists. The static packet
 * builders need no instance and give the bytes a test compares with.
 */
#include "fakevisualizer.h"

#include "app/player3/citppacket.h"
#include "app/player3/visualizerclient.h"
#include "app/shell/preferences.h"
#include "loopbacknet.h"

#include <QNetworkDatagram>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

FakeVisualizer::FakeVisualizer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_announcer(new QUdpSocket(this))
{
    // Port 0 lets the system pick a free one, which tcpPort() then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            ++m_connectionCount;
            // A new connection replaces the former one, and stream and packets start empty, so the
            // bytes of two connections are never mixed.
            if (m_connection)
                m_connection->deleteLater();
            m_connection = s;
            m_stream.clear();
            m_packets.clear();
            connect(s, &QTcpSocket::readyRead, this, &FakeVisualizer::readCitp);
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                // A replaced socket may report its end after its successor has arrived, and must
                // not clear the successor's pointer.
                if (m_connection == s)
                    m_connection = nullptr;
                s->deleteLater();
            });
        }
    });
    m_announcer->bind(QHostAddress::LocalHost, 0);
    const QNetworkInterface lo = LoopbackNet::loopbackInterface();
    if (lo.isValid())
        m_announcer->setMulticastInterface(lo);
}

FakeVisualizer::~FakeVisualizer() = default;

CITPClient::Network FakeVisualizer::citpNetwork()
{
    CITPClient::Network net;
    // Group 1 is for CITP, groups 2 and 3 for the multicast link, so the two do not hear each
    // other's traffic.
    net.group = LoopbackNet::group(1);
    net.bindAddress = LoopbackNet::bindAddressFor(net.group);
    net.port = LoopbackNet::freeUdpPort(net.bindAddress);
    net.multicastInterface = LoopbackNet::loopbackInterface();
    return net;
}

WYSVisClient::Network FakeVisualizer::multicastNetwork()
{
    WYSVisClient::Network net;
    net.announceGroup = LoopbackNet::group(2);
    net.announceBindAddress = LoopbackNet::bindAddressFor(net.announceGroup);
    net.announcePort = LoopbackNet::freeUdpPort(net.announceBindAddress);
    net.dataGroup = LoopbackNet::group(3);
    net.dataBindAddress = QHostAddress(QHostAddress::LocalHost);
    net.multicastInterface = LoopbackNet::loopbackInterface();
    return net;
}

QByteArray FakeVisualizer::peerNamePacket(const QString& name)
{
    unsigned char b[2048];
    const int size = CITPPacket().buildPeerNamePacket(b, sizeof b, name);
    // A builder result below zero becomes an empty array.
    return QByteArray(reinterpret_cast<char*>(b), qMax(size, 0));
}

QByteArray FakeVisualizer::universeNamePacket(int index, const QString& name)
{
    unsigned char b[2048];
    const int size = CITPPacket().buildUniverseNamePacket(b, sizeof b, index, name);
    return QByteArray(reinterpret_cast<char*>(b), qMax(size, 0));
}

QByteArray FakeVisualizer::channelBlockPacket(int universe, const QByteArray& values)
{
    unsigned char b[2048];
    const int size = CITPPacket().buildChannelBlockPacket(
        b, sizeof b, false, universe, 0, quint16(values.size()),
        reinterpret_cast<const unsigned char*>(values.constData()));
    return QByteArray(reinterpret_cast<char*>(b), qMax(size, 0));
}

QByteArray FakeVisualizer::visAnnouncement(quint16 port)
{
    // The length is given because the bytes begin with zeros, which would otherwise end the
    // string. The port follows high byte first: 5000 is 0x1388 and goes out as 13 88.
    return QByteArray("\x00\x00\x37\x07", 4) + char(port >> 8) + char(port & 0xff);
}

QByteArray FakeVisualizer::visConnectMessage()
{
    return QByteArray("\x00\x00\x37\x07\x00\x2B\x00\x00\x00\x00\x00\x00", 12);
}

QByteArray FakeVisualizer::visDataMessage(int universe, const QByteArray& values)
{
    // The size counts the 12 header bytes too: three values make 15, written as 00 0F.
    const int size = 12 + int(values.size());
    return QByteArray("\x00\x00\x37\x07\x00\x44", 6) + char(size >> 8) + char(size & 0xff)
        + char(universe >> 8) + char(universe & 0xff) + QByteArray(2, 0) + values;
}

quint16 FakeVisualizer::tcpPort() const { return m_server->serverPort(); }

bool FakeVisualizer::sendDatagram(const QByteArray& datagram, const QHostAddress& group,
                                  quint16 port)
{
    Q_ASSERT(group.isMulticast() || group.isLoopback());
    return m_announcer->writeDatagram(datagram, group, port) == datagram.size();
}

bool FakeVisualizer::announceCitp(const QHostAddress& group, quint16 port, int peerType,
                                  int tcpPortOverride)
{
    CITPPacket codec;
    unsigned char buffer[256];
    // Any negative override means the server's own port; 0 is announced as 0.
    const int size = codec.buildPeerLocationPacket(
        buffer, sizeof buffer, quint16(tcpPortOverride < 0 ? tcpPort() : tcpPortOverride),
        CITPPacket::CITP_PINF_Type(peerType), QStringLiteral("Fake Visualizer"),
        QStringLiteral("Idle"));
    return size > 0
        && sendDatagram(QByteArray(reinterpret_cast<char*>(buffer), size), group, port);
}

int FakeVisualizer::connectionCount() const { return m_connectionCount; }

QTcpSocket* FakeVisualizer::connection() const { return m_connection; }

QList<QByteArray> FakeVisualizer::citpPackets() const { return m_packets; }

void FakeVisualizer::clearCitpPackets() { m_packets.clear(); }

void FakeVisualizer::sendToClient(const QByteArray& bytes)
{
    if (m_connection) {
        m_connection->write(bytes);
        m_connection->flush();
    }
}

void FakeVisualizer::closeConnection()
{
    // The pointer is not cleared here but in the disconnected handler, so connection() can stay
    // non-null for a while after this call.
    if (m_connection)
        m_connection->disconnectFromHost();
}

void FakeVisualizer::readCitp()
{
    auto* s = qobject_cast<QTcpSocket*>(sender());
    // Late bytes from a replaced socket are dropped. This relies on sender(), so the method works
    // only as a slot of the socket's signal.
    if (s != m_connection)
        return;
    m_stream += s->readAll();
    // TCP may split or join packets. Twelve bytes are needed to reach the size field, which is
    // little-endian in bytes 8 to 11: 34 00 00 00 is 52, so of 60 bytes received 52 become a
    // packet and 8 wait for more.
    while (m_stream.size() >= 12) {
        const auto* p = reinterpret_cast<const uchar*>(m_stream.constData());
        const qint64 size = qint64(p[8]) | (qint64(p[9]) << 8) | (qint64(p[10]) << 16)
            | (qint64(p[11]) << 24);
        // A size under 20 ends the loop too, which keeps a zero size from looping forever. The
        // bytes stay in the stream until a new connection empties it.
        if (size < 20 || m_stream.size() < size)
            break;
        m_packets << m_stream.left(size);
        m_stream.remove(0, size);
    }
}

bool FakeVisualizer::answerMulticastLink(const WYSVisClient::Network& multicast)
{
    // Listening comes first: the announcement carries the port that the data socket gets when it
    // is bound, and the answer may follow at once.
    if (!listenForVisData(multicast.dataGroup)
        || !sendDatagram(visAnnouncement(visDataPort()), multicast.announceGroup, multicast.announcePort))
        return false;
    // Waits for a count of exactly one while running the event loop, so datagrams kept from
    // earlier must be cleared before this is called.
    if (!QTest::qWaitFor([this] { return m_visDatagrams.size() == 1; }))
        return false;
    clearVisDatagrams();
    return true;
}

bool FakeVisualizer::listenForVisData(const QHostAddress& group, quint16 port)
{
    // Listening again replaces the socket, but datagrams already collected stay.
    delete m_visData;
    m_visData = new QUdpSocket(this);
    if (!m_visData->bind(LoopbackNet::bindAddressFor(group), port,
                         QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        return false;
    if (group.isMulticast() && !m_visData->joinMulticastGroup(group, LoopbackNet::loopbackInterface()))
        return false;
    connect(m_visData, &QUdpSocket::readyRead, this, &FakeVisualizer::readVisData);
    return true;
}

quint16 FakeVisualizer::visDataPort() const { return m_visData ? m_visData->localPort() : 0; }

QList<QByteArray> FakeVisualizer::visDatagrams() const { return m_visDatagrams; }

void FakeVisualizer::clearVisDatagrams() { m_visDatagrams.clear(); }

void FakeVisualizer::readVisData()
{
    // Reads until nothing is pending, as one readyRead may stand for several datagrams.
    while (m_visData->hasPendingDatagrams())
        m_visDatagrams << m_visData->receiveDatagram().data();
}

bool FakeVisualizer::listenToTheProgram()
{
    // Taken once and used for both calls below, because each call of multicastNetwork() looks for
    // a free port anew and the two sides could miss each other.
    const WYSVisClient::Network multicast = multicastNetwork();
    Preferences::Instance()->setSendDMXToVisualizer(true);
    return VisualizerClient::Instance()->initialize("Lumaplot 3", {"Output 1", "Output 2"}, citpNetwork(), multicast)
           && answerMulticastLink(multicast);
}
