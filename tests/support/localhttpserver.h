#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 standing in for a web server in the
// tests: it records every request and answers each with the status and body
// set, or holds the answers back until the test releases them. Proxied
// requests arrive with the whole address as their target (a tunnel asked
// for with CONNECT as "host:port"). A secure one speaks HTTPS with a
// certificate for 127.0.0.1 made for this test run, which the process trusts.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    enum Scheme { Http, Https };
    // Whether this machine can serve HTTPS (a TLS backend and openssl to
    // make the certificate); why not otherwise.
    static bool canServeHttps(QString* why);

    struct Request
    {
        QByteArray method;
        QByteArray target; // "/path", or "http://host/path" through a proxy
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit LocalHttpServer(Scheme scheme = Http, QObject* parent = nullptr);
    ~LocalHttpServer() override;

    quint16 port() const;
    // "127.0.0.1:<port>", the form a host setting takes.
    QString hostAndPort() const;

    void setResponse(int status, const QByteArray& body);
    // As a proxy asking for these credentials: a request without them gets 407.
    void requireProxyCredentials(const QString& user, const QString& password);
    // While holding, requests are recorded but not answered.
    void setHolding(bool holding);
    // Answers every request held so far with the current response.
    void releaseHeld();

    const QList<Request>& requests() const { return m_requests; }
    int heldCount() const { return m_held.size(); }

signals:
    void requestReceived();

private:
    void takeConnections();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket);
    void send(QTcpSocket* socket, int status, const QByteArray& extraHeaders, const QByteArray& body);

    QTcpServer* m_server;
    int m_status = 200;
    QByteArray m_body;
    bool m_holding = false;
    QByteArray m_proxyAuthorization;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_held;
    QMap<QTcpSocket*, QByteArray> m_pending;
};
