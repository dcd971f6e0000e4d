#pragma once

#include <QObject>
#include <QString>

namespace ZqCommonUtils {
class AutoUpdateTool;
}

// Decides when to look for a newer version, hands the update tool the
// server, the proxy and the running version, and turns the tool's answers
// into message boxes. The main window runs a quiet check at start-up; the
// preferences dialog's "Check Now" one that also reports failures.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    explicit UpdateChecker(QObject* parent);
    ~UpdateChecker() override;

    // host may carry ":port"; updateFile begins with "/".
    void setHostInfo(const QString& host, const QString& updateFile);
    void setAppVersionInfo(const QString& appName, unsigned releaseType, unsigned major, unsigned minor,
                           unsigned rev, unsigned build);
    // Whether "no update" and failures are shown; an available update always is.
    void setReportFailures(bool report);
    // This program's server (from the preferences), file path and version:
    // what both owners give every check.
    void setUpForThisProgram();

    // The start-up check: only when the configured number of days has passed.
    void checkForUpdateIfNecessary();
    // A check through the proxy the preferences name.
    void checkForUpdate();
    // A check through this proxy; an empty host means a direct connection.
    void checkForUpdateWithProxy(const QString& host, int port, const QString& user, const QString& password);

    // Whether a download page may be opened: https, on the download server or
    // under the organisation's domain. Anything else counts as no address.
    static bool isTrustedDownloadPage(const QString& url, const QString& downloadHost, const QString& orgDomain);

    ZqCommonUtils::AutoUpdateTool* tool() const { return m_tool; }

signals:
    void updateLabelShouldReset();

private slots:
    void handleXMLFileDownloadSuccess();
    void handleUnableToRetrieveFile();
    void handleUpdateAvailable(const QString& appName, const QString& version, const QString& url);
    void handleNoUpdateAvailable(const QString& app, const QString& versionStr);

private:
    void disconnectAll();
    void inform(const QString& title, const QString& text);

    bool m_reportFailures = true;
    QString m_host;
    QString m_updateFile;
    QString m_appName;
    unsigned m_releaseType = 0;
    unsigned m_major = 0;
    unsigned m_minor = 0;
    unsigned m_rev = 0;
    unsigned m_build = 0;
    ZqCommonUtils::AutoUpdateTool* m_tool;
};
