#include "fakevisualizer.h"

#include "app/player3/citppacket.h"
#include "loopbacknet.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

FakeVisualizer::FakeVisualizer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_announcer(new QUdpSocket(this))
{
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            ++m_connectionCount;
            if (m_connection)
                m_connection->deleteLater();
            m_connection = s;
            m_stream.clear();
            m_packets.clear();
            connect(s, &QTcpSocket::readyRead, this, &FakeVisualizer::readCitp);
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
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
    if (m_connection)
        m_connection->disconnectFromHost();
}

void FakeVisualizer::readCitp()
{
    auto* s = qobject_cast<QTcpSocket*>(sender());
    if (s != m_connection)
        return;
    m_stream += s->readAll();
    while (m_stream.size() >= 12) {
        const auto* p = reinterpret_cast<const uchar*>(m_stream.constData());
        const qint64 size = qint64(p[8]) | (qint64(p[9]) << 8) | (qint64(p[10]) << 16)
            | (qint64(p[11]) << 24);
        if (size < 20 || m_stream.size() < size)
            break;
        m_packets << m_stream.left(size);
        m_stream.remove(0, size);
    }
}

bool FakeVisualizer::listenForVisData(const QHostAddress& group, quint16 port)
{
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
    while (m_visData->hasPendingDatagrams())
        m_visDatagrams << m_visData->receiveDatagram().data();
}
