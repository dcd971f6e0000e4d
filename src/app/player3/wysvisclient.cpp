/*
 * Runs a small UDP handshake and then streams DMX. The constructor binds an announcement socket
 * and a data socket. An announcement reaches visBroadcastActivated, which stores the visualizer's
 * data port and sends a connect message. Once that is written, sendData lets universes through.
 * Every outgoing message passes sendMessage, which needs the link enabled and the data socket
 * created.
 */
#include "wysvisclient.h"

#include <QDebug>
#include <QUdpSocket>

#include <cerrno>
#include <cstring>

namespace {

constexpr unsigned char Magic[4] = {0x00, 0x00, 0x37, 0x07};
constexpr quint16 ConnectCode = 0x002B;
constexpr quint16 DisconnectCode = 0x002D;
constexpr quint16 DataCode = 0x0044;

void putBe16(unsigned char* p, quint16 v)
{
    // High byte first, whatever the machine's own order: 0x020C is stored as 0x02, 0x0C.
    p[0] = uchar(v >> 8);
    p[1] = uchar(v);
}

// The 12-byte header every message from us starts with.
void writeHeader(unsigned char* p, quint16 code, quint16 size, quint16 universe)
{
    // Bytes 0-3 hold the magic, 4-5 the code, 6-7 the size, 8-9 the universe and 10-11 zero. A
    // data message of 512 values passes size 524, header included; connect and disconnect pass 0.
    std::memcpy(p, Magic, 4);
    putBe16(p + 4, code);
    putBe16(p + 6, size);
    putBe16(p + 8, universe);
    putBe16(p + 10, 0);
}

bool joinGroup(QUdpSocket* socket, const QHostAddress& group, const QNetworkInterface& iface)
{
    // A plain address needs no membership, so this counts as success.
    if (!group.isMulticast())
        return true;
    return iface.isValid() ? socket->joinMulticastGroup(group, iface)
                           : socket->joinMulticastGroup(group);
}

} // namespace

struct WYSVisClient::Impl
{
    bool enabled = true;
    QString peerText;
    QUdpSocket* announceSocket = nullptr;
    // Stays null when the announcement socket could not be set up; sendMessage tests for that.
    QUdpSocket* dataSocket = nullptr;
    // Means that a connect message was written, not that the visualizer answered it.
    bool connected = false;
    quint16 dataPort = 65535;
    QHostAddress dataGroup;
};

WYSVisClient::WYSVisClient(QObject* parent)
    : WYSVisClient(parent, Network())
{
}

WYSVisClient::WYSVisClient(QObject* parent, const Network& network)
    : QObject(parent)
    , d(new Impl)
{
    d->dataGroup = network.dataGroup;
    // Lets other programs on this machine that also share the address bind the same announcement
    // port.
    const auto hints = QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint;

    d->announceSocket = new QUdpSocket(this);
    if (!d->announceSocket->bind(network.announceBindAddress, network.announcePort, hints)) {
        qDebug() << "WYSVisClient: Vis broadcast socket failed to bind to port";
        return;
    }
    if (!joinGroup(d->announceSocket, network.announceGroup, network.multicastInterface)) {
        // Copied at once, because the logging below may itself change errno.
        const int error = errno;
        qDebug() << "WYSVisClient: Vis broadcast socket setsockopt returned:" << -1
                 << " errno:" << error << d->announceSocket->errorString();
        return;
    }
    connect(d->announceSocket, &QUdpSocket::readyRead, this, &WYSVisClient::visBroadcastActivated);

    d->dataSocket = new QUdpSocket(this);
    // Port 0 lets the system choose a free local port; the destination is given with each
    // datagram.
    if (!d->dataSocket->bind(network.dataBindAddress, 0, hints)) {
        qDebug() << "WYSVisClient: Vis data socket failed to bind to port";
        return;
    }
    if (network.multicastInterface.isValid())
        d->dataSocket->setMulticastInterface(network.multicastInterface);
    // A failed join is just logged and the socket stays in use, since sending to a group does not
    // require being a member of it.
    if (!joinGroup(d->dataSocket, network.dataGroup, network.multicastInterface)) {
        const int error = errno;
        qDebug() << "WYSVisClient: Vis data socket setsockopt returned:" << -1 << " errno:" << error
                 << d->dataSocket->errorString();
    }
}

WYSVisClient::~WYSVisClient() = default;

void WYSVisClient::setEnabled(bool enabled) { d->enabled = enabled; }

bool WYSVisClient::isEnabled() const { return d->enabled; }

bool WYSVisClient::isConnected() const { return d->connected; }

quint16 WYSVisClient::dataPort() const { return d->dataPort; }

QString WYSVisClient::peerText() const { return d->peerText; }

void WYSVisClient::sendData(int universe, const unsigned char* data, int length) const
{
    // The connected test is made here and not in visSendData, so a direct call to visSendData
    // needs no handshake.
    if (d->enabled && d->connected)
        visSendData(universe, data, length);
}

bool WYSVisClient::sendMessage(const unsigned char* message, int size, const char* failure) const
{
    if (!d->enabled || !d->dataSocket)
        return false;
    // A datagram is written whole or not at all, so any result other than size, -1 included, is a
    // failure.
    if (d->dataSocket->writeDatagram(reinterpret_cast<const char*>(message), size, d->dataGroup,
                                     d->dataPort)
        != size) {
        qDebug() << failure << d->dataSocket->error();
        return false;
    }
    return true;
}

void WYSVisClient::visSendData(int universe, const unsigned char* data, int length) const
{
    unsigned char message[MaxMessageSize];
    std::memset(message, 0, sizeof message);
    // Leaves room for the header: at most 1024 - 12 = 1012 values. It must stand before the copy,
    // which would otherwise run past the buffer.
    if (length < 0 || HeaderSize + length > MaxMessageSize)
        return;
    writeHeader(message, DataCode, quint16(HeaderSize + length), quint16(universe));
    if (length > 0) {
        Q_ASSERT(data);
        std::memcpy(message + HeaderSize, data, size_t(length));
    }
    sendMessage(message, HeaderSize + length, "WYSVisClient: visSendData write failed");
}

void WYSVisClient::visSendConnect()
{
    unsigned char message[HeaderSize];
    writeHeader(message, ConnectCode, 0, 0);
    // A failed send leaves the flag as it was, so a link that was already connected stays so.
    if (sendMessage(message, HeaderSize, "WYSVisClient: visSendConnect write failed"))
        d->connected = true;
}

void WYSVisClient::visSendDisconnect()
{
    unsigned char message[HeaderSize];
    writeHeader(message, DisconnectCode, 0, 0);
    if (sendMessage(message, HeaderSize, "WYSVisClient: visSendDisconnect write failed")) {
        d->connected = false;
        d->peerText.clear();
    }
}

void WYSVisClient::visBroadcastActivated()
{
    unsigned char buffer[MaxMessageSize];
    std::memset(buffer, 0, sizeof buffer);
    QHostAddress sender;
    quint16 senderPort = 0;
    // Read even when the link is disabled: an unread datagram would keep readyRead from being
    // emitted for the next one. Bytes beyond 1024 are cut off.
    const qint64 size = d->announceSocket->readDatagram(reinterpret_cast<char*>(buffer),
                                                        MaxMessageSize, &sender, &senderPort);
    if (!d->enabled)
        return;
    if (size < 0) {
        qDebug() << "WYSVisClient: Vis broadcast socket read datagram error";
        return;
    }
    // The buffer was cleared, so a datagram shorter than six bytes reads as zeros.
    if (std::memcmp(buffer, Magic, 4) != 0)
        return;
    d->peerText = sender.toString();
    // High byte first: 0x1F, 0x90 gives port 8080. It must be stored before visSendConnect, which
    // sends to this port.
    d->dataPort = quint16((buffer[4] << 8) | buffer[5]);
    visSendConnect();
    d->peerText = tr("Vis Protocol, (%1:%2)").arg(sender.toString()).arg(senderPort);
}
