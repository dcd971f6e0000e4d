#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QDomElement;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

namespace ZqCommonUtils {

class AppVers;
class Timer;

// Fetches the maker's update-information file over HTTPS, keeps what it
// describes as a tree of applications, operating systems and releases, and
// tells whether the running version is the newest one this installation may
// move to. It knows nothing of preferences or message boxes: it reports
// through its signals. One request at a time.
class AutoUpdateTool : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString host_name READ Host WRITE setHost)
    Q_PROPERTY(QString update_file_name READ UpdateFile WRITE setUpdateFile)
public:
    // The longest update-information file accepted.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    explicit AutoUpdateTool(QObject* parent = nullptr);
    ~AutoUpdateTool() override;

    // Why the last request failed.
    enum class Failure {
        None,
        InsecureAddress, // the host setting names a plain http (or other) address
        HostNotFound,
        NoConnection, // no network, or nothing answers at the host
        SecureConnection, // the server could not prove who it is
        NoAnswer, // the time-out ran out
        BadReply // an error status, or no update information
    };

    // The server's host name, optionally with ":port". An "https://" in front
    // is taken; any other scheme is refused when a request starts.
    QString Host() const { return m_host; }
    void setHost(const QString& host) { m_host = host; }
    // The file's path on the server, beginning with "/".
    QString UpdateFile() const { return m_updateFile; }
    void setUpdateFile(const QString& path) { m_updateFile = path; }

    // A web proxy for the requests, tunnelling them.
    void setProxy(const QString& host, int port, const QString& user, const QString& password);
    void setProxy(const QString& host);
    // A direct connection, whatever the application-wide proxy is.
    void clearProxy();

    // How long a request may take before it counts as failed: 10000 ms.
    int timeout() const { return m_timeoutMs; }
    void setTimeout(int ms) { m_timeoutMs = ms; }

    // Starts the download; refused (with a debug line) while one runs.
    void getVersionInfo();
    // Compares the running version with the newest release of its type or a
    // more stable one; emits at most one of updateAvailable and noUpdateAvailable.
    void checkForUpdate(const QString& appName, unsigned releaseType, unsigned major, unsigned minor, unsigned rev,
                        unsigned build);

    // The suffix written behind a build number: "a", "b", "rc", nothing for Gold.
    static QString releaseTypeToString(unsigned releaseType);
    static QString getToolVersion();
    bool isBusy() const { return m_busy; }
    Failure failure() const { return m_failure; }
    // The reason of the last failure in words a user understands.
    QString failureText() const;
    void cleanup();

    // The tree read so far (tests).
    const QHash<QString, AppVers*>& applications() const { return m_applications; }

    // Reads an update-information document into the tree. False when the
    // device is unreadable or its content is not well-formed XML.
    bool parseAppVersFile(QIODevice* device);

signals:
    void fileDownloadSuccess();
    void unableToRetrieveFile();
    void updateAvailable(QString appName, QString version, QString url);
    void noUpdateAvailable(QString appName, QString version);
    void updateLatestVersion(QString appName, quint32 latestMajor, quint32 latestMinor, quint32 latestRev,
                             quint32 latestBuild);

private slots:
    void checkBusy();
    void replyFinished(QNetworkReply* reply);

private:
    void parseApplication(const QDomElement& element);
    // Ends the request as failed: remembers why and tells the caller.
    void fail(Failure failure, const QString& detail);

    QString m_host;
    QString m_updateFile;
    QHash<QString, AppVers*> m_applications;
    QNetworkAccessManager* m_manager;
    Timer* m_timer;
    int m_timeoutMs = 10000;
    bool m_busy = false;
    QPointer<QNetworkReply> m_reply;
    bool m_replyTooLarge = false;
    bool m_timedOut = false;
    Failure m_failure = Failure::None;
    QString m_failureDetail;
};

} // namespace ZqCommonUtils
