/*
 * Downloads an XML description of published releases, reads it into a tree and compares a running
 * version with it. getVersionInfo() checks the host setting and starts the request; the normal
 * end, an abort for size and a time-out with the reply still running all lead to replyFinished(),
 * which hands a good body to parseAppVersFile(). A failed request goes through fail(), which
 * stores the reason for failureText() before it signals. checkForUpdate() sends no request: it
 * reads the tree as it stands, so a document must have been read first.
 */
#include "autoupdatetool.h"

#include "appvers.h"

#include "zqcommon/timer.h"

#include <QBuffer>
#include <QDebug>
#include <QDomDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace ZqCommonUtils {

AutoUpdateTool::AutoUpdateTool(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_timer(Timer::create(this))
{
    // Aborted replies finish too, so they also arrive at replyFinished() and need no path of their
    // own.
    connect(m_manager, &QNetworkAccessManager::finished, this, &AutoUpdateTool::replyFinished);
    // One timer, restarted by every request and stopped when its reply ends,
    // so an earlier request's time-out never cuts a later one short.
    m_timer->setSingleShot(true);
    connect(m_timer, &Timer::timeout, this, &AutoUpdateTool::checkBusy);
}

AutoUpdateTool::~AutoUpdateTool()
{
    // The manager aborts what is still running as it goes: nothing to report then.
    disconnect(m_manager, nullptr, this, nullptr);
}

// An https request passes a web proxy as a tunnel (CONNECT), which a
// caching proxy cannot carry.
void AutoUpdateTool::setProxy(const QString& host, int port, const QString& user, const QString& password)
{
    m_manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port), user, password));
}

void AutoUpdateTool::setProxy(const QString& host)
{
    QNetworkProxy proxy(QNetworkProxy::HttpProxy);
    proxy.setHostName(host);
    m_manager->setProxy(proxy);
}

void AutoUpdateTool::clearProxy()
{
    m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void AutoUpdateTool::getVersionInfo()
{
    if (m_busy) {
        qDebug() << "AUT: getVersionInfo - already busy, returning";
        return;
    }
    // Cleared before the checks below, so that what replyFinished() and failureText() read belongs
    // to this request and not to the one before.
    m_replyTooLarge = false;
    m_timedOut = false;
    m_failure = Failure::None;
    m_failureDetail.clear();
    // Anyone on the path could fake or hide an update notice sent in the
    // clear: only https is spoken, and a setting that asks for less is refused.
    QString host = m_host.trimmed();
    const int scheme = host.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        // With "HTTPS" in front the separator is found at 5: the five letters match whatever their
        // case, and mid(8) leaves the host and its port.
        if (host.left(scheme).compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
            fail(Failure::InsecureAddress, m_host);
            return;
        }
        host = host.mid(scheme + 3);
    }
    // StrictMode makes a malformed address invalid instead of repairing it. The two parts are
    // joined as they are, so without its leading "/" the file's path would run into the host name.
    const QUrl address(QStringLiteral("https://%1%2").arg(host, m_updateFile), QUrl::StrictMode);
    // The host text is tested by itself because, with it empty, a path lacking its "/" would be
    // taken for the host.
    if (host.isEmpty() || !address.isValid() || address.host().isEmpty()) {
        fail(Failure::HostNotFound, m_host);
        return;
    }
    // Set only once the address has passed, so the refusals above leave the tool free for another
    // try.
    m_busy = true;
    qDebug().noquote() << "AUT: requesting " << address.toString();
    QNetworkRequest request{address};
    m_reply = m_manager->get(request);
    // A file far larger than any update description is no such file: stop
    // reading instead of holding it all in memory.
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // total is -1 while the length is unknown; then the bytes received decide alone. The flag
        // is set before abort() because replyFinished() reads it to tell this abort from a network
        // error.
        if ((received > kMaxFileSize || total > kMaxFileSize) && reply->isRunning()) {
            m_replyTooLarge = true;
            reply->abort();
        }
    });
    // The limit is read here, so setTimeout() during a request counts from the next one on.
    m_timer->start(m_timeoutMs);
}

void AutoUpdateTool::checkBusy()
{
    // cleanup() clears the flag but leaves the timer running, so a late time-out can arrive with
    // nothing to report.
    if (!m_busy)
        return;
    qDebug() << "AUT: Busy Timer fired - emitting unable to retrieve file signal.";
    // Must come before abort(): the reply then ends as cancelled, which failureOf() would turn
    // into BadReply, and only this flag makes replyFinished() report NoAnswer.
    m_timedOut = true;
    if (m_reply && m_reply->isRunning()) {
        // The aborted reply finishes with an error, which reports the failure.
        m_reply->abort();
        return;
    }
    // No running reply is left to bring the request to its end, so it is ended here.
    m_busy = false;
    fail(Failure::NoAnswer, QString());
}

namespace {
AutoUpdateTool::Failure failureOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return AutoUpdateTool::Failure::HostNotFound;
    case QNetworkReply::SslHandshakeFailedError:
        return AutoUpdateTool::Failure::SecureConnection;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return AutoUpdateTool::Failure::NoConnection;
    // HTTP error statuses such as 404 come here: a server answered, but not with the file.
    default:
        return AutoUpdateTool::Failure::BadReply;
    }
}
} // namespace

void AutoUpdateTool::replyFinished(QNetworkReply* reply)
{
    // Done before the check for a left-over reply, so that one is freed as well; deletion is
    // deferred because the reply's own signal may still be in progress.
    reply->deleteLater();
    // A reply left over from before cleanup() must not end the request now running.
    if (m_reply && reply != m_reply)
        return;
    // The request's state is reset before any signal goes out, so a slot connected to one of them
    // can call getVersionInfo() at once without being turned away as busy.
    m_reply.clear();
    m_timer->stop();
    m_busy = false;

    if (reply->error() != QNetworkReply::NoError || m_replyTooLarge) {
        const QString detail = m_replyTooLarge ? QStringLiteral("the file is too large") : reply->errorString();
        qDebug().noquote() << "AUT:handleReply - got error message: " << detail;
        // The time-out takes precedence, since the error text would only speak of a cancelled
        // operation.
        if (m_timedOut)
            fail(Failure::NoAnswer, QString());
        else
            fail(m_replyTooLarge ? Failure::BadReply : failureOf(reply->error()), detail);
        return;
    }
    // Read at most one byte past the limit: a body without a length header may still be too long.
    QByteArray body = reply->read(kMaxFileSize + 1);
    // A body of exactly 1048576 bytes passes; the extra byte asked for above is what reveals a
    // longer one.
    if (body.size() > kMaxFileSize) {
        qDebug() << "AUT:handleReply - got error message: the file is too large";
        fail(Failure::BadReply, QStringLiteral("the file is too large"));
        return;
    }
    QBuffer buffer(&body);
    // parseAppVersFile() refuses a device that is not open, and closes it after reading.
    buffer.open(QIODevice::ReadOnly);
    if (!parseAppVersFile(&buffer)) {
        fail(Failure::BadReply, QStringLiteral("no update information"));
        return;
    }
    qDebug() << "AUT:handleReply - no errors, emitting fileDownloadSuccess";
    emit fileDownloadSuccess();
}

void AutoUpdateTool::fail(Failure failure, const QString& detail)
{
    // Both fields are stored before the signal, so a slot can call failure() and failureText()
    // straight away.
    m_failure = failure;
    m_failureDetail = detail;
    emit unableToRetrieveFile();
}

QString AutoUpdateTool::failureText() const
{
    switch (m_failure) {
    case Failure::None:
        return QString();
    case Failure::InsecureAddress:
        return tr("The update server setting \"%1\" is not an https address. Updates are only fetched over "
                  "https: give the server's host name alone.")
            .arg(m_failureDetail);
    case Failure::HostNotFound:
        // The stored detail is the host setting when getVersionInfo() failed but Qt's error text
        // when the reply did, so the name comes from m_host.
        return tr("The update server \"%1\" was not found. Check the network connection and the server's name.")
            .arg(m_host);
    case Failure::NoConnection:
        return tr("The update server could not be reached (%1). Check the network connection and the proxy "
                  "settings.")
            .arg(m_failureDetail);
    case Failure::SecureConnection:
        return tr("The update server could not prove its identity (%1), so its answer was not read.")
            .arg(m_failureDetail);
    case Failure::NoAnswer:
        // Dividing by 1000.0 keeps fractions: 10000 ms reads as 10, 2500 ms as 2.5.
        return tr("The update server did not answer within %1 seconds.").arg(m_timeoutMs / 1000.0);
    case Failure::BadReply:
        return tr("The update server's reply held no update information (%1).").arg(m_failureDetail);
    }
    return QString();
}

bool AutoUpdateTool::parseAppVersFile(QIODevice* device)
{
    if (!device || !device->isOpen())
        return false;
    QDomDocument doc(QStringLiteral("mydocument"));
    QString error;
    const bool parsed = doc.setContent(device->readAll(), &error);
    device->close();
    if (!parsed) {
        qDebug().noquote() << "AUT: the update information is not well-formed XML:" << error;
        return false;
    }
    const QDomElement root = doc.documentElement();
    // Two shapes are taken: a list of applications, or a single one as the root.
    if (root.tagName() == QLatin1String("Applications")) {
        for (QDomElement app = root.firstChildElement(QStringLiteral("Application")); !app.isNull();
             app = app.nextSiblingElement(QStringLiteral("Application")))
            parseApplication(app);
    } else if (root.tagName() == QLatin1String("Application")) {
        parseApplication(root);
    }
    // Well-formed XML with another root also counts as read; it adds nothing to the tree.
    return true;
}

void AutoUpdateTool::parseApplication(const QDomElement& element)
{
    // The first description of an application wins, also over later downloads.
    const QString name = element.attribute(QStringLiteral("name"));
    // A repeated entry is dropped whole: its OS elements are not merged into the first one.
    if (m_applications.contains(name))
        return;
    auto* app = new AppVers(this);
    app->setApp(name);
    m_applications.insert(name, app);
    for (QDomElement os = element.firstChildElement(QStringLiteral("OS")); !os.isNull();
         os = os.nextSiblingElement(QStringLiteral("OS")))
        app->parseOSInfo(os);
}

// An unknown application or a missing release ends with a debug line and no signal. Otherwise
// updateLatestVersion goes out first, then exactly one verdict.
void AutoUpdateTool::checkForUpdate(const QString& appName, unsigned releaseType, unsigned major, unsigned minor,
                                    unsigned rev, unsigned build)
{
    const AppVers* app = m_applications.value(appName);
    if (!app) {
        qDebug() << "AUT::checkForUpdate() No version information for application named" << appName;
        return;
    }
    // Goes in as the running type; afterwards it supplies the suffix for the release found.
    unsigned latestType = releaseType;
    unsigned latestMajor = 0, latestMinor = 0, latestRev = 0, latestBuild = 0;
    QString url;
    if (!app->getLatestRevision(latestType, latestMajor, latestMinor, latestRev, latestBuild, url)) {
        qDebug() << "AUT::checkForUpdate() No version information for this release and/or OS type for " << appName;
        return;
    }
    emit updateLatestVersion(appName, latestMajor, latestMinor, latestRev, latestBuild);

    // The suffix follows the build number directly, as in "2.1.0 build 14rc"; a Gold release ends
    // at the number.
    const QString pattern = tr("%1.%2.%3 build %4%5");
    const QString latestText = pattern.arg(latestMajor).arg(latestMinor).arg(latestRev).arg(latestBuild)
                                   .arg(releaseTypeToString(latestType));
    const QString currentText =
        pattern.arg(major).arg(minor).arg(rev).arg(build).arg(releaseTypeToString(releaseType));

    // The release type only chose the release; the numbers alone decide.
    const unsigned latest[] = {latestMajor, latestMinor, latestRev, latestBuild};
    const unsigned current[] = {major, minor, rev, build};
    // The first number that differs decides. Latest 2.1.0 build 5 against current 2.0.9 build 30:
    // 2 equals 2, then 1 is above 0, so an update is announced and the lower build is not looked
    // at.
    for (int i = 0; i < 4; ++i) {
        if (latest[i] == current[i])
            continue;
        if (latest[i] > current[i])
            emit updateAvailable(appName, latestText, url);
        else
            emit noUpdateAvailable(appName, currentText);
        return;
    }
    // All four numbers are equal: a beta is not offered the Gold release of the same version and
    // build.
    emit noUpdateAvailable(appName, currentText);
}

QString AutoUpdateTool::releaseTypeToString(unsigned releaseType)
{
    // The numbers follow the type table in OSVers, so the two must change together.
    switch (releaseType) {
    case 0: return tr("a");
    case 1: return tr("b");
    case 2: return tr("rc");
    case 3: return QString();
    default: return tr("Unknown");
    }
}

QString AutoUpdateTool::getToolVersion()
{
    return QStringLiteral("%1.%2.%3").arg(0).arg(2).arg(0);
}

void AutoUpdateTool::cleanup()
{
    // Lets a new request start but does not abort the running one; that reply is ignored once a
    // new request has taken its place in m_reply.
    m_busy = false;
}

} // namespace ZqCommonUtils
