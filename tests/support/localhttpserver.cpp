/*
 * Serves canned HTTP replies from the event loop of the thread it lives in. Each accepted socket
 * feeds readRequest(), which buffers bytes until a request head is complete, records it, and then
 * refuses, holds or answers it. Every reply goes through send(), which closes the connection, so a
 * client needs a new connection for each request. For HTTPS, one certificate is made per process
 * and shared by all the servers.
 */
#include "localhttpserver.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

// The test run's certificate and key for 127.0.0.1, made once; the process
// trusts the certificate from then on.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
    QString error;

    // Each failure leaves its reason in error and returns early; an empty error is what marks the
    // certificate as usable.
    TestCertificate()
    {
        if (!QSslSocket::supportsSsl()) {
            error = QStringLiteral("no TLS backend");
            return;
        }
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty()) {
            error = QStringLiteral("openssl is not installed");
            return;
        }
        // The directory and its files go when this constructor returns, so the certificate and key
        // are read into memory before that.
        QTemporaryDir dir;
        QProcess make;
        // The key is written without a passphrase (-nodes), so it can be loaded without one. The
        // address is given as a subjectAltName because clients match an IP host against that.
        make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                             QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")),
                             QStringLiteral("-out"), dir.filePath(QStringLiteral("cert.pem"))});
        // A process, not a timer: the wait ends when openssl does.
        if (!make.waitForFinished(-1) || make.exitCode() != 0) {
            error = QStringLiteral("openssl could not make a certificate: ")
                  + QString::fromLocal8Bit(make.readAllStandardError());
            return;
        }
        QFile cert(dir.filePath(QStringLiteral("cert.pem")));
        QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
        if (!cert.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("the certificate files cannot be read");
            return;
        }
        certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
        key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
        // defaultConfiguration() returns a copy, so the change takes effect only once it is set
        // back.
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusted);
    }
};

TestCertificate& testCertificate()
{
    // Made on the first call only; a failure is kept too, and openssl is not tried again.
    static TestCertificate made;
    return made;
}

} // namespace

bool LocalHttpServer::canServeHttps(QString* why)
{
    const TestCertificate& made = testCertificate();
    if (why)
        *why = made.error;
    return made.error.isEmpty();
}

LocalHttpServer::LocalHttpServer(Scheme scheme, QObject* parent) : QObject(parent)
{
    // Without a usable certificate an Https server falls back to plain TCP, so a test should ask
    // canServeHttps() first.
    if (scheme == Https && canServeHttps(nullptr)) {
        auto* secure = new QSslServer(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(testCertificate().certificate);
        config.setPrivateKey(testCertificate().key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        secure->setSslConfiguration(config);
        m_server = secure;
    } else {
        m_server = new QTcpServer(this);
    }
    // Port 0 lets the system choose a free port, which port() then reports; servers can run side
    // by side.
    m_server->listen(QHostAddress::LocalHost, 0);
    // A secure connection is pending only once its handshake is done.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &LocalHttpServer::takeConnections);
    // Both signals may come for one connection; the second call finds nothing pending and its loop
    // ends at once.
    connect(m_server, &QTcpServer::newConnection, this, &LocalHttpServer::takeConnections);
}

void LocalHttpServer::takeConnections()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // The buffer is keyed by the socket's address, so it must go with the socket, or a later
        // socket at the same address would inherit its bytes. deleteLater is needed because the
        // socket is still emitting.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came with the handshake are there already.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

LocalHttpServer::~LocalHttpServer() = default;

quint16 LocalHttpServer::port() const
{
    return m_server->serverPort();
}

QString LocalHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void LocalHttpServer::setResponse(int status, const QByteArray& body)
{
    m_status = status;
    m_body = body;
}

void LocalHttpServer::requireProxyCredentials(const QString& user, const QString& password)
{
    // The exact header value a client must send: for user "a" and password "b", "a:b" becomes
    // "Basic YTpi".
    m_proxyAuthorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

void LocalHttpServer::setHolding(bool holding)
{
    m_holding = holding;
}

void LocalHttpServer::releaseHeld()
{
    // Works on a copy, so the list is already empty if a new request is held meanwhile. A client
    // that has gone leaves a null pointer, which is skipped.
    const QList<QPointer<QTcpSocket>> held = m_held;
    m_held.clear();
    for (const QPointer<QTcpSocket>& socket : held) {
        if (socket)
            answer(socket);
    }
}

void LocalHttpServer::readRequest(QTcpSocket* socket)
{
    // A head may arrive in several pieces; they gather here until the blank line that ends it.
    QByteArray& data = m_pending[socket];
    data += socket->readAll();
    const int end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = data.left(end).split('\n');
    // Cleared before replying, since the disconnect that follows a reply removes this entry. Bytes
    // that came after the blank line are dropped with it, so a request's body is not recorded.
    data.clear();
    Request request;
    // "GET /a HTTP/1.1" gives method "GET" and target "/a"; value() yields an empty string where a
    // part is missing.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        // Cut at the first colon only: "Host: x:80" is stored as "host" with "x:80". A repeated
        // header keeps its last value.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    m_requests.append(request);
    // The credentials are checked before holding, so a refused request is recorded but is never
    // among the held ones.
    if (!m_proxyAuthorization.isEmpty()
        && request.headers.value("proxy-authorization") != m_proxyAuthorization)
        send(socket, 407, "Proxy-Authenticate: Basic realm=\"test\"\r\n", QByteArray());
    else if (m_holding)
        m_held.append(socket);
    else
        answer(socket);
    // Emitted last, so a receiver finds requests() and heldCount() already up to date.
    emit requestReceived();
}

void LocalHttpServer::answer(QTcpSocket* socket)
{
    send(socket, m_status, QByteArray(), m_body);
}

void LocalHttpServer::send(QTcpSocket* socket, int status, const QByteArray& extraHeaders, const QByteArray& body)
{
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    reply += extraHeaders;
    reply += "Content-Type: text/xml\r\n";
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    reply += body;
    socket->write(reply);
    // Closes only after the written reply has gone out.
    socket->disconnectFromHost();
}
