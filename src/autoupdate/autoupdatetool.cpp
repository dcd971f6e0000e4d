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

void AutoUpdateTool::setProxy(const QString& host, int port, const QString& user, const QString& password)
{
    m_manager->setProxy(QNetworkProxy(QNetworkProxy::HttpCachingProxy, host, quint16(port), user, password));
}

void AutoUpdateTool::setProxy(const QString& host)
{
    QNetworkProxy proxy(QNetworkProxy::HttpCachingProxy);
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
    m_busy = true;
    m_replyTooLarge = false;
    const QString address = QStringLiteral("http://%1%2").arg(m_host, m_updateFile);
    qDebug().noquote() << "AUT: requesting " << address;
    QNetworkRequest request{QUrl(address)};
    m_reply = m_manager->get(request);
    // A file far larger than any update description is no such file: stop
    // reading instead of holding it all in memory.
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if ((received > kMaxFileSize || total > kMaxFileSize) && reply->isRunning()) {
            m_replyTooLarge = true;
            reply->abort();
        }
    });
    m_timer->start(m_timeoutMs);
}

void AutoUpdateTool::checkBusy()
{
    if (!m_busy)
        return;
    qDebug() << "AUT: Busy Timer fired - emitting unable to retrieve file signal.";
    if (m_reply && m_reply->isRunning()) {
        // The aborted reply finishes with an error, which reports the failure.
        m_reply->abort();
        return;
    }
    m_busy = false;
    emit unableToRetrieveFile();
}

void AutoUpdateTool::replyFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    // A reply left over from before cleanup() must not end the request now running.
    if (m_reply && reply != m_reply)
        return;
    m_reply.clear();
    m_timer->stop();
    m_busy = false;

    if (reply->error() != QNetworkReply::NoError || m_replyTooLarge) {
        qDebug().noquote() << "AUT:handleReply - got error message: "
                           << (m_replyTooLarge ? QStringLiteral("the file is too large") : reply->errorString());
        emit unableToRetrieveFile();
        return;
    }
    // Read at most one byte past the limit: a body without a length header may still be too long.
    QByteArray body = reply->read(kMaxFileSize + 1);
    if (body.size() > kMaxFileSize) {
        qDebug() << "AUT:handleReply - got error message: the file is too large";
        emit unableToRetrieveFile();
        return;
    }
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    if (!parseAppVersFile(&buffer)) {
        emit unableToRetrieveFile();
        return;
    }
    qDebug() << "AUT:handleReply - no errors, emitting fileDownloadSuccess";
    emit fileDownloadSuccess();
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
    if (root.tagName() == QLatin1String("Applications")) {
        for (QDomElement app = root.firstChildElement(QStringLiteral("Application")); !app.isNull();
             app = app.nextSiblingElement(QStringLiteral("Application")))
            parseApplication(app);
    } else if (root.tagName() == QLatin1String("Application")) {
        parseApplication(root);
    }
    return true;
}

void AutoUpdateTool::parseApplication(const QDomElement& element)
{
    // The first description of an application wins, also over later downloads.
    const QString name = element.attribute(QStringLiteral("name"));
    if (m_applications.contains(name))
        return;
    auto* app = new AppVers(this);
    app->setApp(name);
    m_applications.insert(name, app);
    for (QDomElement os = element.firstChildElement(QStringLiteral("OS")); !os.isNull();
         os = os.nextSiblingElement(QStringLiteral("OS")))
        app->parseOSInfo(os);
}

void AutoUpdateTool::checkForUpdate(const QString& appName, unsigned releaseType, unsigned major, unsigned minor,
                                    unsigned rev, unsigned build)
{
    const AppVers* app = m_applications.value(appName);
    if (!app) {
        qDebug() << "AUT::checkForUpdate() No version information for application named" << appName;
        return;
    }
    unsigned latestType = releaseType;
    unsigned latestMajor = 0, latestMinor = 0, latestRev = 0, latestBuild = 0;
    QString url;
    if (!app->getLatestRevision(latestType, latestMajor, latestMinor, latestRev, latestBuild, url)) {
        qDebug() << "AUT::checkForUpdate() No version information for this release and/or OS type for " << appName;
        return;
    }
    emit updateLatestVersion(appName, latestMajor, latestMinor, latestRev, latestBuild);

    const QString pattern = tr("%1.%2.%3 build %4%5");
    const QString latestText = pattern.arg(latestMajor).arg(latestMinor).arg(latestRev).arg(latestBuild)
                                   .arg(releaseTypeToString(latestType));
    const QString currentText =
        pattern.arg(major).arg(minor).arg(rev).arg(build).arg(releaseTypeToString(releaseType));

    // The release type only chose the release; the numbers alone decide.
    const unsigned latest[] = {latestMajor, latestMinor, latestRev, latestBuild};
    const unsigned current[] = {major, minor, rev, build};
    for (int i = 0; i < 4; ++i) {
        if (latest[i] == current[i])
            continue;
        if (latest[i] > current[i])
            emit updateAvailable(appName, latestText, url);
        else
            emit noUpdateAvailable(appName, currentText);
        return;
    }
    emit noUpdateAvailable(appName, currentText);
}

QString AutoUpdateTool::releaseTypeToString(unsigned releaseType)
{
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
    m_busy = false;
}

} // namespace ZqCommonUtils
