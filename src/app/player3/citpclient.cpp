/*
 * Listens on a UDP socket for announcements and keeps at most one TCP connection to an announced
 * peer. Bytes from both sockets go through the same codec, whose signals call the handlers here. A
 * location packet opens the connection, a successful connect sends the names, and a disconnect or
 * failed connect clears the socket so that the next announcement can open another. The enabled
 * flag and the socket pointer are the shared state that decides whether packets are acted on or
 * sent.
 */
#include "citpclient.h"

#include "citppacket.h"

#include <QDebug>
#include <QTcpSocket>
#include <QUdpSocket>

#include <cerrno>
#include <cstring>

namespace {
constexpr int DatagramSize = 1024;
// Outgoing packets are built on the stack within this limit, which is passed to the codec's build
// methods.
constexpr int PacketBufferSize = 2048;
}

struct CITPClient::Impl
{
    bool enabled = true;
    CITPPacket* codec = nullptr;
    QUdpSocket* discoverySocket = nullptr;
    QTcpSocket* visualizerSocket = nullptr;
    QString peerName;
    QStringList universeNames;
    QString visualizerName;
    unsigned char receiveBuffer[DatagramSize];
};

CITPClient::CITPClient(const QString& peerName, const QStringList& universeNames,
                       QObject* parent)
    : CITPClient(peerName, universeNames, parent, Network())
{
}

CITPClient::CITPClient(const QString& peerName, const QStringList& universeNames,
                       QObject* parent, const Network& network)
    : QObject(parent)
    , d(new Impl)
{
    d->peerName = peerName;
    d->universeNames = universeNames;

    d->codec = new CITPPacket(this);
    // Direct connections run the handlers inside parsePacket(), so the arguments passed by
    // reference are used while the emitting call is still active.
    connect(d->codec, &CITPPacket::invalidPacket, this, &CITPClient::handleInvalidPacket,
            Qt::DirectConnection);
    connect(d->codec, &CITPPacket::peerLocationPacket, this,
            &CITPClient::handlePeerLocationPacket, Qt::DirectConnection);
    connect(d->codec, &CITPPacket::peerNamePacket, this, &CITPClient::handlePeerNamePacket,
            Qt::DirectConnection);

    d->discoverySocket = new QUdpSocket(this);
    // Sharing the address lets other programs on the same machine listen on this port too. If
    // binding fails, readyRead is never connected and no announcement reaches the codec, though
    // the object stays usable.
    if (!d->discoverySocket->bind(network.bindAddress, network.port,
                                  QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qDebug() << "CITPClient: Failed to bind to port";
        return;
    }
    if (network.group.isMulticast()) {
        const bool joined = network.multicastInterface.isValid()
            ? d->discoverySocket->joinMulticastGroup(network.group, network.multicastInterface)
            : d->discoverySocket->joinMulticastGroup(network.group);
        if (!joined) {
            // Read before the logging below, since later calls may overwrite errno.
            const int error = errno;
            qDebug() << "CITPClient: setsockopt returned:" << -1 << " errno:" << error
                     << d->discoverySocket->errorString();
            return;
        }
    }
    connect(d->discoverySocket, &QUdpSocket::readyRead, this, &CITPClient::udpActivated);
}

CITPClient::~CITPClient() = default;

// Only the flag changes. Open sockets stay open, and the handlers for incoming data still read
// while disabled but drop what they read.
void CITPClient::setEnabled(bool enabled) { d->enabled = enabled; }

bool CITPClient::isEnabled() const { return d->enabled; }

QString CITPClient::visualizerName() const { return d->visualizerName; }

// Last step of every send. size is the result of a codec build call, and zero or less is logged as
// a build failure. Without a visualizer socket it returns false silently, as that is an ordinary
// state. A write that accepts fewer bytes than the whole packet counts as failed.
bool CITPClient::writePacket(const unsigned char* packet, int size, const char* buildFailure,
                             const char* sendFailure) const
{
    if (size <= 0) {
        qDebug() << buildFailure;
        return false;
    }
    if (!d->visualizerSocket)
        return false;
    if (d->visualizerSocket->write(reinterpret_cast<const char*>(packet), size) != size) {
        qDebug() << sendFailure;
        return false;
    }
    return true;
}

void CITPClient::sendData(int universe, const unsigned char* data, int length) const
{
    // Checking the socket here as well avoids building a packet for every universe and frame while
    // nobody is connected.
    if (!d->enabled || !d->codec || !d->visualizerSocket)
        return;
    unsigned char packet[PacketBufferSize];
    // A length that does not fit the 16-bit count could never fit the buffer either.
    const int size = length < 0 || length > 0xFFFF
        ? 0
        : d->codec->buildChannelBlockPacket(packet, PacketBufferSize, false, universe, 0,
                                            quint16(length), data);
    writePacket(packet, size, "CITPClient: Failed to build channel block packet",
                "CITPClient: Failed to send data packet");
}

void CITPClient::sendPeerName(const QString& name)
{
    if (!d->enabled || !d->codec)
        return;
    unsigned char packet[PacketBufferSize];
    const int size = d->codec->buildPeerNamePacket(packet, PacketBufferSize, name);
    writePacket(packet, size, "CITPClient: Failed to build peer name packet",
                "CITPClient: Failed to send peer name packet");
}

void CITPClient::sendUniverseName(int universeIndex, const QString& name)
{
    if (!d->enabled || !d->codec)
        return;
    unsigned char packet[PacketBufferSize];
    const int size
        = d->codec->buildUniverseNamePacket(packet, PacketBufferSize, universeIndex, name);
    writePacket(packet, size, "CITPClient: Failed to build universe name packet",
                "CITPClient: Failed to send universe name packet");
}

void CITPClient::udpActivated()
{
    std::memset(d->receiveBuffer, 0, sizeof d->receiveBuffer);
    QHostAddress sender;
    // Read even while disabled: QUdpSocket does not signal readyRead again until the pending
    // datagram has been read. Bytes beyond DatagramSize are discarded with the datagram.
    const qint64 size = d->discoverySocket->readDatagram(
        reinterpret_cast<char*>(d->receiveBuffer), DatagramSize, &sender);
    if (!d->enabled)
        return;
    if (size < 0) {
        qDebug() << "CITPClient: Read datagram error";
        return;
    }
    d->codec->parsePacket(sender, d->receiveBuffer, int(size));
}

void CITPClient::handlePeerLocationPacket(QHostAddress& address, quint16& port, QString& type,
                                          QString& name, QString& state)
{
    // Announcements may repeat, so the first one taken wins: while a socket exists, connecting or
    // connected, later ones are ignored.
    if (!d->enabled || d->visualizerSocket)
        return;
    auto* socket = new QTcpSocket(this);
    // Stored before connecting, because the handlers and the error check below work through this
    // member.
    d->visualizerSocket = socket;
    connect(socket, &QTcpSocket::connected, this, &CITPClient::handleConnected);
    connect(socket, &QTcpSocket::disconnected, this, &CITPClient::handleDisconnected);
    connect(socket, &QTcpSocket::readyRead, this, &CITPClient::handleReadyRead);
    // A connection that never comes up ends without disconnected(); without this
    // the dead socket would keep every later announcement from connecting.
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        // The pointer comparison ignores errors from a socket that has already been replaced. The
        // state check leaves an error on a live connection alone, so that only a finished one is
        // forgotten.
        if (socket == d->visualizerSocket && socket->state() == QAbstractSocket::UnconnectedState)
            forgetVisualizer();
    });
    socket->connectToHost(address, port, QIODevice::ReadWrite);
}

void CITPClient::handleConnected()
{
    if (!d->enabled)
        return;
    sendPeerName(d->peerName);
    // The list position serves as the universe index, so the first name is sent as universe 0.
    for (int i = 0; i < d->universeNames.size(); ++i)
        sendUniverseName(i, d->universeNames.at(i));
}

void CITPClient::handleDisconnected() { forgetVisualizer(); }

// Can be reached from both the error and the disconnect signal of one socket; the second call
// finds a null pointer and returns.
void CITPClient::forgetVisualizer()
{
    if (!d->visualizerSocket)
        return;
    // Cuts all connections to this object, the error lambda included, since it was connected with
    // this object as its context.
    d->visualizerSocket->disconnect(this);
    // Deletion is deferred because this usually runs inside a signal of that same socket.
    d->visualizerSocket->deleteLater();
    d->visualizerSocket = nullptr;
    d->visualizerName.clear();
}

void CITPClient::handleReadyRead()
{
    if (!d->visualizerSocket)
        return;
    unsigned char buffer[DatagramSize];
    // Reading before the enabled check takes these bytes out of the socket, so they are not parsed
    // later once the client is enabled again.
    const qint64 size = d->visualizerSocket->read(reinterpret_cast<char*>(buffer), DatagramSize);
    if (!d->enabled)
        return;
    if (size < 0) {
        qDebug() << "CITPClient: Read datagram error";
        return;
    }
    QHostAddress sender = d->visualizerSocket->peerAddress();
    d->codec->parsePacket(sender, buffer, int(size));
}

void CITPClient::handleInvalidPacket(QString errorString)
{
    // Malformed packets from the network are simply dropped.
    Q_UNUSED(errorString);
}

void CITPClient::handlePeerNamePacket(QString& name) { d->visualizerName = name; }
