#pragma once

#include <QHostAddress>
#include <QNetworkInterface>
#include <QObject>
#include <QStringList>

#include <memory>

class CITPPacket;

// Streams live DMX universes to a CITP visualizer. The visualizer announces
// itself by multicast (PINF PLoc); the client then opens a TCP connection to the
// announced port, introduces itself with its peer name and universe names, and
// sends one channel block per universe and live frame.
class CITPClient : public QObject
{
    Q_OBJECT
public:
    // Where discovery listens. The defaults are the CITP ones; tests move
    // everything onto the loopback interface.
    struct Network
    {
        QHostAddress bindAddress{QHostAddress::AnyIPv4};
        quint16 port = 4809;
        // A non-multicast address means: listen there without joining a group.
        QHostAddress group{QStringLiteral("224.0.0.180")};
        // Invalid means the system's default interface.
        QNetworkInterface multicastInterface;
    };

    CITPClient(const QString& peerName, const QStringList& universeNames, QObject* parent);
    CITPClient(const QString& peerName, const QStringList& universeNames, QObject* parent,
               const Network& network);
    ~CITPClient() override;

    void setEnabled(bool enabled);
    bool isEnabled() const;
    // The peer name the connected visualizer last sent; empty without one.
    QString visualizerName() const;

    void sendData(int universe, const unsigned char* data, int length) const;
    void sendPeerName(const QString& name);
    void sendUniverseName(int universeIndex, const QString& name);

public slots:
    void udpActivated();
    void handleConnected();
    void handleDisconnected();
    void handleReadyRead();
    void handleInvalidPacket(QString errorString);
    void handlePeerLocationPacket(QHostAddress& address, quint16& port, QString& type,
                                  QString& name, QString& state);
    void handlePeerNamePacket(QString& name);

private:
    bool writePacket(const unsigned char* packet, int size, const char* buildFailure,
                     const char* sendFailure) const;
    void forgetVisualizer();

    struct Impl;
    std::unique_ptr<Impl> d;
};
