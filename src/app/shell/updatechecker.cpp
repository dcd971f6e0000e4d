/*
 * Downloads a version file from a server and tells the user whether a newer release exists. The
 * host, the file and the running version have to be set before a check starts. The start-up path
 * first decides from stored dates whether a check is due; a direct check skips that. From there on
 * the work is driven by signals of the update tool: a finished download leads to the comparison,
 * and its answer to a prompt or a message. The handlers of a final answer drop the connections,
 * and the next check makes them again.
 */
#include "updatechecker.h"

#include "preferences.h"
#include "productinfo.h"
#include "prompts.h"

#include "autoupdate/autoupdatetool.h"
#include "zqcommon/clock.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

using ZqCommonUtils::AutoUpdateTool;

namespace {
// This program is a Gold release: it is offered Gold releases only.
constexpr unsigned kGoldRelease = 3;
// How long a failed check keeps the start-up check from trying again.
constexpr qint64 kRetryAfterFailureSecs = 24 * 60 * 60;
}

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent), m_tool(new AutoUpdateTool(this)) {}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::setHostInfo(const QString& host, const QString& updateFile)
{
    m_host = host;
    m_updateFile = updateFile;
}

void UpdateChecker::setAppVersionInfo(const QString& appName, unsigned releaseType, unsigned major, unsigned minor,
                                      unsigned rev, unsigned build)
{
    m_appName = appName;
    m_releaseType = releaseType;
    m_major = major;
    m_minor = minor;
    m_rev = rev;
    m_build = build;
}

void UpdateChecker::setReportFailures(bool report)
{
    m_reportFailures = report;
}

void UpdateChecker::setUpForThisProgram()
{
    setHostInfo(Preferences::Instance()->updateServerHost(), QStringLiteral("/software/ZqAppVersions.xml"));
    const QStringList version = ProductInfo::version().split(QLatin1Char('.'));
    // A version with fewer than three parts is filled up with 0, since value() past the end of the
    // list converts to 0: "2.5" gives 2, 5, 0. The build date takes the place of the build number.
    setAppVersionInfo(ProductInfo::applicationName(), kGoldRelease, version.value(0).toUInt(),
                      version.value(1).toUInt(), version.value(2).toUInt(), unsigned(ProductInfo::buildDate));
}

// Three gates apply in turn: the user's opt-out, the wait after a failure, and the interval in
// days since the last success.
void UpdateChecker::checkForUpdateIfNecessary()
{
    Preferences* prefs = Preferences::Instance();
    if (prefs->neverCheckForUpdates())
        return;
    const QDateTime now = ZqCommonUtils::Clock::instance()->now();
    // A failed check is not tried again at every start: the network or the
    // server is given a day.
    const QDateTime failed = prefs->lastFailedUpdateCheck();
    if (failed.isValid()) {
        const qint64 since = failed.secsTo(now);
        // A failure 23 hours ago gives 82800 seconds, below 86400, and ends here; at exactly 86400
        // the check goes on. A failure dated in the future gives a negative number and does not
        // block, so a clock once set wrong cannot hold checks back for long.
        if (since >= 0 && since < kRetryAfterFailureSecs) {
            qDebug().noquote() << "Update: the last check failed at" << failed.toString(Qt::ISODate)
                               << "- the next one comes a day later.";
            return;
        }
    }
    const int interval = prefs->checkForUpdatesInterval();
    const QDateTime last = prefs->lastUpdateCheck();
    // The stored default lies at the epoch: no check has succeeded yet.
    if (!last.isValid() || last.toSecsSinceEpoch() <= 0) {
        qDebug() << "Never checked for updates. Update interval is" << interval << "days.";
        checkForUpdate();
        return;
    }
    // Counts calendar days, not spans of 24 hours: with local times, a check at 23:50 is one day
    // old at 00:10, so an interval of 1 is due after twenty minutes. An interval of 0 makes every
    // call check.
    const qint64 days = last.toLocalTime().date().daysTo(now.date());
    qDebug() << "Last checked for updates" << days << "days ago. Update interval is" << interval << "days.";
    // A last check dated in the future means a clock that was wrong: check.
    if (days >= interval || days < 0)
        checkForUpdate();
}

void UpdateChecker::checkForUpdate()
{
    const Preferences* prefs = Preferences::Instance();
    if (!prefs->useProxy()) {
        // An empty host means a direct connection to checkForUpdateWithProxy.
        checkForUpdateWithProxy(QString(), 0, QString(), QString());
        return;
    }
    // The password comes from the keychain, never from the settings file.
    checkForUpdateWithProxy(prefs->proxyHost(), prefs->proxyPort(), prefs->proxyUser(), prefs->proxyPass());
}

void UpdateChecker::checkForUpdateWithProxy(const QString& host, int port, const QString& user,
                                            const QString& password)
{
    // Unique connections: a check that ended without any answer must not
    // leave a second copy that would ask twice next time.
    connect(m_tool, &AutoUpdateTool::fileDownloadSuccess, this, &UpdateChecker::handleXMLFileDownloadSuccess,
            Qt::UniqueConnection);
    connect(m_tool, &AutoUpdateTool::unableToRetrieveFile, this, &UpdateChecker::handleUnableToRetrieveFile,
            Qt::UniqueConnection);
    connect(m_tool, &AutoUpdateTool::updateAvailable, this, &UpdateChecker::handleUpdateAvailable,
            Qt::UniqueConnection);
    connect(m_tool, &AutoUpdateTool::noUpdateAvailable, this, &UpdateChecker::handleNoUpdateAvailable,
            Qt::UniqueConnection);
    m_tool->setHost(m_host);
    m_tool->setUpdateFile(m_updateFile);
    // The same tool serves every check, so one without a proxy has to clear what an earlier one
    // set.
    if (!host.isEmpty())
        m_tool->setProxy(host, port, user, password);
    else
        m_tool->clearProxy();
    // Comes last, once the connections, the host and the proxy are in place.
    m_tool->getVersionInfo();
}

// Accepts an https address without user info whose host is the download host, the organisation's
// domain or a subdomain of it. Host names are compared in lower case.
bool UpdateChecker::isTrustedDownloadPage(const QString& url, const QString& downloadHost, const QString& orgDomain)
{
    const QUrl address(url, QUrl::StrictMode);
    // Text before an @ can look like a host name while the real host follows it, so an address
    // with user info is refused.
    if (!address.isValid() || address.scheme() != QLatin1String("https") || !address.userInfo().isEmpty())
        return false;
    const QString host = address.host().toLower();
    if (host.isEmpty())
        return false;
    // The download host may carry a port; only its name counts.
    const QString server = downloadHost.contains(QLatin1String("://")) ? downloadHost
                                                                       : QStringLiteral("https://") + downloadHost;
    // Without the added scheme, QUrl would take "server" in "server:8080" for the scheme. With it,
    // host() returns "server" and leaves the port out.
    const QString serverName = QUrl(server).host().toLower();
    if (!serverName.isEmpty() && host == serverName)
        return true;
    const QString domain = orgDomain.toLower();
    // The dot in front keeps the match on a label boundary: for a domain d, "x.d" passes and "xd"
    // does not. An empty domain matches nothing.
    return !domain.isEmpty() && (host == domain || host.endsWith(QLatin1Char('.') + domain));
}

void UpdateChecker::handleXMLFileDownloadSuccess()
{
    if (m_appName.isEmpty()) {
        qDebug() << "Bug: No appname set";
        return;
    }
    // The download alone counts as a successful check, whatever the comparison finds. The invalid
    // date stored next lifts the wait after an earlier failure.
    Preferences::Instance()->setLastUpdateCheck(ZqCommonUtils::Clock::instance()->now());
    Preferences::Instance()->setLastFailedUpdateCheck(QDateTime());
    // The answer comes through updateAvailable or noUpdateAvailable, so the connections must
    // outlast this slot; the handlers of those signals drop them.
    m_tool->checkForUpdate(m_appName, m_releaseType, m_major, m_minor, m_rev, m_build);
    emit updateLabelShouldReset();
}

void UpdateChecker::handleUnableToRetrieveFile()
{
    disconnectAll();
    // The date of the last success stays as it was, so after the day's wait the interval is still
    // counted from there.
    Preferences::Instance()->setLastFailedUpdateCheck(ZqCommonUtils::Clock::instance()->now());
    const QString reason = m_tool->failureText();
    qDebug().noquote() << "Update: Unable to retrieve XML file:" << reason;
    if (m_reportFailures)
        inform(tr("Update Error"), tr("Unable to retrieve update file.") + QStringLiteral("\n\n") + reason);
}

void UpdateChecker::handleNoUpdateAvailable(const QString&, const QString& versionStr)
{
    disconnectAll();
    qDebug() << "Update: No update available. Have latest version.";
    // Despite its name, the flag also decides whether this good news is shown; without it the
    // result only goes to the log.
    if (m_reportFailures)
        inform(tr("No Update Available"), tr("You have the latest version: v%1").arg(versionStr));
}

// Asks the user even when m_reportFailures is off, unlike the other two outcomes.
void UpdateChecker::handleUpdateAvailable(const QString&, const QString& version, const QString& url)
{
    disconnectAll();
    qDebug() << "Update: Update available.";
    PromptRequest request;
    request.icon = QMessageBox::Question;
    request.title = tr("Update Available");
    request.text = tr("A newer version (%1) of this application is available.\n\n"
                      "Would you like to go to the download page?")
                       .arg(version);
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::NoButton;
    request.parent = QApplication::activeWindow();
    // Anything but Yes, a closed prompt included, ends here without opening a page.
    if (Prompts::instance()->messageBox(request).button != QMessageBox::Yes)
        return;
    // The address comes off the network: only a secure page of our own is opened.
    if (!isTrustedDownloadPage(url, m_host, QCoreApplication::organizationDomain())) {
        if (!url.isEmpty())
            qDebug().noquote() << "Update: not opening a download page outside the maker's sites:" << url;
        return;
    }
    QDesktopServices::openUrl(QUrl(url));
}

// Names each pair instead of cutting all ties to the tool, so other connections to it stay. A
// signal connected in checkForUpdateWithProxy needs its counterpart here.
void UpdateChecker::disconnectAll()
{
    disconnect(m_tool, &AutoUpdateTool::fileDownloadSuccess, this, &UpdateChecker::handleXMLFileDownloadSuccess);
    disconnect(m_tool, &AutoUpdateTool::unableToRetrieveFile, this, &UpdateChecker::handleUnableToRetrieveFile);
    disconnect(m_tool, &AutoUpdateTool::updateAvailable, this, &UpdateChecker::handleUpdateAvailable);
    disconnect(m_tool, &AutoUpdateTool::noUpdateAvailable, this, &UpdateChecker::handleNoUpdateAvailable);
}

void UpdateChecker::inform(const QString& title, const QString& text)
{
    PromptRequest request;
    request.icon = QMessageBox::Information;
    request.title = title;
    request.text = text;
    request.buttons = QMessageBox::Ok;
    request.parent = QApplication::activeWindow();
    Prompts::instance()->messageBox(request);
}
