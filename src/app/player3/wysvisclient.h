#pragma once

#include <QHostAddress>
#include <QNetworkInterface>
#include <QObject>

#include <memory>

// The multicast visualizer link: a visualizer announces its data port on one
// multicast group; the link answers with a connect message and then sends every
// live DMX universe as a data message to a second group at that port.
class WYSVisClient : public QObject
{
    Q_OBJECT
public:
    // Where the link listens and sends. The defaults are the protocol's own;
    // tests move everything onto the loopback interface.
    struct Network
    {
        QHostAddress announceBindAddress{QHostAddress::AnyIPv4};
        quint16 announcePort = 3707;
        // A non-multicast address means: listen there without joining a group.
        QHostAddress announceGroup{QStringLiteral("229.16.8.7")};
        QHostAddress dataBindAddress{QHostAddress::AnyIPv4};
        QHostAddress dataGroup{QStringLiteral("229.16.8.3")};
        // Invalid means the system's default interface.
        QNetworkInterface multicastInterface;
    };

    // Messages carry at most this many bytes, header included.
    static constexpr int MaxMessageSize = 1024;
    static constexpr int HeaderSize = 12;

    explicit WYSVisClient(QObject* parent);
    WYSVisClient(QObject* parent, const Network& network);
    ~WYSVisClient() override;

    void setEnabled(bool enabled);
    bool isEnabled() const;
    bool isConnected() const;
    // The visualizer's UDP data port, 65535 before any announcement.
    quint16 dataPort() const;
    QString peerText() const;

    void sendData(int universe, const unsigned char* data, int length) const;
    void visSendData(int universe, const unsigned char* data, int length) const;
    void visSendConnect();
    void visSendDisconnect();

public slots:
    void visBroadcastActivated();

private:
    bool sendMessage(const unsigned char* message, int size, const char* failure) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};
