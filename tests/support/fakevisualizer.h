#pragma once

#include "app/player3/citpclient.h"
#include "app/player3/wysvisclient.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// A visualizer program on the loopback interface: it announces itself for CITP
// (PLoc) and for the multicast visualizer link, accepts the CITP connection on a
// TCP server, and collects what it is sent.
class FakeVisualizer : public QObject
{
    Q_OBJECT
public:
    explicit FakeVisualizer(QObject* parent = nullptr);
    ~FakeVisualizer() override;

    // Places on the loopback interface for the two links, each with groups and
    // ports of its own.
    static CITPClient::Network citpNetwork();
    static WYSVisClient::Network multicastNetwork();

    // Expected packets, built independently of the client's own send paths.
    static QByteArray peerNamePacket(const QString& name);
    static QByteArray universeNamePacket(int index, const QString& name);
    static QByteArray channelBlockPacket(int universe, const QByteArray& values);
    static QByteArray visAnnouncement(quint16 port);
    static QByteArray visConnectMessage();
    static QByteArray visDataMessage(int universe, const QByteArray& values);

    // The TCP port the CITP connection is expected on.
    quint16 tcpPort() const;
    // Sends raw bytes as one datagram to group:port on lo.
    bool sendDatagram(const QByteArray& datagram, const QHostAddress& group, quint16 port);
    // Announces tcpPort() (or another port) in a PLoc of the given type.
    bool announceCitp(const QHostAddress& group, quint16 port, int peerType = 2, int tcpPortOverride = -1);

    // CITP connections accepted so far, and the one that is open now (or null).
    int connectionCount() const;
    QTcpSocket* connection() const;
    // Whole CITP packets received on the current connection (split by their size field).
    QList<QByteArray> citpPackets() const;
    void clearCitpPackets();
    void sendToClient(const QByteArray& bytes);
    void closeConnection();

    // Joins the data group on lo and listens at port (0: any free one) for the
    // multicast link's datagrams.
    bool listenForVisData(const QHostAddress& group, quint16 port = 0);
    quint16 visDataPort() const;
    // Joins the data group of a multicast link on the network, announces
    // itself to it and waits for the link's connect message, which it then
    // forgets; true when it came.
    bool answerMulticastLink(const WYSVisClient::Network& multicast);
    // Turns the program's visualizer output on, as the main window does, on
    // this visualizer's places, and answers its multicast link.
    bool listenToTheProgram();
    QList<QByteArray> visDatagrams() const;
    void clearVisDatagrams();

private:
    void readCitp();
    void readVisData();

    QTcpServer* m_server;
    QTcpSocket* m_connection = nullptr;
    int m_connectionCount = 0;
    QByteArray m_stream;
    QList<QByteArray> m_packets;
    QUdpSocket* m_announcer;
    QUdpSocket* m_visData = nullptr;
    QList<QByteArray> m_visDatagrams;
};
